/*
 * Opens the declared windows at start-up and settles which display drawing goes to.
 * displays_open_at_startup walks the display list and asks the first window that opens to realize
 * the waiting objects; when none opens, it does that step itself. Only then is a current display
 * chosen and are the brushes realized. The latest desktop grab stays in one shared bitmap until
 * the next grab or desktop_bitmap_free.
 */
#include "display/display_startup.h"

#include "core/error/error.h"
#include "core/runtime/runtime_tags.h"
#include "display/display_client.h"
#include "display/display_create.h"
#include "display/display_dispatch.h"
#include "display/display_list.h"
#include "display/display_record.h"
#include "display/display_mode_switch.h"
#include "pixel/bitmap/bitmap_blit.h"
#include "platform/console.h"

namespace {

constexpr int MSG_AND_ACTION = 372;  // "And Action!"

BitmapHandle* g_desktop = nullptr;

bool opens_at_startup(const DisplayRecord* d)
{
  return d->ev.window_state == DISPSTATE_CLOSED && !(d->style & DSTYLE_HIDDEN) && !d->is_backfill;
}

DisplayRecord* startup_current()
{
  for (DisplayRecord* d = display_first(); d; d = display_next(d))
    if ((d->style & DSTYLE_ACTIVE) && !(d->style & DSTYLE_HIDDEN) && !d->is_backfill) return d;
  DisplayRecord* one = nullptr;
  // An error here only means that display 1 cannot be had, so it is dropped and the list is
  // searched instead.
  if (display_find(ObjectRef{1, nullptr}, &one) == ERR_NONE) return one;
  for (DisplayRecord* d = display_first(); d; d = display_next(d))
    if (!d->is_backfill) return d;
  return nullptr;
}

}  // namespace

ErrorCode desktop_grab(DisplayRecord* d)
{
  MonitorRect m{};
  if (ErrorCode code = display_monitor_rect(d, &m)) return code;
  BitmapHandle* grabbed = nullptr;
  if (ErrorCode code = display_grab_screen(d, m.x, m.y, m.width, m.height, &grabbed)) return code;
  // The old grab goes only once the new one exists, so a failed grab leaves g_desktop as it was.
  bitmap_free(g_desktop);
  g_desktop = grabbed;
  return ERR_NONE;
}

void desktop_show(DisplayRecord* d)
{
  BgPicRecord* p = d->output.bgpic;
  if (!p || !p->cur_bitmap) return;
  if (ErrorCode code = desktop_grab(d)) {
    debug_print("ERROR! CANNOT READ THE DESKTOP OF MONITOR %d (ERROR %d)\n", d->monitor + 1, code);
    bitmap_fill_rect(p->cur_bitmap, 0, 0, p->cur_width, p->cur_height, 0);
    return;
  }
  bitmap_blit(g_desktop, 0, 0, p->cur_bitmap, 0, 0, p->cur_width, p->cur_height);
}

void desktop_bitmap_free()
{
  bitmap_free(g_desktop);
  g_desktop = nullptr;
}

ErrorCode startup_realize_objects(VmState* vm, DisplayRecord*)
{
  const DisplayClient& c = display_client();
  if (c.realize_startup) {
    if (ErrorCode code = c.realize_startup(vm)) return code;
  }
  print_done();
  if (!runtime_quiet()) {
    const char* text = message_text(MSG_AND_ACTION);
    console_printf("%s\n", text ? text : "And Action!");
  }
  // Set after the check above has read it; set any earlier, the message would be suppressed in
  // every run.
  runtime_set_attr(vm, RTTAG_QUIET, 1);
  // Runs after the realize step because desktop_show does nothing for a picture that has no bitmap
  // yet.
  for (DisplayRecord* d = display_first(); d; d = display_next(d))
    if (d->mode.desktop) desktop_show(d);
  for (DisplayRecord* d = display_first(); d; d = display_next(d)) {
    if (ErrorCode code = display_prepare_buffers(vm, d)) return code;
  }
  return ERR_NONE;
}

ErrorCode displays_open_at_startup(VmState* vm, int quiet)
{
  console_status(message_text(MSG_PREPARING_DISPLAY), nullptr, 1);
  bool first = true;
  for (DisplayRecord* d = display_first(); d; d = display_next(d)) {
    if (!opens_at_startup(d)) continue;
    d->ev.active = (d->style & DSTYLE_ACTIVE) != 0;
    if (ErrorCode code = display_open_window(vm, d, first ? DOPEN_REALIZE : 0)) return code;
    first = false;
  }
  // Still true when no display opened, for instance when all are hidden; the objects must be
  // realized all the same.
  if (first) {
    if (ErrorCode code = startup_realize_objects(vm, display_first())) return code;
  }
  DisplayRecord* current = startup_current();
  if (!current) return ERR_NONE;
  if ((current->style & DSTYLE_ACTIVE) && current->ev.window_state != DISPSTATE_CLOSED) display_activate(current, 1);
  display_set_current(current);
  OutputState& o = current->output;
  // While a double buffer with a picture of its own is active, that picture is the current one.
  o.current_bgpic = o.dbuf_active && o.dbuf_bgpic ? o.dbuf_bgpic : o.bgpic;
  const DisplayClient& c = display_client();
  return c.realize_brushes ? c.realize_brushes(vm, quiet) : ERR_NONE;
}
