/*
 * Trims rectangles that start outside the changing area, then draws them into the real-time layer
 * or onto the display. Copies and fills made here share one rule for holding back presentation,
 * fx_fill_flags, while fx_draw_inside hands its trimmed part to fx_draw_rect. Scaled copies belong
 * to an FxScaled record and are freed with it.
 */
#include "fx/fx_picture_copy.h"

#include <algorithm>

#include "display/display_record.h"
#include "display/output_state.h"
#include "display/safe_blit.h"
#include "fx/fx_effect.h"
#include "fx/transition_helpers.h"
#include "pixel/bitmap/bitmap_geometry.h"
#include "pixel/bitmap/bitmap_planes.h"

int fx_fill_flags(const TransitionState* t)
{
  return t->seeking || t->present_layer_box || t->draw_visible || t->phase == FX_PHASE_SEEK ? FXB_NO_PRESENT : 0;
}

ErrorCode fx_copy_picture(TransitionState* t, const BitmapHandle* picture, int sx, int sy, int dx, int dy, int width,
                          int height)
{
  // A band that starts above or left of the picture (a card's old half on an
  // odd height) keeps only its rows inside it, in both paths alike.
  if (sx < 0) {
    // The target moves by as much as the source is cut: sx = -3, dx = 0 and width 10 become 0, 3
    // and 7. sx is zeroed last because both other sums read it.
    dx -= sx;
    width += sx;
    sx = 0;
  }
  if (sy < 0) {
    dy -= sy;
    height += sy;
    sy = 0;
  }
  if (!picture || width <= 0 || height <= 0) return ERR_NONE;
  if (t->realtime) {
    const PreparedTriple prepared = transition_prepared(t);
    transition_layer_blit(picture, sx, sy, prepared.bitmap, prepared.mask, prepared.alpha, dx, dy, width, height,
                          t->width, t->height, t->width, t->height, nullptr, nullptr, t, fx_fill_flags(t));
    return ERR_NONE;
  }
  const BgPicRecord* p = current_bgpic();
  return safe_blit(t->vm, picture, sx, sy, t->target, t->x + dx, t->y + dy, width, height, t->width, t->height,
                   t->display_width, t->display_height, t->blit_flags, nullptr, nullptr,
                   p ? p->clip_region : nullptr);
}

ErrorCode fx_draw_inside(TransitionState* t, int x, int y, int width, int height)
{
  // Source and target share one position here, so only the size shrinks: x = -2 with width 5
  // leaves 3 columns from 0.
  if (x < 0) {
    width += x;
    x = 0;
  }
  if (y < 0) {
    height += y;
    y = 0;
  }
  return width > 0 && height > 0 ? fx_draw_rect(t, x, y, width, height) : ERR_NONE;
}

int fx_clamped_speed(const TransitionState* t, int extent, int d1, int d2, int d3, int low, int high)
{
  // low must not exceed high, as std::clamp requires.
  return std::clamp(transition_speed(t->speed, extent, d1, d2, d3), low, high);
}

void fx_frame_strips(const FxRect& o, const FxRect& i, FxRect strips[4])
{
  // Each strip runs the full length of its side, so the corners belong to two strips. An outer 10
  // x 10 at (0, 0) with an inner 5 x 4 at (2, 3) gives a top 3 high, a left 2 wide, a right 3 wide
  // from 7 and a bottom 3 high from 7.
  strips[0] = {o.x, o.y, o.width, i.y - o.y};
  strips[1] = {o.x, o.y, i.x - o.x, o.height};
  strips[2] = {i.x + i.width, o.y, o.x + o.width - i.x - i.width, o.height};
  strips[3] = {o.x, i.y + i.height, o.width, o.y + o.height - i.y - i.height};
}

void fx_fill_area(TransitionState* t, const FxRect& r, uint32_t colour)
{
  if (r.width <= 0 || r.height <= 0) return;
  // A layer is filled in its own coordinates, the display in its own.
  const int ox = t->realtime ? 0 : t->x, oy = t->realtime ? 0 : t->y;
  transition_fill_rect(t, ox + r.x, oy + r.y, r.width, r.height, colour, fx_fill_flags(t));
}

FxScaled::~FxScaled()
{
  bitmap_free(bitmap);
  plane_free(mask);
  plane_free(alpha);
}

ErrorCode fx_scale(const BitmapHandle* picture, const BitmapHandle* mask, const BitmapHandle* alpha, int sx, int sy,
                   int sw, int sh, int dw, int dh, FxScaled* out)
{
  // Whatever is stored in out belongs to the record from then on, and nothing it held before is
  // freed here.
  return bitmap_resize(picture, mask, alpha, sx, sy, nullptr, sw, sh, dw, dh, 0, 0, &out->bitmap, &out->mask,
                       &out->alpha);
}
