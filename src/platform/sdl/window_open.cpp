// Opening, closing, placing and titling display windows.
#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "base/mem.h"
#include "base/text_encoding.h"
#include "platform/console.h"
#include "platform/joystick.h"
#include "platform/loop.h"
#include "platform/screen.h"
#include "platform/sdl/sdl_loop.h"
#include "platform/sdl/window_native.h"
#include "platform/window_sink.h"

namespace {

// The frame the window manager drew around the last window of each kind
// (0 not sizeable, 1 sizeable): the frame a new window will get. None without
// a window manager.
struct Frame {
  // SDL reports the top side first, while this order starts at the left, so learn_frame must fill
  // it in exactly this order.
  int left, top, right, bottom;
};
// Both entries start at zero: until learn_frame has succeeded for a kind, windows of that kind are
// placed as if they had no frame.
Frame g_frames[2] = {};
// How many windows have blanker_off set; blanker_count switches the screen saver when this leaves
// or reaches zero.
int g_blanker_off = 0;

WindowSpec* spec_of(DisplayWindow* w) { return w->spec; }

bool borderless(const WindowSpec* s) { return (s->style & WINDOW_STYLE_BORDERLESS) != 0; }

// The client position of a frame position: the menu strip lies inside, above
// the display.
int client_x(DisplayWindow* w) { return spec_of(w)->x + spec_of(w)->border_left; }
// With y = 100 and border_top = 30 the client starts at 130. place_on_main adds the same borders
// and ops_save_placement subtracts them.
int client_y(DisplayWindow* w) { return spec_of(w)->y + spec_of(w)->border_top; }

// A shape of the display's area, below the strip, which stays whole.
std::vector<ShapeRect> below_strip(std::vector<ShapeRect> rects, int width, int strip)
{
  // Without a strip the rectangles pass through as they are, so an empty list stays empty.
  if (!strip) return rects;
  for (ShapeRect& r : rects) r.y += strip;
  // With width 300 and strip 20, a rectangle at y = 5 moves to y = 25, and {0, 0, 300, 20} joins
  // it so that the strip is not cut away.
  rects.insert(rects.begin(), ShapeRect{0, 0, width, strip});
  return rects;
}

// Called once the window is shown. It changes only the table for later windows; the borders in
// this window's own spec stay as window_frame_sizes set them.
void learn_frame(DisplayWindow* w)
{
  DisplayWindowNative* n = w->native;
  WindowSpec* s = spec_of(w);
  // A borderless window would otherwise store its empty frame in the entry that framed windows
  // read.
  if (borderless(s)) return;
  int top = 0, left = 0, bottom = 0, right = 0;
  // On failure the frame learnt earlier stays in use.
  if (SDL_GetWindowBordersSize(n->window, &top, &left, &bottom, &right) != 0) return;
  g_frames[(s->style & WINDOW_STYLE_SIZEABLE) ? 1 : 0] = {left, top, right, bottom};
}

// The title in UTF-8 (mem_alloc), NULL when it is no valid text.
char* title_utf8(const char* title)
{
  if (text_mode() == TEXTMODE_LATIN1) return latin1_to_utf8_dup(title);
  size_t n = std::strlen(title);
  // NULL also stands for a failed allocation. open_on_main reports either case as ERR_TEXTCONVERT,
  // and set_window_title leaves the old title in place.
  if (!utf8_validate(title, n, nullptr)) return nullptr;
  auto* copy = static_cast<char*>(mem_alloc(n + 1, 0));
  if (copy) std::memcpy(copy, title, n + 1);
  return copy;
}

void set_icon(SDL_Window* window, const WindowSpec* s)
{
  // The upper limit also keeps the row length small: 4096 pixels make 16384 bytes, far inside an
  // int.
  if (!s->icon || s->icon_width <= 0 || s->icon_height <= 0 || s->icon_width > 4096 || s->icon_height > 4096) return;
  // The surface borrows the spec's pixels instead of copying them, so they must stay valid until
  // it is freed. A 32 pixel wide icon has rows of 128 bytes.
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(s->icon), s->icon_width, s->icon_height,
                                                         32, s->icon_width * 4, SDL_PIXELFORMAT_ARGB8888);
  if (!icon) return;
  // SDL converts the icon into a surface of its own, which is why this one can be freed straight
  // away.
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

Uint32 window_flags(DisplayWindow* w)
{
  WindowSpec* s = spec_of(w);
  // The window starts hidden so that icon, shape, placement and full-screen mode are set before
  // open_on_main shows it.
  Uint32 flags = SDL_WINDOW_HIDDEN;
  // Borderless wins over sizeable: with both styles SDL gets no resizable flag, and the size
  // handles in the window procedure do the sizing.
  if (borderless(s)) flags |= SDL_WINDOW_BORDERLESS;
  else if (s->style & WINDOW_STYLE_SIZEABLE) flags |= SDL_WINDOW_RESIZABLE;
  if (s->style & WINDOW_STYLE_HIDEFROMTASKBAR) flags |= SDL_WINDOW_SKIP_TASKBAR;
  // A (fake) full-screen display stays above its backfill.
  if ((s->style & WINDOW_STYLE_ALWAYSONTOP) || s->is_backfill || s->desktop || s->full_screen || s->fake_fullscreen)
    flags |= SDL_WINDOW_ALWAYS_ON_TOP;
  return flags;
}

// Keeps one count across all windows, so that one window closing does not bring the screen saver
// back while another still holds it off.
void blanker_count(DisplayWindowNative* n, bool on)
{
  // A window counts once however often it asks, and close_on_main can pass false without knowing
  // whether the window was counted.
  if (n->blanker_off == on) return;
  n->blanker_off = on;
  g_blanker_off += on ? 1 : -1;
  // With two such windows the count goes 0, 1, 2 and only the first step disables; on closing it
  // goes 2, 1, 0 and only the last step enables.
  if (on && g_blanker_off == 1) SDL_DisableScreenSaver();
  if (!on && g_blanker_off == 0) SDL_EnableScreenSaver();
}

// A saved placement puts the window where it was; the display learns the
// position the window now has.
bool apply_placement(DisplayWindow* w)
{
  WindowSpec* s = spec_of(w);
  DisplayWindowNative* n = w->native;
  // In these cases the stored placement is left untouched, not used up.
  if (!s->placement_length || !(s->style & WINDOW_STYLE_REMEMBERPOSITION) || s->full_screen ||
      s->fullscreen_scaled || s->fake_fullscreen)
    return false;
  WindowPlacement p{};
  bool ok = placement_decode(s->placement_data, s->placement_length, &p);
  // A placement serves one opening. It is wiped before the result is checked, so data that does
  // not decode is not tried again.
  s->placement_length = 0;
  std::memset(s->placement_data, 0, sizeof s->placement_data);
  if (!ok) return false;
  // The stored corner is the frame's, while SDL places the client, so the borders are added; a
  // stored left of 50 with a border of 4 gives 54.
  int cx = p.left + s->border_left, cy = p.top + s->border_top;
  window_expect_move(n, cx, cy);
  SDL_SetWindowPosition(n->window, cx, cy);
  // The window procedure drops the report of a move that was announced with window_expect_move, so
  // the new frame position has to be recorded here.
  w->pending_x = p.left;
  w->pending_y = p.top;
  w->pending |= WINDOW_PENDING_POSITION;
  // The numbers are those ops_save_placement writes: 3 maximized, 2 minimized, 1 neither. A
  // maximized placement is ignored when the window is no longer sizeable.
  if (p.show == 3 && (s->style & WINDOW_STYLE_SIZEABLE)) SDL_MaximizeWindow(n->window);
  if (p.show == 2) SDL_MinimizeWindow(n->window);
  return true;
}

// Reached through op_open. When both planes are given, alpha wins and mask is ignored.
ErrorCode open_on_main(DisplayWindow* w, int activate, const PlaneView* mask, const PlaneView* alpha)
{
  WindowSpec* s = spec_of(w);
  if (!s) return ERR_WINDOW;
  // Opening an open window succeeds without changing it: activate, mask and alpha have no effect
  // then.
  if (w->native && w->native->open) return ERR_NONE;
  if (!platform_subsystem_start(PLATFORM_VIDEO)) {
    debug_print("ERROR! CANNOT START THE VIDEO DRIVER %s: %s\n", sdl_video_driver_choice(), platform_last_error());
    return ERR_WINDOW;
  }
  DisplayWindowNative* n = native_of(w);
  if (!n) return ERR_MEM;
  // Must come before client_x and client_y, which add the borders this call writes into the spec.
  window_frame_sizes(w);
  if (ErrorCode c = window_strip_build(w)) return c;
  const int strip = w->menu_height;
  char* title = title_utf8(s->title);
  if (!title) return ERR_TEXTCONVERT;
  int x = client_x(w), y = client_y(w);
  // Empty or negative sizes become one pixel, and the strip is added on top: a 0 by 0 display with
  // a strip of 20 gets a window of 1 by 21.
  int width = s->width > 0 ? s->width : 1, height = (s->height > 0 ? s->height : 1) + strip;
  // The carrier opens at the monitor's origin at the mode's size: SDL takes
  // the mode when the full-screen window maps, and without a window manager
  // it never resizes the window to it.
  SDL_DisplayMode mode{};
  // Without a chosen mode the carrier keeps the spec's size, and no display mode is set on it
  // below.
  const bool has_mode = s->carries_mode && screen_chosen_mode(s->monitor, &mode);
  if (s->carries_mode) {
    SDL_Rect bounds{};
    if (SDL_GetDisplayBounds(s->monitor, &bounds) == 0) x = bounds.x, y = bounds.y;
    if (has_mode) width = mode.w, height = mode.h;
  }
  SDL_Window* window = SDL_CreateWindow(title, x, y, width, height, window_flags(w));
  // SDL keeps its own copy of the title, so this one can go whether or not the window was created.
  mem_free(title);
  if (!window) {
    debug_print("ERROR! CANNOT OPEN A WINDOW: %s\n", SDL_GetError());
    return ERR_WINDOW;
  }
  n->window = window;
  n->id = SDL_GetWindowID(window);
  x11_watch_window(window);
  set_icon(window, s);
  n->surface = nullptr;
  // Announces the geometry just requested, so that the window system's reports of it are not taken
  // for a move or size by the user.
  window_expect_move(n, x, y);
  window_expect_size(n, width, height);
  {
    // The client size, the queue and the open flag change together under the lock, so another
    // holder of it sees either the closed state or the complete open one.
    std::lock_guard<std::mutex> hold(n->store_lock);
    SDL_GetWindowSize(window, &n->client_w, &n->client_h);
    // The stored client height is the display's alone: a window 420 high with a strip of 20 stores
    // 400.
    n->client_h -= strip;
    n->queued.clear();
    n->open = true;
  }
  try {
    // From here window_from_id finds the window, so its events reach the window procedure.
    open_windows().push_back(w);
    if (alpha && alpha->bits) {
      std::lock_guard<std::mutex> hold(n->store_lock);
      n->layered_w = s->width, n->layered_h = s->height;
      // Pixels start at zero, so whatever the alpha plane does not cover stays fully transparent.
      n->layered_pixels.assign(static_cast<size_t>(n->layered_w) * static_cast<size_t>(n->layered_h), 0);
      // Columns stop at the shorter of width and row length: a plane 100 wide with rows of 96
      // bytes is read for 96 columns, not into the next row.
      int alpha_w = std::min(alpha->width, alpha->row_bytes);
      // Each alpha byte goes into the top byte with the colour left at zero: 0x80 becomes
      // 0x80000000.
      for (int row = 0; row < n->layered_h && row < alpha->height; row++)
        for (int col = 0; col < n->layered_w && col < alpha_w; col++)
          n->layered_pixels[static_cast<size_t>(row) * n->layered_w + col] =
              uint32_t{alpha->bits[static_cast<size_t>(row) * alpha->row_bytes + col]} << 24;
      n->layered = true;
      n->shaped = x11_shape_set(window, below_strip(shape_from_alpha(s->width, s->height, alpha->bits, alpha->width,
                                                                     alpha->height,
                                                                     static_cast<size_t>(alpha->row_bytes)),
                                                    s->width, strip));
    } else if (mask && mask->bits) {
      n->shaped = x11_shape_set(window, below_strip(shape_from_mask(s->width, s->height, mask->bits, mask->width,
                                                                    mask->height, static_cast<size_t>(mask->row_bytes)),
                                                    s->width, strip));
    }
  } catch (const std::bad_alloc&) {
    close_display_window(w);
    return ERR_MEM;
  }
  sdl_window_count_add(1);
  w->restoring = 1;
  copy_drag_size_regions(w);
  bool placed = apply_placement(w);
  if (s->carries_mode) {
    if (screen_fullscreen_keeps_desktop()) {
      // This kind of full screen covers the desktop at its current mode, so the chosen mode is not
      // handed over.
      SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else {
      // The mode has to be set first, because SDL switches to the window's display mode when it
      // goes full screen.
      if (has_mode) SDL_SetWindowDisplayMode(window, &mode);
      SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN);
    }
  }
  // A restored placement outranks the maximized style, as it carries its own show state.
  bool maximized = !placed && !s->full_screen && (s->style & WINDOW_STYLE_SIZEABLE) &&
                   (s->style & WINDOW_STYLE_MAXIMIZED);
  SDL_ShowWindow(window);
  w->restoring = 0;  // what the window's first size would clear
  if (maximized) SDL_MaximizeWindow(window);
  if (activate) {
    SDL_RaiseWindow(window);
    SDL_SetWindowInputFocus(window);
  }
  // Asked for after showing, since a window manager adds its frame when the window is mapped.
  learn_frame(w);
  if (n->layered) window_layered_update(w);
  blanker_count(n, (s->style & WINDOW_STYLE_DISABLEBLANKER) != 0);
  w->window_state = 1;
  ErrorCode code = ERR_NONE;
  // The window manager may maximize later or not at all. Only a size already in force is taken
  // here; a later one arrives through the window procedure.
  if (maximized && (SDL_GetWindowFlags(window) & SDL_WINDOW_MAXIMIZED)) {
    int cw = 0, ch = 0;
    SDL_GetWindowSize(window, &cw, &ch);
    // A maximized window 1080 high with a strip of 20 leaves 1060 for the display.
    w->pending_width = cw, w->pending_height = ch - strip;
    w->pending |= WINDOW_PENDING_SIZE;
    // Copies the pending size into the spec first, because the sink below is given the spec's
    // width and height.
    update_display_from_pending(w);
    // A failure here becomes the result of the opening, but the window stays open.
    if (auto apply = window_event_sink().apply_size) code = apply(w->vm, w->display, s->width, s->height);
  }
  w->size_dragging = w->drag_moving = 0;
  // Discards changes noted while opening, the maximized size included, which has been applied
  // above. A restored position stays pending so that the display can still learn it.
  w->pending = placed ? WINDOW_PENDING_POSITION : 0u;
  display_window_clear_keys(w);
  n->keys = KeyBatch{};
  n->captured = 0;
  n->accept_drops = s->accept_drops != 0;
  n->watch_clipboard = s->watch_clipboard != 0;
  window_apply_cursor(w);
  return code;
}

// Takes the window down but keeps the DisplayWindowNative, which native_of hands out again at the
// next opening. Everything tied to the old window is therefore reset by hand.
void close_on_main(DisplayWindow* w)
{
  DisplayWindowNative* n = w->native;
  if (!n || !n->open) return;
  // Placement is read from the live SDL window, so it must be saved before the window is
  // destroyed.
  if (auto save = display_window_ops().save_placement) save(w);
  auto& list = open_windows();
  for (size_t i = 0; i < list.size(); i++)
    if (list[i] == w) list.erase(list.begin() + static_cast<long>(i));
  blanker_count(n, false);
  {
    // The window is marked closed and its queue emptied under the lock before the store and the
    // SDL window go.
    std::lock_guard<std::mutex> hold(n->store_lock);
    n->open = false;
    n->queued.clear();
  }
  window_menu_close(w);  // the pop-ups go; the strip, closing, is not painted again
  window_store_release(n);
  SDL_DestroyWindow(n->window);
  sdl_window_count_add(-1);
  n->window = nullptr;
  n->id = 0;
  n->shaped = false;
  n->has_strip = false;
  n->strip = MenuStrip{};
  n->titles.clear();
  n->menu_keys.clear();
  n->menu_ate_buttons = 0;
  n->menu_took_focus = n->menu_gives_focus = false;
  n->dropping = false;
  n->drops.clear();
  // A request left over here could match a report for the next window within its time limit and
  // hide a move or size made by the user.
  n->expect_move = n->expect_size = ExpectedGeometry{};
  // A deadline left running would make the next window report a settled size that it never had.
  n->settle_at = 0;
  w->menu_height = 0;
  w->dib_width = w->dib_height = 0;
}

// The arguments arrive in the order open_display_window packs them, with both plane pointers
// carried as integers.
int32_t op_open(void* target, intptr_t activate, intptr_t mask, intptr_t alpha)
{
  return open_on_main(static_cast<DisplayWindow*>(target), static_cast<int>(activate),
                      reinterpret_cast<const PlaneView*>(mask), reinterpret_cast<const PlaneView*>(alpha));
}

int32_t op_close(void* target, intptr_t, intptr_t, intptr_t)
{
  close_on_main(static_cast<DisplayWindow*>(target));
  return 0;
}

int32_t op_activate(void* target, intptr_t, intptr_t, intptr_t)
{
  DisplayWindowNative* n = static_cast<DisplayWindow*>(target)->native;
  if (n && n->window) {
    SDL_RaiseWindow(n->window);
    SDL_SetWindowInputFocus(n->window);
  }
  return 0;
}

// Before the window is open nothing happens here; open_on_main reads the flag from the spec.
int32_t op_clipboard_watch(void* target, intptr_t, intptr_t, intptr_t)
{
  auto* w = static_cast<DisplayWindow*>(target);
  if (w->native && w->native->open && w->spec) w->native->watch_clipboard = w->spec->watch_clipboard != 0;
  return 0;
}

// The client position and size for a frame position and an inner size; the
// events that report them are this layer's.
void place_on_main(DisplayWindow* w, int x, int y, int width, int height, bool size)
{
  DisplayWindowNative* n = w->native;
  // The display taking a size of the user's, late: the window may have a
  // newer one by now, which the display takes next.
  if (!n || !n->window || !w->spec || w->taking_user_size) return;
  // A frame at x = 100 with a left border of 4 puts the client at 104.
  int cx = x + w->spec->border_left, cy = y + w->spec->border_top;
  // Announced before the request, so that the expectation is in place when the report comes.
  window_expect_move(n, cx, cy);
  SDL_SetWindowPosition(n->window, cx, cy);
  // A width or height of zero or less moves the window without sizing it.
  if (size && width > 0 && height > 0) {
    window_expect_size(n, width, height + w->menu_height);
    SDL_SetWindowSize(n->window, width, height + w->menu_height);
    // Takes the display's new size, without the strip, at once instead of waiting for SDL's size
    // event.
    window_client_resized(w, width, height);
  }
}

void ops_place(DisplayWindow* w, int x, int y, int width, int height) { place_on_main(w, x, y, width, height, true); }

int ops_is_foreground(DisplayWindow* w)
{
  DisplayWindowNative* n = w->native;
  return n && n->window && SDL_GetKeyboardFocus() == n->window;
}

// A "rememberposition" window keeps where it is for its next opening.
void ops_save_placement(DisplayWindow* w)
{
  WindowSpec* s = w->spec;
  DisplayWindowNative* n = w->native;
  if (!s || !n || !n->window || !(s->style & WINDOW_STYLE_REMEMBERPOSITION) || s->full_screen) return;
  int cx = 0, cy = 0, cw = 0, ch = 0;
  SDL_GetWindowPosition(n->window, &cx, &cy);
  SDL_GetWindowSize(n->window, &cw, &ch);
  Uint32 flags = SDL_GetWindowFlags(n->window);
  WindowPlacement p{};
  // Minimized is tested first, so a window with both flags is stored as 2.
  p.show = (flags & SDL_WINDOW_MINIMIZED) ? 2 : (flags & SDL_WINDOW_MAXIMIZED) ? 3 : 1;
  p.min_x = p.min_y = p.max_x = p.max_y = -1;
  p.left = cx - s->border_left;
  p.top = cy - s->border_top;
  p.right = p.left + cw + s->border_width;
  // With top 100, a window 420 high and a border height of 38, bottom is 558. Adding menu_height
  // here would count the strip twice.
  p.bottom = p.top + ch + s->border_height;  // the window's height holds the strip
  placement_encode(p, s->placement_data);
  // A nonzero length is what makes apply_placement use the data at the next opening.
  s->placement_length = PLACEMENT_BYTES;
}

void ops_show_videos(DisplayWindow*) {}

}  // namespace

