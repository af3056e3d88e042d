// Commands that install handlers, run the dispatcher and talk to ports.
#include "core/events/event_commands.h"

#include <cstring>
#include <string>

#include "core/args/command_args.h"
#include "core/auxlib/auxlib.h"
#include "core/error/error.h"
#include "core/events/event_dispatcher.h"
#include "core/events/event_hooks.h"
#include "core/events/event_library.h"
#include "core/events/timed_callbacks.h"
#include "core/events/user_events.h"
#include "core/runtime/runtime_tags.h"

namespace {

bool network_handlers_installed()
{
  HandlerSlot* g = event_global_slots();
  return handler_slot_set(g[GS_ONCONNECT]) || handler_slot_set(g[GS_ONDISCONNECT]) ||
         handler_slot_set(g[GS_ONRECEIVEDATA]) || handler_slot_set(g[GS_ONRECEIVEUDPDATA]);
}

// Applies table[name] to the slot (the table is argument 1). Without a slot
// (no display to hold display handlers) the value is only checked.
void install_slot(VmState* s, HandlerSlot* slot, const char* name, bool two_args)
{
  push_field_nocase(s, 1, name);
  int t = vm_type(s, -1);
  if (t == VMAPI_TNIL || t == VMAPI_TNONE) {
    vm_set_top(s, -2);
    return;
  }
  // The message counts arguments: the handler table is the first.
  if (t != VMAPI_TNUMBER && t != VMAPI_TFUNCTION) arg_raise_index(s, ERR_FUNCEXPECTED, 1);
  if (!slot) {
    vm_set_top(s, -2);
    return;
  }
  if (t == VMAPI_TNUMBER) {
    vm_set_top(s, -2);
    handler_slot_clear(s, slot);
    return;
  }
  if (slot->function >= 0) vm_unref(s, AUX_REGISTRY, slot->function);
  slot->function = vm_ref(s, AUX_REGISTRY);
  if (two_args) {
    if (slot->userdata >= 0) vm_unref(s, AUX_REGISTRY, slot->userdata);
    vm_push_value(s, 2);
    slot->userdata = vm_ref(s, AUX_REGISTRY);
  }
}

}  // namespace

int cmd_install_event_handler(VmState* s)
{
  arg_check_count(s, 1, 2, 0, 0);
  if (vm_type(s, 1) != VMAPI_TTABLE) arg_raise_index(s, ERR_TABEXPECTED, 1);
  bool two = vm_get_top(s) >= 2;
  EventHooks& h = event_hooks();
  EventDisplay* d = event_display_current();
  RegistryRef old_drop = d ? d->handlers[HS_ONDROPFILE].function : -1;
  RegistryRef old_clip = d ? d->handlers[HS_CLIPBOARDCHANGE].function : -1;
  bool had_network = network_handlers_installed();
  for (int i = 0; i < DISPLAY_HANDLER_COUNT; i++)
    install_slot(s, d ? &d->handlers[i] : nullptr, kDisplayHandlerNames[i], two);
  HandlerSlot* g = event_global_slots();
  for (int i = 0; i < GLOBAL_HANDLER_COUNT; i++) install_slot(s, &g[i], kGlobalHandlerNames[i], two);
  for (UserEventType* t = user_event_first(); t; t = t->next) {
    char lower[128] = {};
    aux_lower_name(t->name, lower);
    install_slot(s, &t->slot, lower, two);
  }
  if (d) {
    d->close_handled = handler_slot_set(d->handlers[HS_CLOSEWINDOW]);
    bool drop_now = handler_slot_set(d->handlers[HS_ONDROPFILE]);
    if (d->handlers[HS_ONDROPFILE].function != old_drop) {
      ErrorCode code = 0;
      if (h.adapter_installed && d->window_open) {
        if (h.plugin_hooks_run) code = h.plugin_hooks_run(s, 4, d, drop_now);
      } else if (!h.adapter_installed && d->window_open && h.accept_dropped_files) {
        code = h.accept_dropped_files(d, drop_now);
      }
      if (code) return code;
    }
    if (!h.adapter_installed && d->handlers[HS_CLIPBOARDCHANGE].function != old_clip &&
        h.set_clipboard_watch) {
      ErrorCode code = h.set_clipboard_watch(d, handler_slot_set(d->handlers[HS_CLIPBOARDCHANGE]));
      if (code) return code;
    } else if (h.adapter_installed && d->window_open && h.adapter_set_close_handled) {
      ErrorCode code = h.adapter_set_close_handled(d, d->close_handled);
      if (code) return code;
    }
  }
  bool has_network = network_handlers_installed();
  if (!had_network && has_network) {
    ErrorCode code = ticker_acquire(s, 1);
    if (code) return code;
  } else if (had_network && !has_network) {
    ticker_release(s, 1);
  }
  runtime_set_attr(s, 12, handler_slot_set(g[GS_ONSAMPLELOOP]));
  runtime_set_attr(s, 13, handler_slot_set(g[GS_ONSAMPLEEND]));
  runtime_set_attr(s, 18, handler_slot_set(g[GS_ONMUSICEND]));
  runtime_set_attr(s, 23, handler_slot_set(g[GS_ONVIDEOEND]));
  return 0;
}

