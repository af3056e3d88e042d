// The window procedure: SDL's events for display windows turned into queued
// events and the DisplayWindow's state, under the display-state lock on the
// main thread. Drag bars and size handles of borderless windows move and size
// the window here, by the pointer.
//
// Presses and releases are taken from the event stream in order, however late
// the pass that handles them: the pointer's polled state may be far ahead of
// the event being handled. A drag follows the screen position that X's own
// events carry (SDL passes them on first); only without them does it follow
// the polled pointer.
#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/mem.h"
#include "base/text_encoding.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/sdl/window_native.h"
#include "platform/window_sink.h"

namespace {

// The system answers a move or size of ours within this time, or never.
constexpr Uint64 kExpectMs = 500;
// A size the user gives the window settles this long after its last change.
constexpr Uint64 kSettleMs = 150;

void expect(ExpectedGeometry& e, int a, int b)
{
  constexpr int kMax = static_cast<int>(sizeof e.requests / sizeof e.requests[0]);
  if (e.count == kMax) std::copy(e.requests + 1, e.requests + kMax, e.requests), e.count--;
  e.requests[e.count++] = {a, b, SDL_GetTicks64() + kExpectMs};
}

// Whether the window system's report answers one of our requests: that one
// and those before it are answered. A report of none is the user's, and what
// we asked before it is overtaken: a later report of it is the user's going
// back (SDL keeps only the last of several reports in its queue, so our own
// may never be seen).
bool expected(ExpectedGeometry& e, int a, int b)
{
  Uint64 now = SDL_GetTicks64();
  for (int i = 0; i < e.count; i++) {
    const ExpectedGeometry::Request& r = e.requests[i];
    if (r.a != a || r.b != b || now > r.until) continue;
    std::copy(e.requests + i + 1, e.requests + e.count, e.requests);
    e.count -= i + 1;
    return true;
  }
  e.count = 0;
  return false;
}

// The pointer's screen position as of the event being handled.
struct StreamPointer {
  bool known = false;
  int x = 0, y = 0;
};
StreamPointer g_pointer;

void pointer_now(int* x, int* y)
{
  if (g_pointer.known) {
    *x = g_pointer.x, *y = g_pointer.y;
    return;
  }
  SDL_GetGlobalMouseState(x, y);
}

bool is_borderless(DisplayWindow* w) { return (w->spec->style & WINDOW_STYLE_BORDERLESS) != 0; }
bool has_style(DisplayWindow* w, uint32_t bit) { return (w->spec->style & bit) != 0; }

// No native video windows exist on this platform to hide during the size.
void size_drag_begin(DisplayWindow* w) { w->user_sizing = 1; }

void remove_shape(DisplayWindow* w)
{
  DisplayWindowNative* n = w->native;
  if (!n->shaped) return;
  x11_shape_clear(n->window);
  n->shaped = false;
}

// WM_MOVE: the client (the menu strip's top) moved to (x, y).
void on_move(DisplayWindow* w, int x, int y)
{
  if (!w->drag_moving) w->moved = 1;
  w->pending_x = x - w->spec->border_left;
  w->pending_y = y - w->spec->border_top;
  w->pending |= WINDOW_PENDING_POSITION;
}

void record_size(DisplayWindow* w, int cw, int ch)
{
  w->pending_width = cw;
  w->pending_height = ch;
  w->pending |= WINDOW_PENDING_SIZE;
}

// WM_SIZE: the display below the strip has a new size.
void on_size(DisplayWindow* w, int cw, int ch)
{
  DisplayWindowNative* n = w->native;
  if (w->size_dragging) {
    record_size(w, cw, ch);  // the release decides whether it settled
    return;
  }
  if (SDL_GetWindowFlags(n->window) & SDL_WINDOW_MAXIMIZED) {
    record_size(w, cw, ch);
    w->size_state = WINDOW_SIZE_SETTLED;
    n->settle_at = 0;
    return;
  }
  // The user (or the window manager) sizes the window: like a frame drag,
  // one settled size once the changes stop.
  if (!w->user_sizing) {
    remove_shape(w);
    size_drag_begin(w);
  }
  w->pending_width = cw;
  w->pending_height = ch;
  n->settle_at = SDL_GetTicks64() + kSettleMs;
}

void settle(DisplayWindow* w)
{
  DisplayWindowNative* n = w->native;
  if (!n->settle_at || SDL_GetTicks64() < n->settle_at) return;
  n->settle_at = 0;
  w->pending |= WINDOW_PENDING_SIZE;
  w->size_state = WINDOW_SIZE_SETTLED;
}

void client_size_changed(DisplayWindow* w, int cw, int ch)
{
  DisplayWindowNative* n = w->native;
  std::lock_guard<std::mutex> hold(n->store_lock);
  n->client_w = cw;
  n->client_h = ch;
  n->surface = nullptr;
}

void on_restored(DisplayWindow* w)
{
  DisplayWindowNative* n = w->native;
  if (w->window_state != 2) return;
  w->restoring = 1;
  window_post(w, WEV_SHOW, 0, 0, 0);
  w->pending |= WINDOW_PENDING_WINDOW_STATE;
  w->window_state = 1;
  int cx = 0, cy = 0, cw = 0, ch = 0;
  SDL_GetWindowPosition(n->window, &cx, &cy);
  SDL_GetWindowSize(n->window, &cw, &ch);
  WindowSpec* s = w->spec;
  if (cw != s->width || ch - w->menu_height != s->height || cx - s->border_left != s->x || cy - s->border_top != s->y)
    w->reapply_geometry = 1;
  w->restoring = 0;
}

void on_focus(DisplayWindow* w, bool gained)
{
  WindowSpec* s = w->spec;
  if (window_menu_focus(w, gained)) return;
  if (s->is_backfill) {
    // Activation goes back to the display the backfill serves.
    DisplayWindow* owner = s->backfill_owner;
    if (gained && owner && owner->native && owner->native->window) {
      SDL_RaiseWindow(owner->native->window);
      SDL_SetWindowInputFocus(owner->native->window);
    }
    return;
  }
  w->pending |= WINDOW_PENDING_ACTIVATION;
  if (gained) {
    window_post(w, WEV_ACTIVE, 0, 0, 0);
    w->active = 1;
    window_apply_cursor(w);
    return;
  }
  std::memset(w->key_states, 0, sizeof w->key_states);
  std::memset(w->raw_key_states, 0, sizeof w->raw_key_states);
  std::memset(w->native->keys.down_code, 0, sizeof w->native->keys.down_code);
  w->native->keys.held = 0;
  w->pending |= WINDOW_PENDING_KEYS;
  w->active = 0;
  window_post(w, WEV_INACTIVE, 0, 0, 0);
}

void on_window_event(DisplayWindow* w, const SDL_WindowEvent& e)
{
  DisplayWindowNative* n = w->native;
  switch (e.event) {
    case SDL_WINDOWEVENT_EXPOSED:
      window_paint(w);
      break;
    case SDL_WINDOWEVENT_MOVED:
      if (!expected(n->expect_move, e.data1, e.data2)) on_move(w, e.data1, e.data2);
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      // The window holds the strip and the display below it.
      client_size_changed(w, e.data1, e.data2 - w->menu_height);
      if (!expected(n->expect_size, e.data1, e.data2)) on_size(w, e.data1, e.data2 - w->menu_height);
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
      window_post(w, WEV_HIDE, 0, 0, 0);
      w->pending |= WINDOW_PENDING_WINDOW_STATE;
      w->window_state = 2;
      break;
    case SDL_WINDOWEVENT_RESTORED:
      on_restored(w);
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      on_focus(w, true);
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      on_focus(w, false);
      break;
    case SDL_WINDOWEVENT_CLOSE:
      window_post(w, WEV_CLOSE, 0, 0, 0);
      w->close_requested = 1;
      break;
    case SDL_WINDOWEVENT_ENTER:
      window_apply_cursor(w);
      break;
    default:
      break;
  }
}

// WM_COMMAND: a menu choice (accelerator 0) or a shortcut (1).
void on_command(DisplayWindow* w, int accelerator, int command)
{
  if (menu_item_command(w, command) || !accelerator || command != ALT_ENTER_COMMAND) return;
  auto allowed = window_event_sink().mode_switch_allowed;
  if (has_style(w, WINDOW_STYLE_NOMODESWITCH) || (allowed && !allowed(w->display))) return;
  w->mode_switch_request = w->spec->full_screen ? 0 : 1;
  window_post(w, WEV_MODE_SWITCH, 0, 0, 0);
}

void on_key(DisplayWindow* w, const SDL_KeyboardEvent& e)
{
  DisplayWindowNative* n = w->native;
  if (window_menu_key(w, e)) return;  // an open menu takes every key
  KeyInput in = key_input_from_sdl(e.keysym, e.type == SDL_KEYDOWN);
  // The shortcuts are taken before the window sees the key.
  if (key_is_alt_enter(in)) {
    window_key_flush(w, &n->keys);
    on_command(w, 1, ALT_ENTER_COMMAND);
    return;
  }
  if (n->has_strip) {
    if (int vk = key_ctrl_shortcut(in)) {
      int command = menu_strip_accelerator(n->strip, static_cast<uint32_t>(vk));
      if (command >= 0) {
        window_key_flush(w, &n->keys);
        on_command(w, 1, command);
        return;
      }
    }
  }
  window_key_message(w, &n->keys, in, key_slot_of(e.keysym), n->has_strip);
  // F10 goes to the menu after its raw key, as the system menu key does.
  if (n->has_strip && in.down && in.vk == VK_F10 && !in.ctrl && !in.alt && !in.altgr && !in.shift)
    window_menu_open_first(w);
}

void on_text(DisplayWindow* w, const char* text)
{
  if (window_menu_open(w)) return;
  uint32_t codes[SDL_TEXTINPUTEVENT_TEXT_SIZE];
  int count = 0;
  const char* end = text + std::strlen(text);
  for (const char* p = text; p < end && count < SDL_TEXTINPUTEVENT_TEXT_SIZE;) {
    uint32_t code = 0;
    int len = utf8_decode(p, end, &code);
    if (len <= 0) break;
    codes[count++] = code;
    p += len;
  }
  window_key_text(w, &w->native->keys, codes, count);
}

// SDL has one cursor, shown over the window with the mouse: each window sets
// its own when the mouse is over it.
void set_cursor(DisplayWindowNative* n, SDL_Cursor* c)
{
  if (c && SDL_GetMouseFocus() == n->window && SDL_GetCursor() != c) SDL_SetCursor(c);
}

SDL_SystemCursor sizing_cursor(int kind)
{
  switch (kind) {
    case SIZE_TOP_LEFT: case SIZE_BOTTOM_RIGHT: return SDL_SYSTEM_CURSOR_SIZENWSE;
    case SIZE_BOTTOM_LEFT: case SIZE_TOP_RIGHT: return SDL_SYSTEM_CURSOR_SIZENESW;
    case SIZE_LEFT: case SIZE_RIGHT: return SDL_SYSTEM_CURSOR_SIZEWE;
    default: return SDL_SYSTEM_CURSOR_SIZENS;
  }
}

// The first size handle containing the point whose kind is not 8.
int size_handle_at(DisplayWindow* w, int x, int y, int* grab_x, int* grab_y)
{
  for (int i = 0; i < w->size_handle_count; i++) {
    if (!rect_contains(w->size_handles[i], x, y)) continue;
    int kind = size_handle_kind(w->spec->width, w->spec->height, x, y, w->size_handles[i], grab_x, grab_y);
    if (kind != SIZE_NONE) return kind;
  }
  return SIZE_NONE;
}

bool in_drag_bar(DisplayWindow* w, int x, int y)
{
  for (int i = 0; i < w->drag_bar_count; i++)
    if (rect_contains(w->drag_bars[i], x, y)) return true;
  return false;
}

// The window's own moves and sizes during drags: the window system answers
// later, so the window procedure takes them at once, as if told at once.
void drag_place(DisplayWindow* w, int cx, int cy)
{
  DisplayWindowNative* n = w->native;
  window_expect_move(n, cx, cy);
  SDL_SetWindowPosition(n->window, cx, cy);
  on_move(w, cx, cy);
}

// A drag follows the pointer's screen position: the window moves under the
// pointer, so positions relative to the window say nothing. The frame's
// left + x - press_x, with left + x the pointer's position less the left
// border, puts the client at pointer - press.
void drag_follow(DisplayWindow* w, int gx, int gy)
{
  DisplayWindowNative* n = w->native;
  if (w->drag_moving) {
    set_cursor(n, system_cursor(SDL_SYSTEM_CURSOR_SIZEALL));
    int cx = gx - w->press_x, cy = gy - w->press_y - w->menu_height;
    if (cx != n->drag_x || cy != n->drag_y) drag_place(w, cx, cy);
    n->drag_x = cx, n->drag_y = cy;
    return;
  }
  set_cursor(n, system_cursor(sizing_cursor(w->size_kind)));
  EdgeRect e = size_drag_edges(w->size_kind, gx, gy, w->grab_x, w->grab_y,
                               {w->size_left, w->size_top, w->size_right, w->size_bottom});
  int width = std::max(1, e.right - e.left + 1), height = std::max(1, e.bottom - e.top + 1);
  bool moves = e.left != n->drag_x || e.top != n->drag_y;
  if (!moves && width == w->pending_width && height == w->pending_height) return;
  n->drag_x = e.left, n->drag_y = e.top;
  // The edges are the display's: the window's top is the strip's above it.
  if (moves) drag_place(w, e.left, e.top - w->menu_height);  // an edge on the right or bottom moves nothing
  window_expect_size(n, width, height + w->menu_height);
  SDL_SetWindowSize(n->window, width, height + w->menu_height);
  client_size_changed(w, width, height);
  on_size(w, width, height);
}

bool dragging(DisplayWindow* w)
{
  return (w->drag_moving || w->size_dragging) && (w->native->captured & SDL_BUTTON_LMASK);
}

void on_motion(DisplayWindow* w)
{
  if (!dragging(w)) {
    window_apply_cursor(w);
    return;
  }
  if (g_pointer.known) return;  // followed at X's own motion event
  int gx = 0, gy = 0;
  SDL_GetGlobalMouseState(&gx, &gy);
  drag_follow(w, gx, gy);
}

// The window a button was pressed in takes the pointer's events until the
// button is up, as a captured window does: SDL gives them no window when the
// pointer left it meanwhile.
DisplayWindow* capture_window()
{
  for (DisplayWindow* w : open_windows())
    if (w->native->captured) return w;
  return nullptr;
}

// An X event, before the SDL events it makes: the pointer's position, and a
// drag that follows it.
void on_system_event(const SDL_SysWMmsg* msg)
{
  X11Pointer p{};
  x11_note_event(msg, &p);
  if (!p.known) return;
  g_pointer = {true, p.x, p.y};
  for (DisplayWindow* w : open_windows()) {
    if (!w->spec || !dragging(w)) continue;
    if (p.entered) x11_pointer_hold(w->native->window, true);  // SDL let it go entering
    if (p.motion) drag_follow(w, p.x, p.y);
  }
}

// The release of a drag bar or size handle: 1 when a drag ended.
bool end_drag(DisplayWindow* w)
{
  if (w->drag_moving) {
    if (w->pending_x != w->drag_start_x || w->pending_y != w->drag_start_y) w->moved = 1;
    w->drag_moving = 0;
  } else if (w->size_dragging) {
    if (w->size_right - w->size_left + 1 != w->pending_width || w->size_bottom - w->size_top + 1 != w->pending_height)
      w->size_state = WINDOW_SIZE_SETTLED;
    w->size_dragging = 0;
  } else {
    return false;
  }
  x11_pointer_hold(w->native->window, false);
  window_apply_cursor(w);
  return true;
}

// A drag whose release reached no window (another client took the pointer,
// or SDL let it go before it was held again): the button is up and no
// release of it waits. The query is a round trip, so every X event sent
// before its answer is in the queue after the pump.
void end_unreleased_drag(DisplayWindow* w)
{
  int gx = 0, gy = 0;
  if (SDL_GetGlobalMouseState(&gx, &gy) & SDL_BUTTON_LMASK) return;
  SDL_PumpEvents();
  SDL_Event queued[32];
  int count = SDL_PeepEvents(queued, 32, SDL_PEEKEVENT, SDL_MOUSEBUTTONUP, SDL_MOUSEBUTTONUP);
  for (int i = 0; i < count; i++)
    if (queued[i].button.button == SDL_BUTTON_LEFT) return;  // the next pass takes it
  drag_follow(w, gx, gy);
  w->native->captured &= ~SDL_BUTTON_LMASK;
  end_drag(w);
}

void on_button(DisplayWindow* w, const SDL_MouseButtonEvent& e)
{
  DisplayWindowNative* n = w->native;
  WindowSpec* s = w->spec;
  if (s->is_backfill) return;  // a backfill is never activated by a click: the click is eaten
  if (window_menu_button(w, e)) return;  // the strip's clicks and an open menu's are no mouse events
  bool down = e.type == SDL_MOUSEBUTTONDOWN;
  int x = e.x, y = e.y - w->menu_height;
  if (down) n->captured |= SDL_BUTTON(e.button);
  else n->captured &= ~SDL_BUTTON(e.button);
  switch (e.button) {
    case SDL_BUTTON_LEFT:
      if (down) {
        w->press_x = x;
        w->press_y = y;
        // Where the window is: the display's position and size, or what this
        // procedure recorded since and the script has not taken over yet.
        int left = (w->pending & WINDOW_PENDING_POSITION) ? w->pending_x : s->x;
        int top = (w->pending & WINDOW_PENDING_POSITION) ? w->pending_y : s->y;
        int width = (w->pending & WINDOW_PENDING_SIZE) ? w->pending_width : s->width;
        int height = (w->pending & WINDOW_PENDING_SIZE) ? w->pending_height : s->height;
        if (is_borderless(w) && !has_style(w, WINDOW_STYLE_FIXED) && in_drag_bar(w, x, y)) {
          w->drag_moving = 1;
          w->drag_start_x = w->pending_x = left;
          w->drag_start_y = w->pending_y = top;
          n->drag_x = left + s->border_left, n->drag_y = top + s->border_top;
          x11_pointer_hold(n->window, true);
          return;
        }
        int gx = 0, gy = 0;
        int kind = is_borderless(w) && has_style(w, WINDOW_STYLE_SIZEABLE) ? size_handle_at(w, x, y, &gx, &gy)
                                                                          : SIZE_NONE;
        if (kind != SIZE_NONE) {
          w->grab_x = gx, w->grab_y = gy;
          w->size_dragging = 1;
          w->size_kind = kind;
          // The display's edges on the desktop, below the strip.
          w->size_left = left, w->size_top = top + w->menu_height;
          w->size_right = left + width - 1, w->size_bottom = w->size_top + height - 1;
          w->pending_width = width, w->pending_height = height;
          n->drag_x = left, n->drag_y = w->size_top;
          size_drag_begin(w);
          remove_shape(w);
          window_stop_layered(w);
          x11_pointer_hold(n->window, true);
          return;
        }
        w->button_left = 1;
        window_post(w, WEV_LEFT_BUTTON, x, y, 1);
        return;
      }
      if (w->drag_moving || w->size_dragging) {
        int gx = 0, gy = 0;
        pointer_now(&gx, &gy);  // where the release was
        drag_follow(w, gx, gy);
      }
      if (end_drag(w)) return;
      w->button_left = 0;
      window_post(w, WEV_LEFT_BUTTON, x, y, 0);
      return;
    case SDL_BUTTON_RIGHT:
      w->button_right = down;
      window_post(w, WEV_RIGHT_BUTTON, x, y, down);
      return;
    case SDL_BUTTON_MIDDLE:
      w->button_middle = down;
      window_post(w, WEV_MID_BUTTON, x, y, down);
      return;
    default:
      return;
  }
}

// The wheel's point is the pointer's screen position.
void on_wheel(DisplayWindow* w, const SDL_MouseWheelEvent& e)
{
  int delta = e.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.y : e.y;
  if (delta == 0) return;  // a sideways turn is no wheel message
  int cx = 0, cy = 0;
  SDL_GetWindowPosition(w->native->window, &cx, &cy);
  window_post(w, delta > 0 ? WEV_WHEEL_UP : WEV_WHEEL_DOWN, cx + e.mouseX, cy + e.mouseY, 0);
}

// The names of a drop, each in the current TextMode with its zero byte, and
// one zero byte more.
void post_drop(DisplayWindow* w)
{
  DisplayWindowNative* n = w->native;
  std::string block;
  for (const std::string& name : n->drops) {
    if (text_mode() == TEXTMODE_LATIN1) {
      std::string latin(name.size() + 1, '\0');
      size_t len = utf8_to_latin1(name.c_str(), latin.data(), name.size(), nullptr);
      block.append(latin.data(), len);
    } else {
      block += name;
    }
    block.push_back('\0');
  }
  block.push_back('\0');
  n->drops.clear();
  int x = 0, y = 0;
  SDL_GetMouseState(&x, &y);
  auto* payload = static_cast<char*>(mem_alloc(block.size(), 0));
  if (!payload) return;
  std::memcpy(payload, block.data(), block.size());
  if (window_post(w, WEV_DROP_FILE, x, y - w->menu_height, 0, payload) != 1) mem_free(payload);
}

void on_drop(const SDL_DropEvent& e)
{
  DisplayWindow* w = window_from_id(e.windowID);
  if (!w && open_windows().size() == 1) w = open_windows().front();
  DisplayWindowNative* n = w ? w->native : nullptr;
  switch (e.type) {
    case SDL_DROPBEGIN:
      if (n) n->drops.clear(), n->dropping = true;
      break;
    case SDL_DROPFILE:
      if (n && n->accept_drops && e.file) n->drops.emplace_back(e.file);
      break;
    case SDL_DROPCOMPLETE:
      if (n) {
        n->dropping = false;
        if (n->accept_drops && !n->drops.empty()) post_drop(w);
        n->drops.clear();
      }
      break;
    default:
      break;
  }
  if (e.file) SDL_free(e.file);
}

Uint32 window_id_of(const SDL_Event* e)
{
  switch (e->type) {
    case SDL_WINDOWEVENT: return e->window.windowID;
    case SDL_KEYDOWN: case SDL_KEYUP: return e->key.windowID;
    case SDL_TEXTINPUT: return e->text.windowID;
    case SDL_MOUSEMOTION: return e->motion.windowID;
    case SDL_MOUSEBUTTONDOWN: case SDL_MOUSEBUTTONUP: return e->button.windowID;
    case SDL_MOUSEWHEEL: return e->wheel.windowID;
    default: return 0;
  }
}

}  // namespace

