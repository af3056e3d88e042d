/* The plug-in interface: what a ".pmp" plug-in exports and what it receives.
 *
 * A plug-in is a shared object (on Linux an ELF 64-bit little-endian ET_DYN
 * of the player's architecture) named <modulename>.pmp. It exports the C
 * symbols InitPlugin and ClosePlugin and the entry points its capability
 * bits promise, and links nothing of the player: it reaches the player only
 * through the PluginApi record that InitPlugin receives. Entry points called
 * with a VmState may see a machine slot raise (see vm_api.h): build C
 * plug-ins with -fexceptions.
 *
 * Every record below crosses the boundary as bytes: field offsets and widths
 * never change (each is checked at compile time at the end of this file).
 * Plain C11. */
#ifndef PANTOMIME_PLUGIN_H
#define PANTOMIME_PLUGIN_H

#include <stddef.h>
#include <stdint.h>

#include "pantomime/vm_api.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Marks the entry points a plug-in built with hidden visibility exports. */
#define PM_PLUGIN_EXPORT __attribute__((visibility("default")))

/* The interface version the host offers: 7.1. */
#define PLUGIN_INTERFACE_VERSION 7
#define PLUGIN_INTERFACE_REVISION 1

/* PluginCaps: what a plug-in offers (the script constants PLUGINCAPS_*). */
#define PLUGINCAPS_CONVERT 0x1u
#define PLUGINCAPS_LIBRARY 0x2u
#define PLUGINCAPS_IMAGE 0x4u
#define PLUGINCAPS_ANIM 0x8u
#define PLUGINCAPS_SOUND 0x10u
#define PLUGINCAPS_VECTOR 0x20u
#define PLUGINCAPS_VIDEO 0x40u
#define PLUGINCAPS_SAVEIMAGE 0x80u
#define PLUGINCAPS_SAVEANIM 0x100u
#define PLUGINCAPS_SAVESAMPLE 0x200u
#define PLUGINCAPS_REQUIRE 0x400u
#define PLUGINCAPS_DISPLAYADAPTER 0x800u
#define PLUGINCAPS_TIMERADAPTER 0x1000u
#define PLUGINCAPS_REQUESTERADAPTER 0x2000u
#define PLUGINCAPS_FILEADAPTER 0x4000u
#define PLUGINCAPS_DIRADAPTER 0x8000u
#define PLUGINCAPS_AUDIOADAPTER 0x10000u
/* No script constant: the plug-in exports GetExtensions and so declares
 * ExtensionFlags for its other capabilities. */
#define PLUGINCAPS_EXTENSIONS 0x20000u

/* PluginCodeKind. The entry points of a plug-in that sets the foreign kind
 * in InitPlugin are never called again: every call counts as returning 0. */
#define PLUGINCODE_NATIVE 0u
#define PLUGINCODE_FOREIGN 2u

/* ExtensionFlags the host reads, per capability (GetExtensions' answer). */
/* IMAGE, ANIM, SOUND, VIDEO: not put on that capability's loader list at
 * load time (only once a LoaderList names it or it adds itself). */
#define PLUGINEXT_NOLOADERLIST 0x1u
/* LIBRARY: exports GetLibraryCount and SetCurrentLibrary (several libraries). */
#define PLUGINEXT_LIBRARY_MULTIPLE 0x1u
/* LIBRARY: the library is registered only when the plug-in is required. */
#define PLUGINEXT_LIBRARY_ONREQUIRE 0x2u
/* LIBRARY: exports GetHelpStrings. */
#define PLUGINEXT_LIBRARY_HELPSTRINGS 0x4u
/* LIBRARY: exports PushUpvalues. */
#define PLUGINEXT_LIBRARY_UPVALUES 0x8u
/* DISPLAYADAPTER: exports AdapterMainLoop. */
#define PLUGINEXT_DISPLAY_MAINLOOP 0x1u

/* Indices of PluginInfo.loaderflags, and the one flag they hold. */
#define PLUGINLOADER_FILEADAPTER 0
#define PLUGINLOADER_DIRADAPTER 1
#define PLUGINLOADER_IMAGE 2
#define PLUGINLOADER_ANIM 3
#define PLUGINLOADER_SOUND 4
#define PLUGINLOADER_VIDEO 5
#define PLUGINLOADERFLAGS_ONLYREQUIRED 0x1u

