/*
 * Opens and closes the event library and holds what its parts share: the global handler slots, the
 * machine it runs on and the time base. Opening empties the slots and the loop state, then
 * registers the commands, the constants and the interval and timeout lists. Closing releases the
 * references while the machine is still at hand and forgets the machine last. push_field_nocase
 * serves handler tables whose keys may differ in case.
 */
#include "core/events/event_library.h"

#include <cstring>

#include "core/auxlib/auxlib.h"
#include "core/events/buttons.h"
#include "core/events/event_commands.h"
#include "core/events/event_dispatcher.h"
#include "core/events/event_queue.h"
#include "core/events/label_events.h"
#include "core/events/timed_callbacks.h"
#include "core/events/user_events.h"
#include "core/objects/object_registry.h"
#include "core/runtime/library_registry.h"
#include "base/text_encoding.h"
#include "platform/clock.h"
#include "platform/timer.h"

namespace {
HandlerSlot g_global[GLOBAL_HANDLER_COUNT];
VmState* g_main_vm = nullptr;
double g_time_base = 0;
// Set only once both object lists are registered, so that opening again without a close does not
// register them twice.
bool g_lists_registered = false;
}  // namespace

// The null row marks the end of the table, so new commands go above it.
const CommandTable kEventCommands[] = {
    {"WaitLeftMouse", cmd_wait_left_mouse},
    {"WaitRightMouse", cmd_wait_right_mouse},
    {"WaitKeyDown", cmd_wait_key_down},
    {"IsKeyDown", cmd_is_key_down},
    {"WhileRightMouseDown", cmd_while_right_mouse_down},
    {"WhileMouseDown", cmd_while_mouse_down},
    {"WhileKeyDown", cmd_while_key_down},
    {"IsLeftMouse", cmd_is_left_mouse},
    {"IsRightMouse", cmd_is_right_mouse},
    {"BreakWhileMouseOn", cmd_break_while_mouse_on},
    {"SetEventTimeout", cmd_set_event_timeout},
    {"GetEventCode", cmd_get_event_code},
    {"LeftMouseQuit", cmd_left_mouse_quit},
    {"EscapeQuit", cmd_escape_quit},
    {"CtrlCQuit", cmd_ctrlc_quit},
    {"EnableEvent", cmd_enable_event},
    {"DisableEvent", cmd_disable_event},
    {"RemoveButton", cmd_remove_button},
    {"RemoveKeyDown", cmd_remove_key_down},
    {"ModifyButton", cmd_modify_button},
    {"ModifyKeyDown", cmd_modify_key_down},
    {"WhileMouseOn", cmd_while_mouse_on},
    {"CreateButton", cmd_create_button},
    {"CreateKeyDown", cmd_create_key_down},
    {"FreeEventCache", cmd_free_event_cache},
    {"ClearEvents", cmd_clear_events},
    {"CheckEvent", cmd_check_event},
    {"WaitEvent", cmd_wait_event},
    {"MouseX", cmd_mouse_x},
    {"MouseY", cmd_mouse_y},
    {"MakeButton", cmd_make_button},
    {"DeleteButton", cmd_delete_button},
    {"DisableButton", cmd_disable_button},
    {"EnableButton", cmd_enable_button},
    {"InstallEventHandler", cmd_install_event_handler},
    {"SetInterval", cmd_set_interval},
    {"SetTimeout", cmd_set_timeout},
    {"ClearInterval", cmd_clear_interval},
    {"ClearTimeout", cmd_clear_timeout},
    {"ChangeInterval", cmd_change_interval},
    {"DumpButtons", cmd_dump_buttons},
    {"WaitMidMouse", cmd_wait_mid_mouse},
    {"IsMidMouse", cmd_is_mid_mouse},
    {"ResetKeyStates", cmd_reset_key_states},
    {"JoyDir", cmd_joy_dir},
    {"JoyFire", cmd_joy_fire},
    {"CountJoysticks", cmd_count_joysticks},
    {"BreakEventHandler", cmd_break_event_handler},
    {"CheckEvents", cmd_check_events},
    {"CreatePort", cmd_create_port},
    {"SendMessage", cmd_send_message},
    {nullptr, nullptr},
};

