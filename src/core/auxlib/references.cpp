// References into a table, named userdata types, metatable fields.
#include <cstring>

#include "core/auxlib/auxlib.h"

namespace {

constexpr int FREE_LIST = 1;  // t[1]: the last freed reference, or nil
constexpr int FIRST_REF = 3;

// An absolute index stays valid while values are pushed.
int absolute(VmState* s, int index) {
  return (index < 0 && index > AUX_REGISTRY) ? vm_get_top(s) + index + 1 : index;
}

int ref_count(VmState* s, int t) {
  vm_push_string(s, "n");
  vm_raw_get(s, t);
  double n = vm_to_number(s, -1);
  vm_set_top(s, -2);
  return (n > 0 && n < 2147483647.0) ? static_cast<int>(n) : 0;
}

// The free list is a chain through the table: t[FREE_LIST] holds the last
// freed reference, each free slot the one freed before it.

// The reference stored at slot, 0 when there is none or it is damaged.
int free_link(VmState* s, int t, int slot) {
  vm_raw_get_index(s, t, slot);
  int ref = 0;
  if (vm_type(s, -1) == VMAPI_TNUMBER) {
    double d = vm_to_number(s, -1);
    if (d >= FIRST_REF && d < 2147483647.0) ref = static_cast<int>(d);
  }
  vm_set_top(s, -2);
  return ref;
}

void set_free_link(VmState* s, int t, int slot, int ref) {
  if (ref)
    vm_push_number(s, ref);
  else
    vm_push_nil(s);
  vm_raw_set_index(s, t, slot);
}

}  // namespace

RegistryRef vm_ref(VmState* s, int table) {
  int t = absolute(s, table);
  if (vm_type(s, -1) == VMAPI_TNIL) {
    vm_set_top(s, -2);
    return VMAPI_REFNIL;
  }
  int ref = free_link(s, t, FREE_LIST);
  if (ref) {
    set_free_link(s, t, FREE_LIST, free_link(s, t, ref));
  } else {
    int n = ref_count(s, t);
    ref = n + 1 < FIRST_REF ? FIRST_REF : n + 1;
    vm_push_string(s, "n");
    vm_push_number(s, ref);
    vm_raw_set(s, t);
  }
  vm_raw_set_index(s, t, ref);  // pops the value
  return ref;
}

void vm_unref(VmState* s, int table, RegistryRef ref) {
  if (ref < FIRST_REF) return;
  int t = absolute(s, table);
  // A reference that was never handed out, or is already on the free list,
  // is ignored so the list stays a chain of distinct free slots.
  int n = ref_count(s, t);
  if (ref > n) return;
  vm_raw_get_index(s, t, ref);
  int slot_type = vm_type(s, -1);
  vm_set_top(s, -2);
  if (slot_type == VMAPI_TNIL) return;  // a free slot at the end of the chain
  int head = free_link(s, t, FREE_LIST);
  // Free slots hold numbers; only then can the slot already be on the list.
  if (slot_type == VMAPI_TNUMBER)
    for (int r = head, steps = 0; r && steps <= n; r = free_link(s, t, r), ++steps)
      if (r == ref) return;
  set_free_link(s, t, ref, head);
  set_free_link(s, t, FREE_LIST, ref);
}

int vm_new_metatable(VmState* s, const char* type_name) {
  vm_push_string(s, type_name);
  vm_raw_get(s, AUX_REGISTRY);
  if (vm_type(s, -1) != VMAPI_TNIL) return 0;  // already registered: left pushed
  vm_set_top(s, -2);
  vm_new_table(s);
  vm_push_string(s, type_name);
  vm_push_value(s, -2);
  vm_raw_set(s, AUX_REGISTRY);  // registry[name] = mt
  vm_push_value(s, -1);
  vm_push_string(s, type_name);
  vm_raw_set(s, AUX_REGISTRY);  // registry[mt] = name
  return 1;
}

void vm_get_named_metatable(VmState* s, const char* type_name) {
  vm_push_string(s, type_name);
  vm_raw_get(s, AUX_REGISTRY);
}

void* vm_check_udata(VmState* s, int index, const char* type_name) {
  int t = vm_type(s, index);
  if (t != VMAPI_TUSERDATA) return nullptr;
  if (!vm_get_metatable(s, index)) return nullptr;
  vm_raw_get(s, AUX_REGISTRY);  // registry[mt] = its type name
  const char* name = vm_type(s, -1) == VMAPI_TSTRING ? vm_to_string(s, -1) : nullptr;
  bool match = name && std::strcmp(name, type_name) == 0;
  vm_set_top(s, -2);
  return match ? vm_to_userdata(s, index) : nullptr;
}

int vm_get_metafield(VmState* s, int index, const char* field) {
  if (!vm_get_metatable(s, index)) return 0;
  vm_push_string(s, field);
  vm_raw_get(s, -2);
  if (vm_type(s, -1) == VMAPI_TNIL) {
    vm_set_top(s, -3);
    return 0;
  }
  vm_remove(s, -2);
  return 1;
}

int vm_call_meta(VmState* s, int index, const char* field) {
  int obj = absolute(s, index);
  if (!vm_get_metafield(s, obj, field)) return 0;
  vm_push_value(s, obj);
  vm_call(s, 1, 1);
  return 1;
}

int vm_find_string(const char* text, const char* const* list) {
  if (!text || !list) return -1;
  for (int i = 0; list[i]; ++i)
    if (std::strcmp(list[i], text) == 0) return i;
  return -1;
}