/* File types a plug-in declares (PluginFileType.type and .flags). */
#define FILETYPE_IMAGE 0
#define FILETYPE_ANIM 1
#define FILETYPE_SOUND 2
#define FILETYPE_VIDEO 3
#define FILETYPEFLAGS_SAVE 0x1u
#define FILETYPEFLAGS_ALPHA 0x2u
#define FILETYPEFLAGS_QUALITY 0x4u
#define FILETYPEFLAGS_FPS 0x8u

/* One declared file type; the host keeps the record and its strings in one
 * block, in the list PluginInfo.filetypes. */
typedef struct PluginFileType {
  struct PluginFileType *next;
  uint32_t type;       /* FILETYPE_* */
  uint32_t reserved;
  const char *name;
  const char *mimetype; /* NULL when none */
  const char *extensions;
  int32_t formatid;    /* only with FILETYPEFLAGS_SAVE */
  uint32_t flags;      /* FILETYPEFLAGS_* */
} PluginFileType;

/* The number of entry-point slots of PluginInfo. */
#define PLUGIN_ENTRY_SLOTS 133

/* What the host knows of one plug-in: the plug-in fills the header in
 * InitPlugin; the host keeps its bookkeeping and the resolved entry points
 * in the rest. Zero-filled by the host before InitPlugin. */
typedef struct PluginInfo {
  uint32_t capabilities;     /* PluginCaps */
  int32_t version;           /* the plug-in's own version ... */
  int32_t revision;          /* ... and revision */
  int32_t requiredversion;   /* lowest host interface version needed: 7 preset */
  int32_t requiredrevision;  /* ... and revision: 1 preset */
  uint32_t reserved1;
  const char *name;          /* display name */
  const char *modulename;    /* must equal the file name without ".pmp" */
  const char *author;
  const char *description;
  const char *copyright;
  const char *url;
  const char *date;
  const char *settings;
  const char *helpfile;
  uint32_t codekind;         /* PluginCodeKind */
  uint32_t reserved2;
  PluginFileType *filetypes; /* host */
  uint32_t bitmapcaps;       /* host: display-adapter installer */
  int32_t pixelformat;       /* host: display-adapter installer */
  uint32_t disabled;         /* non-zero: skipped as a loader */
  uint32_t reserved3;
  void *userdata;            /* free for plug-ins */
  int32_t adaptervalue2;     /* host: display-adapter installer */
  uint32_t reserved4[3];
  int32_t audiovalue1;       /* host: audio-adapter installer */
  int32_t audiovalue2;
  uint32_t AdapterFlags;     /* host: display-adapter installer */
  uint32_t RequesterFlags;   /* host: requester-adapter installer */
  uint32_t timerflags;       /* host: timer-adapter installer; bit 0 exclusive */
  uint32_t audioflags;       /* host: audio-adapter installer; bit 0 exclusive */
  uint32_t loaderflags[6];   /* host: by PLUGINLOADER_* index */
  uint32_t extensionflags[32]; /* host, from GetExtensions: by capability bit */
  uint32_t named;            /* host: a LoaderList has named the plug-in */
  uint32_t libraryinit;      /* host: InitLibrary has been called */
  uint32_t required;         /* host: RequirePlugin has been called */
  uint32_t reserved5;
  /* host: the entry points by slot; the three saver slots 49, 54 and 57
   * hold the host's arrays of saver formats. */
  void *entrypoints[PLUGIN_ENTRY_SLOTS];
} PluginInfo;

/* A tag item of the lists handed in both directions: ends at tag 0. */
typedef struct PluginTagItem {
  uint32_t tag;
  uint32_t reserved;
  union {
    uint64_t value;
    void *pointer;
  };
} PluginTagItem;

/* GetCommands: ends at a NULL name; entries without a function are skipped. */
typedef struct PluginCommand {
  const char *name;
  VmApiNativeFunction function;
} PluginCommand;

/* GetConstants: ends at a NULL name; a NULL string makes a number constant. */
typedef struct PluginConstant {
  const char *name;
  const char *string;
  double number;
} PluginConstant;

/* GetHelpStrings: one entry per command, in command-table order. */
typedef struct PluginHelpString {
  const char *help;
  const char *node;
} PluginHelpString;

/* What RegisterImageSaver, RegisterAnimSaver and RegisterSampleSaver fill:
 * the next format after the one the record holds; the host asks again while
 * the more flag of that saver kind is set. */
typedef struct PluginSaverFormat {
  uint32_t flags;
  uint32_t formatid;
  const char *name;
} PluginSaverFormat;
#define PLUGINSAVER_MORE_IMAGE 0x8u
#define PLUGINSAVER_MORE_ANIM 0x10u
#define PLUGINSAVER_MORE_SAMPLE 0x1u
/* Flags of an image saver's format: it takes 0xAARRGGBB pixels (else
 * palette indices), and it keeps their alpha. */
