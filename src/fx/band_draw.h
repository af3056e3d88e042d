// Drawing for the band and tile effects: the rectangles of a step cut to the
// picture in 64 bits before they reach the rectangle procedure (bands of a
// script's huge thickness or tiles beyond the picture draw only what lies on
// it), a plain copy of a whole picture's rectangle for the effects that move
// pictures (gates, pushes), and a step's first error.
#pragma once

#include <cstdint>

#include "fx/transition_state.h"

struct BitmapHandle;

struct BandDraw {
  TransitionState* t;
  ErrorCode code = ERR_NONE;
  // The new picture's rectangle (sx, sy, w, h) at the same place.
  void rect(int64_t sx, int64_t sy, int64_t w, int64_t h);
  // The picture's rectangle (sx, sy, w, h) without mask at (dx, dy) of the
  // changing area: the display through safe_blit, or the layer's prepared
  // pictures in real-time mode (never presented there: the step presents).
  void copy(const BitmapHandle* picture, int64_t sx, int64_t sy, int64_t w, int64_t h, int64_t dx, int64_t dy);
};

// The step's end with present_layer_box taken as box (flows present the box
// only for a visible real-time run, pushes always in real-time mode).
void band_step_end(TransitionState* t, int box);
