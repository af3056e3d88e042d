// The effects that scale whole pictures anew each step: the stretches (the
// new picture grows from an edge or the centre line), the zooms (it grows
// keeping the area's aspect, from a corner, an edge or the centre), zoom in
// and zoom out (the old picture shrinks to a point or is magnified away,
// then the new one does the reverse).
#pragma once

#include "base/error_codes.h"
#include "fx/transition_state.h"

ErrorCode fx_stretch_step(TransitionState* state, int* done);  // 55-69
// The growing (or, reversed, shrinking) edge after n steps.
int fx_stretch_position(const TransitionState* state, int n);
// The edge value at which the effect ends.
int fx_stretch_end(const TransitionState* state);

ErrorCode fx_zoominout_step(TransitionState* state, int* done);  // 118, 119
