/*
 * Keeps script intervals and timeouts in two linked lists and backs each record with a timer, from
 * the installed timer adapter if there is one, else through timer_control. The script commands
 * check their arguments and go through add, find and remove, which serve both kinds. An adapter
 * may fire on any thread, so timer_adapter_fired touches neither list: it queues a callback that
 * looks the handle up later on the script thread. A timeout is destroyed before its handler runs,
 * while an interval stays until it is removed.
 */
#include "core/events/timed_callbacks.h"

#include <cstring>

#include "core/args/command_args.h"
#include "core/auxlib/auxlib.h"
#include "core/events/event_dispatcher.h"
#include "core/events/event_hooks.h"
#include "core/events/event_library.h"
#include "core/events/user_events.h"
#include "core/objects/object_data.h"
#include "base/mem.h"
#include "platform/thread.h"
#include "platform/timer.h"

namespace {

ObjectHeader* g_intervals = nullptr;
ObjectHeader* g_timeouts = nullptr;
TimerAdapter g_adapter{};
bool g_adapter_set = false;
int g_adapter_flags = 0;
int g_ticker_users[2] = {};

ObjectHeader** list_of(int type) { return type == OBJ_INTERVAL ? &g_intervals : &g_timeouts; }

TimerOwner owner_of(ObjectRef r) { return TimerOwner{r.id, r.handle}; }

// On failure *out is null and the error depends on the kind sought. The cast relies on header
// being the first member of TimedCallback.
ErrorCode find(int type, ObjectRef ref, TimedCallback** out)
{
  *out = reinterpret_cast<TimedCallback*>(object_list_find(*list_of(type), ref));
  if (*out) return ERR_NONE;
  return object_not_found(ref, type == OBJ_INTERVAL ? ERR_FINDINTERVAL : ERR_FINDTIMEOUT);
}

void unlink(TimedCallback* t) { object_list_unlink(list_of(static_cast<int>(t->header.type)), &t->header); }

void release(VmState* s, RegistryRef r)
{
  if (s && r >= 0) vm_unref(s, AUX_REGISTRY, r);
}

// Stops the timer behind t (t is still a valid record).
void stop_timer(TimedCallback* t)
{
  int kind = t->header.type == OBJ_INTERVAL ? TIMER_KIND_INTERVAL : TIMER_KIND_TIMEOUT;
  if (g_adapter_set) {
    if (t->timer && g_adapter.free_timer) g_adapter.free_timer(t->timer);
    t->timer = nullptr;
    return;
  }
  dispatcher_timer_removing(kind, t->header.ref);
  timer_control(kind == TIMER_KIND_INTERVAL ? TIMER_REMOVE_INTERVAL : TIMER_REMOVE_TIMEOUT,
                owner_of(t->header.ref), 0);
}

ErrorCode remove(VmState* s, int type, ObjectRef ref)
{
  TimedCallback* t = nullptr;
  ErrorCode code = find(type, ref, &t);
  if (code) return code;
  // Unlinking comes first and freeing last: stop_timer still reads the type, reference and timer
  // handle from the record.
  unlink(t);
  release(s, t->handler);
  release(s, t->userdata);
  objdata_free_all(s, &t->header.data);
  stop_timer(t);
  mem_free(t);
  return ERR_NONE;
}

// Creates the record and starts its timer. handler_index 0: no handler.
ErrorCode add(VmState* s, int type, ObjectRef ref, bool automatic, int ms, int handler_index,
              int userdata_index, TimedCallback** out)
{
  // A period of 0 or less never reaches the timer.
  if (ms <= 0) return ERR_WRONGUSAGE;
  // An explicit reference replaces its earlier holder: setting interval 5 twice leaves one record,
  // with the second period and handler.
  if (!automatic) {
    TimedCallback* old = nullptr;
    if (find(type, ref, &old) == ERR_NONE) remove(s, type, ref);
  }
  auto* t = static_cast<TimedCallback*>(mem_alloc(sizeof(TimedCallback), 1));
  if (!t) return ERR_MEM;
  t->header.type = static_cast<uint32_t>(type);
  // The record's own address serves as the handle, so an automatic reference is unique while the
  // record lives.
  t->header.ref = automatic ? ObjectRef{0, t} : ref;
  t->period = static_cast<uint32_t>(ms);
  // -1 marks an absent reference; a zero left here would pass the r >= 0 test in release and drop
  // a registry entry this record does not own.
  t->handler = -1;
  t->userdata = -1;
  if (handler_index) {
    vm_push_value(s, handler_index);
    t->handler = vm_ref(s, AUX_REGISTRY);
  }
  if (userdata_index) {
    vm_push_value(s, userdata_index);
    t->userdata = vm_ref(s, AUX_REGISTRY);
  }
  object_list_append(list_of(type), &t->header);
  ErrorCode code = ERR_NONE;
  int kind = type == OBJ_INTERVAL ? TIMER_KIND_INTERVAL : TIMER_KIND_TIMEOUT;
  if (g_adapter_set) {
    t->timer = g_adapter.register_timer ? g_adapter.register_timer(s, ms, kind) : nullptr;
    if (!t->timer) code = ERR_TIMER;
  } else {
    code = timer_control(kind == TIMER_KIND_INTERVAL ? TIMER_ADD_INTERVAL : TIMER_ADD_TIMEOUT,
                         owner_of(t->header.ref), ms);
  }
  if (code) {  // only the new record goes away
    release(s, t->handler);
    release(s, t->userdata);
    unlink(t);
    mem_free(t);
    return code;
  }
  if (out) *out = t;
  return ERR_NONE;
}

// Shared by both set commands: argument 1 is the reference or nil, 2 the function, 3 the period, 4
// optional userdata. With nil the script gets the record's address back as light userdata, the
// handle of the new reference.
int set_timed(VmState* s, int type)
{
  arg_check_count(s, 3, 4, 0, 0);
  bool automatic = vm_type(s, 1) == VMAPI_TNIL;
  ObjectRef ref{0, nullptr};
  if (!automatic) arg_check_object_ref(&ref, s, 1);
  int ms = arg_check_int(s, 3);
  if (ms <= 0) return ERR_WRONGUSAGE;
  if (vm_type(s, 2) != VMAPI_TFUNCTION) arg_raise_index(s, ERR_FUNCEXPECTED, 2);
  TimedCallback* t = nullptr;
  ErrorCode code = add(s, type, ref, automatic, ms, 2, vm_get_top(s) >= 4 ? 4 : 0, &t);
  if (code) return code;
  if (automatic) {
    vm_push_light_userdata(s, t);
    return 1;
  }
  return 0;
}

int clear_timed(VmState* s, int type)
{
  arg_check_count(s, 1, 1, 0, 0);
  ObjectRef ref;
  arg_check_object_ref(&ref, s, 1);
  return remove(s, type, ref);
}

// Runs on the script thread for a firing that a timer adapter reported.
int adapter_firing(VmState* s, void* handle)
{
  // The handle is compared, not dereferenced: a callback cleared while the firing waited in the
  // queue is no longer in either list.
  for (ObjectHeader* o = g_intervals; o; o = o->next) {
    auto* t = reinterpret_cast<TimedCallback*>(o);
    if (t->timer != handle) continue;
    if (t->handler < 0) return 0;
    EventMessage m;
    message_clear(&m);
    message_from_slot(&m, HandlerSlot{t->handler, t->userdata}, "Interval", MSG_INTERVAL);
    m.id_set = 1;
    m.id = o->ref;
    return handler_call(s, &m, 1, 1);
  }
  for (ObjectHeader* o = g_timeouts; o; o = o->next) {
    auto* t = reinterpret_cast<TimedCallback*>(o);
    // dispatch_timeout frees t, so the loop must end here and not read o->next.
    if (t->timer == handle) return dispatch_timeout(s, t, 1, nullptr, 1);
  }
  return 0;
}

int adapter_firing_callback(VmState* s, void* user) { return adapter_firing(s, user); }

}  // namespace

