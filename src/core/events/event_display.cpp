/*
 * Keeps the linked list of displays, the current display and the table of hooks that higher floors
 * fill. A record is set up by event_display_init, joins the list through event_display_register
 * and leaves it through event_display_unregister, which also clears it from the queue and the
 * dispatcher. Pointer and modifier queries ask a hook first and fall back to the record's own
 * fields. One mutex, handed out by display_state_lock, guards both the list links and those
 * fields.
 */
#include "core/events/event_display.h"

#include <cstring>

#include "core/events/event_dispatcher.h"
#include "core/events/event_hooks.h"
#include "core/events/event_queue.h"
#include "core/events/line_hook.h"
#include "platform/thread.h"

// Entry i names slot i of the HS_ enum, so both must change together: "closewindow" is entry 3, as
// is HS_CLOSEWINDOW.
const char* const kDisplayHandlerNames[DISPLAY_HANDLER_COUNT] = {
    "onkeydown", "onkeyup", "onmousemove", "closewindow", "movewindow", "sizewindow",
    "activewindow", "inactivewindow", "hidewindow", "showwindow", "onmousedown", "onmouseup",
    "onrightmousedown", "onrightmouseup", "onwheeldown", "onwheelup", "modeswitch", "ondropfile",
    "clipboardchange", "onmidmousedown", "onmidmouseup", "orientationchange", "showkeyboard",
    "hidekeyboard", "hotkey", "trayicon", "ontouch", "onapplicationmessage", "onmenuselect",
    "ondockyclick", "vanillakey", "onrawkeydown", "onrawkeyup"};

const char* const kGlobalHandlerNames[GLOBAL_HANDLER_COUNT] = {
    "onsampleloop", "onsampleend", "onmusicend", "onarexx", "onconnect", "ondisconnect",
    "onreceivedata", "onreceiveudpdata", "onvideoend", "onusermessage", "fillmusicbuffer",
    "runfinished"};

namespace {
EventDisplay* g_first = nullptr;
EventDisplay* g_current = nullptr;
std::mutex g_display_lock;
EventHooks g_hooks{};
}  // namespace

EventHooks& event_hooks() { return g_hooks; }
void event_hooks_reset() { g_hooks = EventHooks{}; }

// Returns 0 for a null step as well as for a full list, and leaves the list unchanged in both
// cases.
int poll_step_add(PollStep step)
{
  if (!step || g_hooks.poll_step_count >= POLL_STEP_MAX) return 0;
  g_hooks.poll_steps[g_hooks.poll_step_count++] = step;
  return 1;
}

void event_loop_wake()
{
  if (g_hooks.wake_event_loop)
    g_hooks.wake_event_loop();
  else
    wake_event_loop();
}

void event_display_init(EventDisplay* d, int id)
{
  // Zeroing leaves the pointers null and the keys up, but 0 would count as a set handler
  // reference, so the slots get -1 afterwards.
  std::memset(d, 0, sizeof *d);
  d->ref.id = id;
  for (auto& h : d->handlers) h = {-1, -1};
  d->scale_x = d->scale_y = 1.0;
  d->window_open = d->shown = d->active = 1;
  d->window_state = 1;
  d->mode = d->requested_mode = DISPMODE_WINDOWED;
  d->output_is_display_or_bgpic = 1;
}

void event_display_register(EventDisplay* d)
{
  std::lock_guard<std::mutex> g(g_display_lock);
  // Walks the links rather than the nodes, so an empty list and an append at the end take the same
  // path.
  EventDisplay** tail = &g_first;
  while (*tail) tail = &(*tail)->next;
  d->next = nullptr;
  *tail = d;
  if (!g_current) g_current = d;
  line_hook_mark_pending();  // a new display's state is copied at the next line
}

void event_display_unregister(EventDisplay* d)
{
  {
    std::lock_guard<std::mutex> g(g_display_lock);
    for (EventDisplay** p = &g_first; *p; p = &(*p)->next) {
      if (*p == d) {
        *p = d->next;
        break;
      }
    }
    // The oldest remaining display takes over, or null when the list is now empty.
    if (g_current == d) g_current = g_first;
  }
  // A freed display must not be reached through queued items or cursors.
  event_forget_display(d);
  dispatcher_forget_display(d);
  line_hook_mark_pending();
}

EventDisplay* event_display_first() { return g_first; }
EventDisplay* event_display_current() { return g_current; }
void event_display_set_current(EventDisplay* d) { g_current = d; }

EventDisplay* event_display_from_handle(const void* handle)
{
  if (!handle) return nullptr;
  std::lock_guard<std::mutex> g(g_display_lock);
  for (EventDisplay* d = g_first; d; d = d->next)
    if (d->handle == handle || d == handle) return d;
  return nullptr;
}

std::mutex& display_state_lock() { return g_display_lock; }

void event_display_pointer(EventDisplay* d, int* x, int* y)
{
  int px = 0, py = 0;
  // The hook runs before the lock is taken, because std::mutex is not recursive and a hook may
  // need this lock itself.
  const bool answered = g_hooks.display_pointer && g_hooks.display_pointer(d, &px, &py);
  std::lock_guard<std::mutex> g(g_display_lock);
  if (!answered) {
    px = d->pointer_x;
    py = d->pointer_y;
  }
  // A scale of zero or less counts as 1, which avoids dividing by zero. With pointer 110, view
  // offset 10 and scale 2 the result is 50; fractions are cut toward zero.
  double sx = d->scale_x > 0 ? d->scale_x : 1.0, sy = d->scale_y > 0 ? d->scale_y : 1.0;
  *x = static_cast<int>((px - d->view_x) / sx);
  *y = static_cast<int>((py - d->view_y) / sy);
}

uint32_t event_display_qualifiers(EventDisplay* d)
{
  if (uint32_t answered = 0; g_hooks.display_qualifiers && g_hooks.display_qualifiers(d, &answered)) return answered;
  static const uint32_t kMasks[8] = {0x80010000, 0x80020000, 0x80040000, 0x80080000,
                                     0x80100000, 0x80200000, 0x80400000, 0x80800000};
  // LSHIFT 306 .. RCONTROL 313 in key-table order: shift, alt, command, control.
  static const int kCodes[8] = {306, 307, 308, 309, 310, 311, 312, 313};
  // Left and right shift together give 0x80010000 | 0x80020000 = 0x80030000; the mask is 0 when no
  // modifier is held.
  uint32_t mask = 0;
  std::lock_guard<std::mutex> g(g_display_lock);
  for (int i = 0; i < 8; i++)
    if (d->key_states[kCodes[i]]) mask |= kMasks[i];
  return mask;
}
