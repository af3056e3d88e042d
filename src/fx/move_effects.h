// The effects that move, fold or scale whole pictures: slides, cards, the
// spiral and its kin (swiss, quad rectangles, splits, up-and-down), the
// turn-downs, the scrolls, the rolls and wallpapers, the strange pushes.
#pragma once

#include "base/error_codes.h"
#include "fx/transition_state.h"

struct BitmapHandle;
struct RollJob;

ErrorCode fx_slide_step(TransitionState* state, int* done);   // 101-104
ErrorCode fx_card_step(TransitionState* state, int* done);    // 111, 112
ErrorCode fx_spiral_step(TransitionState* state, int* done);  // 105
ErrorCode fx_swiss_step(TransitionState* state, int* done);   // 106
ErrorCode fx_quadrect_step(TransitionState* state, int* done);  // 107
ErrorCode fx_split_step(TransitionState* state, int* done);   // 108, 109
ErrorCode fx_upndown_step(TransitionState* state, int* done);  // 110
ErrorCode fx_turndown_step(TransitionState* state, int* done);  // 128-131
ErrorCode fx_scroll_step(TransitionState* state, int* done);  // 47-54
void fx_scroll_free(TransitionState* state, int completed);
ErrorCode fx_strangepush_step(TransitionState* state, int* done);  // 99, 100
void fx_strangepush_free(TransitionState* state, int completed);
// Planes A and B from the new mask (all set without one) or alpha: A passes
// only the odd rows, B only the even ones (ERR_ALLOCMASK, ERR_ALLOCALPHA).
ErrorCode fx_strangepush_planes(TransitionState* state);
ErrorCode fx_roll_step(TransitionState* state, int* done);  // 84-87
void fx_roll_free(TransitionState* state, int completed);
// The roll kernel at job->position over the locked new picture and roll
// bitmap (with the masks or the alpha planes given); when a lock gives no
// pixels the kernel does not run and the job keeps its last results.
void fx_roll_strip(const BitmapHandle* picture, BitmapHandle* roll, RollJob* job, const BitmapHandle* mask,
                   BitmapHandle* roll_mask, const BitmapHandle* alpha, BitmapHandle* roll_alpha);
