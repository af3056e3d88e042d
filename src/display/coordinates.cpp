#include "display/coordinates.h"

#include "core/events/event_hooks.h"
#include "display/clip_region.h"
#include "display/output_state.h"
#include "display/special_position.h"

// Extent 0: the clip region in force on the current picture is the span
// (its width from its x), else the whole picture from its origin.
int resolve_x_coordinate(int value, int size, int extent, double anchor)
{
  int origin = 0;
  if (const BgPicRecord* p = current_bgpic(); extent == 0 && p) {
    extent = p->clip_region ? p->clip_region->width : p->width;
    origin = p->clip_region ? p->clip_region->x : 0;
  }
  return resolve_special_position(value, size, extent, origin, anchor);
}

int resolve_y_coordinate(int value, int size, int extent, double anchor)
{
  int origin = 0;
  if (const BgPicRecord* p = current_bgpic(); extent == 0 && p) {
    extent = p->clip_region ? p->clip_region->height : p->height;
    origin = p->clip_region ? p->clip_region->y : 0;
  }
  return resolve_special_position(value, size, extent, origin, anchor);
}

namespace {

int hook_x(VmState*, int x, int picture_width, int object_width)
{
  return resolve_special_position(x, object_width, picture_width, 0, 0);
}
int hook_y(VmState*, int y, int picture_height, int object_height)
{
  return resolve_special_position(y, object_height, picture_height, 0, 0);
}

}  // namespace

void coordinates_install_event_hooks()
{
  EventHooks& h = event_hooks();
  h.resolve_x = hook_x;
  h.resolve_y = hook_y;
}
