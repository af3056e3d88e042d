// What every effect's step function is built from: the frame of a step
// (begin, end), the one rectangle procedure that puts a rectangle of the new
// picture where the transition draws, the private data of phase 0, and the
// composition of a rectangle over the old picture (roll, dissolve, masked
// shapes).
//
// A step function of an effect family reads:
//   phase 0: fx_private_new, resolve speed and parameter, set frame_count;
//   phase 1: fx_step_begin; fx_draw_rect for each rectangle of step
//            `frame`; fx_step_end; *done = 1 on the last step;
//   phase 2 (only the families that seek by themselves): the state after
//            `frame` steps at once.
#pragma once

#include <cstddef>

#include "base/error_codes.h"
#include "fx/transition_state.h"

struct BitmapHandle;

// The layer takes part in composition (hidden and pending cleared).
void fx_step_begin(TransitionState* state);
// The step's presentation (unless seeking): the layer's whole box, the whole
// scaled work buffer, or the changed rectangle of the visible buffer; then
// frame + 1.
void fx_step_end(TransitionState* state);
// The rectangle (sx, sy, w, h) of the new picture: into the layer's
// prepared pictures in real-time mode (cleared there when reversed), else
// through safe_blit at (x + sx, y + sy) on the target with the blit flags,
// mask, alpha and the clip region in force. Returns safe_blit's error.
ErrorCode fx_draw_rect(TransitionState* state, int sx, int sy, int w, int h);
// The display path of fx_draw_rect for any picture (a work bitmap, a scaled
// copy) with its mask or alpha: its (sx, sy, w, h) to (dx, dy) of the
// changing rectangle.
ErrorCode fx_draw_picture(TransitionState* state, const BitmapHandle* picture, const BitmapHandle* mask,
                          const BitmapHandle* alpha, int sx, int sy, int dx, int dy, int w, int h);
// Phase 0: zeroed private data of bytes (ERR_MEM).
ErrorCode fx_private_new(TransitionState* state, size_t bytes);
template <typename T>
T* fx_private(TransitionState* state)
{
  return static_cast<T*>(state->private_data);
}

// A rectangle of picture (with mask and alpha) over the old picture: in
// real-time mode straight into the layer at (dx - x, dy - y) with
// layer_flags (plus no-present while seeking or drawing visibly); else the
// old picture's same rectangle into work at (0, 0), picture over it, and
// work's (0, 0, width, height) to (dx, dy) with the blit flags.
ErrorCode fx_roll_compose(TransitionState* state, const BitmapHandle* picture, int sx, int sy, int dx, int dy,
                          int width, int height, int layer_flags, const BitmapHandle* old_picture,
                          const BitmapHandle* mask, BitmapHandle* work, const BitmapHandle* alpha);
