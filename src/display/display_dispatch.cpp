/*
 * Carries each display operation either to the active display adapter or to the platform's window
 * layer, chosen anew at every call. On the adapter path the values travel as arguments beside the
 * handle that display_window_open stored in the record. On the window path display_spec_update
 * first copies the record into its spec under the display state lock, and the window function,
 * which gets just the window, works from that copy. A change to the record therefore reaches a
 * window once the spec has been refreshed. Pointers, monitors, modes and screen grabs follow the
 * same split, and memory obtained from one side goes back to that side.
 */
#include "display/display_dispatch.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "base/mem.h"
#include "core/events/event_display.h"
#include "core/events/event_hooks.h"
#include "display/app_icons.h"
#include "display/display_adapter_ops.h"
#include "display/display_backfill.h"
#include "display/display_hooks.h"
#include "display/display_list.h"
#include "display/display_present.h"
#include "display/display_record.h"
#include "display/menus.h"
#include "display/pointers.h"
#include "pixel/bitmap/bitmap_adapter.h"
#include "pixel/bitmap/bitmap_pixels.h"
#include "platform/screen.h"
#include "platform/window.h"

namespace {

// The window layer's view of a locked plane; bits NULL when there is none.
struct LockedPlane {
  // Starts zeroed because the destructor runs bitmap_unlock even when plane was NULL and nothing
  // was locked.
  BitmapLock lock{};
  // Points into the locked pixels, so it is valid only as long as this object lives.
  PlaneView view{};
  LockedPlane(const BitmapHandle* plane)
  {
    // A lock that fails leaves view empty, and get() then answers NULL just as it does for a
    // missing plane.
    if (plane && bitmap_lock(plane, BMLOCK_READ_ONLY, &lock))
      view = PlaneView{static_cast<const uint8_t*>(lock.pixels), plane->width, plane->height, lock.modulo};
  }
  ~LockedPlane() { bitmap_unlock(&lock); }
  const PlaneView* get() const { return view.bits ? &view : nullptr; }
};

// NULL for a display without a platform window; callers test it before they use the window layer.
DisplayWindow* window_of(DisplayRecord* d) { return d->ev.window; }

void copy_regions(WindowRect* out, const DisplayRegion* in, int count)
{
  for (int i = 0; i < count; i++) out[i] = WindowRect{in[i].type, in[i].x, in[i].y, in[i].width, in[i].height};
}

// The adapter's handle, set by display_window_open and cleared by display_window_close; NULL means
// the adapter has no open display for this record.
void* handle_of(const DisplayRecord* d) { return d->ev.handle; }

// A tag list under construction, ended by tag 0.
struct Tags {
  // One zeroed item has to remain as the end mark, which allows 15 adds at most. The longest list
  // here, in display_window_open, has 12.
  PluginTagItem items[16]{};
  int n = 0;
  // Callers cast their argument to select between this overload and the pointer one; a bare 0
  // would fit both and not compile.
  void add(uint32_t tag, uint64_t value)
  {
    items[n].tag = tag;
    items[n++].value = value;
  }
  void add(uint32_t tag, void* pointer)
  {
    items[n].tag = tag;
    items[n++].pointer = pointer;
  }
  const PluginTagItem* end() { return items; }  // items[n] stays zero
};

// The adapter style bits of a display, from its style and state.
constexpr struct {
  // style is the bit tested in the record, bit the one handed to the adapter. Borderless plus
  // sizeable gives 0x1 | 0x2 = 0x3. The values from 0x20 to 0x400 missing in this table come from
  // the record's state in display_adapter_style.
  uint32_t style, bit;
} kStyleBits[] = {
    {DSTYLE_BORDERLESS, 0x1}, {DSTYLE_SIZEABLE, 0x2},        {DSTYLE_FIXED, 0x4},         {DSTYLE_NOHIDE, 0x8},
    {DSTYLE_NOCLOSE, 0x10},   {DSTYLE_DISABLEBLANKER, 0x800}, {DSTYLE_ALWAYSONTOP, 0x1000},
};

// The pointer and the held qualifiers for the event system: what hooks and
// the adapter reported while the window is closed, the adapter's answer
// with one, else the window layer's state.
int pointer_position(EventDisplay* ev, int* x, int* y)
{
  // A return of 0 leaves x and y untouched and tells the event system to use the window layer's
  // state; 1 means both were answered here.
  const DisplayRecord* d = display_of(ev);
  if (!d) return 0;
  // Tested before the adapter, so a closed display, which has no handle to ask about, is answered
  // from the record.
  if (d->ev.window_state == DISPSTATE_CLOSED) {
    *x = d->last_pointer_x;
    *y = d->last_pointer_y;
    return 1;
  }
  if (!display_adapter_active()) return 0;
  adapter_call(&DisplayAdapterOps::GetMousePos, handle_of(d), x, y);
  return 1;
}

int held_qualifiers(EventDisplay* ev, uint32_t* out)
{
  const DisplayRecord* d = display_of(ev);
  if (!d) return 0;
  // Same order as in pointer_position: the stored value for a closed display, then the adapter,
  // then 0 for the window layer.
  if (d->ev.window_state == DISPSTATE_CLOSED) {
    *out = d->last_qualifiers;
    return 1;
  }
  if (!display_adapter_active()) return 0;
  *out = adapter_call(&DisplayAdapterOps::GetQualifiers, handle_of(d));
  return 1;
}

}  // namespace

