// Legacy label events: screen rectangles and keys that make the script jump
// to a label named after the event and its number, as a gosub.
#pragma once

#include <cstdint>

#include "base/error_codes.h"
#include "core/events/event_dispatcher.h"

enum : int {
  ONBUTTONOVER = 1, ONBUTTONCLICK = 2, ONKEYDOWN = 3, ONBUTTONRIGHTCLICK = 5,
  CLOSEWINDOW_EVENT = 10, ONBUTTONCLICKALL = 11, ONBUTTONRIGHTCLICKALL = 12,
  ONBUTTONOVERALL = 13, ONKEYDOWNALL = 14,
};

struct LabelEvent {
  LabelEvent* next;
  int32_t kind;
  int32_t number;
  int32_t left, top, right, bottom;
  char* key;
  int32_t enabled;
};

int label_events_exist();
// The legacy buttons (ONBUTTONOVER events) exist.
int label_buttons_exist();
void label_events_free();
// Source 10: 1 with the jump prepared when a queued event matched a label.
int label_events_match(VmState* s);
// Source 12: 1 with the jump prepared when the pointer is on an ONBUTTONOVER event.
int label_events_hover(VmState* s);
// The key code of the last ONKEYDOWN label event (WhileKeyDown).
int label_last_key();

int cmd_create_button(VmState* s);
int cmd_create_key_down(VmState* s);
int cmd_modify_button(VmState* s);
int cmd_modify_key_down(VmState* s);
int cmd_remove_button(VmState* s);
int cmd_remove_key_down(VmState* s);
int cmd_enable_event(VmState* s);
int cmd_disable_event(VmState* s);
int cmd_clear_events(VmState* s);
int cmd_get_event_code(VmState* s);
int cmd_while_mouse_on(VmState* s);
int cmd_break_while_mouse_on(VmState* s);
