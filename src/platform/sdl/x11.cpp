// What SDL2 does not offer on X11: window shapes (the SHAPE extension on the
// window SDL made), reading the screen's pixels (on a connection of our own,
// so SDL's event stream is untouched), and an error handler that bears with
// SDL's wake-ups of destroyed windows.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "base/mem.h"
#include "platform/sdl/window_native.h"

namespace {

std::mutex g_grab_lock;
Display* g_grab_display = nullptr;
bool g_grab_tried = false;

bool x11_window(SDL_Window* window, Display** display, Window* id)
{
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  *display = info.info.x11.display;
  *id = info.info.x11.window;
  return true;
}

// The bits of mask, as a shift and a width, for pixel channels.
void channel(unsigned long mask, int* shift, int* bits)
{
  *shift = 0, *bits = 0;
  if (!mask) return;
  while (!(mask & 1)) mask >>= 1, (*shift)++;
  while (mask & 1) mask >>= 1, (*bits)++;
}

uint32_t channel_8(unsigned long pixel, int shift, int bits)
{
  if (!bits) return 0;
  uint32_t v = static_cast<uint32_t>((pixel >> shift) & ((1ul << bits) - 1));
  return bits >= 8 ? v >> (bits - 8) : v * 255 / ((1u << bits) - 1);
}

XErrorHandler g_previous_handler = nullptr;
bool g_handler_installed = false;

// SDL ends its wait for events, when another thread posts one, by sending
// an event to one of its windows over a second connection; a window that is
// destroyed meanwhile (a pop-up menu that closed) makes that send fail,
// which Xlib's own handler would end the program for.
int bear_stale_wakeups(Display* display, XErrorEvent* e)
{
  if (e->error_code == BadWindow && e->request_code == X_SendEvent) return 0;
  return g_previous_handler ? g_previous_handler(display, e) : 0;
}

}  // namespace

void x11_errors_install()
{
  if (g_handler_installed) return;
  g_handler_installed = true;
  g_previous_handler = XSetErrorHandler(bear_stale_wakeups);
}

bool x11_shape_set(SDL_Window* window, const std::vector<ShapeRect>& rects)
{
  Display* display = nullptr;
  Window id = 0;
  int event_base = 0, error_base = 0;
  if (!x11_window(window, &display, &id) || !XShapeQueryExtension(display, &event_base, &error_base)) return false;
  std::vector<XRectangle> xr;
  xr.reserve(rects.size());
  for (const ShapeRect& r : rects) {
    xr.push_back({static_cast<short>(std::clamp(r.x, -32768, 32767)), static_cast<short>(std::clamp(r.y, -32768, 32767)),
                  static_cast<unsigned short>(std::clamp(r.width, 0, 65535)),
                  static_cast<unsigned short>(std::clamp(r.height, 0, 65535))});
  }
  XShapeCombineRectangles(display, id, ShapeBounding, 0, 0, xr.data(), static_cast<int>(xr.size()), ShapeSet,
                          Unsorted);
  XFlush(display);
  return true;
}

void x11_shape_clear(SDL_Window* window)
{
  Display* display = nullptr;
  Window id = 0;
  if (!x11_window(window, &display, &id)) return;
  XShapeCombineMask(display, id, ShapeBounding, 0, 0, None, ShapeSet);
  XFlush(display);
}

uint32_t* x11_grab(int x, int y, int w, int h)
{
  if (w <= 0 || h <= 0) return nullptr;
  std::lock_guard<std::mutex> hold(g_grab_lock);
  if (!g_grab_display && !g_grab_tried) {
    g_grab_tried = true;
    const char* name = std::getenv("DISPLAY");
    if (name && *name) g_grab_display = XOpenDisplay(name);
  }
  if (!g_grab_display) return nullptr;
  auto* out = static_cast<uint32_t*>(mem_alloc(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 1));
  if (!out) return nullptr;
  Display* d = g_grab_display;
  Window root = DefaultRootWindow(d);
  XWindowAttributes attrs;
  if (!XGetWindowAttributes(d, root, &attrs)) return out;
  // The part of the rectangle on the screen; the rest stays black.
  int x0 = std::max(x, 0), y0 = std::max(y, 0);
  int x1 = static_cast<int>(std::min<int64_t>(int64_t{x} + w, attrs.width));
  int y1 = static_cast<int>(std::min<int64_t>(int64_t{y} + h, attrs.height));
  if (x1 <= x0 || y1 <= y0) return out;
  XImage* image = XGetImage(d, root, x0, y0, static_cast<unsigned>(x1 - x0), static_cast<unsigned>(y1 - y0),
                            AllPlanes, ZPixmap);
  if (!image) return out;
  int rs, rb, gs, gb, bs, bb;
  channel(image->red_mask, &rs, &rb);
  channel(image->green_mask, &gs, &gb);
  channel(image->blue_mask, &bs, &bb);
  for (int row = 0; row < y1 - y0; row++) {
    uint32_t* to = out + static_cast<size_t>(row + y0 - y) * w + (x0 - x);
    for (int col = 0; col < x1 - x0; col++) {
      unsigned long p = XGetPixel(image, col, row);
      to[col] = channel_8(p, rs, rb) << 16 | channel_8(p, gs, gb) << 8 | channel_8(p, bs, bb);
    }
  }
  XDestroyImage(image);
  return out;
}

void x11_close()
{
  std::lock_guard<std::mutex> hold(g_grab_lock);
  if (g_grab_display) XCloseDisplay(g_grab_display);
  g_grab_display = nullptr;
  g_grab_tried = false;
}
