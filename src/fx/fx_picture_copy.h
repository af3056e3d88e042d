// Copies of a whole picture of the changing area's size (the old or the new
// one, no mask) placed anywhere in the area: what the effects that move or
// fold whole pictures draw with.
#pragma once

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
// transition_fill_rect's flags for a step's own fills.
int fx_fill_flags(const TransitionState* state);
// The step size: transition_speed clamped to low..high.
int fx_clamped_speed(const TransitionState* state, int extent, int d1, int d2, int d3, int low, int high);
