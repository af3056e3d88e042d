/*
 * Keeps one process-wide chain of entries, each holding the address of a list's head variable
 * instead of its objects, so a walk sees whatever the lists contain at that moment. Built-in lists
 * are entered without a name and plug-in kinds with one, and that difference decides which entries
 * answer attribute queries and which removal function takes them out. Searches by type, id or
 * handle share one visitor over the registered lists. The helpers at the end work on a single list
 * and need no registration.
 */
#include "core/objects/object_registry.h"

#include <cstring>

#include "core/error/error.h"
#include "base/mem.h"
#include "core/vm/vm.h"

namespace {

// Indexed by ObjectType, so the order must follow the enum: the three "X" after "DIRECTORY" hold
// 46 to 48, and the last one holds 58.
const char* const kTypeNames[OBJ_BUILTIN_COUNT] = {
    "", "BGPIC", "SAMPLE", "BRUSH", "ANIM", "SNDMODULE", "KEYDOWN", "NOOBJECT", "TEXTOBJECT",
    "TEXTOUT", "UNDO", "PRINT", "BRUSHPART", "BGPICPART", "BOX", "CIRCLE", "ELLIPSE", "LINE",
    "PLOT", "MAINWINDOW", "ANIMDISK", "DISPLAY", "LAYER", "HIDEBRUSH", "INSERTBRUSH",
    "HIDELAYER", "REMOVELAYER", "POLYGON", "MASK", "NEXTFRAME", "ALPHACHANNEL", "ARC", "SPRITE",
    "MUSIC", "NEXTFRAME2", "CLIPREGION", "POINTER", "ASYNCDRAW", "DOUBLEBUFFER", "MEMORY",
    "EVENTHANDLER", "INTERVAL", "TIMEOUT", "FONT", "FILE", "DIRECTORY", "X", "X", "X",
    "VECTORPATH", "VIDEO", "MOVELIST", "ANIMSTREAM", "TIMER", "CLIENT", "SERVER", "UDPOBJECT",
    "MENU", "X"};

ObjectTypeEntry* g_first = nullptr;
int g_next_plugin_number = OBJ_BUILTIN_COUNT;

ErrorCode append(ObjectHeader** head, const char* name, ObjectAttributeCallback attribute,
                 int number, uint32_t code_kind)
{
  // Zeroed memory leaves next NULL, which ends the chain, and name NULL, which marks a built-in
  // list.
  auto* e = static_cast<ObjectTypeEntry*>(mem_alloc(sizeof(ObjectTypeEntry), 1));
  if (!e) return ERR_MEM;
  if (name) {
    size_t n = std::strlen(name);
    e->name = static_cast<char*>(mem_alloc(n + 1, 1));
    if (!e->name) {
      mem_free(e);
      return ERR_MEM;
    }
    // Copies n bytes without the terminator; the zeroed extra byte supplies it.
    std::memcpy(e->name, name, n);
  }
  e->number = number;
  e->code_kind = code_kind;
  e->attribute = attribute;
  e->list_head = head;
  ObjectTypeEntry** tail = &g_first;
  while (*tail) tail = &(*tail)->next;
  *tail = e;
  return ERR_NONE;
}

// Reads o->next after f returns, so f must not free or unlink the object it is given.
template <typename F>
void for_each_object(F f)
{
  for (ObjectTypeEntry* e = g_first; e; e = e->next)
    if (e->list_head)
      for (ObjectHeader* o = *e->list_head; o; o = o->next) f(o);
}

}  // namespace

const char* object_type_name(int type)
{
  return type >= 0 && type < OBJ_BUILTIN_COUNT ? kTypeNames[type] : nullptr;
}

ErrorCode register_object_list(ObjectHeader** list_head)
{
  return append(list_head, nullptr, nullptr, 0, 0);
}

ErrorCode register_plugin_object_type(ObjectHeader** list_head, const char* name,
                                      ObjectAttributeCallback attribute, int* out_number,
                                      uint32_t code_kind)
{
  // A missing name becomes "" because NULL would make the entry count as built-in. The number is
  // used up only after success, so a failed call leaves it for the next kind.
  ErrorCode code = append(list_head, name ? name : "", attribute, g_next_plugin_number, code_kind);
  if (code) return code;
  if (out_number) *out_number = g_next_plugin_number;
  g_next_plugin_number++;
  return ERR_NONE;
}

