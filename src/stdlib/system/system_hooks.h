// What the system library needs of the floors above it (layers, brushes,
// displays, the plug-in host). Each floor fills its entries at start-up; an
// empty entry means the service does not exist yet, and the commands then
// answer as that absence implies (no layers, no brushes, no plug-ins).
#pragma once

#include <cstdint>

#include "base/error_codes.h"
#include "pantomime/vm_api.h"

struct VmState;
struct ObjectDataEntry;
struct RequesterOps;

// ARGB pixels (0xAARRGGBB, rows top to bottom), allocated with mem_alloc.
struct ArgbImage {
  uint32_t* pixels;
  int32_t width;
  int32_t height;
  int32_t has_alpha;  // the alpha bytes count (mask or alpha plane applied)
};

// One loaded plug-in as the system library reports it.
struct PluginFileTypeView {
  int32_t type;  // FILETYPE_*
  const char* name;
  const char* extensions;
  const char* mime_type;  // NULL when none
  uint32_t format_id;
  uint32_t flags;  // FILETYPEFLAGS_*
};
struct PluginInfoView {
  int32_t version, revision;
  uint32_t capabilities;  // PluginCaps
  const char* name;
  const char* author;
  const char* description;
  const char* copyright;
  const char* url;       // NULL when absent (also the three below)
  const char* date;
  const char* settings;
  const char* helpfile;
  const char* module_name;
  uint32_t* disabled;  // the plug-in's own flag: EnablePlugin and DisablePlugin write it
  const PluginFileTypeView* filetypes;
  int32_t filetype_count;
};
struct PluginView {
  const char* file_name;  // the file part, compared by HavePlugin and LoadPlugin
  const char* path;
  PluginInfoView* info;   // NULL when the plug-in has no information record
  int32_t required;
};
// A user tag of LoadPlugin's options, handed to the plug-in's require entry.
struct PluginUserTag {
  const char* name;
  const char* text;  // NULL: the number counts
  double number;
};

struct SystemHooks {
  // Frees the objects that were freed while a layer still showed them.
  void (*purge_freed_objects)(VmState* s, int kinds);
  // The object-data list of the layer named by argument index of the current
  // display (ERR_NOLAYERS, ERR_LAYERRANGE, ERR_FINDLAYER). Absent: ERR_NOLAYERS.
  ErrorCode (*layer_data_list)(VmState* s, int index, ObjectDataEntry*** out);
  // The pixels of a brush with its mask or alpha plane applied; absent: the
  // brush is not found.
  ErrorCode (*brush_pixels)(VmState* s, ObjectRef brush, ArgbImage* out);
  // A new brush with an automatic id made from pixels.
  ErrorCode (*brush_from_pixels)(VmState* s, const ArgbImage& image, ObjectRef* out);
  // The tray icon: pixels (NULL removes it) and a tooltip.
  ErrorCode (*set_tray_icon)(const ArgbImage* image, const char* tooltip);
  // 1 while a display adapter is installed.
  int (*display_adapter_active)();
  // Sets or clears the current display's requester-active flag.
  void (*requester_active)(VmState* s, int on);
  // The requesters of the commands: the display floor's dispatch over the
  // current display (a requester adapter, else the platform's dialogs).
  // Absent: the platform's dialogs themselves (requester_ops()).
  const RequesterOps* requesters;

  // ---- The plug-in host (absent: no plug-in is loaded) ----
  int (*plugin_count)();
  PluginView* (*plugin_at)(int index);
  // 0 loaded now, ERR_USERABORT when it was loaded already (*out set either
  // way), else the load error.
  ErrorCode (*plugin_load)(VmState* s, const char* name, PluginView** out);
  // Registers a newly loaded plug-in's library and saver formats.
  ErrorCode (*plugin_activate)(VmState* s, PluginView* plugin);
  ErrorCode (*plugin_require)(VmState* s, const char* file_part, int version, int revision, int skip,
                              const PluginUserTag* tags, int tag_count);
};

SystemHooks& system_hooks();
