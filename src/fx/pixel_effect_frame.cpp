/*
 * Allocates the bitmaps an effect needs at setup, then brackets its steps: fx_advance gives the
 * amount to draw, and fx_finish_step closes the step after drawing.
 */
#include "fx/pixel_effect_frame.h"

#include <algorithm>
#include <cstdint>

#include "fx/fx_effect.h"
#include "fx/transition_helpers.h"
#include "pixel/bitmap/bitmap_handle.h"

void fx_finish_step(TransitionState* t)
{
  if (t->realtime && !t->seeking && !t->present_layer_box && !t->draw_visible) {
    const PreparedTriple prepared = transition_prepared(t);
    if (prepared.bitmap)
      transition_present_layer_rect(t, prepared.bitmap, 0, 0, t->x, t->y, t->width, t->height, t->width, t->height,
                                    prepared.mask, prepared.alpha, FXP_SCALED_TOO);
  }
  // Saved because fx_step_end may move the frame on, while a seek must keep the frame that
  // fx_advance multiplies.
  const int frame = t->frame;
  fx_step_end(t);
  if (t->phase == FX_PHASE_SEEK) t->frame = frame;
}

BitmapHandle* fx_opaque_alpha_new(const TransitionState* t)
{
  BitmapHandle* alpha = alpha_plane_new(t->width, t->height, 1, nullptr, 0);
  if (alpha) transition_fill_opaque(alpha, t->new_mask, t->new_alpha, t->width, t->height);
  return alpha;
}

// On failure *out is overwritten with null, so it must not hold a bitmap still needed.
ErrorCode fx_work_bitmap_new(const TransitionState* t, BitmapHandle** out)
{
  *out = bitmap_new(t->width, t->height, 0, nullptr);
  return *out ? ERR_NONE : ERR_BITMAP;
}

int fx_advance(const TransitionState* t, int previous, int step)
{
  // Computed in 64 bits so nothing overflows before the clamp; seeking to frame 10 with step 8
  // gives 80, whatever previous was.
  const int64_t v = t->phase == FX_PHASE_SEEK ? int64_t{t->frame} * step : int64_t{previous} + step;
  return static_cast<int>(std::clamp<int64_t>(v, 0, INT32_MAX - 1));
}
