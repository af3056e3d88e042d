#include "player/main_loop.h"

#include <mutex>

#include "core/events/event_display.h"
#include "core/events/event_hooks.h"
#include "core/events/line_hook.h"
#include "core/events/window_state.h"
#include "player/window_glue.h"
#include "core/vm/vm.h"
#include "platform/gui_request.h"
#include "platform/inbox.h"
#include "platform/loop.h"
#include "platform/ports.h"
#include "platform/thread.h"
#include "platform/worker.h"

namespace {

struct ScriptRun {
  VmState* vm;
  ErrorCode result;
};

void script_thread_main(void* arg)
{
  auto* run = static_cast<ScriptRun*>(arg);
  run->result = vm_pcall(run->vm, 0, 0, 0);
  // The result is written before the end is posted, under the inbox's mutex.
  inbox_post(INBOX_SCRIPT_END);
}

}  // namespace

bool main_loop_pass(InboxTake& take, bool pump)
{
  platform_loop_wait();
  inbox_take(&take);
  bool end = false, pointer_moved = false;
  for (int slot = 0; slot < INBOX_SLOT_COUNT; slot++) {
    if (!(take.slots & (1u << slot))) continue;
    switch (slot) {
      case INBOX_POINTER_MOVED: pointer_moved = true; break;
      case INBOX_REQUEST: gui_request_serve(); break;
      case INBOX_SCRIPT_END:
      case INBOX_ADAPTER_LOOP_END: end = true; break;
      default: break;  // a wake-up: the pass itself is the purpose
    }
  }
  inbox_run_handlers(take);
  bool changed = false;
  int events = 0;
  if (pump) {
    {
      std::lock_guard<std::mutex> hold(display_state_lock());
      if (platform_pointer_check()) pointer_moved = true;
      events = platform_pump_window_events();
      changed = display_window_steps(pointer_moved) != 0;
    }
    if (changed || events) line_hook_mark_pending();
  }
  // A pass that only ran out its 20 ms found nothing: the script's waits
  // sleep on instead of waking 50 times a second.
  bool empty = !take.slots && !take.flags && !take.channel_total && !events && !changed && !pointer_moved;
  if (!empty) signal_loop_iteration_done();
  return end;
}

namespace {

// Beside a display adapter: serves requests and notifications while the
// script runs on the main thread. Ready once it serves.
void adapter_event_thread(WorkerThread* w)
{
  worker_thread_make_stop_event(w);
  gui_requests_serve_begin();
  worker_thread_signal_ready(w);
  InboxTake take;
  while (!main_loop_pass(take, false)) {
  }
  gui_requests_serve_end();
  worker_thread_exit(w, 0);
}

ErrorCode run_adapter_loop(VmState* vm)
{
  WorkerThread* thread = worker_thread_start("adapter events", adapter_event_thread, nullptr);
  if (!thread) return ERR_THREAD;
  EventHooks& h = event_hooks();
  ErrorCode result = h.adapter_run_script_main ? h.adapter_run_script_main(vm) : vm_pcall(vm, 0, 0, 0);
  inbox_post(INBOX_ADAPTER_LOOP_END);
  worker_thread_stop(thread);  // it ends at the pass that sees the loop's end
  return result;
}

}  // namespace

ErrorCode run_main_loop(VmState* vm)
{
  inbox_clear();  // nothing of an earlier loop ends this one
  if (event_hooks().adapter_installed) return run_adapter_loop(vm);
  ScriptRun run{vm, ERR_NONE};
  gui_requests_serve_begin();
  set_main_loop_running(1);
  PlatformThread* thread = thread_start(script_thread_main, &run, nullptr);
  if (!thread) {
    set_main_loop_running(0);
    gui_requests_serve_end();
    return ERR_THREAD;
  }
  InboxTake take;
  while (!main_loop_pass(take, true)) {
  }
  thread_join(thread);
  gui_requests_serve_end();  // one still in flight is served; later ones run directly
  set_main_loop_running(0);
  return run.result;
}

void platform_hooks_install()
{
  EventHooks& h = event_hooks();
  h.sync_display_window_state = sync_display_window_state;
  h.create_port = create_port;  // no window owns a socket: made on the calling thread
  h.send_port_message = send_port_message;
  h.port_message_take = port_message_take;
  platform_set_quit_hook(quit_request_post);
  window_glue_install();
}