// Builds the style word for OpenDisplay and DetermineBorderSizes. A display with autoscale, layers
// on and a software double buffer gives 0x20 | 0x80 | 0x100 = 0x1A0, plus the bits of its style.
uint32_t display_adapter_style(const DisplayRecord* d)
{
  uint32_t bits = 0;
  for (const auto& b : kStyleBits)
    if (d->style & b.style) bits |= b.bit;
  const OutputState& o = d->output;
  if (d->autoscale) bits |= 0x20;
  if (d->layerscale) bits |= 0x40;
  if (o.layers_on) bits |= 0x80;
  // A suspended double buffer still counts as one. The hardware flag decides between 0x100 and
  // 0x200, so the two are not set together.
  if ((o.dbuf_active || o.dbuf_suspended) && !o.dbuf_hardware) bits |= 0x100;
  if (o.dbuf_hardware) bits |= 0x200;
  if (d->full_screen) bits |= 0x400;
  return bits;
}

// Stores two plain function pointers without state of their own, so a repeated call changes
// nothing.
void display_dispatch_install()
{
  EventHooks& h = event_hooks();
  h.display_pointer = pointer_position;
  h.display_qualifiers = held_qualifiers;
}

// Must run after a change to the record and before the window call that depends on it. The lock
// ends with this function, so the window layer is called without it.
void display_spec_update(DisplayRecord* d)
{
  // The icon and the backfill are looked up before the lock is taken. The mutex is not recursive:
  // whatever runs while it is held must not take it again.
  const AppIcon* icon = app_icon_for_window();
  const DisplayRecord* backfill = display_backfill_of(d);
  std::lock_guard<std::mutex> hold(display_state_lock());
  WindowSpec& s = d->spec;
  s.x = d->ev.window_x;
  s.y = d->ev.window_y;
  s.width = d->ev.width;
  s.height = d->ev.height;
  s.style = d->style;
  // Copies the whole array and not just the text up to its zero, so the record's title must be at
  // least as large as the spec's.
  std::memcpy(s.title, d->title, sizeof s.title);
  const bool scaled = display_scaled(d);
  // The scaled and unscaled region sets share one count, so both must be kept at the same length.
  copy_regions(s.drag_regions, scaled ? d->drag_regions_scaled : d->drag_regions, d->drag_count);
  copy_regions(s.size_regions, scaled ? d->size_regions_scaled : d->size_regions, d->size_count);
  s.drag_count = d->drag_count;
  s.size_count = d->size_count;
  s.monitor = d->monitor;
  s.full_screen = d->full_screen;
  s.fake_fullscreen = d->fake_fullscreen;
  s.fullscreen_scaled = d->fullscreen_scaled;
  s.desktop = d->mode.desktop;
  s.is_backfill = d->is_backfill;
  s.carries_mode = d->carries_mode;
  s.backfill = backfill ? backfill->ev.window : nullptr;
  s.backfill_owner = d->backfill_owner ? d->backfill_owner->ev.window : nullptr;
  s.autoscale = d->autoscale;
  s.smooth_scale = d->smooth_scale;
  // 0 x 0 tells the window layer that the display is not scaled, even if the record still holds a
  // scale size.
  s.scale_width = scaled ? d->scale_width : 0;
  s.scale_height = scaled ? d->scale_height : 0;
  // The working size is the current size of the background picture, or the display's own size when
  // it has none.
  const BgPicRecord* p = d->output.bgpic;
  s.work_width = p ? p->cur_width : d->ev.width;
  s.work_height = p ? p->cur_height : d->ev.height;
  s.letterbox_left = d->letterbox_left;
  s.letterbox_top = d->letterbox_top;
  s.letterbox_right = d->letterbox_right;
  s.letterbox_bottom = d->letterbox_bottom;
  // The icon's pixels, like the menu below, are passed as pointers and not copied, so they must
  // stay alive while the window layer may read the spec.
  s.icon = icon ? icon->pixels : nullptr;
  s.icon_width = icon ? icon->width : 0;
  s.icon_height = icon ? icon->height : 0;
  // A function of -1 marks an empty handler, so the window watches the clipboard and accepts drops
  // just while a handler is set.
  s.watch_clipboard = d->ev.handlers[HS_CLIPBOARDCHANGE].function != -1;
  s.accept_drops = d->ev.handlers[HS_ONDROPFILE].function != -1;
  s.menu = d->menu ? d->menu->first : nullptr;
}

