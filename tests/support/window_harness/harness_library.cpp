// The window test library: commands that open display windows from a
// WindowSpec and drive the window layer without the display floor, for the
// test player pantomime_wintest (it stands in the "display" library's slot).
//
//   TestOpenWindow(id, {x, y, width, height, style, title, activate, drag = "x y w h;...",
//                  size = "...", mask = "checker"|"hole", alpha = "ramp", menu = {...},
//                  autoscale, scalewidth, scaleheight, workwidth, workheight, smooth,
//                  letterbox = "l t r b", fullscreen, monitor, mode = "w h depth", icon = size})
//   TestCloseWindow(id)                       TestMoveWindow(id, x, y [, w, h])
//   TestRefresh(id, x, y, w, h [, flags [, scaledw, scaledh]])   the pattern picture
//   TestFill(id, x, y, w, h, colour)   TestPlot(id, x, y, colour)   TestLine(id, x1, y1, x2, y2, colour)
//   TestPushDrop(id, name, ...)               SDL drop events for the window
//   TestAttachJoystick(axes, buttons) -> index   TestSetJoystick(index, x, y, buttons)
//   TestDetachJoystick(index)
//   TestScreenGrab(x, y, w, h, file)          a binary PPM of what screen_grab read
//   TestModes()                               prints "mode WxH", "monitor x y w h", "depth d"
//   TestMenuState(id, itemid) -> flags        TestAttribute(id, n) -> value
//   TestLogPosts()                            every event the window layer posts is printed
//                                             as "post TYPE A B C" (from the main thread)
//   TestHoldMain(file)                        the main thread prints "held" and handles
//                                             nothing until the file exists: input sent
//                                             meanwhile is handled in one late pass
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/auxlib/auxlib.h"
#include "core/args/command_args.h"
#include "core/args/number_convert.h"
#include "core/error/error.h"
#include "core/events/event_display.h"
#include "core/events/event_hooks.h"
#include "core/events/window_state.h"
#include "core/runtime/library_registry.h"
#include "core/vm/vm.h"
#include "platform/console.h"
#include "platform/gui_request.h"
#include "platform/loop.h"
#include "platform/thread.h"
#include "platform/screen.h"
#include "platform/sdl/window_native.h"
#include "platform/window.h"
#include "platform/window_sink.h"
#include "support/window_patterns.h"

