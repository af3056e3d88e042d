// The object registry: every script object starts with an ObjectHeader and
// lives in the singly linked list of its kind. Libraries register the heads
// of their lists, so generic code can walk every object without knowing its
// kind; plug-ins register kinds of their own, numbered from 59 upwards.
#pragma once

#include <cstdint>

#include "base/error_codes.h"
#include "pantomime/vm_api.h"

struct VmState;
struct ObjectDataEntry;

// Object kinds and drawing operations, shared with the script constants.
enum ObjectType : int {
  OBJ_NONE = 0, OBJ_BGPIC = 1, OBJ_SAMPLE = 2, OBJ_BRUSH = 3, OBJ_ANIM = 4, OBJ_SNDMODULE = 5,
  OBJ_KEYDOWN = 6, OBJ_NOOBJECT = 7, OBJ_TEXTOBJECT = 8, OBJ_TEXTOUT = 9, OBJ_UNDO = 10,
  OBJ_PRINT = 11, OBJ_BRUSHPART = 12, OBJ_BGPICPART = 13, OBJ_BOX = 14, OBJ_CIRCLE = 15,
  OBJ_ELLIPSE = 16, OBJ_LINE = 17, OBJ_PLOT = 18, OBJ_MAINWINDOW = 19, OBJ_ANIMDISK = 20,
  OBJ_DISPLAY = 21, OBJ_LAYER = 22, OBJ_HIDEBRUSH = 23, OBJ_INSERTBRUSH = 24, OBJ_HIDELAYER = 25,
  OBJ_REMOVELAYER = 26, OBJ_POLYGON = 27, OBJ_MASK = 28, OBJ_NEXTFRAME = 29,
  OBJ_ALPHACHANNEL = 30, OBJ_ARC = 31, OBJ_SPRITE = 32, OBJ_MUSIC = 33, OBJ_NEXTFRAME2 = 34,
  OBJ_CLIPREGION = 35, OBJ_POINTER = 36, OBJ_ASYNCDRAW = 37, OBJ_DOUBLEBUFFER = 38,
  OBJ_MEMORY = 39, OBJ_EVENTHANDLER = 40, OBJ_INTERVAL = 41, OBJ_TIMEOUT = 42, OBJ_FONT = 43,
  OBJ_FILE = 44, OBJ_DIRECTORY = 45, OBJ_VECTORPATH = 49, OBJ_VIDEO = 50, OBJ_MOVELIST = 51,
  OBJ_ANIMSTREAM = 52, OBJ_TIMER = 53, OBJ_CLIENT = 54, OBJ_SERVER = 55, OBJ_UDPOBJECT = 56,
  OBJ_MENU = 57,
  OBJ_BUILTIN_COUNT = 59,  // the first number of a plug-in kind
};

// The name of a built-in kind as messages print it ("" for 0, "X" for the
// unused numbers); NULL outside 0..58.
const char* object_type_name(int type);

// At the start of every object record, in this order.
struct ObjectHeader {
  uint32_t type;
  ObjectRef ref;
  ObjectDataEntry* data;
  ObjectHeader* next;
};

// The attribute callback of a plug-in kind.
using ObjectAttributeCallback = ErrorCode (*)(VmState* s, int attribute, void* out);

struct ObjectTypeEntry {
  ObjectTypeEntry* next;
  char* name;  // NULL for built-in kinds
  int32_t number;  // plug-in kinds only
  uint32_t code_kind;
  ObjectAttributeCallback attribute;
  ObjectHeader** list_head;
};

ErrorCode register_object_list(ObjectHeader** list_head);
ErrorCode register_plugin_object_type(ObjectHeader** list_head, const char* name,
                                      ObjectAttributeCallback attribute, int* out_number,
                                      uint32_t code_kind);
// Removes the entry of a list head (a library that closes).
void unregister_object_list(ObjectHeader** list_head);
int obj_plugin_type_count();
ErrorCode obj_type_get_attribute(VmState* s, int type, int attribute, void* out);
int obj_count_of_type(int type);
// Sets t[0], t[1], ... of the table on the top to the ids of that type.
int obj_push_ids_of_type(VmState* s, int type);
// ObjectType of the object whose automatic handle is p; -1 when none or NULL.
int obj_type_of_handle(const void* p);
ObjectHeader* obj_find(int type, ObjectRef ref);
const ObjectTypeEntry* obj_registry_first();
// Frees every entry (shutdown, tests).
void obj_registry_free();
// Frees the kinds plug-ins registered (shutdown, before they are unloaded).
void obj_plugin_types_free();

// ObjectLookupFlags: the find functions of the kinds that layers can show
// (brushes, clip regions ...) share these; a kind may add its own above 4.
constexpr int LOOKUP_MODIFY = 1;   // locked: ERR_LOCKEDOBJ; layers that show it get a private copy
constexpr int LOOKUP_ORPHANS = 2;  // accept an object freed while shown
constexpr int LOOKUP_NO_COPY = 4;  // with LOOKUP_MODIFY: no private copy for the layers

// Object references compare both fields.
inline bool object_ref_equal(ObjectRef a, ObjectRef b) { return a.id == b.id && a.handle == b.handle; }
// The list of one kind: append at the tail, take a record out, find one by
// both parts of its reference (NULL when none), and whether a record is
// still listed (it is only compared, so a freed one may be asked about).
void object_list_append(ObjectHeader** head, ObjectHeader* node);
void object_list_unlink(ObjectHeader** head, ObjectHeader* node);
ObjectHeader* object_list_find(ObjectHeader* head, ObjectRef ref);
bool object_list_contains(const ObjectHeader* head, const void* record);

// The lookup failure of every kind: ERR_FINDARRAY for an automatic handle,
// else not_found with the number stored for the message's "%d".
ErrorCode object_not_found(ObjectRef ref, ErrorCode not_found);
