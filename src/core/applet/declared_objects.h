// The objects an applet's preprocessor commands declare (section 2 of the
// applet), and their creation before the script's first line runs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/applet/byte_reader.h"
#include "base/error_codes.h"
#include "core/runtime/run_records.h"

struct VmState;
struct LegacyScreenRecord;

enum DeclaredKind : uint32_t {
  DECL_BGPIC = 0, DECL_BRUSH = 1, DECL_ANIM = 2, DECL_MUSIC = 3, DECL_SAMPLE = 4,
  DECL_BUTTON = 5, DECL_KEY = 6, DECL_SPRITE = 7, DECL_FILE = 8, DECL_FONT = 9,
  DECL_DISPLAY = 10, DECL_VIDEO = 11, DECL_REQUIRE = 12, DECL_MENU = 13, DECL_WARNING = 14,
  DECL_KIND_COUNT = 15
};

inline constexpr int kMaxRegions = 64;
inline constexpr int kMaxGradientStops = 64;
inline constexpr int kMaxMenuDepth = 3;  // menu bar, submenus, sub-submenus

struct DeclaredGradientStop {
  uint32_t color;
  uint32_t position;  // millionths
};
struct GradientRecord {
  uint8_t type = 2;
  uint32_t center_x = 500000, center_y = 500000, balance = 500000, angle = 0;  // millionths
  std::vector<DeclaredGradientStop> stops;
};
struct RegionRecord {
  uint32_t type, x, y, width, height;
};
struct MenuItemRecord {
  std::string label, id, hotkey;
  uint32_t flags = 0;
  std::vector<MenuItemRecord> submenu;
};
struct RequireTag {
  std::string name;
  uint8_t kind = 0;  // non-zero: string
  std::string string;
  double number = 0;
};

struct DisplayDeclaration {
  uint32_t bgpic = 0;
  int32_t x = -100000, y = -100000, width = 640, height = 480;
  uint32_t color = 0;
  uint32_t flags = 0;
  int32_t scale_width = 0, scale_height = 0;
  std::vector<RegionRecord> drag_regions, size_regions;
  std::string title = "Pantomime";
  uint8_t fill_style = 1;
  uint32_t gradient_end = 0;
  int16_t gradient_angle = 0;
  uint32_t texture_brush = 0, texture_x = 0, texture_y = 0;
  GradientRecord gradient;
  std::string reserved_text;  // from 5.2: read and kept, it reaches no option
  uint8_t orientation = 0;
  int32_t monitor = 0;  // 1-based as stored; 0 none
  int32_t menu = -1;
  int32_t mode = 1;
  int32_t desktop = 0;
  int32_t screen_width = -1, screen_height = -1, screen_depth = -1;
  int32_t hide_title_bar = 0;
  BackfillRecord backfill{};
  std::string reserved_texts[3];  // from 6.0: read and kept, they reach no option
};

struct DeclaredObject {
  DeclaredObject* next = nullptr;
  uint32_t kind = 0;
  int32_t id = 0;
  std::string file_name;
  uint32_t name_offset = 0, name_length = 0, data_offset = 0, data_size = 0;
  int32_t value = -1;
  uint32_t flags = 0;
  uint32_t line = 0;
  std::string container_path;
  std::string loader, adapter;
  bool include = false;
  // Kind records (only the one of the kind is meaningful).
  struct {
    uint8_t fill_style = 0;
    uint32_t color = 0, end_color = 0;
    int16_t angle = 0;
    uint32_t texture_brush = 0, texture_x = 0, texture_y = 0;
    GradientRecord gradient;
    uint32_t scale_width = 0, scale_height = 0, smooth_scale = 0;
  } bgpic;
  struct {
    int16_t width = 0, height = 0, x = 0, y = 0, global_alpha = -1;
    uint8_t hardware = 0;
    uint32_t scale_width = 0, scale_height = 0, smooth_scale = 0, display = 0;
  } brush;
  struct {
    uint8_t from_disk = 0;
    int16_t width = 0, height = 0, frames = 0, fpr = 0, x = 0, y = 0;
    uint8_t skip_loop_frames = 0, deinterlace = 0;
  } anim;  // also sprites (frames, fpr, width, height, x, y)
  int16_t button[4] = {0, 0, 0, 0};
  DisplayDeclaration display;
  std::vector<RequireTag> require;
  std::vector<MenuItemRecord> menu;
  // Shared loads (filled by preloading).
  bool cached_load = false, cache_keeper = false, cache_alpha = false;
};

