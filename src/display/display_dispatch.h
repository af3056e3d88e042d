// The one road from a display to its window, its monitor and the screen:
// every window, pointer, monitor and direct drawing operation of a display
// is one function here. Without a display adapter each calls the window
// layer (platform/window.h, platform/screen.h) with the display's WindowSpec,
// filled from the record first; with a display adapter installed
// (display_adapter_ops.h) each calls the adapter's entry point with the
// display's adapter handle (ev.handle, what OpenDisplay gave) instead. The
// drawing functions then run the display's hooks (display_hooks.h).
//
// All run on the thread that runs the script (the script thread, or the
// main thread with an adapter); the window layer marshals to the main
// thread itself.
#pragma once

#include <cstdint>
#include <vector>

#include "base/error_codes.h"
#include "display/monitor_rules.h"
#include "pixel/bitmap/bitmap_handle.h"

struct VmState;
struct DisplayRecord;
// A pointer image the window layer (or a display adapter) made.
struct PointerHandle;

struct DisplayModeEntry {
  int32_t width, height;
};

// display_blit flags beside the window layer's refresh flags (platform/window.h).
enum : int {
  DBLIT_WINDOW_AT_ONCE = 0x10,  // straight to the window layer's refresh, nothing else
  DBLIT_NO_VIDEO_MASK = 0x20,   // hooks get no mask of the videos
  DBLIT_NO_HOOKS = 0x40,        // hooks are not run
  DBLIT_SCALED_HERE = 0x100,    // set here: the source was scaled in software
};

// The adapter style bits of a display (OpenDisplay, DetermineBorderSizes).
uint32_t display_adapter_style(const DisplayRecord* d);
// Start-up: the event system asks the pointer and the qualifiers here.
void display_dispatch_install();
// Frees the scratch of software-scaled blits (shutdown).
void display_blit_scratch_free();

// ---- The window ----------------------------------------------------------------------
// Copies what the window layer reads of the record into its WindowSpec
// (position, inner size, style, title, regions in window coordinates,
// monitor and mode flags, scaling, the icon, drop and clipboard interest),
// under the display-state lock.
void display_spec_update(DisplayRecord* d);
// The border sizes of the display's frame; borders_known := 1.
void display_border_sizes(DisplayRecord* d);
// 1 when a window of the display's inner width can be made (no minimum
// tracking width on this platform's window systems).
int display_window_wide_enough(DisplayRecord* d);
// Opens the window shaped by mask or alpha (either may be NULL): ERR_WINDOW,
// ERR_TEXTCONVERT, ERR_MEM. An adapter's OpenDisplay gets the tags 1-12
// and its handle becomes ev.handle (NULL: ERR_WINDOW).
ErrorCode display_window_open(VmState* vm, DisplayRecord* d, int activate, const BitmapHandle* mask,
                              const BitmapHandle* alpha);
// The adapter's CloseDisplay code.
ErrorCode display_window_close(DisplayRecord* d);
void display_activate(DisplayRecord* d, int activate);
// Shows a minimised window again (show 1) or minimises it (show 0).
void display_show(DisplayRecord* d, int show);
void display_set_title(DisplayRecord* d);
// The adapter's SizeMoveDisplay code.
ErrorCode display_move_window(DisplayRecord* d);
ErrorCode display_move_size_window(DisplayRecord* d);
// The drag and size regions into the window.
void display_copy_regions(DisplayRecord* d);
// The menu strip of an open window follows the display's menu (the window
// grows or shrinks by it): ERR_MEM.
ErrorCode display_set_menu_strip(DisplayRecord* d);
void display_accept_drops(DisplayRecord* d, int on);
void display_set_clipboard_watch(DisplayRecord* d, int on);
void display_set_pointer_visible(DisplayRecord* d, int show);

// ---- The pointer ---------------------------------------------------------------------
// A pointer image from width x height ARGB pixels with its hot spot:
// ERR_MEM, ERR_CREATEICON.
ErrorCode pointer_handle_create(const uint32_t* argb, int width, int height, PointerHandle** out, int hot_x,
                                int hot_y);
