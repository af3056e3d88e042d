// The window side of a display when no display adapter is installed: opening,
// closing, placing and titling its window, the backing store that refreshes
// copy into and the window shows, the three direct drawing primitives, the
// pointer over the window, the menu strip and the attribute queries.
//
// A display reaches this layer only as its DisplayWindow (whose `spec` points
// to the WindowSpec the display floor keeps beside it) and leaves it through
// the event sink (platform/window_sink.h). Every operation may be called from
// the script thread: the SDL work runs on the main thread, through the GUI
// requests 1-11 while the loop runs, through request 100 for the others. The
// display floor writes the WindowSpec fields the window procedure reads
// (position, size, style, regions) with the display-state lock held.
#pragma once

#include <cstdint>

#include "base/error_codes.h"
#include "platform/display_window.h"
#include "platform/menu_item.h"

// The DisplayStyleFlags bits this layer reads.
enum : uint32_t {
  WINDOW_STYLE_BORDERLESS = 0x1,
  WINDOW_STYLE_SIZEABLE = 0x2,
  WINDOW_STYLE_FIXED = 0x4,
  WINDOW_STYLE_NOMODESWITCH = 0x8,
  WINDOW_STYLE_NOHIDE = 0x20,
  WINDOW_STYLE_NOCLOSE = 0x4000,
  WINDOW_STYLE_KEEPPROPORTIONS = 0x8000,
  WINDOW_STYLE_NOLIVERESIZE = 0x20000,
  WINDOW_STYLE_HIDEFROMTASKBAR = 0x80000,
  WINDOW_STYLE_ALWAYSONTOP = 0x400000,
  WINDOW_STYLE_DISABLEBLANKER = 0x1000000,
  WINDOW_STYLE_REMEMBERPOSITION = 0x8000000,
  WINDOW_STYLE_MAXIMIZED = 0x10000000,
};

// What the window layer reads of a display (and the few fields it writes).
struct WindowSpec {
  int32_t x, y;           // the window frame's top-left corner, desktop coordinates
  int32_t width, height;  // the inner size
  uint32_t style;         // WINDOW_STYLE_* (DisplayStyleFlags)
  char title[256];        // in the current TextMode
  // Written by window_frame_sizes: the frame around the inner area.
  int32_t border_left, border_top, border_width, border_height;
  WindowRect drag_regions[DISPLAY_WINDOW_REGIONS];  // window coordinates
  WindowRect size_regions[DISPLAY_WINDOW_REGIONS];
  int32_t drag_count, size_count;
  int32_t monitor;  // 0-based
  int32_t full_screen, fake_fullscreen, fullscreen_scaled, desktop;
  // The window carries its monitor's full-screen mode (set_fullscreen_mode
  // chose it): it opens over the whole monitor in that mode, which holds
  // while it is open. A full-screen display over a backfill carries none.
  int32_t carries_mode;
  int32_t is_backfill;
  DisplayWindow* backfill;        // the backfill display on this display's monitor, NULL none
  DisplayWindow* backfill_owner;  // in a backfill display: the display it serves
  MenuItem* menu;                 // the menu tree, NULL none
  // Scaling: the work buffer's size, the window size of a scaled display and
  // the black bars around a picture that keeps its proportions.
  int32_t autoscale, smooth_scale, scale_width, scale_height;
  int32_t work_width, work_height;
  int32_t letterbox_left, letterbox_top, letterbox_right, letterbox_bottom;
  // The window's icon (the applet's @APPICON image the display floor picks):
  // icon_width x icon_height ARGB pixels, top row first; NULL: none.
  const uint32_t* icon;
  int32_t icon_width, icon_height;
  int32_t watch_clipboard;  // a clipboardchange handler is installed
  int32_t accept_drops;     // an ondropfile handler is installed
  // The saved placement (44 bytes, platform/window_geometry.h), restored
  // once when a "rememberposition" window opens (length 0 after) and written
  // when it closes.
  uint8_t placement_data[44];
  int32_t placement_length;
};

// A picture handed to the window: 32-bit pixels (0xAARRGGBB, the alpha byte
// ignored) rows row_bytes apart.
struct PixelView {
  const uint32_t* pixels;
  int32_t width, height, row_bytes;
};
// A 1-bit mask (most significant bit first, a set bit visible) or an 8-bit
// alpha plane, rows row_bytes apart.
struct PlaneView {
  const uint8_t* bits;
  int32_t width, height, row_bytes;
};

// Refresh flags.
enum : uint32_t {
  REFRESH_NO_VIDEO_CLIP = 0x20,  // no clip region for native videos
  REFRESH_NO_SCALE = 0x100,      // the scaled size is ignored
  REFRESH_ON_CALLER = 0x800,     // copy on the calling thread, present later on the main thread
  REFRESH_SCALE_ENGINE = 0x1000, // the display's own scaling applies
};

// Start-up: registers the GUI requests 1-4 and 7-11, the window procedure,
// the DisplayWindowOps and the flag that presents caller-thread refreshes.
void window_layer_install();

