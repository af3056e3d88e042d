// What SDL2 does not offer on X11: window shapes (the SHAPE extension on the
// window SDL made), reading the screen's pixels (on a connection of our own,
// so SDL's event stream is untouched), the pointer's screen position as X's
// events carry it, and surviving other clients: a window another client
// destroys, or SDL's connection ended by another client, counts as closed
// instead of ending the player through Xlib's default handlers, and so do
// SDL's wake-ups of windows we destroyed ourselves.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>

#include "base/mem.h"
#include "platform/sdl/window_native.h"

namespace {

std::mutex g_grab_lock;
std::atomic<Display*> g_grab_display{nullptr};
bool g_grab_tried = false;
std::atomic<bool> g_grab_broken{false};

// SDL's connection and the windows made on it, current and lost, and those
// of connections before it. Xlib calls the error handler on whichever thread
// made the failing call.
std::mutex g_watch_lock;
Display* g_sdl_display = nullptr;
std::set<Window> g_ours, g_lost, g_gone;
std::atomic<bool> g_connection_lost{false};
XErrorHandler g_previous_handler = nullptr;

// A request about a window another client destroyed fails: that window is
// lost, the player goes on (window ids are the server's, whichever connection
// names them). Errors of the grab connection fail only the grab
// (XGetImage returns nothing). Anything else is left to the handler before.
int on_x_error(Display* display, XErrorEvent* e)
{
  if (display == g_grab_display) return 0;
  {
    std::lock_guard<std::mutex> hold(g_watch_lock);
    // SDL's second connection (its wake-ups) sends to the windows too.
    if (g_ours.count(e->resourceid)) {
      g_lost.insert(e->resourceid);
      return 0;
    }
    if (g_gone.count(e->resourceid)) return 0;
  }
  // SDL ends its wait for events, when another thread posts one, by sending
  // an event to one of its windows; one destroyed meanwhile (a pop-up menu
  // that closed) makes that send fail.
  if (e->error_code == BadWindow && e->request_code == X_SendEvent) return 0;
  return g_previous_handler ? g_previous_handler(display, e) : 0;
}

// Another client ended SDL's connection (or the server went): every window
// on it is lost. Xlib's default handler of a broken connection ends the
// process; for our two connections it says what happened and returns, and
// the connection's exit handler below keeps the player running (Xlib makes
// every later call on the connection fail at once).
XIOErrorHandler g_previous_io_handler = nullptr;

int on_io_error(Display* display)
{
  bool ours = display == g_grab_display;
  {
    std::lock_guard<std::mutex> hold(g_watch_lock);
    ours = ours || display == g_sdl_display;
  }
  if (!ours) return g_previous_io_handler ? g_previous_io_handler(display) : 0;
  // Every later call on the connection comes here again: one line says it.
  static std::atomic<Display*> told{nullptr};
  if (told.exchange(display) != display) std::fprintf(stderr, "X connection to %s broken\n", DisplayString(display));
  return 0;
}

void on_connection_lost(Display*, void*) { g_connection_lost.store(true); }
void on_grab_connection_lost(Display*, void*) { g_grab_broken.store(true); }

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

}  // namespace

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

void x11_handlers_install()
{
  std::lock_guard<std::mutex> hold(g_watch_lock);
  XErrorHandler before = XSetErrorHandler(on_x_error);
  if (before != on_x_error) g_previous_handler = before;
  XIOErrorHandler io_before = XSetIOErrorHandler(on_io_error);
  if (io_before != on_io_error) g_previous_io_handler = io_before;
}

void x11_watch_window(SDL_Window* window)
{
  Display* display = nullptr;
  Window id = 0;
  if (!x11_window(window, &display, &id)) return;
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  std::lock_guard<std::mutex> hold(g_watch_lock);
  if (display != g_sdl_display) {
    g_sdl_display = display;
    XSetIOErrorExitHandler(display, on_connection_lost, nullptr);
  }
  g_gone.erase(id);
  g_ours.insert(id);
}

void x11_note_event(const SDL_SysWMmsg* msg, X11Pointer* pointer)
{
  *pointer = X11Pointer{};
  if (msg->subsystem != SDL_SYSWM_X11) return;
  const XEvent& e = msg->msg.x11.event;
  switch (e.type) {
    case ButtonPress: case ButtonRelease:
      *pointer = {true, false, false, e.xbutton.x_root, e.xbutton.y_root};
      return;
    case MotionNotify:
      *pointer = {true, true, false, e.xmotion.x_root, e.xmotion.y_root};
      return;
    case EnterNotify: case LeaveNotify:
      // Crossings of grabs are no entering: SDL lets the grab go at those too.
      *pointer = {true, false, e.type == EnterNotify && e.xcrossing.mode == NotifyNormal, e.xcrossing.x_root,
                  e.xcrossing.y_root};
      return;
    case DestroyNotify: {
      // Ours destroy closed windows only: one still open was destroyed by another client.
      std::lock_guard<std::mutex> hold(g_watch_lock);
      if (e.xdestroywindow.display == g_sdl_display && g_ours.count(e.xdestroywindow.window))
        g_lost.insert(e.xdestroywindow.window);
      return;
    }
    default:
      return;
  }
}

void x11_pointer_hold(SDL_Window* window, bool on)
{
  Display* display = nullptr;
  Window id = 0;
  if (!x11_window(window, &display, &id) || g_connection_lost.load()) return;
  if (on) {
    XGrabPointer(display, id, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
                 GrabModeAsync, None, None, CurrentTime);
  } else {
    XUngrabPointer(display, CurrentTime);
  }
  XFlush(display);
}

bool x11_window_lost(SDL_Window* window)
{
  if (g_connection_lost.load()) return true;
  Display* display = nullptr;
  Window id = 0;
  if (!x11_window(window, &display, &id)) return false;
  std::lock_guard<std::mutex> hold(g_watch_lock);
  return display == g_sdl_display && g_lost.count(id) != 0;
}

void x11_window_release_lost(SDL_Window* window)
{
  Display* display = nullptr;
  Window id = 0;
  if (!x11_window(window, &display, &id)) return;
  // SDL waits for a window's unmapping before it destroys it, and X tells
  // nothing of a window that is gone (nor anything on a broken connection):
  // the answer is put in the queue first.
  XEvent e{};
  e.xunmap.type = UnmapNotify;
  e.xunmap.display = display;
  e.xunmap.event = e.xunmap.window = id;
  XPutBackEvent(display, &e);
}

bool x11_connection_lost() { return g_connection_lost.load(); }

void x11_connection_forget()
{
  std::lock_guard<std::mutex> hold(g_watch_lock);
  g_sdl_display = nullptr;
  g_gone.insert(g_ours.begin(), g_ours.end());  // late errors about them still come
  g_ours.clear();
  g_lost.clear();
  g_connection_lost.store(false);
}

uint32_t* x11_grab(int x, int y, int w, int h)
{
  if (w <= 0 || h <= 0) return nullptr;
  std::lock_guard<std::mutex> hold(g_grab_lock);
  if (g_grab_display && g_grab_broken.load()) {  // the server went: try a new connection
    XCloseDisplay(g_grab_display);
    g_grab_display = nullptr;
    g_grab_tried = false;
  }
  if (!g_grab_display && !g_grab_tried) {
    g_grab_tried = true;
    g_grab_broken.store(false);
    const char* name = std::getenv("DISPLAY");
    if (name && *name) g_grab_display = XOpenDisplay(name);
    if (g_grab_display) {
      x11_handlers_install();  // a grab may come before any window
      XSetIOErrorExitHandler(g_grab_display, on_grab_connection_lost, nullptr);
    }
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
