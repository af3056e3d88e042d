/*
 * Lets other threads wake the main loop and wait for it to finish a round. The loop signals one
 * shared event per round, and wait_event_loop_iteration waits on it while the running flag is set.
 */
#include <atomic>
#include <mutex>
#include <thread>

#include "platform/inbox.h"
#include "platform/thread.h"

namespace {
std::once_flag g_made;
PlatformEvent* g_iteration_done = nullptr;
std::atomic<int> g_running{0};
std::atomic<std::thread::id> g_main_thread{};

PlatformEvent* iteration_done()
{
  // Made once and kept: a script thread may still wait on it while the
  // player shuts down.
  std::call_once(g_made, [] { g_iteration_done = event_create(); });
  return g_iteration_done;
}
}  // namespace

void platform_mark_main_thread() { g_main_thread.store(std::this_thread::get_id()); }
int platform_is_main_thread()
{
  // A default id means that no thread has been marked yet; the answer is then 0 for every caller.
  std::thread::id main = g_main_thread.load();
  return main != std::thread::id() && main == std::this_thread::get_id();
}

void wake_event_loop() { inbox_post(INBOX_WAKE); }

void signal_loop_iteration_done()
{
  if (PlatformEvent* e = iteration_done()) event_signal(e);
}

void wait_event_loop_iteration(int timeout_ms)
{
  PlatformEvent* e = iteration_done();
  // With no loop running nothing would signal the event, and a negative timeout would block for
  // good.
  if (!e || !g_running.load()) return;
  event_wait_any(&e, 1, timeout_ms);
}

int main_loop_running() { return g_running.load(); }
void set_main_loop_running(int on) { g_running.store(on); }