void unregister_object_list(ObjectHeader** list_head)
{
  for (ObjectTypeEntry** p = &g_first; *p; p = &(*p)->next) {
    // The name test keeps a plug-in entry even when it has the same list head.
    if ((*p)->list_head == list_head && !(*p)->name) {
      ObjectTypeEntry* e = *p;
      *p = e->next;
      mem_free(e);
      return;
    }
  }
}

int obj_plugin_type_count() { return g_next_plugin_number - OBJ_BUILTIN_COUNT; }

ErrorCode obj_type_get_attribute(VmState* s, int type, int attribute, void* out)
{
  for (ObjectTypeEntry* e = g_first; e; e = e->next)
    if (e->name && e->number == type && e->attribute) return e->attribute(s, attribute, out);
  return ERR_WRONGUSAGE;
}

int obj_count_of_type(int type)
{
  int count = 0;
  for_each_object([&](ObjectHeader* o) {
    if (static_cast<int>(o->type) == type) count++;
  });
  return count;
}

int obj_push_ids_of_type(VmState* s, int type)
{
  int count = 0;
  for_each_object([&](ObjectHeader* o) {
    if (static_cast<int>(o->type) != type) return;
    if (o->ref.handle)
      vm_push_light_userdata(s, o->ref.handle);
    else
      vm_push_number(s, o->ref.id);
    // The id is on the top, so the table lies at -2. Objects with ids 5 and 9 give t[0] = 5 and
    // t[1] = 9.
    vm_raw_set_index(s, -2, count);
    count++;
  });
  return count;
}

int obj_type_of_handle(const void* p)
{
  if (!p) return -1;
  int type = -1;
  for_each_object([&](ObjectHeader* o) {
    // The visitor cannot stop early; testing type < 0 keeps the first match.
    if (type < 0 && o->ref.handle == p) type = static_cast<int>(o->type);
  });
  return type;
}

ObjectHeader* obj_find(int type, ObjectRef ref)
{
  ObjectHeader* found = nullptr;
  for_each_object([&](ObjectHeader* o) {
    if (!found && static_cast<int>(o->type) == type && object_ref_equal(o->ref, ref)) found = o;
  });
  return found;
}

const ObjectTypeEntry* obj_registry_first() { return g_first; }

void obj_registry_free()
{
  while (g_first) {
    ObjectTypeEntry* e = g_first;
    g_first = e->next;
    mem_free(e->name);
    mem_free(e);
  }
  g_next_plugin_number = OBJ_BUILTIN_COUNT;
}

void obj_plugin_types_free()
{
  for (ObjectTypeEntry** link = &g_first; *link;) {
    ObjectTypeEntry* e = *link;
    if (!e->name) {
      // Moves on only past kept entries; after a removal the same link already points at the next
      // candidate.
      link = &e->next;
      continue;
    }
    *link = e->next;
    mem_free(e->name);
    mem_free(e);
  }
  // The entries that remain are unnamed and carry number 0, so numbering can restart at 59 without
  // a clash.
  g_next_plugin_number = OBJ_BUILTIN_COUNT;
}

void object_list_append(ObjectHeader** head, ObjectHeader* node)
{
  while (*head) head = &(*head)->next;
  // The node must not be in the list already: appending the tail a second time would link it to
  // itself.
  node->next = nullptr;
  *head = node;
}

void object_list_unlink(ObjectHeader** head, ObjectHeader* node)
{
  for (; *head; head = &(*head)->next) {
    if (*head == node) {
      *head = node->next;
      break;
    }
  }
  // Runs even when the node was not found, so passing the wrong head cuts short the list that
  // really holds it.
  node->next = nullptr;
}

ObjectHeader* object_list_find(ObjectHeader* head, ObjectRef ref)
{
  for (; head; head = head->next)
    if (object_ref_equal(head->ref, ref)) return head;
  return nullptr;
}

bool object_list_contains(const ObjectHeader* head, const void* record)
{
  for (; head; head = head->next)
    if (head == record) return true;
  return false;
}

ErrorCode object_not_found(ObjectRef ref, ErrorCode not_found)
{
  if (ref.handle) return ERR_FINDARRAY;
  set_error_arg_index(ref.id);
  return not_found;
}
