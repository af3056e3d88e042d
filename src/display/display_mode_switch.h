// How a display meets its monitor: windowed, full screen in a video mode of
// its own, fake full screen (a borderless window over a backfill) and
// scaled full screen (a borderless window autoscaled over the monitor); the
// mode questions of start-up; the switch between the modes (ChangeDisplayMode
// and Alt+Enter), which always closes the window and opens it again.
#pragma once

#include "base/error_codes.h"

struct VmState;
struct DisplayRecord;

// Opens the window of d in its mode (DOPEN_* flags): the mode requesters,
// fake and scaled full screen, the screen size a full-screen display takes,
// the backfill, the video mode, and then the backfill's window and d's. A
// switch (DOPEN_SWITCH) chooses the new mode before the open window closes:
// a mode that cannot be had leaves the display as it was. A failure after
// the mode was chosen gives the monitor its mode back and frees the
// backfill. Displays moved into monitor-relative coordinates for the
// switch get their origin back on every way out.
ErrorCode display_open_window(VmState* vm, DisplayRecord* d, int flags);

// full_screen and the event system's mode (the MODE attribute) together.
void display_set_full_screen(DisplayRecord* d, int on);

// The screen size w x h a full-screen display asks for: zero parts are the
// monitor's; a size below the display's outer size makes a framed display
// borderless when its inner size still fits, else the too small parts
// become the monitor's size (use_monitor) or the outer size.
// ERR_GETMONITORINFO.
ErrorCode fullscreen_size_choose(DisplayRecord* d, int use_monitor, int* w, int* h);
// DISPMODE_FULLSCREENSCALE (at creation and opening): the scale size is the
// monitor's, an unscaled display is autoscaled (with "noscaleengine" it
// takes the monitor's size as its restore size instead), borderless and
// fixed; then the mode is windowed. ERR_GETMONITORINFO.
ErrorCode display_fullscreenscale_apply(DisplayRecord* d);
// The highest monitor the window rectangle meets, 0 when none.
int display_monitor_index(DisplayRecord* d);
// Whether d may switch to full screen: not a backfill or resource monitor,
// nor a windowed display whose monitor another display holds full screen.
bool display_monitor_available(DisplayRecord* d);

// ChangeDisplayMode(mode [, width, height] [, options]).
int cmd_change_display_mode(VmState* s);
// The event system's mode switch (Alt+Enter): the display reopens in its
// requested mode at its size.
void display_mode_switch_install();
