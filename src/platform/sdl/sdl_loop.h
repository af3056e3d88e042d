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
// A window opened (+1) or closed (-1), on the main thread.
void sdl_window_count_add(int delta);
int sdl_window_count();
// The event type of the loop's wake-ups ((Uint32)-1 before platform_init).
Uint32 sdl_wake_event_type();