int cmd_break_event_handler(VmState* s)
{
  arg_check_count(s, 0, 0, 0, 0);
  dispatcher_break();
  return 0;
}

namespace {
// With a display adapter the adapter is asked for its events first.
int check_prelude(VmState* s, int* result)
{
  EventHooks& h = event_hooks();
  if (h.adapter_installed) {
    ErrorCode code = 0;
    if (poll_system_events(s, 4, &code)) {
      *result = code;
      return 1;
    }
  }
  if (h.plugin_attribute && h.plugin_attribute(39)) {
    *result = 0;
    return 1;
  }
  return 0;
}
}  // namespace

int cmd_check_event(VmState* s)
{
  arg_check_count(s, 0, 0, 0, 0);
  int result = 0;
  if (check_prelude(s, &result)) return result;
  return events_run(s, 0, 0, nullptr);
}

int cmd_check_events(VmState* s)
{
  arg_check_count(s, 0, 0, 0, 0);
  int result = 0;
  if (check_prelude(s, &result)) return result;
  for (;;) {
    int done = 1;
    int r = events_run(s, 0, 1, &done);
    if (r) return r;
    if (done) return 0;
  }
}

int cmd_wait_event(VmState* s)
{
  arg_check_count(s, 0, 0, 0, 0);
  return events_run(s, 1, 0, nullptr);
}

int cmd_set_event_timeout(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  int ms = arg_check_int(s, 1);
  event_queue_set_age_limit(ms < 0 ? -1 : ms);
  return 0;
}

int cmd_free_event_cache(VmState* s)
{
  arg_check_count(s, 0, 0, 0, 0);
  event_free_first(-1, 1);
  return 0;
}

namespace {
int quit_command(VmState* s, int option)
{
  arg_check_count(s, 1, 1, 0, 0);
  set_quit_option(option, vm_to_boolean(s, 1) && vm_to_number(s, 1) != 0);
  return 0;
}
}  // namespace

int cmd_left_mouse_quit(VmState* s) { return quit_command(s, QUIT_OPTION_LEFTMOUSE); }
int cmd_escape_quit(VmState* s) { return quit_command(s, QUIT_OPTION_ESCAPE); }
int cmd_ctrlc_quit(VmState* s) { return quit_command(s, QUIT_OPTION_CTRLC); }

int cmd_create_port(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  size_t len = 0;
  const char* name = arg_check_string(s, 1, &len);
  if (len > 127) return ERR_WRONGUSAGE;
  set_error_arg_string(name);  // ERR_CREATEPORT names the port
  EventHooks& h = event_hooks();
  return h.create_port ? h.create_port(name) : ERR_CREATEPORT;
}

int cmd_send_message(VmState* s)
{
  arg_check_count(s, 2, -1, 0, 0);
  const char* port = arg_check_string(s, 1, nullptr);
  const char* command = arg_check_string(s, 2, nullptr);
  if (!*command || std::strchr(command, ' ')) return ERR_WRONGUSAGE;
  std::string message;
  try {
    message = command;
    for (int i = 3; i <= vm_get_top(s); i++) {
      message += " \"";
      message += arg_check_string(s, i, nullptr);
      message += '"';
    }
  } catch (const std::bad_alloc&) {
    return ERR_MEM;
  }
  EventHooks& h = event_hooks();
  return h.send_port_message ? h.send_port_message(port, message.c_str()) : ERR_FINDPORT;
}
