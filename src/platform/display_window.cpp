/*
 * Creates, clears and frees the record of a display's window, and holds the one table of functions
 * that the window layer fills.
 */
#include "platform/display_window.h"

#include <cstring>
#include <new>

#include "platform/window.h"

DisplayWindow* display_window_new(VmState* vm, void* display)
{
  auto* w = new (std::nothrow) DisplayWindow;
  if (!w) return nullptr;
  std::memset(w, 0, sizeof *w);
  w->vm = vm;
  w->display = display;
  w->mode_switch_request = -1;
  w->window_state = 1;
  return w;
}

void display_window_delete(DisplayWindow* w)
{
  if (!w) return;
  // The native part goes first, while the record that points to it still exists.
  if (w->native) window_native_free(w->native);
  delete w;
}

void display_window_clear_keys(DisplayWindow* w)
{
  std::memset(w->key_states, 0, sizeof w->key_states);
  std::memset(w->raw_key_states, 0, sizeof w->raw_key_states);
  w->button_left = w->button_right = w->button_middle = 0;
}

DisplayWindowOps& display_window_ops()
{
  // Value-initialised, so each entry is null until filled.
  static DisplayWindowOps ops{};
  return ops;
}
