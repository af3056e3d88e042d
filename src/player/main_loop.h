// The main loop: the script runs on its own thread in a protected call while
// the main thread, which owns every window, waits for its inbox and the
// window system, serves GUI requests and pumps window events.
//
// One pass: the wait (SDL's, 20 ms, while a window exists; else the inbox);
// the inbox's slots in order (a GUI request is performed without the
// display-state lock; the script's end ends the loop after this pass), the
// channel notifications and the other registered flags; then, holding the
// display-state lock, the 20 ms pointer check, the window events into the
// window procedure and the per-display step; the line hook is asked to poll
// when the pass changed something; last the pass is signalled done, which
// is what the script's waits wait for (unless the pass found nothing at all:
// a wait that only ran out its 20 ms wakes nobody).
//
// With a display adapter installed the script runs on the main thread
// inside the adapter's main loop, and a second thread serves the inbox
// without pumping window events.
#pragma once

#include "base/error_codes.h"
#include "platform/inbox.h"

struct VmState;

// Runs the function on the top of vm's stack; returns the code of its
// protected call (0 normal end, ERR_USERABORT after End or a quit), or
// ERR_THREAD when the script's thread cannot start.
ErrorCode run_main_loop(VmState* vm);

// One pass (the loop runs them on its serving thread); true when the loop
// ends after it. Without pump (adapter mode) no window events are read.
bool main_loop_pass(InboxTake& take, bool pump);

// Fills the event hooks and the platform's hooks that the loop's side
// serves (the per-line poll, message ports, the quit event). Start-up.
void platform_hooks_install();
