// Named script values that any object can carry. Entries keep insertion
// order; names compare without regard to case in the current text mode.
#pragma once

#include "base/error_codes.h"
#include "pantomime/vm_api.h"

struct VmState;

struct ObjectDataEntry {
  ObjectDataEntry* next;
  char* name;  // the text stored right behind the entry
  RegistryRef value;
};

// Stores the value at index under name (an existing entry of that name is reused).
ErrorCode objdata_set(VmState* s, const char* name, int index, ObjectDataEntry** list);
ObjectDataEntry* objdata_find(ObjectDataEntry* list, const char* name);
// 1 when an entry was removed, 0 when none had that name.
int objdata_remove(VmState* s, ObjectDataEntry** list, const char* name);
void objdata_free_all(VmState* s, ObjectDataEntry** list);
// A new list in the same order with new references to the same values.
ErrorCode objdata_copy(VmState* s, ObjectDataEntry* list, ObjectDataEntry** out);
// Pushes the value of an entry.
void objdata_push(VmState* s, const ObjectDataEntry* entry);