namespace {

// One opened window with the storage its spec points into. The spec holds bare pointers to the
// menu items, their texts and the icon, so these members must outlive the window's use of the
// spec.
struct HarnessDisplay {
  EventDisplay ev;
  WindowSpec spec;
  std::vector<uint8_t> mask_bits, alpha_bits;
  PlaneView mask{}, alpha{};
  std::vector<uint32_t> picture, icon;
  int picture_w = 0, picture_h = 0;
  std::deque<MenuItem> items;
  std::deque<std::string> texts;
};

// Held by pointer so that a record keeps its address while the list grows: the event layer and the
// window record both point into it.
std::vector<std::unique_ptr<HarnessDisplay>> g_displays;
struct VirtualStick {
  SDL_Joystick* stick;
  int device;
};
// A script's joystick index is a position in this list. It differs from the device index SDL gave,
// which is kept for the detach.
std::vector<VirtualStick> g_virtual;

// A negative top counts from the end: for n = 1 the new top is -2, which drops one value.
void pop(VmState* s, int n) { vm_set_top(s, -n - 1); }

// Goes through an unsigned conversion because a colour such as 0xFF000000 does not fit a signed
// int. Also used for the joystick's button mask.
uint32_t colour_arg(VmState* s, int index) { return number_to_u32(arg_check_number(s, index)); }

// Looks up the display by the id in the given argument. Callers use the result unchecked, so they
// depend on the raise below not coming back for an unknown id.
HarnessDisplay* find(VmState* s, int index)
{
  int id = arg_check_int(s, index);
  for (auto& d : g_displays)
    if (d->ev.ref.id == id) return d.get();
  set_error_arg_index(id);
  vm_raise_error(s, ERR_FINDDISPLAY);
  return nullptr;
}

// Reads from the table at stack index 2, so it fits only commands that take their options as the
// second argument.
int opt_int(VmState* s, const char* field, int def)
{
  int v = def, present = 0;
  opt_get_int(s, 2, field, &v, &present);
  return present ? v : def;
}

std::string opt_string(VmState* s, const char* field)
{
  char buf[1024] = {};
  int present = 0;
  opt_get_string(s, 2, field, buf, sizeof buf, &present);
  return present ? buf : "";
}

// Reads groups of four numbers: "0 0 160 20;5 30 10 10" gives two regions. The first group that is
// not four numbers ends the list and keeps those before it, as does a full array.
int parse_regions(const std::string& text, WindowRect* out)
{
  int n = 0;
  const char* p = text.c_str();
  while (*p && n < DISPLAY_WINDOW_REGIONS) {
    WindowRect r{0, 0, 0, 0, 0};
    int used = 0;
    if (std::sscanf(p, " %d %d %d %d%n", &r.x, &r.y, &r.width, &r.height, &used) != 4) break;
    out[n++] = r;
    // %n gave the characters this group used, so the next scan starts right behind it.
    p += used;
    while (*p == ';' || *p == ' ') p++;
  }
  return n;
}

// A menu level from the table at the top of the stack: {label, submenu} or
// {label, flags = n, id = "...", hotkey = "..."}.
MenuItem* parse_menu(VmState* s, HarnessDisplay* d)
{
  MenuItem* first = nullptr;
  // Points at the link the next item has to fill: first the head, then the next field of the item
  // before. This keeps the table's order without a special case for the first item.
  MenuItem** tail = &first;
  // Entries count from 0, and the first one that is not a table ends the level.
  for (int n = 0;; n++) {
    vm_raw_get_index(s, -1, n);
    if (vm_type(s, -1) != VM_TTABLE) {
      pop(s, 1);
      break;
    }
    // A deque leaves references to its elements valid when it grows at the end. The recursion
    // below adds items while this reference is still in use, which a vector would break.
    MenuItem& item = d->items.emplace_back();
    item = MenuItem{nullptr, nullptr, nullptr, nullptr, 0, nullptr, -1, -1};
    vm_raw_get_index(s, -1, 0);
    // The texts sit in a deque for the same reason: a short string may keep its characters inside
    // the string object, so moving it would leave the label dangling. An empty label stays null.
    if (vm_type(s, -1) == VM_TSTRING && vm_strlen(s, -1) > 0) item.label = d->texts.emplace_back(vm_to_string(s, -1)).data();
    pop(s, 1);
    vm_raw_get_index(s, -1, 1);
    // The submenu is on top of the stack, where the nested call expects its level. That call pops
    // all it pushes, so the single pop below still matches.
    if (vm_type(s, -1) == VM_TTABLE) item.children = parse_menu(s, d);
    pop(s, 1);
    for (const char* field : {"id", "hotkey", "flags"}) {
      vm_push_string(s, field);
      // The key just pushed is on top, so the entry's own table is at -2. The value takes the
      // key's place, and one pop per field restores the stack.
      vm_get_table(s, -2);
      if (vm_type(s, -1) == VM_TSTRING) {
        char* text = d->texts.emplace_back(vm_to_string(s, -1)).data();
        (field[0] == 'i' ? item.id : item.hotkey) = text;
      } else if (vm_type(s, -1) == VM_TNUMBER) {
        item.flags = number_to_u32(vm_to_number(s, -1));
      }
      pop(s, 1);
    }
    pop(s, 1);
    *tail = &item;
    tail = &item.next;
  }
  return first;
}

// Searches depth first, an item before its children and these before its next sibling, so the
// first match in menu order wins. Items without an id are passed over, but their children are
// still searched.
MenuItem* find_item(MenuItem* first, const char* id)
{
  for (MenuItem* i = first; i; i = i->next) {
    if (i->id && std::strcmp(i->id, id) == 0) return i;
    if (MenuItem* c = find_item(i->children, id)) return c;
  }
  return nullptr;
}

// Rows are packed without padding; the refresh command relies on this when it gives picture_w * 4
// as the row size.
void make_picture(HarnessDisplay* d, int w, int h)
{
  d->picture_w = w, d->picture_h = h;
  d->picture.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) d->picture[static_cast<size_t>(y) * w + x] = pm_test::pattern_pixel(x, y);
}

