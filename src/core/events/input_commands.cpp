// Commands that read and wait for the pointer, the keys and joysticks.
#include <cstring>

#include "core/args/command_args.h"
#include "core/auxlib/auxlib.h"
#include "core/error/error.h"
#include "core/events/buttons.h"
#include "core/events/event_commands.h"
#include "core/events/event_dispatcher.h"
#include "core/events/event_hooks.h"
#include "core/events/event_keys.h"
#include "core/events/label_events.h"

namespace {

EventDisplay* display() { return event_display_current(); }

// One wait step: a system event, then a poll. 1 when the wait ends, with the
// command's result in *result (0: a quit, the machine stops on its flag).
int wait_step(VmState* s, int* result)
{
  EventHooks& h = event_hooks();
  wait_system_event(s, 1);
  ErrorCode code = 0;
  int stop;
  if (h.adapter_installed && h.adapter_handle_events) {
    code = h.adapter_handle_events(s, 2);
    // An abort from the adapter is turned into the stop flag with code 0. The test below still
    // ends the wait through the flag, and the command returns without an error of its own.
    if (code == ERR_USERABORT) {
      err_set_stop_flag(1);
      code = 0;
    }
    stop = code || err_stop_flag();
  } else {
    // The hook reports both whether to stop and the code; without it the stop flag alone decides.
    stop = h.sync_display_window_state ? h.sync_display_window_state(s, &code) : err_stop_flag();
  }
  if (!stop) return 0;
  *result = code;
  return 1;
}

// Button 0 is left, 1 is right and another number is middle. The lock is held for the one read and
// not across a wait step.
int mouse_state(EventDisplay* d, int button)
{
  std::lock_guard<std::mutex> g(display_state_lock());
  return button == 0 ? d->mouse_left : button == 1 ? d->mouse_right : d->mouse_middle;
}

int key_down(EventDisplay* d, int code, int raw)
{
  // Unless raw states are asked for, the shift to control keys are answered from the qualifier
  // mask, not from the key arrays. Their codes are consecutive, which lets the code index the mask
  // table.
  if (!raw && code >= KEY_LSHIFT && code <= KEY_RCONTROL) {
    static const uint32_t kMasks[8] = {0x80010000, 0x80020000, 0x80040000, 0x80080000,
                                       0x80100000, 0x80200000, 0x80400000, 0x80800000};
    uint32_t mask = kMasks[code - KEY_LSHIFT];
    // The masks share their top bit, so the whole mask has to be present, not just part of it.
    return (event_display_qualifiers(d) & mask) == mask;
  }
  std::lock_guard<std::mutex> g(display_state_lock());
  const uint8_t* keys = raw ? d->raw_key_states : d->key_states;
  // KEY_ANY is handled before the range test because it stands for a scan of the whole array and
  // not for an index.
  if (code == KEY_ANY) {
    for (int i = 0; i < KEY_STATE_COUNT; i++)
      if (keys[i]) return 1;
    return 0;
  }
  // A code outside the array reads as a key that is not held.
  return code >= 0 && code < KEY_STATE_COUNT && keys[code];
}

// Waits while the condition holds; 1 when the wait was ended early.
template <typename F>
int wait_while(VmState* s, F cond, int* result)
{
  // The condition is tested before the first step, so a wait whose condition is already false
  // returns without blocking.
  while (cond())
    if (wait_step(s, result)) return 1;
  return 0;
}

// Waits for a full click, the press and then the release. Without a display it returns at once.
int wait_mouse(VmState* s, int button)
{
  arg_check_count(s, 0, 0, 0, 0);
  EventDisplay* d = display();
  if (!d) return 0;
  int result = 0;
  if (wait_while(s, [&] { return !mouse_state(d, button); }, &result)) return result;
  if (wait_while(s, [&] { return mouse_state(d, button); }, &result)) return result;
  // Empties the queue after a completed click, so that the same click is not handled again as an
  // event. A wait that ended early leaves the queue as it is.
  event_free_first(-1, 1);
  return 0;
}

// Returns as soon as the button is up, at once if it was not held. Unlike wait_mouse it leaves the
// queued events alone.
int while_mouse(VmState* s, int button)
{
  arg_check_count(s, 0, 0, 0, 0);
  EventDisplay* d = display();
  if (!d) return 0;
  int result = 0;
  wait_while(s, [&] { return mouse_state(d, button); }, &result);
  return result;
}

int push_int(VmState* s, int v)
{
  vm_push_number(s, v);
  return 1;
}

// A joystick or button number below 0 is the script's mistake.
int nonnegative_arg(VmState* s, int index)
{
  int n = arg_check_int(s, index);
  if (n < 0) arg_raise_index(s, ERR_WRONGUSAGE, index);
  return n;
}

}  // namespace

int cmd_mouse_x(VmState* s)
{
  arg_check_count(s, 0, 0, 0, 0);
  // Without a display the zeros stay and the command returns 0.
  int x = 0, y = 0;
  if (EventDisplay* d = display()) event_display_pointer(d, &x, &y);
  return push_int(s, x);
}

int cmd_mouse_y(VmState* s)
{
  arg_check_count(s, 0, 0, 0, 0);
  int x = 0, y = 0;
  if (EventDisplay* d = display()) event_display_pointer(d, &x, &y);
  return push_int(s, y);
}

