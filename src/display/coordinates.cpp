#include "display/coordinates.h"

#include "core/events/event_hooks.h"
#include "display/output_state.h"
#include "display/special_position.h"

// No clip region is in force without the clip-region commands: the picture's
// size is the extent, from its origin.
int resolve_x_coordinate(int value, int size, int extent, double anchor)
{
  if (extent == 0 && current_bgpic()) extent = current_bgpic()->width;
  return resolve_special_position(value, size, extent, 0, anchor);
}

int resolve_y_coordinate(int value, int size, int extent, double anchor)
{
  if (extent == 0 && current_bgpic()) extent = current_bgpic()->height;
  return resolve_special_position(value, size, extent, 0, anchor);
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
