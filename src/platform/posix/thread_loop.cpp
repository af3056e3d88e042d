#include <atomic>

#include "platform/thread.h"

namespace {
PlatformEvent* g_slots[LOOP_SLOT_COUNT];
PlatformEvent* g_iteration_done;
std::atomic<int> g_running{0};
}  // namespace

int loop_events_init()
{
  for (auto& e : g_slots)
    if (!e && !(e = event_create())) return 0;
  if (!g_iteration_done && !(g_iteration_done = event_create())) return 0;
  return 1;
}

void loop_events_free()
{
  for (auto& e : g_slots) {
    event_destroy(e);
    e = nullptr;
  }
  event_destroy(g_iteration_done);
  g_iteration_done = nullptr;
}

PlatformEvent* loop_event(int slot) { return slot >= 0 && slot < LOOP_SLOT_COUNT ? g_slots[slot] : nullptr; }

void wake_event_loop()
{
  if (g_slots[LOOP_WAKE]) event_signal(g_slots[LOOP_WAKE]);
}

void signal_loop_iteration_done()
{
  if (g_iteration_done) event_signal(g_iteration_done);
}

void wait_event_loop_iteration(int timeout_ms)
{
  if (!g_iteration_done || !g_running.load()) return;
  PlatformEvent* e = g_iteration_done;
  event_wait_any(&e, 1, timeout_ms);
}

int main_loop_running() { return g_running.load(); }
void set_main_loop_running(int on) { g_running.store(on); }