int cmd_is_left_mouse(VmState* s)
{
  arg_check_count(s, 0, 0, 0, 0);
  // The comparison reduces the stored state to 0 or 1 for the script.
  return push_int(s, display() ? mouse_state(display(), 0) != 0 : 0);
}

int cmd_is_right_mouse(VmState* s)
{
  arg_check_count(s, 0, 0, 0, 0);
  return push_int(s, display() ? mouse_state(display(), 1) != 0 : 0);
}

int cmd_is_mid_mouse(VmState* s)
{
  arg_check_count(s, 0, 0, 0, 0);
  return push_int(s, display() ? mouse_state(display(), 2) != 0 : 0);
}

int cmd_is_key_down(VmState* s)
{
  arg_check_count(s, 1, 2, 0, 0);
  int code = key_arg(s, 1);
  // The second argument has to pass both the boolean and the number test, so a 0 does not select
  // the raw states.
  int raw = vm_get_top(s) >= 2 && vm_to_boolean(s, 2) && vm_to_number(s, 2) != 0;
  EventDisplay* d = display();
  return push_int(s, d ? key_down(d, code, raw) : 0);
}

int cmd_wait_key_down(VmState* s)
{
  arg_check_count(s, 1, 2, 0, 0);
  int code = key_arg(s, 1);
  int raw = vm_get_top(s) >= 2 && vm_to_boolean(s, 2) && vm_to_number(s, 2) != 0;
  EventDisplay* d = display();
  if (!d) return 0;
  int result = 0;
  auto down = [&] { return key_down(d, code, raw) != 0; };
  // Three phases: let go of a key that is already held, wait for a new press, then wait for its
  // release. Without the first one, a key still down from earlier would count as the press.
  if (wait_while(s, down, &result)) return result;
  if (wait_while(s, [&] { return !down(); }, &result)) return result;
  if (wait_while(s, down, &result)) return result;
  event_free_first(-1, 1);
  return 0;
}

int cmd_wait_left_mouse(VmState* s) { return wait_mouse(s, 0); }
int cmd_wait_right_mouse(VmState* s) { return wait_mouse(s, 1); }
int cmd_wait_mid_mouse(VmState* s) { return wait_mouse(s, 2); }
int cmd_while_mouse_down(VmState* s) { return while_mouse(s, 0); }
int cmd_while_right_mouse_down(VmState* s) { return while_mouse(s, 1); }

int cmd_while_key_down(VmState* s)
{
  arg_check_count(s, 0, 0, 0, 0);
  EventDisplay* d = display();
  // The key of the last key event that fired a label; it is 0 until one has fired, and then there
  // is nothing to wait for.
  int code = label_last_key();
  if (!d || !code) return 0;
  int result = 0;
  wait_while(s, [&] { return key_down(d, code, 0) != 0; }, &result);
  return result;
}

void event_display_reset_input(EventDisplay* d)
{
  if (!d) return;
  {
    // The lock covers the key arrays and mouse flags alone. It is released before the button reset
    // and the hook run, so these can take it themselves.
    std::lock_guard<std::mutex> g(display_state_lock());
    std::memset(d->key_states, 0, sizeof d->key_states);
    std::memset(d->raw_key_states, 0, sizeof d->raw_key_states);
    d->mouse_left = d->mouse_right = d->mouse_middle = 0;
  }
  if (d->bgpic) bgpic_buttons_reset(d->bgpic);
  if (event_hooks().display_reset_input) event_hooks().display_reset_input(d);
}

int cmd_reset_key_states(VmState* s)
{
  arg_check_count(s, 0, 0, 0, 0);
  event_display_reset_input(display());
  return 0;
}

int cmd_joy_dir(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  int port = nonnegative_arg(s, 1);
  EventHooks& h = event_hooks();
  int direction = 8;  // JOYNODIR
  if (h.read_joystick) {
    // A null pointer marks the output that is not wanted. Without a hook the preset direction is
    // returned.
    if (ErrorCode code = h.read_joystick(port, &direction, nullptr)) return code;
  }
  return push_int(s, direction);
}

int cmd_joy_fire(VmState* s)
{
  arg_check_count(s, 1, 2, 0, 0);
  int port = nonnegative_arg(s, 1);
  int button = vm_get_top(s) >= 2 ? nonnegative_arg(s, 2) : 0;
  // The mask has 32 bits, so button 32 is the last that can be shifted out below; a shift by 32 or
  // more is undefined in C++.
  if (button > 32) return ERR_WRONGUSAGE;
  EventHooks& h = event_hooks();
  uint32_t mask = 0;
  if (h.read_joystick) {
    if (ErrorCode code = h.read_joystick(port, nullptr, &mask)) return code;
  }
  if (button == 0) {
    // Button 0, or no button argument, returns the whole mask. It is pushed as unsigned because
    // push_int would make a mask with its top bit set negative.
    vm_push_number(s, mask);
    return 1;
  }
  // Buttons count from 1: with mask 5, button 3 gives (5 >> 2) & 1 = 1 and button 2 gives 0.
  return push_int(s, (mask >> (button - 1)) & 1u);
}

int cmd_count_joysticks(VmState* s)
{
  arg_check_count(s, 0, 0, 0, 0);
  EventHooks& h = event_hooks();
  // Stays 0 when no hook can count the joysticks.
  int count = 0;
  if (h.count_joysticks) {
    if (ErrorCode code = h.count_joysticks(&count)) return code;
  }
  return push_int(s, count);
}
