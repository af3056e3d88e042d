/*
 * Cuts a step's rectangles to the picture and hands them to the drawing calls. Both drawing
 * methods intersect in 64 bits, drop empty results and only then narrow to int. The rectangle
 * procedure and the display path of copy leave their first error in code.
 */
#include "fx/band_draw.h"

#include <algorithm>

#include "display/output_state.h"
#include "display/display_record.h"
#include "display/safe_blit.h"
#include "fx/fx_effect.h"
#include "fx/transition_helpers.h"

void BandDraw::rect(int64_t sx, int64_t sy, int64_t w, int64_t h)
{
  const int64_t x0 = std::max<int64_t>(sx, 0), y0 = std::max<int64_t>(sy, 0);
  const int64_t x1 = std::min<int64_t>(sx + w, t->width), y1 = std::min<int64_t>(sy + h, t->height);
  if (x1 <= x0 || y1 <= y0) return;
  const ErrorCode e = fx_draw_rect(t, static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0),
                                   static_cast<int>(y1 - y0));
  // A later failure never replaces the first one, and an error does not stop later rectangles.
  if (!code) code = e;
}

void BandDraw::copy(const BitmapHandle* picture, int64_t sx, int64_t sy, int64_t w, int64_t h, int64_t dx, int64_t dy)
{
  if (!picture) return;
  // Cut to the picture, then to the changing area at (dx, dy).
  int64_t x0 = std::max<int64_t>(sx, 0), y0 = std::max<int64_t>(sy, 0);
  int64_t x1 = std::min<int64_t>(sx + w, t->width), y1 = std::min<int64_t>(sy + h, t->height);
  // Source pixels cut off at the left or top shift the target by as much: sx = -10 with dx = 0
  // becomes x0 = 0, dx = 10.
  dx += x0 - sx, dy += y0 - sy;
  if (dx < 0) x0 -= dx, dx = 0;
  if (dy < 0) y0 -= dy, dy = 0;
  // Only t->width - dx columns remain from dx on: width 100 and dx 30 leave 70.
  x1 = std::min<int64_t>(x1, x0 + t->width - dx);
  y1 = std::min<int64_t>(y1, y0 + t->height - dy);
  if (x1 <= x0 || y1 <= y0) return;
  const int cx = static_cast<int>(x0), cy = static_cast<int>(y0), cw = static_cast<int>(x1 - x0),
            ch = static_cast<int>(y1 - y0), ox = static_cast<int>(dx), oy = static_cast<int>(dy);
  if (t->realtime) {
    const PreparedTriple p = transition_prepared(t);
    transition_layer_blit(picture, cx, cy, p.bitmap, p.mask, p.alpha, ox, oy, cw, ch, t->width, t->height, t->width,
                          t->height, nullptr, nullptr, t, FXB_NO_PRESENT);
    return;
  }
  const BgPicRecord* bg = current_bgpic();
  const ErrorCode e = safe_blit(t->vm, picture, cx, cy, t->target, t->x + ox, t->y + oy, cw, ch, t->width, t->height,
                                t->display_width, t->display_height, t->blit_flags, nullptr, nullptr,
                                bg ? bg->clip_region : nullptr);
  if (!code) code = e;
}

// Swaps box in just for fx_step_end, then puts the field's earlier value back.
void band_step_end(TransitionState* t, int box)
{
  const int32_t saved = t->present_layer_box;
  t->present_layer_box = box;
  fx_step_end(t);
  t->present_layer_box = saved;
}
