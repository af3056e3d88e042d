#include "display/display_dispatch.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "core/events/event_display.h"
#include "base/mem.h"
#include "display/app_icons.h"
#include "display/display_backfill.h"
#include "display/display_adapter_ops.h"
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
  BitmapLock lock{};
  PlaneView view{};
  LockedPlane(const BitmapHandle* plane)
  {
    if (plane && bitmap_lock(plane, BMLOCK_READ_ONLY, &lock))
      view = PlaneView{static_cast<const uint8_t*>(lock.pixels), plane->width, plane->height, lock.modulo};
  }
  ~LockedPlane() { bitmap_unlock(&lock); }
  const PlaneView* get() const { return view.bits ? &view : nullptr; }
};

DisplayWindow* window_of(DisplayRecord* d) { return d->ev.window; }

void copy_regions(WindowRect* out, const DisplayRegion* in, int count)
{
  for (int i = 0; i < count; i++) out[i] = WindowRect{in[i].type, in[i].x, in[i].y, in[i].width, in[i].height};
}

bool g_adapter_installed = false;
DisplayAdapterOps g_adapter{};

// An adapter draws on a display whose window is open, or on any display it
// has a handle for when it takes drawing on closed displays.
bool adapter_reaches(const DisplayRecord* d)
{
  return d->ev.window_state != DISPSTATE_CLOSED || (display_adapter_flags() & ADAPTER_CLOSED_DISPLAYS);
}

// Colours for an adapter with inverted alpha: 255 - alpha, where a colour
// without an alpha byte counts as opaque.
uint32_t adapter_color_convert(uint32_t colour)
{
  if (!(display_adapter_flags() & ADAPTER_INVERTED_ALPHA)) return colour;
  if (colour < 0x1000000u) return colour | 0xFF000000u;
  return ((255u - (colour >> 24)) << 24) | (colour & 0xFFFFFFu);
}

constexpr uint32_t kWindowRefreshFlags = REFRESH_NO_VIDEO_CLIP | REFRESH_NO_SCALE | REFRESH_ON_CALLER |
                                         REFRESH_SCALE_ENGINE;

}  // namespace

void display_spec_update(DisplayRecord* d)
{
  const AppIcon* icon = app_icon_for_window();
  const DisplayRecord* backfill = display_backfill_of(d);
  std::lock_guard<std::mutex> hold(display_state_lock());
  WindowSpec& s = d->spec;
  s.x = d->ev.window_x;
  s.y = d->ev.window_y;
  s.width = d->ev.width;
  s.height = d->ev.height;
  s.style = d->style;
  std::memcpy(s.title, d->title, sizeof s.title);
  const bool scaled = display_scaled(d);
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
  s.scale_width = scaled ? d->scale_width : 0;
  s.scale_height = scaled ? d->scale_height : 0;
  const BgPicRecord* p = d->output.bgpic;
  s.work_width = p ? p->cur_width : d->ev.width;
  s.work_height = p ? p->cur_height : d->ev.height;
  s.letterbox_left = d->letterbox_left;
  s.letterbox_top = d->letterbox_top;
  s.letterbox_right = d->letterbox_right;
  s.letterbox_bottom = d->letterbox_bottom;
  s.icon = icon ? icon->pixels : nullptr;
  s.icon_width = icon ? icon->width : 0;
  s.icon_height = icon ? icon->height : 0;
  s.watch_clipboard = d->ev.handlers[HS_CLIPBOARDCHANGE].function != -1;
  s.accept_drops = d->ev.handlers[HS_ONDROPFILE].function != -1;
  s.menu = d->menu ? d->menu->first : nullptr;
}

void display_border_sizes(DisplayRecord* d)
{
  d->border_left = d->border_top = d->border_width = d->border_height = 0;
  display_spec_update(d);
  if (DisplayWindow* w = window_of(d)) {
    window_frame_sizes(w);
    std::lock_guard<std::mutex> hold(display_state_lock());
    d->border_left = d->spec.border_left;
    d->border_top = d->spec.border_top;
    d->border_width = d->spec.border_width;
    d->border_height = d->spec.border_height;
  }
  d->borders_known = 1;
}

int display_window_wide_enough(DisplayRecord* d)
{
  DisplayWindow* w = window_of(d);
  return w ? window_wide_enough(w) : 1;
}

