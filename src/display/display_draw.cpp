// The drawing half of the display dispatch: blits, fills, pixels, lines and
// clears reach the adapter or the window layer, then the display's hooks;
// blits that hooks see (or that a translucent window or an adapter cannot
// stretch) are scaled here first.
#include "display/display_dispatch.h"

#include <cstdint>

#include "display/display_adapter_ops.h"
#include "display/display_client.h"
#include "display/display_hooks.h"
#include "display/display_record.h"
#include "pixel/bitmap/bitmap_adapter.h"
#include "pixel/bitmap/bitmap_geometry.h"
#include "platform/console.h"
#include "platform/window.h"

namespace {

void* handle_of(const DisplayRecord* d) { return d->ev.handle; }
DisplayWindow* window_of(DisplayRecord* d) { return d->ev.window; }

// An adapter draws on a display whose window is open, and on every display
// when it takes drawing on closed ones (their handle is NULL once closed).
bool adapter_reaches(const DisplayRecord* d)
{
  return d->ev.window_state != DISPSTATE_CLOSED || (display_adapter_flags() & ADAPTER_CLOSED_DISPLAYS);
}

bool window_open(const DisplayRecord* d) { return d->ev.window && d->ev.window_state != DISPSTATE_CLOSED; }

constexpr uint32_t kWindowRefreshFlags = REFRESH_NO_VIDEO_CLIP | REFRESH_NO_SCALE | REFRESH_ON_CALLER |
                                         REFRESH_SCALE_ENGINE;

// The software scaling of blits that hooks see (or a translucent window):
// one scratch bitmap, made again only when the size changes.
BitmapHandle* g_blit_scratch = nullptr;
bool g_scratch_failure_told = false;

BitmapHandle* blit_scratch_bitmap(int w, int h)
{
  if (g_blit_scratch && g_blit_scratch->width == w && g_blit_scratch->height == h) return g_blit_scratch;
  bitmap_free(g_blit_scratch);
  g_blit_scratch = bitmap_new(w, h, 0, nullptr);
  if (!g_blit_scratch && !g_scratch_failure_told) {
    g_scratch_failure_told = true;
    debug_print("ERROR! NO MEMORY FOR A SCALED COPY OF %dx%d PIXELS: SCALED BLITS ARE NOT DRAWN\n", w, h);
  }
  return g_blit_scratch;
}

// floor(a * f) and ceil(b * f) with f = num / den, in 64 bits.
int scaled_floor(int a, int num, int den)
{
  const int64_t p = static_cast<int64_t>(a) * num;
  return static_cast<int>(p >= 0 ? p / den : -((-p + den - 1) / den));
}
int scaled_ceil(int b, int num, int den) { return -scaled_floor(-b, num, den); }

// Event 0 for the hooks: the source as the hooks take it, and the mask of
// the videos that play on the display unless the caller said none.
void run_blit_hooks(DisplayRecord* d, const BitmapHandle* src, int sx, int sy, int dx, int dy, int w, int h,
                    int flags)
{
  HookBlit b{};
  b.width = src->width;
  b.height = src->height;
  b.sx = sx, b.sy = sy, b.dx = dx, b.dy = dy, b.w = w, b.h = h;
  BitmapLock lock{};
  if (bitmap_is_video_store(src)) {
    b.kind = HOOK_SOURCE_VIDEO;
    b.source = src->store;
  } else if (display_adapter_flags() & ADAPTER_OWN_BITMAPS) {
    b.kind = HOOK_SOURCE_ADAPTER;
    b.source = src->store;
  } else {
    if (!bitmap_lock(src, BMLOCK_READ_ONLY, &lock)) return;
    b.kind = HOOK_SOURCE_PIXELS;
    b.source = lock.pixels;
    b.row_pixels = lock.modulo;
    b.format = lock.format;
  }
  const DisplayClient& c = display_client();
  // The mask has the display's size: the videos' rectangles are in its coordinates.
  BitmapHandle* videos = !(flags & DBLIT_NO_VIDEO_MASK) && c.videos_mask_for_display && d->base_buffer
                             ? c.videos_mask_for_display(d->base_buffer, d)
                             : nullptr;
  BitmapLock mask_lock{};
  if (videos && bitmap_lock(videos, BMLOCK_READ_ONLY, &mask_lock)) {
    b.video_mask = static_cast<const uint8_t*>(mask_lock.pixels);
    b.mask_modulo = mask_lock.modulo;
  }
  display_hooks_run(d, HOOK_BLIT, &b);
  bitmap_unlock(&mask_lock);
  plane_free(videos);
  bitmap_unlock(&lock);
}

// Colours for an adapter with inverted alpha: 255 - alpha, where a colour
// without an alpha byte counts as opaque.
uint32_t adapter_color_convert(uint32_t colour)
{
  if (!(display_adapter_flags() & ADAPTER_INVERTED_ALPHA)) return colour;
  if (colour < 0x1000000u) return colour | 0xFF000000u;
  return ((255u - (colour >> 24)) << 24) | (colour & 0xFFFFFFu);
}

// To the adapter or the window layer.
void blit_out(const BitmapHandle* src, int sx, int sy, DisplayRecord* d, int dx, int dy, int w, int h, int scaled_w,
              int scaled_h, int flags, const BitmapHandle* mask, const BitmapHandle* alpha)
{
  if (display_adapter_active()) {
    if (!adapter_reaches(d)) return;
    AdapterBlit record{};
    record.src_x = sx, record.src_y = sy, record.dst_x = dx, record.dst_y = dy;
    record.width = w, record.height = h;
    record.scaled_width = scaled_w, record.scaled_height = scaled_h;
    record.smooth = d->smooth_scale;
    record.mask = mask ? mask->store : nullptr;
    record.alpha = alpha ? alpha->store : nullptr;
    uint32_t bits = (flags & DBLIT_SCALED_HERE) ? 0x20 : 0;
    if (bitmap_is_video_store(src)) bits |= ADAPTER_BLIT_SRC_VIDEO;
    adapter_call(&DisplayAdapterOps::BltBitMap, src->store, handle_of(d), &record, bits, static_cast<void*>(nullptr));
    return;
  }
  DisplayWindow* window = window_of(d);
  if (!window_open(d)) return;
  BitmapLock lock{};
  if (!bitmap_lock(src, BMLOCK_READ_ONLY, &lock)) return;
  if (lock.bytes_per_pixel == 4) {
    PixelView view{static_cast<const uint32_t*>(lock.pixels), src->width, src->height, lock.modulo * 4};
    refresh_display(&view, sx, sy, window, dx, dy, w, h, scaled_w, scaled_h,
                    static_cast<uint32_t>(flags) & kWindowRefreshFlags);
  }
  bitmap_unlock(&lock);
}

}  // namespace

