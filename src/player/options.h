// The options of the player: one table shared by the command line and the
// ".ini" file beside the script. Both fill one array of slots; apply_options
// turns the slots into the display request, the run options, the plug-in
// lists, the debug settings and the text encoding.
#pragma once

#include <cstdint>
#include <string>

#include "base/error_codes.h"

struct VmState;
struct RunOptions;
struct AppletRecord;
struct BackfillRecord;

enum OptionSlot : int {
  OPT_SCRIPT = 0,
  OPT_WINDOW, OPT_BORDERLESS, OPT_SIZEABLE, OPT_FIXED, OPT_NOHIDE, OPT_DISABLEBLANKER,
  OPT_ALLDISPLAYS, OPT_OVERRIDEPLACEMENT, OPT_MAXIMIZED, OPT_WINWIDTH, OPT_WINHEIGHT,
  OPT_NATIVEUNITS, OPT_NOLIVERESIZE, OPT_ALWAYSONTOP, OPT_FULLSCREEN, OPT_FULLSCREENSCALE,
  OPT_FAKEFULLSCREEN, OPT_MODEREQUESTER, OPT_ASKDISPLAYMODE, OPT_SCRWIDTH, OPT_SCRHEIGHT,
  OPT_SCRDEPTH, OPT_MONITOR, OPT_HIDEPOINTER, OPT_NOMODESWITCH, OPT_BACKFILL, OPT_STARTCOLOR,
  OPT_ENDCOLOR, OPT_BRUSHFILE, OPT_BRUSH, OPT_SCALEPICTURE, OPT_PICXPOS, OPT_PICYPOS,
  OPT_PICTRANS, OPT_HIDETITLEBAR, OPT_AUTOSCALE, OPT_LAYERSCALE, OPT_SCALEWIDTH,
  OPT_SCALEHEIGHT, OPT_SMOOTHSCALE, OPT_KEEPPROPORTIONS, OPT_FITSCALE, OPT_NOSCALEENGINE,
  OPT_NOSOUND, OPT_NUMCHANNELS, OPT_REQUIREPLUGINS, OPT_REQUIRETAGS, OPT_SKIPPLUGINS,
  OPT_DEBUGDEVICE, OPT_DEBUGOUTPUT, OPT_FORCEFLUSH, OPT_NODEBUG, OPT_HELP, OPT_QUIET,
  OPT_ENCODING, OPT_TEMPDIR, OPT_NOCHDIR, OPT_SETCONSTANTS, OPT_SOFTTIMER,
  OPT_SLOT_COUNT
};

struct OptionEntry {
  const char* name;
  int slot;
  int takes_argument;
  int group_message;  // 0 when the entry opens no help group
  const char* help;
  const char* argument_template;
  const char* choices;
};
// 59 entries in table order, then one without a name.
extern const OptionEntry kOptionTable[];
const OptionEntry* option_find(const char* name, int length);

// One pointer per slot: NULL, a switch mark, or the option's text.
struct OptionSlots {
  const char* slot[OPT_SLOT_COUNT];
};
// The mark a set switch holds.
extern const char kOptionSwitchOn[];

// The arguments after the program's name as one command text: options as
// they are, every other word in double quotes.
std::string command_text_of_arguments(int count, char** vector);
ErrorCode parse_command_line(int count, char** vector, RunOptions* options, OptionSlots* slots,
                             char** line);
// Parses an already built line (the platform's command line).
ErrorCode parse_command_text(const char* text, RunOptions* options, OptionSlots* slots,
                             char** line);
ErrorCode read_ini_file(RunOptions* options, OptionSlots* slots, char** text);
// The entries of ini text (UTF-8, already converted) into the slots; text is
// kept: slots point into it.
ErrorCode parse_ini_text(char* text, RunOptions* options, OptionSlots* slots);
ErrorCode apply_options(VmState* vm, OptionSlots* slots, RunOptions* options,
                        AppletRecord* applet);
ErrorCode parse_backfill(const char* mode, const char* brush, const char* start,
                         const char* end, const char* file, BackfillRecord* record);
// Resets the display request to the defaults (before the options are read).
void display_request_reset(AppletRecord* applet);
// Frees the user arguments of the run options.
void user_arguments_free(RunOptions* options);