ErrorCode display_window_open(DisplayRecord* d, int activate, const BitmapHandle* mask, const BitmapHandle* alpha)
{
  DisplayWindow* w = window_of(d);
  if (!w) return ERR_WINDOW;
  display_spec_update(d);
  if (d->placement_data) {
    // A placement from the preferences is restored once, at this opening.
    std::lock_guard<std::mutex> hold(display_state_lock());
    const size_t n = static_cast<size_t>(d->placement_length);
    d->spec.placement_length = n <= sizeof d->spec.placement_data ? static_cast<int32_t>(n) : 0;
    if (d->spec.placement_length) std::memcpy(d->spec.placement_data, d->placement_data, n);
  }
  LockedPlane m(mask), a(alpha);
  ErrorCode code = open_display_window(w, activate, m.get(), a.get());
  mem_free(d->placement_data);
  d->placement_data = nullptr;
  d->placement_length = 0;
  // A saved placement may have put the window elsewhere: the window
  // procedure reported where, and the poll copies it at the next line.
  return code;
}

void display_window_close(DisplayRecord* d)
{
  if (DisplayWindow* w = window_of(d)) close_display_window(w);
}

void display_activate(DisplayRecord* d, int activate)
{
  if (DisplayWindow* w = window_of(d); w && activate) activate_display_window(w);
}

void display_show(DisplayRecord* d, int show)
{
  if (DisplayWindow* w = window_of(d)) minimize_display_window(w, show ? 0 : 1);
}

void display_set_title(DisplayRecord* d)
{
  display_spec_update(d);
  if (DisplayWindow* w = window_of(d)) set_window_title(w);
}

void display_move_window(DisplayRecord* d)
{
  display_spec_update(d);
  if (DisplayWindow* w = window_of(d)) move_display_window(w);
}

void display_move_size_window(DisplayRecord* d)
{
  display_spec_update(d);
  if (DisplayWindow* w = window_of(d)) move_size_display_window(w);
}

void display_copy_regions(DisplayRecord* d)
{
  display_spec_update(d);
  if (DisplayWindow* w = window_of(d)) copy_drag_size_regions(w);
}

ErrorCode display_set_menu_strip(DisplayRecord* d)
{
  display_spec_update(d);
  DisplayWindow* w = window_of(d);
  return w ? set_menu_strip(w) : ERR_NONE;
}

void display_accept_drops(DisplayRecord* d, int on)
{
  if (DisplayWindow* w = window_of(d)) accept_dropped_files(w, on);
}

void display_set_clipboard_watch(DisplayRecord* d, int on)
{
  DisplayWindow* w = window_of(d);
  if (!w) return;
  {
    std::lock_guard<std::mutex> hold(display_state_lock());
    d->spec.watch_clipboard = on != 0;
  }
  set_clipboard_watch(w);
}

void display_set_pointer_visible(DisplayRecord* d, int show)
{
  DisplayWindow* w = window_of(d);
  if (!w) return;
  if (show)
    show_pointer(w);
  else
    hide_pointer(w);
}

ErrorCode pointer_handle_create(const uint32_t* argb, int width, int height, PointerHandle** out, int hot_x,
                                int hot_y)
{
  PlatformCursor* cursor = nullptr;
  ErrorCode code = cursor_from_pixels(argb, hot_x, hot_y, &cursor, width, height);
  *out = reinterpret_cast<PointerHandle*>(cursor);
  return code;
}

void pointer_handle_free(PointerHandle* handle) { cursor_free(reinterpret_cast<PlatformCursor*>(handle)); }

void display_set_pointer(DisplayRecord* d, PointerHandle* handle, int kind)
{
  DisplayWindow* w = window_of(d);
  if (!w) return;
  display_set_pointer_image(w, reinterpret_cast<PlatformCursor*>(handle), kind == STDPTR_BUSY);
  show_pointer(w);
}

void display_move_pointer(DisplayRecord* d, int x, int y)
{
  if (DisplayWindow* w = window_of(d)) move_pointer(w, x, y);
}

void display_pointer_size(DisplayRecord* d, int* width, int* height)
{
  // The platform answers these two without a window too (d may be NULL).
  DisplayWindow* w = d ? window_of(d) : nullptr;
  *width = *height = 0;
  display_query_attribute(w, 11, width);
  display_query_attribute(w, 12, height);
}

void display_wait_vblank(VmState* vm, DisplayRecord* d, int)
{
  display_fps_limit_wait(vm, d, 0);
}

void display_adapter_ops_install(const DisplayAdapterOps* ops)
{
  g_adapter_installed = ops != nullptr;
  g_adapter = ops ? *ops : DisplayAdapterOps{};
}

const DisplayAdapterOps* display_adapter_ops() { return g_adapter_installed ? &g_adapter : nullptr; }

