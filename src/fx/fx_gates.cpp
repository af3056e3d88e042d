// Gates (74-77): the old picture's halves move apart over the new one, or
// the new picture's halves close over the old one. Pushes (78-81): the new
// picture shoves the old one out. All are whole-display effects that copy
// whole pictures without their masks and seek by themselves.
#include <algorithm>

#include "fx/band_draw.h"
#include "fx/band_effects.h"
#include "fx/fx_effect.h"
#include "fx/transition_helpers.h"

namespace {

// The lines from q up to p are the gap between the two halves; it widens when the gate opens and
// narrows when it closes.
struct GateData {
  int32_t p, q;  // far and near edge
};

// Positions past the picture by a script's huge speed stay just past it.
int32_t saturate(int64_t v, int extent) { return static_cast<int32_t>(std::clamp<int64_t>(v, -1, int64_t{extent} + 1)); }

// Lines [from, from + count) of picture to line to: rows, or columns.
void lines(BandDraw& draw, bool rows, const BitmapHandle* picture, int64_t from, int64_t count, int64_t to)
{
  const TransitionState* t = draw.t;
  if (rows) draw.copy(picture, 0, from, t->width, count, 0, to);
  else draw.copy(picture, from, 0, count, t->height, to, 0);
}

// A phase-2 step draws unseen and leaves frame where it is.
void end_step(TransitionState* t, int32_t seeking)
{
  if (t->phase == FX_PHASE_SEEK) t->seeking = seeking;
  else fx_step_end(t);
}

ErrorCode open_gate(TransitionState* t, int* done, bool rows)
{
  const int e = rows ? t->height : t->width, half = e / 2, upper = e - half;
  if (!done) {
    if (ErrorCode code = fx_private_new(t, sizeof(GateData))) return code;
    GateData* g = fx_private<GateData>(t);
    const int s = transition_speed(t->speed, e, 80, 30, 200);
    t->speed = s;
    g->q = saturate(int64_t{upper} - s, e);
    g->p = saturate(int64_t{half} + s, e);
    t->frame_count = transition_step_count(g->q, s, 0);
    return ERR_NONE;
  }
  GateData* g = fx_private<GateData>(t);
  const int64_t s = t->speed;
  const int32_t seeking = t->seeking;
  bool full = t->phase == FX_PHASE_SEEK;
  if (full) {
    t->seeking = 1;
    // The edges are worked out afresh from frame, so a seek does not depend on the steps before
    // it. They move on by s after drawing, and a normal step can follow directly.
    g->q = saturate(upper - int64_t{t->frame} * s, e);
    g->p = saturate(half + int64_t{t->frame} * s, e);
  } else {
    fx_step_begin(t);
  }
  // Either edge arriving ends the run and sets both to the borders, which puts the old halves just
  // outside the picture.
  if (g->p >= e || g->q <= 0) {
    g->p = e;
    g->q = 0;
    *done = 1;
  }
  // Bit 2 of the answer makes the whole gap be drawn again from the new picture, as a seek does,
  // where a normal step adds only the two bands just uncovered.
  if (t->emulate_bgpic && (transition_refresh_pictures(t, 3) & 2)) full = true;
  BandDraw draw{t};
  const int64_t p = g->p, q = g->q;
  // The count reaches one line past the gap, onto line p; the old far half drawn later at p covers
  // it again, so that half must come last.
  if (full) lines(draw, rows, t->new_picture, q, p - q + 1, q);
  lines(draw, rows, t->old_picture, 0, half, q - half);
  if (!full) {
    lines(draw, rows, t->new_picture, q, s, q);
    lines(draw, rows, t->new_picture, p - s, s, p - s);
  }
  lines(draw, rows, t->old_picture, half, e - half, p);
  g->q = saturate(q - s, e);
  g->p = saturate(p + s, e);
  end_step(t, seeking);
  return draw.code;
}

ErrorCode close_gate(TransitionState* t, int* done, bool rows)
{
  const int e = rows ? t->height : t->width, c = e / 2, d = e - c;
  if (!done) {
    if (ErrorCode code = fx_private_new(t, sizeof(GateData))) return code;
    GateData* g = fx_private<GateData>(t);
    const int s = transition_speed(t->speed, e, 80, 30, 200);
    t->speed = s;
    g->q = saturate(s, e);
    g->p = saturate(int64_t{e} - s, e);
    t->frame_count = transition_step_count(c - s, s, 0);
    // The steps draw only the incoming halves, so in real time the layer needs the old picture
    // beneath them from the start.
    if (t->realtime) {
      BandDraw draw{t};
      lines(draw, rows, t->old_picture, 0, e, 0);
    }
    return ERR_NONE;
  }
  GateData* g = fx_private<GateData>(t);
  const int64_t s = t->speed;
  const int32_t seeking = t->seeking;
  BandDraw draw{t};
  if (t->phase == FX_PHASE_SEEK) {
    t->seeking = 1;
    // The old picture goes in first and whole, since a seek cannot rely on what earlier steps left
    // between the halves.
    lines(draw, rows, t->old_picture, 0, e, 0);
    g->q = saturate(int64_t{t->frame} * s, e);
    g->p = saturate(e - int64_t{t->frame} * s, e);
  } else {
    fx_step_begin(t);
  }
  if (d >= g->p || g->q >= c) {
    g->p = d;
    g->q = c;
  }
  const int64_t p = g->p, q = g->q;
  // Bit 1 of the answer asks for the old picture again, but only between the halves; the new
  // halves follow and cover the extra line at p.
  if (t->emulate_bgpic && (transition_refresh_pictures(t, 3) & 1)) lines(draw, rows, t->old_picture, q, p - q + 1, q);
  if (p == d && q == c) {
    *done = 1;
    lines(draw, rows, t->new_picture, 0, e, 0);
  } else {
    lines(draw, rows, t->new_picture, 0, c, q - c);
    lines(draw, rows, t->new_picture, c, d, p);
  }
  g->q = saturate(q + s, e);
  g->p = saturate(p - s, e);
  end_step(t, seeking);
  return draw.code;
}

struct PushData {
  int32_t offset;
};

}  // namespace