// Takes its size from the spec, so width and height must be set before. An empty text leaves that
// view's bits null, which the open command reads as no plane.
void make_planes(HarnessDisplay* d, const std::string& mask, const std::string& alpha)
{
  int w = d->spec.width, h = d->spec.height;
  if (!mask.empty()) {
    // Mask rows are padded to whole 16-bit words: a width of 33 gives 3 words, 6 bytes. The
    // leftmost pixel is the highest bit, so x = 10 is bit 0x20 of byte 1.
    int row = ((w + 15) / 16) * 2;
    d->mask_bits.assign(static_cast<size_t>(row) * h, 0);
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++)
        if (pm_test::shape_visible(mask.c_str(), x, y, w, h))
          d->mask_bits[static_cast<size_t>(y) * row + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    d->mask = {d->mask_bits.data(), w, h, row};
  }
  if (!alpha.empty()) {
    // Alpha rows hold one byte per pixel, padded to a multiple of four: a width of 33 gives 36
    // bytes.
    int row = (w + 3) / 4 * 4;
    d->alpha_bits.assign(static_cast<size_t>(row) * h, 0);
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) d->alpha_bits[static_cast<size_t>(y) * row + x] = pm_test::ramp_alpha(x, w);
    d->alpha = {d->alpha_bits.data(), w, h, row};
  }
}

// Builds the spec and its storage first, then the window record, then lists and registers the
// display, and opens the window last. Each step uses what the ones before it set up.
int cmd_open_window(VmState* s)
{
  arg_check_count(s, 2, 2, 0, 0);
  int id = arg_check_int(s, 1);
  arg_check_table(s, 2);
  auto d = std::make_unique<HarnessDisplay>();
  event_display_init(&d->ev, id);
  // Zeroes every field the options below do not set, including those of the letterbox when its
  // text is empty or short.
  std::memset(&d->spec, 0, sizeof d->spec);
  WindowSpec& sp = d->spec;
  sp.x = opt_int(s, "x", 100);
  sp.y = opt_int(s, "y", 100);
  sp.width = opt_int(s, "width", 160);
  sp.height = opt_int(s, "height", 120);
  sp.style = static_cast<uint32_t>(opt_int(s, "style", 0));
  std::snprintf(sp.title, sizeof sp.title, "%s", opt_string(s, "title").c_str());
  sp.drag_count = parse_regions(opt_string(s, "drag"), sp.drag_regions);
  sp.size_count = parse_regions(opt_string(s, "size"), sp.size_regions);
  sp.autoscale = opt_int(s, "autoscale", 0);
  sp.scale_width = opt_int(s, "scalewidth", 0);
  sp.scale_height = opt_int(s, "scaleheight", 0);
  sp.work_width = opt_int(s, "workwidth", sp.width);
  sp.work_height = opt_int(s, "workheight", sp.height);
  sp.smooth_scale = opt_int(s, "smooth", 0);
  // One option sets both fields, so a full-screen test window also counts as carrying a mode.
  sp.full_screen = sp.carries_mode = opt_int(s, "fullscreen", 0);
  sp.monitor = opt_int(s, "monitor", 0);
  std::sscanf(opt_string(s, "letterbox").c_str(), "%d %d %d %d", &sp.letterbox_left, &sp.letterbox_top,
              &sp.letterbox_right, &sp.letterbox_bottom);
  vm_push_string(s, "menu");
  vm_get_table(s, 2);
  if (vm_type(s, -1) == VM_TTABLE) sp.menu = parse_menu(s, d.get());
  pop(s, 1);
  make_planes(d.get(), opt_string(s, "mask"), opt_string(s, "alpha"));
  if (int icon = opt_int(s, "icon", 0)) {  // an icon x icon pattern, alpha 0xFF
    for (int y = 0; y < icon; y++)
      for (int x = 0; x < icon; x++) d->icon.push_back(0xFF000000u | pm_test::pattern_pixel(x, y));
    // Taken only after the last push_back, since a growing vector may move its pixels.
    sp.icon = d->icon.data();
    sp.icon_width = sp.icon_height = icon;
  }
  make_picture(d.get(), sp.work_width, sp.work_height);
  d->ev.width = sp.width, d->ev.height = sp.height;
  d->ev.window_x = sp.x, d->ev.window_y = sp.y;
  // On failure the display is still owned here and is freed on return; nothing has been listed or
  // registered yet.
  if (ErrorCode c = window_record_create(s, &d->ev)) return c;
  d->ev.window->spec = &d->spec;
  HarnessDisplay* raw = d.get();
  // From here the list owns the display, so a failure in the mode switch or the open below leaves
  // the registered record alive.
  g_displays.push_back(std::move(d));
  event_display_register(&raw->ev);
  event_display_set_current(&raw->ev);
  int mw = 0, mh = 0, depth = 0;
  // Needs at least a width and a height: "640 480" passes with depth 0, while an empty text skips
  // the mode switch. The switch comes before the window opens.
  if (std::sscanf(opt_string(s, "mode").c_str(), "%d %d %d", &mw, &mh, &depth) >= 2) {
    if (ErrorCode c = set_fullscreen_mode(sp.monitor, mw, mh, depth)) return c;
  }
  return open_display_window(raw->ev.window, opt_int(s, "activate", 1), raw->mask.bits ? &raw->mask : nullptr,
                             raw->alpha.bits ? &raw->alpha : nullptr);
}

