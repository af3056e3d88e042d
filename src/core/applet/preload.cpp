// Creating the declared objects through the script commands a script would
// call, each in a protected call, with the displays last.
#include <cstdio>
#include <cstring>
#include <string>

#include "core/applet/applet_reader.h"
#include "core/applet/applet_state.h"
#include "core/applet/declared_objects.h"
#include "core/applet/parse_number.h"
#include "core/args/gradient_table.h"
#include "core/auxlib/auxlib.h"
#include "core/error/error.h"
#include "core/runtime/runtime_tags.h"
#include "core/vm/vm.h"
#include "core/vm/vm_debug_access.h"

namespace {

constexpr double kModeRead = 1005;

void err_set_position(const char* source, const char* command, int line)
{
  err_set_source_name(source);
  err_set_command_name(command);
  err_set_raw_line(line);
}

void set_num(VmState* vm, const char* key, double v)
{
  vm_push_string(vm, key);
  vm_push_number(vm, v);
  vm_set_table(vm, -3);
}
void set_str(VmState* vm, const char* key, const std::string& s)
{
  vm_push_string(vm, key);
  vm_push_lstring(vm, s.data(), s.size());
  vm_set_table(vm, -3);
}
double millionths(uint32_t v) { return static_cast<double>(v) / 1000000.0; }

void push_fill_style(VmState* vm, const char* prefix, const GradientRecord& g, uint32_t start,
                     uint32_t end, int angle)
{
  std::vector<GradientStopValue> stops;
  for (const DeclaredGradientStop& s : g.stops) stops.push_back({double(s.color), millionths(s.position)});
  const GradientTableValues values = {double(g.type),        double(start),         double(end),
                                      double(angle),         millionths(g.center_x), millionths(g.center_y),
                                      millionths(g.balance), 0,
                                      stops.data(),          static_cast<int>(stops.size())};
  table_set_gradient(vm, prefix, values);
}

void push_menu(VmState* vm, const std::vector<MenuItemRecord>& items)
{
  vm_new_table(vm);
  int i = 0;
  for (const MenuItemRecord& m : items) {
    vm_new_table(vm);
    vm_push_lstring(vm, m.label.data(), m.label.size());
    vm_raw_set_index(vm, -2, 0);
    set_num(vm, "flags", m.flags);
    set_str(vm, "id", m.id);
    set_str(vm, "hotkey", m.hotkey);
    if (!m.submenu.empty()) {
      push_menu(vm, m.submenu);
      vm_raw_set_index(vm, -2, 1);
    }
    vm_raw_set_index(vm, -2, i++);
  }
}

// Calls the global command in a protected call with the nargs values pushed
// after it; the code of a failure, with the declaration's position kept.
ErrorCode call_command(VmState* vm, const char* source, const char* command, int line, int nargs,
                       int base)
{
  ErrorCode code = vm_pcall(vm, nargs, 0, 0);
  vm_set_top(vm, base);
  if (code) err_set_position(source, command, line);
  return code;
}

// Declarations carry global lines of the main chunk: its own source name is
// the one its source-map entries are filed under ("?", which stands for the
// empty name, for a chunk without one).
std::string main_chunk_source(VmState* vm)
{
  if (vm_get_top(vm) == 0 || vm_type(vm, -1) != VM_TFUNCTION) return "?";
  vm_push_value(vm, -1);
  VmDebugInfo ar{};
  if (!vm_get_info(vm, ">S", &ar) || !ar.source) return "?";
  return ar.source;
}

// Pushes the global function of the command, under the lower-cased name it
// is registered by.
void push_command(VmState* vm, const char* command)
{
  char name[AUX_NAME_MAX + 1];
  aux_lower_name(command, name);
  vm_push_string(vm, name);
  vm_get_table(vm, VM_GLOBALS_INDEX);
}

// The scaled size of a picture or brush.
template <class Record>
void set_scale(VmState* vm, const Record& r)
{
  set_num(vm, "scalewidth", r.scale_width);
  set_num(vm, "scaleheight", r.scale_height);
  set_num(vm, "smoothscale", r.smooth_scale);
}

// The brush and offset of a texture fill.
template <class Record>
void set_texture(VmState* vm, const Record& r)
{
  set_num(vm, "texturebrush", r.texture_brush);
  set_num(vm, "texturex", r.texture_x);
  set_num(vm, "texturey", r.texture_y);
}

void push_picture_options(VmState* vm, const DeclaredObject& o)
{
  vm_new_table(vm);
  if (o.value != -1) set_num(vm, "transparency", o.value);
  if (o.flags & 1) set_num(vm, "loadalpha", 1);
  else if (o.flags & 2) set_num(vm, "loadtransparency", 1);
  switch (o.kind) {
    case DECL_BGPIC:
      set_num(vm, "fillstyle", o.bgpic.fill_style);
      if (o.bgpic.fill_style == 1) {
        set_num(vm, "fillcolor", o.bgpic.color);
      } else if (o.bgpic.fill_style == 2) {
        push_fill_style(vm, "gradient", o.bgpic.gradient, o.bgpic.color, o.bgpic.end_color,
                        o.bgpic.angle);
      } else if (o.bgpic.fill_style == 3) {
        set_texture(vm, o.bgpic);
      }
      set_scale(vm, o.bgpic);
      break;
    case DECL_BRUSH:
      set_num(vm, "width", o.brush.width);
      set_num(vm, "height", o.brush.height);
      set_num(vm, "x", o.brush.x);
      set_num(vm, "y", o.brush.y);
      if (o.brush.global_alpha != -1) set_num(vm, "globalalpha", o.brush.global_alpha);
      set_num(vm, "hardware", o.brush.hardware);
      set_scale(vm, o.brush);
      if (o.brush.display) set_num(vm, "display", o.brush.display);
      break;
    default:  // animations and sprites
      set_num(vm, "width", o.anim.width);
      set_num(vm, "height", o.anim.height);
      set_num(vm, "x", o.anim.x);
      set_num(vm, "y", o.anim.y);
      set_num(vm, "frames", o.anim.frames);
      set_num(vm, "fpr", o.anim.fpr);
      if (o.kind == DECL_ANIM) {
        set_num(vm, "fromdisk", o.anim.from_disk);
        set_num(vm, "skiploopframes", o.anim.skip_loop_frames);
        set_num(vm, "deinterlace", o.anim.deinterlace);
      }
      break;
  }
  if (o.cache_keeper) {
    set_str(vm, "cache", o.file_name);
    set_num(vm, "cachealpha", o.cache_alpha ? 1 : 0);
  }
  if (o.cached_load) set_str(vm, "cachedload", o.file_name);
  if (!o.loader.empty()) set_str(vm, "loader", o.loader);
  if (!o.adapter.empty()) set_str(vm, "adapter", o.adapter);
}

const char* mode_name(int mode)
{
  switch (mode) {
    case 1: return "windowed";
    case 2: return "fullscreen";
    case 3: return "ask";
    case 4: return "moderequester";
    case 6: return "fakefullscreen";
    case 7: return "fullscreenscale";
    default: return "(not found)";
  }
}
const char* backfill_name(int type)
{
  static const char* const kNames[] = {"color", "gradient", "texture", "picture"};
  return type >= 1 && type <= 4 ? kNames[type - 1] : "(not found)";
}

void push_regions(VmState* vm, const char* key, const std::vector<RegionRecord>& regions)
{
  if (regions.empty()) return;
  vm_push_string(vm, key);
  vm_new_table(vm);
  int i = 0;
  for (const RegionRecord& r : regions) {
    vm_new_table(vm);
    set_num(vm, "type", r.type);
    set_num(vm, "x", static_cast<int32_t>(r.x));
    set_num(vm, "y", static_cast<int32_t>(r.y));
    set_num(vm, "width", static_cast<int32_t>(r.width));
    set_num(vm, "height", static_cast<int32_t>(r.height));
    vm_raw_set_index(vm, -2, i++);
  }
  vm_set_table(vm, -3);
}

bool has_bgpic_one(const AppletRecord* a)
{
  for (const DeclaredObject* o = a->declared_objects; o; o = o->next)
    if (o->kind == DECL_BGPIC && o->id == 1) return true;
  return false;
}

PlacementReader g_placement_reader = nullptr;
PreloadTextInit g_text_init = nullptr;

// The placement a remembering display saved, when it applies: not with
// OVERRIDEPLACEMENT, nor for the fake and scaled full-screen modes.
bool saved_placement(VmState* vm, const DeclaredObject& o, const RunOptions* options, SavedPlacement* out)
{
  const DisplayDeclaration& d = o.display;
  if (!g_placement_reader || !(d.flags & 0x8000000) || options->override_placement || d.mode == 6 || d.mode == 7)
    return false;
  return g_placement_reader(vm, o.id, (d.flags & 0x40) != 0, (d.flags & 0x100) != 0, (d.flags & 0x2) != 0, out) != 0;
}

void push_display_options(VmState* vm, const DeclaredObject& o, const AppletRecord* a, const RunOptions* options,
                          bool hidden_requested)
{
  DisplayDeclaration d = o.display;
  SavedPlacement placed;
  const bool restored = saved_placement(vm, o, options, &placed);
  if (restored) {
    d.x = placed.x;
    d.y = placed.y;
    if (placed.scale_width) d.scale_width = placed.scale_width;
    if (placed.scale_height) d.scale_height = placed.scale_height;
    d.flags &= ~0x10000u;  // no fitting to the monitor over a remembered place
    d.monitor = 0;
  }
  vm_new_table(vm);
  set_str(vm, "title", d.title);
  set_num(vm, "x", d.x);
  set_num(vm, "y", d.y);
  if (d.scale_width) set_num(vm, "scalewidth", d.scale_width);
  if (d.scale_height) set_num(vm, "scaleheight", d.scale_height);
  if (restored && placed.width > 0 && placed.height > 0) {
    set_num(vm, "__restorewidth", placed.width);
    set_num(vm, "__restoreheight", placed.height);
  }
  if (restored && !placed.osdata.empty()) set_str(vm, "__placement", placed.osdata);
  if (d.flags & 0x400) set_num(vm, "active", 1);
  if (d.flags & 0x200) {
    set_num(vm, "bgpic", d.bgpic);
  } else if (o.id == 1 && has_bgpic_one(a)) {
    set_num(vm, "bgpic", 1);
  } else {
    set_num(vm, "width", d.width);
    set_num(vm, "height", d.height);
    set_num(vm, "fillstyle", d.fill_style);
    if (d.fill_style == 2) {
      push_fill_style(vm, "gradient", d.gradient, d.color, d.gradient_end, d.gradient_angle);
    } else if (d.fill_style == 3) {
      set_texture(vm, d);
    } else {
      set_num(vm, "color", d.color);
    }
  }
  if ((d.flags & 0x800) || hidden_requested) set_num(vm, "hidden", 1);
  static const struct {
    uint32_t flag;
    const char* key;
  } kSwitches[] = {
      {0x1, "borderless"},         {0x2, "sizeable"},         {0x4, "fixed"},
      {0x20, "nohide"},            {0x8, "nomodeswitch"},     {0x80, "smoothscale"},
      {0x10, "hidepointer"},       {0x1000, "layers"},        {0x4000, "noclose"},
      {0x8000, "keepproportions"}, {0x10000, "fitscale"},     {0x40000, "keepscreenon"},
      {0x80000, "hidefromtaskbar"}, {0x100000, "hideoptionsmenu"}, {0x200000, "nohardwarescale"},
      {0x1000000, "disableblanker"}, {0x8000000, "rememberposition"}, {0x10000000, "maximized"},
      {0x20000000, "traprmb"},     {0x40000000, "noscaleengine"}, {0x80000000u, "nativeunits"},
      {0x20000, "noliveresize"},   {0x400000, "alwaysontop"},
  };
  for (const auto& s : kSwitches)
    if (d.flags & s.flag) set_num(vm, s.key, 1);
  if (d.flags & 0x40) set_num(vm, "scalemode", 1);
  else if (d.flags & 0x100) set_num(vm, "scalemode", 2);
  push_regions(vm, "dragregion", d.drag_regions);
  push_regions(vm, "sizeregion", d.size_regions);
  set_num(vm, "orientation", d.orientation);
  if (d.monitor) set_num(vm, "monitor", d.monitor);
  if (d.menu != -1) set_num(vm, "menu", d.menu);
  set_str(vm, "mode", mode_name(d.mode));
  set_num(vm, "scrwidth", d.screen_width);
  set_num(vm, "scrheight", d.screen_height);
  set_num(vm, "scrdepth", d.screen_depth);
  set_num(vm, "desktop", d.desktop);
  vm_push_string(vm, "backfill");
  vm_new_table(vm);
  set_num(vm, "hidetitlebar", d.hide_title_bar);
  const BackfillRecord& b = d.backfill;
  if (b.type > 0) {
    set_str(vm, "type", backfill_name(b.type));
    set_num(vm, "color", b.start_color);
    set_num(vm, "startcolor", b.start_color);
    set_num(vm, "endcolor", b.end_color);
    set_num(vm, "x", b.picture_x);
    set_num(vm, "y", b.picture_y);
    set_num(vm, "brush", b.brush_id);
    set_num(vm, "scalepicture", b.scale_picture);
    set_num(vm, "smoothscale", 0);
    if (b.brush_file[0]) set_str(vm, "brushfile", b.brush_file);
  }
  vm_set_table(vm, -3);
}

PluginRequireHook g_require = nullptr;

// Without a plug-in host no required plug-in can be initialised.
ErrorCode require_plugin(VmState* vm, const std::string& name, int version, int revision,
                         const std::vector<RequireTag>& tags, bool* hidden)
{
  if (!g_require) {
    set_error_arg_string(name.c_str());
    return ERR_REQUIREPLUGIN;
  }
  uint32_t result = 0;
  ErrorCode code = g_require(vm, name.c_str(), version, revision, tags, &result);
  if (result & 1) *hidden = true;  // the plug-in asks for hidden displays
  return code;
}

// REQUIREPLUGINS with their REQUIRETAGS, then the applet's declarations.
ErrorCode require_plugins(VmState* vm, AppletRecord* a, bool* hidden)
{
  for (const std::string& name : option_list_items(kept_options().require_plugins)) {
    std::vector<RequireTag> tags;
    ErrorCode code = require_tags_for(kept_options().require_tags, name, &tags);
    if (!code) code = require_plugin(vm, name, 0, 0, tags, hidden);
    if (code) return code;
  }
  for (DeclaredObject* o = a->declared_objects; o; o = o->next) {
    if (o->kind != DECL_REQUIRE) continue;
    ErrorCode code = require_plugin(vm, o->file_name, o->value, static_cast<int>(o->flags), o->require, hidden);
    if (code) return code;
  }
  return ERR_NONE;
}

}  // namespace

