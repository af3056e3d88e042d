// Errors and the RaiseOnError handler, value tests, metatables, raw access,
// the collector and constants.
#include <cstring>

#include "core/args/command_args.h"
#include "core/error/error.h"
#include "core/runtime/run_records.h"
#include "core/runtime/runtime_tags.h"
#include "stdlib/system/system_commands.h"
#include "stdlib/system/system_hooks.h"
#include "stdlib/system/system_library.h"

namespace {

RegistryRef g_handler = -1;  // the RaiseOnError function

void release_handler(VmState* s)
{
  if (g_handler >= 0 && s) vm_unref(s, AUX_REGISTRY, g_handler);
  g_handler = -1;
}

// The machine's truth for IIf: nil, 0 and "" are false.
int truth_of(VmState* s, int index, bool* value)
{
  switch (vm_type(s, index)) {
    case VM_TNIL: *value = false; return 1;
    case VM_TNUMBER: *value = vm_to_number(s, index) != 0; return 1;
    case VM_TSTRING: *value = vm_strlen(s, index) != 0; return 1;
    default: return 0;
  }
}

}  // namespace

ErrorCode invoke_error_handler(VmState* s, ErrorCode code)
{
  if (g_handler < 0) return code;
  err_capture_position(s);
  char text[1024];
  error_text(code, text, sizeof text);
  if (!vm_check_stack(s, 6)) return ERR_STACK;
  vm_raw_get_index(s, AUX_REGISTRY, g_handler);
  vm_push_number(s, code);
  vm_push_string(s, text);
  vm_push_string(s, err_command_name());
  vm_push_number(s, err_current_line(s));
  err_clear_position();
  ErrorCode result = callback_pcall(s, 4, 0);
  return result;
}

void system_errors_free(VmState* s) { release_handler(s); }

int cmd_get_error_name(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  int code = arg_check_int(s, 1);
  char text[1024];
  error_text(code, text, sizeof text);
  vm_push_string(s, text);
  return 1;
}

int cmd_exit_on_error(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  runtime_set_attr(s, RTTAG_EXIT_ON_ERROR, arg_check_int(s, 1));
  return 0;
}

int cmd_get_last_error(VmState* s)
{
  arg_check_count(s, 0, 0, 0, 0);
  vm_push_number(s, err_last_error());
  return 1;
}

int cmd_raise_on_error(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  release_handler(s);
  if (vm_type(s, 1) == VM_TFUNCTION) {
    vm_push_value(s, 1);
    g_handler = vm_ref(s, AUX_REGISTRY);
  }
  return 0;
}

int cmd_error(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  set_error_arg_string(arg_check_string(s, 1, nullptr));
  return ERR_ERRORCALLED;
}

int cmd_assert(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  RunOptions* o = get_clargs_record(s);
  if (o && o->no_debug) return 0;
  int type = vm_type(s, 1);
  if (type == VM_TNIL || (type == VM_TNUMBER && vm_to_number(s, 1) == 0)) return ERR_ASSERTFAILED;
  vm_push_value(s, 1);
  return 1;
}

int cmd_get_type(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  int result;
  switch (vm_type(s, 1)) {
    case VM_TNIL: result = 0; break;
    case VM_TNUMBER: result = 2; break;
    case VM_TSTRING: result = 3; break;
    case VM_TTABLE: result = 4; break;
    case VM_TFUNCTION: result = 5; break;
    case VM_TUSERDATA: result = 8; break;
    case VM_TLIGHTUSERDATA: result = 9; break;
    case VM_TTHREAD: result = 10; break;
    default: result = -1; break;
  }
  vm_push_number(s, result);
  return 1;
}

int cmd_is_nil(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  vm_push_number(s, vm_type(s, 1) == VM_TNIL);
  return 1;
}

int cmd_iif(VmState* s)
{
  arg_check_count(s, 3, 3, 0, 0);
  bool yes;
  if (!truth_of(s, 1, &yes)) return ERR_WRONGDTYPE;
  vm_push_value(s, yes ? 2 : 3);
  return 1;
}

int cmd_get_meta_table(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  if (!vm_get_metatable(s, 1)) {
    vm_push_nil(s);
    return 1;
  }
  vm_push_string(s, "__metatable");
  vm_raw_get(s, -2);
  if (vm_type(s, -1) == VM_TNIL) vm_set_top(s, -2);  // the metatable itself
  return 1;
}

int cmd_set_meta_table(VmState* s)
{
  arg_check_count(s, 2, 2, 0, 0);
  arg_check_table(s, 1);
  int type = vm_type(s, 2);
  if (type != VM_TNIL && type != VM_TTABLE) return ERR_TABLEORNIL;
  if (vm_get_metatable(s, 1)) {
    vm_push_string(s, "__metatable");
    vm_raw_get(s, -2);
    bool protected_table = vm_type(s, -1) != VM_TNIL;
    vm_set_top(s, 2);
    if (protected_table) return ERR_PROTMETATABLE;
  }
  vm_push_value(s, 2);
  vm_set_metatable(s, 1);
  vm_push_value(s, 1);
  return 1;
}

int cmd_raw_equal(VmState* s)
{
  arg_check_count(s, 2, 2, 0, 0);
  vm_push_number(s, vm_raw_equal(s, 1, 2));
  return 1;
}

int cmd_raw_get(VmState* s)
{
  arg_check_count(s, 2, 2, 0, 0);
  arg_check_table(s, 1);
  vm_push_value(s, 2);
  vm_raw_get(s, 1);
  return 1;
}

int cmd_raw_set(VmState* s)
{
  arg_check_count(s, 3, 3, 0, 0);
  arg_check_table(s, 1);
  vm_push_value(s, 2);
  vm_push_value(s, 3);
  vm_raw_set(s, 1);
  vm_push_value(s, 1);
  return 1;
}

int cmd_gc_info(VmState* s)
{
  arg_check_count(s, 0, 0, 0, 0);
  vm_push_number(s, vm_get_gc_count(s));
  vm_push_number(s, vm_get_gc_threshold(s));
  return 2;
}

int cmd_collect_garbage(VmState* s)
{
  arg_check_count(s, 0, 1, 0, 0);
  vm_set_gc_threshold(s, arg_opt_int(s, 1, 0));
  if (system_hooks().purge_freed_objects) system_hooks().purge_freed_objects(s, 31);
  return 0;
}

int cmd_get_constant(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  const char* text = arg_check_string(s, 1, nullptr);
  const char* str = nullptr;
  double num = 0;
  ErrorCode code = constant_parse_ref(s, text, nullptr, &str, &num);
  if (code) return code;
  if (str) vm_push_string(s, str);
  else vm_push_number(s, num);
  return 1;
}

SystemHooks& system_hooks()
{
  static SystemHooks hooks{};
  return hooks;
}
