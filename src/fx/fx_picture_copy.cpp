#include "fx/fx_picture_copy.h"

#include <algorithm>

#include "display/display_record.h"
#include "display/output_state.h"
#include "display/safe_blit.h"
#include "fx/fx_effect.h"
#include "fx/transition_helpers.h"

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
  return std::clamp(transition_speed(t->speed, extent, d1, d2, d3), low, high);
}