// Closes without a request, so the caller must already be on the main thread, as window_pump_end
// is.
void window_close_now(DisplayWindow* w) { close_on_main(w); }

// Creates the native part on first use and returns NULL when memory runs out. The owner is set for
// window_native_free, which has to find the window again.
DisplayWindowNative* native_of(DisplayWindow* w)
{
  if (!w->native) {
    w->native = new (std::nothrow) DisplayWindowNative;
    if (w->native) w->native->owner = w;
  }
  return w->native;
}

std::vector<DisplayWindow*>& open_windows()
{
  static std::vector<DisplayWindow*> list;
  return list;
}

// Windows join the list only once they have a native part, so it is not tested here. A closed
// window is off the list.
DisplayWindow* window_from_id(Uint32 id)
{
  for (DisplayWindow* w : open_windows())
    if (w->native->id == id) return w;
  return nullptr;
}

void window_native_free(DisplayWindowNative* n)
{
  if (!n) return;
  // The close request works through the owner's native pointer, so that pointer must still lead to
  // n when this is called.
  if (n->open) {
    DisplayWindow* w = n->owner;
    gui_request_run(GUI_CLOSE_WINDOW, w, 0, 0, 0);
  }
  window_store_release(n);
  delete n;
}

// The planes are passed by address, not copied, so they must stay valid until this returns.
ErrorCode open_display_window(DisplayWindow* w, int activate, const PlaneView* mask, const PlaneView* alpha)
{
  return gui_request_run(GUI_OPEN_WINDOW, w, activate, reinterpret_cast<intptr_t>(mask),
                         reinterpret_cast<intptr_t>(alpha));
}

