/*
 * Lets a plug-in that runs its own loop drive the player's events: a call tests the shutdown state
 * first, then polls or waits for platform events, and the flags decide whether queued handlers run
 * through events_run_pending.
 */
#include "plugins/event_slots.h"

#include "core/applet/applet_state.h"
#include "core/events/event_dispatcher.h"
#include "display/display_frame_queue.h"

namespace {

bool shutting_down() { return run_state().shutting_down; }

}  // namespace

ErrorCode api_check_events(VmState* vm, int flags, int* stop)
{
  // Cleared before the shutdown test, so the early return leaves the caller a defined 0.
  if (stop) *stop = 0;
  if (shutting_down()) return ERR_NONE;
  ErrorCode code = ERR_NONE;
  const int must_stop = poll_system_events(vm, flags, &code);
  if (stop) *stop = must_stop;
  if (!code && !must_stop && (flags & 0x10)) return events_run_pending(vm);
  return code;
}

ErrorCode events_run_pending(VmState* vm)
{
  if (shutting_down()) return ERR_NONE;
  for (;;) {
    // Preset to 1, so a pass that leaves done untouched ends the loop.
    int done = 1;
    const int r = events_run(vm, 0, 1, &done);
    // A CommandResult: a jump request is no failure of the pass.
    if (r >= 1000) return static_cast<ErrorCode>(r);
    if (done) return ERR_NONE;
  }
}

ErrorCode api_wait_event(VmState* vm, int value)
{
  if (shutting_down()) return ERR_NONE;
  wait_system_event(vm, value);
  return ERR_NONE;
}

ErrorCode api_handle_events(VmState* vm, int flags)
{
  if (shutting_down()) return ERR_NONE;
  ErrorCode code = ERR_NONE;
  if (flags & 2) code = displays_flush_frame_queues(vm);
  if (!code) {
    ErrorCode step = ERR_NONE;
    poll_system_events(vm, 0, &step);
    code = step;
  }
  if (!code && (flags & 1)) code = events_run_pending(vm);
  return code;
}
