// Where the window layer's events leave it: start-up fills the sink with the
// event queue, the menu-select event, the size engine of the display floor
// and the checks of the Alt+Enter mode switch. The window layer never reaches
// the floors above it otherwise. An empty entry drops what it would carry.
#pragma once

#include <cstdint>

#include "base/error_codes.h"

struct VmState;
struct DisplayWindow;

// The queued-event types the window layer posts (the event queue's numbers).
constexpr uint32_t WEV_LEFT_BUTTON = 1, WEV_RIGHT_BUTTON = 2, WEV_KEY = 3, WEV_INACTIVE = 6, WEV_CLOSE = 7,
                   WEV_ACTIVE = 8, WEV_HIDE = 9, WEV_SHOW = 10, WEV_WHEEL_UP = 11, WEV_WHEEL_DOWN = 12,
                   WEV_MODE_SWITCH = 13, WEV_DROP_FILE = 14, WEV_CLIPBOARD = 15, WEV_MID_BUTTON = 16,
                   WEV_VANILLA_KEY = 28, WEV_RAW_KEY = 29;

struct WindowEventSink {
  // Appends a queued event for the display (event_post): 1 appended, 0 not
  // accepted, -1 out of memory (the payload, a mem_alloc block, then stays
  // the caller's). Called on the main thread with the display-state lock held.
  int (*post)(void* display, uint32_t type, int32_t a, int32_t b, int32_t c, void* payload);
  // The menu-select event of an item (post_menu_select).
  void (*menu_select)(void* display, const char* item_id, int selected);
  // Whether Alt+Enter may switch the display's mode: its monitor is free for
  // it and none of its requesters is open (the style's "nomodeswitch" is
  // checked here). NULL: allowed.
  int (*mode_switch_allowed)(void* display);
  // A window that opened maximised takes its size (display_apply_size with
  // the position kept).
  ErrorCode (*apply_size)(VmState* vm, void* display, int width, int height);
  // A catalog text (the menu strip's "Ctrl"); NULL or a NULL result: builtin.
  const char* (*text)(int id, const char* builtin);
  // The quit option 8 (Ctrl+C), 9 (left mouse) or 10 (Escape), for the
  // attribute queries.
  int (*quit_option)(int option);
};

WindowEventSink& window_event_sink();

// The sink's post for the window's display; 0 without a sink.
int window_post(DisplayWindow* w, uint32_t type, int32_t a, int32_t b, int32_t c, void* payload = nullptr);
// The catalog text through the sink, else builtin.
const char* window_text(int id, const char* builtin);