void display_blit_scratch_free()
{
  bitmap_free(g_blit_scratch);
  g_blit_scratch = nullptr;
  g_scratch_failure_told = false;
}

void display_blit(const BitmapHandle* src, int sx, int sy, DisplayRecord* d, int dx, int dy, int w, int h,
                  int scaled_w, int scaled_h, int flags, const BitmapHandle* mask, const BitmapHandle* alpha)
{
  if (!src || !d) return;
  if (flags & DBLIT_WINDOW_AT_ONCE) {
    if (!display_adapter_active()) blit_out(src, sx, sy, d, dx, dy, w, h, scaled_w, scaled_h, flags, mask, alpha);
    return;
  }
  const bool hooks = !(flags & DBLIT_NO_HOOKS) && display_has_hooks(d);
  const BitmapHandle* hook_src = src;
  int hsx = sx, hsy = sy, hdx = dx, hdy = dy, hw = w, hh = h;
  if (scaled_w && scaled_h) {
    const bool adapter_scales = display_adapter_claims(ADAPTER_SCALES);
    const bool handed_on = !hooks && (display_adapter_active() ? adapter_scales : !d->translucent);
    if (!handed_on) {
      // The changed rectangle alone, scaled to where it lands in the window.
      const int x0 = scaled_floor(dx, scaled_w, src->width), x1 = scaled_ceil(dx + w, scaled_w, src->width);
      const int y0 = scaled_floor(dy, scaled_h, src->height), y1 = scaled_ceil(dy + h, scaled_h, src->height);
      BitmapHandle* scratch = x1 > x0 && y1 > y0 ? blit_scratch_bitmap(x1 - x0, y1 - y0) : nullptr;
      if (!scratch ||
          bitmap_resize(src, nullptr, nullptr, sx, sy, scratch, w, h, x1 - x0, y1 - y0, d->smooth_scale, 0, nullptr,
                        nullptr, nullptr) != ERR_NONE)
        return;
      hook_src = scratch;
      hsx = hsy = 0, hdx = x0, hdy = y0, hw = x1 - x0, hh = y1 - y0;
      if (!adapter_scales || !display_adapter_active()) {
        src = scratch;
        sx = sy = 0, dx = x0, dy = y0, w = hw, h = hh;
        scaled_w = scaled_h = 0;
        flags |= DBLIT_SCALED_HERE;
        mask = alpha = nullptr;  // they are of the unscaled source
      }
    }
  }
  blit_out(src, sx, sy, d, dx, dy, w, h, scaled_w, scaled_h, flags, mask, alpha);
  if (hooks) run_blit_hooks(d, hook_src, hsx, hsy, hdx, hdy, hw, hh, flags);
}