// Closes the window only. The record stays in the list, with the storage the spec points into,
// until free_displays.
int cmd_close_window(VmState* s)
{
  HarnessDisplay* d = find(s, 1);
  close_display_window(d->ev.window);
  return 0;
}

int cmd_move_window(VmState* s)
{
  HarnessDisplay* d = find(s, 1);
  {
    // follow_window and apply_size write the same spec fields under this lock.
    std::lock_guard<std::mutex> hold(display_state_lock());
    d->spec.x = arg_check_int(s, 2);
    d->spec.y = arg_check_int(s, 3);
    // Tests the last argument, so the size changes only when both width and height are given;
    // otherwise it is a plain move.
    if (!arg_is_absent(s, 5)) {
      d->spec.width = arg_check_int(s, 4);
      d->spec.height = arg_check_int(s, 5);
    }
  }
  move_size_display_window(d->ev.window);
  return 0;
}

// Source and target positions are the same, so a window pixel at x, y should show the pattern's
// pixel at x, y and a partial refresh joins up with the rest.
int cmd_refresh(VmState* s)
{
  HarnessDisplay* d = find(s, 1);
  PixelView src{d->picture.data(), d->picture_w, d->picture_h, d->picture_w * 4};
  int x = arg_check_int(s, 2), y = arg_check_int(s, 3), w = arg_check_int(s, 4), h = arg_check_int(s, 5);
  uint32_t flags = static_cast<uint32_t>(arg_opt_int(s, 6, 0));
  refresh_display(&src, x, y, d->ev.window, x, y, w, h, arg_opt_int(s, 7, 0), arg_opt_int(s, 8, 0), flags);
  return 0;
}

int cmd_fill(VmState* s)
{
  HarnessDisplay* d = find(s, 1);
  window_fill_rect(d->ev.window, arg_check_int(s, 2), arg_check_int(s, 3), arg_check_int(s, 4), arg_check_int(s, 5),
                   colour_arg(s, 6));
  return 0;
}

int cmd_plot(VmState* s)
{
  HarnessDisplay* d = find(s, 1);
  window_write_pixel(d->ev.window, arg_check_int(s, 2), arg_check_int(s, 3), colour_arg(s, 4));
  return 0;
}

int cmd_line(VmState* s)
{
  HarnessDisplay* d = find(s, 1);
  window_draw_line(d->ev.window, arg_check_int(s, 2), arg_check_int(s, 3), arg_check_int(s, 4), arg_check_int(s, 5),
                   colour_arg(s, 6));
  return 0;
}

// Sends the sequence SDL uses for a real drop: begin, one event per file, complete, all with the
// same window id. The id is 0 when the display has no native window.
int cmd_push_drop(VmState* s)
{
  HarnessDisplay* d = find(s, 1);
  Uint32 id = d->ev.window && d->ev.window->native ? d->ev.window->native->id : 0;
  int n = vm_get_top(s);
  SDL_Event e{};
  e.drop.type = SDL_DROPBEGIN;
  e.drop.windowID = id;
  SDL_PushEvent(&e);
  for (int i = 2; i <= n; i++) {
    e = SDL_Event{};
    e.drop.type = SDL_DROPFILE;
    e.drop.windowID = id;
    // The receiver of a drop event frees the name with SDL_free, so each event needs its own copy
    // from SDL's allocator.
    e.drop.file = SDL_strdup(arg_check_string(s, i, nullptr));
    SDL_PushEvent(&e);
  }
  e = SDL_Event{};
  e.drop.type = SDL_DROPCOMPLETE;
  e.drop.windowID = id;
  SDL_PushEvent(&e);
  // Lets a waiting loop look at the queue without other input.
  wake_event_loop();
  return 0;
}

