/*
 * Passes sound events between threads through one locked queue, first in, first out.
 */
#include "platform/sound_events.h"

#include <deque>
#include <mutex>

#include "platform/thread.h"

namespace {
std::mutex g_lock;
std::deque<SoundEvent> g_queue;
}  // namespace

void sound_event_post(const SoundEvent& event, int wake)
{
  {
    std::lock_guard<std::mutex> hold(g_lock);
    g_queue.push_back(event);
  }
  // Woken only after the event is queued and the lock released, so the loop can take it at once.
  if (wake) wake_event_loop();
}

int sound_event_take(SoundEvent* out)
{
  std::lock_guard<std::mutex> hold(g_lock);
  if (g_queue.empty()) return 0;
  *out = g_queue.front();
  g_queue.pop_front();
  return 1;
}

void sound_event_drop_payload(const void* payload)
{
  std::lock_guard<std::mutex> hold(g_lock);
  for (auto it = g_queue.begin(); it != g_queue.end();) {
    // erase returns the following element, so stepping as well would skip one.
    if (it->payload == payload) it = g_queue.erase(it);
    else ++it;
  }
}
