// The commands of the "event" library (buttons, labels and timers declare
// theirs in their own headers).
#pragma once

struct VmState;
struct EventDisplay;

int cmd_install_event_handler(VmState* s);
int cmd_break_event_handler(VmState* s);
int cmd_check_event(VmState* s);
int cmd_check_events(VmState* s);
int cmd_wait_event(VmState* s);
int cmd_set_event_timeout(VmState* s);
int cmd_free_event_cache(VmState* s);
int cmd_left_mouse_quit(VmState* s);
int cmd_escape_quit(VmState* s);
int cmd_ctrlc_quit(VmState* s);
int cmd_create_port(VmState* s);
int cmd_send_message(VmState* s);

// Input state and waiting (input_commands.cpp).
int cmd_mouse_x(VmState* s);
int cmd_mouse_y(VmState* s);
int cmd_is_left_mouse(VmState* s);
int cmd_is_right_mouse(VmState* s);
int cmd_is_mid_mouse(VmState* s);
int cmd_is_key_down(VmState* s);
int cmd_wait_key_down(VmState* s);
int cmd_wait_left_mouse(VmState* s);
int cmd_wait_right_mouse(VmState* s);
int cmd_wait_mid_mouse(VmState* s);
int cmd_while_mouse_down(VmState* s);
int cmd_while_right_mouse_down(VmState* s);
int cmd_while_key_down(VmState* s);
int cmd_reset_key_states(VmState* s);
// Clears the key, raw-key and mouse-button states and the pressed buttons of
// d (nothing for NULL), so that input given elsewhere does not stick.
void event_display_reset_input(EventDisplay* d);
int cmd_joy_dir(VmState* s);
int cmd_joy_fire(VmState* s);
int cmd_count_joysticks(VmState* s);
