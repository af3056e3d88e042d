// Reveals (30-33): one band of s + 1 columns (rows) moving from an edge.
// Lines (34-37): one-pixel lines across the picture, even ones from one
// side and odd ones from the other, one or two per step.
#include "fx/band_draw.h"
#include "fx/band_effects.h"
#include "fx/fx_effect.h"
#include "fx/transition_helpers.h"

namespace {

struct EdgeData {
  int32_t p;
};

// rows: the band runs across the picture's width (REVEALTOP, -BOTTOM);
// from_end: it starts at the far edge (REVEALRIGHT, -BOTTOM).
ErrorCode reveal_step(TransitionState* t, int* done, bool rows, bool from_end)
{
  const int e = rows ? t->height : t->width;
  if (!done) {
    if (ErrorCode code = fx_private_new(t, sizeof(EdgeData))) return code;
    int s = transition_speed(t->speed, e, 70, 30, 200);
    // The horizontal reveals fall back to 1, the vertical ones to half.
    if (s > e / 2) s = rows ? e / 2 : 1;
    t->speed = s;
    t->frame_count = transition_step_count(e - s - 1, s + 1, 0);
    return ERR_NONE;
  }
  EdgeData* d = fx_private<EdgeData>(t);
  const int s = t->speed;
  fx_step_begin(t);
  if (t->frame == 0) d->p = from_end ? e - 1 : 0;
  int64_t at = d->p;
  if (from_end) {
    if (s >= d->p) {
      d->p = s;
      *done = 1;
    }
    at = int64_t{d->p} - s;
  } else if (d->p >= e - s - 1) {
    d->p = e - s - 1;
    *done = 1;
    at = d->p;
  }
  BandDraw draw{t};
  if (rows) draw.rect(0, at, t->width, int64_t{s} + 1);
  else draw.rect(at, 0, int64_t{s} + 1, t->height);
  d->p += from_end ? -(s + 1) : s + 1;
  fx_step_end(t);
  return draw.code;
}

void line(BandDraw& draw, bool rows, int at)
{
  if (rows) draw.rect(0, at, draw.t->width, 1);
  else draw.rect(at, 0, 1, draw.t->height);
}

// VLINES, HLINES: k runs 0, 2, ... 2E; the even lines forwards, then the
// odd ones backwards.
ErrorCode lines_step(TransitionState* t, int* done, bool rows)
{
  const int e = rows ? t->height : t->width;
  if (!done) {
    if (ErrorCode code = fx_private_new(t, sizeof(EdgeData))) return code;
    t->frame_count = transition_step_count(2 * e, 2, 0);
    return ERR_NONE;
  }
  EdgeData* d = fx_private<EdgeData>(t);
  fx_step_begin(t);
  if (t->frame == 0) d->p = 0;
  if (d->p >= 2 * e) *done = 1;
  int c = d->p;
  if (c >= e) {
    c = 2 * e - d->p;
    if (c % 2 == 0) c++;
    c = c < 0 ? 0 : c > e - 1 ? e - 1 : c;
  }
  BandDraw draw{t};
  line(draw, rows, c);
  d->p += 2;
  fx_step_end(t);
  return draw.code;
}

struct PairData {
  int32_t a, b;
};

// VLINES2, HLINES2: the even lines from the start and the odd ones from
// the end at once.
ErrorCode lines2_step(TransitionState* t, int* done, bool rows)
{
  const int e = rows ? t->height : t->width;
  if (!done) {
    if (ErrorCode code = fx_private_new(t, sizeof(PairData))) return code;
    t->frame_count = transition_step_count(e, 2, 0);
    return ERR_NONE;
  }
  PairData* d = fx_private<PairData>(t);
  fx_step_begin(t);
  if (t->frame == 0) d->a = e % 2 ? e - 2 : e - 1, d->b = 0;
  if (d->b >= e) *done = 1;
  if (d->a < 0) d->a = 0;
  if (d->b > e - 1) d->b = e - 1;
  BandDraw draw{t};
  line(draw, rows, d->b);
  line(draw, rows, d->a);
  d->b += 2;
  d->a -= 2;
  fx_step_end(t);
  return draw.code;
}

}  // namespace

ErrorCode fx_revealleft_step(TransitionState* t, int* done) { return reveal_step(t, done, false, false); }
ErrorCode fx_revealright_step(TransitionState* t, int* done) { return reveal_step(t, done, false, true); }
ErrorCode fx_revealtop_step(TransitionState* t, int* done) { return reveal_step(t, done, true, false); }
ErrorCode fx_revealbottom_step(TransitionState* t, int* done) { return reveal_step(t, done, true, true); }
ErrorCode fx_vlines2_step(TransitionState* t, int* done) { return lines2_step(t, done, false); }
ErrorCode fx_hlines2_step(TransitionState* t, int* done) { return lines2_step(t, done, true); }
ErrorCode fx_hlines_step(TransitionState* t, int* done) { return lines_step(t, done, true); }
ErrorCode fx_vlines_step(TransitionState* t, int* done) { return lines_step(t, done, false); }