// Leaves left and top as single edges but width and height as sums of both sides: edges of 8, 8,
// 31 and 8 (left, right, top, bottom) give a border_width of 16 and a border_height of 39.
void display_border_sizes(DisplayRecord* d)
{
  d->border_left = d->border_top = d->border_width = d->border_height = 0;
  if (display_adapter_active()) {
    int left = 0, right = 0, top = 0, bottom = 0;
    adapter_call(&DisplayAdapterOps::DetermineBorderSizes, display_adapter_style(d), &left, &right, &top, &bottom);
    d->border_left = left;
    d->border_top = top;
    d->border_width = left + right;
    d->border_height = top + bottom;
    d->borders_known = 1;
    return;
  }
  display_spec_update(d);
  if (DisplayWindow* w = window_of(d)) {
    // The window layer writes its answer into the spec, from where it is copied back under the
    // lock.
    window_frame_sizes(w);
    std::lock_guard<std::mutex> hold(display_state_lock());
    d->border_left = d->spec.border_left;
    d->border_top = d->spec.border_top;
    d->border_width = d->spec.border_width;
    d->border_height = d->spec.border_height;
  }
  // Set without a window too; the borders then count as known and are 0.
  d->borders_known = 1;
}

int display_window_wide_enough(DisplayRecord* d)
{
  // With an adapter, or without a window, there is nothing to measure and the answer is yes.
  if (display_adapter_active()) return 1;
  DisplayWindow* w = window_of(d);
  return w ? window_wide_enough(w) : 1;
}