void close_display_window(DisplayWindow* w) { gui_request_run(GUI_CLOSE_WINDOW, w, 0, 0, 0); }
void activate_display_window(DisplayWindow* w) { gui_request_run(GUI_ACTIVATE_WINDOW, w, 0, 0, 0); }
void set_clipboard_watch(DisplayWindow* w) { gui_request_run(GUI_CLIPBOARD_WATCH, w, 0, 0, 0); }

void minimize_display_window(DisplayWindow* w, int minimize)
{
  on_main([&]() -> int32_t {
    if (w->native && w->native->window) {
      if (minimize) SDL_MinimizeWindow(w->native->window);
      else SDL_RestoreWindow(w->native->window);
    }
    return 0;
  });
}

// The text is converted before the switch to the main thread and freed after it, since the lambda
// uses it by reference.
void set_window_title(DisplayWindow* w)
{
  if (!w->spec) return;
  char* title = title_utf8(w->spec->title);
  if (!title) return;
  on_main([&]() -> int32_t {
    if (w->native && w->native->window) SDL_SetWindowTitle(w->native->window, title);
    return 0;
  });
  mem_free(title);
}

// Applies the spec's size along with its position, which is why move_size_display_window needs
// nothing more.
void move_display_window(DisplayWindow* w)
{
  on_main([&]() -> int32_t {
    if (w->spec) place_on_main(w, w->spec->x, w->spec->y, w->spec->width, w->spec->height, true);
    return 0;
  });
}

