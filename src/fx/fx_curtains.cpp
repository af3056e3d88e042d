// Curtains (24-27) opening from the middle or closing from the edges, bars
// (28) growing first as columns then as rows of each 16-pixel cell, and
// quarters (29) wiping the four quarters at once.
#include <algorithm>

#include "fx/band_draw.h"
#include "fx/band_effects.h"
#include "fx/fx_effect.h"
#include "fx/transition_helpers.h"

namespace {

// Both positions are set by the step with frame 0, not by the setup call, which only stores the
// speed and frame_count.
struct CurtainData {
  int32_t a, b;  // open: the edges moving back and forth; close: top (left) and bottom (right)
};

// A band of s + 1 rows (columns) at position at across the picture.
void curtain_band(BandDraw& draw, bool rows, int64_t at, int s)
{
  if (rows) draw.rect(0, at, draw.t->width, int64_t{s} + 1);
  else draw.rect(at, 0, int64_t{s} + 1, draw.t->height);
}

// Opens from the middle line: rows for HOPENCURTAIN, columns for VOPEN.
ErrorCode open_step(TransitionState* t, int* done, bool rows)
{
  const int e = rows ? t->height : t->width;
  if (!done) {
    if (ErrorCode code = fx_private_new(t, sizeof(CurtainData))) return code;
    const int s = std::min(transition_speed(t->speed, e, 140, 60, 320), e / 4);
    t->speed = s;
    // The way the lower band's start travels, from e / 2 - 1 to its last place e - s - 1. 100
    // lines with s = 4 give 95 - 49 = 46, covered in strides of 5.
    t->frame_count = transition_step_count(e - (e / 2 - 1) - s - 1, s + 1, 0);
    return ERR_NONE;
  }
  CurtainData* d = fx_private<CurtainData>(t);  // a: upper (left) edge, b: lower (right)
  const int s = t->speed;
  fx_step_begin(t);
  if (t->frame == 0) d->a = e / 2, d->b = e / 2 - 1;
  if (d->b >= e - s - 1) {
    d->b = e - s - 1;
    *done = 1;
  }
  if (d->a - s < 0) d->a = s;
  BandDraw draw{t};
  curtain_band(draw, rows, d->b, s);
  curtain_band(draw, rows, int64_t{d->a} - s, s);
  d->a -= s + 1;
  d->b += s + 1;
  fx_step_end(t);
  return draw.code;
}

ErrorCode close_step(TransitionState* t, int* done, bool rows)
{
  const int e = rows ? t->height : t->width;
  if (!done) {
    if (ErrorCode code = fx_private_new(t, sizeof(CurtainData))) return code;
    int s = transition_speed(t->speed, e, 140, 60, 320);
    // A speed above half the extent falls back to 1, that is bands of two lines, instead of
    // closing in one step.
    if (s > e / 2) s = 1;
    t->speed = s;
    t->frame_count = transition_step_count(e / 2, s + 1, 0);
    return ERR_NONE;
  }
  CurtainData* d = fx_private<CurtainData>(t);
  const int s = t->speed;
  fx_step_begin(t);
  if (t->frame == 0) d->a = 0, d->b = e - 1;
  // Only a is stopped at the middle. With e = 100 and s = 6 the last step cuts a from 56 to 50
  // while b is 43, where the upper band has already drawn.
  if (d->a >= e / 2) {
    d->a = e / 2;
    *done = 1;
  }
  BandDraw draw{t};
  curtain_band(draw, rows, d->a, s);
  curtain_band(draw, rows, int64_t{d->b} - s, s);
  d->a += s + 1;
  d->b -= s + 1;
  fx_step_end(t);
  return draw.code;
}

struct CounterData {
  int32_t c;
};

struct QuartersData {
  int32_t qw, qh, p, ow;
};

}  // namespace

