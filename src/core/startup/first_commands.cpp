/*
 * Turns the first argument into a string for scripts and exposes the end value kept in the startup
 * state. A "__tostring" metamethod comes first, then simple values get their text, and the
 * remaining types get a label with an address.
 */
#include "core/startup/first_commands.h"

#include <cstdio>
#include <string>

#include "core/applet/applet_state.h"
#include "core/auxlib/auxlib.h"
#include "core/runtime/run_records.h"
#include "core/vm/vm.h"

int end_value() { return startup_state().end_value; }

int cmd_to_string(VmState* vm)
{
  if (vm_get_top(vm) < 1) return ERR_MISSINGPARAMTR;
  if (vm_call_meta(vm, 1, "__tostring")) return 1;
  char buf[64];
  switch (vm_type(vm, 1)) {
    case VM_TNIL: vm_push_string(vm, "Nil"); return 1;
    case VM_TBOOLEAN: vm_push_string(vm, vm_to_boolean(vm, 1) ? "true" : "false"); return 1;
    case VM_TNUMBER:
      // vm_to_string converts in place, so it works on a copy and the argument stays a number.
      vm_push_value(vm, 1);
      vm_to_string(vm, -1);  // the machine's own number conversion
      return 1;
    case VM_TSTRING: vm_push_value(vm, 1); return 1;
    case VM_TTABLE: std::snprintf(buf, sizeof buf, "Table: %p", vm_to_pointer(vm, 1)); break;
    case VM_TFUNCTION: std::snprintf(buf, sizeof buf, "Function: %p", vm_to_pointer(vm, 1)); break;
    case VM_TTHREAD: std::snprintf(buf, sizeof buf, "Thread: %p", vm_to_pointer(vm, 1)); break;
    default:
      // Light userdata prints the pointer it carries; other types landing here print the address
      // vm_to_pointer gives.
      std::snprintf(buf, sizeof buf, "UserData: %p",
                    vm_type(vm, 1) == VM_TLIGHTUSERDATA ? vm_to_userdata(vm, 1) : vm_to_pointer(vm, 1));
      break;
  }
  vm_push_string(vm, buf);
  return 1;
}
