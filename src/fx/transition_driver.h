// The transition driver: one run of an effect that changes a rectangle of
// the current display from what it shows to a new picture, one step per
// display frame, inside the command, or step by step through an
// asynchronous drawing object.
#pragma once

#include "base/error_codes.h"
#include "fx/transition_state.h"

// 1 while the frame loop of a whole-picture transition runs: the layer and
// display code then leave the display's layers out of its redraws.
extern int bgpic_transition_running;
int transition_running_flag();

// Runs the transition the block asks for (the block is copied; only its
// restart field is written back). 0 when done, 1 when an asynchronous
// transition pushed its object, else an ErrorCode.
int run_transition(TransitionState* block);
// Ends the visible change: the layer restored, shown, hidden or removed.
void transition_finish(TransitionState* state, int completed);
// Releases everything the transition holds, then the state.
void transition_free(TransitionState* state, int completed);

// Tests: called after each step, synchronous or asynchronous.
using TransitionFrameHook = void (*)(TransitionState* state, void* user);
void transition_set_frame_hook(TransitionFrameHook hook, void* user);
void transition_call_frame_hook(TransitionState* state);