void display_rect_fill(DisplayRecord* d, int x, int y, int w, int h, uint32_t colour, int)
{
  if (display_adapter_active()) {
    if (adapter_reaches(d))
      adapter_call(&DisplayAdapterOps::RectFill, handle_of(d), x, y, w, h, adapter_color_convert(colour), 0u,
                   static_cast<void*>(nullptr));
  } else if (window_open(d)) {
    window_fill_rect(window_of(d), x, y, w, h, colour & 0xFFFFFF);
  }
  HookRectFill r{x, y, w, h, colour};
  display_hooks_run(d, HOOK_RECT_FILL, &r);
}

void display_write_pixel(DisplayRecord* d, int x, int y, uint32_t colour)
{
  if (display_adapter_active()) {
    if (adapter_reaches(d))
      adapter_call(&DisplayAdapterOps::WritePixel, handle_of(d), x, y, adapter_color_convert(colour), 0u,
                   static_cast<void*>(nullptr));
  } else if (window_open(d)) {
    window_write_pixel(window_of(d), x, y, colour & 0xFFFFFF);
  }
  HookPlot p{x, y, colour};
  display_hooks_run(d, HOOK_PLOT, &p);
}

void display_draw_line(DisplayRecord* d, int x1, int y1, int x2, int y2, uint32_t colour)
{
  if (display_adapter_active()) {
    if (adapter_reaches(d))
      adapter_call(&DisplayAdapterOps::Line, handle_of(d), x1, y1, x2, y2, adapter_color_convert(colour), 0u,
                   static_cast<void*>(nullptr));
  } else if (window_open(d)) {
    window_draw_line(window_of(d), x1, y1, x2, y2, colour & 0xFFFFFF);
  }
  HookLine l{x1, y1, x2, y2, colour};
  display_hooks_run(d, HOOK_LINE, &l);
}

ErrorCode display_cls(DisplayRecord* d, uint32_t colour)
{
  if (!display_adapter_active() || !adapter_reaches(d)) return ERR_NONE;
  return adapter_call(&DisplayAdapterOps::Cls, handle_of(d), colour, static_cast<void*>(nullptr));
}
