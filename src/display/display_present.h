// The present path: a back-buffer rectangle reaching the display's window,
// the redraw of a whole display that every whole-display change ends with,
// the black bars around a picture that keeps its proportions, and the pace
// of frames.
#pragma once

#include "base/error_codes.h"
#include "base/time_value.h"
#include "pixel/bitmap/bitmap_handle.h"

struct VmState;
struct DisplayRecord;
struct BgPicRecord;

// Copies the w x h rectangle of src at (sx, sy) to (x, y) of d's window.
// With DREFRESH_SCALE, a scaled display whose size differs from the
// source's gets it stretched to its scaled size. Nothing happens between
// BeginRefresh and EndRefresh unless DREFRESH_AFTER_OPEN is given.
void display_present_rect(const BitmapHandle* src, int sx, int sy, DisplayRecord* d, int x, int y, int w, int h,
                          int flags);
// Redraws the whole display: the letterbox bars, then its double buffer, or
// its picture, layers and sprites composed into the work buffer (only the
// picture while a transition runs), presented (flags pass on to the
// present); then the videos that play on it.
ErrorCode display_refresh(VmState* vm, DisplayRecord* d, int flags);
// Each non-zero bar black, in coordinates relative to the picture area.
void display_fill_letterbox(DisplayRecord* d);
// Presents the w x h rectangle at (x, y) of the visible back buffer at
// (dstx, dsty): cut to the current picture, recomposed into the work buffer
// first when an on-screen sprite meets it.
ErrorCode display_refresh_rect(VmState* vm, int x, int y, DisplayRecord* d, int dstx, int dsty, int w, int h);

// The bars and the scale size of a scaled display in a w x h window: with
// "keepproportions" (and a picture without mask or alpha) the picture keeps
// its proportions in the middle, else it fills the window. The event
// system's view offset follows the left and top bars.
void display_letterbox(DisplayRecord* d, const BgPicRecord* picture, int w, int h);

// Frame pacing of a display whose window is open (or any display when
// forced): waits what is left of 1/limit seconds since its last frame
// (nothing after a second or more), then takes now as its last frame time.
void display_fps_limit_wait(VmState* vm, DisplayRecord* d, int force);
// The milliseconds that wait sleeps between two frames at now and last.
int frame_wait_ms(const TimeValue& last, const TimeValue& now, int limit);
