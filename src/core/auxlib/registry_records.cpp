// Named records kept in the machine's registry (run records, the script
// name, the first line...).
#include "core/auxlib/auxlib.h"

namespace {

// Pushes registry[name].
void push_record(VmState* s, const char* name) {
  vm_push_string(s, name);
  vm_raw_get(s, AUX_REGISTRY);
}

}  // namespace

void* vm_registry_get_userdata(VmState* s, const char* name) {
  push_record(s, name);
  void* p = vm_to_userdata(s, -1);
  vm_set_top(s, -2);
  return p;
}

const char* vm_registry_get_string(VmState* s, const char* name) {
  push_record(s, name);
  const char* text = nullptr;
  int t = vm_type(s, -1);
  // Only strings and numbers are converted; a number record is converted in a
  // copy, which stays reachable by being stored back.
  if (t == VMAPI_TSTRING) {
    text = vm_to_string(s, -1);
  } else if (t == VMAPI_TNUMBER) {
    vm_to_string(s, -1);
    vm_push_string(s, name);
    vm_push_value(s, -2);
    vm_raw_set(s, AUX_REGISTRY);
    text = vm_to_string(s, -1);
  }
  vm_set_top(s, -2);
  return text ? text : "";
}

double vm_registry_get_number(VmState* s, const char* name) {
  push_record(s, name);
  double n = vm_to_number(s, -1);
  vm_set_top(s, -2);
  return n;
}

void vm_registry_set_pointer(VmState* s, const char* name, void* p) {
  vm_push_string(s, name);
  vm_push_light_userdata(s, p);
  vm_raw_set(s, AUX_REGISTRY);
}

void vm_registry_set_string(VmState* s, const char* name, const char* text) {
  vm_push_string(s, name);
  vm_push_string(s, text);
  vm_raw_set(s, AUX_REGISTRY);
}

void vm_registry_set_number(VmState* s, const char* name, double n) {
  vm_push_string(s, name);
  vm_push_number(s, n);
  vm_raw_set(s, AUX_REGISTRY);
}
