// The SDL side of a DisplayWindow, shared by the files of the window layer
// (window_*.cpp in this folder). Everything but the backing store belongs to
// the main thread.
#pragma once

#include <SDL.h>

#include <mutex>
#include <string>
#include <vector>

#include "platform/display_window.h"
#include "platform/gui_request.h"
#include "platform/menu_layout.h"
#include "platform/menu_strip.h"
#include "platform/window.h"
#include "platform/window_geometry.h"
#include "platform/window_keys.h"

struct PlatformCursor {
  SDL_Cursor* cursor;
};

// One present of the backing store: w x h from (sx, sy) to (dx, dy) of the
// window, stretched to dw x dh when both are set (the whole store then).
// shown: the copy put the pixels into the window's surface already.
struct StoreBlit {
  int sx, sy, dx, dy, w, h, dw, dh;
  bool shown;
};

// The geometries this layer asked for and the window system has not
// reported yet, oldest first: the window event that reports one is ours, not
// the user's (the window system answers moves and sizes later, in order).
struct ExpectedGeometry {
  struct Request {
    int a, b;
    Uint64 until;
  };
  Request requests[8];
  int count;
};

struct DisplayWindowNative {
  DisplayWindow* owner = nullptr;
  SDL_Window* window = nullptr;
  Uint32 id = 0;
  ExpectedGeometry expect_move{}, expect_size{};
  Uint64 settle_at = 0;  // a size of the user's settles then (0: none)

  // The backing store: 0x00RRGGBB rows of dib_width x dib_height (the
  // DisplayWindow's fields). Guarded by store_lock with the client size, the
  // open flag and the presents a caller-thread refresh queued.
  std::mutex store_lock;
  bool open = false;
  std::vector<uint32_t> dib;
  SDL_Surface* dib_surface = nullptr;  // a view of dib for SDL's stretch
  int client_w = 0, client_h = 0;
  std::vector<StoreBlit> queued;
  // A layered window: premultiplied colour with the alpha from the opening.
  bool layered = false;
  std::vector<uint32_t> layered_pixels;
  int layered_w = 0, layered_h = 0;
  SDL_Surface* layered_surface = nullptr;

  SDL_Surface* surface = nullptr;  // the window's, NULL after a resize
  bool shaped = false;

  KeyBatch keys{};
  // The buttons pressed in this window and not released yet (SDL_BUTTON
  // masks): the window takes the pointer's events until they are up.
  Uint32 captured = 0;
  int drag_x = 0, drag_y = 0;  // where a drag put the window last
  bool accept_drops = false, watch_clipboard = false;
  bool dropping = false;
  std::vector<std::string> drops;

  PlatformCursor* cursor = nullptr;  // the display's pointer image, NULL: arrow (or wait)
  bool busy = false;

  // The menu strip: the live state, the titles along the window's top
  // menu_height rows, and the pop-ups open below a title (the title's own
  // first, each submenu after its parent).
  MenuStrip strip;
  bool has_strip = false;
  std::vector<MenuTitle> titles;
  struct MenuLevel {
    SDL_Window* window;
    Uint32 id;
    int x, y;          // on the desktop
    MenuItem* parent;  // the item whose submenu this is
    MenuPopup popup;
    int highlight;  // the row, -1 none
  };
  std::vector<MenuLevel> menu_levels;
  int open_title = -1;  // -1: no menu open
  // A pop-up the window system focused: the window's focus events in
  // between are the menu's, and the focus comes back when it closes.
  bool menu_took_focus = false, menu_gives_focus = false;
  Uint64 menu_focus_until = 0;
  std::vector<int> menu_keys;  // keys pressed while a menu was open: their releases are its too
  uint32_t menu_ate_buttons = 0;  // buttons whose press closed a menu: their releases go too

  bool blanker_off = false;  // counted in the screen-saver switch
};

// The native record of w, made on first need (NULL without memory).
DisplayWindowNative* native_of(DisplayWindow* w);
// The open windows, main thread.
std::vector<DisplayWindow*>& open_windows();
DisplayWindow* window_from_id(Uint32 id);

