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

// The thread that started the platform (platform_init) is the main thread:
// it owns the windows. 0 on every thread until one is marked.
void platform_mark_main_thread();
int platform_is_main_thread();

// ---- The main loop -----------------------------------------------------------
// The loop's own wait is its inbox (platform/inbox.h).
// Any thread: asks the main loop for one pass (the inbox's wake slot).
void wake_event_loop();
// The main loop: one pass is done (the script thread may go on waiting).
void signal_loop_iteration_done();
// The script thread: blocks until the main loop has finished a pass, or the
// time-out (milliseconds, < 0 without limit) ran out. Returns at once while
// no loop runs.
void wait_event_loop_iteration(int timeout_ms);
// 1 while the main loop runs.
int main_loop_running();
void set_main_loop_running(int on);

// ---- Thread attributes ----------------------------------------------------------
// The calling thread asks for real-time round-robin scheduling at the highest
// priority; 1 when granted (an unprivileged process usually keeps its
// ordinary priority, which is not an error).
int thread_set_time_critical();
// Names the calling thread for debuggers (at most 15 bytes are kept).
void thread_set_name(const char* name);