ErrorCode display_window_open(VmState* vm, DisplayRecord* d, int activate, const BitmapHandle* mask,
                              const BitmapHandle* alpha)
{
  if (display_adapter_active()) {
    // The adapter gets the picture's size apart from the display's size, which goes to OpenDisplay
    // as an argument; without a picture the two are equal.
    const BgPicRecord* p = d->output.bgpic;
    Tags t;
    t.add(1, static_cast<uint64_t>(p ? p->width : d->ev.width));
    t.add(2, static_cast<uint64_t>(p ? p->height : d->ev.height));
    // This tag and the next pass the addresses of record fields, through which the adapter can set
    // them.
    t.add(3, static_cast<void*>(&d->adapter_full_refresh));
    t.add(4, static_cast<void*>(&d->adapter_buffered_fx));
    t.add(5, static_cast<void*>(vm));
    t.add(6, static_cast<uint64_t>(d->monitor));
    // The screen mode travels with the opening, since display_screen_mode_set does nothing while
    // an adapter is active.
    if (d->full_screen) {
      t.add(7, static_cast<uint64_t>(d->mode.scr_width));
      t.add(8, static_cast<uint64_t>(d->mode.scr_height));
      t.add(9, static_cast<uint64_t>(d->mode.scr_depth));
    }
    // A scale size of 0 is left out of the list, so a missing tag means no scaling in that
    // direction.
    if (d->scale_width) t.add(10, static_cast<uint64_t>(d->scale_width));
    if (d->scale_height) t.add(11, static_cast<uint64_t>(d->scale_height));
    t.add(12, static_cast<uint64_t>(d->smooth_scale));
    void* handle = adapter_call(&DisplayAdapterOps::OpenDisplay, static_cast<const char*>(d->title), d->ev.window_x,
                                d->ev.window_y, d->ev.width, d->ev.height, display_adapter_style(d), t.end());
    if (!handle) return ERR_WINDOW;
    std::lock_guard<std::mutex> hold(display_state_lock());
    // From here on the handle marks the display as open for display_window_close,
    // display_change_buffer_size and display_wait_vblank.
    d->ev.handle = handle;
    return ERR_NONE;
  }
  DisplayWindow* w = window_of(d);
  if (!w) return ERR_WINDOW;
  display_spec_update(d);
  if (d->placement_data) {
    // A placement from the preferences is restored once, at this opening.
    std::lock_guard<std::mutex> hold(display_state_lock());
    const size_t n = static_cast<size_t>(d->placement_length);
    // A placement larger than the spec's buffer is dropped whole, not cut: the length becomes 0
    // and the window opens at the record's position.
    d->spec.placement_length = n <= sizeof d->spec.placement_data ? static_cast<int32_t>(n) : 0;
    if (d->spec.placement_length) std::memcpy(d->spec.placement_data, d->placement_data, n);
  }
  // Both planes stay locked until this function returns, so their pixels are valid throughout the
  // opening.
  LockedPlane m(mask), a(alpha);
  ErrorCode code = open_display_window(w, activate, m.get(), a.get());
  // Dropped whether or not the opening succeeded, so a second attempt uses the record's position.
  mem_free(d->placement_data);
  d->placement_data = nullptr;
  d->placement_length = 0;
  // A saved placement may have put the window elsewhere: the window
  // procedure reported where, and the poll copies it at the next line.
  return code;
}

// Closing a display that is not open succeeds on both paths.
ErrorCode display_window_close(DisplayRecord* d)
{
  if (display_adapter_active()) {
    void* handle = handle_of(d);
    if (!handle) return ERR_NONE;
    // On an error the handle is kept, so the display still counts as open and can be closed again.
    if (ErrorCode code = adapter_call(&DisplayAdapterOps::CloseDisplay, handle)) return code;
    std::lock_guard<std::mutex> hold(display_state_lock());
    d->ev.handle = nullptr;
    return ERR_NONE;
  }
  if (DisplayWindow* w = window_of(d)) close_display_window(w);
  return ERR_NONE;
}

