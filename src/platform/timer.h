// Platform timers: the script's intervals and timeouts run on one timer
// thread with a monotonic clock. A timer only marks itself as fired and wakes
// the main loop; the script thread's dispatcher later picks the fired timers
// up in list order. Tests swap the clock for a fake one they advance by hand.
#pragma once

#include <cstdint>

#include "base/error_codes.h"

// The owner of a timer: the ObjectRef {id, handle} of an interval or timeout.
struct TimerOwner {
  int32_t id;
  void* handle;
};

struct TimerNode;

enum : int {
  TIMER_ADD_INTERVAL = 0,
  TIMER_ADD_TIMEOUT = 1,
  TIMER_REMOVE_INTERVAL = 2,
  TIMER_REMOVE_TIMEOUT = 3,
  TIMER_CHANGE_INTERVAL = 4,
};
enum : int { TIMER_KIND_INTERVAL = 0, TIMER_KIND_TIMEOUT = 1, TIMER_KIND_NOT_DUE = 9 };

// Starts the timer thread (ERR_TIMER when it cannot start). Idempotent.
ErrorCode timer_queue_init();
// Frees every timer and ends the thread.
void timer_queue_shutdown();
void timer_free_all();

// op 0/1 add an interval/timeout of ms (ERR_TIMER for ms <= 0, ERR_MEM);
// 2/3 remove the first node of that kind and owner; 4 gives an interval a
// new period and makes it fire at once (ERR_TIMER for ms <= 0). Others: 0.
ErrorCode timer_control(int op, TimerOwner owner, int ms);
// The node of that kind and owner, NULL when none; *successor (may be NULL)
// receives its next node.
TimerNode* timer_find(int kind, TimerOwner owner, TimerNode** successor);
// Examines the node at position (NULL: the list's head). *kind is 9 when it is
// not due or there is none; a due interval gives 0 (fired cleared), a due
// timeout 1 (the node is freed). Returns the node after the examined one.
TimerNode* timer_next_fired(TimerNode* position, int* kind, TimerOwner* owner);
// Marks node fired when it is still in the list; other pointers are ignored.
void timer_mark_fired(TimerNode* node);
// Number of nodes (tests and diagnostics).
int timer_count();

// Called on the timer thread after it marked timers: wakes the main loop
// (default: wake_event_loop). NULL restores the default.
void timer_set_wake_hook(void (*wake)());

// The one-shot timer behind Wait.
ErrorCode wait_timer_start(int ms);
int wait_timer_fired();
void wait_timer_stop();

// A plain sleep that serves no events.
void sleep_ms(int ms);

// ---- The clock ---------------------------------------------------------------------
// Milliseconds of the timer clock (monotonic, or the fake clock).
int64_t timer_now_ms();
// on: the clock stands still at its current value until timer_fake_advance.
void timer_use_fake_clock(int on);
// Moves the fake clock on by ms and returns once the timer thread has marked
// everything that became due.
void timer_fake_advance(int64_t ms);