int cmd_attach_joystick(VmState* s)
{
  int axes = arg_check_int(s, 1), buttons = arg_check_int(s, 2);
  // The joystick calls and the change to g_virtual run on the main thread. Any failed step gives
  // -1, which becomes the error below.
  int index = on_main([&]() -> int32_t {
    if (!platform_subsystem_start(PLATFORM_JOYSTICK)) return -1;
    int i = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, axes, buttons, 0);
    if (i < 0) return -1;
    SDL_Joystick* j = SDL_JoystickOpen(i);
    if (!j) return -1;
    g_virtual.push_back({j, i});
    return static_cast<int32_t>(g_virtual.size() - 1);
  });
  if (index < 0) return ERR_JOYSTICK;
  vm_push_number(s, index);
  return 1;
}

// Reads the index from argument 1 for both the set and the detach command. As in find, the access
// after the check depends on the raise not returning.
VirtualStick& virtual_stick(VmState* s)
{
  int i = arg_check_int(s, 1);
  if (i < 0 || static_cast<size_t>(i) >= g_virtual.size()) vm_raise_error(s, ERR_NOJOYATPORT);
  return g_virtual[static_cast<size_t>(i)];
}

int cmd_set_joystick(VmState* s)
{
  SDL_Joystick* j = virtual_stick(s).stick;
  int x = arg_check_int(s, 2), y = arg_check_int(s, 3);
  uint32_t buttons = colour_arg(s, 4);
  // All arguments are read before this point, so a wrong one raises its error outside the main
  // thread's call.
  on_main([&]() -> int32_t {
    SDL_JoystickSetVirtualAxis(j, 0, static_cast<Sint16>(x));
    SDL_JoystickSetVirtualAxis(j, 1, static_cast<Sint16>(y));
    // Bit b is button b, so a mask of 5 presses buttons 0 and 2 and releases the others. The limit
    // of 32 keeps the shift within the mask's width.
    for (int b = 0; b < SDL_JoystickNumButtons(j) && b < 32; b++)
      SDL_JoystickSetVirtualButton(j, b, (buttons >> b) & 1);
    // SDL applies the values set on a virtual joystick only at the next update.
    SDL_JoystickUpdate();
    return 0;
  });
  return 0;
}

// The list entry stays, so the indexes scripts hold for other joysticks do not shift.
int cmd_detach_joystick(VmState* s)
{
  int device = virtual_stick(s).device;
  on_main([&]() -> int32_t {
    SDL_JoystickDetachVirtual(device);
    SDL_JoystickUpdate();
    return 0;
  });
  return 0;
}

int cmd_screen_grab(VmState* s)
{
  int x = arg_check_int(s, 1), y = arg_check_int(s, 2), w = arg_check_int(s, 3), h = arg_check_int(s, 4);
  const char* file = arg_check_string(s, 5, nullptr);
  uint32_t* pixels = screen_grab(x, y, w, h);
  if (!pixels) return ERR_GRABSCREEN;
  if (FILE* f = std::fopen(file, "wb")) {
    std::fprintf(f, "P6\n%d %d\n255\n", w, h);
    for (size_t i = 0; i < static_cast<size_t>(w) * h; i++) {
      // A PPM wants red, green, blue in bytes; the pixel's top byte is dropped. 0x00FF8040 is
      // written as FF 80 40.
      unsigned char rgb[3] = {static_cast<unsigned char>(pixels[i] >> 16), static_cast<unsigned char>(pixels[i] >> 8),
                              static_cast<unsigned char>(pixels[i])};
      std::fwrite(rgb, 1, 3, f);
    }
    std::fclose(f);
  }
  screen_grab_free(pixels);
  return 0;
}

int cmd_modes(VmState* s)
{
  arg_check_count(s, 0, 0, 0, 0);
  // The first call only asks for the count, the second fills the list. The vector has at least one
  // entry, so the second call gets a real buffer even when the count is 0.
  int count = display_mode_enum(0, nullptr, 0);
  std::vector<ModeSize> sizes(static_cast<size_t>(count > 0 ? count : 1));
  int n = display_mode_enum(0, sizes.data(), static_cast<int>(sizes.size()));
  for (int i = 0; i < n; i++) debug_print("mode %dx%d\n", sizes[static_cast<size_t>(i)].width, sizes[static_cast<size_t>(i)].height);
  MonitorArea monitors[8];
  int m = monitor_list(monitors, 8);
  for (int i = 0; i < m; i++) debug_print("monitor %d %d %d %d\n", monitors[i].x, monitors[i].y, monitors[i].width, monitors[i].height);
  debug_print("depth %d\n", screen_depth());
  return 0;
}