void display_activate(DisplayRecord* d, int activate)
{
  if (display_adapter_active()) {
    adapter_call(&DisplayAdapterOps::ActivateDisplay, handle_of(d), activate, 0);
    return;
  }
  // The window layer has no counterpart for deactivating: activate 0 does nothing here, while the
  // adapter is told of both.
  if (DisplayWindow* w = window_of(d); w && activate) activate_display_window(w);
}

void display_show(DisplayRecord* d, int show)
{
  if (display_adapter_active()) {
    adapter_call(&DisplayAdapterOps::ShowHideDisplay, handle_of(d), show, 0);
    return;
  }
  // The window layer asks for the opposite sense, minimized or not, hence the inversion.
  if (DisplayWindow* w = window_of(d)) minimize_display_window(w, show ? 0 : 1);
}

void display_set_title(DisplayRecord* d)
{
  if (display_adapter_active()) {
    adapter_call(&DisplayAdapterOps::SetDisplayTitle, handle_of(d), static_cast<const char*>(d->title));
    return;
  }
  display_spec_update(d);
  if (DisplayWindow* w = window_of(d)) set_window_title(w);
}

// The caller stores the new position in the record first. The adapter gets zeros for the size
// here, where display_move_size_window passes the real one.
ErrorCode display_move_window(DisplayRecord* d)
{
  if (display_adapter_active())
    return adapter_call(&DisplayAdapterOps::SizeMoveDisplay, handle_of(d), d->ev.window_x, d->ev.window_y, 0, 0, 0,
                        0);
  display_spec_update(d);
  if (DisplayWindow* w = window_of(d)) move_display_window(w);
  return ERR_NONE;
}

ErrorCode display_move_size_window(DisplayRecord* d)
{
  if (display_adapter_active())
    return adapter_call(&DisplayAdapterOps::SizeMoveDisplay, handle_of(d), d->ev.window_x, d->ev.window_y,
                        d->ev.width, d->ev.height, 0, 0);
  display_spec_update(d);
  if (DisplayWindow* w = window_of(d)) move_size_display_window(w);
  return ERR_NONE;
}

void display_copy_regions(DisplayRecord* d)
{
  if (display_adapter_active()) return;  // the adapter's windows have no regions of ours
  // The refresh also picks the scaled or unscaled set, so this call is needed after a change of
  // scaling as well as of the regions.
  display_spec_update(d);
  if (DisplayWindow* w = window_of(d)) copy_drag_size_regions(w);
}

ErrorCode display_set_menu_strip(DisplayRecord* d)
{
  display_spec_update(d);
  DisplayWindow* w = window_of(d);
  // No window is no error.
  return w ? set_menu_strip(w) : ERR_NONE;
}

void display_accept_drops(DisplayRecord* d, int on)
{
  if (display_adapter_active()) return;
  if (DisplayWindow* w = window_of(d)) accept_dropped_files(w, on);
}

void display_set_clipboard_watch(DisplayRecord* d, int on)
{
  DisplayWindow* w = window_of(d);
  if (!w || display_adapter_active()) return;
  {
    std::lock_guard<std::mutex> hold(display_state_lock());
    // Holds until the next display_spec_update, which derives the flag from the clipboard handler
    // again. The block ends here to release the lock before the window layer is called.
    d->spec.watch_clipboard = on != 0;
  }
  set_clipboard_watch(w);
}

void display_set_pointer_visible(DisplayRecord* d, int show)
{
  if (display_adapter_active()) {
    adapter_call(&DisplayAdapterOps::ShowHidePointer, handle_of(d), show);
    return;
  }
  DisplayWindow* w = window_of(d);
  if (!w) return;
  if (show)
    show_pointer(w);
  else
    hide_pointer(w);
}