ObjectHeader** interval_list() { return &g_intervals; }
ObjectHeader** timeout_list() { return &g_timeouts; }

ErrorCode interval_add(VmState* s, ObjectRef ref, int ms, int without_handler)
{
  (void)without_handler;  // the ticker: no handler, no userdata
  return add(s, OBJ_INTERVAL, ref, false, ms, 0, 0, nullptr);
}

ErrorCode interval_remove(VmState* s, ObjectRef ref) { return remove(s, OBJ_INTERVAL, ref); }
ErrorCode timeout_remove(VmState* s, ObjectRef ref) { return remove(s, OBJ_TIMEOUT, ref); }
ErrorCode interval_find(ObjectRef ref, TimedCallback** out) { return find(OBJ_INTERVAL, ref, out); }
ErrorCode timeout_find(ObjectRef ref, TimedCallback** out) { return find(OBJ_TIMEOUT, ref, out); }

// Reference, handler and userdata are copied out because the record is freed before the call. A
// handler of timeout 3 that sets timeout 3 again therefore gets a fresh record, which nothing here
// removes afterwards. The registry references are released last, as handler_call needs them.
ErrorCode dispatch_timeout(VmState* s, TimedCallback* t, int use_now, EventMessage* out, int discard)
{
  unlink(t);
  objdata_free_all(s, &t->header.data);
  if (g_adapter_set && t->timer && g_adapter.free_timer) g_adapter.free_timer(t->timer);
  ObjectRef ref = t->header.ref;
  HandlerSlot slot{t->handler, t->userdata};
  mem_free(t);  // so the handler may make a new timeout of the same number
  EventMessage local;
  EventMessage* m = out ? out : &local;
  message_clear(m);
  ErrorCode code = ERR_NONE;
  if (message_from_slot(m, slot, "Timeout", MSG_TIMEOUT)) {
    m->id_set = 1;
    m->id = ref;
    code = handler_call(s, m, discard, use_now);
  }
  release(s, slot.function);
  release(s, slot.userdata);
  return code;
}

