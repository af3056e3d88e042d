// Registration of command and constant tables and the lookups of constants
// and labels. Every name is stored lower-cased so scripts find it whatever
// case they write.
#include <cstring>

#include "core/auxlib/auxlib.h"
#include "base/text_encoding.h"

void aux_lower_name(const char* name, char* out) {
  size_t n = std::strlen(name);
  if (n > AUX_NAME_MAX) n = AUX_NAME_MAX;
  std::memcpy(out, name, n);
  out[n] = 0;
  lowercase_in_place(out);
}

namespace {

// Pushes registry[name], creating it as a new table when it is not one.
void push_registry_table(VmState* s, const char* name) {
  vm_push_string(s, name);
  vm_raw_get(s, AUX_REGISTRY);
  if (vm_type(s, -1) == VMAPI_TTABLE) return;
  vm_set_top(s, -2);
  vm_new_table(s);
  vm_push_string(s, name);
  vm_push_value(s, -2);
  vm_raw_set(s, AUX_REGISTRY);
}

// Pushes registry[name] and answers whether it is a table; pops it when not.
bool push_existing_registry_table(VmState* s, const char* name) {
  vm_push_string(s, name);
  vm_raw_get(s, AUX_REGISTRY);
  if (vm_type(s, -1) == VMAPI_TTABLE) return true;
  vm_set_top(s, -2);
  return false;
}

void push_lower_name(VmState* s, const char* name) {
  char lower[AUX_NAME_MAX + 1];
  aux_lower_name(name, lower);
  vm_push_string(s, lower);
}

}  // namespace

int register_commands(VmState* s, const char* table_name, const CommandTable* list, int nup) {
  if (table_name) {
    vm_push_string(s, table_name);
    vm_raw_get(s, AUX_GLOBALS);
    if (vm_type(s, -1) != VMAPI_TTABLE) {
      vm_set_top(s, -2);
      vm_new_table(s);
      vm_push_string(s, table_name);
      vm_push_value(s, -2);
      vm_set_table(s, AUX_GLOBALS);
    }
    vm_insert(s, -(nup + 1));  // the target goes below the upvalues
  }
  int any = 0;
  for (; list && list->name; ++list) {
    if (!list->function) continue;
    any = 1;
    push_lower_name(s, list->name);
    for (int i = 0; i < nup; ++i) vm_push_value(s, -(nup + 1));
    vm_push_native_closure(s, list->function, nup);
    vm_set_table(s, -(nup + 3));
  }
  vm_set_top(s, -nup - 1);  // pops the upvalues
  return any;
}

void register_constants(VmState* s, const ConstantTable* list, int user) {
  push_registry_table(s, user ? "userconstants" : "constants");
  for (; list && list->name; ++list) {
    push_lower_name(s, list->name);
    if (list->string)
      vm_push_string(s, list->string);
    else
      vm_push_number(s, list->number);
    vm_raw_set(s, -3);
  }
  vm_set_top(s, -2);
}

int constant_lookup_in(VmState* s, const char* name, const char** str, double* num,
                       const char* table_name) {
  if (!push_existing_registry_table(s, table_name)) return 0;
  push_lower_name(s, name);
  vm_raw_get(s, -2);
  int found = 0;
  switch (vm_type(s, -1)) {
    case VMAPI_TNUMBER:
      if (num) *num = vm_to_number(s, -1);
      if (str) *str = nullptr;
      found = 1;
      break;
    case VMAPI_TSTRING:
      // The string stays reachable through the constants table.
      if (str) *str = vm_to_string(s, -1);
      found = 1;
      break;
    default: break;
  }
  vm_set_top(s, -3);
  return found;
}

int constant_lookup(VmState* s, const char* name, const char** str, double* num) {
  return constant_lookup_in(s, name, str, num, "constants") ||
         constant_lookup_in(s, name, str, num, "userconstants");
}

void constants_reset_user(VmState* s) {
  vm_push_string(s, "userconstants");
  vm_push_nil(s);
  vm_raw_set(s, AUX_REGISTRY);
}

void constants_remove_platform(VmState* s) {
  static const char* const names[] = {
      "pm_amiga", "pm_macos", "pm_linux",  "pm_windows", "pm_android", "pm_ios",     "pm_little_endian",
      "pm_64bit", "pm_amigaos4", "pm_morphos", "pm_aros", "pm_warpos", "pm_amigaos3"};
  static const char* const tables[] = {"constants", "userconstants"};
  for (const char* table : tables) {
    if (!push_existing_registry_table(s, table)) return;
    for (const char* name : names) {
      vm_push_string(s, name);
      vm_push_nil(s);
      vm_raw_set(s, -3);
    }
    vm_set_top(s, -2);
  }
}

int label_lookup(VmState* s, const char* name) {
  if (!push_existing_registry_table(s, "labels")) return -1;
  push_lower_name(s, name);
  vm_raw_get(s, -2);
  int index = -1;
  if (vm_type(s, -1) == VMAPI_TNUMBER) {
    double d = vm_to_number(s, -1);
    // Instruction indices are small; anything else is no label.
    if (d >= 0 && d < 2147483647.0) index = static_cast<int>(d);
  }
  vm_set_top(s, -3);
  return index;
}
