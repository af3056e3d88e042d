/*
 * Passes the frame wait on to the current display, if there is one.
 */
#include "display/vwait.h"

#include "display/display_dispatch.h"
#include "display/display_list.h"

void vwait_current_display(VmState* vm, int flags)
{
  if (DisplayRecord* d = display_current()) display_wait_vblank(vm, d, flags);
}
