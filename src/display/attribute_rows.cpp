// The GetAttribute rows of the kinds that live below the display floor:
// memory blocks, event handlers, intervals, timeouts, files, directories,
// and the kinds that answer only ATTRCOUNT.
#include "display/attribute_rows.h"

#include "base/error_codes.h"
#include "base/text_encoding.h"
#include "core/args/command_args.h"
#include "core/auxlib/auxlib.h"
#include "core/error/error.h"
#include "core/events/event_display.h"
#include "core/events/event_library.h"
#include "core/events/timed_callbacks.h"
#include "core/events/user_events.h"
#include "core/files/file_handle.h"
#include "core/objects/object_registry.h"
#include "core/vm/vm.h"
#include "display/attribute_codes.h"
#include "display/attribute_query.h"
#include "stdlib/dos/dos_files.h"
#include "stdlib/memblock/memblock.h"

namespace {

// The object reference is argument 2 of GetAttribute, which the rows read themselves because the
// command passes on only the attribute.
ObjectRef arg_ref(VmState* s)
{
  ObjectRef ref;
  arg_check_object_ref(&ref, s, 2);
  return ref;
}

int push_string(VmState* s, const char* text)
{
  vm_push_string(s, text);
  return 1;
}

// A handler's function or user data: the registry's value, 0 for none.
int push_registered(VmState* s, RegistryRef ref)
{
  // Any negative reference means none. event_handler_row passes -1 for a missing slot, so an
  // absent slot and an empty one give the same answer.
  if (ref < 0) return attribute_number(s, 0);
  vm_raw_get_index(s, AUX_REGISTRY, ref);
  return 1;
}

int memory_row(VmState* s, int attr)
{
  MemoryBlock* b = nullptr;
  if (ErrorCode code = memblock_find(arg_ref(s), &b)) return code;
  // The size is pushed as a double, which holds whole numbers exactly up to 2^53.
  return attr == ATTR_SIZE ? attribute_number(s, static_cast<double>(memblock_size(b))) : ERR_UNKNOWNATTR;
}

// The slot of an event name: the current display's, the global ones, then
// the types plug-ins registered. NULL for a name none of them has.
const HandlerSlot* handler_slot(const char* name, bool* known)
{
  *known = true;
  EventDisplay* d = event_display_current();
  // A display event's name counts as known even without a current display: the NULL slot then
  // makes the query answer 0 instead of ERR_UNKNOWNTAG. As these names are compared first, a
  // plug-in type of the same name would not be reached.
  for (int i = 0; i < DISPLAY_HANDLER_COUNT; i++)
    if (text_compare_nocase(name, kDisplayHandlerNames[i]) == 0) return d ? &d->handlers[i] : nullptr;
  const HandlerSlot* global = event_global_slots();
  for (int i = 0; i < GLOBAL_HANDLER_COUNT; i++)
    if (text_compare_nocase(name, kGlobalHandlerNames[i]) == 0) return &global[i];
  for (UserEventType* t = user_event_first(); t; t = t->next)
    if (text_compare_nocase(name, t->name) == 0) return &t->slot;
  *known = false;
  return nullptr;
}

// Here argument 2 is an event name, compared without regard to case, and not an object reference
// as in the other rows.
int event_handler_row(VmState* s, int attr)
{
  const char* name = arg_check_string(s, 2, nullptr);
  bool known = false;
  const HandlerSlot* slot = handler_slot(name, &known);
  if (!known) {
    // Stored before the return so that the error can name the unknown event.
    set_error_arg_string(name);
    return ERR_UNKNOWNTAG;
  }
  switch (attr) {
    case ATTR_FUNCTION: return push_registered(s, slot ? slot->function : -1);
    case ATTR_USERDATA: return push_registered(s, slot ? slot->userdata : -1);
    default: return ERR_UNKNOWNATTR;
  }
}

// Shared by intervals and timeouts, which differ only in the find function that resolves the
// reference. The handler and user data are registry references, so they go through
// push_registered.
int timed_row(VmState* s, int attr, ErrorCode (*find)(ObjectRef, TimedCallback**))
{
  TimedCallback* t = nullptr;
  if (ErrorCode code = find(arg_ref(s), &t)) return code;
  switch (attr) {
    case ATTR_DURATION: return attribute_number(s, t->period);
    case ATTR_FUNCTION: return push_registered(s, t->handler);
    case ATTR_USERDATA: return push_registered(s, t->userdata);
    default: return ERR_UNKNOWNATTR;
  }
}

int interval_row(VmState* s, int attr) { return timed_row(s, attr, interval_find); }
int timeout_row(VmState* s, int attr) { return timed_row(s, attr, timeout_find); }

int file_row(VmState* s, int attr)
{
  DosFile* f = nullptr;
  if (ErrorCode code = dos_file_find(arg_ref(s), &f)) return code;
  switch (attr) {
    case ATTR_MODE: return attribute_number(s, f->mode);
    case ATTR_ADAPTER: {
      const char* name = vfs_adapter_name(f->file);
      // A NULL adapter name becomes "inbuilt", so the script receives a string either way.
      return push_string(s, name ? name : "inbuilt");
    }
    default: return ERR_UNKNOWNATTR;
  }
}

int directory_row(VmState* s, int attr)
{
  // Stays NULL unless the lookup stores a name, and NULL is again answered as "inbuilt".
  const char* adapter = nullptr;
  if (ErrorCode code = dos_directory_adapter(arg_ref(s), &adapter)) return code;
  return attr == ATTR_ADAPTER ? push_string(s, adapter ? adapter : "inbuilt") : ERR_UNKNOWNATTR;
}

// ATTRCOUNT is answered before any row: these kinds have nothing else.
int count_only_row(VmState*, int) { return ERR_UNKNOWNATTR; }

}  // namespace

void attribute_rows_install()
{
  attribute_row_add(OBJ_MEMORY, memory_row);
  attribute_row_add(OBJ_EVENTHANDLER, event_handler_row);
  attribute_row_add(OBJ_INTERVAL, interval_row);
  attribute_row_add(OBJ_TIMEOUT, timeout_row);
  attribute_row_add(OBJ_FILE, file_row);
  attribute_row_add(OBJ_DIRECTORY, directory_row);
  attribute_row_add(OBJ_VECTORPATH, count_only_row);
  // Covers each type number from OBJ_MOVELIST to OBJ_MENU, both included. Since attribute_row_add
  // replaces what is there, a kind in this range that has a row of its own must add it after this
  // function has run, or its attributes become unknown.
  for (int type = OBJ_MOVELIST; type <= OBJ_MENU; type++) attribute_row_add(type, count_only_row);
}