void move_size_display_window(DisplayWindow* w) { move_display_window(w); }

int window_wide_enough(DisplayWindow*) { return 1; }

// The top of the frame that is not sizeable: zero until a window of that kind has been shown and
// its frame learnt.
int screen_title_bar_height()
{
  return on_main([&]() -> int32_t { return g_frames[0].top; });
}

void window_frame_sizes(DisplayWindow* w)
{
  WindowSpec* s = w->spec;
  if (!s) return;
  Frame f{};
  // A borderless window keeps the zero frame. Otherwise sides of 4 and 4 give a border_left of 4
  // and a border_width of 8.
  if (!borderless(s)) f = g_frames[(s->style & WINDOW_STYLE_SIZEABLE) ? 1 : 0];
  s->border_left = f.left;
  s->border_top = f.top;
  s->border_width = f.left + f.right;
  s->border_height = f.top + f.bottom;
}

void copy_drag_size_regions(DisplayWindow* w)
{
  WindowSpec* s = w->spec;
  if (!s) return;
  // Counts are clamped to what the arrays hold, so a count of -1 copies nothing and one beyond the
  // limit copies just the limit.
  int drags = s->drag_count < 0 ? 0 : s->drag_count > DISPLAY_WINDOW_REGIONS ? DISPLAY_WINDOW_REGIONS : s->drag_count;
  int sizes = s->size_count < 0 ? 0 : s->size_count > DISPLAY_WINDOW_REGIONS ? DISPLAY_WINDOW_REGIONS : s->size_count;
  std::memcpy(w->drag_bars, s->drag_regions, sizeof(WindowRect) * static_cast<size_t>(drags));
  std::memcpy(w->size_handles, s->size_regions, sizeof(WindowRect) * static_cast<size_t>(sizes));
  w->drag_bar_count = drags;
  w->size_handle_count = sizes;
}

