/*
 * Starts a one-shot timer and then alternates between waiting for a system event and polling,
 * until the timer fires or the poll asks to stop.
 */
#include "core/events/event_wait.h"

#include "core/events/event_dispatcher.h"
#include "core/events/event_hooks.h"
#include "platform/timer.h"

ErrorCode wait_with_events(VmState* s, int ms)
{
  if (ms <= 0) return ERR_NONE;
  if (wait_timer_start(ms) != ERR_NONE) return ERR_TIMER;
  ErrorCode result = ERR_NONE;
  while (!wait_timer_fired()) {
    wait_system_event(s, 0);
    // The event that ended the wait may be the timer itself, so it is tested again before polling.
    if (wait_timer_fired()) break;
    ErrorCode code = 0;
    if (poll_system_events(s, 2, &code)) {
      result = code ? code : ERR_USERABORT;
      break;
    }
  }
  wait_timer_stop();
  return result;
}

ErrorCode wait_milliseconds(VmState* s, int ms)
{
  const EventHooks& h = event_hooks();
  if (h.adapter_installed && h.adapter_sleep) return h.adapter_sleep(s, ms);
  return wait_with_events(s, ms);
}
