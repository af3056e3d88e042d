// The text cursor of the current output with its margins, and the current
// display's tab stops.
#include <algorithm>

#include "core/args/command_args.h"
#include "core/vm/vm.h"
#include "display/display_list.h"
#include "display/display_record.h"
#include "display/output_state.h"
#include "text/layout/text_job.h"
#include "text/text_commands.h"

int cmd_locate(VmState* s)
{
  arg_check_count(s, 2, 2, 0, 0);
  int x = arg_check_int(s, 1);
  const int y = arg_check_int(s, 2);
  // Tested before the output is touched, so a refused call leaves the cursor where it was.
  if (text_cursor_is_constant(x, y)) return ERR_NOCOORDCST;
  OutputState* o = output_current();
  // An x outside the margins goes to the left one and is not clamped to the nearer: with margins
  // 10 and 300, 400 becomes 10. y is taken as it is.
  if (x < o->margin_left || x > o->margin_right) x = o->margin_left;
  o->cursor_x = x;
  o->cursor_y = y;
  return 0;
}

int cmd_set_margins(VmState* s)
{
  arg_check_count(s, 2, 2, 0, 0);
  int left = arg_check_int(s, 1), right = arg_check_int(s, 2);
  if (left >= right) return ERR_WRONGUSAGE;
  OutputState* o = output_current();
  const int width = o->current_bgpic ? o->current_bgpic->width : 0;
  // The order of the two was checked on the values as given; on a picture 640 wide, -5 and 1000
  // become 0 and 639.
  left = std::max(left, 0);
  right = std::min(right, width - 1);
  o->margin_left = left;
  o->margin_right = right;
  o->cursor_x = left;
  o->cursor_y = 0;
  return 0;
}

int cmd_add_tab(VmState* s)
{
  arg_check_count(s, 1, 0, 0, 0);
  DisplayRecord* d = nullptr;
  if (ErrorCode code = display_current_required(&d)) return code;
  const int n = vm_get_top(s);
  for (int i = 1; i <= n; i++) {
    const int pos = arg_check_int(s, i);
    if (d->tab_count >= TEXT_TAB_STOPS) return ERR_INTERNAL;
    if (pos < 0) return ERR_NEGCOORDS;
    // After any equal stops.
    int at = d->tab_count;
    // Keeps the stops ascending: adding 20 to 10, 40 moves 40 up one slot and puts 20 between.
    // Stops added before a failing argument stay.
    while (at > 0 && d->tabs[at - 1] > pos) {
      d->tabs[at] = d->tabs[at - 1];
      at--;
    }
    d->tabs[at] = pos;
    d->tab_count++;
  }
  return 0;
}

int cmd_reset_tabs(VmState* s)
{
  arg_check_count(s, 0, 0, 0, 0);
  DisplayRecord* d = nullptr;
  if (ErrorCode code = display_current_required(&d)) return code;
  // The count alone decides which entries are valid; later AddTab calls overwrite the old ones.
  d->tab_count = 0;
  return 0;
}
