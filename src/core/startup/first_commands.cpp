#include "core/startup/first_commands.h"

#include <cstdio>
#include <string>

#include "core/applet/applet_state.h"
#include "core/auxlib/auxlib.h"
#include "core/error/error.h"
#include "core/events/line_hook.h"
#include "core/runtime/run_records.h"
#include "core/vm/vm.h"

namespace {

bool debug_off(VmState* vm)
{
  RunOptions* o = get_clargs_record(vm);
  return o && o->no_debug;
}

// Converts every argument through the global "tostring" and prints them
// separated by blanks.
int debug_print(VmState* vm, bool newline)
{
  int n = vm_get_top(vm);
  if (n < 1) return ERR_MISSINGPARAMTR;
  if (debug_off(vm)) return 0;
  std::string text;
  for (int i = 1; i <= n; i++) {
    vm_push_string(vm, "tostring");
    vm_get_table(vm, VM_GLOBALS_INDEX);
    vm_push_value(vm, i);
    ErrorCode code = vm_call(vm, 1, 1);
    if (code) return code;
    size_t len = vm_strlen(vm, -1);
    const char* s = vm_to_string(vm, -1);
    if (i > 1) text.push_back(' ');
    if (s) text.append(s, len);
    vm_set_top(vm, n);
  }
  if (newline) text.push_back('\n');
  console_printf("%s", text.c_str());
  return 0;
}

}  // namespace

int cmd_debug_print(VmState* vm) { return debug_print(vm, true); }
int cmd_debug_print_nr(VmState* vm) { return debug_print(vm, false); }

int cmd_end(VmState* vm)
{
  int value = arg_is_absent(vm, 1) ? 0 : arg_check_int(vm, 1);
  run_state().end_value = value;
  err_set_stop_flag(1);
  return ERR_USERABORT;
}

int end_value() { return run_state().end_value; }

// The line-hook switch: while set, new lines poll neither windows nor quits.
int cmd_disable_line_hook(VmState* vm)
{
  if (vm_get_top(vm) > 0) return ERR_TOOMANYARGS;
  line_hook_set_disabled(1);
  return 0;
}

int cmd_enable_line_hook(VmState* vm)
{
  if (vm_get_top(vm) > 0) return ERR_TOOMANYARGS;
  line_hook_set_disabled(0);
  return 0;
}

int cmd_to_string(VmState* vm)
{
  if (vm_get_top(vm) < 1) return ERR_MISSINGPARAMTR;
  if (vm_call_meta(vm, 1, "__tostring")) return 1;
  char buf[64];
  switch (vm_type(vm, 1)) {
    case VM_TNIL: vm_push_string(vm, "Nil"); return 1;
    case VM_TBOOLEAN: vm_push_string(vm, vm_to_boolean(vm, 1) ? "true" : "false"); return 1;
    case VM_TNUMBER:
      vm_push_value(vm, 1);
      vm_to_string(vm, -1);  // the machine's own number conversion
      return 1;
    case VM_TSTRING: vm_push_value(vm, 1); return 1;
    case VM_TTABLE: std::snprintf(buf, sizeof buf, "Table: %p", vm_to_pointer(vm, 1)); break;
    case VM_TFUNCTION: std::snprintf(buf, sizeof buf, "Function: %p", vm_to_pointer(vm, 1)); break;
    case VM_TTHREAD: std::snprintf(buf, sizeof buf, "Thread: %p", vm_to_pointer(vm, 1)); break;
    default:
      std::snprintf(buf, sizeof buf, "UserData: %p",
                    vm_type(vm, 1) == VM_TLIGHTUSERDATA ? vm_to_userdata(vm, 1) : vm_to_pointer(vm, 1));
      break;
  }
  vm_push_string(vm, buf);
  return 1;
}
