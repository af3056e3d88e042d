// What the per-pixel and shape effects share around their drawing: the
// frame of a step (a step that only changes a layer's alpha plane presents
// the layer's box itself), the opaque base alpha plane a fading layer is
// scaled from, and work bitmaps of the changing rectangle's size.
#pragma once

#include "base/error_codes.h"
#include "fx/transition_state.h"

struct BitmapHandle;

// The step's presentation: in real-time mode the layer's box unless seeking
// (fx_step_end presents the rest); then frame + 1 in phase 1 (a seek in
// phase 2 keeps its frame).
void fx_finish_step(TransitionState* state);
// A new alpha plane of the rectangle's size, opaque where the new picture
// shows (its mask or alpha, else everywhere); NULL when it cannot be had.
BitmapHandle* fx_opaque_alpha_new(const TransitionState* state);
// A work bitmap of the rectangle's size into *out: ERR_BITMAP.
ErrorCode fx_work_bitmap_new(const TransitionState* state, BitmapHandle** out);
// The step's amount from the previous one: frame x step when seeking
// (phase 2), else previous + step; kept below INT32_MAX.
int fx_advance(const TransitionState* state, int previous, int step);
