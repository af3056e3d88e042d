// The effects that reveal the new picture in bands and tiles: stripes,
// blinds, curtains, bars, quarters, reveals, lines, growing and shrinking
// rectangles (types 0-46 and 88-96), and flows, gates, pushes, the puzzle
// and the diagonal (70-83). Each is a TransitionEffect step (done NULL in
// phase 0); the ones sharing a step tell their types apart by state->type.
#pragma once

#include "fx/transition_state.h"

ErrorCode fx_hstripes_step(TransitionState* state, int* done);   // 0-6
ErrorCode fx_vstripes_step(TransitionState* state, int* done);   // 7-13
ErrorCode fx_hblinds_step(TransitionState* state, int* done);    // 14-18
ErrorCode fx_vblinds_step(TransitionState* state, int* done);    // 19-23
ErrorCode fx_vopencurtain_step(TransitionState* state, int* done);   // 24
ErrorCode fx_vclosecurtain_step(TransitionState* state, int* done);  // 25
ErrorCode fx_hopencurtain_step(TransitionState* state, int* done);   // 26
ErrorCode fx_hclosecurtain_step(TransitionState* state, int* done);  // 27
ErrorCode fx_bars_step(TransitionState* state, int* done);       // 28
ErrorCode fx_quarters_step(TransitionState* state, int* done);   // 29

ErrorCode fx_revealleft_step(TransitionState* state, int* done);    // 30
ErrorCode fx_revealright_step(TransitionState* state, int* done);   // 31
ErrorCode fx_revealtop_step(TransitionState* state, int* done);     // 32
ErrorCode fx_revealbottom_step(TransitionState* state, int* done);  // 33
ErrorCode fx_vlines2_step(TransitionState* state, int* done);       // 34
ErrorCode fx_hlines2_step(TransitionState* state, int* done);       // 35
ErrorCode fx_hlines_step(TransitionState* state, int* done);        // 36
ErrorCode fx_vlines_step(TransitionState* state, int* done);        // 37
ErrorCode fx_rect_step(TransitionState* state, int* done);          // 38-46
ErrorCode fx_rectback_step(TransitionState* state, int* done);      // 88-96

ErrorCode fx_flow_top_step(TransitionState* state, int* done);      // 70
ErrorCode fx_flow_bottom_step(TransitionState* state, int* done);   // 71
ErrorCode fx_flow_left_step(TransitionState* state, int* done);     // 72
ErrorCode fx_flow_right_step(TransitionState* state, int* done);    // 73
void fx_flow_free(TransitionState* state, int completed);
ErrorCode fx_hopengate_step(TransitionState* state, int* done);     // 74
ErrorCode fx_hclosegate_step(TransitionState* state, int* done);    // 75
ErrorCode fx_vopengate_step(TransitionState* state, int* done);     // 76
ErrorCode fx_vclosegate_step(TransitionState* state, int* done);    // 77
ErrorCode fx_push_step(TransitionState* state, int* done);          // 78-81
ErrorCode fx_puzzle_step(TransitionState* state, int* done);        // 82
void fx_puzzle_free(TransitionState* state, int completed);
ErrorCode fx_diagonal_step(TransitionState* state, int* done);      // 83