// The handle is opaque: an adapter's pointer or a platform cursor in disguise, with nothing in it
// to tell which. It must be used and freed under the same kind of driver that made it.
ErrorCode pointer_handle_create(const uint32_t* argb, int width, int height, PointerHandle** out, int hot_x,
                                int hot_y)
{
  if (display_adapter_active()) {
    void* pointer = adapter_call(&DisplayAdapterOps::CreatePointer, argb, width, height, hot_x, hot_y, 0);
    *out = static_cast<PointerHandle*>(pointer);
    return pointer ? ERR_NONE : ERR_POINTERIMG;
  }
  PlatformCursor* cursor = nullptr;
  ErrorCode code = cursor_from_pixels(argb, hot_x, hot_y, &cursor, width, height);
  *out = reinterpret_cast<PointerHandle*>(cursor);
  return code;
}

// Relies on the adapter being active now exactly if it was when the handle was made. A NULL handle
// is not passed to the adapter.
void pointer_handle_free(PointerHandle* handle)
{
  if (!display_adapter_active())
    cursor_free(reinterpret_cast<PlatformCursor*>(handle));
  else if (handle)
    adapter_call(&DisplayAdapterOps::FreePointer, static_cast<void*>(handle));
}

// Setting an image also shows the pointer, on both paths, so a caller that wants it hidden must
// hide it again afterwards.
void display_set_pointer(DisplayRecord* d, PointerHandle* handle, int kind)
{
  if (display_adapter_active()) {
    adapter_call(&DisplayAdapterOps::SetPointer, handle_of(d), kind, static_cast<void*>(handle));
    adapter_call(&DisplayAdapterOps::ShowHidePointer, handle_of(d), 1);
    return;
  }
  DisplayWindow* w = window_of(d);
  if (!w) return;
  // The window layer learns just whether this is the busy pointer; the adapter receives the kind
  // itself.
  display_set_pointer_image(w, reinterpret_cast<PlatformCursor*>(handle), kind == STDPTR_BUSY);
  show_pointer(w);
}

void display_move_pointer(DisplayRecord* d, int x, int y)
{
  if (display_adapter_active()) {
    adapter_call(&DisplayAdapterOps::MovePointer, handle_of(d), x, y);
    return;
  }
  if (DisplayWindow* w = window_of(d)) move_pointer(w, x, y);
}

void display_pointer_size(DisplayRecord* d, int* width, int* height)
{
  // The platform answers these two without a window too (d may be NULL).
  DisplayWindow* w = d ? window_of(d) : nullptr;
  *width = *height = 0;
  // Both sizes were set to 0 beforehand, so a query that writes nothing leaves 0 and not a stray
  // value.
  display_query_attribute(w, 11, width);
  display_query_attribute(w, 12, height);
}

void display_wait_vblank(VmState* vm, DisplayRecord* d, int value)
{
  // An adapter may claim its own wait, but it needs an open display for that; without a handle the
  // frame limiter paces the caller, and value has no effect.
  if (display_adapter_claims(ADAPTER_OWN_VWAIT) && handle_of(d)) {
    Tags t;
    // The step through 32 unsigned bits prevents sign extension: -1 arrives as 0xFFFFFFFF and not
    // as 64 set bits.
    t.add(1, static_cast<uint64_t>(static_cast<uint32_t>(value)));
    adapter_call(&DisplayAdapterOps::VWait, handle_of(d), t.end());
  } else {
    display_fps_limit_wait(vm, d, 0);
  }
  // Hooks without ticks pace a display whose window does not, once more.
  if (display_hooks_tick(d) && !display_adapter_active() && d->ev.window_state != DISPSTATE_OPEN)
    display_fps_limit_wait(vm, d, 1);
}

ErrorCode display_change_buffer_size(DisplayRecord* d, int width, int height)
{
  // A display without an adapter handle has no adapter buffer to resize, which counts as success.
  if (!handle_of(d)) return ERR_NONE;
  return adapter_call(&DisplayAdapterOps::ChangeBufferSize, handle_of(d), width, height, 0,
                      static_cast<void*>(nullptr));
}

