// Locks and worker threads: the building blocks of every background thread
// (audio servers, the video engine, the port listener, program watchers).
//
// A WorkerThread starts with a handshake: worker_thread_start returns only
// once the body has reported ready (the thread then runs until it is asked
// to stop) or failed (the starter joins it and gets NULL). The body's
// protocol:
//
//   void body(WorkerThread* w) {
//     worker_thread_make_stop_event(w);
//     if (!setup(w->data)) { worker_thread_exit(w, 1); return; }
//     worker_thread_signal_ready(w);
//     while (!worker_thread_should_stop(w)) work(w->data);
//     worker_thread_exit(w, 0);
//   }
//
// The stop request is sticky: once worker_thread_stop asked, every later
// check and wait reports it, so a body may test it in several places.
#pragma once

#include <atomic>

#include "platform/thread.h"

// A re-entrant lock: the thread that holds it may obtain it again; obtain
// and release pair.
struct Lock;
Lock* create_lock();
void destroy_lock(Lock* lock);
void obtain_lock(Lock* lock);
void release_lock(Lock* lock);

struct WorkerThread {
  void* data;                  // the caller's pointer
  PlatformEvent* ready_event;  // exists during the start only
  PlatformEvent* stop_event;
  PlatformThread* thread;
  std::atomic<int> stop_requested;
  int failed;                  // set by the body before its ready signal
  int reported;                // the body sent ready or failed (its own thread only)
};

// NULL when the thread cannot start or its setup failed. The name names the
// thread for debuggers.
WorkerThread* worker_thread_start(const char* name, void (*body)(WorkerThread*), void* data);
// Asks the thread to stop, waits for it without limit and frees the record.
void worker_thread_stop(WorkerThread* w);

// The body's side.
WorkerThread* worker_thread_make_stop_event(WorkerThread* w);
void worker_thread_signal_ready(WorkerThread* w);
// 1 once a stop was asked (and from then on).
int worker_thread_should_stop(WorkerThread* w);
// Releases lock (once; may be NULL), waits for event and, with w, for the
// stop request, then obtains lock again. -1 when the stop ended the wait
// (or was already asked), else 0.
int worker_thread_wait_event(PlatformEvent* event, Lock* lock, WorkerThread* w);
// The body ends: with failed set the starter is released in place of the
// ready signal.
void worker_thread_exit(WorkerThread* w, int failed);

// Small wrappers over the platform's auto-reset events.
PlatformEvent* create_auto_event();
void close_event_handle(PlatformEvent* event);
void set_event_handle(PlatformEvent* event);
void wait_forever(PlatformEvent* event);
