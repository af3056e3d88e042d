#include "core/events/window_state.h"

#include <cstring>
#include <mutex>

#include "core/error/error.h"
#include "core/events/event_display.h"
#include "core/events/event_hooks.h"
#include "core/events/event_queue.h"
#include "core/events/line_hook.h"
#include "core/events/user_events.h"
#include "platform/clock.h"
#include "platform/display_window.h"
#include "platform/gui_request.h"

namespace {

struct Placement {
  DisplayWindow* window;
  int x, y, width, height;
};

int32_t place_on_main(void* arg)
{
  auto* p = static_cast<Placement*>(arg);
  if (auto place = display_window_ops().place) place(p->window, p->x, p->y, p->width, p->height);
  return 0;
}

int has_focus(DisplayWindow* w)
{
  auto is_foreground = display_window_ops().is_foreground;
  return is_foreground ? is_foreground(w) : w->active;
}

}  // namespace

ErrorCode window_record_create(VmState* s, EventDisplay* d)
{
  if (d->window) return ERR_NONE;
  d->window = display_window_new(s, d);
  return d->window ? ERR_NONE : ERR_MEM;
}

void window_record_free(EventDisplay* d)
{
  display_window_delete(d->window);
  d->window = nullptr;
}

void display_reported_position(EventDisplay* d, int32_t* x, int32_t* y)
{
  std::lock_guard<std::mutex> hold(display_state_lock());
  const DisplayWindow* w = d->window;
  bool recorded = w && (w->pending & WINDOW_PENDING_POSITION);
  *x = recorded ? w->pending_x : d->window_x;
  *y = recorded ? w->pending_y : d->window_y;
}

void display_reported_size(EventDisplay* d, int32_t* width, int32_t* height)
{
  std::lock_guard<std::mutex> hold(display_state_lock());
  const DisplayWindow* w = d->window;
  bool recorded = w && (w->pending & WINDOW_PENDING_SIZE);
  *width = recorded ? w->pending_width : d->width;
  *height = recorded ? w->pending_height : d->height;
}

int display_window_step(EventDisplay* d, int pointer_moved)
{
  DisplayWindow* w = d->window;
  if (!w) return 0;
  const DisplayWindowOps& ops = display_window_ops();
  int changed = 0;
  if (pointer_moved && has_focus(w)) w->pending |= WINDOW_PENDING_POINTER_MOVED;
  bool quit = (w->button_left && quit_option(QUIT_OPTION_LEFTMOUSE)) ||
              (w->escape_pressed && quit_option(QUIT_OPTION_ESCAPE)) ||
              (w->ctrlc_pressed && quit_option(QUIT_OPTION_CTRLC));
  if (w->close_requested) {
    if (!d->close_handled) quit = true;
    if (ops.save_placement) ops.save_placement(w);
  }
  if (w->size_state == WINDOW_SIZE_SETTLED) {
    event_post(d, RAW_SIZE, 0, 0, 0, nullptr);
    w->user_sizing = 0;
    w->size_state = WINDOW_SIZE_POSTED;
    if (w->video_hidden) {
      if (ops.show_videos) ops.show_videos(w);
      w->video_hidden = 0;
    }
    changed = 1;  // the poll applies the size
  }
  if (w->moved) event_post(d, RAW_MOVE, 0, 0, 0, nullptr);
  // Ctrl+C is cleared like Escape: an old press must not quit once
  // CtrlCQuit is switched on later.
  w->close_requested = w->escape_pressed = w->ctrlc_pressed = w->moved = 0;
  if (quit) {
    quit_request_post();
    changed = 1;
  }
  if (w->pending || w->reapply_geometry || w->mode_switch_request != -1) changed = 1;
  return changed;
}

int display_window_steps(int pointer_moved)
{
  int changed = 0;
  for (EventDisplay* d = event_display_first(); d; d = d->next) changed |= display_window_step(d, pointer_moved);
  return changed;
}

int sync_display_window_state(VmState* s, ErrorCode* code)
{
  EventHooks& h = event_hooks();
  {
    std::unique_lock<std::mutex> lock(display_state_lock());
    for (EventDisplay* d = event_display_first(); d; d = d->next) {
      DisplayWindow* w = d->window;
      if (!w) continue;
      d->mouse_left = w->button_left;
      d->mouse_right = w->button_right;
      d->mouse_middle = w->button_middle;
      if (w->pending & WINDOW_PENDING_ACTIVATION) d->active = w->active;
      if (w->pending & WINDOW_PENDING_WINDOW_STATE) d->window_state = w->window_state;
      if (w->pending & WINDOW_PENDING_POINTER_MOVED) {
        current_time_sec_usec(&d->pointer_moved_time);
        d->pointer_moved = 1;
      }
      if (w->reapply_geometry) {
        // The main thread pumps under the lock: it is released around the
        // request, which is served at the main thread's next pass.
        Placement p{w, d->window_x, d->window_y, d->width, d->height};
        lock.unlock();
        gui_call(place_on_main, &p);
        lock.lock();
        w->reapply_geometry = 0;
        w->pending &= ~(WINDOW_PENDING_SIZE | WINDOW_PENDING_POSITION);
      }
      if (w->pending & WINDOW_PENDING_POSITION) {
        d->window_x = w->pending_x;
        d->window_y = w->pending_y;
      }
      if (w->pending & WINDOW_PENDING_SIZE) {
        d->width = w->pending_width;
        d->height = w->pending_height;
      }
      if (w->pending & WINDOW_PENDING_KEYS) {
        static_assert(sizeof d->key_states == sizeof w->key_states, "one key table size");
        std::memcpy(d->key_states, w->key_states, sizeof d->key_states);
        std::memcpy(d->raw_key_states, w->raw_key_states, sizeof d->raw_key_states);
      }
      w->pending = 0;
      if (w->mode_switch_request != -1) {
        d->requested_mode = w->mode_switch_request == 1 ? DISPMODE_FULLSCREEN : DISPMODE_WINDOWED;
        lock.unlock();
        ErrorCode c = h.display_open_window ? h.display_open_window(s, d) : ERR_NONE;
        if (c) {
          *code = c;
          return 1;
        }
        lock.lock();
        w->mode_switch_request = -1;
      }
      if (w->size_state != WINDOW_SIZE_NONE) {
        // Taken before the lock goes: a size that settles while this one is
        // applied stays for the next poll.
        w->size_state = WINDOW_SIZE_NONE;
        int width = d->width, height = d->height;
        w->taking_user_size = 1;
        lock.unlock();
        ErrorCode c = h.display_apply_size ? h.display_apply_size(s, d, width, height) : ERR_NONE;
        lock.lock();
        w->taking_user_size = 0;
        if (c) {
          *code = c;
          return 1;
        }
      }
    }
  }
  for (int i = 0; i < h.poll_step_count; i++) {
    if (ErrorCode c = h.poll_steps[i](s)) {
      *code = c;
      return 1;
    }
  }
  if (quit_request_take()) err_set_stop_flag(1);
  return err_stop_flag() != 0;
}
