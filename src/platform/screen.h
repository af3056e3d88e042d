// The screen rather than one window: video modes for full-screen displays,
// the monitors, screen pixels and the screen's resolution. Implemented over
// SDL2 (platform/sdl/screen_modes.cpp) and, for the grab, the X server.
// Every call may come from the script thread: the SDL work runs on the main
// thread (GUI request 100).
#pragma once

#include <cstdint>

#include "base/error_codes.h"

struct DisplayWindow;

struct ScreenMode {
  int32_t width, height, depth;  // depth in bits per pixel; 24 counts as 32
};
struct ModeSize {
  int32_t width, height;
};
struct MonitorArea {
  int32_t x, y, width, height;  // desktop coordinates
};

// ---- Pure rules ----------------------------------------------------------------
// The smallest mode of at least w x h and depth bits: a candidate replaces
// the best so far (starting at 100000 x 100000) only when both its width and
// height are smaller. -1 when no mode is a candidate.
int mode_choose_best(const ScreenMode* modes, int count, int w, int h, int depth);
// The modes' sizes in order, each size once, at most capacity of them (modes
// can change between a count and the fill); the number written.
int mode_sizes_unique(const ScreenMode* modes, int count, ModeSize* out, int capacity);

// ---- The screen ------------------------------------------------------------------
// Chooses the mode a full-screen window of the display takes when it opens
// (its WindowSpec's monitor, 0-based): ERR_FINDMONITOR when there is no such
// monitor, ERR_SCREEN when no mode is big and deep enough. depth 0: the
// monitor's current depth.
ErrorCode set_fullscreen_mode(DisplayWindow* w, int width, int height, int depth);
// Forgets the chosen mode: the monitor returns to its desktop mode when the
// full-screen window closes. ERR_FINDMONITOR for an unknown monitor.
ErrorCode restore_display_mode(DisplayWindow* w);
// The monitor's mode sizes, each once, at most capacity (out NULL: the number
// of modes, every mode counted). 0 for an unknown monitor.
int display_mode_enum(int monitor, ModeSize* out, int capacity);
// The monitors' rectangles, at most capacity; the number written. Without
// any, the one screen at 0, 0.
int monitor_list(MonitorArea* out, int capacity);
// The desktop's depth in bits per pixel (24 counts as 32).
int screen_depth();
// The screen pixels of the rectangle as 0x00RRGGBB rows (w x h, mem_alloc):
// what lies outside the screen is black. NULL without an X server to read or
// without memory.
uint32_t* screen_grab(int x, int y, int w, int h);
void screen_grab_free(uint32_t* pixels);
// The screen's resolution in dots per inch (96 when unknown) and the factors
// against 96.
void screen_dpi(int* x, int* y);
void screen_dpi_scale(double* x, double* y);
// 1 when the display's window is maximised.
int window_is_maximized(DisplayWindow* w);
