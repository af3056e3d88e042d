/*
 * Turns queued mouse and key events, and the position of the pointer, into jumps to script labels.
 * Commands build a list of label events; label_events_match compares the queue with that list, and
 * label_events_hover tests the pointer against the button areas. Both form a label name from kind
 * and number, look it up and set VmJumpDistance for the machine to follow. The queue is read under
 * its own lock and the pointer under the display-state lock, while the list itself has none and
 * must stay on the script's thread.
 */
#include "core/events/label_events.h"

#include <cstdio>
#include <cstring>

#include "core/args/command_args.h"
#include "core/auxlib/auxlib.h"
#include "core/error/error.h"
#include "core/events/event_keys.h"
#include "core/events/event_library.h"
#include "base/mem.h"
#include "base/text_encoding.h"
#include "core/vm/vm.h"

namespace {

LabelEvent* g_first = nullptr;
// Indexed by kind minus ONBUTTONCLICKALL, so these kinds must keep consecutive numbers.
int g_all[4] = {};  // ONBUTTONCLICKALL .. ONKEYDOWNALL
// The number of the event that last fired through an ALL label. Such a label is shared, so the
// script needs this value to learn which event it was.
int g_event_code = 0;
int g_last_key = 0;
// The area last found under the pointer. It points into the list and owns nothing.
LabelEvent* g_mouse_on = nullptr;

int& all_switch(int kind) { return g_all[kind - ONBUTTONCLICKALL]; }

// Appends at the end, so when several events match, the one created first is tried first. Numbers
// are not checked for duplicates.
LabelEvent* append(int kind, int number, int l, int t, int r, int b)
{
  auto* e = static_cast<LabelEvent*>(mem_alloc(sizeof(LabelEvent), 1));
  if (!e) return nullptr;
  e->kind = kind;
  e->number = number;
  e->left = l;
  e->top = t;
  e->right = r;
  e->bottom = b;
  e->enabled = 1;
  LabelEvent** tail = &g_first;
  while (*tail) tail = &(*tail)->next;
  *tail = e;
  return e;
}

// Returns the oldest entry with this kind and number; later duplicates are not reached until it is
// removed.
LabelEvent* find(int kind, int number)
{
  for (LabelEvent* e = g_first; e; e = e->next)
    if (e->kind == kind && e->number == number) return e;
  return nullptr;
}

void remove(LabelEvent* e)
{
  // Walks the links instead of the items, so removing the first item needs no special case.
  for (LabelEvent** p = &g_first; *p; p = &(*p)->next) {
    if (*p == e) {
      *p = e->next;
      break;
    }
  }
  // Without this, cmd_while_mouse_on would go on to read the freed item.
  if (g_mouse_on == e) g_mouse_on = nullptr;
  mem_free(e->key);
  mem_free(e);
}

// Window position of the current display to display coordinates.
void to_display(int x, int y, int* dx, int* dy)
{
  EventDisplay* d = event_display_current();
  // A scale of 0 or less counts as 1, which also avoids a division by zero. With view_x 10 and
  // scale 2, x 110 becomes (110 - 10) / 2 = 50.
  double sx = d && d->scale_x > 0 ? d->scale_x : 1.0, sy = d && d->scale_y > 0 ? d->scale_y : 1.0;
  *dx = static_cast<int>((x - (d ? d->view_x : 0)) / sx);
  *dy = static_cast<int>((y - (d ? d->view_y : 0)) / sy);
}

bool inside(const LabelEvent* e, int x, int y)
{
  int dx, dy;
  to_display(x, y, &dx, &dy);
  // All four edges belong to the area, so left 10 and right 10 still cover one column.
  return dx >= e->left && dx <= e->right && dy >= e->top && dy <= e->bottom;
}

// The label name when the queued event fires this label event, else false.
bool label_for(const LabelEvent* le, const QueuedEvent* q, char* name, size_t size)
{
  const char* base = nullptr;
  int all_kind = 0;
  switch (le->kind) {
    case ONBUTTONCLICK:
      // For a mouse event, third tells whether the button went down, so a release fires nothing;
      // first and second are the position.
      if (q->type != RAW_LEFT_BUTTON || !q->third || !inside(le, q->first, q->second)) return false;
      base = "ONBUTTONCLICK";
      all_kind = ONBUTTONCLICKALL;
      break;
    case ONBUTTONRIGHTCLICK:
      if (q->type != RAW_RIGHT_BUTTON || !q->third || !inside(le, q->first, q->second)) return false;
      base = "ONBUTTONRIGHTCLICK";
      all_kind = ONBUTTONRIGHTCLICKALL;
      break;
    case ONKEYDOWN: {
      // For a key event, first is the pressed state and third the key code. The code is turned
      // into a name and compared with the stored key, ignoring case.
      if (q->type != RAW_KEY || !q->first || !le->key) return false;
      char key[32];
      key_name_for_label(q->third, key, sizeof key);
      if (text_compare_nocase(key, le->key) != 0) return false;
      base = "ONKEYDOWN";
      all_kind = ONKEYDOWNALL;
      break;
    }
    default:
      return false;
  }
  // With the switch on, event 3 of this kind looks for ONBUTTONCLICKALL instead of ONBUTTONCLICK3.
  if (all_switch(all_kind))
    std::snprintf(name, size, "%sALL", base);
  else
    std::snprintf(name, size, "%s%d", base, le->number);
  return true;
}

// The machine gets a distance from the current call site, not an index: label 120 seen from call
// site 100 gives 20.
void prepare_jump(int label_index) { VmJumpDistance = label_index - VmCallSite; }

}  // namespace

