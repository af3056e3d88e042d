// Built-in message texts and the map from error codes to them. A message
// id is also its index in the program catalog, so every text can be translated.
// Ids without an entry here have no built-in text.
#include "base/message_table.h"

namespace {

const MessageEntry kMessages[] = {
    {0, "No error occurred!"},
    {1, "This command is not implemented yet!"},  // ERR_UNIMPLCMD
    {2, "This function does not return a value!"},  // ERR_NORETVAL
    {3, "Cannot read file %s !"},  // ERR_READFILE
    {4, "Cannot write to file %s !"},  // ERR_WRITEFILE
    {5, "Unable to open screen!"},  // ERR_SCREEN
    {6, "Could not write all characters to file!\nCheck if there is enough free space!"},  // ERR_WRITE
    {7, "No script filename specified!"},  // ERR_CONFIG
    {8, "Wrong arguments specified!"},  // ERR_ARGS
    {9, "Unterminated string!"},  // ERR_UNTERMINTDSTR
    {10, "Unknown condition!"},  // ERR_UNKNOWNCOND
    {11, "Missing separator!"},  // ERR_MISSINGSEPARTR
    {12, "Unable to open window!"},  // ERR_WINDOW
    {13, "Out of memory!"},  // ERR_MEM
    {14, "Else without If!"},  // ERR_ELSEWOIF
    {15, "Not enough arguments!"},  // ERR_MISSINGPARAMTR
    {16, "General syntax error!"},  // ERR_SYNTAXERROR
    {17, "EndIf without If!"},  // ERR_ENDIFWOIF
    {18, "Value expected!"},  // ERR_VALUEEXPECTED
    {19, "If without EndIf!"},  // ERR_IFWOENDIF
    {20, "For without Next!"},  // ERR_FORWONEXT
    {21, "Next without For!"},  // ERR_NEXTWOFOR
    {22, "While without Wend!"},  // ERR_WHILEWOWEND
    {23, "Wrong data type specified!"},  // ERR_WRONGDTYPE
    {24, "Syntax error in variable name!"},  // ERR_VARSYNTAX
    {25, "Wend without While!"},  // ERR_WENDWOWHILE
    {26, "Unknown command!"},  // ERR_UNKNOWNCMD
    {27, "Missing bracket!"},  // ERR_MISSINGBRACKET
    {28, "Cannot open library %s!"},  // ERR_OPENLIB
    {29, "Variable expected!"},  // ERR_VAREXPECTED
    {30, "Labels are not allowed inside a For loop!"},  // ERR_LABINFOR
    {31, "Labels are not allowed inside an If block!"},  // ERR_LABINIF
    {32, "Labels are not allowed inside a While loop!"},  // ERR_LABINWHILE
    {33, "Wrong operator!"},  // ERR_WRONGOP
    {34, "Cannot read icon information!"},  // ERR_GETDISKOBJ
    {35, "Event expected!"},  // ERR_EVNTEXPCTED
    {36, "Object is empty!"},  // ERR_EMPTYOBJ
    {37, "Script is empty!"},  // ERR_EMPTYSCRIPT
    {38, "Comment is not terminated!"},  // ERR_COMMENTSTRUCT
    {39, "This item was already declared!"},  // ERR_ALRDYDECLRD
    {40, "Invalid floating point number!"},  // ERR_WRONGFLOAT
    {41, "Table field %s is required!"},  // ERR_REQUIREFIELD
    {42, "Value is out of range!"},  // ERR_OUTOFRANGE
    {43, "Return without Gosub!"},  // ERR_RETWOGOSUB
    {44, "Constant #%s not found!"},  // ERR_FINDCST
    {45, "Requested object not found!"},  // ERR_FINDARRAY
    {46, "Cannot lock file %s!"},  // ERR_LOCK
    {47, "Cannot load picture %s!"},  // ERR_LOADPICTURE
    {48, "This is not a Protracker module!"},  // ERR_NOTPROTRACKER
    {49, "Unknown sequence!"},  // ERR_UNKNOWNSEQ
    {50, "Cannot lock directory %s!"},  // ERR_DIRLOCK
    {51, "User abort!"},  // ERR_USERABORT
    {52, "Could not read all characters from file!\nCheck if it is read protected!"},  // ERR_READ
    {53, "Unknown keyword!"},  // ERR_KEYWORD
    {54, "This program needs a newer version of the operating system!"},  // ERR_KICKSTART
    {55, "Cannot free the BGPic that is currently shown!"},  // ERR_FREEABGPIC
    {56, "Wrong version!"},  // ERR_VERSION
    {57, "This is not a function!"},  // ERR_NOFUNCTION
    {58, "This command cannot be used when SelectBGPic() is active!"},  // ERR_SELECTBG
    {59, "Error in array declaration!"},  // ERR_ARRAYDECLA
    {60, "A command name cannot be used as a variable!"},  // ERR_CMDASVAR
    {61, "This item was declared twice!"},  // ERR_DOUBLEDECLA
    {62, "Equal sign expected!"},  // ERR_EQUALEXPECTED
    {63, "Cannot open anim %s!"},  // ERR_OPENANIM
    {64, "Internal limit encountered! Contact the author..."},  // ERR_INTERNAL
    {65, "Cannot open sound file %s!"},  // ERR_OPENSOUND
    {66, "Wrong usage/parameters for this command!\nRead the documentation!"},  // ERR_WRONGUSAGE
    {67, "Cannot find public screen %s!"},  // ERR_PUBSCREEN
    {68, "Cannot create brush link!"},  // ERR_BRUSHLINK
    {69, "Wrong id specified!"},  // ERR_WRONGID
    {70, "Cannot open the audio driver!"},  // ERR_AHI
    {71, "Variable name is too long!"},  // ERR_VARLENGTH
    {72, "Error in label declaration!"},  // ERR_LABELDECLA
    {73, "Label %s was declared twice!"},  // ERR_LABELDOUBLE
    {74, "Keywords are not allowed here!"},  // ERR_NOKEYWORDS
    {75, "Constants are not allowed here!"},  // ERR_NOCONSTANTS
    {76, "Error seeking in file!"},  // ERR_SEEK
    {77, "Constant #%s was already declared!"},  // ERR_CSTDOUBLEDEF
    {78, "This function requires enabled layers!"},  // ERR_NOLAYERS
    {79, "This function is not supported with layers!"},  // ERR_LAYERSUPPORT
    {80, "Unknown attribute specified!"},  // ERR_UNKNOWNATTR
    {81, "Specified layer is out of range!"},  // ERR_LAYERRANGE
    {82, "This command cannot be used when SelectBrush() is active!"},  // ERR_SELECTBRUSH
    {83, "Invalid pointer image format!"},  // ERR_POINTERFORMAT
    {84, "Error creating directory %s !"},  // ERR_CREATEDIR
    {85, "Unable to change display size to %s !"},  // ERR_DISPLAYSIZE
    {86, "You cannot specify an initial BGPic together with DISPLAYDESKTOP!"},  // ERR_DISPLAYDESKTOP
    {87, "Error in the graphics rendering library!"},  // ERR_GUIGFX
    {88, "Error rendering graphics!"},  // ERR_RENDER
    {89, "Division by zero!"},  // ERR_ZERODIVISION
    {90, "Invalid position!"},  // ERR_WARPOS
    {91, "Unknown error code!"},  // (also ERR_UNKNOWN)
    {92, "current line"},
    {93, "String constant expected!"},  // ERR_STRINGCST
    {94, "OK"},
    {95, "done"},
    {96, "Labels are not allowed inside a function!"},  // ERR_LABINFUNC
    {97, "Opening script %s"},
    {98, "Loading animation %s"},
    {99, "Preparing display"},
    {100, "Loading background picture %s"},
    {101, "Specified animation frame is out of range!"},  // ERR_ANIMFRAME
    {102, "Repeat without Until!"},  // ERR_REPEATWOUNTIL
    {103, "Until without Repeat!"},  // ERR_UNTILWOREPEAT
    {104, "Function without EndFunction!"},  // ERR_FUNCWOENDFUNC
    {105, "EndFunction without Function!"},  // ERR_ENDFUNCWOFUNC
    {106, "Unexpected symbol!"},  // ERR_UNEXPECTEDSYM
    {107, "Loading plugin %s"},
    {108, "failed"},
    {109, "Loading sample %s"},
    {110, "Wrong arguments for this function!"},  // ERR_FUNCARGS
    {111, "No loop to break from!"},  // ERR_NOLOOP
    {112, "Token expected!"},  // ERR_TOKENEXPECTED
    {113, "Opening bracket expected!"},  // ERR_BRACKETOPEN
    {114, "Closing bracket expected!"},  // ERR_BRACKETCLOSE
    {115, "Opening brace expected!"},  // ERR_BRACEOPEN
    {116, "Cannot open font %s with size %d!"},
    {117, "Closing brace expected!"},  // ERR_BRACECLOSE
    {118, "Opening square bracket expected!"},  // ERR_SQBRACKETOPEN
    {119, "Closing square bracket expected!"},  // ERR_SQBRACKETCLOSE
    {120, "Comma expected!"},  // ERR_NOCOMMA
    {121, "Too many syntax levels!"},  // ERR_SYNTAXLEVELS
    {122, "While condition is too complex!"},  // ERR_COMPLEXWHILE
    {123, "Character expected!"},  // ERR_NOCHAR
    {124, "Character constant is too long!"},  // ERR_CHRCSTLEN
    {125, "Character constant is empty!"},  // ERR_CHRCSTEMPTY
    {126, "Hexadecimal numbers cannot have a decimal point!"},  // ERR_HEXPOINT
    {127, "Numbers cannot be concatenated!"},  // ERR_NUMCONCAT
    {128, "Too many local variables!"},  // ERR_MAXLOCALS
    {129, "Too many upvalues!"},  // ERR_MAXUPVALS
    {130, "Too many parameters!"},  // ERR_MAXPARAMS
    {131, "Too many items in constructor!"},  // ERR_CONITEMS
    {132, "Too many lines in chunk!"},  // ERR_MAXLINES
    {133, "Expression is too complex!"},  // ERR_COMPLEXEXPR
    {134, "Control structure is too long!"},  // ERR_CTRLSTRUCT
    {135, "Colon expected!"},  // ERR_NOCOLON
    {136, "Case value must be a constant!"},  // ERR_CASECST
    {137, "Switch without EndSwitch!"},  // ERR_SWCHWOENDSWCH
    {138, "EndSwitch without Switch!"},  // ERR_ENDSWCHWOSWCH
    {139, "Block without EndBlock!"},  // ERR_BLKWOENDBLK
    {140, "EndBlock without Block!"},  // ERR_ENDBLKWOBLK
    {141, "Cannot compare a number with a string!"},  // ERR_NUMSTRCMP
    {142, "Only strings and numbers can be concatenated!"},  // ERR_CONCAT
    {143, "Table %s was not initialized!"},  // ERR_TABLEDECLA
    {144, "Function %s not found!"},  // ERR_FUNCDECLA
    {145, "Internal error!"},  // ERR_INTERNAL1
    {146, "Stack overflow!"},  // ERR_STACK
    {147, "Not enough memory for code!"},  // ERR_MEMCODE
    {148, "Not enough memory for constants!"},  // ERR_MEMCST
    {149, "Number expected in argument %d!"},  // ERR_NUMEXPECTED
    {150, "String expected in argument %d!"},  // ERR_STREXPECTED
    {151, "Table expected in argument %d!"},  // ERR_TABEXPECTED
    {152, "File was opened in read-only mode!"},  // ERR_READONLY
    {153, "File was opened in write-only mode!"},  // ERR_WRITEONLY
    {154, "Could not delete file!"},  // ERR_DELETEFILE
    {155, "Cannot examine %s!"},  // ERR_EXAMINE
    {156, "Could not rename file!"},  // ERR_RENAME
    {157, "Specified offset is out of range!"},  // ERR_MEMRANGE
    {158, "This command cannot be used when SelectMask() is active!"},  // ERR_SELECTMASK
    {159, "Attempt to modify the active BGPic!"},  // ERR_MODIFYABG
    {160, "Attempt to modify the active brush!"},  // ERR_MODIFYABR
    {161, "Jumps out of functions are not allowed!"},  // ERR_FUNCJMP
    {162, "Reserved word cannot be used here!"},  // ERR_REVDWORD
    {163, "Could not lock bitmap!"},  // ERR_LOCKBMAP
    {164, "This function needs a palette screen!"},  // ERR_PALSCREEN
    {165, "Negative coordinates are not allowed here!"},  // ERR_NEGCOORDS
    {166, "Specified layer is not an anim layer!"},  // ERR_NOANMLAYER
    {167, "Brush size does not match specified arguments!"},  // ERR_BRUSHSIZE
    {168, "EndWith without With!"},  // ERR_ENDWITHWOWITH
    {169, "With without EndWith!"},  // ERR_WITHWOENDWITH
    {170, "Table field %s was not initialized!"},  // ERR_FIELDINIT
    {171, "Labels are only allowed in the main block!"},  // ERR_LABMAINBLK
    {172, "Layer name was already assigned!"},  // ERR_NAMEUSED
    {173, "Layers must be turned off when using this function!"},  // ERR_LAYERSOFF
    {174, "Layers cannot be turned on/off while off-screen rendering is active!"},  // ERR_LAYERSON
    {175, "No loop to continue!"},  // ERR_NOLOOPCONT
    {176, "Loop level is out of range!"},  // ERR_LOOPRANGE
    {177, "Integer expected in argument %d!"},  // ERR_INTEXPECTED
    {178, "This command cannot be used when SelectAlphaChannel() is active!"},  // ERR_SELECTALPHACHANNEL
    {179, "Specified pixel is out of range!"},  // ERR_PIXELRANGE
    {180, "Alpha channel cannot be loaded with this loader!"},  // ERR_DATATYPEALPHA
    {181, "Image \"%s\" does not have an alpha channel!"},  // ERR_NOALPHA
    {182, "Unsupported pixel format!"},  // ERR_PIXELFORMAT
    {183, "This brush does not have a mask!"},  // ERR_NOMASKBRUSH
    {184, "Forever without Repeat!"},  // ERR_FOREVERWOREPEAT
    {185, "Could not find brush %d!"},  // ERR_FINDBRUSH
    {186, "Could not find text object %d!"},  // ERR_FINDTEXTOBJECT
    {187, "Could not find anim %d!"},  // ERR_FINDANIM
    {188, "Could not find BGPic %d!"},  // ERR_FINDBGPIC
    {189, "Could not find sample %d!"},  // ERR_FINDSAMPLE
    {190, "Could not find file handle %d!"},  // ERR_FINDFILE
    {191, "Could not find memory block %d!"},  // ERR_FINDMEMBLK
    {192, "Could not find timer %d!"},  // ERR_FINDTIMER
    {193, "Could not find move queue %d!"},  // ERR_FINDMOVE
    {194, "File"},
    {195, "String or number expected in argument %d!"},  // ERR_STRORNUM
    {196, "Invalid percentage format in argument %d!"},  // ERR_PERCENTFORMAT
    {197, "Function expected in argument %d!"},  // ERR_FUNCEXPECTED
    {198, "Unmatched parentheses!"},  // ERR_UNMPARENTHESES
    {199, "This operator cannot be used here!"},  // ERR_WRONGOPCST
    {200, "Could not find button %d!"},  // ERR_FINDBUTTON
    {201, "Number expected in table argument \"%s\"!"},  // ERR_NUMTABLEARG
    {202, "Callback function was expected to return a number!"},  // ERR_NUMCALLBACK
    {203, "This BGPic has no buttons!"},  // ERR_BGPICBUTTON
    {204, "Invalid hexadecimal number!"},  // ERR_WRONGHEX
    {205, "Could not find interval %d!"},  // ERR_FINDINTERVAL
    {206, "Could not find timeout %d!"},  // ERR_FINDTIMEOUT
    {207, "Error loading sample to sound card!"},  // ERR_LOADSOUND
    {208, "String expected!"},  // ERR_STRINGEXPECTED
    {209, "Bytecode was compiled for a different virtual machine!"},  // ERR_VMMISMATCH
    {210, "Bad integer in bytecode!"},  // ERR_BADINTEGER
    {211, "Bad upvalues in bytecode!"},  // ERR_BADUPVALUES
    {212, "Bad constant in bytecode!"},  // ERR_BADCONSTANT
    {213, "Bad bytecode!"},  // ERR_BADBYTECODE
    {214, "Bad bytecode signature!"},  // ERR_BADSIGNATURE
    {215, "Unknown number format in bytecode!"},  // ERR_UNKNUMFMT
    {216, "Invalid key for next!"},  // ERR_INVNEXTKEY
    {217, "OK|Cancel"},
    {218, "Table overflow!"},  // ERR_TABLEOVERFLOW
    {219, "Invalid table index!"},  // ERR_TABLEINDEX
    {220, "This player cannot compile scripts!"},  // ERR_PLAYERCOMP
    {221, "Invalid magic key!"},  // ERR_MAGICKEY
    {222, "Could not find clip region %d!"},  // ERR_FINDCLIPREGION
    {223, "This function has been removed!"},  // ERR_FUNCREMOVED
    {224, "Specified coordinates are out of range!"},  // ERR_COORDSRANGE
    {225, "Width/height values must be greater than 0!"},  // ERR_BADDIMENSIONS
    {226, "Could not find sprite %d!"},  // ERR_FINDSPRITE
    {227, "Sprite %d is not on screen!"},  // ERR_SPRITEONSCREEN
    {228, "Too many arguments for this function!"},  // ERR_TOOMANYARGS
    {229, "Unknown preprocessor command!"},  // ERR_PREPROCSYM
    {230, "Unknown tag \"%s\"!"},  // ERR_UNKNOWNTAG
    {231, "Mask and alpha channel are mutually exclusive!"},  // ERR_MASKNALPHA
    {232, "Please remove all sprites first!"},  // ERR_NOSPRITES
    {233, "Unexpected end of file!"},  // ERR_UNEXPECTEDEOF
    {234, "Clip region does not fit into the output device's dimensions!"},  // ERR_WRONGCLIPREG
    {235, "No clip region is active!"},  // ERR_NOCLIPREG
    {236, "Cannot modify a sprite that is on screen!"},  // ERR_MODIFYSPRITE
    {237, "Cannot modify a linked sprite!"},  // ERR_MODIFYSPRITE2
    {238, "Please end double buffering first!"},  // ERR_ENDDOUBLEBUFFER
    {239, "Double buffering is currently not supported for transparent displays!"},  // ERR_DBTRANSWIN
    {240, "Could not find music %d!"},  // ERR_FINDMUSIC
    {241, "Music is not playing!"},  // ERR_MUSNOTPLYNG
    {242, "Specified seek position is out of range!"},  // ERR_SEEKRANGE
    {243, "Music and modules cannot be mixed!"},  // ERR_MIXMUSMOD
    {244, "This applet requires at least Pantomime %s!"},  // ERR_APPLETVERSION
    {245, "Unknown section in applet!"},  // ERR_UNKNOWNSEC
    {246, "%s is no Pantomime applet!"},  // ERR_NOAPPLET
    {247, "Unknown music format!"},  // ERR_UNKNOWNMUSFMT
    {248, "This function is not supported for this music format!"},  // ERR_MUSFMTSUPPORT
    {249, "Table or Nil expected!"},  // ERR_TABLEORNIL
    {250, "Cannot change a protected metatable!"},  // ERR_PROTMETATABLE
    {251, "Cannot start a new task!"},  // ERR_ADDTASK
    {252, "Error setting up task!"},  // ERR_TASKSETUP
    {253, "Specified read range is out of range!"},  // ERR_READRANGE
    {254, "File %s does not exist!"},  // ERR_FILEEXIST
    {255, "Error setting up backfill!"},  // ERR_BACKFILL
    {256, "Double buffering mode is not currently active!"},  // ERR_NODOUBLEBUFFER
    {257, "Specified length exceeds string length!"},  // ERR_STRTOOSHORT
    {258, "Error in cache!"},  // ERR_CACHEERROR
    {259, "String expected in table argument \"%s\"!"},  // ERR_STRTABLEARG
    {260, "Error reading applet!"},  // ERR_APPLET
    {261, "%s is not a directory!"},  // ERR_NOTADIR
    {262, "Loading sprite %s"},
    {263, "Text format tag after square bracket not recognized!"},  // ERR_UNKTEXTFMT
    {264, "Syntax error in text format specification!"},  // ERR_TEXTSYNTAX
    {265, "Not enough arguments to this text format tag!"},  // ERR_TEXTARG
    {266, "Cannot open default font!"},  // ERR_DEFFONT
    {267, "This font type does not support anti-aliased output!"},  // ERR_ANTIALIAS
    {268, "Cannot create message port %s!"},  // ERR_CREATEPORT
    {269, "The scripting host is not running!"},  // ERR_NOREXX
    {270, "Error returned by the scripting host!"},  // ERR_REXXERR
    {271, "Callback function was expected to return a string!"},  // ERR_STRCALLBACK
    {272, "Message port %s is not available!"},  // ERR_PORTNOTAVAIL
    {273, "Corrupt 8SVX sound file!"},  // ERR_BAD8SVX
    {274, "Compression format is not supported!"},  // ERR_CMPUNSUPPORTED
    {275, "Corrupt WAVE sound file!"},  // ERR_BADWAVE
    {276, "This music is not in pause state!"},  // ERR_MUSNOTPAUSED
    {277, "Unknown executable type!"},  // ERR_EXETYPE
    {278, "Loading music %s"},
    {279, "Cannot open audio device!"},  // ERR_OPENAUDIO
    {280, "In function"},
    {281, "Error saving data!"},  // ERR_DATATYPESAVE
    {282, "This format cannot be saved!"},  // ERR_DATATYPESAVE2
    {283, "Error loading animation frame!"},  // ERR_LOADFRAME
    {284, "This function cannot be used with layers enabled!"},  // ERR_LAYERSUPPORT2
    {285, "A short If cannot be followed by Else!"},  // ERR_SHORTIF
    {286, "Your system is too old for this function!"},  // ERR_SYSTOOOLD
    {287, "Loading applet %s"},
    {288, "Please select desired display mode!"},
    {289, "Key not found!"},  // ERR_KEYNOTFOUND
    {290, "Could not find message port %s!"},  // ERR_FINDPORT
    {291, "Specified value is too small!"},  // ERR_TOOSMALL2
    {292, "Error saving PNG image!"},  // ERR_SAVEPNG
    {293, "This function needs a newer version of the operating system!"},  // ERR_NOTIGER
    {294, "Cannot load audio stream as a sample!"},  // ERR_STREAMASSAMPLE
    {295, "Error setting up audio converter!"},  // ERR_AUDIOCONVERTER
    {296, "Error installing render callback!"},  // ERR_RENDERCALLBACK
    {297, "Error setting file attributes!"},  // ERR_SETFILEATTR
    {298, "Error setting file date!"},  // ERR_SETFILEDATE
    {299, "Error setting file comment!"},  // ERR_SETFILECOMMENT
    {300, "Invalid date format specification!"},  // ERR_INVALIDDATE
    {301, "Error locking %s!"},  // ERR_LOCK2
    {302, "Error setting up thread!"},  // ERR_THREAD
    {303, "This feature is not supported on this platform!"},  // ERR_UNSUPPORTEDFEAT
    {304, "Could not allocate audio channel for this sound!"},  // ERR_NOCHANNEL
    {305, "Error creating event object!"},  // ERR_CREATEEVENT
    {306, "Error setting up sound notification!"},  // ERR_DSOUNDNOTIFY
    {307, "Cancel"},
    {308, "Error setting sound notification positions!"},  // ERR_DSOUNDNOTIPOS
    {309, "Error starting sound playback!"},  // ERR_DSOUNDPLAY
    {310, "Error reading audio file properties!"},  // ERR_AFILEPROP
    {311, "Error setting up DirectShow environment! (#%d)"},  // ERR_DIRECTSHOW
    {312, "Error registering window class!"},  // ERR_REGCLASS
    {313, "Error setting up timer!"},  // ERR_TIMER
    {314, "Error allocating semaphore object!"},  // ERR_SEMAPHORE
    {315, "Pantomime currently only supports 8 or 16 bit sounds!"},  // ERR_8OR16BITONLY
    {316, "This function cannot be used while the display is minimized!"},  // ERR_DISPMINIMIZED
    {317, "Error setting up input handler!"},  // ERR_COMMODITY
    {318, "Error creating message port!"},  // ERR_MSGPORT
    {319, "Error in the system's text layout engine!"},  // ERR_ATSUI
    {320, "Syntax error in linked file name!"},  // ERR_LFSYNTAX
    {321, "A zlib IO error occurred!"},  // ERR_ZLIBIO
    {322, "A zlib stream error occurred!"},  // ERR_ZLIBSTREAM
    {323, "Invalid zlib version detected!"},  // ERR_ZLIBVERSION
    {324, "Invalid or incomplete deflate data (zlib)!"},  // ERR_ZLIBDATA
    {325, "Specified layer is not a text layer!"},  // ERR_NOTXTLAYER
    {326, "Autoscale cannot be used together with DisplayDesktop!"},  // ERR_DDAUTOSCALE
    {327, "Layers cannot be disabled when the layer scaling engine is used!"},  // ERR_NODISLAYERS
    {328, "Cannot modify object while it is locked!"},  // ERR_LOCKEDOBJ
    {329, "Error writing JPEG image!"},  // ERR_WRITEJPEG
    {330, "Video recording cannot be used together with DisplayDesktop!"},  // ERR_DDRECVIDEO
    {331, "This command cannot be used while in video recording mode!"},  // ERR_WRONGCMDRECVIDEO
    {332, "Could not find directory handle %d!"},  // ERR_FINDDIR
    {333, "Music %d is not playing!"},  // ERR_MUSNOTPLYNG2
    {334, "Could not find pointer image %d!"},  // ERR_FINDPOINTER
    {335, "Invalid pointer image!"},  // ERR_POINTERIMG
    {336, "Cannot find Pantomime function at this offset!"},  // ERR_READFUNC
    {337, "Invalid Base64 encoding!"},  // ERR_BADBASE64
    {338, "Yes"},
    {339, "No"},
    {340, "Only Pantomime functions can be used here!"},  // ERR_NOPMFUNC
    {341, "Sprite is not on screen!"},  // ERR_SPRITEONSCREEN2
    {342, "Could not find async draw function %d!"},  // ERR_FINDASYNCDRAW
    {343, "Cannot free the current pointer!"},  // ERR_FREECURPOINTER
    {344, "Cannot find Pantomime table at this offset!"},  // ERR_READTABLE
    {345, "Cannot switch layer mode while async draw is active!"},  // ERR_LAYERSWITCH
    {346, "Error setting video strategy!"},  // ERR_VIDEOSTRATEGY
    {347, "Wrong video strategy specified!"},  // ERR_WRONGVSTRATEGY
    {348, "Could not find font %s!"},  // ERR_FINDFONT
    {349, "Cannot link font %s!"},  // ERR_LINKFONT
    {350, "Could not find font %d!"},  // ERR_FINDFONT2
    {351, "Font specification must not be a file!"},  // ERR_FONTPATH
    {352, "Unknown font format!"},  // ERR_FONTFORMAT
    {353, "You cannot use coordinate constants here!"},  // ERR_NOCOORDCST
    {354, "This function cannot be used with disk-based animations!"},  // ERR_ANIMDISK
    {355, "This command cannot be used when SelectAnim() is active!"},  // ERR_SELECTANIM
    {356, "Attempt to modify the active anim!"},  // ERR_MODIFYAANIM
    {357, "Could not find anim stream %d!"},  // ERR_FINDANIMSTREAM
    {358, "This function needs a newer version of the operating system!"},  // ERR_NEEDMORPHOS2
    {359, "Alpha channel is not supported in this screen mode!"},  // ERR_SMODEALPHA
    {360, "Could not find display %d!"},  // ERR_FINDDISPLAY
    {361, "Cannot use the a single BGPic for multiple displays!"},  // ERR_MULTIBGPIC
    {362, "Cannot free the active display!"},  // ERR_FREEADISPLAY
    {363, "Cannot use this function while display is closed!"},  // ERR_CLOSEDDISPLAY
    {364, "Error adding application icon!"},  // ERR_ADDAPPICON
    {365, "Invalid screen size!"},  // ERR_SCREENSIZE
    {366, "All images must have the same depth!"},  // ERR_DIFFDEPTH
    {367, "Video recording is not possible with multiple displays!"},  // ERR_VIDRECMULTI
    {368, "Video recording is not possible with transparent displays!"},  // ERR_VIDRECTRANS
    {369, "Error converting text to Unicode!"},  // ERR_TEXTCONVERT
    {370, "This function needs a newer version of the operating system!"},  // ERR_NEEDOS41
    {371, "Error obtaining system image!"},  // ERR_SYSIMAGE
    {372, "And Action!"},
    {373, "Error creating system button!"},  // ERR_SYSBUTTON
    {374, "Animation file \"%s\" is in an unknown/unsupported format!"},  // ERR_OPENANIM2
    {375, "Sound file \"%s\" is in an unknown/unsupported format!"},  // ERR_OPENSOUND2
    {376, "Image file \"%s\" is in an unknown/unsupported format!"},  // ERR_LOADPICTURE2
    {377, "Error allocating signal!"},  // ERR_SIGNAL
    {378, "Error adding application window!"},  // ERR_ADDAPPWIN
    {379, "Unsupported clipboard format!"},  // ERR_CLIPFORMAT
    {380, "Invalid order function for sorting!"},  // ERR_SORTFUNC
    {381, "Unknown compression format!"},  // ERR_PAKFORMAT
    {382, "Cannot open clipboard!"},  // ERR_CLIPOPEN
    {383, "Cannot read from clipboard!"},  // ERR_CLIPREAD
    {384, "Cannot change size of a BGPic that is selected into a display!"},  // ERR_SCALEBGPIC
    {385, "You need to select the BGPic's display before modifying the BGPic!"},  // ERR_SELECTBGPIC
    {386, "Cannot write to clipboard!"},  // ERR_CLIPWRITE
    {387, "Cannot find layer \"%s\" in current BGPic!"},  // ERR_FINDLAYER
    {388, "Invalid insert position specified!"},  // ERR_INVINSERT
    {389, "Specified layer already has an async draw object attached!"},  // ERR_ALREADYASYNC
    {390, "Cannot remove layer while it is used by an async draw object!"},  // ERR_REMADLAYER
    {391, "Specified name is too long!"},  // ERR_NAMETOOLONG
    {392, "Group name was already assigned!"},  // ERR_GROUPNAMEUSED
    {393, "Error reading from registry key %s!"},  // ERR_REGISTRYREAD
    {394, "Error writing to registry key %s!"},  // ERR_REGISTRYWRITE
    {395, "Cannot modify the graphics of a BGPic associated with a display!"},  // ERR_SELECTBGPIC2
    {396, "Attempt to modify the BGPic currently selected as output device!"},  // ERR_MODIFYABGPIC
    {397, "Asynchronous drawing object is not associated with current display!"},  // ERR_ADFWRONGDISP
    {398, "Cannot free display before associated async draw objects have been freed!"},  // ERR_ADFFREEDISP
    {399, "Cannot create sprite link from sprite link!"},  // ERR_SPRITELINK
    {400, "Specified sprites must have the same dimensions!"},  // ERR_WRONGSPRITESIZE
    {401, "Cannot trim brush because it is fully transparent!"},  // ERR_TRANSBRUSH
    {402, "Error opening DirectInput!"},  // ERR_DINPUT
    {403, "Cannot acquire joystick!"},  // ERR_JOYSTICK
    {404, "Error initializing freetype2!"},  // ERR_FT2
    {405, "Specified image does not match required icon dimensions (%s)!"},  // ERR_ICONDIMS
    {406, "This operation is not supported by the specified brush type!"},  // ERR_BRUSHTYPE
    {407, "This function is not supported for transformed vector brushes!"},  // ERR_TFVBRUSH
    {408, "This operation is not supported by the specified BGPic type!"},  // ERR_BGPICTYPE
    {409, "Cannot convert a transformed vector brush into a BGPic!"},  // ERR_TFVBRUSHBGPIC
    {410, "Opening font %s"},
    {411, "Cannot convert a transformed vector BGPic into a brush!"},  // ERR_TFVBGPICBRUSH
    {412, "Could not find path %d!"},  // ERR_FINDPATH
    {413, "Cannot draw empty path!"},  // ERR_EMPTYPATH
    {414, "You must use the inbuilt font engine for vector text!"},  // ERR_VFONTTYPE
    {415, "Error setting up vector font!"},  // ERR_VFONT
    {416, "Error creating shortcut!"},  // ERR_CREATESHORTCUT
    {417, "Access denied!"},  // ERR_NOACCESS
    {418, "This program is not available for this platform!"},  // ERR_BADPLATFORM
    {419, "This plugin requires at least Pantomime %s!"},  // ERR_NEWPMPLUGIN
    {420, "Plugin version is not supported!"},  // ERR_PLUGINVER
    {421, "Plugin was built for a different architecture!"},  // ERR_PLUGINARCH
    {422, "Error loading image %s!"},  // ERR_IMAGEERROR
    {423, "Cannot render layer because it is attached to async draw object!"},  // ERR_RENDERADLAYER
    {424, "No joystick found at specified game port!"},  // ERR_NOJOYATPORT
    {425, "Could not find client %d!"},  // ERR_FINDCLIENT
    {426, "Socket error: %s"},  // ERR_SOCKET
    {427, "Cannot open socket!"},  // ERR_OPENSOCKET
    {428, "Could not find server %d!"},  // ERR_FINDSERVER
    {429, "Error setting socket option!"},  // ERR_SOCKOPT
    {430, "Cannot obtain peer name!"},  // ERR_PEERNAME
    {431, "Cannot resolve host name!"},  // ERR_HOSTNAME
    {432, "Unknown protocol!"},  // ERR_UNKPROTOCOL
    {433, "Invalid URL!"},  // ERR_BADURL
    {434, "HTTP error %d!"},  // ERR_HTTPERROR
    {435, "Unsupported HTTP transfer encoding!"},  // ERR_HTTPTE
    {436, "Error sending data!"},  // ERR_SENDDATA
    {437, "FTP error %d!"},  // ERR_FTPERROR
    {438, "Timeout while receiving data!"},  // ERR_RECVTIMEOUT
    {439, "Connection was closed while receiving data!"},  // ERR_RECVCLOSED
    {440, "Syntax error in configuration file!"},  // ERR_INISYNTAX
    {441, "Unknown error while receiving data!"},  // ERR_RECVUNKNOWN
    {442, "File %s not found on server!"},  // ERR_FILENOTFOUND
    {443, "FTP authentication failed!"},  // ERR_FTPAUTH
    {444, "Upload is not allowed!"},  // ERR_UPLOADFORBIDDEN
    {445, "Cannot obtain socket name!"},  // ERR_SOCKNAME
    {446, "Could not find UDP object %d!"},  // ERR_FINDUDPOBJECT
    {447, "Invalid IP address!"},  // ERR_BADIP
    {448, "Cannot open connection to the X display!"},  // ERR_XDISPLAY
    {449, "Error creating graphics context!"},  // ERR_CREATEGC
    {450, "Error creating pipe!"},  // ERR_PIPE
    {451, "Error initializing the GUI toolkit!"},  // ERR_GTK
    {452, "This function needs a compositing window manager!"},  // ERR_NEEDCOMPOSITE
    {453, "No ARGB visual available!"},  // ERR_NOARGBVISUAL
    {454, "The X fixes extension is not available!"},  // ERR_XFIXES
    {455, "Error creating X cursor!"},  // ERR_XCURSOR
    {456, "Error opening PCM audio device!"},  // ERR_ALSAPCM
    {457, "Error setting environment variable!"},  // ERR_SETENV
    {458, "Error removing environment variable!"},  // ERR_UNSETENV
    {459, "The video mode extension is not available!"},  // ERR_XF86VIDMODEEXT
    {460, "No display modes available!"},  // ERR_NODISPMODES
    {461, "Filter \"%s\" not recognized!"},  // ERR_UNKNOWNFILTER
    {462, "Missing filter name in table field %s!"},  // ERR_NOFILTERNAME
    {463, "Subtable expected in table \"%s\"!"},  // ERR_TABEXPECTED2
    {464, "Specified sample value is out of range!"},  // ERR_SMPRANGE
    {465, "Table does not contain enough pixels for specified size!"},  // ERR_NOTENOUGHPIXELS
    {466, "Could not find video %d!"},  // ERR_FINDVIDEO
    {467, "File \"%s\" not recognized as a video stream!"},  // ERR_LOADVIDEO
    {468, "Cannot pause video because it is not playing!"},  // ERR_VIDNOTPLAYING
    {469, "Cannot resume video because it is not paused!"},  // ERR_VIDNOTPAUSED
    {470, "Unsupported color space!"},  // ERR_COLORSPACE
    {471, "Error in the system's media framework!"},  // ERR_QUICKTIME
    {472, "This functionality is not available while videos are attached to the display!"},  // ERR_VIDATTACHED
    {473, "Cannot grab frame while video is playing or paused!"},  // ERR_FGRABVIDSTATE
    {474, "Specified video frame is out of range!"},  // ERR_VIDEOFRAME
    {475, "Videos cannot be played on top of transparent BGPics!"},  // ERR_VIDEOTRANS
    {476, "Error loading plugin \"%s\"!"},  // ERR_LOADPLUGIN
    {477, "This function needs a vector graphics plugin!"},  // ERR_VECGFXPLUGIN
    {478, "Invalid capture index!"},  // ERR_INVCAPIDX
    {479, "Invalid pattern capture!"},  // ERR_INVPATCAP
    {480, "Malformed pattern! (ends with \"%%\")"},  // ERR_MALFORMPAT1
    {481, "Malformed pattern! (missing \"]\")"},  // ERR_MALFORMPAT2
    {482, "Unbalanced pattern!"},  // ERR_UNBALANCEDPAT
    {483, "Too many captures!"},  // ERR_TOOMANYCAPTURES
    {484, "Missing \"[\" after \"%%f\" in pattern!"},  // ERR_MISSINGOPBRACK
    {485, "Unfinished capture!"},  // ERR_UNFINISHEDCAPTURE
    {486, "Error transforming image!"},  // ERR_TFIMAGE
    {487, "Error drawing path!"},  // ERR_DRAWPATH
    {488, "This function is not available on mobile devices!"},  // ERR_MOBILE
    {489, "DisplayDesktop is not available on mobile devices!"},  // ERR_DDMOBILE
    {490, "Multiple displays are not available on mobile devices!"},  // ERR_MULDISMOBILE
    {491, "Transparent BGPics are not available on mobile devices!"},  // ERR_TRANSBGMOBILE
    {492, "Cannot modify a sample that is currently playing!"},  // ERR_MODIFYPSMP
    {493, "Callback function was expected to return a table!"},  // ERR_TABCALLBACK
    {494, "Invalid return value from callback function!"},  // ERR_BADCALLBACKRET
    {495, "This command must not be called from a callback function!"},  // ERR_NOCALLBACK
    {496, "Specified pitch value is too low!"},  // ERR_LOWFREQ
    {497, "Data item %s not found in specified layer!"},  // ERR_FINDLAYERDATA
    {498, "Filter patterns can only be used on directories!"},  // ERR_NODIRPATTERN
    {499, "Source file format does not support seeking!"},  // ERR_SEEKFORMAT
    {500, "Plugin type not recognized! (%s)"},  // ERR_PLUGINTYPE
    {501, "This command must only be called while in a music callback!"},  // ERR_NOMUSICCB
    {502, "You have to install a \"FillMusicBuffer\" event handler first!"},  // ERR_NOFMBHANDLER
    {503, "Unknown image format specified!"},  // ERR_UNKNOWNIMGOUT
    {504, "Error saving image!"},  // ERR_SAVEIMAGE
    {505, "Unknown anim format specified!"},  // ERR_UNKNOWNANMOUT
    {506, "Error saving anim!"},  // ERR_SAVEANIM
    {507, "Unknown sample format specified!"},  // ERR_UNKNOWNSMPOUT
    {508, "Error saving sample!"},  // ERR_SAVESAMPLE
    {509, "Userdata expected in argument %d!"},  // ERR_UDEXPECTED
    {510, "Assertion failed!"},  // ERR_ASSERTFAILED
    {511, "Absolute path expected!"},  // ERR_NOABSPATH
    {512, "Data item \"%s\" not found in specified object!"},  // ERR_FINDOBJECTDATA
    {513, "Hardware brushes cannot be used here!"},  // ERR_HWBRUSH
    {514, "This functionality is currently not supported for hardware brushes!"},  // ERR_HWBRUSHFUNC
    {515, "Format saver does not support alpha channel !"},  // ERR_SAVERALPHA
    {516, "Video is paused. Use ResumeVideo() to resume playback!"},  // ERR_VIDPAUSED
    {517, "Video is already playing!"},  // ERR_VIDPLAYING
    {518, "Invalid percentage format in table field %s!"},  // ERR_PERCENTFORMATSTR
    {519, "Unsupported screen pixel format!"},  // ERR_SCRPIXFMT
    {520, "open script in a window (default)"},  // help of -WINDOW
    {521, "make window borderless"},  // help of -BORDERLESS
    {522, "allow window resizing"},  // help of -SIZEABLE
    {523, "forbid window dragging"},  // help of -FIXED
    {524, "forbid window minimizing"},  // help of -NOHIDE
    {525, "disable screen blanker while Pantomime is running"},  // help of -DISABLEBLANKER
    {526, "apply command line options to all displays"},  // help of -ALLDISPLAYS
    {527, "override restoration of previous display placements"},  // help of -OVERRIDEPLACEMENT
    {528, "open display in maximized state"},  // help of -MAXIMIZED
    {529, "set initial display width"},  // help of -WINWIDTH
    {530, "set initial display height"},  // help of -WINHEIGHT
    {531, "use native screen units instead of pixels"},  // help of -NATIVEUNITS
    {532, "do not use live resizing for display"},  // help of -NOLIVERESIZE
    {533, "open display on top of all other windows"},  // help of -ALWAYSONTOP
    {534, "open script in best available full screen mode"},  // help of -FULLSCREEN
    {535, "scale script to current monitor's full resolution"},  // help of -FULLSCREENSCALE
    {536, "open script in fake full screen mode"},  // help of -FAKEFULLSCREEN
    {537, "prompt the user for full screen resolution"},  // help of -MODEREQUESTER
    {538, "allow the user to select between full screen and window mode"},  // help of -ASKDISPLAYMODE
    {539, "set width for custom full screen mode"},  // help of -SCRWIDTH
    {540, "set height for custom full screen mode"},  // help of -SCRHEIGHT
    {541, "set depth for custom full screen mode"},  // help of -SCRDEPTH
    {542, "set monitor to use for display"},  // help of -MONITOR
    {543, "automatically hide pointer when in full screen mode"},  // help of -HIDEPOINTER
    {544, "forbid hotkey switching between windowed and full screen modes"},  // help of -NOMODESWITCH
    {545, "enable backfill decoration"},  // help of -BACKFILL
    {546, "set start color to use for backfilling"},  // help of -STARTCOLOR
    {547, "set end color to use for backfilling"},  // help of -ENDCOLOR
    {548, "set image to be used for backfilling"},  // help of -BRUSHFILE
    {549, "alternative way of specifying backfill image"},  // help of -BRUSH
    {550, "scale backfill image to fit display size"},  // help of -SCALEPICTURE
    {551, "set x-position of backfill image (defaults to center)"},  // help of -PICXPOS
    {552, "set y-position of backfill image (defaults to center)"},  // help of -PICYPOS
    {553, "set transparent color for backfill image (defaults to no transparency)"},  // help of -PICTRANS
    {554, "position backfill above desktop title bar"},  // help of -HIDETITLEBAR
    {555, "enable auto scaling engine"},  // help of -AUTOSCALE
    {556, "enable layer scaling engine"},  // help of -LAYERSCALE
    {557, "set scaling engine output width"},  // help of -SCALEWIDTH
    {558, "set scaling engine output height"},  // help of -SCALEHEIGHT
    {559, "enable antialiased interpolation (slower)"},  // help of -SMOOTHSCALE
    {560, "do not allow distorted scaling"},  // help of -KEEPPROPORTIONS
    {561, "choose scaling resolution automatically from current desktop size"},  // help of -FITSCALE
    {562, "do not use any scale engine for full screen scale"},  // help of -NOSCALEENGINE
    {563, "disable sound output"},  // help of -NOSOUND
    {564, "set number of available audio channels"},  // help of -NUMCHANNELS
    {565, "initialize the specified plugins"},  // help of -REQUIREPLUGINS
    {566, "specify tags to pass to plugin require functions"},  // help of -REQUIRETAGS
    {567, "skip loading specified plugins"},  // help of -SKIPPLUGINS
    {568, "set device for debug output"},  // help of -DEBUGDEVICE
    {569, "enable debug output"},  // help of -DEBUGOUTPUT
    {570, "force buffer flushing after every write to stdout"},  // help of -FORCEFLUSH
    {571, "do not call any debug functions"},  // help of -NODEBUG
    {572, "show this help information"},  // help of -HELP
    {573, "suppress Pantomime's startup output"},  // help of -QUIET
    {574, "specify script's encoding (default: utf8)"},  // help of -ENCODING
    {575, "store temporary files in this directory"},  // help of -TEMPDIR
    {576, "do not change directory to script's directory"},  // help of -NOCHDIR
    {577, "list of constants to define"},  // help of -SETCONSTANTS
    {578, "use low resolution software timer"},  // help of -SOFTTIMER
    {579, "Cannot free display before attached satellites have been detached!"},  // ERR_SATFREEDISP
    {580, "Error creating icon!"},  // ERR_CREATEICON
    {581, "Error retrieving full path from shortcut file!"},  // ERR_GETSHORTCUT
    {582, "Unknown MIME type!"},  // ERR_UNKNOWNMIMETYPE
    {583, "No viewer found for this MIME type!"},  // ERR_NOMIMEVIEWER
    {584, "Arguments controlling the window style:"},
    {585, "Arguments controlling full screen mode:"},
    {586, "Arguments controlling backfill style:"},
    {587, "Error in the Java environment!"},  // ERR_JAVA
    {588, "Could not find activity %s!"},  // ERR_FINDACTIVITY
    {589, "Arguments controlling the scaling engine:"},
    {590, "Miscellaneous arguments:"},
    {591, "Cannot call this command while in BeginRefresh() mode!"},  // ERR_BEGINREFRESH
    {592, "Video object is already in use as a layer on a BGPic!"},  // ERR_DBVIDEOLAYER
    {593, "This functionality is not supported for video layers!"},  // ERR_VIDEOLAYER
    {594, "Video layers are only supported by Pantomime's platform independent video renderer!"},  // ERR_VIDEOLAYERDRV
    {595, "Specified layer type does not support this functionality!"},  // ERR_BADLAYERTYPE
    {596, "Video is already stopped!"},  // ERR_VIDSTOPPED
    {597, "Use functions from layers library to change attributes of video layers!"},  // ERR_VIDLAYERFUNC
    {598, "Cannot set adapter!"},  // ERR_SETADAPTER
    {599, "This functionality is not available with this display adapter!"},  // ERR_DISPLAYADAPTERSUPPORT
    {600, "Cannot open shared library %s!"},  // ERR_DLOPEN
    {601, "Error loading plugin symbol: %s"},  // ERR_PLUGINSYMBOL
    {602, "Error allocating bitmap!"},  // ERR_BITMAP
    {603, "This functionality is not available when using display satellites!"},  // ERR_SATELLITE
    {604, "Error reading pixels from hardware bitmap!"},  // ERR_READVIDEOPIXELS
    {605, "Cannot free display while hardware double buffering is active!"},  // ERR_HWDBFREEDISP
    {606, "Cannot close display while hardware brushes are in use!"},  // ERR_HWBMCLOSEDISP
    {607, "Hardware brush is incompatible with the current display!"},  // ERR_INCOMPATBRUSH
    {608, "Error adding system event!"},  // ERR_ADDSYSEVENT
    {609, "Could not seek file!"},  // ERR_SEEKFILE
    {610, "Error closing file handle!"},  // ERR_CLOSEFILE
    {611, "Cannot find plugin %s!"},  // ERR_FINDPLUGIN
    {612, "Plugin %s has already been loaded!"},  // ERR_PLUGINDOUBLET
    {613, "Error in application!"},  // ERR_APPLICATION
    {614, "This function needs an application object!"},  // ERR_NEEDAPPLICATION
    {615, "Could not find application %s!"},  // ERR_FINDAPPLICATION
    {616, "(Reason: %s)\n"},
    {617, "Error sending message!"},  // ERR_SENDMESSAGE
    {618, "Could not find menu %d!"},  // ERR_FINDMENU
    {619, "Menu tree definition is too complex!"},  // ERR_MENUCOMPLEXITY
    {620, "Error creating menu!"},  // ERR_CREATEMENU
    {621, "Error obtaining visual information!"},  // ERR_VISUALINFO
    {622, "Error attaching menu!"},  // ERR_SETMENU
    {623, "Cannot free menu while it is still attached to a display!"},  // ERR_MENUATTACHED
    {624, "Cannot find menu item %s!"},  // ERR_FINDMENUITEM
    {625, "Specified display does not have a menu attached!"},  // ERR_NOMENU
    {626, "Empty menu trees are not allowed!"},  // ERR_EMPTYMENUTREE
    {627, "Tag expected!"},  // ERR_TAGEXPECTED
    {628, "This functionality is not supported in full screen mode!"},  // ERR_FULLSCREEN
    {629, "Error creating dock icon!"},  // ERR_CREATEDOCKY
    {630, "Error updating icon!"},  // ERR_UPDATEICON
    {631, "This menu is already attached to a display!"},  // ERR_DOUBLEMENU
    {632, "Error showing context menu!"},  // ERR_CONTEXTMENU
    {633, "This function is not supported for vector brushes!"},  // ERR_VECTORBRUSH
    {634, "Application does not expose a context menu!"},  // ERR_NOCONTEXTMENU
    {635, "Error creating keyboard shortcut!"},  // ERR_ACCELERATOR
    {636, "Could not find monitor %d!"},  // ERR_FINDMONITOR
    {637, "Monitor %d is already in fullscreen mode!"},  // ERR_MONITORFULLSCREEN
    {638, "Error obtaining monitor information!"},  // ERR_GETMONITORINFO
    {639, "Cannot set screen mode!"},  // ERR_SCREENMODE
    {640, "Compression is not supported!"},  // ERR_NOCOMPRESS
    {641, "Error grabbing screen!"},  // ERR_GRABSCREEN
    {642, "Error allocating audio channel!"},  // ERR_ALLOCCHANNEL
    {643, "Invalid format of require tags!"},  // ERR_REQUIRETAGFMT
    {644, "Error allocating alpha channel!"},  // ERR_ALLOCALPHA
    {645, "Error allocating mask!"},  // ERR_ALLOCMASK
    {646, "Music is paused. Use ResumeMusic() to resume playback!"},  // ERR_MUSPAUSED
    {647, "Music is already playing!"},  // ERR_MUSPLAYING
    {648, "Invalid file size!"},  // ERR_FILESIZE
    {649, "Error examining file system object!"},  // ERR_STAT
    {650, "Authentication required!"},  // ERR_REQAUTH
    {651, "Table field \"%s\" must be specified!"},  // ERR_MISSINGFIELD
    {652, "Image \"%s\" does not have a transparent pen!"},  // ERR_NOTRANSPARENCY
    {653, "Legacy Protracker modules are not supported!"},  // ERR_LEGACYPTMOD
    {654, "Specified audio channel is out of range!"},  // ERR_CHANNELRANGE
    {655, "File format error!"},  // ERR_FILEFORMAT
    {656, "Cannot link plugin %s!"},  // ERR_LINKPLUGIN
    {657, "Error executing program %s!"},  // ERR_EXECUTE
    {658, "Error opening help document!"},  // ERR_AMIGAGUIDE
    {659, "Pattern too complex!"},  // ERR_COMPLEXPATTERN
    {660, "Invalid use of escape character in replacement string!"},  // ERR_ESCREPLACE
    {661, "Invalid replacement value!"},  // ERR_INVREPLACE
    {662, "This program requires %s!"},  // ERR_REQUIREPLUGIN
    {663, "Invalid UTF-8 sequence encountered!"},  // ERR_INVALIDUTF8
    {664, "Encoding was specified twice!"},  // ERR_DBLENCODING
    {665, "Invalid UTF-8 string in argument %d!"},  // ERR_INVALIDUTF8ARG
    {666, "Error in the system's text engine!"},  // ERR_CORETEXT
    {667, "Error in the system's foundation library!"},  // ERR_COREFOUNDATION
    {668, "Error setting up frame grabber!"},  // ERR_FRAMEGRABBER
    {669, "Could not find selector %s!"},  // ERR_FINDSELECTOR
    {670, "This must be the first preprocessor command!"},  // ERR_FIRSTPREPROC
    {671, "ElseIf after Else!"},  // ERR_ELSEIFAFTERELSE
    {672, "Else used twice!"},  // ERR_ELSETWICE
    {673, "Break cannot be used in this block!"},  // ERR_NOBLOCKBREAK
    {674, "FallThrough cannot be used here!"},  // ERR_NOFALLTHROUGH
    {675, "Table expected!"},  // ERR_TABEXPECTED3
    {676, "Table needs to have at least one item!"},  // ERR_EMPTYTABLE
    {677, "Error moving file!"},  // ERR_MOVEFILE
    {678, "Radio and toggle menu flags cannot be combined!"},  // ERR_RADIOTOGGLEMENU
    {679, "Error generating random number!"},  // ERR_RANDOMIZE
    {698, "Loading icon %s"},
    {738, "Unnamed"},
    {740, "Ctrl"},
    {746, "Specified monitor is out of range!"},  // ERR_MONITORRANGE
    {763, "This functionality is only available to applets compiled by Pantomime %s or higher!"},  // ERR_OLDAPPLET
    {767, "Arguments controlling the audio driver:"},
    {768, "Arguments controlling plugins:"},
    {769, "Arguments controlling debugger settings:"},
    {770, "Invalid parameter for console argument!"},  // ERR_CONSOLEARG
    {781, "Select Pantomime applet to run"},
    {792, "Full screen (best fit)|Windowed|Full screen (manual select)|Cancel"},
    {803, "Encoding not recognized!"},  // ERR_BADENCODING
    {805, "Cannot include applet because it uses a different encoding than the current script!"},  // ERR_DIFFENCODING
    {830, "Loading brush %s"},
    {831, "Loading video %s"},
    {832, "Opening file %s"},
};

// Message id of every code 1000..1606 (index = code - 1000); -1 for none:
// 1064 and 1239 use the text argument as their whole message.
const short kCodeMessageIds[] = {
    13,  // 1000 ERR_MEM
    1,  // 1001 ERR_UNIMPLCMD
    2,  // 1002 ERR_NORETVAL
    51,  // 1003 ERR_USERABORT
    5,  // 1004 ERR_SCREEN
    6,  // 1005 ERR_WRITE
    9,  // 1006 ERR_UNTERMINTDSTR
    10,  // 1007 ERR_UNKNOWNCOND
    11,  // 1008 ERR_MISSINGSEPARTR
    52,  // 1009 ERR_READ
    12,  // 1010 ERR_WINDOW
    14,  // 1011 ERR_ELSEWOIF
    17,  // 1012 ERR_ENDIFWOIF
    19,  // 1013 ERR_IFWOENDIF
    15,  // 1014 ERR_MISSINGPARAMTR
    20,  // 1015 ERR_FORWONEXT
    21,  // 1016 ERR_NEXTWOFOR
    22,  // 1017 ERR_WHILEWOWEND
    16,  // 1018 ERR_SYNTAXERROR
    23,  // 1019 ERR_WRONGDTYPE
    24,  // 1020 ERR_VARSYNTAX
    25,  // 1021 ERR_WENDWOWHILE
    26,  // 1022 ERR_UNKNOWNCMD
    27,  // 1023 ERR_MISSINGBRACKET
    18,  // 1024 ERR_VALUEEXPECTED
    28,  // 1025 ERR_OPENLIB
    29,  // 1026 ERR_VAREXPECTED
    30,  // 1027 ERR_LABINFOR
    31,  // 1028 ERR_LABINIF
    32,  // 1029 ERR_LABINWHILE
    33,  // 1030 ERR_WRONGOP
    34,  // 1031 ERR_GETDISKOBJ
    35,  // 1032 ERR_EVNTEXPCTED
    36,  // 1033 ERR_EMPTYOBJ
    37,  // 1034 ERR_EMPTYSCRIPT
    38,  // 1035 ERR_COMMENTSTRUCT
    39,  // 1036 ERR_ALRDYDECLRD
    40,  // 1037 ERR_WRONGFLOAT
    41,  // 1038 ERR_REQUIREFIELD
    42,  // 1039 ERR_OUTOFRANGE
    43,  // 1040 ERR_RETWOGOSUB
    45,  // 1041 ERR_FINDARRAY
    44,  // 1042 ERR_FINDCST
    46,  // 1043 ERR_LOCK
    47,  // 1044 ERR_LOADPICTURE
    3,  // 1045 ERR_READFILE
    48,  // 1046 ERR_NOTPROTRACKER
    49,  // 1047 ERR_UNKNOWNSEQ
    50,  // 1048 ERR_DIRLOCK
    53,  // 1049 ERR_KEYWORD
    54,  // 1050 ERR_KICKSTART
    55,  // 1051 ERR_FREEABGPIC
    4,  // 1052 ERR_WRITEFILE
    56,  // 1053 ERR_VERSION
    57,  // 1054 ERR_NOFUNCTION
    66,  // 1055 ERR_WRONGUSAGE
    58,  // 1056 ERR_SELECTBG
    59,  // 1057 ERR_ARRAYDECLA
    60,  // 1058 ERR_CMDASVAR
    7,  // 1059 ERR_CONFIG
    8,  // 1060 ERR_ARGS
    61,  // 1061 ERR_DOUBLEDECLA
    62,  // 1062 ERR_EQUALEXPECTED
    63,  // 1063 ERR_OPENANIM
    -1,  // 1064 ERR_OPENFONT
    65,  // 1065 ERR_OPENSOUND
    64,  // 1066 ERR_INTERNAL
    67,  // 1067 ERR_PUBSCREEN
    68,  // 1068 ERR_BRUSHLINK
    69,  // 1069 ERR_WRONGID
    70,  // 1070 ERR_AHI
    71,  // 1071 ERR_VARLENGTH
    72,  // 1072 ERR_LABELDECLA
    73,  // 1073 ERR_LABELDOUBLE
    74,  // 1074 ERR_NOKEYWORDS
    75,  // 1075 ERR_NOCONSTANTS
    76,  // 1076 ERR_SEEK
    77,  // 1077 ERR_CSTDOUBLEDEF
    78,  // 1078 ERR_NOLAYERS
    79,  // 1079 ERR_LAYERSUPPORT
    80,  // 1080 ERR_UNKNOWNATTR
    81,  // 1081 ERR_LAYERRANGE
    82,  // 1082 ERR_SELECTBRUSH
    83,  // 1083 ERR_POINTERFORMAT
    84,  // 1084 ERR_CREATEDIR
    85,  // 1085 ERR_DISPLAYSIZE
    86,  // 1086 ERR_DISPLAYDESKTOP
    87,  // 1087 ERR_GUIGFX
    88,  // 1088 ERR_RENDER
    89,  // 1089 ERR_ZERODIVISION
    90,  // 1090 ERR_WARPOS
    91,  // 1091 ERR_UNKNOWN
    93,  // 1092 ERR_STRINGCST
    96,  // 1093 ERR_LABINFUNC
    101,  // 1094 ERR_ANIMFRAME
    102,  // 1095 ERR_REPEATWOUNTIL
    103,  // 1096 ERR_UNTILWOREPEAT
    104,  // 1097 ERR_FUNCWOENDFUNC
    105,  // 1098 ERR_ENDFUNCWOFUNC
    106,  // 1099 ERR_UNEXPECTEDSYM
    110,  // 1100 ERR_FUNCARGS
    111,  // 1101 ERR_NOLOOP
    112,  // 1102 ERR_TOKENEXPECTED
    113,  // 1103 ERR_BRACKETOPEN
    114,  // 1104 ERR_BRACKETCLOSE
    115,  // 1105 ERR_BRACEOPEN
    117,  // 1106 ERR_BRACECLOSE
    118,  // 1107 ERR_SQBRACKETOPEN
    119,  // 1108 ERR_SQBRACKETCLOSE
    120,  // 1109 ERR_NOCOMMA
    121,  // 1110 ERR_SYNTAXLEVELS
    122,  // 1111 ERR_COMPLEXWHILE
    123,  // 1112 ERR_NOCHAR
    124,  // 1113 ERR_CHRCSTLEN
    125,  // 1114 ERR_CHRCSTEMPTY
    126,  // 1115 ERR_HEXPOINT
    127,  // 1116 ERR_NUMCONCAT
    128,  // 1117 ERR_MAXLOCALS
    129,  // 1118 ERR_MAXUPVALS
    130,  // 1119 ERR_MAXPARAMS
    131,  // 1120 ERR_CONITEMS
    132,  // 1121 ERR_MAXLINES
    133,  // 1122 ERR_COMPLEXEXPR
    134,  // 1123 ERR_CTRLSTRUCT
    135,  // 1124 ERR_NOCOLON
    136,  // 1125 ERR_CASECST
    137,  // 1126 ERR_SWCHWOENDSWCH
    138,  // 1127 ERR_ENDSWCHWOSWCH
    139,  // 1128 ERR_BLKWOENDBLK
    140,  // 1129 ERR_ENDBLKWOBLK
    141,  // 1130 ERR_NUMSTRCMP
    142,  // 1131 ERR_CONCAT
    143,  // 1132 ERR_TABLEDECLA
    144,  // 1133 ERR_FUNCDECLA
    145,  // 1134 ERR_INTERNAL1
    146,  // 1135 ERR_STACK
    147,  // 1136 ERR_MEMCODE
    148,  // 1137 ERR_MEMCST
    149,  // 1138 ERR_NUMEXPECTED
    150,  // 1139 ERR_STREXPECTED
    151,  // 1140 ERR_TABEXPECTED
    152,  // 1141 ERR_READONLY
    153,  // 1142 ERR_WRITEONLY
    154,  // 1143 ERR_DELETEFILE
    155,  // 1144 ERR_EXAMINE
    156,  // 1145 ERR_RENAME
    157,  // 1146 ERR_MEMRANGE
    158,  // 1147 ERR_SELECTMASK
    159,  // 1148 ERR_MODIFYABG
    160,  // 1149 ERR_MODIFYABR
    161,  // 1150 ERR_FUNCJMP
    162,  // 1151 ERR_REVDWORD
    163,  // 1152 ERR_LOCKBMAP
    164,  // 1153 ERR_PALSCREEN
    165,  // 1154 ERR_NEGCOORDS
    166,  // 1155 ERR_NOANMLAYER
    167,  // 1156 ERR_BRUSHSIZE
    168,  // 1157 ERR_ENDWITHWOWITH
    169,  // 1158 ERR_WITHWOENDWITH
    170,  // 1159 ERR_FIELDINIT
    171,  // 1160 ERR_LABMAINBLK
    172,  // 1161 ERR_NAMEUSED
    173,  // 1162 ERR_LAYERSOFF
    174,  // 1163 ERR_LAYERSON
    175,  // 1164 ERR_NOLOOPCONT
    176,  // 1165 ERR_LOOPRANGE
    177,  // 1166 ERR_INTEXPECTED
    178,  // 1167 ERR_SELECTALPHACHANNEL
    179,  // 1168 ERR_PIXELRANGE
    180,  // 1169 ERR_DATATYPEALPHA
    181,  // 1170 ERR_NOALPHA
    182,  // 1171 ERR_PIXELFORMAT
    183,  // 1172 ERR_NOMASKBRUSH
    184,  // 1173 ERR_FOREVERWOREPEAT
    185,  // 1174 ERR_FINDBRUSH
    186,  // 1175 ERR_FINDTEXTOBJECT
    187,  // 1176 ERR_FINDANIM
    188,  // 1177 ERR_FINDBGPIC
    189,  // 1178 ERR_FINDSAMPLE
    190,  // 1179 ERR_FINDFILE
    191,  // 1180 ERR_FINDMEMBLK
    192,  // 1181 ERR_FINDTIMER
    193,  // 1182 ERR_FINDMOVE
    195,  // 1183 ERR_STRORNUM
    196,  // 1184 ERR_PERCENTFORMAT
    197,  // 1185 ERR_FUNCEXPECTED
    198,  // 1186 ERR_UNMPARENTHESES
    199,  // 1187 ERR_WRONGOPCST
    200,  // 1188 ERR_FINDBUTTON
    201,  // 1189 ERR_NUMTABLEARG
    202,  // 1190 ERR_NUMCALLBACK
    203,  // 1191 ERR_BGPICBUTTON
    204,  // 1192 ERR_WRONGHEX
    228,  // 1193 ERR_TOOMANYARGS
    205,  // 1194 ERR_FINDINTERVAL
    206,  // 1195 ERR_FINDTIMEOUT
    207,  // 1196 ERR_LOADSOUND
    208,  // 1197 ERR_STRINGEXPECTED
    233,  // 1198 ERR_UNEXPECTEDEOF
    209,  // 1199 ERR_VMMISMATCH
    210,  // 1200 ERR_BADINTEGER
    211,  // 1201 ERR_BADUPVALUES
    212,  // 1202 ERR_BADCONSTANT
    213,  // 1203 ERR_BADBYTECODE
    214,  // 1204 ERR_BADSIGNATURE
    215,  // 1205 ERR_UNKNUMFMT
    216,  // 1206 ERR_INVNEXTKEY
    218,  // 1207 ERR_TABLEOVERFLOW
    219,  // 1208 ERR_TABLEINDEX
    244,  // 1209 ERR_APPLETVERSION
    245,  // 1210 ERR_UNKNOWNSEC
    246,  // 1211 ERR_NOAPPLET
    220,  // 1212 ERR_PLAYERCOMP
    254,  // 1213 ERR_FILEEXIST
    221,  // 1214 ERR_MAGICKEY
    222,  // 1215 ERR_FINDCLIPREGION
    223,  // 1216 ERR_FUNCREMOVED
    224,  // 1217 ERR_COORDSRANGE
    225,  // 1218 ERR_BADDIMENSIONS
    226,  // 1219 ERR_FINDSPRITE
    227,  // 1220 ERR_SPRITEONSCREEN
    229,  // 1221 ERR_PREPROCSYM
    230,  // 1222 ERR_UNKNOWNTAG
    231,  // 1223 ERR_MASKNALPHA
    232,  // 1224 ERR_NOSPRITES
    234,  // 1225 ERR_WRONGCLIPREG
    235,  // 1226 ERR_NOCLIPREG
    236,  // 1227 ERR_MODIFYSPRITE
    237,  // 1228 ERR_MODIFYSPRITE2
    238,  // 1229 ERR_ENDDOUBLEBUFFER
    239,  // 1230 ERR_DBTRANSWIN
    240,  // 1231 ERR_FINDMUSIC
    241,  // 1232 ERR_MUSNOTPLYNG
    242,  // 1233 ERR_SEEKRANGE
    243,  // 1234 ERR_MIXMUSMOD
    247,  // 1235 ERR_UNKNOWNMUSFMT
    248,  // 1236 ERR_MUSFMTSUPPORT
    249,  // 1237 ERR_TABLEORNIL
    250,  // 1238 ERR_PROTMETATABLE
    -1,  // 1239 ERR_ERRORCALLED
    251,  // 1240 ERR_ADDTASK
    252,  // 1241 ERR_TASKSETUP
    253,  // 1242 ERR_READRANGE
    255,  // 1243 ERR_BACKFILL
    256,  // 1244 ERR_NODOUBLEBUFFER
    257,  // 1245 ERR_STRTOOSHORT
    258,  // 1246 ERR_CACHEERROR
    259,  // 1247 ERR_STRTABLEARG
    260,  // 1248 ERR_APPLET
    -1,  // 1249 (unassigned)
    261,  // 1250 ERR_NOTADIR
    263,  // 1251 ERR_UNKTEXTFMT
    264,  // 1252 ERR_TEXTSYNTAX
    265,  // 1253 ERR_TEXTARG
    266,  // 1254 ERR_DEFFONT
    267,  // 1255 ERR_ANTIALIAS
    268,  // 1256 ERR_CREATEPORT
    269,  // 1257 ERR_NOREXX
    270,  // 1258 ERR_REXXERR
    271,  // 1259 ERR_STRCALLBACK
    272,  // 1260 ERR_PORTNOTAVAIL
    273,  // 1261 ERR_BAD8SVX
    274,  // 1262 ERR_CMPUNSUPPORTED
    275,  // 1263 ERR_BADWAVE
    276,  // 1264 ERR_MUSNOTPAUSED
    -1,  // 1265 ERR_CONFIG2
    277,  // 1266 ERR_EXETYPE
    279,  // 1267 ERR_OPENAUDIO
    281,  // 1268 ERR_DATATYPESAVE
    282,  // 1269 ERR_DATATYPESAVE2
    283,  // 1270 ERR_LOADFRAME
    284,  // 1271 ERR_LAYERSUPPORT2
    285,  // 1272 ERR_SHORTIF
    286,  // 1273 ERR_SYSTOOOLD
    289,  // 1274 ERR_KEYNOTFOUND
    290,  // 1275 ERR_FINDPORT
    291,  // 1276 ERR_TOOSMALL2
    292,  // 1277 ERR_SAVEPNG
    293,  // 1278 ERR_NOTIGER
    294,  // 1279 ERR_STREAMASSAMPLE
    295,  // 1280 ERR_AUDIOCONVERTER
    296,  // 1281 ERR_RENDERCALLBACK
    297,  // 1282 ERR_SETFILEATTR
    298,  // 1283 ERR_SETFILEDATE
    299,  // 1284 ERR_SETFILECOMMENT
    300,  // 1285 ERR_INVALIDDATE
    301,  // 1286 ERR_LOCK2
    302,  // 1287 ERR_THREAD
    303,  // 1288 ERR_UNSUPPORTEDFEAT
    304,  // 1289 ERR_NOCHANNEL
    305,  // 1290 ERR_CREATEEVENT
    306,  // 1291 ERR_DSOUNDNOTIFY
    308,  // 1292 ERR_DSOUNDNOTIPOS
    309,  // 1293 ERR_DSOUNDPLAY
    310,  // 1294 ERR_AFILEPROP
    311,  // 1295 ERR_DIRECTSHOW
    312,  // 1296 ERR_REGCLASS
    313,  // 1297 ERR_TIMER
    314,  // 1298 ERR_SEMAPHORE
    315,  // 1299 ERR_8OR16BITONLY
    316,  // 1300 ERR_DISPMINIMIZED
    317,  // 1301 ERR_COMMODITY
    318,  // 1302 ERR_MSGPORT
    369,  // 1303 ERR_TEXTCONVERT
    319,  // 1304 ERR_ATSUI
    320,  // 1305 ERR_LFSYNTAX
    321,  // 1306 ERR_ZLIBIO
    322,  // 1307 ERR_ZLIBSTREAM
    323,  // 1308 ERR_ZLIBVERSION
    324,  // 1309 ERR_ZLIBDATA
    381,  // 1310 ERR_PAKFORMAT
    325,  // 1311 ERR_NOTXTLAYER
    326,  // 1312 ERR_DDAUTOSCALE
    327,  // 1313 ERR_NODISLAYERS
    328,  // 1314 ERR_LOCKEDOBJ
    329,  // 1315 ERR_WRITEJPEG
    330,  // 1316 ERR_DDRECVIDEO
    331,  // 1317 ERR_WRONGCMDRECVIDEO
    332,  // 1318 ERR_FINDDIR
    333,  // 1319 ERR_MUSNOTPLYNG2
    334,  // 1320 ERR_FINDPOINTER
    335,  // 1321 ERR_POINTERIMG
    336,  // 1322 ERR_READFUNC
    337,  // 1323 ERR_BADBASE64
    340,  // 1324 ERR_NOPMFUNC
    341,  // 1325 ERR_SPRITEONSCREEN2
    342,  // 1326 ERR_FINDASYNCDRAW
    343,  // 1327 ERR_FREECURPOINTER
    344,  // 1328 ERR_READTABLE
    345,  // 1329 ERR_LAYERSWITCH
    346,  // 1330 ERR_VIDEOSTRATEGY
    347,  // 1331 ERR_WRONGVSTRATEGY
    348,  // 1332 ERR_FINDFONT
    349,  // 1333 ERR_LINKFONT
    350,  // 1334 ERR_FINDFONT2
    351,  // 1335 ERR_FONTPATH
    352,  // 1336 ERR_FONTFORMAT
    353,  // 1337 ERR_NOCOORDCST
    354,  // 1338 ERR_ANIMDISK
    355,  // 1339 ERR_SELECTANIM
    356,  // 1340 ERR_MODIFYAANIM
    357,  // 1341 ERR_FINDANIMSTREAM
    358,  // 1342 ERR_NEEDMORPHOS2
    359,  // 1343 ERR_SMODEALPHA
    360,  // 1344 ERR_FINDDISPLAY
    361,  // 1345 ERR_MULTIBGPIC
    362,  // 1346 ERR_FREEADISPLAY
    363,  // 1347 ERR_CLOSEDDISPLAY
    364,  // 1348 ERR_ADDAPPICON
    365,  // 1349 ERR_SCREENSIZE
    366,  // 1350 ERR_DIFFDEPTH
    367,  // 1351 ERR_VIDRECMULTI
    368,  // 1352 ERR_VIDRECTRANS
    370,  // 1353 ERR_NEEDOS41
    371,  // 1354 ERR_SYSIMAGE
    373,  // 1355 ERR_SYSBUTTON
    374,  // 1356 ERR_OPENANIM2
    375,  // 1357 ERR_OPENSOUND2
    376,  // 1358 ERR_LOADPICTURE2
    377,  // 1359 ERR_SIGNAL
    378,  // 1360 ERR_ADDAPPWIN
    379,  // 1361 ERR_CLIPFORMAT
    380,  // 1362 ERR_SORTFUNC
    440,  // 1363 ERR_INISYNTAX
    382,  // 1364 ERR_CLIPOPEN
    383,  // 1365 ERR_CLIPREAD
    384,  // 1366 ERR_SCALEBGPIC
    385,  // 1367 ERR_SELECTBGPIC
    386,  // 1368 ERR_CLIPWRITE
    387,  // 1369 ERR_FINDLAYER
    388,  // 1370 ERR_INVINSERT
    389,  // 1371 ERR_ALREADYASYNC
    390,  // 1372 ERR_REMADLAYER
    391,  // 1373 ERR_NAMETOOLONG
    392,  // 1374 ERR_GROUPNAMEUSED
    393,  // 1375 ERR_REGISTRYREAD
    394,  // 1376 ERR_REGISTRYWRITE
    395,  // 1377 ERR_SELECTBGPIC2
    396,  // 1378 ERR_MODIFYABGPIC
    397,  // 1379 ERR_ADFWRONGDISP
    398,  // 1380 ERR_ADFFREEDISP
    399,  // 1381 ERR_SPRITELINK
    400,  // 1382 ERR_WRONGSPRITESIZE
    401,  // 1383 ERR_TRANSBRUSH
    402,  // 1384 ERR_DINPUT
    403,  // 1385 ERR_JOYSTICK
    404,  // 1386 ERR_FT2
    405,  // 1387 ERR_ICONDIMS
    406,  // 1388 ERR_BRUSHTYPE
    407,  // 1389 ERR_TFVBRUSH
    408,  // 1390 ERR_BGPICTYPE
    409,  // 1391 ERR_TFVBRUSHBGPIC
    411,  // 1392 ERR_TFVBGPICBRUSH
    412,  // 1393 ERR_FINDPATH
    413,  // 1394 ERR_EMPTYPATH
    414,  // 1395 ERR_VFONTTYPE
    415,  // 1396 ERR_VFONT
    416,  // 1397 ERR_CREATESHORTCUT
    417,  // 1398 ERR_NOACCESS
    418,  // 1399 ERR_BADPLATFORM
    419,  // 1400 ERR_NEWPMPLUGIN
    420,  // 1401 ERR_PLUGINVER
    421,  // 1402 ERR_PLUGINARCH
    422,  // 1403 ERR_IMAGEERROR
    423,  // 1404 ERR_RENDERADLAYER
    424,  // 1405 ERR_NOJOYATPORT
    -1,  // 1406 (unassigned)
    -1,  // 1407 (unassigned)
    -1,  // 1408 (unassigned)
    425,  // 1409 ERR_FINDCLIENT
    426,  // 1410 ERR_SOCKET
    427,  // 1411 ERR_OPENSOCKET
    428,  // 1412 ERR_FINDSERVER
    429,  // 1413 ERR_SOCKOPT
    430,  // 1414 ERR_PEERNAME
    431,  // 1415 ERR_HOSTNAME
    432,  // 1416 ERR_UNKPROTOCOL
    433,  // 1417 ERR_BADURL
    434,  // 1418 ERR_HTTPERROR
    435,  // 1419 ERR_HTTPTE
    436,  // 1420 ERR_SENDDATA
    437,  // 1421 ERR_FTPERROR
    438,  // 1422 ERR_RECVTIMEOUT
    439,  // 1423 ERR_RECVCLOSED
    441,  // 1424 ERR_RECVUNKNOWN
    442,  // 1425 ERR_FILENOTFOUND
    443,  // 1426 ERR_FTPAUTH
    444,  // 1427 ERR_UPLOADFORBIDDEN
    445,  // 1428 ERR_SOCKNAME
    446,  // 1429 ERR_FINDUDPOBJECT
    447,  // 1430 ERR_BADIP
    448,  // 1431 ERR_XDISPLAY
    449,  // 1432 ERR_CREATEGC
    450,  // 1433 ERR_PIPE
    451,  // 1434 ERR_GTK
    452,  // 1435 ERR_NEEDCOMPOSITE
    453,  // 1436 ERR_NOARGBVISUAL
    454,  // 1437 ERR_XFIXES
    455,  // 1438 ERR_XCURSOR
    456,  // 1439 ERR_ALSAPCM
    457,  // 1440 ERR_SETENV
    458,  // 1441 ERR_UNSETENV
    459,  // 1442 ERR_XF86VIDMODEEXT
    460,  // 1443 ERR_NODISPMODES
    461,  // 1444 ERR_UNKNOWNFILTER
    462,  // 1445 ERR_NOFILTERNAME
    463,  // 1446 ERR_TABEXPECTED2
    464,  // 1447 ERR_SMPRANGE
    465,  // 1448 ERR_NOTENOUGHPIXELS
    466,  // 1449 ERR_FINDVIDEO
    467,  // 1450 ERR_LOADVIDEO
    468,  // 1451 ERR_VIDNOTPLAYING
    469,  // 1452 ERR_VIDNOTPAUSED
    470,  // 1453 ERR_COLORSPACE
    471,  // 1454 ERR_QUICKTIME
    472,  // 1455 ERR_VIDATTACHED
    473,  // 1456 ERR_FGRABVIDSTATE
    474,  // 1457 ERR_VIDEOFRAME
    475,  // 1458 ERR_VIDEOTRANS
    476,  // 1459 ERR_LOADPLUGIN
    477,  // 1460 ERR_VECGFXPLUGIN
    478,  // 1461 ERR_INVCAPIDX
    479,  // 1462 ERR_INVPATCAP
    480,  // 1463 ERR_MALFORMPAT1
    481,  // 1464 ERR_MALFORMPAT2
    482,  // 1465 ERR_UNBALANCEDPAT
    483,  // 1466 ERR_TOOMANYCAPTURES
    484,  // 1467 ERR_MISSINGOPBRACK
    485,  // 1468 ERR_UNFINISHEDCAPTURE
    486,  // 1469 ERR_TFIMAGE
    487,  // 1470 ERR_DRAWPATH
    488,  // 1471 ERR_MOBILE
    489,  // 1472 ERR_DDMOBILE
    490,  // 1473 ERR_MULDISMOBILE
    491,  // 1474 ERR_TRANSBGMOBILE
    492,  // 1475 ERR_MODIFYPSMP
    493,  // 1476 ERR_TABCALLBACK
    494,  // 1477 ERR_BADCALLBACKRET
    495,  // 1478 ERR_NOCALLBACK
    496,  // 1479 ERR_LOWFREQ
    497,  // 1480 ERR_FINDLAYERDATA
    498,  // 1481 ERR_NODIRPATTERN
    499,  // 1482 ERR_SEEKFORMAT
    500,  // 1483 ERR_PLUGINTYPE
    501,  // 1484 ERR_NOMUSICCB
    502,  // 1485 ERR_NOFMBHANDLER
    503,  // 1486 ERR_UNKNOWNIMGOUT
    504,  // 1487 ERR_SAVEIMAGE
    505,  // 1488 ERR_UNKNOWNANMOUT
    506,  // 1489 ERR_SAVEANIM
    507,  // 1490 ERR_UNKNOWNSMPOUT
    508,  // 1491 ERR_SAVESAMPLE
    509,  // 1492 ERR_UDEXPECTED
    510,  // 1493 ERR_ASSERTFAILED
    662,  // 1494 ERR_REQUIREPLUGIN
    511,  // 1495 ERR_NOABSPATH
    512,  // 1496 ERR_FINDOBJECTDATA
    513,  // 1497 ERR_HWBRUSH
    514,  // 1498 ERR_HWBRUSHFUNC
    515,  // 1499 ERR_SAVERALPHA
    516,  // 1500 ERR_VIDPAUSED
    517,  // 1501 ERR_VIDPLAYING
    518,  // 1502 ERR_PERCENTFORMATSTR
    519,  // 1503 ERR_SCRPIXFMT
    579,  // 1504 ERR_SATFREEDISP
    580,  // 1505 ERR_CREATEICON
    581,  // 1506 ERR_GETSHORTCUT
    582,  // 1507 ERR_UNKNOWNMIMETYPE
    583,  // 1508 ERR_NOMIMEVIEWER
    587,  // 1509 ERR_JAVA
    588,  // 1510 ERR_FINDACTIVITY
    591,  // 1511 ERR_BEGINREFRESH
    592,  // 1512 ERR_DBVIDEOLAYER
    593,  // 1513 ERR_VIDEOLAYER
    594,  // 1514 ERR_VIDEOLAYERDRV
    595,  // 1515 ERR_BADLAYERTYPE
    596,  // 1516 ERR_VIDSTOPPED
    597,  // 1517 ERR_VIDLAYERFUNC
    598,  // 1518 ERR_SETADAPTER
    599,  // 1519 ERR_DISPLAYADAPTERSUPPORT
    600,  // 1520 ERR_DLOPEN
    601,  // 1521 ERR_PLUGINSYMBOL
    602,  // 1522 ERR_BITMAP
    603,  // 1523 ERR_SATELLITE
    604,  // 1524 ERR_READVIDEOPIXELS
    605,  // 1525 ERR_HWDBFREEDISP
    606,  // 1526 ERR_HWBMCLOSEDISP
    607,  // 1527 ERR_INCOMPATBRUSH
    608,  // 1528 ERR_ADDSYSEVENT
    609,  // 1529 ERR_SEEKFILE
    610,  // 1530 ERR_CLOSEFILE
    611,  // 1531 ERR_FINDPLUGIN
    612,  // 1532 ERR_PLUGINDOUBLET
    613,  // 1533 ERR_APPLICATION
    614,  // 1534 ERR_NEEDAPPLICATION
    615,  // 1535 ERR_FINDAPPLICATION
    617,  // 1536 ERR_SENDMESSAGE
    618,  // 1537 ERR_FINDMENU
    619,  // 1538 ERR_MENUCOMPLEXITY
    620,  // 1539 ERR_CREATEMENU
    621,  // 1540 ERR_VISUALINFO
    622,  // 1541 ERR_SETMENU
    623,  // 1542 ERR_MENUATTACHED
    624,  // 1543 ERR_FINDMENUITEM
    625,  // 1544 ERR_NOMENU
    626,  // 1545 ERR_EMPTYMENUTREE
    627,  // 1546 ERR_TAGEXPECTED
    628,  // 1547 ERR_FULLSCREEN
    629,  // 1548 ERR_CREATEDOCKY
    630,  // 1549 ERR_UPDATEICON
    631,  // 1550 ERR_DOUBLEMENU
    632,  // 1551 ERR_CONTEXTMENU
    633,  // 1552 ERR_VECTORBRUSH
    634,  // 1553 ERR_NOCONTEXTMENU
    635,  // 1554 ERR_ACCELERATOR
    636,  // 1555 ERR_FINDMONITOR
    637,  // 1556 ERR_MONITORFULLSCREEN
    746,  // 1557 ERR_MONITORRANGE
    638,  // 1558 ERR_GETMONITORINFO
    639,  // 1559 ERR_SCREENMODE
    640,  // 1560 ERR_NOCOMPRESS
    641,  // 1561 ERR_GRABSCREEN
    642,  // 1562 ERR_ALLOCCHANNEL
    643,  // 1563 ERR_REQUIRETAGFMT
    644,  // 1564 ERR_ALLOCALPHA
    645,  // 1565 ERR_ALLOCMASK
    763,  // 1566 ERR_OLDAPPLET
    646,  // 1567 ERR_MUSPAUSED
    647,  // 1568 ERR_MUSPLAYING
    770,  // 1569 ERR_CONSOLEARG
    648,  // 1570 ERR_FILESIZE
    649,  // 1571 ERR_STAT
    650,  // 1572 ERR_REQAUTH
    651,  // 1573 ERR_MISSINGFIELD
    652,  // 1574 ERR_NOTRANSPARENCY
    653,  // 1575 ERR_LEGACYPTMOD
    654,  // 1576 ERR_CHANNELRANGE
    655,  // 1577 ERR_FILEFORMAT
    656,  // 1578 ERR_LINKPLUGIN
    657,  // 1579 ERR_EXECUTE
    658,  // 1580 ERR_AMIGAGUIDE
    659,  // 1581 ERR_COMPLEXPATTERN
    660,  // 1582 ERR_ESCREPLACE
    661,  // 1583 ERR_INVREPLACE
    803,  // 1584 ERR_BADENCODING
    663,  // 1585 ERR_INVALIDUTF8
    805,  // 1586 ERR_DIFFENCODING
    664,  // 1587 ERR_DBLENCODING
    665,  // 1588 ERR_INVALIDUTF8ARG
    666,  // 1589 ERR_CORETEXT
    667,  // 1590 ERR_COREFOUNDATION
    668,  // 1591 ERR_FRAMEGRABBER
    669,  // 1592 ERR_FINDSELECTOR
    670,  // 1593 ERR_FIRSTPREPROC
    671,  // 1594 ERR_ELSEIFAFTERELSE
    672,  // 1595 ERR_ELSETWICE
    673,  // 1596 ERR_NOBLOCKBREAK
    674,  // 1597 ERR_NOFALLTHROUGH
    675,  // 1598 ERR_TABEXPECTED3
    676,  // 1599 ERR_EMPTYTABLE
    677,  // 1600 ERR_MOVEFILE
    678,  // 1601 ERR_RADIOTOGGLEMENU
    679,  // 1602 ERR_RANDOMIZE
    -1,  // 1603 (unassigned)
    -1,  // 1604 (unassigned)
    -1,  // 1605 (unassigned)
    -1,  // 1606 (unassigned)
};
static_assert(sizeof(kCodeMessageIds) / sizeof(kCodeMessageIds[0]) == 607);

}  // namespace

std::span<const MessageEntry> message_table() { return kMessages; }

int error_message_id(ErrorCode code) {
  if (code < 1000 || code > ERR_BUILTIN_LAST) return -1;
  return kCodeMessageIds[code - 1000];
}
