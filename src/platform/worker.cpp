/*
 * Runs a body on its own thread and ties its life to the starter through two events and a few
 * flags. The starter blocks until the body reports ready or failed, and the record is freed only
 * after the thread is joined, so the body may use it until it returns. A stop sets a lasting flag
 * and signals an event, which wakes a wait that is already under way.
 */
#include "platform/worker.h"

#include <mutex>
#include <new>
#include <string>

struct Lock {
  std::recursive_mutex mutex;
};

Lock* create_lock() { return new (std::nothrow) Lock; }
void destroy_lock(Lock* lock) { delete lock; }
void obtain_lock(Lock* lock) { lock->mutex.lock(); }
void release_lock(Lock* lock) { lock->mutex.unlock(); }

namespace {

struct StartArgs {
  WorkerThread* worker;
  void (*body)(WorkerThread*);
  std::string name;
};

void run_body(void* arg)
{
  auto* start = static_cast<StartArgs*>(arg);
  thread_set_name(start->name.c_str());
  WorkerThread* w = start->worker;
  void (*body)(WorkerThread*) = start->body;
  delete start;
  body(w);
  // A body that returned without a word must not leave the starter waiting.
  if (!w->reported) worker_thread_exit(w, 1);
}

void free_worker(WorkerThread* w)
{
  event_destroy(w->ready_event);
  event_destroy(w->stop_event);
  delete w;
}

}  // namespace

WorkerThread* worker_thread_start(const char* name, void (*body)(WorkerThread*), void* data)
{
  auto* w = new (std::nothrow) WorkerThread{};
  if (!w) return nullptr;
  w->data = data;
  w->ready_event = event_create();
  // The stop event is made here rather than by the thread, so that a stop
  // never meets an event that does not exist yet or no longer exists.
  w->stop_event = event_create();
  StartArgs* start = nullptr;
  try {
    // Both the allocation and the string copy can throw; either way start stays null and the check
    // below cleans up.
    start = new StartArgs{w, body, name ? name : ""};
  } catch (...) {
  }
  if (!w->ready_event || !w->stop_event || !start) {
    delete start;
    free_worker(w);
    return nullptr;
  }
  w->thread = thread_start(run_body, start, nullptr);
  if (!w->thread) {
    // The thread never ran, so the arguments are still owned here; once it runs, run_body deletes
    // them.
    delete start;
    free_worker(w);
    return nullptr;
  }
  wait_forever(w->ready_event);
  // The body set reported before it signalled, so its later ready or exit calls return early and
  // do not touch this event.
  event_destroy(w->ready_event);
  w->ready_event = nullptr;
  if (w->failed) {
    thread_join(w->thread);
    free_worker(w);
    return nullptr;
  }
  return w;
}

void worker_thread_stop(WorkerThread* w)
{
  if (!w) return;
  // The flag is set before the signal, so a thread woken by the event already sees the request.
  w->stop_requested.store(1);
  event_signal(w->stop_event);
  thread_join(w->thread);
  free_worker(w);
}

WorkerThread* worker_thread_make_stop_event(WorkerThread* w) { return w; }

void worker_thread_signal_ready(WorkerThread* w)
{
  if (w->reported) return;
  w->reported = 1;
  event_signal(w->ready_event);
}

int worker_thread_should_stop(WorkerThread* w) { return w->stop_requested.load() != 0; }

int worker_thread_wait_event(PlatformEvent* event, Lock* lock, WorkerThread* w)
{
  if (w && worker_thread_should_stop(w)) return -1;
  // Only one level is released: a caller that obtained the lock twice still shuts other threads
  // out during the wait.
  if (lock) release_lock(lock);
  PlatformEvent* events[2] = {event, w ? w->stop_event : nullptr};
  int fired = event_wait_any(events, w ? 2 : 1, -1);
  if (lock) obtain_lock(lock);
  // Index 1 is the stop event. The flag is checked as well because the wait may have reported the
  // other event although a stop was asked meanwhile.
  return fired == 1 || (w && worker_thread_should_stop(w)) ? -1 : 0;
}

void worker_thread_exit(WorkerThread* w, int failed)
{
  if (!failed || w->reported) return;
  w->failed = 1;
  w->reported = 1;
  event_signal(w->ready_event);
}

PlatformEvent* create_auto_event() { return event_create(); }
void close_event_handle(PlatformEvent* event) { event_destroy(event); }
void set_event_handle(PlatformEvent* event) { event_signal(event); }
void wait_forever(PlatformEvent* event) { event_wait_any(&event, 1, -1); }
