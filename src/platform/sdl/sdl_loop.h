// What the window layer (this folder) needs of the loop's SDL side: the
// window procedure the pump calls, and the count of open windows that
// chooses SDL's wait over the inbox's. Video starts through
// platform_subsystem_start(PLATFORM_VIDEO) (platform/loop.h), which also
// lets the inbox's posts wake a wait inside SDL.
#pragma once

#include <SDL.h>

// Called by the pump for every event but the loop's own wake-ups and
// SDL_QUIT, on the main thread with the display-state lock held. NULL: the
// events are dropped.
void sdl_set_window_procedure(void (*proc)(const SDL_Event* event));
// Called at the end of every pump, after the last event, on the main thread
// with the display-state lock held (a batch of events ends there). NULL: none.
void sdl_set_pump_end(void (*end)());
// A window opened (+1) or closed (-1), on the main thread.
void sdl_window_count_add(int delta);
int sdl_window_count();
// The event type of the loop's wake-ups ((Uint32)-1 before platform_init).
Uint32 sdl_wake_event_type();

// The video driver SDL is to start (set as its hint before video starts): an
// explicit SDL_VIDEODRIVER first, else x11 when DISPLAY is set, wayland when
// WAYLAND_DISPLAY is, else the dummy driver (no window system: the headless
// back end).
const char* sdl_video_driver_choice();
// 1 when the choice is a window system rather than the dummy or offscreen driver.
int sdl_video_driver_is_window_system(const char* driver);
// Installs the process's Xlib error handlers (x11.cpp) before SDL's video
// starts: SDL's own handler passes on to them and puts them back when its
// video ends.
void x11_handlers_install();
// Closes what the window layer keeps beyond its windows (cursors, joysticks,
// its own X connection); platform_shutdown calls it before SDL quits.
void window_layer_shutdown();