// ---- Windows -----------------------------------------------------------------------
// Opens the display's window (GUI request 1): style, position and size from
// the WindowSpec (the frame sizes are taken first), shaped by the mask or, with an
// alpha plane, by alpha > 0 (a layered window, opaque inside). A window that
// carries the mode opens full screen over its monitor in the mode
// set_fullscreen_mode chose (Wayland: at the desktop's); any other full-screen
// window is a borderless one above the others. ERR_WINDOW when the window system or
// the window cannot be had (SDL's reason goes to the debug output),
// ERR_TEXTCONVERT for a title that is no valid UTF-8, ERR_MEM, and the
// errors of the sink's apply_size for a window that opens maximised.
ErrorCode open_display_window(DisplayWindow* w, int activate, const PlaneView* mask, const PlaneView* alpha);
// Closes it (GUI request 2): saves the placement, forgets shape, store and
// strip. The record keeps its flags.
void close_display_window(DisplayWindow* w);
void activate_display_window(DisplayWindow* w);  // GUI request 3
void minimize_display_window(DisplayWindow* w, int minimize);
// The WindowSpec's title; nothing when it is no valid text.
void set_window_title(DisplayWindow* w);
// Both give the window the WindowSpec's position and size (with the frame); the
// window procedure does not report these as the user's.
void move_display_window(DisplayWindow* w);
void move_size_display_window(DisplayWindow* w);
// 1 when the window can be as narrow as the WindowSpec says (always here: the
// window systems of this platform have no minimum tracking width).
int window_wide_enough(DisplayWindow* w);
// Fills the WindowSpec's four border fields (0 for a borderless display; the
// frame the window manager draws, as last seen, otherwise).
void window_frame_sizes(DisplayWindow* w);
// The WindowSpec's drag and size regions into the DisplayWindow.
void copy_drag_size_regions(DisplayWindow* w);
// File drops reach the display only while on.
void accept_dropped_files(DisplayWindow* w, int on);
// Clipboard changes reach the display while the WindowSpec's watch_clipboard is
// set and the window is open (GUI request 4).
void set_clipboard_watch(DisplayWindow* w);
void window_dib_size(DisplayWindow* w, int* width, int* height);
// Pending position and size into the WindowSpec (by pending bit).
void update_display_from_pending(DisplayWindow* w);

// ---- The backing store ---------------------------------------------------------------
// Copies a w x h rectangle of src from (sx, sy) into the backing store at
// (dx, dy) and shows it (GUI request 8, or REFRESH_ON_CALLER): the store is
// the window's client size less the letterbox bars (the source's own size
// when scaled_w and scaled_h are given, the work buffer's when the display
// scales itself) and is stretched to the scale size then. Cut on all four
// sides to store, source and window. Nothing is copied during a size-handle
// drag.
void refresh_display(const PixelView* src, int sx, int sy, DisplayWindow* w, int dx, int dy, int width, int height,
                     int scaled_w, int scaled_h, uint32_t flags);
// Direct drawing in window and store (GUI requests 9, 10, 11); colour 0xRRGGBB.
void window_fill_rect(DisplayWindow* w, int x, int y, int width, int height, uint32_t colour);
void window_write_pixel(DisplayWindow* w, int x, int y, uint32_t colour);
void window_draw_line(DisplayWindow* w, int x1, int y1, int x2, int y2, uint32_t colour);

// ---- The pointer ---------------------------------------------------------------------
struct PlatformCursor;
void show_pointer(DisplayWindow* w);
void hide_pointer(DisplayWindow* w);
// NULL: the wait cursor when busy, else the arrow. The cursor stays the
// caller's (cursor_free when no window uses it any more).
void display_set_pointer_image(DisplayWindow* w, PlatformCursor* cursor, int busy);
// To (x, y) of the display's inner area.
void move_pointer(DisplayWindow* w, int x, int y);
// A cursor from width x height ARGB pixels with its hot spot: ERR_MEM,
// ERR_CREATEICON.
ErrorCode cursor_from_pixels(const uint32_t* argb, int hot_x, int hot_y, PlatformCursor** out, int width,
                             int height);
void cursor_free(PlatformCursor* cursor);
// The pointer in the display's inner area (may lie outside it); 0 when the
// window is not open.
int window_pointer_position(DisplayWindow* w, int* x, int* y);
// The platform's answers to attribute queries: 5 the desktop depth, 6 and 7
// the pointer in the display, 8 to 10 the quit options, 11 and 12 the
// pointer's size, 16 gives 1, 17 gives 0. 0 for any other attribute.
int display_query_attribute(DisplayWindow* w, int attribute, int* value);

// ---- The menu strip ---------------------------------------------------------------------
// A window whose WindowSpec has a menu (and is not full screen) holds a strip
// of its titles in its top menu_height rows, above the display's width x
// height; their pop-up menus, the shortcuts and the live check and enable
// state are this layer's.
// Rebuilds the strip of an open window from the WindowSpec's menu (GUI
// request 7); a window that gains or loses the strip grows or shrinks by it.
ErrorCode set_menu_strip(DisplayWindow* w);
// A menu command of the window: the item's state changes and the sink's
// menu_select gets it. 1 when an item has the number.
int menu_item_command(DisplayWindow* w, int number);
// The item's command number, -1 when it is not in the window's strip.
int menu_item_number(DisplayWindow* w, const MenuItem* item);
// ERR_CLOSEDDISPLAY for a closed window.
ErrorCode menu_item_change(DisplayWindow* w, const MenuItem* item, uint32_t set, uint32_t clear);
ErrorCode menu_item_state(DisplayWindow* w, const MenuItem* item, uint32_t* flags);

// Frees the window layer's part of a record (display_window_delete calls
// it); the window must be closed.
void window_native_free(DisplayWindowNative* native);