#define PLUGINSAVER_TRUECOLOUR 0x1u
#define PLUGINSAVER_ALPHA 0x4u

/* What SaveImage gets (56 bytes, zeroed by the host): the picture as
 * 0xAARRGGBB words, or, for a format without PLUGINSAVER_TRUECOLOUR, as one
 * palette index a byte with its palette. */
typedef struct PluginImageSaveInfo {
  const void *pixels;
  const uint32_t *palette; /* 0xFFRRGGBB entries; NULL for ARGB */
  int32_t width;
  int32_t height;
  int32_t bytesperrow; /* width x 4 for ARGB, width for indices */
  int32_t indexed;     /* 1: pixels are palette indices */
  int32_t quality;     /* 1..100 */
  int32_t colours;     /* palette entries, 0 for ARGB */
  int32_t transparent; /* the transparent index, with PLUGINSAVE_TRANSPARENT */
  uint32_t flags;      /* PLUGINSAVE_* */
  int32_t formatid;
  int32_t reserved;
} PluginImageSaveInfo;
#define PLUGINSAVE_ALPHA 0x1u       /* the alpha bytes count */
#define PLUGINSAVE_TRANSPARENT 0x2u /* transparent holds an index */
/* Writes the picture to file; the transparent index again, or -1. Non-zero
 * on success. */
typedef int (*PluginSaveImageFunc)(const char *file, const PluginImageSaveInfo *info, int transparent);

/* The tags handed to RequirePlugin, each only when the caller has it. */
#define PLUGINREQUIRETAG_RESULT 1  /* pointer to a uint32_t result word, cleared */
#define PLUGINREQUIRETAG_OPTIONS 2 /* pointer to the first PluginRequireOption */
/* Bit of the result word: open the applet's displays hidden. */
#define PLUGINREQUIRE_HIDEDISPLAYS 0x1u

/* One option of a requirement (declaration tags, REQUIRETAGS, LoadPlugin's
 * user fields). */
typedef struct PluginRequireOption {
  struct PluginRequireOption *next;
  const char *name;
  const char *text; /* NULL: the number is the value */
  double number;
} PluginRequireOption;

/* The record every plug-in receives: the interface version and the function
 * tables, in this order, ended by a NULL pointer. A table the host does not
 * offer yet is NULL. */
typedef struct PluginApi {
  uint32_t version;  /* 7 */
  uint32_t revision; /* 1 */
  const void *stdlib;
  const void *system;
  const void *dos;
  const void *graphics;
  const void *audio;
  const void *requester;
  const void *font;
  const void *freetype;
  const VmApiTable *vm;
  const void *builtinfonts;
  const void *zlib;
  const void *jpeg;
  const void *pluginlist;
  const void *utility;
  const void *unicode;
  const void *locale;
  const void *end; /* NULL */
} PluginApi;

/* ---- Entry points the host calls while it loads, activates, requires and
 * unloads a plug-in. The others are fixed by the loaders and adapters that
 * call them. ---- */

/* Fills the header of info; non-zero to accept. path is the plug-in file's
 * absolute path. */
typedef int (*PluginInitPluginFunc)(PluginInfo *info, const PluginApi *api, const char *path);
typedef void (*PluginClosePluginFunc)(void);
/* The ExtensionFlags word of one capability (1 << bit); reserved is 0. */
typedef uint32_t (*PluginGetExtensionsFunc)(uint32_t capability, uint32_t reserved);

typedef int (*PluginGetLibraryCountFunc)(void);
typedef void (*PluginSetCurrentLibraryFunc)(int index);
/* The library's table name: NULL for global commands, "name" for commands
 * name.cmd, "name:" for methods of the metatable "<modulename>.pmp.name". */
typedef const char *(*PluginGetBaseTableFunc)(void);
typedef const PluginCommand *(*PluginGetCommandsFunc)(void);
typedef const PluginConstant *(*PluginGetConstantsFunc)(void);
typedef const PluginHelpString *(*PluginGetHelpStringsFunc)(void);
/* Pushes the upvalues every command of the library gets; returns their count. */
typedef int (*PluginPushUpvaluesFunc)(struct VmState *state);
/* Once after the libraries are registered; 0 is success, else an error code. */
typedef int (*PluginInitLibraryFunc)(struct VmState *state);
/* At shutdown, when InitLibrary was called. */
typedef void (*PluginFreeLibraryFunc)(struct VmState *state);
typedef void (*PluginRegisterSaverFunc)(PluginSaverFormat *format);
/* Once per plug-in: version and revision asked for, 0, the tag list; 0 is
 * success, else an error code. */