void display_blit(const BitmapHandle* src, int sx, int sy, DisplayRecord* d, int dx, int dy, int w, int h,
                  int scaled_w, int scaled_h, int flags, const BitmapHandle* mask, const BitmapHandle* alpha)
{
  if (const DisplayAdapterOps* a = display_adapter_ops()) {
    if (src && a->blit && adapter_reaches(d)) a->blit(d, src, sx, sy, dx, dy, w, h, scaled_w, scaled_h, flags, mask, alpha);
    return;
  }
  DisplayWindow* window = window_of(d);
  if (!window || !src || d->ev.window_state == DISPSTATE_CLOSED) return;
  BitmapLock lock{};
  if (!bitmap_lock(src, BMLOCK_READ_ONLY, &lock)) return;
  if (lock.bytes_per_pixel == 4) {
    PixelView view{static_cast<const uint32_t*>(lock.pixels), src->width, src->height, lock.modulo * 4};
    refresh_display(&view, sx, sy, window, dx, dy, w, h, scaled_w, scaled_h,
                    static_cast<uint32_t>(flags) & kWindowRefreshFlags);
  }
  bitmap_unlock(&lock);
}

void display_rect_fill(DisplayRecord* d, int x, int y, int w, int h, uint32_t colour, int flags)
{
  if (const DisplayAdapterOps* a = display_adapter_ops()) {
    if (a->rect_fill && adapter_reaches(d)) a->rect_fill(d, x, y, w, h, adapter_color_convert(colour), flags);
    return;
  }
  if (DisplayWindow* window = window_of(d); window && d->ev.window_state != DISPSTATE_CLOSED)
    window_fill_rect(window, x, y, w, h, colour & 0xFFFFFF);
}

void display_write_pixel(DisplayRecord* d, int x, int y, uint32_t colour)
{
  if (const DisplayAdapterOps* a = display_adapter_ops()) {
    if (a->write_pixel && adapter_reaches(d)) a->write_pixel(d, x, y, adapter_color_convert(colour));
    return;
  }
  if (DisplayWindow* window = window_of(d); window && d->ev.window_state != DISPSTATE_CLOSED)
    window_write_pixel(window, x, y, colour & 0xFFFFFF);
}

void display_draw_line(DisplayRecord* d, int x1, int y1, int x2, int y2, uint32_t colour)
{
  if (const DisplayAdapterOps* a = display_adapter_ops()) {
    if (a->line && adapter_reaches(d)) a->line(d, x1, y1, x2, y2, adapter_color_convert(colour));
    return;
  }
  if (DisplayWindow* window = window_of(d); window && d->ev.window_state != DISPSTATE_CLOSED)
    window_draw_line(window, x1, y1, x2, y2, colour & 0xFFFFFF);
}

void display_cls(DisplayRecord* d, uint32_t colour)
{
  const DisplayAdapterOps* a = display_adapter_ops();
  if (a && a->cls && adapter_reaches(d)) a->cls(d, colour & 0xFFFFFF);
}

std::vector<MonitorRect> display_monitor_list(DisplayRecord*)
{
  constexpr int kMost = 32;
  MonitorArea areas[kMost];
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
  MonitorRect window{d->ev.window_x, d->ev.window_y, d->ev.width, d->ev.height};
  return monitor_largest_overlap(monitors.data(), monitors.size(), window);
}

ErrorCode display_mode_list(DisplayRecord* d, std::vector<DisplayModeEntry>* out)
{
  out->clear();
  int count = display_mode_enum(d->monitor, nullptr, 0);
  if (count <= 0) return ERR_NODISPMODES;
  std::vector<ModeSize> sizes(static_cast<size_t>(count));
  int n = display_mode_enum(d->monitor, sizes.data(), count);
  if (n <= 0) return ERR_NODISPMODES;
  for (int i = 0; i < n; i++) out->push_back(DisplayModeEntry{sizes[static_cast<size_t>(i)].width,
                                                              sizes[static_cast<size_t>(i)].height});
  std::stable_sort(out->begin(), out->end(), [](const DisplayModeEntry& a, const DisplayModeEntry& b) {
    return a.width != b.width ? a.width < b.width : a.height < b.height;
  });
  return ERR_NONE;
}

ErrorCode display_screen_mode_set(int monitor, int w, int h, int depth)
{
  return display_adapter_active() ? ERR_NONE : set_fullscreen_mode(monitor, w, h, depth);
}

ErrorCode display_screen_mode_restore(int monitor)
{
  return display_adapter_active() ? ERR_NONE : restore_display_mode(monitor);
}

int display_title_bar_height() { return display_adapter_active() ? 0 : screen_title_bar_height(); }

ErrorCode display_grab_screen(DisplayRecord*, int x, int y, int w, int h, BitmapHandle** out)
{
  *out = nullptr;
  if (w <= 0 || h <= 0) return ERR_GRABSCREEN;
  uint32_t* pixels = screen_grab(x, y, w, h);
  if (!pixels) return ERR_GRABSCREEN;
  BitmapHandle* bitmap = bitmap_new(w, h, 0, nullptr);
  if (bitmap) bitmap_write_argb(pixels, 0, 0, w * 4, bitmap, 0, 0, w, h);
  screen_grab_free(pixels);
  if (!bitmap) return ERR_BITMAP;
  *out = bitmap;
  return ERR_NONE;
}
