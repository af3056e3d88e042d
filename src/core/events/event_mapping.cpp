// Turns a queued event into the handler slot and message it is due for.
#include <cstring>

#include "core/events/buttons.h"
#include "core/events/event_dispatcher.h"
#include "core/events/event_keys.h"
#include "core/events/event_library.h"
#include "core/events/user_events.h"
#include "base/text_encoding.h"

namespace {

// Copies the parts common to display events into a message whose slot was already accepted. The id
// is set only when the event has a display, and value carries the pressed state.
void from_event(EventMessage* m, const CurrentEvent* e)
{
  m->display = e->display;
  if (e->display) {
    m->id_set = 1;
    m->id = e->display->ref;
  }
  m->x = e->x;
  m->y = e->y;
  m->value = e->pressed;
  m->payload = e->payload;
  m->timestamp = e->timestamp;
  m->event_time = 1;
}

// One row ties a raw event type to the display slot that handles it, the action name the script
// sees and the message kind.
struct WindowMap {
  uint32_t type;
  int slot;
  const char* action;
  int kind;
};
// The types here must match the window cases in map_raw_event: one that is missing there would be
// looked up as a user event instead.
const WindowMap kWindowMap[] = {
    {RAW_MOVE, HS_MOVEWINDOW, "MoveWindow", MSG_MOVE},
    {RAW_SIZE, HS_SIZEWINDOW, "SizeWindow", MSG_SIZE},
    {RAW_INACTIVE, HS_INACTIVEWINDOW, "InactiveWindow", MSG_WINDOW},
    {RAW_CLOSE, HS_CLOSEWINDOW, "CloseWindow", MSG_WINDOW},
    {RAW_ACTIVE, HS_ACTIVEWINDOW, "ActiveWindow", MSG_WINDOW},
    {RAW_HIDE, HS_HIDEWINDOW, "HideWindow", MSG_WINDOW},
    {RAW_SHOW, HS_SHOWWINDOW, "ShowWindow", MSG_WINDOW},
    {RAW_MODE_SWITCH, HS_MODESWITCH, "ModeSwitch", MSG_MODE},
    {RAW_DROP_FILE, HS_ONDROPFILE, "OnDropFile", MSG_DROP},
    {RAW_CLIPBOARD, HS_CLIPBOARDCHANGE, "ClipboardChange", MSG_WINDOW},
    {RAW_ORIENTATION, HS_ORIENTATIONCHANGE, "OrientationChange", MSG_ORIENTATION},
    {RAW_KEYBOARD_SHOWN, HS_SHOWKEYBOARD, "ShowKeyboard", MSG_WINDOW},
    {RAW_KEYBOARD_HIDDEN, HS_HIDEKEYBOARD, "HideKeyboard", MSG_WINDOW},
    {RAW_HOTKEY, HS_HOTKEY, "Hotkey", MSG_WINDOW},
    {RAW_TRAY_ICON, HS_TRAYICON, "TrayIcon", MSG_WINDOW},
    {RAW_TOUCH, HS_ONTOUCH, "OnTouch", MSG_TOUCH},
    {RAW_APP_MESSAGE, HS_ONAPPLICATIONMESSAGE, "OnApplicationMessage", MSG_APP_MESSAGE},
    {RAW_MENU_SELECT, HS_ONMENUSELECT, "OnMenuSelect", MSG_MENU},
    {RAW_DOCK_CLICK, HS_ONDOCKYCLICK, "OnDockyClick", MSG_WINDOW},
};

}  // namespace

// Serves the display-wide mouse handlers, apart from the on-screen buttons that map_raw_event
// passes presses to. It returns 1 with the message filled, or 0 when the event has no display, is
// not a mouse event or its slot is not accepted.
int map_display_mouse_event(VmState* s, CurrentEvent* e, EventMessage* m)
{
  EventDisplay* d = e->display;
  if (!d) return 0;
  int slot = -1;
  const char* action = "";
  switch (e->type) {
    case RAW_LEFT_BUTTON:
      // One raw type covers both directions: a non-zero pressed selects OnMouseDown, 0 selects
      // OnMouseUp. The right and middle buttons follow the same pattern, while the wheel has a
      // separate type for each direction.
      slot = e->pressed ? HS_ONMOUSEDOWN : HS_ONMOUSEUP;
      action = e->pressed ? "OnMouseDown" : "OnMouseUp";
      break;
    case RAW_RIGHT_BUTTON:
      slot = e->pressed ? HS_ONRIGHTMOUSEDOWN : HS_ONRIGHTMOUSEUP;
      action = e->pressed ? "OnRightMouseDown" : "OnRightMouseUp";
      break;
    case RAW_MID_BUTTON:
      slot = e->pressed ? HS_ONMIDMOUSEDOWN : HS_ONMIDMOUSEUP;
      action = e->pressed ? "OnMidMouseDown" : "OnMidMouseUp";
      break;
    case RAW_WHEEL_UP: slot = HS_ONWHEELUP; action = "OnWheelUp"; break;
    case RAW_WHEEL_DOWN: slot = HS_ONWHEELDOWN; action = "OnWheelDown"; break;
    default: return 0;
  }
  // The event's data is copied only after the slot is accepted.
  if (!message_from_slot(m, d->handlers[slot], action, MSG_WINDOW)) return 0;
  from_event(m, e);
  return 1;
}