typedef int (*PluginRequirePluginFunc)(struct VmState *state, int version, int revision, uint32_t reserved,
                                       const PluginTagItem *tags);

/* ---- Image loaders (PLUGINCAPS_IMAGE) ---- */

/* The record of IsImage, LoadImage and GetImage: the host zeroes it and
 * fills the "in" fields before each IsImage or LoadImage; the same record
 * then goes to GetImage. */
typedef struct PluginImageRecord {
  int32_t width;          /* out: pixels */
  int32_t height;         /* out */
  int32_t pixelsperrow;   /* out: of the buffer GetImage returns */
  int32_t alpha;          /* out: non-zero when the picture has alpha */
  int32_t loadalpha;      /* out: hand the alpha channel out even unasked */
  int32_t scalable;       /* out: 1 for a picture re-rendered by TransformImage */
  uint32_t flags;         /* in/out: PLUGINIMAGE_* */
  int32_t wantwidth;      /* in: the width the caller asks for, 0 natural */
  int32_t wantheight;     /* in */
  int32_t ownwidth;       /* out: a scalable picture's own size, with PLUGINIMAGE_OWNSIZE */
  int32_t ownheight;      /* out */
  int32_t smooth;         /* in: the caller scales smoothly */
  const char *adapter;    /* in: the "adapter" LoaderList for the file layer */
} PluginImageRecord;
/* The fields ownwidth and ownheight hold the scalable picture's own size:
 * the pixels already are at the size asked for. Set by the plug-in. */
#define PLUGINIMAGE_OWNSIZE 0x1u
/* In: the caller asks for the transparent pen; out of IsImage: there is one. */
#define PLUGINIMAGE_TRANSPARENTPEN 0x2u

/* The transform TransformImage renders at: the 2x2 matrix and an x, y. */
typedef struct PluginImageTransform {
  double m11, m12, m21, m22;
  double x, y;
} PluginImageTransform;

typedef int (*PluginIsImageFunc)(const char *file, PluginImageRecord *record);
/* The plug-in's image, NULL when it does not take the file. */
typedef void *(*PluginLoadImageFunc)(const char *file, PluginImageRecord *record);
/* 0xAARRGGBB pixels, record->pixelsperrow to a row; they stay the plug-in's. */
typedef uint32_t *(*PluginGetImageFunc)(void *image, PluginImageRecord *record);
typedef void (*PluginFreeImageFunc)(void *image);
/* Renders the image again at width x height; non-zero on success. */
typedef int (*PluginTransformImageFunc)(void *image, const PluginImageTransform *transform, int width, int height);

