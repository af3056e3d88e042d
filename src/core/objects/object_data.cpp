/*
 * Keeps named script values in a linked list whose entries hold registry references, not the
 * values themselves. Setting a name swaps the reference in its entry or appends a new entry, and
 * pushing reads the value back through the reference. Removing or freeing entries gives the
 * references back, so this needs the state they were taken in.
 */
#include "core/objects/object_data.h"

#include <cstring>

#include "core/auxlib/auxlib.h"
#include "base/mem.h"
#include "base/text_encoding.h"

namespace {

// Fixes a relative index before later pushes shift it: with 5 values on the stack, -1 becomes 5
// and -2 becomes 4. Positive indices, and those at or below AUX_REGISTRY, pass unchanged.
int absolute(VmState* s, int index)
{
  return (index < 0 && index > AUX_REGISTRY) ? vm_get_top(s) + index + 1 : index;
}

// One block: the entry, then its name (25 bytes of room beyond the name, zeroed).
ObjectDataEntry* new_entry(const char* name)
{
  size_t n = std::strlen(name);
  auto* e = static_cast<ObjectDataEntry*>(mem_alloc(sizeof(ObjectDataEntry) + n + 25, 1));
  if (!e) return nullptr;
  e->name = reinterpret_cast<char*>(e + 1);
  // Copies no terminator; the zeroed room after the name supplies it.
  std::memcpy(e->name, name, n);
  e->value = VMAPI_REFNIL;
  return e;
}

void append(ObjectDataEntry** list, ObjectDataEntry* e)
{
  while (*list) list = &(*list)->next;
  *list = e;
}

}  // namespace

ErrorCode objdata_set(VmState* s, const char* name, int index, ObjectDataEntry** list)
{
  index = absolute(s, index);
  // The new reference first: when taking it runs out of memory (the machine
  // unwinds), the list and its entries are as they were.
  vm_push_value(s, index);
  RegistryRef fresh = vm_ref(s, AUX_REGISTRY);
  ObjectDataEntry* e = objdata_find(*list, name);
  if (!e) {
    e = new_entry(name);
    if (!e) {
      // No entry took the fresh reference, so it would otherwise stay in the registry.
      vm_unref(s, AUX_REGISTRY, fresh);
      return ERR_MEM;
    }
    append(list, e);
  }
  RegistryRef old = e->value;
  e->value = fresh;
  vm_unref(s, AUX_REGISTRY, old);
  return ERR_NONE;
}

ObjectDataEntry* objdata_find(ObjectDataEntry* list, const char* name)
{
  for (; list; list = list->next)
    if (text_compare_nocase(list->name, name) == 0) return list;
  return nullptr;
}

int objdata_remove(VmState* s, ObjectDataEntry** list, const char* name)
{
  // Walks the links rather than the entries, so removing the head needs no special case.
  for (; *list; list = &(*list)->next) {
    if (text_compare_nocase((*list)->name, name) == 0) {
      ObjectDataEntry* e = *list;
      *list = e->next;
      vm_unref(s, AUX_REGISTRY, e->value);
      mem_free(e);
      return 1;
    }
  }
  return 0;
}

void objdata_free_all(VmState* s, ObjectDataEntry** list)
{
  while (*list) {
    ObjectDataEntry* e = *list;
    *list = e->next;
    // Without a state only the memory is freed.
    if (s) vm_unref(s, AUX_REGISTRY, e->value);
    mem_free(e);
  }
}

ErrorCode objdata_copy(VmState* s, ObjectDataEntry* list, ObjectDataEntry** out)
{
  ObjectDataEntry* copy = nullptr;
  ObjectDataEntry** tail = &copy;
  for (; list; list = list->next) {
    ObjectDataEntry* e = new_entry(list->name);
    if (!e) {
      objdata_free_all(s, &copy);
      *out = nullptr;
      return ERR_MEM;
    }
    objdata_push(s, list);
    // The copy takes its own reference to the same value, so freeing either list leaves the other
    // usable.
    e->value = vm_ref(s, AUX_REGISTRY);
    *tail = e;
    tail = &e->next;
  }
  *out = copy;
  return ERR_NONE;
}

void objdata_push(VmState* s, const ObjectDataEntry* entry)
{
  if (entry->value == VMAPI_REFNIL || entry->value == VMAPI_NOREF)
    vm_push_nil(s);
  else
    vm_raw_get_index(s, AUX_REGISTRY, entry->value);
}
