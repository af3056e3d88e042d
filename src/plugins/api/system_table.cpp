// SystemApiTable: runtime services, hooks, events and the loader lists.
#include <cstring>
#include <deque>
#include <string>

#include "base/error_text.h"
#include "base/mem.h"
#include "base/text_encoding.h"
#include "base/time_value.h"
#include "core/error/error.h"
#include "core/events/timed_callbacks.h"
#include "core/events/user_events.h"
#include "core/files/file_types.h"
#include "core/objects/object_data.h"
#include "core/objects/object_registry.h"
#include "core/runtime/run_records.h"
#include "core/vm/vm_call.h"
#include "display/display_hooks.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/folders.h"
#include "platform/random.h"
#include "platform/timer.h"
#include "platform/worker.h"
#include "plugins/adapter_installers.h"
#include "plugins/api/api_slot.h"
#include "plugins/api/api_tables.h"
#include "plugins/command_hooks.h"
#include "plugins/event_slots.h"
#include "plugins/file_types.h"
#include "plugins/loader_lists.h"
#include "plugins/plugin_hooks.h"
#include "plugins/system_attrs.h"
#include "stdlib/date_text.h"

namespace {

void api_date_now_text(char* buffer, int size)
{
  if (!buffer || size <= 0) return;
  char text[DATE_TEXT_SIZE];
  date_now_text(text);
  std::strncpy(buffer, text, static_cast<size_t>(size) - 1);
  buffer[size - 1] = 0;
}

void* api_mem_alloc(size_t size, uint32_t flags) { return mem_alloc(size, flags & 1); }

int api_event_type_register(const char* name, UserEventFill handler)
{
  UserEventCallbacks callbacks{};
  callbacks.fill = handler;
  return user_event_register(name, USER_EVENT_ONE_CALLBACK, &callbacks, 0);
}

// Kind 0: one callback; kind 1: push, after and free, in that order.
int api_event_type_register_ops(const char* name, int kind, const PluginApiFunc* ops)
{
  UserEventCallbacks callbacks{};
  if (!ops) return 0;
  if (kind == USER_EVENT_ONE_CALLBACK) {
    callbacks.fill = reinterpret_cast<UserEventFill>(ops[0]);
  } else if (kind == USER_EVENT_THREE_CALLBACKS) {
    callbacks.push = reinterpret_cast<UserEventPush>(ops[0]);
    callbacks.after = reinterpret_cast<UserEventAfter>(ops[1]);
    callbacks.free = reinterpret_cast<UserEventFree>(ops[2]);
  } else {
    return 0;
  }
  return user_event_register(name, kind, &callbacks, 0);
}

// Each plug-in kind gets a list head of its own.
std::deque<ObjectHeader*> g_object_heads;

int api_object_type_register(const char* name, ObjectAttributeCallback attribute)
{
  ObjectHeader*& head = g_object_heads.emplace_back(nullptr);
  int number = 0;
  return register_plugin_object_type(&head, name, attribute, &number, 0) ? 0 : number;
}

void api_object_data_free(ObjectHeader* header)
{
  if (header) objdata_free_all(nullptr, &header->data);
}

int api_add_file_type(PluginInfo* info, uint32_t type, const char* name, const char* mimetype,
                      const char* extensions, int32_t formatid, uint32_t flags)
{
  return info ? plugin_add_file_type(info, type, name, mimetype, extensions, formatid, flags) : 0;
}

void api_debug_print(const char* format, ...)
{
  char text[4096];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  debug_print("%s", text);
}

thread_local std::string t_function, t_file;

int api_script_position(VmState* vm, PluginScriptPosition* out)
{
  if (!out) return 0;
  err_capture_position(vm);
  t_function = err_command_name();
  t_file = err_current_file(vm);
  out->line = err_current_line(vm);
  out->function = t_function.empty() ? "----" : t_function.c_str();
  out->file = t_file.c_str();
  return 0;
}

int api_is_utf8_mode() { return text_mode() == TEXTMODE_UTF8; }

int api_run_error_handler(VmState* vm, int code)
{
  if (!err_handler_ready()) return code;
  return err_handler_run(vm, static_cast<ErrorCode>(code));
}

int api_strcmp_case(const char* a, const char* b, uint32_t flags) { return text_compare(a, b, !(flags & 1)); }

int api_random_bytes(void* buffer, size_t size) { return secure_random_bytes(buffer, size); }

// Kind 0 the program file, 12 the preferences folder, else a special folder.
int api_system_path(int kind, char* buffer, size_t size)
{
  std::string path;
  if (kind == 0) {
    const RunOptions* o = get_clargs_record(nullptr);
    path = o ? o->program_path : "";
  } else if (kind == 12) {
    path = prefs_dir_path();
  } else {
    path = special_folder_by_number(kind);
  }
  if (!buffer || path.empty() || path.size() >= size) return 0;
  std::memcpy(buffer, path.c_str(), path.size() + 1);
  return 1;
}

const SystemApiTable kTable = {
    .api_system_attrs = api_system_attrs,
    .plugin_error_text_add = plugin_error_text_add,
    .set_error_arg_string = set_error_arg_string,
    .set_error_arg_index = set_error_arg_index,
    .error_text = api_slot(error_text),
    .current_time_sec_usec = api_slot(current_time_sec_usec),
    .timeval_sub = api_slot(timeval_sub),
    .timeval_add = api_slot(timeval_add),
    .timeval_cmp = api_slot(timeval_cmp),
    .sleep_ms = sleep_ms,
    .date_now_text = api_date_now_text,
    .api_mem_alloc = api_mem_alloc,
    .mem_free = mem_free,
    .api_plugin_hook_add = api_slot(api_plugin_hook_add),
    .api_event_type_register = api_slot(api_event_type_register),
    .plugin_event_post_main = api_slot(plugin_event_post_main),
    .display_hook_post_input = api_slot(display_hook_post_input),
    .api_object_type_register = api_slot(api_object_type_register),
    .api_object_data_free = api_slot(api_object_data_free),
    .api_add_file_type = api_slot(api_add_file_type),
    .api_handle_events = api_slot(api_handle_events),
    .command_hook_add = command_hook_add,
    .command_hook_free = command_hook_free,
    .command_hook_add_function = command_hook_add_function,
    .command_hook_set_error_callback = command_hook_set_error_callback,
    .command_hook_error_callback = command_hook_error_callback,
    .command_hook_set_disabled = command_hook_set_disabled,
    .plugin_event_post = api_slot(plugin_event_post),
    .api_check_events = api_slot(api_check_events),
    .api_wait_event = api_slot(api_wait_event),
    .create_lock = api_slot(create_lock),
    .destroy_lock = api_slot(destroy_lock),
    .obtain_lock = api_slot(obtain_lock),
    .release_lock = api_slot(release_lock),
    .plugin_hook_set_disabled = plugin_hook_set_disabled,
    .plugin_hook_remove = plugin_hook_remove,
    .api_event_type_register_ops = api_event_type_register_ops,
    .debug_print = api_debug_print,
    .timer_adapter_fired = api_slot(timer_adapter_fired),
    .set_timer_adapter = api_slot(api_set_timer_adapter),
    .date_now_fields = api_slot(date_now_fields),
    .text_convert_encoding = text_convert_encoding,
    .mem_free2 = mem_free,
    .plugin_add_loader = api_slot(plugin_add_loader),
    .plugin_remove_loader = plugin_remove_loader,
    .plugin_set_loader_flags = api_slot(plugin_set_loader_flags),
    .user_event_dispatch = api_slot(user_event_dispatch),
    .api_script_position = api_script_position,
    .user_event_find = api_slot(user_event_find),
    .api_is_utf8_mode = api_is_utf8_mode,
    .api_run_error_handler = api_run_error_handler,
    .api_strcmp_case = api_strcmp_case,
    .api_random_bytes = api_random_bytes,
    .api_system_path = api_system_path,
};

}  // namespace

const SystemApiTable* system_api_table() { return &kTable; }