int label_events_exist() { return g_first != nullptr; }

int label_buttons_exist()
{
  for (LabelEvent* e = g_first; e; e = e->next)
    if (e->kind == ONBUTTONOVER) return 1;
  return 0;
}

void label_events_free()
{
  while (g_first) remove(g_first);
  // The ALL switches are reset here, whereas cmd_clear_events empties the list and leaves them as
  // set.
  for (int& a : g_all) a = 0;
  g_event_code = g_last_key = 0;
}

int label_last_key() { return g_last_key; }

int label_events_match(VmState* s)
{
  // Has to come before the lock is taken, because the purge takes the same lock itself.
  event_purge_old();
  event_queue_lock();
  int index = 0;
  for (QueuedEvent* q = event_queue_head(); q; q = q->next, index++) {
    // Events of a forgotten display are skipped but still counted in index, which must match the
    // position that event_free_first uses.
    if (!q->display) continue;
    for (LabelEvent* le = g_first; le; le = le->next) {
      char name[64];
      if (!le->enabled || !label_for(le, q, name, sizeof name)) continue;
      int label = label_lookup(s, name);
      if (label < 0) continue;  // the event is left to the input queue
      bool all = std::strstr(name, "ALL") != nullptr;
      if (all) g_event_code = le->number;
      if (le->kind == ONKEYDOWN) g_last_key = q->third;
      // Frees the matched event and the ones before it, so the fields of q must be read above this
      // line. The 0 says that the lock is already held.
      event_free_first(index, 0);
      event_queue_unlock();
      prepare_jump(label);
      return 1;
    }
  }
  event_queue_unlock();
  return 0;
}

int label_events_hover(VmState* s)
{
  EventDisplay* d = event_display_current();
  if (!d) return 0;
  int px, py;
  {
    std::lock_guard<std::mutex> g(display_state_lock());
    px = d->pointer_x;
    py = d->pointer_y;
  }
  for (LabelEvent* le = g_first; le; le = le->next) {
    if (le->kind != ONBUTTONOVER || !le->enabled || !inside(le, px, py)) continue;
    char name[64];
    if (all_switch(ONBUTTONOVERALL)) {
      std::snprintf(name, sizeof name, "ONBUTTONOVERALL");
      g_event_code = le->number;
    } else {
      std::snprintf(name, sizeof name, "ONBUTTONOVER%d", le->number);
    }
    // Stored before the label lookup, so WhileMouseOn can work with an area that has no label. If
    // the label is missing, the search goes on with the next area under the pointer.
    g_mouse_on = le;
    int label = label_lookup(s, name);
    if (label >= 0) {
      prepare_jump(label);
      return 1;
    }
  }
  return 0;
}

// One button becomes three entries with the same number and area: hover, left click and right
// click.
int cmd_create_button(VmState* s)
{
  arg_check_count(s, 5, 5, 0, 0);
  int n = arg_check_int(s, 1);
  int l = arg_check_int(s, 2), t = arg_check_int(s, 3), r = arg_check_int(s, 4), b = arg_check_int(s, 5);
  // Allocation failures only mean fewer label events.
  append(ONBUTTONOVER, n, l, t, r, b);
  append(ONBUTTONCLICK, n, l, t, r, b);
  append(ONBUTTONRIGHTCLICK, n, l, t, r, b);
  return 0;
}

int cmd_create_key_down(VmState* s)
{
  arg_check_count(s, 2, 2, 0, 0);
  int n = arg_check_int(s, 1);
  size_t len = 0;
  const char* key = arg_check_string(s, 2, &len);
  char* copy = static_cast<char*>(mem_alloc(len + 1, 1));
  if (!copy) return ERR_MEM;
  // The terminator is the extra byte, which relies on zeroed memory from mem_alloc.
  std::memcpy(copy, key, len);
  LabelEvent* e = append(ONKEYDOWN, n, 0, 0, 0, 0);
  if (!e) {
    // No entry exists to own the copy yet, so it is freed here; once stored in e->key, it is freed
    // by remove.
    mem_free(copy);
    return ERR_MEM;
  }
  e->key = copy;
  return 0;
}

