// Copies of a whole picture of the changing area's size (the old or the new
// one, no mask) placed anywhere in the area, scaled copies of pictures, and
// the frame a shrinking rectangle leaves: what the effects that move, fold
// or scale whole pictures draw with.
#pragma once

#include <cstdint>

#include "base/error_codes.h"
#include "fx/transition_state.h"

struct BitmapHandle;

// The rectangle (sx, sy, width, height) of picture to (dx, dy) of the area,
// clipped to it: into the layer's prepared pictures in real-time mode (not
// presented while seeking or presenting the layer's box or drawing
// visibly), else through safe_blit onto the target with the blit flags and
// the clip region in force.
ErrorCode fx_copy_picture(TransitionState* state, const BitmapHandle* picture, int sx, int sy, int dx, int dy,
                          int width, int height);
// fx_draw_rect of the rectangle's part inside the area: a band starting left
// of or above it (a spiral's first band on a narrow area) keeps its inner
// part instead of being dropped.
ErrorCode fx_draw_inside(TransitionState* state, int x, int y, int width, int height);
// A rectangle of the changing area.
struct FxRect {
  int x, y, width, height;
};
// The strips of outer that inner (lying inside it, or empty there) leaves
// uncovered: top, left, right and bottom, any of them empty.
void fx_frame_strips(const FxRect& outer, const FxRect& inner, FxRect strips[4]);
// A rectangle of the area (not of the display) in one colour, nothing when
// empty; fx_fill_flags.
void fx_fill_area(TransitionState* state, const FxRect& r, uint32_t colour);

// A scaled copy of a rectangle of a picture with its mask and alpha (each
// only when given), freed with the record.
struct FxScaled {
  FxScaled() = default;
  FxScaled(const FxScaled&) = delete;
  FxScaled& operator=(const FxScaled&) = delete;
  ~FxScaled();
  BitmapHandle* bitmap = nullptr;
  BitmapHandle* mask = nullptr;
  BitmapHandle* alpha = nullptr;
};
// bitmap_resize without smoothing of (sx, sy, sw, sh) to dw x dh: its error.
ErrorCode fx_scale(const BitmapHandle* picture, const BitmapHandle* mask, const BitmapHandle* alpha, int sx, int sy,
                   int sw, int sh, int dw, int dh, FxScaled* out);

// transition_fill_rect's flags for a step's own fills.
int fx_fill_flags(const TransitionState* state);
// The step size: transition_speed clamped to low..high.
int fx_clamped_speed(const TransitionState* state, int extent, int d1, int d2, int d3, int low, int high);
