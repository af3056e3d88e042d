// The list of displays in creation order and the current display.
//
// The list is the object list of kind DISPLAY (header.next); linking and
// unlinking hold the display-state lock, since the main thread walks the
// displays while it pumps messages. Each display's EventDisplay is also
// registered with the event system, outside that lock (the event system
// takes the same, non-re-entrant lock).
#pragma once

#include "base/error_codes.h"
#include "core/objects/object_registry.h"

struct VmState;
struct DisplayRecord;
struct EventDisplay;

extern ObjectHeader* display_list;

DisplayRecord* display_first();
DisplayRecord* display_next(const DisplayRecord* d);

// The display drawing commands use; NULL before start-up made one, and
// after shutdown freed them.
DisplayRecord* display_current();
// The same for the commands that work on the current display:
// ERR_FINDDISPLAY (with 0 for the message) when there is none.
ErrorCode display_current_required(DisplayRecord** out);
// The one setter of the current display: the event system's current display
// and the current drawing output follow (NULL: none, the windowless output).
void display_set_current(DisplayRecord* d);

// Finds a display by its reference: ERR_FINDARRAY for an automatic handle
// that is not listed, else ERR_FINDDISPLAY with the id for the message.
ErrorCode display_find(ObjectRef ref, DisplayRecord** out);
// The display whose window is the given (non-NULL) DisplayWindow or handle.
DisplayRecord* display_from_handle(const void* window);
// The display an EventDisplay belongs to (NULL for one of no display).
DisplayRecord* display_of(const EventDisplay* ev);

// Appends a new record, giving it its reference: an automatic request gets
// the record's own address as handle.
void display_link(DisplayRecord* d, ObjectRef ref);
void display_unlink(DisplayRecord* d);

// `display_select`: ends the current display's Select* output unless it
// double-buffers, activates d's open window unless no_activate, makes d
// current; drawing goes to its double buffer while it double-buffers.
ErrorCode display_select(VmState* vm, DisplayRecord* d, int no_activate);
