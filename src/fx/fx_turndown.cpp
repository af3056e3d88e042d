// Turn-downs: each half of the picture turns over like a page. In the first
// half of the run the new picture's half is squeezed in from the outer edge
// while the old one's is squeezed towards the middle; in the second the new
// picture's other half unfolds from the middle. Every piece is scaled by
// bitmap_resize (not smooth), drawn without mask and freed at once.
#include <cstdint>

#include "fx/fx_effect.h"
#include "fx/fx_picture_copy.h"
#include "fx/move_effects.h"
#include "fx/transition_helpers.h"

namespace {

enum : int { TURNDOWNTOP = 128, TURNDOWNBOTTOM, TURNDOWNLEFT, TURNDOWNRIGHT };

struct TurnDownData {
  int32_t position;
};

// A band of picture across the fold axis: rows [from, from + count) (or
// columns) scaled to size rows (columns) at offset to. A size of 0 or less
// draws nothing.
ErrorCode scaled_piece(TransitionState* t, const BitmapHandle* picture, bool rows, int from, int count, int size,
                       int to)
{
  const int w = t->width, h = t->height;
  const int extent = rows ? h : w;
  if (to < 0) {
    size += to;
    to = 0;
  }
  if (to + size > extent) size = extent - to;
  if (size <= 0 || count <= 0) return ERR_NONE;
  FxScaled piece;
  const ErrorCode code = rows ? fx_scale(picture, nullptr, nullptr, 0, from, w, count, w, size, &piece)
                              : fx_scale(picture, nullptr, nullptr, from, 0, count, h, size, h, &piece);
  if (code) return code;
  return rows ? fx_copy_picture(t, piece.bitmap, 0, 0, 0, to, w, size)
              : fx_copy_picture(t, piece.bitmap, 0, 0, to, 0, size, h);
}

}  // namespace

ErrorCode fx_turndown_step(TransitionState* t, int* done)
{
  const int w = t->width, h = t->height;
  const bool rows = t->type == TURNDOWNTOP || t->type == TURNDOWNBOTTOM;
  const int extent = rows ? h : w, half = extent / 2, odd = extent % 2;
  if (t->phase == FX_PHASE_SETUP) {
    if (ErrorCode code = fx_private_new(t, sizeof(TurnDownData))) return code;
    t->speed = transition_speed(t->speed, extent, 60, 30, 120);
    t->frame_count = transition_step_count(extent - t->speed, t->speed, 0);
    // Step k shows position k s, as a seek to k does.
    fx_private<TurnDownData>(t)->position = t->speed;
    if (t->realtime) return fx_copy_picture(t, t->old_picture, 0, 0, 0, 0, w, h);
    return ERR_NONE;
  }
  TurnDownData* d = fx_private<TurnDownData>(t);
  const int s = t->speed;
  fx_step_begin(t);
  ErrorCode code = ERR_NONE;
  const BitmapHandle *fresh = t->new_picture, *old = t->old_picture;
  const bool outer_first = t->type == TURNDOWNTOP || t->type == TURNDOWNLEFT;
  if (t->phase == FX_PHASE_SEEK) {
    d->position = static_cast<int32_t>(int64_t{t->frame} * s < extent ? t->frame * s : extent);
    // The still half is the old picture's until the new one unfolds over it;
    // past the middle the new half stands as the first half left it. (The
    // whole new picture here would show its unfolding half too early.)
    code = fx_copy_picture(t, old, 0, 0, 0, 0, w, h);
    if (!code && d->position > half)
      code = outer_first ? scaled_piece(t, fresh, rows, 0, half, half, 0)
                         : scaled_piece(t, fresh, rows, half, half, half, extent - half);
  }
  int p = d->position;
  const bool last = p >= extent;
  if (last) p = extent;
  if (t->emulate_bgpic) transition_refresh_pictures(t, 3);
  if (!code && p <= half) {
    const int n = int64_t{p} + s > half ? half : p;
    if (outer_first) {
      code = scaled_piece(t, fresh, rows, 0, half, n, 0);
      if (!code) code = scaled_piece(t, old, rows, 0, half, half - n, n);
    } else {
      code = scaled_piece(t, fresh, rows, half, half, n, extent - n);
      if (!code) code = scaled_piece(t, old, rows, half, half, half - n, half);
    }
  } else if (!code) {
    code = outer_first ? scaled_piece(t, fresh, rows, half, extent - half, p - half, half)
                       : scaled_piece(t, fresh, rows, 0, half + odd, p - half, extent - p + odd);
  }
  if (last) {
    if (!code) code = fx_copy_picture(t, fresh, 0, 0, 0, 0, w, h);
    if (done) *done = 1;
  }
  d->position = int64_t{p} + s > extent ? extent : p + s;
  if (t->phase == FX_PHASE_STEP) fx_step_end(t);
  return code;
}
