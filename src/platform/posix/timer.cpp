// One timer thread over the monotonic clock (or a fake clock that tests
// advance). The thread only marks nodes fired under the timer lock and then
// wakes the main loop; it never calls into the script machine.
#include "platform/timer.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/thread.h"

// An entry of the list, guarded by the timer lock. The fired flag is set by mark_due or
// timer_mark_fired and consumed by timer_next_fired.
struct TimerNode {
  TimerNode* next;
  int kind;  // TIMER_KIND_INTERVAL or TIMER_KIND_TIMEOUT
  TimerOwner owner;
  int fired;
  int64_t due;     // clock ms of the next firing; INT64_MAX once a timeout fired
  int64_t period;  // 0 for timeouts
};

namespace {

// Above any real clock value, so next_due passes over it and mark_due does not find it due.
constexpr int64_t kNever = INT64_MAX;

// State shared by the timer thread and its callers. The two conditions point opposite ways:
// changed tells the thread of new work, processed_cv tells timer_fake_advance that a pass is
// finished.
struct TimerQueue {
  std::mutex lock;  // the timer lock: list, clock, wait timer
  std::condition_variable changed;
  std::condition_variable processed_cv;
  std::thread thread;
  bool running = false;
  bool quit = false;
  TimerNode* head = nullptr;
  uint64_t generation = 0;  // bumped by every change the thread must see
  uint64_t processed_generation = 0;
  int64_t processed_time = 0;
  bool fake = false;
  int64_t fake_now = 0;
  int64_t wait_due = kNever;
  int wait_fired = 0;
  void (*wake)() = nullptr;
};

TimerQueue& q()
{
  static TimerQueue* queue = new TimerQueue;  // outlives static destructors
  return *queue;
}

// thread_body turns these milliseconds back into a steady_clock time point, so both must keep
// using the same clock and epoch.
int64_t real_now()
{
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int64_t now_locked(TimerQueue& t) { return t.fake ? t.fake_now : real_now(); }

bool same_owner(const TimerOwner& a, const TimerOwner& b) { return a.id == b.id && a.handle == b.handle; }

// Marks everything due at now; true when something was marked.
bool mark_due(TimerQueue& t, int64_t now)
{
  bool marked = false;
  for (TimerNode* n = t.head; n; n = n->next) {
    if (n->due > now) continue;
    n->fired = 1;
    marked = true;
    if (n->kind == TIMER_KIND_INTERVAL) {
      // Stepping from the old due time avoids drift: due 100, period 50 and now 120 give 150. At
      // now 400 the step still lies in the past, so the next due time is 450.
      n->due += n->period;
      if (n->due <= now) n->due = now + n->period;  // missed periods give one marking
    } else {
      n->due = kNever;
    }
  }
  // The wait timer has no node and fires once per start; wait_fired stays set until the next start
  // or stop.
  if (t.wait_due <= now) {
    t.wait_fired = 1;
    t.wait_due = kNever;
    marked = true;
  }
  return marked;
}

int64_t next_due(const TimerQueue& t)
{
  int64_t d = t.wait_due;
  for (const TimerNode* n = t.head; n; n = n->next) d = std::min(d, n->due);
  return d;
}

// Each pass marks what is due, wakes the loop, records the pass and sleeps until the next due time
// or a change. The lock is held except during the wake call and the sleeps.
void thread_body()
{
  TimerQueue& t = q();
  std::unique_lock<std::mutex> l(t.lock);
  while (!t.quit) {
    // Noted before the lock is dropped for wake, so that a change made meanwhile shows up as a
    // different generation and leads to another pass instead of a sleep.
    uint64_t seen = t.generation;
    int64_t now = now_locked(t);
    if (mark_due(t, now)) {
      void (*wake)() = t.wake ? t.wake : wake_event_loop;
      // The hook runs unlocked: the mutex is not recursive, so a hook that calls a timer function
      // would deadlock otherwise.
      l.unlock();
      wake();
      l.lock();
    }
    t.processed_time = now;
    t.processed_generation = seen;
    t.processed_cv.notify_all();
    if (t.generation != seen || t.quit) continue;
    int64_t due = next_due(t);
    auto pred = [&] { return t.quit || t.generation != seen; };
    // Fake time moves only through calls that poke the thread, so no deadline is needed, just as
    // when nothing is due.
    if (t.fake || due == kNever) {
      t.changed.wait(l, pred);
    } else {
      auto deadline = std::chrono::steady_clock::time_point(std::chrono::milliseconds(due));
      t.changed.wait_until(l, deadline, pred);
    }
  }
}

// Called with the lock held. The generation must change along with the notification, because the
// sleeping thread's predicate ignores a wake-up without it.
void poke_locked(TimerQueue& t)
{
  t.generation++;
  t.changed.notify_all();
}

// Called with the lock held; a new thread blocks on that lock until the caller lets go, so it sees
// the caller's finished change. The thread is started on first need and also again after a
// shutdown.
ErrorCode ensure_thread(TimerQueue& t)
{
  if (t.running) return ERR_NONE;
  t.quit = false;
  try {
    t.thread = std::thread(thread_body);
  } catch (...) {
    return ERR_TIMER;
  }
  t.running = true;
  return ERR_NONE;
}

void free_list_locked(TimerQueue& t)
{
  while (t.head) {
    TimerNode* n = t.head;
    t.head = n->next;
    delete n;
  }
}

}  // namespace

ErrorCode timer_queue_init()
{
  TimerQueue& t = q();
  std::lock_guard<std::mutex> g(t.lock);
  return ensure_thread(t);
}

// Frees the nodes even if the thread never ran.
void timer_queue_shutdown()
{
  TimerQueue& t = q();
  {
    std::lock_guard<std::mutex> g(t.lock);
    free_list_locked(t);
    t.wait_due = kNever;
    if (!t.running) return;
    t.quit = true;
    poke_locked(t);
  }
  // Joined without the lock, since the thread needs it to see quit. The running flag drops only
  // afterwards, so ensure_thread cannot overwrite a thread object that is still joinable.
  t.thread.join();
  std::lock_guard<std::mutex> g(t.lock);
  t.running = false;
}

// Node pointers held by callers become stale. The wait timer is not touched.
void timer_free_all()
{
  TimerQueue& t = q();
  std::lock_guard<std::mutex> g(t.lock);
  free_list_locked(t);
  poke_locked(t);
}

// Adds, removes or changes timers by kind and owner. Remove and change act on the first match
// only, and finding none still gives ERR_NONE.
ErrorCode timer_control(int op, TimerOwner owner, int ms)
{
  TimerQueue& t = q();
  std::lock_guard<std::mutex> g(t.lock);
  switch (op) {
    case TIMER_ADD_INTERVAL:
    case TIMER_ADD_TIMEOUT: {
      // A period of 0 or less would spin the thread: refused.
      if (ms <= 0) return ERR_TIMER;
      if (ensure_thread(t) != ERR_NONE) return ERR_TIMER;
      auto* n = new (std::nothrow) TimerNode{};
      if (!n) return ERR_MEM;
      n->kind = op;
      n->owner = owner;
      n->due = now_locked(t) + ms;
      n->period = op == TIMER_ADD_INTERVAL ? ms : 0;
      // Appended under the lock, so a firing cannot be marked before the node is listed.
      TimerNode** tail = &t.head;
      while (*tail) tail = &(*tail)->next;
      *tail = n;
      poke_locked(t);
      return ERR_NONE;
    }
    case TIMER_REMOVE_INTERVAL:
    case TIMER_REMOVE_TIMEOUT: {
      // Relies on each remove code lying two above its add code, and on the add codes doubling as
      // the kinds stored in nodes.
      int kind = op - 2;
      for (TimerNode** p = &t.head; *p; p = &(*p)->next) {
        if ((*p)->kind == kind && same_owner((*p)->owner, owner)) {
          TimerNode* n = *p;
          *p = n->next;
          delete n;
          poke_locked(t);
          break;
        }
      }
      return ERR_NONE;
    }
    case TIMER_CHANGE_INTERVAL:
      if (ms <= 0) return ERR_TIMER;
      for (TimerNode* n = t.head; n; n = n->next) {
        if (n->kind == TIMER_KIND_INTERVAL && same_owner(n->owner, owner)) {
          n->period = ms;
          n->due = now_locked(t);  // fires at once, then every new period
          poke_locked(t);
          break;
        }
      }
      return ERR_NONE;
    default:
      return ERR_NONE;
  }
}

// The lock is released on return, so the node and its successor are valid only until something
// removes them.
TimerNode* timer_find(int kind, TimerOwner owner, TimerNode** successor)
{
  TimerQueue& t = q();
  std::lock_guard<std::mutex> g(t.lock);
  for (TimerNode* n = t.head; n; n = n->next) {
    if (n->kind == kind && same_owner(n->owner, owner)) {
      if (successor) *successor = n->next;
      return n;
    }
  }
  if (successor) *successor = nullptr;
  return nullptr;
}

// Examines one node per call and returns the one after it, to be passed as the next position; null
// starts at the head. A null return ends the walk, yet kind may still report a firing for the last
// node, so look at kind first.
TimerNode* timer_next_fired(TimerNode* position, int* kind, TimerOwner* owner)
{
  TimerQueue& t = q();
  std::lock_guard<std::mutex> g(t.lock);
  *kind = TIMER_KIND_NOT_DUE;
  // The position is searched for and compared, not dereferenced, so a node freed since the last
  // call does no harm here. Keeping the link allows a timeout to be unlinked without a second
  // search.
  TimerNode** link = &t.head;
  if (position) {
    while (*link && *link != position) link = &(*link)->next;
  }
  TimerNode* n = *link;
  if (!n) return nullptr;  // a stale position or an empty list: nothing to examine
  TimerNode* after = n->next;
  if (!n->fired) return after;
  *kind = n->kind;
  *owner = n->owner;
  // An interval stays listed and is only reset; a timeout is used up and freed here.
  if (n->kind == TIMER_KIND_INTERVAL) {
    n->fired = 0;
  } else {
    *link = after;
    delete n;
  }
  return after;
}

// Writes only to a node found in the list, so a stale pointer has no effect on freed memory.
void timer_mark_fired(TimerNode* node)
{
  TimerQueue& t = q();
  std::lock_guard<std::mutex> g(t.lock);
  for (TimerNode* n = t.head; n; n = n->next)
    if (n == node) n->fired = 1;
}

int timer_count()
{
  TimerQueue& t = q();
  std::lock_guard<std::mutex> g(t.lock);
  int c = 0;
  for (TimerNode* n = t.head; n; n = n->next) c++;
  return c;
}

void timer_set_wake_hook(void (*wake)())
{
  TimerQueue& t = q();
  std::lock_guard<std::mutex> g(t.lock);
  t.wake = wake;
}

// Starting again replaces a wait that is still running. With ms at 0 or below it is due at once
// and fires on the thread's next pass.
ErrorCode wait_timer_start(int ms)
{
  TimerQueue& t = q();
  std::lock_guard<std::mutex> g(t.lock);
  if (ensure_thread(t) != ERR_NONE) return ERR_TIMER;
  t.wait_fired = 0;
  t.wait_due = now_locked(t) + std::max(ms, 0);
  poke_locked(t);
  return ERR_NONE;
}

int wait_timer_fired()
{
  TimerQueue& t = q();
  std::lock_guard<std::mutex> g(t.lock);
  return t.wait_fired;
}

void wait_timer_stop()
{
  TimerQueue& t = q();
  std::lock_guard<std::mutex> g(t.lock);
  t.wait_due = kNever;
  t.wait_fired = 0;
  poke_locked(t);
}

void sleep_ms(int ms)
{
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

int64_t timer_now_ms()
{
  TimerQueue& t = q();
  std::lock_guard<std::mutex> g(t.lock);
  return now_locked(t);
}

void timer_use_fake_clock(int on)
{
  TimerQueue& t = q();
  std::lock_guard<std::mutex> g(t.lock);
  // The fake clock starts at the real time so that due times already in the list keep their
  // meaning. Switching it on twice does not move it.
  if (on && !t.fake) t.fake_now = real_now();
  t.fake = on != 0;
  poke_locked(t);
}

// Returns only after the thread has made a full pass at the new time, so a test finds the due
// timers already marked. Does nothing on the real clock; a negative ms counts as 0.
void timer_fake_advance(int64_t ms)
{
  TimerQueue& t = q();
  std::unique_lock<std::mutex> l(t.lock);
  if (!t.fake) return;
  if (ensure_thread(t) != ERR_NONE) return;
  t.fake_now += std::max<int64_t>(ms, 0);
  poke_locked(t);
  // A pass that began before this change carries a smaller generation, so it cannot end the wait
  // early.
  uint64_t want = t.generation;
  t.processed_cv.wait(l, [&] {
    return t.processed_generation >= want && t.processed_time >= t.fake_now;
  });
}