// An empty list means that nothing was found or, with an adapter, that memory ran out. The
// position in the list is the monitor number used by display_monitor_rect_at.
std::vector<MonitorRect> display_monitor_list(DisplayRecord* d)
{
  if (display_adapter_claims(ADAPTER_MONITORS)) {
    void* array = nullptr;
    // The first argument selects the kind of list: 0 for monitors, 1 for modes as in
    // adapter_modes. FreeMonitorInfo must get the same number.
    adapter_call(&DisplayAdapterOps::GetMonitorInfo, 0, d ? d->monitor : 0, &array, static_cast<void*>(nullptr));
    std::vector<MonitorRect> out;
    if (!array) return out;
    try {
      // An entry with a width or height of 0 ends the adapter's array.
      for (const auto* m = static_cast<const AdapterMonitor*>(array); m->width && m->height; m++)
        out.push_back(MonitorRect{m->x, m->y, m->width, m->height});
    } catch (const std::bad_alloc&) {
      // The exception is caught so that the adapter's array is still freed below; a partial list
      // is not returned.
      out.clear();
    }
    adapter_call(&DisplayAdapterOps::FreeMonitorInfo, 0, array, 0);
    return out;
  }
  constexpr int kMost = 32;
  MonitorArea areas[kMost];
  // Monitors beyond the 32 that fit the array are not listed.
  int n = monitor_list(areas, kMost);
  std::vector<MonitorRect> out;
  for (int i = 0; i < n; i++) out.push_back(MonitorRect{areas[i].x, areas[i].y, areas[i].width, areas[i].height});
  return out;
}

int monitor_count(DisplayRecord* d) { return static_cast<int>(display_monitor_list(d).size()); }

ErrorCode display_monitor_rect_at(int monitor, MonitorRect* out)
{
  *out = MonitorRect{0, 0, 0, 0};
  std::vector<MonitorRect> monitors = display_monitor_list(nullptr);
  // Numbers start at 0: with two monitors 0 and 1 are valid and 2 is an error. On an error *out is
  // the empty rectangle set above.
  if (monitor < 0 || static_cast<size_t>(monitor) >= monitors.size()) return ERR_GETMONITORINFO;
  *out = monitors[static_cast<size_t>(monitor)];
  return ERR_NONE;
}

ErrorCode display_monitor_rect(const DisplayRecord* d, MonitorRect* out)
{
  return display_monitor_rect_at(d->monitor, out);
}

int display_best_monitor(DisplayRecord* d)
{
  std::vector<MonitorRect> monitors = display_monitor_list(d);
  // Taken from the record, without asking the window where it is.
  MonitorRect window{d->ev.window_x, d->ev.window_y, d->ev.width, d->ev.height};
  return monitor_largest_overlap(monitors.data(), monitors.size(), window);
}

namespace {

// The adapter's modes of d's monitor, in its order: ERR_NODISPMODES, ERR_MEM.
ErrorCode adapter_modes(DisplayRecord* d, std::vector<DisplayModeEntry>* out)
{
  void* array = nullptr;
  adapter_call(&DisplayAdapterOps::GetMonitorInfo, 1, d->monitor, &array, static_cast<void*>(nullptr));
  if (!array) return ERR_NODISPMODES;
  int count = 0;
  // Counted before anything is copied, because FreeMonitorInfo needs the count even when the
  // copying fails.
  for (const auto* m = static_cast<const AdapterMode*>(array); m->width && m->height; m++) count++;
  // An empty array is an error but still has to be freed, so the function runs on to the end.
  ErrorCode code = count ? ERR_NONE : ERR_NODISPMODES;
  try {
    const auto* modes = static_cast<const AdapterMode*>(array);
    for (int i = 0; i < count; i++) out->push_back(DisplayModeEntry{modes[i].width, modes[i].height});
  } catch (const std::bad_alloc&) {
    out->clear();
    code = ERR_MEM;
  }
  adapter_call(&DisplayAdapterOps::FreeMonitorInfo, 1, array, count);
  return code;
}

}  // namespace