// The list head moves on before each record is freed, so no unlink is needed. The ticker's
// interval goes too; a user flag left set would keep ticker_acquire from making a new one.
void timed_callbacks_free(VmState* s)
{
  for (ObjectHeader** list : {&g_intervals, &g_timeouts}) {
    while (*list) {
      auto* t = reinterpret_cast<TimedCallback*>(*list);
      *list = t->header.next;
      release(s, t->handler);
      release(s, t->userdata);
      objdata_free_all(s, &t->header.data);
      stop_timer(t);
      mem_free(t);
    }
  }
  g_ticker_users[0] = g_ticker_users[1] = 0;
}

ObjectRef ticker_ref() { return ObjectRef{0, reinterpret_cast<void*>(1)}; }

// Both users share one interval and hold a flag each, not a count. User 0 acquires and the
// interval is made; user 1 then just sets its flag. When user 0 releases, the interval stays, and
// the release by user 1 removes it.
ErrorCode ticker_acquire(VmState* s, int user)
{
  if (user < 0 || user > 1) return ERR_WRONGUSAGE;
  if (!g_ticker_users[0] && !g_ticker_users[1]) {
    ErrorCode code = interval_add(s, ticker_ref(), TICKER_PERIOD_MS, 1);
    if (code) return code;
  }
  g_ticker_users[user] = 1;
  return ERR_NONE;
}

void ticker_release(VmState* s, int user)
{
  if (user < 0 || user > 1 || !g_ticker_users[user]) return;
  g_ticker_users[user] = 0;
  if (!g_ticker_users[0] && !g_ticker_users[1]) interval_remove(s, ticker_ref());
}

// The adapter is copied, so the caller's struct need not stay alive. Both functions are mandatory,
// as cmd_change_interval calls them unchecked. Bit 0 of flags locks the choice: a later adapter
// gets ERR_SETADAPTER until clear_timer_adapter runs.
ErrorCode set_timer_adapter(const TimerAdapter* adapter, int flags, int during_requirements)
{
  if (!adapter || !adapter->register_timer || !adapter->free_timer) return ERR_WRONGUSAGE;
  if (!during_requirements || (g_adapter_set && (g_adapter_flags & 1))) return ERR_SETADAPTER;
  g_adapter = *adapter;
  g_adapter_flags = flags;
  g_adapter_set = true;
  return ERR_NONE;
}

void clear_timer_adapter()
{
  g_adapter = TimerAdapter{};
  g_adapter_set = false;
  g_adapter_flags = 0;
}

ErrorCode timer_adapter_fired(void* handle)
{
  if (plugin_events_shutdown()) return ERR_NONE;
  // Handlers run only on the script thread: the firing is queued for it.
  auto* p = static_cast<RunCallbackPayload*>(mem_alloc(sizeof(RunCallbackPayload), 1));
  if (!p) return ERR_MEM;
  p->callback = adapter_firing_callback;
  p->user = handle;
  // 1 means the queue took the payload. Otherwise it is freed here; a negative result is an error,
  // 0 a firing dropped without one.
  int r = event_post(nullptr, RAW_RUN_CALLBACK, 0, 0, 0, p);
  if (r != 1) {
    mem_free(p);
    return r < 0 ? ERR_ADDSYSEVENT : ERR_NONE;
  }
  event_loop_wake();
  return ERR_NONE;
}

int cmd_set_interval(VmState* s) { return set_timed(s, OBJ_INTERVAL); }
int cmd_set_timeout(VmState* s) { return set_timed(s, OBJ_TIMEOUT); }
int cmd_clear_interval(VmState* s) { return clear_timed(s, OBJ_INTERVAL); }
int cmd_clear_timeout(VmState* s) { return clear_timed(s, OBJ_TIMEOUT); }

int cmd_change_interval(VmState* s)
{
  arg_check_count(s, 2, 2, 0, 0);
  ObjectRef ref;
  arg_check_object_ref(&ref, s, 1);
  int ms = arg_check_int(s, 2);
  TimedCallback* t = nullptr;
  ErrorCode code = interval_find(ref, &t);
  if (code) return code;
  // The timer never gets a period of 0 or less.
  if (ms <= 0) return ERR_WRONGUSAGE;
  // The new adapter timer is registered before the old one is freed, so on ERR_TIMER the interval
  // keeps its former timer and period.
  if (g_adapter_set) {
    void* fresh = g_adapter.register_timer(s, ms, 0);
    if (!fresh) return ERR_TIMER;
    g_adapter.free_timer(t->timer);
    t->timer = fresh;
  } else {
    code = timer_control(TIMER_CHANGE_INTERVAL, owner_of(ref), ms);
    if (code) return code;
  }
  t->period = static_cast<uint32_t>(ms);
  return 0;
}
