// The effects that move, fold or scale whole pictures: slides, cards, the
// spiral and its kin (swiss, quad rectangles, splits, up-and-down), the
// turn-downs.
#pragma once

#include "base/error_codes.h"
#include "fx/transition_state.h"

ErrorCode fx_slide_step(TransitionState* state, int* done);   // 101-104
ErrorCode fx_card_step(TransitionState* state, int* done);    // 111, 112
ErrorCode fx_spiral_step(TransitionState* state, int* done);  // 105
ErrorCode fx_swiss_step(TransitionState* state, int* done);   // 106
ErrorCode fx_quadrect_step(TransitionState* state, int* done);  // 107
ErrorCode fx_split_step(TransitionState* state, int* done);   // 108, 109
ErrorCode fx_upndown_step(TransitionState* state, int* done);  // 110
ErrorCode fx_turndown_step(TransitionState* state, int* done);  // 128-131
