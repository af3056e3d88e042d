// Swiss: four rectangles of the new picture grow from the corners, keeping
// the area's aspect; each step copies only what the rectangles gained.
#include <cmath>
#include <cstdint>

#include "fx/fx_effect.h"
#include "fx/fx_picture_copy.h"
#include "fx/move_effects.h"
#include "fx/transition_helpers.h"

namespace {

// Kept between steps: a step's gain is its rectangle size minus the previous one, so all three
// fields must restart together.
struct SwissData {
  int32_t progress;
  int32_t previous_width, previous_height;
};

}  // namespace

ErrorCode fx_swiss_step(TransitionState* t, int* done)
{
  const int w = t->width, h = t->height;
  const int big = w > h ? w : h, small = w > h ? h : w;
  if (t->phase == FX_PHASE_SETUP) {
    if (ErrorCode code = fx_private_new(t, sizeof(SwissData))) return code;
    t->speed = fx_clamped_speed(t, big, 120, 60, 240, 1, 30);
    t->frame_count = transition_step_count(big / 2, t->speed, 1);
    return ERR_NONE;
  }
  SwissData* d = fx_private<SwissData>(t);
  // Frame 0 restarts from empty rectangles; leftover sizes would leave the corners uncopied.
  if (t->frame == 0) *d = SwissData{};
  fx_step_begin(t);
  const int g = d->progress += t->speed;
  // The long side is g and the short side follows in proportion, plus one: 800 by 600 at g 10
  // gives 8.5, cut to 8.
  const double k = static_cast<double>(small) / big * g + 1;
  const int thin = k < 1 ? 1 : static_cast<int>(k);
  const int cw = w < h ? thin : g, ch = w < h ? g : thin;
  ErrorCode code = ERR_NONE;
  if (g < big / 2) {
    const int pw = d->previous_width, ph = d->previous_height, dw = cw - pw, dh = ch - ph;
    // Two strips per corner, beside and above or below the previous rectangle: growing from 10 by
    // 8 to 20 by 16, the top-left gains 10 by 16 at (10, 0) and 20 by 8 at (0, 8).
    const int rects[8][4] = {{pw, 0, dw, ch},           {0, ph, cw, dh},          {0, h - ch, cw, dh},
                             {pw, h - ph, dw, ph},      {w - cw, h - ch, cw, dh}, {w - cw, h - ph, dw, ph},
                             {w - cw, 0, dw, ch},       {w - cw, ph, cw, dh}};
    for (const auto& r : rects)
      if (!code) code = fx_draw_inside(t, r[0], r[1], r[2], r[3]);
  } else {
    if (done) *done = 1;
    // From half the long side on, one full copy fills whatever middle the strips left.
    code = fx_draw_inside(t, 0, 0, w, h);
  }
  d->previous_width = cw;
  d->previous_height = ch;
  fx_step_end(t);
  return code;
}