ErrorCode fx_hopengate_step(TransitionState* t, int* done) { return open_gate(t, done, true); }
ErrorCode fx_hclosegate_step(TransitionState* t, int* done) { return close_gate(t, done, true); }
ErrorCode fx_vopengate_step(TransitionState* t, int* done) { return open_gate(t, done, false); }
ErrorCode fx_vclosegate_step(TransitionState* t, int* done) { return close_gate(t, done, false); }

ErrorCode fx_push_step(TransitionState* t, int* done)
{
  // From here on e, the speed and the offset all refer to the axis of movement.
  const bool across = t->type <= 79;  // PUSHLEFT, PUSHRIGHT move along the width
  const int e = across ? t->width : t->height;
  if (!done) {
    if (ErrorCode code = fx_private_new(t, sizeof(PushData))) return code;
    const int s = transition_speed(t->speed, e, 40, 10, 100);
    t->speed = s;
    // The offset starts at s, so the first step already shows a band of the new picture.
    fx_private<PushData>(t)->offset = s;
    t->frame_count = transition_step_count(e - s, s, 0);
    return ERR_NONE;
  }
  PushData* d = fx_private<PushData>(t);
  const int64_t s = t->speed;
  const int32_t seeking = t->seeking;
  if (t->phase == FX_PHASE_SEEK) {
    t->seeking = 1;
    d->offset = saturate(int64_t{t->frame} * s, e);
  } else {
    fx_step_begin(t);
  }
  // The answer is not needed here because both pictures are copied whole in each step anyway.
  if (t->emulate_bgpic) transition_refresh_pictures(t, 3);
  if (d->offset >= e) {
    d->offset = e;
    *done = 1;
  }
  const int64_t o = d->offset, w = t->width, h = t->height;
  int64_t nx = 0, ny = 0, ox = 0, oy = 0;
  // The new picture stays joined to the old one's trailing edge. For type 78 with w = 100 and o =
  // 10 it lies at -90, showing its last 10 columns, and the old picture starts at 10.
  switch (t->type) {
    case 78: nx = o - w, ox = o; break;
    case 79: nx = w - o, ox = -o; break;
    case 80: ny = o - h, oy = o; break;
    default: ny = h - o, oy = -o; break;
  }
  BandDraw draw{t};
  draw.copy(t->new_picture, 0, 0, w, h, nx, ny);
  draw.copy(t->old_picture, 0, 0, w, h, ox, oy);
  // The stored offset is the next step's: a seek to frame 3 with s = 10 draws at 30 and leaves 40.
  d->offset = saturate(o + s, e);
  if (t->phase == FX_PHASE_SEEK) t->seeking = seeking;
  else band_step_end(t, t->realtime ? 1 : t->present_layer_box);
  return draw.code;
}