// Modes come sorted by width, then height: 800 x 600, 640 x 480, 640 x 400 become 640 x 400, 640 x
// 480, 800 x 600. Equal sizes are all kept. On an error the list is empty.
ErrorCode display_mode_list(DisplayRecord* d, std::vector<DisplayModeEntry>* out)
{
  out->clear();
  if (display_adapter_claims(ADAPTER_MONITORS)) {
    if (ErrorCode code = adapter_modes(d, out)) return code;
    // A stable sort: the order an adjacent exchange sort leaves.
    std::stable_sort(out->begin(), out->end(), [](const DisplayModeEntry& a, const DisplayModeEntry& b) {
      return a.width != b.width ? a.width < b.width : a.height < b.height;
    });
    return ERR_NONE;
  }
  // Enumerated twice: without a buffer to learn the count, then into a buffer of that size.
  int count = display_mode_enum(d->monitor, nullptr, 0);
  if (count <= 0) return ERR_NODISPMODES;
  std::vector<ModeSize> sizes(static_cast<size_t>(count));
  int n = display_mode_enum(d->monitor, sizes.data(), count);
  if (n <= 0) return ERR_NODISPMODES;
  // Uses the second call's count, as the modes may have become fewer since the first.
  for (int i = 0; i < n; i++) out->push_back(DisplayModeEntry{sizes[static_cast<size_t>(i)].width,
                                                              sizes[static_cast<size_t>(i)].height});
  std::stable_sort(out->begin(), out->end(), [](const DisplayModeEntry& a, const DisplayModeEntry& b) {
    return a.width != b.width ? a.width < b.width : a.height < b.height;
  });
  return ERR_NONE;
}

// An adapter learns the mode through the tags of OpenDisplay, so there is nothing to switch here
// and the call succeeds.
ErrorCode display_screen_mode_set(int monitor, int w, int h, int depth)
{
  return display_adapter_active() ? ERR_NONE : set_fullscreen_mode(monitor, w, h, depth);
}

ErrorCode display_screen_mode_restore(int monitor)
{
  return display_adapter_active() ? ERR_NONE : restore_display_mode(monitor);
}

int display_title_bar_height() { return display_adapter_active() ? 0 : screen_title_bar_height(); }

// On success the caller owns the new bitmap; on every error *out is NULL. d may be NULL, and an
// adapter then gets a NULL handle.
ErrorCode display_grab_screen(DisplayRecord* d, int x, int y, int w, int h, BitmapHandle** out)
{
  *out = nullptr;
  if (w <= 0 || h <= 0) return ERR_GRABSCREEN;
  // Kept in a variable so that the pixels are freed by the same side that supplied them.
  const bool adapter = display_adapter_claims(ADAPTER_GRABS_SCREEN);
  uint32_t* pixels = adapter ? adapter_call(&DisplayAdapterOps::GrabScreenPixels, d ? handle_of(d) : nullptr, x, y, w,
                                            h, 0, static_cast<void*>(nullptr))
                             : screen_grab(x, y, w, h);
  if (!pixels) return ERR_GRABSCREEN;
  BitmapHandle* bitmap = bitmap_new(w, h, 0, nullptr);
  // The pixels are 4 bytes each without padding between rows, so a grab 640 wide has rows of 2560
  // bytes.
  if (bitmap) bitmap_write_argb(pixels, 0, 0, w * 4, bitmap, 0, 0, w, h);
  if (adapter)
    adapter_call(&DisplayAdapterOps::FreeGrabScreenPixels, pixels);
  else
    screen_grab_free(pixels);
  // Tested after the pixels are freed, so a failed bitmap does not leak them.
  if (!bitmap) return ERR_BITMAP;
  *out = bitmap;
  return ERR_NONE;
}
