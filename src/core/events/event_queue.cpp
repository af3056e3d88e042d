/*
 * Keeps events in a singly linked list under one mutex: event_post appends at the tail, while
 * reading and freeing start at the head. A reader holds the lock, copies an item by index with
 * event_get and then frees the list up to that index. A payload belongs to its item until
 * event_get takes it or the item is freed. Posts are refused before event_queue_init and after
 * event_queue_shutdown.
 */
#include "core/events/event_queue.h"

#include <atomic>
#include <cstring>
#include <mutex>

#include "core/events/event_display.h"
#include "core/events/line_hook.h"
#include "core/events/user_events.h"
#include "core/files/file_types.h"
#include "base/mem.h"
#include "platform/clock.h"

namespace {

// Guards the list and g_accepting. It is not recursive, so a thread that holds it must not call
// event_post, event_purge_old or event_queue_count, and must pass lock 0 to event_free_first.
std::mutex g_lock;
std::atomic<bool> g_created{false};
bool g_accepting = false;
QueuedEvent* g_head = nullptr;
int g_age_limit = 60000;

int default_suppress(EventDisplay* d) { return d && (d->auto_scale || d->layer_scale); }
SizeSuppressHook g_suppress = default_suppress;

void free_item(QueuedEvent* e)
{
  event_free_payload(nullptr, e->type, e->payload);
  mem_free(e);
}

// The caller holds the lock. The argument is an index, not a count: 0 frees one item, 2 frees
// three, and a negative value frees the whole list because count then stays at -1.
int free_first_locked(int n)
{
  int count = n < 0 ? -1 : n + 1;
  while (g_head && count != 0) {
    QueuedEvent* e = g_head;
    g_head = e->next;
    free_item(e);
    if (count > 0) count--;
  }
  return 0;
}

}  // namespace

int event_queue_init()
{
  std::lock_guard<std::mutex> g(g_lock);
  g_created = true;
  g_accepting = true;
  vfs_capture_startup_date();
  return 0;
}

void event_queue_shutdown()
{
  std::lock_guard<std::mutex> g(g_lock);
  g_accepting = false;
  free_first_locked(-1);
}

int event_post(EventDisplay* display, uint32_t type, int32_t first, int32_t second, int32_t third,
               void* payload)
{
  if (!g_created) return 0;
  std::lock_guard<std::mutex> g(g_lock);
  if (!g_accepting) return 0;
  if (type == RAW_SIZE && g_suppress && g_suppress(display)) return 0;
  // One walk both finds the tail and voids older size events. They are voided in place, not
  // unlinked, so the indexes of the other items do not shift.
  QueuedEvent** tail = &g_head;
  for (; *tail; tail = &(*tail)->next)
    if (type == RAW_SIZE && (*tail)->type == RAW_SIZE && (*tail)->display == display)
      (*tail)->type = RAW_VOID;  // only the latest size of a display is delivered
  // The next pointer is not assigned below; the end of the list relies on the item coming zeroed
  // from mem_alloc.
  auto* e = static_cast<QueuedEvent*>(mem_alloc(sizeof(QueuedEvent), 1));
  if (!e) return -1;
  e->display = display;
  e->type = type;
  e->first = first;
  e->second = second;
  e->third = third;
  e->payload = payload;
  e->timestamp = unix_time_seconds();
  current_time_sec_usec(&e->posted);
  *tail = e;
  line_hook_mark_pending();
  return 1;
}

int event_get(int n, CurrentEvent* out, int take_payload)
{
  // Returns the index plus one, so 0 can mean that there is no such item. Fields that the event
  // type does not use keep what the caller had in them.
  QueuedEvent* e = g_head;
  for (int i = 0; e && i < n; i++) e = e->next;
  if (!e) return 0;
  out->display = e->display;
  out->type = e->type;
  out->payload = e->payload;
  out->timestamp = e->timestamp;
  switch (e->type) {
    case RAW_LEFT_BUTTON:
    case RAW_RIGHT_BUTTON:
    case RAW_MID_BUTTON:
      out->x = e->first;
      out->y = e->second;
      out->pressed = e->third;
      break;
    case RAW_DROP_FILE:
    case RAW_TOUCH:
      out->x = e->first;
      out->y = e->second;
      break;
    case RAW_KEY:
    case RAW_VANILLA_KEY:
    case RAW_RAW_KEY:
      out->pressed = e->first;
      out->qualifiers = static_cast<uint32_t>(e->second);
      out->key = e->third;
      break;
    case RAW_MENU_SELECT:
      out->pressed = e->third;
      break;
    default:
      break;
  }
  // Ownership moves to the caller; freeing the item later must not free the payload as well.
  if (take_payload) e->payload = nullptr;
  return n + 1;
}

void event_forget_display(EventDisplay* display)
{
  std::lock_guard<std::mutex> g(g_lock);
  // The events stay queued without a display, so the list holds no pointer to a display that goes
  // away.
  for (QueuedEvent* e = g_head; e; e = e->next)
    if (e->display == display) e->display = nullptr;
}

int event_free_first(int n, int lock)
{
  if (lock) {
    std::lock_guard<std::mutex> g(g_lock);
    return free_first_locked(n);
  }
  return free_first_locked(n);
}

int event_purge_old()
{
  if (!g_created) return 0;
  std::lock_guard<std::mutex> g(g_lock);
  if (g_age_limit == -1) return 0;
  TimeValue now;
  current_time_sec_usec(&now);
  int old = 0;
  // Items are in posting order, so the first one that is young enough ends the scan.
  for (QueuedEvent* e = g_head; e; e = e->next) {
    TimeValue age = now;
    timeval_sub(&age, &e->posted);
    // An age of 61 seconds and 500000 microseconds is 61500 ms, which is over a limit of 60000.
    uint32_t ms = age.seconds * 1000u + age.microseconds / 1000u;
    if (ms <= static_cast<uint32_t>(g_age_limit)) break;
    old++;
  }
  // The count is turned into the index of the last old item. The test for zero matters, since -1
  // would empty the queue.
  if (old) free_first_locked(old - 1);
  return 0;
}

void post_menu_select(EventDisplay* display, const char* item_id, int selected)
{
  const char* id = item_id ? item_id : "";
  size_t n = std::strlen(id);
  auto* copy = static_cast<char*>(mem_alloc(n + 1, 1));
  if (!copy) return;
  std::memcpy(copy, id, n);
  // The queue owns the copy only after a result of 1; on a refusal or a failed allocation it is
  // freed here.
  if (event_post(display, RAW_MENU_SELECT, 0, 0, selected, copy) != 1) mem_free(copy);
}

void event_queue_lock() { g_lock.lock(); }
void event_queue_unlock() { g_lock.unlock(); }
void event_queue_set_age_limit(int ms) { g_age_limit = ms; }
int event_queue_age_limit() { return g_age_limit; }

int event_queue_count()
{
  std::lock_guard<std::mutex> g(g_lock);
  int c = 0;
  for (QueuedEvent* e = g_head; e; e = e->next) c++;
  return c;
}

QueuedEvent* event_queue_head() { return g_head; }

void event_queue_set_size_suppress(SizeSuppressHook hook) { g_suppress = hook ? hook : default_suppress; }