// Numbers are unique only within a group: JOYDOWNRIGHT and ONKEYDOWN are both 3. The MOD values
// are single bits that can be combined, such as MODLSHIFT with MODLCONTROL for 17.
const ConstantTable kEventConstants[] = {
    {"MOVEWINDOW", nullptr, 6},    {"SIZEWINDOW", nullptr, 7},
    {"INACTIVEWINDOW", nullptr, 8}, {"ACTIVEWINDOW", nullptr, 9},
    {"CLOSEWINDOW", nullptr, 10},  {"ONBUTTONCLICKALL", nullptr, 11},
    {"ONBUTTONRIGHTCLICKALL", nullptr, 12}, {"ONBUTTONOVERALL", nullptr, 13},
    {"ONKEYDOWNALL", nullptr, 14}, {"JOYUP", nullptr, 0},
    {"JOYUPRIGHT", nullptr, 1},    {"JOYRIGHT", nullptr, 2},
    {"JOYDOWNRIGHT", nullptr, 3},  {"JOYDOWN", nullptr, 4},
    {"JOYDOWNLEFT", nullptr, 5},   {"JOYLEFT", nullptr, 6},
    {"JOYUPLEFT", nullptr, 7},     {"JOYNODIR", nullptr, 8},
    {"ONBUTTONCLICK", nullptr, 2}, {"ONBUTTONOVER", nullptr, 1},
    {"ONKEYDOWN", nullptr, 3},     {"ONBUTTONRIGHTCLICK", nullptr, 5},
    {"SIMPLEBUTTON", nullptr, 0},  {"LAYERBUTTON", nullptr, 1},
    {"MODLSHIFT", nullptr, 1},     {"MODRSHIFT", nullptr, 2},
    {"MODLALT", nullptr, 4},       {"MODRALT", nullptr, 8},
    {"MODLCONTROL", nullptr, 16},  {"MODRCONTROL", nullptr, 32},
    {"MODLCOMMAND", nullptr, 64},  {"MODRCOMMAND", nullptr, 128},
    {nullptr, nullptr, 0},
};

HandlerSlot* event_global_slots() { return g_global; }
VmState* event_main_vm() { return g_main_vm; }
double event_time_base() { return g_time_base; }

// With a null machine the references are dropped without being released. Setting both to -1 makes
// a second call on the same slot harmless.
void handler_slot_clear(VmState* s, HandlerSlot* slot)
{
  if (s && slot->function >= 0) vm_unref(s, AUX_REGISTRY, slot->function);
  if (s && slot->userdata >= 0) vm_unref(s, AUX_REGISTRY, slot->userdata);
  slot->function = slot->userdata = -1;
}

// Leaves exactly one value on the stack, nil when no key matches. An exact match wins over one
// that differs in case; among several keys that differ only in case, the first one the traversal
// meets is taken.
void push_field_nocase(VmState* s, int table, const char* name)
{
  // A relative index would shift with the pushes below, so it is made absolute: with 5 values on
  // the stack, -1 becomes 5 + -1 + 1 = 5. AUX_REGISTRY and anything below it are left as they are.
  if (table < 0 && table > AUX_REGISTRY) table = vm_get_top(s) + table + 1;
  vm_push_string(s, name);
  vm_raw_get(s, table);
  if (vm_type(s, -1) != VMAPI_TNIL) return;
  // Drops the nil of the failed lookup before the slower search through the whole table.
  vm_set_top(s, -2);
  vm_push_nil(s);
  while (vm_next(s, table)) {
    if (vm_type(s, -2) == VMAPI_TSTRING && text_compare_nocase(vm_to_string(s, -2), name) == 0) {
      vm_remove(s, -2);  // the value stays
      return;
    }
    // Drops the value but keeps the key, which vm_next needs to find the following entry.
    vm_set_top(s, -2);
  }
  vm_push_nil(s);
}

ErrorCode event_library_open(VmState* s)
{
  // Static storage starts as zeros, and handler_slot_set would take a 0 for an installed function.
  for (HandlerSlot& h : g_global) h = {-1, -1};
  std::memset(event_loop_state(), 0, sizeof(EventLoopState));
  g_main_vm = s;
  // Read once per open, so timestamps taken against it share one starting point.
  g_time_base = unix_time_seconds();
  // The event queue is start-up's: made before any library opens.
  plugin_events_set_shutdown(0);
  // Called with the globals table on the top.
  register_commands(s, nullptr, kEventCommands, 0);
  ErrorCode code = register_library(kEventCommands, "event");
  if (code) return code;
  register_constants(s, kEventConstants, 0);
  if (!g_lists_registered) {
    if ((code = register_object_list(interval_list())) != ERR_NONE) return code;
    if ((code = register_object_list(timeout_list())) != ERR_NONE) return code;
    g_lists_registered = true;
  }
  return ERR_NONE;
}

// The shutdown flag goes up before anything is freed, and the next open lowers it again. The timed
// callbacks, global slots and user events are given the machine, so it must still be valid here.
void event_close(VmState* s)
{
  plugin_events_set_shutdown(1);
  label_events_free();
  timed_callbacks_free(s);
  for (HandlerSlot& h : g_global) handler_slot_clear(s, &h);
  event_queue_shutdown();
  user_events_free(s);
  timer_queue_shutdown();
  std::memset(event_loop_state(), 0, sizeof(EventLoopState));
  // Clearing the flag lets a later open register the lists again.
  if (g_lists_registered) {
    unregister_object_list(interval_list());
    unregister_object_list(timeout_list());
    g_lists_registered = false;
  }
  g_main_vm = nullptr;
}