// Reads section 2; appends to applet->declared_objects. container is the
// applet's path; linked_offset where the applet starts in it.
ErrorCode read_declared_objects(ByteReader& in, AppletRecord* applet, const char* container,
                                uint64_t linked_offset, int major, int minor);
// Reads a gradient record (also used by display declarations).
void read_gradient(ByteReader& in, GradientRecord& g);
// Reads a backfill record for applet version major.minor.
void read_backfill(ByteReader& in, BackfillRecord& b, int major, int minor);
// Reads one display declaration record.
void read_display_declaration(ByteReader& in, DisplayDeclaration& d, int major, int minor);

DeclaredObject* display_declaration_find(AppletRecord* applet, int id);
ErrorCode display_declaration_add(AppletRecord* applet, const char* title);
ErrorCode legacy_screen_apply(const LegacyScreenRecord* legacy, AppletRecord* applet);
// Merges the command-line display request into display 1 (or every display
// when all is set).
void display_request_merge(AppletRecord* applet, int all);
// Marks the shared loads of pictures, animations and sprites.
void mark_shared_loads(AppletRecord* applet);
ErrorCode preload_declared_objects(VmState* vm, RunOptions* options, AppletRecord* applet);
// The tags a REQUIRETAGS text gives a plug-in: the text is groups
// "name[tag=value,...]"; the first group whose name (blanks dropped) equals
// the plug-in's name over the group name's length, ignoring case, gives its
// tags. A quoted value ('...') is a text; otherwise "true" and "false" are
// 1 and 0, a value that is a number whole is that number, anything else a
// text. Any malformed group: ERR_REQUIRETAGFMT.
ErrorCode require_tags_for(const std::string& text, const std::string& plugin, std::vector<RequireTag>* out);
void declared_objects_free(DeclaredObject* list);

// A display's window placement saved in the applet's preferences by an
// earlier run ("rememberposition"). The display floor installs the reader;
// without one nothing was saved.
struct SavedPlacement {
  int32_t x = 0, y = 0, width = 0, height = 0;
  int32_t scale_width = 0, scale_height = 0;
  std::string osdata;  // the window layer's placement bytes
};
// 1 when display id has a placement saved while it was windowed with the
// same scale modes and sizeability; *out filled then.
using PlacementReader = int (*)(VmState* vm, int id, int autoscale, int layerscale, int sizeable,
                                SavedPlacement* out);
void preload_set_placement_reader(PlacementReader reader);
// The text library's defaults (its default font and encodings), taken once
// the plug-in requirements are met and before the declared objects are
// made. Start-up installs it; without one there is nothing to take.
using PreloadTextInit = ErrorCode (*)(VmState* vm);
void preload_set_text_init(PreloadTextInit init);
// The plug-in host's requirement of a plug-in (REQUIREPLUGINS and the
// applet's REQUIRE declarations): by name and lowest version and revision,
// with the requirement's tags; *result gets the bits the plug-in answered
// (bit 0: open the displays hidden). Start-up installs it; without one every
// requirement fails with ERR_REQUIREPLUGIN naming the plug-in.
using PluginRequireHook = ErrorCode (*)(VmState* vm, const char* name, int version, int revision,
                                        const std::vector<RequireTag>& tags, uint32_t* result);
void preload_set_plugin_require(PluginRequireHook hook);
const char* declared_command_name(uint32_t kind);