// window_proc.cpp
void window_procedure(const SDL_Event* e);
void window_pump_end();
// The cursor the window shows now (hidden, the region under the pointer, the
// display's image, the arrow), applied when it has the mouse.
void window_apply_cursor(DisplayWindow* w);
void window_expect_move(DisplayWindowNative* n, int x, int y);
void window_expect_size(DisplayWindowNative* n, int w, int h);
// The client area takes the size the script gave it now, not when the
// window system reports it: a refresh right after the resize fills a store
// of the new size (else the old store was shown stretched until the next one).
void window_client_resized(DisplayWindow* w, int width, int height);

// window_refresh.cpp
// The window's surface (fetched again after a resize), NULL when none.
SDL_Surface* window_surface(DisplayWindowNative* n);
void window_paint(DisplayWindow* w);
// Drops the store, the layered pixels and the surface (closing).
void window_store_release(DisplayWindowNative* n);
// The store's part of a size handle press: the window stops being layered.
void window_stop_layered(DisplayWindow* w);
void window_layered_update(DisplayWindow* w);
void window_present_install();

// window_open.cpp: closes the window on the main thread (a lost one too).
void window_close_now(DisplayWindow* w);

// window_menu.cpp: registers GUI request 7.
void window_menu_install();
// Shutdown: the face of the labels.
void window_menu_release();
// An opening window's strip (none in full screen): the live state, the
// titles and menu_height. ERR_MEM.
ErrorCode window_strip_build(DisplayWindow* w);
// The strip into the top menu_height rows of the window's surface, shown.
void window_strip_paint(DisplayWindow* w, SDL_Surface* surface);
// Closes an open menu and its pop-ups.
void window_menu_close(DisplayWindow* w);
// The events the menu takes (1) before the window procedure sees them: all
// of its pop-ups' (id: the event's window), and the display window's keys,
// clicks and motions while a menu is open, clicks in the strip.
int window_menu_popup_event(const SDL_Event* e, Uint32 id);
int window_menu_key(DisplayWindow* w, const SDL_KeyboardEvent& e);
int window_menu_button(DisplayWindow* w, const SDL_MouseButtonEvent& e);
int window_menu_motion(DisplayWindow* w, const SDL_MouseMotionEvent& e);
// F10: the first title opens (a window with a strip).
void window_menu_open_first(DisplayWindow* w);
// 1 when the display window's focus change is the menu's, not the user's.
int window_menu_focus(DisplayWindow* w, bool gained);
// 1 while a menu is open.
int window_menu_open(DisplayWindow* w);

// window_pointer.cpp
SDL_Cursor* system_cursor(SDL_SystemCursor id);
SDL_Cursor* blank_cursor();
void cursors_release();

// x11.cpp: the shape of a window (X11 only; elsewhere nothing happens).
bool x11_shape_set(SDL_Window* window, const std::vector<ShapeRect>& rects);
void x11_shape_clear(SDL_Window* window);
uint32_t* x11_grab(int x, int y, int w, int h);
void x11_close();
// A window just made: X's events reach the window procedure too
// (SDL_SYSWMEVENT), and X errors about the window or the loss of SDL's
// connection make it lost instead of ending the player.
void x11_watch_window(SDL_Window* window);
// What an X event (an SDL_SYSWMEVENT) tells: a pointer event's screen
// position (known), whether it is a motion or the pointer entering a window
// (not by a grab); a destroyed window is noted.
struct X11Pointer {
  bool known, motion, entered;
  int x, y;
};
void x11_note_event(const SDL_SysWMmsg* msg, X11Pointer* pointer);
// Holds the pointer for the window during a drag (an active grab on SDL's
// connection), or lets it go: SDL lets the button's own grab go whenever the
// pointer enters a window, and a release outside would reach no window.
void x11_pointer_hold(SDL_Window* window, bool on);
// True once another client destroyed the window or ended SDL's connection.
bool x11_window_lost(SDL_Window* window);
bool x11_connection_lost();
// Before SDL destroys a lost window: what SDL waits for is answered.
void x11_window_release_lost(SDL_Window* window);
// SDL's video ended: the next window starts on a new connection.
void x11_connection_forget();

// screen_sdl.cpp, main thread: the full-screen mode chosen for the monitor
// (false: none); whether full screen keeps the desktop's mode (Wayland).
bool screen_chosen_mode(int monitor, SDL_DisplayMode* out);
bool screen_fullscreen_keeps_desktop();

// Runs fn on the main thread (GUI request 100) with a lambda's state.
template <class F>
int32_t on_main(F&& f)
{
  return gui_call([](void* p) -> int32_t { return (*static_cast<F*>(p))(); }, &f);
}
