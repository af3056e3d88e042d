// The pointer over display windows and the platform's attribute answers.
// SDL shows one cursor: each window keeps its own (hidden is a blank cursor,
// never SDL's global hiding) and sets it while the mouse is over it.
#include <SDL.h>

#include <cstring>
#include <new>

#include "platform/screen.h"
#include "platform/sdl/sdl_loop.h"
#include "platform/sdl/window_native.h"
#include "platform/window_sink.h"

namespace {

// Filled on demand by system_cursor and shared by all windows, so no window may free an entry;
// cursors_release does.
SDL_Cursor* g_system[SDL_NUM_SYSTEM_CURSORS] = {};
SDL_Cursor* g_blank = nullptr;

// A window that is not open is skipped, and open_on_main applies its cursor later from the stored
// pointer_hidden.
void pointer_changed(DisplayWindow* w)
{
  on_main([&]() -> int32_t {
    if (w->native && w->native->window) window_apply_cursor(w);
    return 0;
  });
}

}  // namespace

SDL_Cursor* system_cursor(SDL_SystemCursor id)
{
  // A failed creation leaves the entry null, so the next call tries again.
  if (!g_system[id]) g_system[id] = SDL_CreateSystemCursor(id);
  return g_system[id];
}

SDL_Cursor* blank_cursor()
{
  if (!g_blank) {
    // One pixel of colour 0 and alpha 1: nothing to see, yet a real cursor.
    uint32_t pixel = 0x01000000;
    // The surface points at the local pixel. That is enough, because the cursor gets its own copy
    // before the surface is freed.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(&pixel, 1, 1, 32, 4, SDL_PIXELFORMAT_ARGB8888);
    if (s) {
      g_blank = SDL_CreateColorCursor(s, 0, 0);
      SDL_FreeSurface(s);
    }
  }
  return g_blank;
}

// Entries are reset to null so that cursors are made anew if video starts again, as after
// window_pump_end drops a lost connection.
void cursors_release()
{
  for (auto& c : g_system) {
    if (c) SDL_FreeCursor(c);
    c = nullptr;
  }
  if (g_blank) SDL_FreeCursor(g_blank);
  g_blank = nullptr;
}

void show_pointer(DisplayWindow* w)
{
  w->pointer_hidden = 0;
  pointer_changed(w);
}

void hide_pointer(DisplayWindow* w)
{
  w->pointer_hidden = 1;
  pointer_changed(w);
}

// Setting an image also ends hiding.
void display_set_pointer_image(DisplayWindow* w, PlatformCursor* cursor, int busy)
{
  on_main([&]() -> int32_t {
    if (DisplayWindowNative* n = native_of(w)) {
      n->cursor = cursor;
      // Busy counts only without an image: null with busy 1 shows the wait cursor, while an image
      // with busy 1 shows the image.
      n->busy = !cursor && busy;
    }
    w->pointer_hidden = 0;
    if (w->native && w->native->window) window_apply_cursor(w);
    return 0;
  });
}

void move_pointer(DisplayWindow* w, int x, int y)
{
  on_main([&]() -> int32_t {
    // The caller's y starts below the strip: y = 10 with a strip of 20 warps to 30 in the window.
    if (w->native && w->native->window) SDL_WarpMouseInWindow(w->native->window, x, y + w->menu_height);
    return 0;
  });
}

ErrorCode cursor_from_pixels(const uint32_t* argb, int hot_x, int hot_y, PlatformCursor** out, int width, int height)
{
  *out = nullptr;
  // The result is already null here, and it stays null on each failure below.
  if (!argb || width <= 0 || height <= 0) return ERR_CREATEICON;
  auto* cursor = new (std::nothrow) PlatformCursor{nullptr};
  if (!cursor) return ERR_MEM;
  int32_t code = on_main([&]() -> int32_t {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(argb), width, height, 32, width * 4,
                                                        SDL_PIXELFORMAT_ARGB8888);
    if (!s) return ERR_MEM;
    cursor->cursor = SDL_CreateColorCursor(s, hot_x, hot_y);
    SDL_FreeSurface(s);
    // Without a window system there is no pointer to show, and no image is
    // no error: the script runs as it would with one.
    return cursor->cursor || !sdl_video_driver_is_window_system(SDL_GetCurrentVideoDriver()) ? ERR_NONE
                                                                                              : ERR_CREATEICON;
  });
  // A successful wrapper may still hold a null SDL cursor when there is no window system;
  // set_cursor in the window procedure ignores null.
  if (code) {
    delete cursor;
    return code;
  }
  *out = cursor;
  return ERR_NONE;
}

void cursor_free(PlatformCursor* cursor)
{
  if (!cursor) return;
  on_main([&]() -> int32_t {
    for (DisplayWindow* w : open_windows()) {
      // Windows drop the image before it is freed, so none is left pointing at the wrapper deleted
      // below.
      if (w->native->cursor != cursor) continue;
      w->native->cursor = nullptr;
      window_apply_cursor(w);
    }
    // window_apply_cursor changes the shown cursor only for the window under the mouse, so the
    // image can still be showing and is replaced before it is freed.
    if (cursor->cursor && SDL_GetCursor() == cursor->cursor) SDL_SetCursor(system_cursor(SDL_SYSTEM_CURSOR_ARROW));
    if (cursor->cursor) SDL_FreeCursor(cursor->cursor);
    return 0;
  });
  delete cursor;
}

int window_pointer_position(DisplayWindow* w, int* x, int* y)
{
  struct Out {
    int x, y;
  } o{0, 0};
  int32_t ok = on_main([&]() -> int32_t {
    DisplayWindowNative* n = w->native;
    if (!n || !n->window) return 0;
    int gx = 0, gy = 0, cx = 0, cy = 0;
    SDL_GetGlobalMouseState(&gx, &gy);
    SDL_GetWindowPosition(n->window, &cx, &cy);
    // Mouse y 500, window top 300 and a strip of 20 give 180. Outside the display the result can
    // be negative or beyond its size.
    o = {gx - cx, gy - cy - w->menu_height};
    return 1;
  });
  *x = o.x;
  *y = o.y;
  return ok;
}

// Returns 1 when the attribute is answered; for an unknown one it returns 0 and leaves value
// untouched.
int display_query_attribute(DisplayWindow* w, int attribute, int* value)
{
  int x = 0, y = 0;
  switch (attribute) {
    case 5: *value = screen_depth(); return 1;
    case 6: case 7:
      // The result is not checked, because both coordinates come back as zero when there is no
      // window.
      window_pointer_position(w, &x, &y);
      *value = attribute == 6 ? x : y;
      return 1;
    case 8: case 9: case 10: {
      auto quit = window_event_sink().quit_option;
      *value = quit ? quit(attribute) : 0;
      return 1;
    }
    case 11: case 12: *value = 32; return 1;  // the size of a standard cursor
    case 16: *value = 1; return 1;
    case 17: *value = 0; return 1;
    default: return 0;
  }
}