#ifdef __cplusplus
#define PM_PLUGIN_ASSERT(cond, text) static_assert(cond, text)
#else
#define PM_PLUGIN_ASSERT(cond, text) _Static_assert(cond, text)
#endif
#define PM_PLUGIN_AT(type, field, offset) \
  PM_PLUGIN_ASSERT(offsetof(type, field) == (offset), #type "." #field " moved")

PM_PLUGIN_AT(PluginInfo, capabilities, 0);
PM_PLUGIN_AT(PluginInfo, version, 4);
PM_PLUGIN_AT(PluginInfo, revision, 8);
PM_PLUGIN_AT(PluginInfo, requiredversion, 12);
PM_PLUGIN_AT(PluginInfo, requiredrevision, 16);
PM_PLUGIN_AT(PluginInfo, name, 24);
PM_PLUGIN_AT(PluginInfo, modulename, 32);
PM_PLUGIN_AT(PluginInfo, author, 40);
PM_PLUGIN_AT(PluginInfo, description, 48);
PM_PLUGIN_AT(PluginInfo, copyright, 56);
PM_PLUGIN_AT(PluginInfo, url, 64);
PM_PLUGIN_AT(PluginInfo, date, 72);
PM_PLUGIN_AT(PluginInfo, settings, 80);
PM_PLUGIN_AT(PluginInfo, helpfile, 88);
PM_PLUGIN_AT(PluginInfo, codekind, 96);
PM_PLUGIN_AT(PluginInfo, filetypes, 104);
PM_PLUGIN_AT(PluginInfo, bitmapcaps, 112);
PM_PLUGIN_AT(PluginInfo, pixelformat, 116);
PM_PLUGIN_AT(PluginInfo, disabled, 120);
PM_PLUGIN_AT(PluginInfo, userdata, 128);
PM_PLUGIN_AT(PluginInfo, adaptervalue2, 136);
PM_PLUGIN_AT(PluginInfo, audiovalue1, 152);
PM_PLUGIN_AT(PluginInfo, audiovalue2, 156);
PM_PLUGIN_AT(PluginInfo, AdapterFlags, 160);
PM_PLUGIN_AT(PluginInfo, RequesterFlags, 164);
PM_PLUGIN_AT(PluginInfo, timerflags, 168);
PM_PLUGIN_AT(PluginInfo, audioflags, 172);
PM_PLUGIN_AT(PluginInfo, loaderflags, 176);
PM_PLUGIN_AT(PluginInfo, extensionflags, 200);
PM_PLUGIN_AT(PluginInfo, named, 328);
PM_PLUGIN_AT(PluginInfo, libraryinit, 332);
PM_PLUGIN_AT(PluginInfo, required, 336);
PM_PLUGIN_AT(PluginInfo, entrypoints, 344);
PM_PLUGIN_ASSERT(sizeof(PluginInfo) == 1408, "PluginInfo is 1408 bytes");

PM_PLUGIN_AT(PluginFileType, type, 8);
PM_PLUGIN_AT(PluginFileType, name, 16);
PM_PLUGIN_AT(PluginFileType, mimetype, 24);
PM_PLUGIN_AT(PluginFileType, extensions, 32);
PM_PLUGIN_AT(PluginFileType, formatid, 40);
PM_PLUGIN_AT(PluginFileType, flags, 44);
PM_PLUGIN_ASSERT(sizeof(PluginFileType) == 48, "PluginFileType is 48 bytes");

PM_PLUGIN_AT(PluginTagItem, value, 8);
PM_PLUGIN_ASSERT(sizeof(PluginTagItem) == 16, "a tag item is 16 bytes");
PM_PLUGIN_ASSERT(sizeof(PluginCommand) == 16, "a command entry is 16 bytes");
PM_PLUGIN_AT(PluginConstant, number, 16);
PM_PLUGIN_ASSERT(sizeof(PluginConstant) == 24, "a constant entry is 24 bytes");
PM_PLUGIN_ASSERT(sizeof(PluginHelpString) == 16, "a help entry is 16 bytes");
PM_PLUGIN_AT(PluginSaverFormat, formatid, 4);
PM_PLUGIN_AT(PluginSaverFormat, name, 8);
PM_PLUGIN_ASSERT(sizeof(PluginSaverFormat) == 16, "a saver format record is 16 bytes");
PM_PLUGIN_AT(PluginImageSaveInfo, width, 16);
PM_PLUGIN_AT(PluginImageSaveInfo, transparent, 40);
PM_PLUGIN_AT(PluginImageSaveInfo, formatid, 48);
PM_PLUGIN_ASSERT(sizeof(PluginImageSaveInfo) == 56, "the image saver record is 56 bytes");
PM_PLUGIN_AT(PluginRequireOption, name, 8);
PM_PLUGIN_AT(PluginRequireOption, text, 16);
PM_PLUGIN_AT(PluginRequireOption, number, 24);
PM_PLUGIN_AT(PluginApi, stdlib, 8);
PM_PLUGIN_AT(PluginApi, vm, 72);
PM_PLUGIN_AT(PluginApi, end, 136);
PM_PLUGIN_ASSERT(sizeof(PluginApi) == 144, "PluginApi is 144 bytes");

PM_PLUGIN_AT(PluginImageRecord, scalable, 20);
PM_PLUGIN_AT(PluginImageRecord, flags, 24);
PM_PLUGIN_AT(PluginImageRecord, wantwidth, 28);
PM_PLUGIN_AT(PluginImageRecord, ownwidth, 36);
PM_PLUGIN_AT(PluginImageRecord, smooth, 44);
PM_PLUGIN_AT(PluginImageRecord, adapter, 48);
PM_PLUGIN_ASSERT(sizeof(PluginImageRecord) == 56, "the image loader record is 56 bytes");
PM_PLUGIN_ASSERT(sizeof(PluginImageTransform) == 48, "the transform record is six doubles");

#undef PM_PLUGIN_AT
#undef PM_PLUGIN_ASSERT

/* The entry points every plug-in defines. */
PM_PLUGIN_EXPORT int InitPlugin(PluginInfo *info, const PluginApi *api, const char *path);
PM_PLUGIN_EXPORT void ClosePlugin(void);

#ifdef __cplusplus
}
#endif

#endif /* PANTOMIME_PLUGIN_H */
