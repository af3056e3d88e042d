#include "core/events/line_hook.h"

#include <atomic>
#include <cstdint>

#include "core/error/error.h"
#include "core/events/event_dispatcher.h"
#include "core/events/event_hooks.h"
#include "core/events/user_events.h"
#include "core/vm/vm_debug_access.h"
#include "platform/quit_signal.h"
#include "platform/signals.h"
#include "platform/thread.h"

namespace {

// Bit 0: something changed on the window side since the last poll. Bit 1:
// poll at every line (a display adapter pumps its events there).
constexpr uint32_t kChanged = 1, kEveryLine = 2;
std::atomic<uint32_t> g_pending{0};
std::atomic<int> g_quit{0};
int g_disabled = 0;  // script thread only

}  // namespace

void line_hook(VmState* s, VmDebugInfo*, int* error)
{
  // Installed on request (line_hook_install): the request is taken before
  // the flags are read, so that a change marked meanwhile asks again. A
  // display adapter wants every line: its request stays.
  if (vm_hook_requested() && !(g_pending.load(std::memory_order_relaxed) & kEveryLine)) vm_hook_request_done();
  if (!g_pending.load()) return;
  if (g_disabled) return;
  ErrorCode code = 0;
  if (line_poll(s, &code) && code) *error = code;
}

int line_poll(VmState* s, ErrorCode* code)
{
  // Cleared before the copy: a change made while it runs polls again.
  g_pending.fetch_and(~kChanged, std::memory_order_acquire);
  ErrorCode c = 0;
  int stop = poll_system_events(s, 0, &c);
  // A window floor's own poll may not know the requests of the terminal.
  if (quit_request_take()) {
    err_set_stop_flag(1);
    stop = 1;
  }
  if (!stop) return 0;
  if (!c) err_set_stop_flag(1);
  *code = c;
  return 1;
}

void line_hook_install(VmState* s)
{
  EventHooks& h = event_hooks();
  if (!h.sync_display_window_state) h.sync_display_window_state = quit_request_sync;
  line_hook_poll_every_line(h.adapter_installed);
  line_hook_mark_pending();
  // Without the watch Ctrl+C keeps its default action: nothing is lost.
  interrupt_watch_enable(quit_option(QUIT_OPTION_CTRLC));
  interrupt_watch_start(quit_request_post);
  vm_set_hook(s, line_hook, VM_MASK_LINE | VM_MASK_ON_REQUEST, 0);
}

void line_hook_shutdown()
{
  interrupt_watch_stop();
  g_pending.store(0);
  vm_hook_request_done();
  g_quit.store(0);
  quit_signal_clear();
  g_disabled = 0;
}

void line_hook_mark_pending()
{
  g_pending.fetch_or(kChanged);
  vm_hook_request();
}

void line_hook_poll_every_line(int on)
{
  if (on) {
    g_pending.fetch_or(kEveryLine);
    vm_hook_request();
  } else {
    g_pending.fetch_and(~kEveryLine);
  }
}

void line_hook_set_disabled(int on)
{
  g_disabled = on != 0;
  // What waited while the switch was set is polled at the next new line.
  if (!g_disabled && g_pending.load()) vm_hook_request();
}
int line_hook_disabled() { return g_disabled; }

void quit_request_post()
{
  g_quit.store(1, std::memory_order_relaxed);
  quit_signal_raise();
  line_hook_mark_pending();
  event_loop_wake();
}

int quit_request_take()
{
  if (!g_quit.exchange(0)) return 0;
  quit_signal_clear();
  return 1;
}

int quit_request_sync(VmState*, ErrorCode*)
{
  if (quit_request_take()) err_set_stop_flag(1);
  return err_stop_flag() != 0;
}
