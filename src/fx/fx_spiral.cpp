// Spiral: bands of the new picture run clockwise and inward along the lines
// of a 7 x 6 grid, one band a step, in twelve segments. Phase 0 counts the
// steps with a dry run of the same walk.
#include <cstdint>

#include "fx/fx_effect.h"
#include "fx/fx_picture_copy.h"
#include "fx/move_effects.h"
#include "fx/transition_helpers.h"

namespace {

struct SpiralData {
  int32_t moving;
  int32_t segment;  // 0..11
  int32_t fixed_x, fixed_y;
  int32_t column_widths[7];
  int32_t row_heights[6];
  int32_t counting;
};

struct Segment {
  bool column;  // runs down or up along x = fixed, else along y = fixed
  int fixed, direction, start, end;
};

Segment segment_of(const SpiralData& d, int k, int w, int h, int s)
{
  const int32_t* c = d.column_widths;
  const int32_t* r = d.row_heights;
  switch (k) {
    case 0: return {true, w - c[6], 1, 0, h - 1};
    case 1: return {false, h - r[5], -1, w - c[6] - s, 0};
    case 2: return {true, 0, -1, h - r[5] - s, 0};
    case 3: return {false, 0, 1, c[0], w - c[6]};
    case 4: return {true, w - c[6] - c[5], 1, r[0], h - r[5]};
    case 5: return {false, h - r[5] - r[4], -1, w - c[6] - c[5] - s, c[0]};
    case 6: return {true, c[0], -1, h - r[5] - r[4] - s, r[0]};
    case 7: return {false, r[0], 1, c[0] + c[1], w - c[6] - c[5]};
    case 8: return {true, w - c[6] - c[5] - c[4], 1, r[0] + r[1], h - r[5] - r[4]};
    case 9: return {false, r[0] + r[1] + r[2], -1, w - c[6] - c[5] - c[4] - s, c[0] + c[1]};
    case 10: return {true, c[0] + c[1], -1, r[0] + r[1] + r[2] - s, r[0] + r[1]};
    default: return {false, r[0] + r[1], 1, c[0] + c[1] + c[2], w - c[6] - c[5] - c[4]};
  }
}

void start_segment(SpiralData* d, int k, int w, int h, int s)
{
  const Segment g = segment_of(*d, k, w, h, s);
  d->segment = k;
  d->moving = g.start;
  d->fixed_x = g.column ? g.fixed : 0;
  d->fixed_y = g.column ? 0 : g.fixed;
}

}  // namespace

ErrorCode fx_spiral_step(TransitionState* t, int* done)
{
  const int w = t->width, h = t->height;
  if (t->phase == FX_PHASE_SETUP) {
    if (ErrorCode code = fx_private_new(t, sizeof(SpiralData))) return code;
    const int given = t->speed == -3 ? 5 : t->speed == -2 ? 15 : t->speed == -1 ? 10 : t->speed;
    t->speed = given < 1 ? 1 : given > 30 ? 30 : given;
    SpiralData* d = fx_private<SpiralData>(t);
    for (int32_t& c : d->column_widths) c = w / 7 + 1;
    for (int32_t& r : d->row_heights) r = h / 6 + 1;
    // The dry run: the walk without drawing, counting its steps.
    d->counting = 1;
    t->phase = FX_PHASE_STEP;
    t->frame = 0;
    for (int finished = 0; !finished;) fx_spiral_step(t, &finished);
    t->frame_count = t->frame;
    t->phase = FX_PHASE_SETUP;
    t->frame = 0;
    d->counting = 0;
    start_segment(d, 0, w, h, t->speed);
    return ERR_NONE;
  }
  SpiralData* d = fx_private<SpiralData>(t);
  const int s = t->speed;
  if (t->frame == 0) start_segment(d, 0, w, h, s);
  const Segment g = segment_of(*d, d->segment, w, h, s);
  ErrorCode code = ERR_NONE;
  if (!d->counting) {
    fx_step_begin(t);
    const int band = g.column ? d->column_widths[0] : d->row_heights[0];
    code = g.column ? fx_draw_inside(t, g.fixed, d->moving, band, s) : fx_draw_inside(t, d->moving, g.fixed, s, band);
  }
  if (d->moving == g.end) {
    if (d->segment == 11) {
      if (done) *done = 1;
    } else {
      start_segment(d, d->segment + 1, w, h, s);
    }
  } else {
    // Clamped by the direction: a segment starting past its end draws at its
    // start, then at its end (an equality test never ended on small areas).
    const int next = d->moving + g.direction * s;
    d->moving = g.direction > 0 ? (next >= g.end ? g.end : next) : (next <= g.end ? g.end : next);
  }
  if (d->counting)
    t->frame++;
  else
    fx_step_end(t);
  return code;
}