void preload_set_placement_reader(PlacementReader reader) { g_placement_reader = reader; }
void preload_set_text_init(PreloadTextInit init) { g_text_init = init; }
void preload_set_plugin_require(PluginRequireHook hook) { g_require = hook; }

ErrorCode preload_declared_objects(VmState* vm, RunOptions* options, AppletRecord* a)
{
  ErrorCode code;
  bool hidden = false;
  if ((code = require_plugins(vm, a, &hidden))) return code;
  if (g_text_init && (code = g_text_init(vm))) return code;

  if (!display_declaration_find(a, 1) && (code = display_declaration_add(a, nullptr))) return code;
  if (!applet_source().no_display_request) display_request_merge(a, options->all_displays);
  mark_shared_loads(a);
  runtime_set_attr(vm, RTTAG_PRELOADING, 1);
  runtime_set_attr(vm, RTTAG_POSITIONS_VALID, 1);
  int saved_line = err_raw_line();
  // A failure keeps the declaration's position and tag 22 for the report.
  auto finish = [&](ErrorCode c) {
    if (c) return c;
    err_set_position(err_source_name(), "----", saved_line);
    runtime_set_attr(vm, RTTAG_PRELOADING, 0);
    runtime_set_attr(vm, RTTAG_QUIET, options->quiet);
    runtime_set_attr(vm, RTTAG_POSITIONS_VALID, 0);
    declared_objects_free(a->declared_objects);
    a->declared_objects = nullptr;
    return c;
  };

  int base = vm_get_top(vm);
  const std::string source = main_chunk_source(vm);
  for (DeclaredObject* o = a->declared_objects; o; o = o->next) {
    if (o->kind == DECL_DISPLAY || o->kind == DECL_REQUIRE || o->kind == DECL_WARNING) continue;
    const char* command = declared_command_name(o->kind);
    if (!command) continue;
    runtime_set_attr(vm, RTTAG_QUIET, 1);
    err_set_position(source.c_str(), command, static_cast<int>(o->line));
    std::string file = o->file_name;
    if (o->data_size) {
      const char* container = o->container_path.empty() ? options->script_path : o->container_path.c_str();
      uint64_t offset = applet_source().applet_offset + o->data_offset;
      file = linked_file_name(o->file_name.c_str(), offset, o->data_size, container);
    }
    push_command(vm, command);
    vm_push_number(vm, o->id);  // every command takes the object's id first
    int nargs = 0;
    switch (o->kind) {
      case DECL_BGPIC: case DECL_BRUSH: case DECL_ANIM: case DECL_SPRITE:
        vm_push_lstring(vm, file.data(), file.size());
        push_picture_options(vm, *o);
        nargs = 3;
        break;
      case DECL_MUSIC: case DECL_SAMPLE: case DECL_VIDEO:
        vm_push_lstring(vm, file.data(), file.size());
        nargs = 2;
        if (!o->loader.empty() || !o->adapter.empty()) {
          vm_new_table(vm);
          set_str(vm, "loader", o->loader);
          set_str(vm, "adapter", o->adapter);
          nargs = 3;
        }
        break;
      case DECL_FILE:
        vm_push_lstring(vm, file.data(), file.size());
        vm_push_number(vm, kModeRead);
        nargs = 3;
        if (!o->adapter.empty()) {
          vm_new_table(vm);
          set_str(vm, "adapter", o->adapter);
          nargs = 4;
        }
        break;
      case DECL_FONT:
        vm_push_lstring(vm, file.data(), file.size());
        vm_push_number(vm, o->value);
        vm_new_table(vm);
        if (o->flags & 0xFFFF) set_num(vm, "engine", o->flags & 0xFFFF);
        if (o->flags & 0x10000) set_num(vm, "cache", 0);
        if (o->flags & 0x20000) set_num(vm, "usepoints", 1);
        nargs = 4;
        break;
      case DECL_MENU:
        push_menu(vm, o->menu);
        nargs = 2;
        break;
      case DECL_BUTTON:
        for (int16_t v : o->button) vm_push_number(vm, v);
        nargs = 5;
        break;
      case DECL_KEY:
        vm_push_lstring(vm, o->file_name.data(), o->file_name.size());
        nargs = 2;
        break;
    }
    if ((code = call_command(vm, source.c_str(), command, static_cast<int>(o->line), nargs, base)))
      return finish(code);
    err_set_position(source.c_str(), "----", static_cast<int>(o->line));
  }
  // Until a display library registers CreateDisplay there are no windows to
  // make: the display records are then passed over rather than failing
  // every applet.
  push_command(vm, "CreateDisplay");
  bool have_displays = vm_type(vm, -1) == VM_TFUNCTION;
  vm_set_top(vm, base);
  for (DeclaredObject* o = a->declared_objects; o; o = o->next) {
    if (o->kind == DECL_WARNING) {
      if (!options->no_debug) console_printf("*** WARNING %s ***\n", o->file_name.c_str());
      continue;
    }
    if (o->kind != DECL_DISPLAY || !have_displays) continue;
    runtime_set_attr(vm, RTTAG_QUIET, 1);
    err_set_position(source.c_str(), "CreateDisplay", static_cast<int>(o->line));
    push_command(vm, "CreateDisplay");
    vm_push_number(vm, o->id);
    push_display_options(vm, *o, a, options, hidden);
    if ((code = call_command(vm, source.c_str(), "CreateDisplay", static_cast<int>(o->line), 2, base)))
      return finish(code);
  }
  return finish(ERR_NONE);
}
