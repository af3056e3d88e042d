/*
 * Brings a display's buffers to its window through display_blit, and computes the bars and waits
 * around that. display_refresh draws the bars, then the double buffer or the freshly composed work
 * buffer, then the videos; display_refresh_rect presents one cut rectangle of the current picture.
 * Composing, double buffering, sprite tests and videos are optional hooks of the display client,
 * and a step whose hook is null is skipped.
 */
#include "display/display_present.h"

#include "base/fit_size.h"
#include "display/display_client.h"
#include "display/display_dispatch.h"
#include "display/display_record.h"
#include "display/graphics_library.h"
#include "platform/clock.h"
#include "platform/timer.h"
#include "platform/window.h"

void display_present_rect(const BitmapHandle* src, int sx, int sy, DisplayRecord* d, int x, int y, int w, int h,
                          int flags)
{
  if (!src || !d) return;
  if (d->refresh_held && !(flags & DREFRESH_AFTER_OPEN)) return;
  if ((flags & DREFRESH_SCALE) && d->scale_width && d->scale_height &&
      (src->width != d->scale_width || src->height != d->scale_height)) {
    // The window layer stretches the source, whole, to the scale size.
    display_blit(src, sx, sy, d, x, y, w, h, d->scale_width, d->scale_height, flags | REFRESH_SCALE_ENGINE, nullptr,
                 nullptr);
    return;
  }
  display_blit(src, sx, sy, d, x, y, w, h, 0, 0, flags, nullptr, nullptr);
}

void display_fill_letterbox(DisplayRecord* d)
{
  const int left = d->letterbox_left, top = d->letterbox_top;
  const int right = d->letterbox_right, bottom = d->letterbox_bottom;
  const int w = d->ev.width, h = d->ev.height;
  constexpr int kFlags = 0x20;
  if (left) display_rect_fill(d, -left, -top, left, h, 0, kFlags);
  if (top) display_rect_fill(d, -left, -top, w, top, 0, kFlags);
  // Coordinates start at the picture area, so the left bar is taken off as well: with w 1000 and
  // bars of 100 left and right, x is 800, which is 900 from the window's left edge.
  if (right) display_rect_fill(d, w - right - left, -top, right, h, 0, kFlags);
  if (bottom) display_rect_fill(d, -left, h - top - bottom, w, bottom, 0, kFlags);
}

ErrorCode display_refresh(VmState* vm, DisplayRecord* d, int flags)
{
  if (!d) return ERR_NONE;
  const DisplayClient& c = display_client();
  display_fill_letterbox(d);
  ErrorCode code = ERR_NONE;
  const OutputState& o = d->output;
  if (o.dbuf_active || o.dbuf_suspended) {
    if (c.dbuf_present) code = c.dbuf_present(vm, d, flags | DREFRESH_WHOLE);
  } else if (const BgPicRecord* p = o.bgpic; p && d->work_buffer) {
    const int w = p->cur_width, h = p->cur_height;
    const int mode = c.transition_running && c.transition_running() ? 64 : 0;
    if (c.compose_rect) code = c.compose_rect(vm, d, 0, 0, w, h, mode);
    // After a failed compose the work buffer is not presented, and the videos are skipped too.
    if (!code)
      display_present_rect(d->work_buffer, 0, 0, d, 0, 0, w, h, flags | DREFRESH_WHOLE | DREFRESH_COMPOSED);
  }
  if (!code && c.videos_redraw) c.videos_redraw(vm, d);
  return code;
}

ErrorCode display_refresh_rect(VmState* vm, int x, int y, DisplayRecord* d, int dstx, int dsty, int w, int h)
{
  if (!d) return ERR_NONE;
  const BgPicRecord* p = d->output.current_bgpic;
  if (!p) return ERR_NONE;
  // A negative target moves the source start by the same amount: x 5, dstx -10, w 50 become x 15,
  // dstx 0, w 40. dstx must be cleared last, since the other two steps read it.
  if (dstx < 0) x -= dstx, w += dstx, dstx = 0;
  if (dsty < 0) y -= dsty, h += dsty, dsty = 0;
  if (x < 0 || y < 0) return ERR_NONE;
  const int64_t pw = p->width, ph = p->height;
  // The width is cut for the source, then for the target: in a picture 640 wide, x 600, dstx 620
  // and w 100 give 40, then 20.
  if (w > pw - x) w = static_cast<int>(pw - x);
  if (w > pw - dstx) w = static_cast<int>(pw - dstx);
  if (h > ph - y) h = static_cast<int>(ph - y);
  if (h > ph - dsty) h = static_cast<int>(ph - dsty);
  if (w < 1 || h < 1) return ERR_NONE;
  const DisplayClient& c = display_client();
  const BitmapHandle* from = d->base_buffer;
  if (c.sprite_overlaps && c.sprite_overlaps(p, x, y, w, h)) {
    if (c.compose_rect) {
      if (ErrorCode code = c.compose_rect(vm, d, x, y, w, h, 0)) return code;
    }
    from = d->work_buffer;
  }
  display_present_rect(from, x, y, d, dstx, dsty, w, h, DREFRESH_SCALE);
  return ERR_NONE;
}

void display_letterbox(DisplayRecord* d, const BgPicRecord* p, int w, int h)
{
  Letterbox box{w, h, 0, 0, 0, 0};
  if ((d->style & DSTYLE_KEEPPROPORTIONS) && p && !p->cur_mask && !p->cur_alpha) {
    Letterbox fit = letterbox_fit(w, h, p->cur_width, p->cur_height);
    if (fit.width > 0 && fit.height > 0) box = fit;
  }
  d->scale_width = box.width;
  d->scale_height = box.height;
  d->letterbox_left = box.left;
  d->letterbox_top = box.top;
  d->letterbox_right = box.right;
  d->letterbox_bottom = box.bottom;
  d->ev.view_x = box.left;
  d->ev.view_y = box.top;
}

int frame_wait_ms(const TimeValue& last, const TimeValue& now, int limit)
{
  // A clock that stepped back gives no wait rather than a long one.
  if (limit <= 0 || timeval_cmp(&now, &last) < 0) return 0;
  TimeValue elapsed = now;
  timeval_sub(&elapsed, &last);
  const int64_t frame_us = 1000000 / limit;
  if (elapsed.seconds != 0 || elapsed.microseconds >= frame_us) return 0;
  // At limit 60 a frame is 16666 us; 10000 us elapsed leaves 6666, cut down to 6 ms.
  return static_cast<int>((frame_us - elapsed.microseconds) / 1000);
}

void display_fps_limit_wait(VmState*, DisplayRecord* d, int force)
{
  if (!d || (d->ev.window_state != DISPSTATE_OPEN && !force)) return;
  TimeValue now{};
  current_time_sec_usec(&now);
  if (int ms = frame_wait_ms(d->last_frame_time, now, graphics_fps_limit()); ms > 0) sleep_ms(ms);
  // The clock is read again so that the next interval counts from the end of the sleep, not from
  // its start.
  current_time_sec_usec(&d->last_frame_time);
}