void window_expect_move(DisplayWindowNative* n, int x, int y) { expect(n->expect_move, x, y); }
void window_expect_size(DisplayWindowNative* n, int w, int h) { expect(n->expect_size, w, h); }

void window_client_resized(DisplayWindow* w, int width, int height) { client_size_changed(w, width, height); }

void window_procedure(const SDL_Event* e)
{
  switch (e->type) {
    case SDL_DROPBEGIN: case SDL_DROPFILE: case SDL_DROPTEXT: case SDL_DROPCOMPLETE:
      on_drop(e->drop);
      return;
    case SDL_CLIPBOARDUPDATE:
      for (DisplayWindow* w : open_windows())
        if (w->native->watch_clipboard) window_post(w, WEV_CLIPBOARD, 0, 0, 0);
      return;
    case SDL_SYSWMEVENT:
      on_system_event(e->syswm.msg);
      return;
    default:
      break;
  }
  Uint32 id = window_id_of(e);
  if (window_menu_popup_event(e, id)) return;
  DisplayWindow* w = window_from_id(id);
  if (!w && (e->type == SDL_MOUSEMOTION || e->type == SDL_MOUSEBUTTONDOWN || e->type == SDL_MOUSEBUTTONUP))
    w = capture_window();
  if (!w || !w->spec) return;
  DisplayWindowNative* n = w->native;
  if (e->type != SDL_TEXTINPUT) window_key_flush(w, &n->keys);
  switch (e->type) {
    case SDL_WINDOWEVENT: on_window_event(w, e->window); break;
    case SDL_KEYDOWN: case SDL_KEYUP: on_key(w, e->key); break;
    case SDL_TEXTINPUT: on_text(w, e->text.text); break;
    case SDL_MOUSEMOTION:
      if (!window_menu_motion(w, e->motion)) on_motion(w);
      break;
    case SDL_MOUSEBUTTONDOWN: case SDL_MOUSEBUTTONUP: on_button(w, e->button); break;
    case SDL_MOUSEWHEEL: on_wheel(w, e->wheel); break;
    default: break;
  }
}

