// The window side of a display: what the window procedure records on the
// main thread, under the display-state lock, and the script thread takes over
// at its next source line (core/events/window_state.h). Every display has
// one (EventDisplay::window); the window layer keeps its own members
// (the SDL window, the backing store, cursors) behind `native`.
//
// Whoever writes a field here holds the display-state lock and calls
// line_hook_mark_pending() afterwards, so the script's next line copies it.
#pragma once

#include <cstdint>

struct VmState;
struct DisplayWindowNative;  // the window layer's own record
struct WindowSpec;           // what the window layer reads of the display (platform/window.h)

constexpr int DISPLAY_WINDOW_KEYS = 314;
constexpr int DISPLAY_WINDOW_REGIONS = 64;

// Bits of DisplayWindow::pending.
enum : uint32_t {
  WINDOW_PENDING_SIZE = 1,
  WINDOW_PENDING_POSITION = 2,
  WINDOW_PENDING_KEYS = 4,
  WINDOW_PENDING_WINDOW_STATE = 8,
  WINDOW_PENDING_ACTIVATION = 0x10,
  WINDOW_PENDING_POINTER_MOVED = 0x20,
};

// size_state
enum : int32_t { WINDOW_SIZE_NONE = 0, WINDOW_SIZE_SETTLED = 1, WINDOW_SIZE_POSTED = 2 };

struct WindowRect {
  int32_t type, x, y, width, height;
};

struct DisplayWindow {
  DisplayWindowNative* native;  // none while the window layer has nothing
  void* display;                // the EventDisplay that owns this record
  WindowSpec* spec;             // the display floor's, as long as the record; NULL: no window
  VmState* vm;                  // for size changes made on the main thread
  uint32_t ex_style;
  int32_t pointer_hidden;
  // Set by the window procedure, turned into quit requests by the loop.
  int32_t close_requested, escape_pressed, ctrlc_pressed;
  int32_t size_state;           // WINDOW_SIZE_*
  int32_t moved;                // a move event is due
  int32_t mode_switch_request;  // -1 none, 1 to full screen, 0 to windowed
  WindowRect drag_bars[DISPLAY_WINDOW_REGIONS];
  WindowRect size_handles[DISPLAY_WINDOW_REGIONS];
  int32_t drag_bar_count, size_handle_count;
  int32_t user_sizing;
  int32_t restoring;
  int32_t drag_moving, size_dragging;
  int32_t size_kind;
  int32_t size_left, size_top, size_right, size_bottom;
  int32_t grab_x, grab_y;
  int32_t drag_start_x, drag_start_y;
  int32_t press_x, press_y;
  int32_t reapply_geometry;          // the script thread places the window again
  int32_t moving_programmatically;
  // The display takes a size of the user's: placing the window then moves
  // and sizes nothing (the window has it, or a newer one of the user's).
  int32_t taking_user_size;
  int32_t menu_height;
  int32_t dib_width, dib_height;
  int32_t last_scale_width, last_scale_height;
  int32_t video_hidden;
  int32_t button_left, button_right, button_middle;
  uint8_t key_states[DISPLAY_WINDOW_KEYS];
  uint8_t raw_key_states[DISPLAY_WINDOW_KEYS];
  int32_t active;
  int32_t pending_x, pending_y;          // window position seen by the window procedure
  int32_t pending_width, pending_height;  // client size seen by the window procedure
  int32_t window_state;                  // 1 shown, 2 minimised
  uint32_t pending;                      // WINDOW_PENDING_* bits
};

// A cleared record with mode_switch_request -1; NULL without memory.
DisplayWindow* display_window_new(VmState* vm, void* display);
// Frees the record and the window layer's part (its window closed first).
void display_window_delete(DisplayWindow* w);
// Zero both key tables and the three button states.
void display_window_clear_keys(DisplayWindow* w);

// What the loop and the per-line poll ask of the window layer, which fills
// the entries at start-up. An empty entry is a service the layer lacks.
struct DisplayWindowOps {
  // Main thread: set the window's client position and size (the layer adds
  // its frame and menu strip). The poll reaches it through GUI request 100.
  void (*place)(DisplayWindow* w, int x, int y, int width, int height);
  // Main thread, display-state lock held: the window has the input focus
  // (default: the `active` field).
  int (*is_foreground)(DisplayWindow* w);
  // Main thread, display-state lock held: remember the window's placement
  // for its next opening (closing a display that remembers its position).
  void (*save_placement)(DisplayWindow* w);
  // Main thread, display-state lock held: the size settled, hidden videos
  // may show again.
  void (*show_videos)(DisplayWindow* w);
};
DisplayWindowOps& display_window_ops();
