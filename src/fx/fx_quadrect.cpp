// Quad rectangles: rectangles of the new picture grow in the middle of the
// top-left and bottom-right quadrants, then of the other two; each step
// copies the ring between the previous rectangle and the new one.
#include <cstdint>

#include "fx/fx_effect.h"
#include "fx/fx_picture_copy.h"
#include "fx/move_effects.h"
#include "fx/transition_helpers.h"

namespace {

struct QuadRectData {
  int32_t previous_width, previous_height;
  int32_t progress;
  int32_t base;
  int32_t second_pair;
  int32_t column_shift;
};

}  // namespace

ErrorCode fx_quadrect_step(TransitionState* t, int* done)
{
  const int w = t->width, h = t->height;
  const int big = w > h ? w : h, small = w > h ? h : w;
  if (t->phase == FX_PHASE_SETUP) {
    if (ErrorCode code = fx_private_new(t, sizeof(QuadRectData))) return code;
    t->speed = fx_clamped_speed(t, big, 120, 60, 240, 1, 30);
    t->frame_count = transition_step_count(big, t->speed, 1);
    return ERR_NONE;
  }
  QuadRectData* d = fx_private<QuadRectData>(t);
  if (t->frame == 0) *d = QuadRectData{};
  fx_step_begin(t);
  const int qw = w / 2, qh = h / 2;
  d->progress += t->speed;
  const int n = d->progress - d->base;
  const double k = static_cast<double>(small) / big * n + 1;
  const int thin = k < 1 ? 1 : static_cast<int>(k);
  int rw = w < h ? thin : n, rh = w < h ? n : thin;
  if (rw >= qw) {
    rw = qw;
    rh = qh;
  }
  const int pw = d->previous_width, ph = d->previous_height;
  const int sw = (rw - pw) / 2 + 1, c = (rh - ph) / 2 + 1;
  int u = (qh - rh) / 2, v = (qw - rw) / 2 + (d->column_shift ? qw : 0);
  ErrorCode code = ERR_NONE;
  for (int quadrant = 0; quadrant < 2 && !code; quadrant++) {
    code = fx_draw_inside(t, v, u, sw, rh);
    if (!code) code = fx_draw_inside(t, v + rw - sw, u, sw, rh);
    if (!code) code = fx_draw_inside(t, v + sw, u, pw, c);
    if (!code) code = fx_draw_inside(t, v + sw, u + rh - c, pw, c);
    u += qh + h % 2;
    v += d->column_shift ? -(qw + w % 2) : qw + w % 2;
  }
  // A first step that reaches the end (s >= M) ends there: switching to the
  // second pair first would take a step more than frame_count.
  if (d->progress >= big) {
    if (done) *done = 1;
    if (!code) code = fx_draw_inside(t, 0, 0, w, h);
  } else if (d->progress >= big / 2 && !d->second_pair) {
    d->base = d->progress;
    d->second_pair = d->column_shift = 1;
    d->previous_width = d->previous_height = 0;
  } else {
    d->previous_width = rw;
    d->previous_height = rh;
  }
  fx_step_end(t);
  return code;
}
