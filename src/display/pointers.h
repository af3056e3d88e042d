// Mouse-pointer objects (ObjectType POINTER): the images a script makes
// from brushes, sprite frames or the standard pointers, and the commands
// that choose, hide, show and move the pointer of the current display.
//
// A pointer that a display still shows when it is freed (or made again
// under its id) becomes an orphan: id 0, its own address as handle, found
// by no lookup, and freed at the next SetPointer once no display uses it.
#pragma once

#include <cstdint>

#include "core/objects/object_registry.h"

struct VmState;
struct DisplayRecord;
struct PointerHandle;

enum : int32_t { STDPTR_SYSTEM = 0, STDPTR_BUSY = 1, STDPTR_CUSTOM = 2 };

struct PointerRecord {
  ObjectHeader header;  // OBJ_POINTER; header.next links pointer_list
  int32_t width, height;  // the image's size; a standard pointer's is the platform's
  PointerHandle* handle;  // NULL for the standard pointers
  int32_t kind;           // STDPTR_*
  int32_t orphaned;
};

// The list of pointers (the graphics library registers it).
extern ObjectHeader* pointer_list;

// A live (not orphaned) pointer: ERR_FINDPOINTER with the id, ERR_FINDARRAY.
ErrorCode pointer_find(ObjectRef ref, PointerRecord** out);
// Shutdown, after the displays: every pointer, orphans included.
void pointers_free_all(VmState* vm);
// The POINTER row of GetAttribute.
void pointer_attributes_install();

int cmd_create_pointer(VmState* s);
int cmd_free_pointer(VmState* s);
int cmd_set_pointer(VmState* s);
int cmd_show_pointer(VmState* s);
int cmd_hide_pointer(VmState* s);
int cmd_move_pointer(VmState* s);