int map_window_event(VmState* s, CurrentEvent* e, EventMessage* m)
{
  if (!e->display) return 0;
  // The first row with the event's type decides; if its slot is refused, the search ends with 0.
  for (const WindowMap& w : kWindowMap) {
    if (w.type != e->type) continue;
    if (!message_from_slot(m, e->display->handlers[w.slot], w.action, w.kind)) return 0;
    from_event(m, e);
    return 1;
  }
  return 0;
}

int map_user_event(VmState* s, CurrentEvent* e, EventMessage* m)
{
  // The raw type doubles as the user event's number, and a number without a registered type maps
  // to nothing.
  UserEventType* t = user_event_by_number(static_cast<int>(e->type));
  if (!t) return 0;
  if (t->kind == USER_EVENT_ONE_CALLBACK) {
    if (!message_from_slot(m, t->slot, t->name, MSG_USER)) return 0;
  } else {
    // Other kinds skip message_from_slot, so a message is produced even when the slot's function
    // is -1.
    m->kind = MSG_USER;
    m->handler = t->slot.function;
    m->userdata = t->slot.userdata;
    // Copies at most size - 1 characters and never writes the last byte, so m->action must arrive
    // zeroed for a long name to be terminated.
    std::strncpy(m->action, t->name, sizeof m->action - 1);
  }
  // The payload goes into both fields. Display, id and position stay untouched, because from_event
  // is not used on this path.
  m->user_type = t;
  m->user_payload = e->payload;
  m->payload = e->payload;
  m->timestamp = e->timestamp;
  m->event_time = 1;
  return 1;
}

// Sorts an event by its type: mouse presses go to the on-screen buttons, keys are mapped here,
// window events go through the table and anything else is tried as a user event. A result of 0
// means there is no message to deliver.
int map_raw_event(VmState* s, CurrentEvent* e, EventMessage* m)
{
  EventDisplay* d = e->display;
  switch (e->type) {
    case RAW_LEFT_BUTTON:
    case RAW_RIGHT_BUTTON:
    case RAW_MID_BUTTON:
      return d ? buttons_map_press(s, e, m) : 0;
    case RAW_KEY:
    case RAW_RAW_KEY: {
      if (!d) return 0;
      bool raw = e->type == RAW_RAW_KEY;
      // The type picks the slot pair and pressed picks the side: a released RAW_RAW_KEY goes to
      // HS_ONRAWKEYUP, a pressed RAW_KEY to HS_ONKEYDOWN.
      int slot = raw ? (e->pressed ? HS_ONRAWKEYDOWN : HS_ONRAWKEYUP)
                     : (e->pressed ? HS_ONKEYDOWN : HS_ONKEYUP);
      const char* action = raw ? (e->pressed ? "OnRawKeyDown" : "OnRawKeyUp")
                               : (e->pressed ? "OnKeyDown" : "OnKeyUp");
      if (!message_from_slot(m, d->handlers[slot], action, MSG_KEY)) return 0;
      from_event(m, e);
      m->qualifiers = e->qualifiers;
      m->raw_key = raw;
      // The raw flag also changes the text: for the tab key OnRawKeyDown receives "TAB" and
      // OnKeyDown eight spaces.
      key_name_for_handler(e->key, raw, m->key, sizeof m->key);
      return 1;
    }
    case RAW_VANILLA_KEY: {
      // A single slot serves this type, so pressed does not affect the choice; it still reaches
      // the message as value.
      if (!d || !message_from_slot(m, d->handlers[HS_VANILLAKEY], "VanillaKey", MSG_KEY)) return 0;
      from_event(m, e);
      // Vanilla keys are characters, never key names.
      if (e->key > 0) char_encode(m->key, static_cast<uint32_t>(e->key));
      return 1;
    }
    case RAW_MOVE: case RAW_SIZE: case RAW_INACTIVE: case RAW_CLOSE: case RAW_ACTIVE:
    case RAW_HIDE: case RAW_SHOW: case RAW_MODE_SWITCH: case RAW_DROP_FILE: case RAW_CLIPBOARD:
    case RAW_ORIENTATION: case RAW_KEYBOARD_SHOWN: case RAW_KEYBOARD_HIDDEN: case RAW_HOTKEY:
    case RAW_TRAY_ICON: case RAW_TOUCH: case RAW_APP_MESSAGE: case RAW_MENU_SELECT:
    case RAW_DOCK_CLICK:
      return map_window_event(s, e, m);
    default:
      // The wheel types have no case above, so they land here too; their handlers are reached
      // through map_display_mouse_event.
      return map_user_event(s, e, m);
  }
}