// Writes both the spec and the native flag: open_on_main reloads the flag from the spec, while
// drops on an open window look at the native one.
void accept_dropped_files(DisplayWindow* w, int on)
{
  if (w->spec) w->spec->accept_drops = on != 0;
  on_main([&]() -> int32_t {
    if (DisplayWindowNative* n = native_of(w)) n->accept_drops = on != 0;
    return 0;
  });
}

void window_dib_size(DisplayWindow* w, int* width, int* height)
{
  *width = w->dib_width;
  *height = w->dib_height;
}

// Copies only what is flagged and leaves the pending bits set; clearing them is up to the caller.
void update_display_from_pending(DisplayWindow* w)
{
  WindowSpec* s = w->spec;
  if (!s) return;
  if (w->pending & WINDOW_PENDING_POSITION) s->x = w->pending_x, s->y = w->pending_y;
  if (w->pending & WINDOW_PENDING_SIZE) s->width = w->pending_width, s->height = w->pending_height;
}

int window_is_maximized(DisplayWindow* w)
{
  return on_main([&]() -> int32_t {
    return w->native && w->native->window && (SDL_GetWindowFlags(w->native->window) & SDL_WINDOW_MAXIMIZED) ? 1 : 0;
  });
}

// Has to run before the first window request, since the open, close, activate and clipboard calls
// reach their handlers through these registrations.
void window_layer_install()
{
  gui_request_register(GUI_OPEN_WINDOW, op_open);
  gui_request_register(GUI_CLOSE_WINDOW, op_close);
  gui_request_register(GUI_ACTIVATE_WINDOW, op_activate);
  gui_request_register(GUI_CLIPBOARD_WATCH, op_clipboard_watch);
  DisplayWindowOps& ops = display_window_ops();
  ops.place = ops_place;
  ops.is_foreground = ops_is_foreground;
  ops.save_placement = ops_save_placement;
  ops.show_videos = ops_show_videos;
  sdl_set_window_procedure(window_procedure);
  sdl_set_pump_end(window_pump_end);
  window_present_install();
  window_menu_install();
}

// Closes windows directly, so it belongs on the main thread. They go first because closing still
// uses the menus and the X connection released below.
void window_layer_shutdown()
{
  while (!open_windows().empty()) close_on_main(open_windows().back());
  joystick_shutdown();
  cursors_release();
  window_menu_release();
  x11_close();
}
