// Intervals and timeouts: script objects with a timer behind them. A timer
// only marks itself fired; the handler runs on the script thread when the
// dispatcher reaches its timer source.
#pragma once

#include <cstdint>

#include "base/error_codes.h"
#include "core/objects/object_registry.h"

struct VmState;

struct TimedCallback {
  ObjectHeader header;  // OBJ_INTERVAL or OBJ_TIMEOUT
  RegistryRef handler;  // -1 for the internal ticker
  uint32_t period;
  RegistryRef userdata;
  void* timer;  // the timer adapter's handle
};

// The heads of the two lists (registered with the object registry).
ObjectHeader** interval_list();
ObjectHeader** timeout_list();

ErrorCode interval_add(VmState* s, ObjectRef ref, int ms, int without_handler);
ErrorCode interval_remove(VmState* s, ObjectRef ref);
ErrorCode timeout_remove(VmState* s, ObjectRef ref);
ErrorCode interval_find(ObjectRef ref, TimedCallback** out);
ErrorCode timeout_find(ObjectRef ref, TimedCallback** out);
struct EventMessage;
// Unlinks and frees the timeout, then calls its handler (kind 7) with the
// message m (NULL: a message of its own).
ErrorCode dispatch_timeout(VmState* s, TimedCallback* t, int use_now, EventMessage* m, int discard);
// Frees every interval and timeout.
void timed_callbacks_free(VmState* s);

// The shared 20 ms ticker {id 0, handle 1}: user 0 sound, user 1 network handlers.
constexpr int TICKER_PERIOD_MS = 20;
ErrorCode ticker_acquire(VmState* s, int user);
void ticker_release(VmState* s, int user);
ObjectRef ticker_ref();

// A timer plug-in: RegisterTimer (VmState, ms, kind 0/1) -> handle, FreeTimer.
struct TimerAdapter {
  void* (*register_timer)(VmState* s, int ms, int kind);
  void (*free_timer)(void* handle);
};
ErrorCode set_timer_adapter(const TimerAdapter* adapter, int flags, int during_requirements);
void clear_timer_adapter();
// A timer adapter reports a firing (any thread): queued for the script thread.
ErrorCode timer_adapter_fired(void* handle);

int cmd_set_interval(VmState* s);
int cmd_set_timeout(VmState* s);
int cmd_clear_interval(VmState* s);
int cmd_clear_timeout(VmState* s);
int cmd_change_interval(VmState* s);
