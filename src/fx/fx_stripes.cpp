// Stripes (0-13): bands of t rows (columns) wiping in from opposite sides,
// even bands from the left (top), odd ones from the right (bottom). Blinds
// (14-23): n + 1 blinds of b rows (columns) each growing from its edge.
#include <algorithm>

#include "fx/band_draw.h"
#include "fx/band_effects.h"
#include "fx/fx_effect.h"
#include "fx/transition_helpers.h"
#include "platform/random.h"

namespace {

struct StripesData {
  int32_t t, p;
};

// The thickness of a stripes type: its power of two, or for the plain
// types the parameter (-1: a random thickness of the run-time generator).
int stripe_thickness(int type, int parameter, int extent)
{
  const int index = type % 7;
  if (index) return 1 << index;
  int t = parameter;
  if (parameter == FX_RANDOMPARAMETER) {
    const int r1 = platform_random(), r2 = platform_random();
    const int q = extent / (r1 % 8 + 2);
    t = q ? r2 % q : 1;
  }
  return std::max(t, 1);
}

// Horizontal when the bands are rows (extent along them W, across H).
ErrorCode stripes_step(TransitionState* t, int* done, bool horizontal)
{
  const int along = horizontal ? t->width : t->height, across = horizontal ? t->height : t->width;
  if (!done) {
    if (ErrorCode code = fx_private_new(t, sizeof(StripesData))) return code;
    int s = transition_speed(t->speed, along, 70, 30, 200);
    s = std::max(std::min(s, along - 1), 1);
    t->speed = s;
    fx_private<StripesData>(t)->t = stripe_thickness(t->type, t->parameter, along);
    t->frame_count = transition_step_count(along - s, s, 0);
    return ERR_NONE;
  }
  StripesData* d = fx_private<StripesData>(t);
  const int s = t->speed;
  fx_step_begin(t);
  if (t->frame == 0) d->p = 0;
  if (d->p >= along - s) {
    d->p = along - s;
    *done = 1;
  }
  BandDraw draw{t};
  // 64 bits: with a thickness of 2^30 or more 2kt would wrap below across.
  for (int64_t k2t = 0; k2t < across; k2t += 2 * int64_t{d->t}) {
    const int64_t first = d->p, second = int64_t{along} - d->p - s;
    if (horizontal) {
      draw.rect(first, k2t, s, d->t);
      draw.rect(second, k2t + d->t, s, d->t);
    } else {
      draw.rect(k2t, first, d->t, s);
      draw.rect(k2t + d->t, second, d->t, s);
    }
  }
  d->p += s;
  fx_step_end(t);
  return draw.code;
}

struct BlindsData {
  int32_t b, n, p;
};

ErrorCode blinds_step(TransitionState* t, int* done, bool horizontal)
{
  const int first_type = horizontal ? 14 : 19;
  if (!done) {
    if (ErrorCode code = fx_private_new(t, sizeof(BlindsData))) return code;
    BlindsData* d = fx_private<BlindsData>(t);
    d->b = 8 << (t->type - first_type);
    d->n = (horizontal ? t->height : t->width) / d->b;
    const int s = std::min(transition_speed(t->speed, d->b, 8, 3, 20), d->b / 2);
    t->speed = s;
    d->p = s;
    t->frame_count = transition_step_count(d->b - s, s, 0);
    return ERR_NONE;
  }
  BlindsData* d = fx_private<BlindsData>(t);
  const int s = t->speed;
  fx_step_begin(t);
  if (t->frame == 0) d->p = s;
  if (d->p >= d->b) {
    d->p = d->b;
    *done = 1;
  }
  BandDraw draw{t};
  for (int64_t i = 0; i <= d->n; i++) {
    const int64_t at = i * d->b + d->p - s;
    if (horizontal) draw.rect(0, at, t->width, s);
    else draw.rect(at, 0, s, t->height);
  }
  d->p += s;
  fx_step_end(t);
  return draw.code;
}

}  // namespace

ErrorCode fx_hstripes_step(TransitionState* t, int* done) { return stripes_step(t, done, true); }
ErrorCode fx_vstripes_step(TransitionState* t, int* done) { return stripes_step(t, done, false); }
ErrorCode fx_hblinds_step(TransitionState* t, int* done) { return blinds_step(t, done, true); }
ErrorCode fx_vblinds_step(TransitionState* t, int* done) { return blinds_step(t, done, false); }
