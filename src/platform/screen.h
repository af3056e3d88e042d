// The screen rather than one window: video modes for full-screen displays,
// the monitors, screen pixels and the screen's resolution. Implemented over
// SDL2 (platform/sdl/screen_sdl.cpp) and, for the grab, the X server.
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
// What tests may replace: the monitors, their modes, the choice and the
// restoring of a full-screen mode and the grab. The platform fills it at
// start; screen_ops_reset puts its own answers back.
struct ScreenOps {
  // The monitors' rectangles, at most capacity; the number written. Without
  // any, the one screen at 0, 0. A monitor whose full-screen mode is chosen
  // reports the mode's size at its origin (the mode itself is taken when
  // the window that carries it maps).
  int (*monitor_list)(MonitorArea* out, int capacity);
  // The monitor's mode sizes, each once, at most capacity (out NULL: the
  // number of modes, every mode counted). 0 for an unknown monitor.
  int (*display_mode_enum)(int monitor, ModeSize* out, int capacity);
  // Chooses the monitor's (0-based) full-screen mode: the smallest of at
  // least width x height and depth bits (0: the current depth).
  // ERR_FINDMONITOR (the 1-based number for "%d") when there is no such
  // monitor, ERR_SCREEN when no mode is big and deep enough.
  ErrorCode (*set_fullscreen_mode)(int monitor, int width, int height, int depth);
  // Forgets the chosen mode: the monitor is back in its desktop mode once
  // no window carries a mode on it. ERR_FINDMONITOR as above.
  ErrorCode (*restore_display_mode)(int monitor);
  // The screen pixels of the rectangle as 0x00RRGGBB rows (w x h,
  // mem_alloc): what lies outside the screen is black. NULL without an X
  // server to read or without memory.
  uint32_t* (*screen_grab)(int x, int y, int w, int h);
};
ScreenOps& screen_ops();
void screen_ops_reset();

// The table's entries by name.
int monitor_list(MonitorArea* out, int capacity);
int display_mode_enum(int monitor, ModeSize* out, int capacity);
ErrorCode set_fullscreen_mode(int monitor, int width, int height, int depth);
ErrorCode restore_display_mode(int monitor);
uint32_t* screen_grab(int x, int y, int w, int h);
void screen_grab_free(uint32_t* pixels);
// The band of the monitor (0-based) that the desktop keeps from windows (a
// task bar or panel): the part of its bounds outside its usable area, at
// one edge. 0 and zeros when there is none.
int screen_taskbar(int monitor, MonitorArea* out);
// The desktop's depth in bits per pixel (24 counts as 32).
int screen_depth();
// The title bar the window system draws over a framed window, 0 when
// unknown (no window manager).
int screen_title_bar_height();
// The screen's resolution in dots per inch (96 when unknown) and the factors
// against 96.
void screen_dpi(int* x, int* y);
void screen_dpi_scale(double* x, double* y);
// 1 when the display's window is maximised.
int window_is_maximized(DisplayWindow* w);
