// The hook that runs at every new script line, and the quit requests it turns
// into the stop flag.
//
// line_hook_install sets the hook on request (VM_MASK_ON_REQUEST): while
// nothing changed on the window side the interpreter traces no lines and the
// hook does not run at all; line_hook_mark_pending() requests it, and it takes
// the request before it polls. Set as an ordinary line hook it costs one
// relaxed atomic load per line while nothing changed. Whoever changes window-side
// state (pointer, buttons, keys, geometry, the display list) or posts to the
// event queue calls line_hook_mark_pending() after the change; the next new
// line then runs the per-line poll once: the window state is copied under the
// display-state lock (poll_system_events, flags 0) and a pending quit request
// becomes the stop flag, so that the hook's caller raises ERR_USERABORT.
#pragma once

#include "base/error_codes.h"

struct VmState;
struct VmDebugInfo;

// The hook itself (line events only, count 0).
void line_hook(VmState* s, VmDebugInfo* ar, int* error);

// Installs line_hook on the machine and starts the Ctrl+C watch (honouring
// CtrlCQuit). A display adapter is asked at every line, as it pumps its own
// events there. The first line after it polls once.
void line_hook_install(VmState* s);
// Stops the Ctrl+C watch (SIGINT has its old action again) and forgets every
// pending request. Shutdown, before the main loop's events go away.
void line_hook_shutdown();

// Any thread, no lock taken: the next new line polls.
void line_hook_mark_pending();
// Polls at every new line (with a display adapter) or only when marked.
void line_hook_poll_every_line(int on);

// The line-hook switch of DisableLineHook (1) and EnableLineHook (0): while it
// is set new lines poll nothing (no window-state copy, no quit check); what
// is pending waits for the switch to clear or for the next wait's poll.
void line_hook_set_disabled(int on);
int line_hook_disabled();

// The per-line poll that the hook runs: 1 when the script must stop, with the
// failure in *code (0 for a quit, the stop flag is then set).
int line_poll(VmState* s, ErrorCode* code);

// A quit request (Ctrl+C in the terminal): the script stops at its next poll.
// Any thread, lock-free; it also wakes the main loop so that waits poll.
void quit_request_post();
// Takes the pending request: 1 when there was one.
int quit_request_take();
// The window-state poll of runs without a window floor: a pending quit
// request becomes the stop flag (1), else 1 only while the stop flag is set.
// A window floor that installs its own sync_display_window_state entry takes
// the request there the same way.
int quit_request_sync(VmState* s, ErrorCode* code);
