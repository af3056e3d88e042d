// The crush (the new picture stretched in from one edge while the old one
// is squeezed into the rest) and the flip coin (the old picture shrinking
// to a line about its middle or its far edge, then the new one growing
// out of it, on a colour).
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "fx/fx_effect.h"
#include "fx/fx_picture_copy.h"
#include "fx/pixel_effect_frame.h"
#include "fx/pixel_effects.h"
#include "fx/transition_helpers.h"
#include "pixel/bitmap/bitmap_handle.h"

namespace {

struct Scale {
  int position;
  uint32_t colour;  // flip coin
  int shown_x, shown_y, shown_w, shown_h;  // flip coin: the previous step's rectangle
};

bool crush(const TransitionState* t) { return t->type <= 123; }
// Along the width: crush left and right, horizontal coin flips.
bool horizontal(const TransitionState* t) { return t->type <= 121 || t->type >= 126; }
int extent(const TransitionState* t) { return horizontal(t) ? t->width : t->height; }

// The picture scaled to w x h, drawn at (dx, dy) of the changing rectangle.
ErrorCode draw_scaled(TransitionState* t, const BitmapHandle* picture, const BitmapHandle* mask,
                      const BitmapHandle* alpha, int dx, int dy, int w, int h)
{
  if (w <= 0 || h <= 0) return ERR_NONE;
  FxScaled s;
  if (ErrorCode code = fx_scale(picture, mask, alpha, 0, 0, t->width, t->height, w, h, &s)) return code;
  if (!t->realtime) return fx_draw_picture(t, s.bitmap, s.mask, s.alpha, 0, 0, dx, dy, w, h);
  const PreparedTriple p = transition_prepared(t);
  transition_layer_blit(s.bitmap, 0, 0, p.bitmap, p.mask, p.alpha, dx, dy, w, h, w, h, t->width, t->height, s.mask,
                        s.alpha, t, FXB_NO_PRESENT);
  return ERR_NONE;
}

ErrorCode crush_draw(TransitionState* t, int p)
{
  const int e = extent(t), rest = e - p;
  const bool h = horizontal(t), leading = t->type == 120 || t->type == 122;
  const int at = leading ? 0 : rest;  // the new picture's edge
  if (t->emulate_bgpic) transition_refresh_pictures(t, 3);
  ErrorCode code = h ? draw_scaled(t, t->new_picture, t->new_mask, t->new_alpha, at, 0, p, t->height)
                     : draw_scaled(t, t->new_picture, t->new_mask, t->new_alpha, 0, at, t->width, p);
  if (code || rest <= 0) return code;
  const int other = leading ? p : 0;
  return h ? draw_scaled(t, t->old_picture, nullptr, nullptr, other, 0, rest, t->height)
           : draw_scaled(t, t->old_picture, nullptr, nullptr, 0, other, t->width, rest);
}

void fill(TransitionState* t, uint32_t colour, int x, int y, int w, int h)
{
  if (w <= 0 || h <= 0) return;
  const int ox = t->realtime ? 0 : t->x, oy = t->realtime ? 0 : t->y;
  transition_fill_rect(t, ox + x, oy + y, w, h, colour, FXB_NO_PRESENT);
}

ErrorCode flip_draw(TransitionState* t, Scale* s, int m)
{
  const int d = extent(t);
  const int size = std::max(1, std::abs(m - d));
  const int at = t->type == 124 || t->type == 126 ? (d - size) / 2 : d - size;
  const bool old_shown = m <= d;
  if (t->emulate_bgpic) transition_refresh_pictures(t, (old_shown ? 1 : 0) | 2);
  const bool h = horizontal(t);
  const int x = h ? at : 0, y = h ? 0 : at, w = h ? size : t->width, hh = h ? t->height : size;
  if (t->phase == FX_PHASE_SEEK) {
    fill(t, s->colour, 0, 0, t->width, t->height);
  } else {
    // What the previous rectangle covered beyond this one (the step past
    // the middle too, where the new picture may start narrower).
    if (h) {
      fill(t, s->colour, s->shown_x, 0, x - s->shown_x, t->height);
      fill(t, s->colour, x + w, 0, s->shown_x + s->shown_w - x - w, t->height);
    } else {
      fill(t, s->colour, 0, s->shown_y, t->width, y - s->shown_y);
      fill(t, s->colour, 0, y + hh, t->width, s->shown_y + s->shown_h - y - hh);
    }
  }
  s->shown_x = x, s->shown_y = y, s->shown_w = w, s->shown_h = hh;
  return old_shown ? draw_scaled(t, t->old_picture, nullptr, nullptr, x, y, w, hh)
                   : draw_scaled(t, t->new_picture, t->new_mask, t->new_alpha, x, y, w, hh);
}

ErrorCode scale_setup(TransitionState* t)
{
  if (ErrorCode code = fx_private_new(t, sizeof(Scale))) return code;
  auto* s = fx_private<Scale>(t);
  const int e = extent(t);
  t->speed = transition_speed(t->speed, e, 60, 30, 120);
  const int64_t span = crush(t) ? int64_t{e} - t->speed : 2 * int64_t{e} - t->speed;
  t->frame_count = transition_step_count(static_cast<int>(std::clamp<int64_t>(span, INT32_MIN, INT32_MAX)), t->speed, 0);
  s->colour = t->parameter == FX_RANDOMPARAMETER ? 0 : static_cast<uint32_t>(t->parameter) & 0xFFFFFFu;
  // Before the first step the old picture covers the whole rectangle.
  s->shown_w = t->width, s->shown_h = t->height;
  return ERR_NONE;
}

}  // namespace

ErrorCode scale_family_step(TransitionState* t, int* done)
{
  if (t->phase == FX_PHASE_SETUP) return scale_setup(t);
  auto* s = fx_private<Scale>(t);
  fx_step_begin(t);
  s->position = fx_advance(t, s->position, t->speed);
  const int end = crush(t) ? extent(t) : 2 * extent(t);
  const bool last = s->position >= end;
  if (last) s->position = end;
  const ErrorCode code = crush(t) ? crush_draw(t, s->position) : flip_draw(t, s, s->position);
  fx_finish_step(t);
  if (done) *done = last;
  return code;
}