// Frees it; windows that show it fall back to the arrow. NULL is allowed.
void pointer_handle_free(PointerHandle* handle);
// Shows the image over d's window: handle, else the standard pointer of
// kind (STDPTR_BUSY the wait cursor, else the arrow).
void display_set_pointer(DisplayRecord* d, PointerHandle* handle, int kind);
// Puts the pointer at (x, y) of the window's inner area.
void display_move_pointer(DisplayRecord* d, int x, int y);
// The size of a standard pointer (the platform's cursor size).
void display_pointer_size(DisplayRecord* d, int* width, int* height);

// ---- Frames --------------------------------------------------------------------------
// The wait for d's next frame (VWait and everything that animates): the
// adapter's VWait (tag 1 = value) when it claims the frame wait, else the
// frame-rate wait of d; then the hooks' frame ticks, and, for hooks that
// take none on a display without an open window, the frame-rate wait again.
void display_wait_vblank(VmState* vm, DisplayRecord* d, int value);

// ---- Drawing into the window ---------------------------------------------------------
// Copies the w x h rectangle of src at (sx, sy) to (dx, dy) of the window,
// stretched to scaled_w x scaled_h when both are given. flags: DBLIT_*, and
// the refresh flags of the window layer pass on (0x20 no clip for native
// videos, 0x100 no scaling, 0x800 copy on the caller, 0x1000 the display's
// own scaling). Where hooks see the blit, or a translucent window or an
// adapter cannot stretch it, the rectangle is scaled here to where it lands
// (floor(dx * f) to ceil((dx + w) * f)); the hooks then get that copy.
void display_blit(const BitmapHandle* src, int sx, int sy, DisplayRecord* d, int dx, int dy, int w, int h,
                  int scaled_w, int scaled_h, int flags, const BitmapHandle* mask, const BitmapHandle* alpha);
// Direct drawing in the window (colour 0xAARRGGBB; the alpha byte is not drawn),
// or through the adapter (which gets 255 - alpha with AdapterFlags 0x80).
void display_rect_fill(DisplayRecord* d, int x, int y, int w, int h, uint32_t colour, int flags);
void display_write_pixel(DisplayRecord* d, int x, int y, uint32_t colour);
void display_draw_line(DisplayRecord* d, int x1, int y1, int x2, int y2, uint32_t colour);
// The adapter's Cls of the whole display (nothing without an adapter).
ErrorCode display_cls(DisplayRecord* d, uint32_t colour);
// The adapter hears of the display's new back-buffer size (ChangeBufferSize).
ErrorCode display_change_buffer_size(DisplayRecord* d, int width, int height);

// ---- Monitors and modes --------------------------------------------------------------
// The monitors' rectangles in desktop coordinates: the adapter's list when
// it lists monitors (empty when it has none), else the window layer's
// (never empty: without a list, the one screen).
std::vector<MonitorRect> display_monitor_list(DisplayRecord* d);
int monitor_count(DisplayRecord* d);
// The rectangle of d's monitor (of a 0-based monitor); ERR_GETMONITORINFO
// (and zeros) when that monitor does not exist. A monitor whose full-screen
// mode was chosen has the mode's size.
ErrorCode display_monitor_rect(const DisplayRecord* d, MonitorRect* out);
ErrorCode display_monitor_rect_at(int monitor, MonitorRect* out);
// The monitor the window rectangle overlaps most (0-based).
int display_best_monitor(DisplayRecord* d);
// The full-screen modes of d's monitor (the adapter's when it lists them),
// sorted by width, then height: ERR_NODISPMODES when there are none, ERR_MEM.
ErrorCode display_mode_list(DisplayRecord* d, std::vector<DisplayModeEntry>* out);
// The monitor (0-based) takes the smallest mode of at least w x h and depth
// bits once a window carries it (ERR_FINDMONITOR, ERR_SCREEN); the restore
// gives the monitor its desktop mode back. Nothing with a display adapter.
ErrorCode display_screen_mode_set(int monitor, int w, int h, int depth);
ErrorCode display_screen_mode_restore(int monitor);
// The height of the title bar over a framed window (0 when unknown or with
// a display adapter).
int display_title_bar_height();
// The screen's pixels in a rectangle as a new bitmap (the adapter's
// GrabScreenPixels when it grabs the screen): ERR_GRABSCREEN without a
// screen to read, ERR_BITMAP.
ErrorCode display_grab_screen(DisplayRecord* d, int x, int y, int w, int h, BitmapHandle** out);
