// The effects that change every pixel of the changing rectangle a little at
// each step (crossfade, fade, blend, water, strudel, dissolve) and those
// that scale, pixelate or grow a shape (crush, flip coin, pixel zoom, clock
// wipe, sun, star): the step and free functions of their families, which
// tell their types apart by state->type.
#pragma once

#include "fx/transition_state.h"

// 115-117: crossfade, fade and blend.
ErrorCode fade_family_step(TransitionState* state, int* done);
void fade_family_release(TransitionState* state, int completed);

// 139: dissolve.
ErrorCode dissolve_step(TransitionState* state, int* done);
void dissolve_release(TransitionState* state, int completed);

// 120-127: crush and flip coin.
ErrorCode scale_family_step(TransitionState* state, int* done);

// 132-133: pixel zoom.
ErrorCode pixel_zoom_step(TransitionState* state, int* done);
void pixel_zoom_release(TransitionState* state, int completed);

// 134-138: water ripples and the strudel (swirl).
ErrorCode ripple_family_step(TransitionState* state, int* done);
void ripple_family_release(TransitionState* state, int completed);

// 97, 98 and 114: clock wipe, star and sun (a growing mask).
ErrorCode shape_family_step(TransitionState* state, int* done);
void shape_family_release(TransitionState* state, int completed);
