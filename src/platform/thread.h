// Threads and auto-reset events for the script thread and the main loop.
#pragma once

struct PlatformThread;
struct PlatformEvent;

// An unsignalled auto-reset event; NULL when it cannot be made.
PlatformEvent* event_create();
void event_destroy(PlatformEvent* event);
void event_signal(PlatformEvent* event);
// Waits until one of the events is signalled and consumes it; returns its
// index. timeout_ms < 0 waits without limit; -1 on a time-out.
int event_wait_any(PlatformEvent* const* events, int count, int timeout_ms);
// Consumes the event when it is signalled; non-zero when it was.
int event_try(PlatformEvent* event);

// Starts body(arg) on a new thread; NULL when it cannot be started. done,
// when given, is signalled after body returns.
PlatformThread* thread_start(void (*body)(void*), void* arg, PlatformEvent* done);
// Waits for the thread to end and frees the record.
void thread_join(PlatformThread* thread);

// ---- The main loop's events ---------------------------------------------------
// Slots of the main loop's wait: wake-up, a window request, the script's end.
enum : int { LOOP_WAKE = 0, LOOP_REQUEST = 1, LOOP_SCRIPT_END = 2, LOOP_SLOT_COUNT = 3 };
// Creates the loop's events; 0 when one cannot be made.
int loop_events_init();
void loop_events_free();
PlatformEvent* loop_event(int slot);
// Any thread: asks the main loop for one pass.
void wake_event_loop();
// The main loop: one pass is done (the script thread may go on waiting).
void signal_loop_iteration_done();
// The script thread: blocks until the main loop has finished a pass, or the
// time-out (milliseconds, < 0 without limit) ran out.
void wait_event_loop_iteration(int timeout_ms);
// 1 while the main loop runs.
int main_loop_running();
void set_main_loop_running(int on);
