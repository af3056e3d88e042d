/*
 * Provides events and threads on top of the standard library. A signal sets an event's flag under
 * the shared lock and wakes the waiters, and the wait or try that sees the flag clears it. A
 * thread can signal an event as its last act, so that its end can be waited for together with
 * other events.
 */
#include "platform/thread.h"

#include <pthread.h>
#include <sched.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <thread>

// All events share one lock and one condition, so that a wait on several
// events is a plain condition wait.
namespace {
std::mutex g_lock;
std::condition_variable g_changed;
}  // namespace

// Signals are not counted: two before a wait release only one wait.
struct PlatformEvent {
  bool signalled = false;
};

struct PlatformThread {
  std::thread thread;
};

PlatformEvent* event_create() { return new (std::nothrow) PlatformEvent; }

void event_destroy(PlatformEvent* e) { delete e; }

void event_signal(PlatformEvent* e)
{
  {
    std::lock_guard<std::mutex> hold(g_lock);
    e->signalled = true;
  }
  // All waiters must wake, since they share the condition but may wait for different events;
  // waking just one could pick a thread this signal does not concern.
  g_changed.notify_all();
}

int event_try(PlatformEvent* e)
{
  std::lock_guard<std::mutex> hold(g_lock);
  bool was = e->signalled;
  e->signalled = false;
  return was;
}

// Returns the index of the signalled event, or -1 on timeout. The lowest index wins and only that
// event is cleared, so others stay signalled for the next call. Null entries are skipped, and a
// negative timeout waits without limit.
int event_wait_any(PlatformEvent* const* events, int count, int timeout_ms)
{
  std::unique_lock<std::mutex> hold(g_lock);
  auto ready = [&]() {
    for (int i = 0; i < count; i++)
      if (events[i] && events[i]->signalled) return i;
    return -1;
  };
  int found = -1;
  if (timeout_ms < 0) {
    g_changed.wait(hold, [&] { return (found = ready()) >= 0; });
  } else if (!g_changed.wait_for(hold, std::chrono::milliseconds(timeout_ms),
                                 [&] { return (found = ready()) >= 0; })) {
    return -1;
  }
  events[found]->signalled = false;
  return found;
}

// The done event must outlive the thread, because it is signalled after body returns. Null means
// that no thread was started, and then done is never signalled.
PlatformThread* thread_start(void (*body)(void*), void* arg, PlatformEvent* done)
{
  auto* t = new (std::nothrow) PlatformThread;
  if (!t) return nullptr;
  try {
    t->thread = std::thread([body, arg, done] {
      body(arg);
      if (done) event_signal(done);
    });
  } catch (...) {
    delete t;
    return nullptr;
  }
  return t;
}

// Waits for the body to end and frees the handle, which must not be used again.
void thread_join(PlatformThread* t)
{
  if (!t) return;
  if (t->thread.joinable()) t->thread.join();
  delete t;
}

// Affects the calling thread. Returns 0 when the system refuses, as it commonly does without the
// privilege for real-time scheduling.
int thread_set_time_critical()
{
  sched_param param{};
  param.sched_priority = sched_get_priority_max(SCHED_RR);
  return param.sched_priority >= 0 && pthread_setschedparam(pthread_self(), SCHED_RR, &param) == 0;
}

void thread_set_name(const char* name)
{
  if (!name) return;
  // Linux allows 15 characters and a terminator and rejects longer names, so the name is cut:
  // "sound-mixer-thread" becomes "sound-mixer-thr".
  char short_name[16];
  size_t n = 0;
  for (; name[n] && n < sizeof short_name - 1; n++) short_name[n] = name[n];
  short_name[n] = 0;
  pthread_setname_np(pthread_self(), short_name);
}
