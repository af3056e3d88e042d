// Splits: each half of the area opens from its quarter line towards its
// edges, in bands of s rows (VSPLIT) or columns (HSPLIT) of the new picture.
#include <cstdint>
#include <initializer_list>

#include "fx/fx_effect.h"
#include "fx/fx_picture_copy.h"
#include "fx/move_effects.h"
#include "fx/transition_helpers.h"

namespace {

enum : int { HSPLIT = 108, VSPLIT = 109 };

struct SplitData {
  int32_t outer;  // a: the band running to the outer edge
  int32_t inner;  // b: the band running to the middle
};

// The band [from, from + s) across the area.
ErrorCode band(TransitionState* t, int from, int s)
{
  return t->type == VSPLIT ? fx_draw_inside(t, 0, from, t->width, s) : fx_draw_inside(t, from, 0, s, t->height);
}

}  // namespace

ErrorCode fx_split_step(TransitionState* t, int* done)
{
  const int e = t->type == VSPLIT ? t->height : t->width;
  const int q = e / 4, half = e / 2, odd = e % 2;
  if (t->phase == FX_PHASE_SETUP) {
    if (ErrorCode code = fx_private_new(t, sizeof(SplitData))) return code;
    t->speed = fx_clamped_speed(t, t->width > t->height ? t->width : t->height, 120, 60, 240, 1, 30);
    t->frame_count = transition_step_count(q + t->speed, t->speed, 1);
  }
  SplitData* d = fx_private<SplitData>(t);
  const int s = t->speed;
  if (t->phase == FX_PHASE_SETUP || t->frame == 0) {
    d->outer = q + s;
    d->inner = q - s;
  }
  if (t->phase == FX_PHASE_SETUP) return ERR_NONE;
  fx_step_begin(t);
  d->outer -= s;
  const int b = d->inner + s;
  bool last = false;
  if (d->outer <= 0) {
    d->outer = 0;
    last = true;
  }
  d->inner = b < half ? b : half;
  ErrorCode code = ERR_NONE;
  for (int from : {d->outer, b, d->outer + half + odd, b + half + odd})
    if (!code) code = band(t, from, s);
  if (last && !code) code = fx_draw_inside(t, 0, 0, t->width, t->height);
  fx_step_end(t);
  if (last && done) *done = 1;
  return code;
}