int cmd_modify_button(VmState* s)
{
  arg_check_count(s, 5, 5, 0, 0);
  int n = arg_check_int(s, 1);
  int l = arg_check_int(s, 2), t = arg_check_int(s, 3), r = arg_check_int(s, 4), b = arg_check_int(s, 5);
  for (int kind : {ONBUTTONOVER, ONBUTTONCLICK, ONBUTTONRIGHTCLICK}) {
    // A kind without an entry of this number is passed over without an error.
    if (LabelEvent* e = find(kind, n)) {
      e->left = l;
      e->top = t;
      e->right = r;
      e->bottom = b;
    }
  }
  return 0;
}

int cmd_modify_key_down(VmState* s)
{
  arg_check_count(s, 2, 2, 0, 0);
  int n = arg_check_int(s, 1);
  size_t len = 0;
  const char* key = arg_check_string(s, 2, &len);
  LabelEvent* e = find(ONKEYDOWN, n);
  if (!e) return 0;
  // The new key is allocated before the old one is freed, so a failed allocation leaves the entry
  // unchanged.
  char* copy = static_cast<char*>(mem_alloc(len + 1, 1));
  if (!copy) return ERR_MEM;
  std::memcpy(copy, key, len);
  mem_free(e->key);
  e->key = copy;
  e->left = e->top = e->right = e->bottom = 0;
  return 0;
}

int cmd_remove_button(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  int n = arg_check_int(s, 1);
  for (int kind : {ONBUTTONOVER, ONBUTTONCLICK, ONBUTTONRIGHTCLICK})
    if (LabelEvent* e = find(kind, n)) remove(e);
  return 0;
}

int cmd_remove_key_down(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  if (LabelEvent* e = find(ONKEYDOWN, arg_check_int(s, 1))) remove(e);
  return 0;
}

namespace {
int set_event(VmState* s, int on)
{
  arg_check_count(s, 2, 2, 0, 0);
  int kind = arg_check_int(s, 1);
  int n = arg_check_int(s, 2);
  // Closing a window is a flag on the current display, not an entry in the list; without a display
  // nothing is stored.
  if (kind == CLOSEWINDOW_EVENT) {
    if (EventDisplay* d = event_display_current()) d->close_handled = on;
  } else if (kind >= ONBUTTONCLICKALL && kind <= ONKEYDOWNALL) {
    all_switch(kind) = on;
  }
  if (LabelEvent* e = find(kind, n)) e->enabled = on;
  return 0;
}
}  // namespace

int cmd_enable_event(VmState* s) { return set_event(s, 1); }
int cmd_disable_event(VmState* s) { return set_event(s, 0); }

int cmd_clear_events(VmState* s)
{
  arg_check_count(s, 0, 0, 0, 0);
  while (g_first) remove(g_first);
  return 0;
}

int cmd_get_event_code(VmState* s)
{
  arg_check_count(s, 0, 0, 0, 0);
  vm_push_number(s, g_event_code);
  return 1;
}

int cmd_break_while_mouse_on(VmState* s)
{
  arg_check_count(s, 0, 0, 0, 0);
  // cmd_while_mouse_on reads this pointer at the top of each round and ends when it is null.
  g_mouse_on = nullptr;
  return 0;
}

// Keeps dispatching events while the pointer stays inside the area that the hover test found. It
// ends when the pointer leaves, a message other than MSG_NOTHING was handled, a jump is pending or
// the poll asks to stop.
int cmd_while_mouse_on(VmState* s)
{
  arg_check_count(s, 0, 0, 0, 0);
  int result = 0;
  bool jump_pending = false;
  for (;;) {
    // Read again on each round, because code run by the dispatch step may have removed the area or
    // called BreakWhileMouseOn's command.
    LabelEvent* le = g_mouse_on;
    EventDisplay* d = event_display_current();
    if (!le || !d || jump_pending) break;
    int px, py;
    {
      std::lock_guard<std::mutex> g(display_state_lock());
      px = d->pointer_x;
      py = d->pointer_y;
    }
    if (!inside(le, px, py)) break;
    EventMessage m;
    // A positive result is passed on as it is, and -1 means that a label jump has been prepared.
    int r = event_dispatch_step(s, 1, &m);
    if (r > 0) return r;
    if (r == -1) {
      result = -2;  // WhileMouseOn runs again after the label's code returns
      jump_pending = true;
      continue;
    }
    if (m.kind != MSG_NOTHING) break;
    // Nothing was dispatched, so the loop blocks until the next system event instead of spinning.
    wait_system_event(s, 1);
    ErrorCode code = 0;
    if (poll_system_events(s, 2, &code)) return code;
  }
  return result;
}
