// Asynchronous transitions: the AsyncDraw object's callbacks (one step per
// AsyncDrawFrame, the finish, the release, the layer events) and seeking to
// a step.
#pragma once

#include "base/error_codes.h"
#include "fx/transition_state.h"

// One frame: with BGPic emulation a changed emulation picture is taken
// again first; in real-time mode the layer's current position is followed.
ErrorCode transition_async_step(TransitionState* state, int* done);
// The state after n steps: at once for the effects that seek by
// themselves, else replayed from the start without presenting (or, at the
// current step without rebuild, rebuilt from the progress planes).
ErrorCode transition_seek(TransitionState* state, int n, int rebuild);
// The AsyncDraw event codes 0..8.
int transition_async_event(int code, void* argument, TransitionState* state);

// The callbacks registered with the object (user is the state).
ErrorCode transition_async_draw_step(void* user, int* finished);
void transition_async_finish(void* user, int completed);
void transition_async_free(void* user, int finished);
int transition_async_event_callback(int code, void* argument, void* user);
