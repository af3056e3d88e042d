/*
 * Keeps the displays in one linked list and remembers which of them is current. display_link and
 * display_unlink change the chain under the display-state lock and tell the event system after
 * releasing it. A change of the current display goes through display_set_current, so the event
 * system and the drawing output follow it. display_select puts the ending of the old output and
 * the activation of the new window in front of that step.
 */
#include "display/display_list.h"

#include <mutex>

#include "base/error_text.h"
#include "core/events/event_display.h"
#include "display/display_client.h"
#include "display/display_dispatch.h"
#include "display/display_record.h"
#include "display/output_state.h"

ObjectHeader* display_list = nullptr;

namespace {
DisplayRecord* g_current = nullptr;
}

// This cast and the one in display_next hold as long as header is the first member of
// DisplayRecord.
DisplayRecord* display_first() { return reinterpret_cast<DisplayRecord*>(display_list); }

DisplayRecord* display_next(const DisplayRecord* d) { return reinterpret_cast<DisplayRecord*>(d->header.next); }

DisplayRecord* display_current() { return g_current; }

ErrorCode display_current_required(DisplayRecord** out)
{
  *out = g_current;
  if (g_current) return ERR_NONE;
  set_error_arg_index(0);
  return ERR_FINDDISPLAY;
}

void display_set_current(DisplayRecord* d)
{
  g_current = d;
  event_display_set_current(d ? &d->ev : nullptr);
  output_set_current(d ? &d->output : nullptr);
}

ErrorCode display_find(ObjectRef ref, DisplayRecord** out)
{
  *out = reinterpret_cast<DisplayRecord*>(object_list_find(display_list, ref));
  return *out ? ERR_NONE : object_not_found(ref, ERR_FINDDISPLAY);
}

DisplayRecord* display_from_handle(const void* window)
{
  if (!window) return nullptr;
  for (DisplayRecord* d = display_first(); d; d = display_next(d))
    if (d->ev.window == window || d->ev.handle == window) return d;
  return nullptr;
}

DisplayRecord* display_of(const EventDisplay* ev) { return ev ? static_cast<DisplayRecord*>(ev->owner) : nullptr; }

void display_link(DisplayRecord* d, ObjectRef ref)
{
  d->header.type = OBJ_DISPLAY;
  // A request with handle 1 becomes {0, d}, while {5, NULL} stays as it is.
  d->header.ref = ref.handle ? ObjectRef{0, d} : ref;
  d->ev.ref = d->header.ref;
  d->ev.owner = d;
  {
    std::lock_guard<std::mutex> hold(display_state_lock());
    object_list_append(&display_list, &d->header);
  }
  event_display_register(&d->ev);
}

void display_unlink(DisplayRecord* d)
{
  {
    std::lock_guard<std::mutex> hold(display_state_lock());
    object_list_unlink(&display_list, &d->header);
  }
  event_display_unregister(&d->ev);
  // Without this the current display, its events and its output would still point at a record
  // about to be freed.
  if (g_current == d) display_set_current(nullptr);
}

ErrorCode display_select(VmState* vm, DisplayRecord* d, int no_activate)
{
  if (g_current != d) {
    DisplayRecord* old = g_current;
    // An output device of another kind than OBJ_DISPLAY means that drawing was redirected. Ending
    // that may fail, so it comes before any change and the old display stays current.
    if (old && !old->output.dbuf_active && old->output.device.kind != OBJ_DISPLAY && display_client().end_select) {
      if (ErrorCode code = display_client().end_select(vm, old)) return code;
    }
    if (!no_activate && d->ev.window_state != DISPSTATE_CLOSED) display_activate(d, 1);
    display_set_current(d);
    OutputState& o = d->output;
    o.current_bgpic = o.dbuf_active && o.dbuf_bgpic ? o.dbuf_bgpic : o.bgpic;
  }
  return ERR_NONE;
}