ErrorCode fx_vopencurtain_step(TransitionState* t, int* done) { return open_step(t, done, false); }
ErrorCode fx_vclosecurtain_step(TransitionState* t, int* done) { return close_step(t, done, false); }
ErrorCode fx_hopencurtain_step(TransitionState* t, int* done) { return open_step(t, done, true); }
ErrorCode fx_hclosecurtain_step(TransitionState* t, int* done) { return close_step(t, done, true); }

ErrorCode fx_bars_step(TransitionState* t, int* done)
{
  if (!done) {
    if (ErrorCode code = fx_private_new(t, sizeof(CounterData))) return code;
    // The cap makes 9 the longest stride, so the fastest run still takes four steps, with c at 0,
    // 9, 18 and 23.
    const int s = std::min(transition_speed(t->speed, 16, 16, 8, 40), 8);
    t->speed = s;
    t->frame_count = transition_step_count(23, s + 1, 0);
    return ERR_NONE;
  }
  CounterData* d = fx_private<CounterData>(t);
  const int w = t->width, h = t->height;
  fx_step_begin(t);
  if (t->frame == 0) d->c = 0;
  if (d->c >= 23) {
    d->c = 23;
    *done = 1;
  }
  BandDraw draw{t};
  // One counter drives both stages: c from 0 to 8 gives columns 1 to 9 pixels wide, c from 9 to 23
  // gives rows 2 to 16 high. At 23 the rows fill their cells, so the last step leaves the whole
  // picture drawn.
  if (d->c <= 8) {
    for (int i = 0; i < w / 16; i++) draw.rect(16 * i, 0, d->c + 1, h);
    // The rest beyond the last full cell does not grow but is drawn whole; a width of 100 has six
    // cells and 4 columns from 96.
    if (w % 16) draw.rect(16 * (w / 16), 0, w % 16, h);
  } else {
    for (int i = 0; i < h / 16; i++) draw.rect(0, 16 * i, w, d->c - 7);
    if (h % 16) draw.rect(0, 16 * (h / 16), w, h % 16);
  }
  d->c += t->speed + 1;
  fx_step_end(t);
  return draw.code;
}

ErrorCode fx_quarters_step(TransitionState* t, int* done)
{
  const int w = t->width, h = t->height;
  if (!done) {
    if (ErrorCode code = fx_private_new(t, sizeof(QuartersData))) return code;
    QuartersData* d = fx_private<QuartersData>(t);
    d->qw = w / 2;
    d->qh = h / 2;
    d->ow = w % 2;
    // The cap of h / 4 keeps the last position g from falling below 0 on low pictures.
    const int s = std::min(transition_speed(t->speed, w, 70, 30, 200), h / 4);
    t->speed = s;
    t->frame_count = transition_step_count(h - h / 2 - s - 1, s + 1, 0);
    return ERR_NONE;
  }
  QuartersData* d = fx_private<QuartersData>(t);
  const int s = t->speed;
  fx_step_begin(t);
  if (t->frame == 0) d->p = 0;
  const int g = h - d->qh - s - 1;
  if (d->p >= g) {
    d->p = g;
    *done = 1;
  }
  BandDraw draw{t};
  // The right quarters mirror the left ones and rise while those fall. With h = 100 and s = 4 the
  // left bands start at 0 and 50, the right ones at 45 and 95; at p = g = 45 they have changed
  // places.
  const int64_t band = int64_t{s} + 1, rising_middle = int64_t{h} - d->p - d->qh - s - 1,
                rising_bottom = int64_t{h} - d->p - s - 1;
  draw.rect(0, d->p, d->qw, band);
  draw.rect(0, int64_t{d->p} + d->qh, d->qw, band);
  draw.rect(d->qw, rising_middle, d->qw, band);
  draw.rect(d->qw, rising_bottom, d->qw, band);
  // Two quarters of w / 2 leave the last column of an odd width uncovered, so it rises with the
  // right side.
  if (d->ow) {
    draw.rect(2 * d->qw, rising_middle, 1, band);
    draw.rect(2 * d->qw, rising_bottom, 1, band);
  }
  d->p += s + 1;
  fx_step_end(t);
  return draw.code;
}
