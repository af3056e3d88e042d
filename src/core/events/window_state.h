// Between the window procedure and the script: the main loop's per-display
// step turns what the window procedure recorded in a display's DisplayWindow
// (platform/display_window.h) into quit requests and size and move events;
// the script thread's per-line poll copies the rest into the EventDisplay.
// Both hold the display-state lock while they read or write a DisplayWindow.
#pragma once

#include <cstdint>

#include "base/error_codes.h"

struct VmState;
struct EventDisplay;

// A cleared DisplayWindow for the display (ERR_MEM); free it with the display.
ErrorCode window_record_create(VmState* s, EventDisplay* d);
void window_record_free(EventDisplay* d);

// Main thread, display-state lock held, once per pass for every display with
// a window: the pointer-moved bit (when the pointer moved in this pass and
// the window has the focus), quit requests from the left button, Escape,
// Ctrl+C and a close without handler (the quit options decide), a settled
// size (RAW_SIZE) and a move (RAW_MOVE). Close, Escape, Ctrl+C and move are
// cleared: a key press counts in the pass that saw it only. 1 when the
// display has something for the per-line poll.
int display_window_step(EventDisplay* d, int pointer_moved);
// The step for every display of the list; 1 when any had something.
int display_window_steps(int pointer_moved);

// What a move or size event reports of the display, read under the
// display-state lock: the position or size the window procedure recorded
// last when the per-line poll has not copied it yet, else the display's own.
// The event may be handled before the poll that follows its post, and its
// handler sees where the window went however soon it runs.
void display_reported_position(EventDisplay* d, int32_t* x, int32_t* y);
void display_reported_size(EventDisplay* d, int32_t* width, int32_t* height);

// The per-line poll (EventHooks::sync_display_window_state), on the script
// thread: under the display-state lock it copies every display's buttons
// and, by pending bit, activation, window state, pointer movement, position,
// size and key tables; it places a window again, switches a mode and applies
// a settled size with the lock released (those go through the main thread).
// Then it runs the poll steps (poll_step_add), then takes a quit request
// (the window's or the terminal's) as the stop flag. 1 when the script must
// stop: *code is the failure, untouched for a quit.
int sync_display_window_state(VmState* s, ErrorCode* code);