// Finds the item in the tree the window was opened with, so the window layer is asked about the
// very item it was given.
int cmd_menu_state(VmState* s)
{
  HarnessDisplay* d = find(s, 1);
  MenuItem* item = find_item(d->spec.menu, arg_check_string(s, 2, nullptr));
  if (!item) return ERR_FINDMENUITEM;
  uint32_t flags = 0;
  if (ErrorCode c = menu_item_state(d->ev.window, item, &flags)) return c;
  vm_push_number(s, flags);
  return 1;
}

int cmd_attribute(VmState* s)
{
  HarnessDisplay* d = find(s, 1);
  int value = 0;
  if (!display_query_attribute(d->ev.window, arg_check_int(s, 2), &value)) return ERR_WRONGUSAGE;
  vm_push_number(s, value);
  return 1;
}

// The post function that logged_post replaced, or null when the sink had none; events are passed
// on to it after printing.
int (*g_post)(void*, uint32_t, int32_t, int32_t, int32_t, void*) = nullptr;

int logged_post(void* display, uint32_t type, int32_t a, int32_t b, int32_t c, void* payload)
{
  debug_print("post %u %d %d %d\n", type, a, b, c);
  return g_post ? g_post(display, type, a, b, c, payload) : 0;
}

int cmd_log_posts(VmState* s)
{
  arg_check_count(s, 0, 0, 0, 0);
  WindowEventSink& sink = window_event_sink();
  // A second call must not store logged_post as its own predecessor, or each post would call
  // itself without end.
  if (sink.post != logged_post) {
    g_post = sink.post;
    sink.post = logged_post;
  }
  return 0;
}

// Blocks the main thread inside on_main and looks for the file every 5 ms. If the file is already
// there, "held" is printed and nothing waits.
int cmd_hold_main(VmState* s)
{
  std::string file = arg_check_string(s, 1, nullptr);
  on_main([&]() -> int32_t {
    debug_print("held\n");
    while (!std::filesystem::exists(file)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return 0;
  });
  return 0;
}

// The display floor's part that the window layer relies on: the position
// the window procedure recorded becomes the display's, and a settled size
// becomes its size.
ErrorCode follow_window(VmState*)
{
  std::lock_guard<std::mutex> hold(display_state_lock());
  for (auto& d : g_displays) {
    d->spec.x = d->ev.window_x;
    d->spec.y = d->ev.window_y;
  }
  return ERR_NONE;
}

// Matches the display by address. An event display that is not in the list changes nothing and
// still counts as success.
ErrorCode apply_size(VmState*, EventDisplay* ev, int width, int height)
{
  std::lock_guard<std::mutex> hold(display_state_lock());
  for (auto& d : g_displays)
    if (&d->ev == ev) d->spec.width = width, d->spec.height = height;
  return ERR_NONE;
}

const CommandTable kHarnessCommands[] = {
    {"TestOpenWindow", cmd_open_window},         {"TestCloseWindow", cmd_close_window},
    {"TestMoveWindow", cmd_move_window},         {"TestRefresh", cmd_refresh},
    {"TestFill", cmd_fill},                      {"TestPlot", cmd_plot},
    {"TestLine", cmd_line},                      {"TestPushDrop", cmd_push_drop},
    {"TestAttachJoystick", cmd_attach_joystick}, {"TestSetJoystick", cmd_set_joystick},
    {"TestDetachJoystick", cmd_detach_joystick}, {"TestScreenGrab", cmd_screen_grab},
    {"TestModes", cmd_modes},                    {"TestMenuState", cmd_menu_state},
    {"TestAttribute", cmd_attribute},            {"TestLogPosts", cmd_log_posts},
    {"TestHoldMain", cmd_hold_main},
    {nullptr, nullptr},
};

// At exit, after the player shut the platform down (its windows are closed).
void free_displays()
{
  // Each display is unregistered before its window record is freed, so the registry never points
  // at a freed one. The storage behind the spec goes last, with the clear.
  for (auto& d : g_displays) {
    event_display_unregister(&d->ev);
    window_record_free(&d->ev);
  }
  g_displays.clear();
}

}  // namespace

ErrorCode harness_library_open(VmState* vm)
{
  static bool registered = false;
  // Registers the exit handler once however often the library is opened; if atexit refuses, the
  // flag stays false and the next open tries again. Handlers run in reverse order, so this one
  // comes before g_displays is destroyed.
  if (!registered) registered = std::atexit(free_displays) == 0;
  register_commands(vm, nullptr, kHarnessCommands, 0);
  poll_step_add(follow_window);
  event_hooks().display_apply_size = apply_size;
  return register_library(kHarnessCommands, "display");
}
