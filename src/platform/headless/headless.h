// Whether a window system can be reached, and the requester of runs without one.
#pragma once

// 1 when no window system is available: neither DISPLAY nor WAYLAND_DISPLAY
// is set, or the run is under continuous integration (CI is set).
int platform_headless();
// Shows a requester without windows: its text on standard error, followed by
// a newline. The title and buttons are not shown.
void headless_requester(const char* title, const char* text);
