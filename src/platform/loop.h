// The platform under the main loop: start-up and shutdown, the wait of a
// pass, the window-event pump, the pointer check and the subsystems that
// start on first need. Implemented over SDL2 (platform/sdl/); every call here
// but platform_subsystem_running runs on the main thread.
#pragma once

#include "base/error_codes.h"

// Marks the main thread, sets SDL's hints (SDL keeps its hands off SIGINT,
// does not quit with the last window, lets the screen saver run) and starts
// SDL's event subsystem. ERR_CREATEEVENT when SDL cannot start.
ErrorCode platform_init();
// Closes the message port, then quits SDL (last).
void platform_shutdown();

// The wait of one pass: while a window exists, SDL's wait for window events
// with a 20 ms time-out (the inbox's posts end it through a wake-up event);
// else the inbox alone, without limit.
void platform_loop_wait();
// Dispatches every pending window-system event to the window procedure;
// SDL's quit event becomes the quit hook. The number of events dispatched.
int platform_pump_window_events();
// The 20 ms pointer check: at most every 20 ms while a window exists, reads
// the cursor's screen position; 1 when it changed since the last reading.
int platform_pointer_check();
// The function SDL's quit event calls (start-up: quit_request_post).
void platform_set_quit_hook(void (*quit)());

// Subsystems that start on first need, on the main thread (GUI request 100
// from other threads). 1 when running; the reason of a failure is
// platform_last_error().
enum : int { PLATFORM_VIDEO = 1, PLATFORM_AUDIO = 2, PLATFORM_JOYSTICK = 4 };
int platform_subsystem_start(int which);
// Any thread: 1 when every subsystem of which runs.
int platform_subsystem_running(int which);
const char* platform_last_error();
