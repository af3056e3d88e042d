#include "core/startup/main_loop.h"

#include "core/vm/vm.h"
#include "platform/thread.h"

namespace {

struct ScriptRun {
  VmState* vm;
  ErrorCode result;
};

void script_thread_main(void* arg)
{
  auto* run = static_cast<ScriptRun*>(arg);
  run->result = vm_pcall(run->vm, 0, 0, 0);
}

}  // namespace

ErrorCode run_main_loop(VmState* vm)
{
  if (!loop_events_init()) return ERR_CREATEEVENT;
  ScriptRun run{vm, ERR_NONE};
  set_main_loop_running(1);
  PlatformThread* thread = thread_start(script_thread_main, &run, loop_event(LOOP_SCRIPT_END));
  if (!thread) {
    set_main_loop_running(0);
    return ERR_THREAD;
  }
  PlatformEvent* events[LOOP_SLOT_COUNT];
  for (int i = 0; i < LOOP_SLOT_COUNT; i++) events[i] = loop_event(i);
  bool end = false;
  while (!end) {
    int slot = event_wait_any(events, LOOP_SLOT_COUNT, -1);
    // The slot that fired, then every later slot that is also signalled.
    for (int i = slot; i < LOOP_SLOT_COUNT; i++) {
      if (i != slot && !event_try(events[i])) continue;
      if (i == LOOP_SCRIPT_END) end = true;
      // LOOP_WAKE: the pass itself is the purpose. LOOP_REQUEST: window
      // requests come with the window system.
    }
    signal_loop_iteration_done();
  }
  thread_join(thread);
  set_main_loop_running(0);
  return run.result;
}
