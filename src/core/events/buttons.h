// MakeButton buttons: rectangles or layer areas of a background picture with
// script handlers for pointer over and out and the three mouse buttons.
#pragma once

#include <cstdint>

#include "base/error_codes.h"
#include "core/events/event_dispatcher.h"

enum : int { SIMPLEBUTTON = 0, LAYERBUTTON = 1 };
enum : int {
  BH_ONMOUSEOVER, BH_ONMOUSEOUT, BH_ONMOUSEDOWN, BH_ONMOUSEUP, BH_ONRIGHTMOUSEDOWN,
  BH_ONRIGHTMOUSEUP, BH_ONMIDMOUSEDOWN, BH_ONMIDMOUSEUP, BH_COUNT,
};

struct pmBGPicButton {
  pmBGPicButton* next;
  ObjectRef ref;
  int32_t type;
  int32_t left, top, right, bottom;
  int32_t enabled;
  int32_t left_pressed, right_pressed, middle_pressed;
  int32_t over;
  RegistryRef handlers[BH_COUNT];
  void* layer;
  int32_t pixel_exact;
  int32_t when_hidden;
  RegistryRef userdata;
};

int cmd_make_button(VmState* s);
int cmd_delete_button(VmState* s);
int cmd_enable_button(VmState* s);
int cmd_disable_button(VmState* s);
int cmd_dump_buttons(VmState* s);

void button_remove(VmState* s, ButtonList* list, pmBGPicButton* b);
void button_remove_for_layer(VmState* s, ButtonList* list, void* layer);
void bgpic_buttons_reset(ButtonList* list);
// Frees every button of a list (the picture is freed).
void bgpic_buttons_free(VmState* s, ButtonList* list);

// A queued mouse-button event against the buttons (kind 1); 1 when a handler is due.
int buttons_map_press(VmState* s, CurrentEvent* e, EventMessage* m);
// The hover source: 1 when a handler is due (the state says where to go on).
int buttons_hover_step(VmState* s, EventLoopState* st, int resume, EventMessage* m);
