// The event queue: the one list through which input and window events reach
// the script. Any thread posts; only the script thread reads. Items stay in
// posting order and are read from the front.
#pragma once

#include <cstdint>

#include "base/time_value.h"

struct VmState;
struct EventDisplay;

// RawEventType numbers; 30 and above are plug-in event types.
enum : uint32_t {
  RAW_VOID = 0, RAW_LEFT_BUTTON = 1, RAW_RIGHT_BUTTON = 2, RAW_KEY = 3, RAW_MOVE = 4,
  RAW_SIZE = 5, RAW_INACTIVE = 6, RAW_CLOSE = 7, RAW_ACTIVE = 8, RAW_HIDE = 9, RAW_SHOW = 10,
  RAW_WHEEL_UP = 11, RAW_WHEEL_DOWN = 12, RAW_MODE_SWITCH = 13, RAW_DROP_FILE = 14,
  RAW_CLIPBOARD = 15, RAW_MID_BUTTON = 16, RAW_ORIENTATION = 17, RAW_KEYBOARD_SHOWN = 18,
  RAW_KEYBOARD_HIDDEN = 19, RAW_HOTKEY = 20, RAW_TRAY_ICON = 21, RAW_TOUCH = 22, RAW_QUIT = 23,
  RAW_RUN_CALLBACK = 24, RAW_APP_MESSAGE = 25, RAW_MENU_SELECT = 26, RAW_DOCK_CLICK = 27,
  RAW_VANILLA_KEY = 28, RAW_RAW_KEY = 29, RAW_USER_FIRST = 30,
};

struct QueuedEvent {
  QueuedEvent* next;
  uint32_t type;  // 0: voided by a later size event
  int32_t first;
  int32_t second;
  int32_t third;
  TimeValue posted;
  double timestamp;
  EventDisplay* display;
  void* payload;
};

// The dispatcher's copy of the event being handled.
struct CurrentEvent {
  EventDisplay* display;
  uint32_t type;
  int32_t x, y;
  int32_t pressed;
  int32_t key;
  uint32_t qualifiers;
  double timestamp;
  void* payload;
};

// The payload of a run-callback event (24).
struct RunCallbackPayload {
  int (*callback)(VmState* s, void* user);
  void* user;
};

int event_queue_init();
// Clears the accepting flag and frees every item (shutdown).
void event_queue_shutdown();
// 1 appended, 0 not accepted or suppressed, -1 out of memory (the payload
// then still belongs to the caller). Any thread.
int event_post(EventDisplay* display, uint32_t type, int32_t first, int32_t second, int32_t third,
               void* payload);
// The caller holds the lock (event_queue_lock).
int event_get(int n, CurrentEvent* out, int take_payload);
void event_forget_display(EventDisplay* display);
int event_free_first(int n, int lock);
int event_purge_old();
void post_menu_select(EventDisplay* display, const char* item_id, int selected);
// Frees a payload of that type (plug-in types through their free callback).
void event_free_payload(VmState* s, uint32_t type, void* payload);

void event_queue_lock();
void event_queue_unlock();
// The age limit in ms (-1 keeps every event); default 60000.
void event_queue_set_age_limit(int ms);
int event_queue_age_limit();
// Number of items (tests, diagnostics); takes the lock.
int event_queue_count();
// The item at index n under the lock's protection of the caller.
QueuedEvent* event_queue_head();

// The rule that refuses size events of scaled displays; the display floor
// may replace it (default: auto_scale or layer_scale of the record).
using SizeSuppressHook = int (*)(EventDisplay* d);
void event_queue_set_size_suppress(SizeSuppressHook hook);