void window_pump_end()
{
  std::vector<DisplayWindow*> lost;
  for (DisplayWindow* w : open_windows()) {
    window_key_flush(w, &w->native->keys);
    settle(w);
    if (x11_window_lost(w->native->window)) lost.push_back(w);
    else if (dragging(w)) end_unreleased_drag(w);
  }
  // A window another client destroyed, or whose connection it ended, is
  // closed as the user would close it; the applet decides what follows.
  for (DisplayWindow* w : lost) {
    x11_window_release_lost(w->native->window);
    window_close_now(w);
    window_post(w, WEV_CLOSE, 0, 0, 0);
    w->close_requested = 1;
  }
  if (x11_connection_lost()) {
    // SDL's video starts on a new connection when the next window opens.
    cursors_release();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    x11_connection_forget();
    g_pointer = StreamPointer{};
  }
}

void window_apply_cursor(DisplayWindow* w)
{
  DisplayWindowNative* n = w->native;
  if (!n || !n->window) return;
  SDL_Cursor* c = nullptr;
  if (w->pointer_hidden) {
    c = blank_cursor();
  } else if (is_borderless(w) && !w->drag_moving && !w->size_dragging) {
    int x = 0, y = 0, gx = 0, gy = 0;
    SDL_GetMouseState(&x, &y);
    y -= w->menu_height;
    if (SDL_GetMouseFocus() == n->window) {
      if (!has_style(w, WINDOW_STYLE_FIXED) && in_drag_bar(w, x, y)) c = system_cursor(SDL_SYSTEM_CURSOR_SIZEALL);
      else if (has_style(w, WINDOW_STYLE_SIZEABLE)) {
        int kind = size_handle_at(w, x, y, &gx, &gy);
        if (kind != SIZE_NONE) c = system_cursor(sizing_cursor(kind));
      }
    }
  }
  if (!c) c = n->cursor ? n->cursor->cursor : system_cursor(n->busy ? SDL_SYSTEM_CURSOR_WAIT : SDL_SYSTEM_CURSOR_ARROW);
  set_cursor(n, c);
}
