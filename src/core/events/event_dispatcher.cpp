#include "core/events/event_dispatcher.h"

#include <atomic>
#include <cstring>
#include <thread>

#include "core/args/command_args.h"
#include "core/auxlib/auxlib.h"
#include "core/error/error.h"
#include "core/events/buttons.h"
#include "core/events/event_hooks.h"
#include "core/events/event_library.h"
#include "core/events/label_events.h"
#include "core/events/timed_callbacks.h"
#include "core/events/user_events.h"
#include "core/runtime/runtime_tags.h"
#include "base/mem.h"
#include "platform/thread.h"
#include "platform/timer.h"

namespace {

EventLoopState g_loop{};
int g_discard = 1;  // whether the running step keeps the handler's results
std::atomic<std::thread::id> g_script_thread{};

// Sources in the order of one pass.
enum : int {
  SRC_MUSIC, SRC_TIMERS, SRC_SOUND, SRC_POINTER, SRC_UDP, SRC_CONNECT, SRC_RECEIVE,
  SRC_DISCONNECT, SRC_PORT, SRC_LABELS, SRC_INPUT, SRC_LEGACY_HOVER, SRC_HOVER, SRC_COUNT,
};

// Calls the message's handler with the state to resume at already stored,
// since the handler may check events itself and go on with this pass.
int fire(VmState* s, EventMessage* m, int next_state)
{
  g_loop.state = next_state;
  return handler_call(s, m, g_discard, 0);
}

void set_display_id(EventMessage* m, EventDisplay* d)
{
  m->display = d;
  if (d) {
    m->id_set = 1;
    m->id = d->ref;
  }
}

bool src_music(VmState* s, EventMessage* m, int* res)
{
  EventHooks& h = event_hooks();
  HandlerSlot& slot = event_global_slots()[GS_FILLMUSICBUFFER];
  if (!h.music_find_needing_data || !handler_slot_set(slot)) return false;
  ObjectRef music{};
  int samples = 0, count = 0;
  if (!h.music_find_needing_data(&music, &samples, &count)) return false;
  message_from_slot(m, slot, "FillMusicBuffer", MSG_FILL_MUSIC);
  m->id_set = 1;
  m->id = music;
  m->samples = samples;
  m->count = count;
  *res = fire(s, m, 13);
  return true;
}

bool src_timers(VmState* s, bool resume, EventMessage* m, int* res)
{
  if (!resume) {
    g_loop.timer_cursor = nullptr;
    g_loop.timer_at_end = 0;
  }
  while (!g_loop.timer_at_end) {
    int kind = TIMER_KIND_NOT_DUE;
    TimerOwner owner{};
    TimerNode* next = timer_next_fired(g_loop.timer_cursor, &kind, &owner);
    g_loop.timer_cursor = next;
    if (!next) g_loop.timer_at_end = 1;
    if (kind == TIMER_KIND_NOT_DUE) continue;
    ObjectRef ref{owner.id, owner.handle};
    TimedCallback* t = nullptr;
    if (kind == TIMER_KIND_INTERVAL) {
      if (interval_find(ref, &t) != ERR_NONE || t->handler < 0) continue;  // the ticker, or gone
      HandlerSlot slot{t->handler, t->userdata};
      message_from_slot(m, slot, "Interval", MSG_INTERVAL);
      m->id_set = 1;
      m->id = ref;
      *res = fire(s, m, 1);
      return true;
    }
    if (timeout_find(ref, &t) != ERR_NONE) continue;
    g_loop.state = 1;
    *res = dispatch_timeout(s, t, 0, m, g_discard);
    return true;
  }
  return false;
}

bool src_sound(VmState* s, EventMessage* m, int* res)
{
  EventHooks& h = event_hooks();
  HandlerSlot* g = event_global_slots();
  if (!h.sound_event_take) return false;
  if (!handler_slot_set(g[GS_ONSAMPLELOOP]) && !handler_slot_set(g[GS_ONSAMPLEEND]) &&
      !handler_slot_set(g[GS_ONMUSICEND]) && !handler_slot_set(g[GS_ONVIDEOEND]) &&
      !handler_slot_set(g[GS_RUNFINISHED]))
    return false;
  int kind = 0, starts = 0;
  ObjectRef obj{};
  double time = 0;
  void* payload = nullptr;
  while (h.sound_event_take(&kind, &obj, &time, &starts, &payload)) {
    int slot = -1, msg = MSG_SOUND;
    const char* action = "";
    switch (kind) {
      case 5: slot = GS_ONSAMPLEEND; action = "OnSampleEnd"; break;
      case 6: slot = GS_ONSAMPLELOOP; action = "OnSampleLoop"; break;
      case 7: slot = GS_ONMUSICEND; action = "OnMusicEnd"; break;
      case 8: slot = GS_ONVIDEOEND; action = "OnVideoEnd"; break;
      case 10: slot = GS_RUNFINISHED; action = "RunFinished"; msg = MSG_RUN_FINISHED; break;
      default: break;
    }
    if (slot < 0 || !message_from_slot(m, g[slot], action, msg)) {
      if (kind == 10 && payload && h.run_free) h.run_free(payload);
      continue;
    }
    m->id_set = 1;
    m->id = obj;
    m->time = time;
    m->starts = starts;
    m->payload = payload;
    *res = fire(s, m, 2);
    return true;
  }
  return false;
}

bool src_pointer(VmState* s, bool resume, EventMessage* m, int* res)
{
  EventDisplay* d = resume ? g_loop.display_cursor : event_display_first();
  for (; d; d = d->next) {
    int moved;
    {
      std::lock_guard<std::mutex> g(display_state_lock());
      moved = d->pointer_moved;
    }
    if (!moved || !message_from_slot(m, d->handlers[HS_ONMOUSEMOVE], "OnMouseMove", MSG_POINTER))
      continue;
    set_display_id(m, d);
    event_display_pointer(d, &m->x, &m->y);
    g_loop.display_cursor = d->next;
    *res = fire(s, m, 3);
    return true;
  }
  g_loop.display_cursor = nullptr;
  return false;
}

// The four network sources share one shape: a global slot and a list walk.
bool src_network(VmState* s, int src, bool resume, EventMessage* m, int* res)
{
  EventHooks& h = event_hooks();
  HandlerSlot* g = event_global_slots();
  ObjectRef a{}, b{};
  switch (src) {
    case SRC_UDP:
      if (!h.udp_next_with_data || !handler_slot_set(g[GS_ONRECEIVEUDPDATA])) return false;
      if (!resume) g_loop.udp_cursor = nullptr;
      if (!h.udp_next_with_data(&g_loop.udp_cursor, &a)) return false;
      message_from_slot(m, g[GS_ONRECEIVEUDPDATA], "OnReceiveUDPData", MSG_UDP);
      m->id_set = 1;
      m->id = a;
      *res = fire(s, m, 9);
      return true;
    case SRC_CONNECT:
      if (!h.server_next_accept || !handler_slot_set(g[GS_ONCONNECT])) return false;
      if (!resume) g_loop.server_cursor = nullptr;
      if (!h.server_next_accept(&g_loop.server_cursor, &a, &b)) return false;
      message_from_slot(m, g[GS_ONCONNECT], "OnConnect", MSG_CONNECT);
      m->server = a;
      m->client = b;
      *res = fire(s, m, 10);
      return true;
    case SRC_RECEIVE:
      if (!h.client_next_with_data || !handler_slot_set(g[GS_ONRECEIVEDATA])) return false;
      if (!resume) g_loop.connection_cursor = nullptr;
      if (!h.client_next_with_data(&g_loop.connection_cursor, &a)) return false;
      message_from_slot(m, g[GS_ONRECEIVEDATA], "OnReceiveData", MSG_RECEIVE);
      m->id_set = 1;
      m->id = a;
      *res = fire(s, m, 11);
      return true;
    default:  // SRC_DISCONNECT
      if (!h.client_next_closed || !handler_slot_set(g[GS_ONDISCONNECT])) return false;
      if (!resume) g_loop.connection_cursor = nullptr;
      if (!h.client_next_closed(&g_loop.connection_cursor, &a)) return false;
      message_from_slot(m, g[GS_ONDISCONNECT], "OnDisconnect", MSG_DISCONNECT);
      m->id_set = 1;
      m->id = a;
      *res = fire(s, m, 12);
      return true;
  }
}

bool src_port(VmState* s, EventMessage* m, int* res)
{
  EventHooks& h = event_hooks();
  if (!h.port_message_take) return false;
  HandlerSlot& slot = event_global_slots()[GS_ONUSERMESSAGE];
  while (h.port_message_take(g_loop.port_text, sizeof g_loop.port_text)) {
    g_loop.port_text[sizeof g_loop.port_text - 1] = 0;
    if (!message_from_slot(m, slot, "OnUserMessage", MSG_PORT)) continue;  // discarded
    m->text = g_loop.port_text;
    *res = fire(s, m, 14);  // one port message per pass
    return true;
  }
  return false;
}

void drop_current()
{
  if (g_loop.current_held) {
    event_free_payload(nullptr, g_loop.current.type, g_loop.current.payload);
    g_loop.current_held = 0;
    g_loop.current.payload = nullptr;
  }
}

// Runs a mapped queued event's handler; the payload is freed afterwards,
// also when the handler raised.
int fire_queued(VmState* s, CurrentEvent* cur, EventMessage* m)
{
  int code = fire(s, m, 6);
  event_free_payload(nullptr, cur->type, cur->payload);
  return code;
}

bool src_input(VmState* s, bool resume, EventMessage* m, int* res)
{
  EventHooks& h = event_hooks();
  if (resume && g_loop.state == 5 && g_loop.current_held) {
    CurrentEvent cur = g_loop.current;
    g_loop.current_held = 0;
    if (map_raw_event(s, &cur, m)) {
      *res = fire_queued(s, &cur, m);
      return true;
    }
    event_free_payload(nullptr, cur.type, cur.payload);
  }
  for (;;) {
    event_purge_old();
    CurrentEvent cur{};
    event_queue_lock();
    int got = event_get(0, &cur, 1);
    if (got) event_free_first(0, 0);
    event_queue_unlock();
    if (!got) return false;
    switch (cur.type) {
      case RAW_VOID:
        event_free_payload(nullptr, cur.type, cur.payload);
        continue;
      case RAW_QUIT:
        event_free_payload(nullptr, cur.type, cur.payload);
        g_loop.state = 0;
        *res = ERR_USERABORT;
        return true;
      case RAW_RUN_CALLBACK: {
        auto* p = static_cast<RunCallbackPayload*>(cur.payload);
        int r = (p && p->callback) ? p->callback(s, p->user) : 0;
        mem_free(p);
        if (r) {
          *res = r;
          return true;
        }
        continue;
      }
      case RAW_MODE_SWITCH:
        if (h.adapter_installed && cur.display && h.display_open_window) {
          EventDisplay* d = cur.display;
          d->requested_mode = d->mode == DISPMODE_FULLSCREEN ? DISPMODE_WINDOWED : DISPMODE_FULLSCREEN;
          ErrorCode code = h.display_open_window(s, d);
          if (code) {
            event_free_payload(nullptr, cur.type, cur.payload);
            *res = code;
            return true;
          }
        }
        break;
      default:
        break;
    }
    if (cur.display || cur.type >= RAW_USER_FIRST) {
      if (cur.display && map_display_mouse_event(s, &cur, m)) {
        g_loop.current = cur;
        g_loop.current_held = 1;
        *res = fire(s, m, 5);
        if (*res) {  // the handler raised: the event goes no further
          drop_current();
          g_loop.state = 0;
        }
        return true;
      }
      if (map_raw_event(s, &cur, m)) {
        *res = fire_queued(s, &cur, m);
        return true;
      }
    }
    event_free_payload(nullptr, cur.type, cur.payload);
  }
}

bool run_source(VmState* s, int src, bool resume, int no_label_hover, EventMessage* m, int* res)
{
  switch (src) {
    case SRC_MUSIC: return src_music(s, m, res);
    case SRC_TIMERS: return src_timers(s, resume, m, res);
    case SRC_SOUND: return src_sound(s, m, res);
    case SRC_POINTER: return src_pointer(s, resume, m, res);
    case SRC_UDP:
    case SRC_CONNECT:
    case SRC_RECEIVE:
    case SRC_DISCONNECT: return src_network(s, src, resume, m, res);
    case SRC_PORT: return src_port(s, m, res);
    case SRC_LABELS:
      if (label_events_exist() && label_events_match(s)) {
        g_loop.state = 0;
        m->kind = MSG_JUMP;
        *res = -1;
        return true;
      }
      return false;
    case SRC_INPUT: return src_input(s, resume, m, res);
    case SRC_LEGACY_HOVER: {
      EventDisplay* d = event_display_current();
      if (no_label_hover || !label_buttons_exist() || !d || !d->shown) return false;
      if (label_events_hover(s)) {
        g_loop.state = 0;
        m->kind = MSG_JUMP;
        *res = -1;
        return true;
      }
      return false;
    }
    default: {  // SRC_HOVER
      if (buttons_hover_step(s, &g_loop, resume, m)) {
        *res = fire(s, m, g_loop.state);
        return true;
      }
      return false;
    }
  }
}

}  // namespace

EventLoopState* event_loop_state() { return &g_loop; }

void message_clear(EventMessage* m)
{
  std::memset(m, 0, sizeof *m);
  m->handler = -1;
  m->userdata = -1;
}

int message_from_slot(EventMessage* m, const HandlerSlot& slot, const char* action, int kind)
{
  if (slot.function < 0) return 0;
  m->handler = slot.function;
  m->userdata = slot.userdata;
  m->kind = kind;
  std::strncpy(m->action, action, sizeof m->action - 1);
  return 1;
}

int event_dispatch_step(VmState* s, int no_label_hover, EventMessage* m)
{
  message_clear(m);
  int start = SRC_MUSIC;
  bool resume = true;
  switch (g_loop.state) {
    case 1: start = SRC_TIMERS; break;
    case 13: start = SRC_TIMERS; resume = false; break;
    case 2: start = SRC_SOUND; break;
    case 3: start = SRC_POINTER; break;
    case 9: start = SRC_UDP; break;
    case 10: start = SRC_CONNECT; break;
    case 11: start = SRC_RECEIVE; break;
    case 12: start = SRC_DISCONNECT; break;
    case 4: start = SRC_PORT; break;
    case 14: start = SRC_LABELS; resume = false; break;
    case 5:
    case 6: start = SRC_INPUT; break;
    case 7:
    case 8: start = SRC_HOVER; break;
    default:
      resume = false;
      drop_current();
      g_loop.timer_cursor = nullptr;
      g_loop.timer_at_end = 0;
      g_loop.display_cursor = nullptr;
      g_loop.button_cursor = nullptr;
      g_loop.server_cursor = g_loop.connection_cursor = g_loop.udp_cursor = nullptr;
      break;
  }
  for (int src = start; src < SRC_COUNT; src++) {
    int res = 0;
    if (run_source(s, src, resume && src == start, no_label_hover, m, &res)) return res;
  }
  g_loop.state = 0;
  message_clear(m);
  return 0;
}

namespace {

// A handler ran that counts for the commands (a three-callback plug-in type does not).
bool counts_as_handler(const EventMessage& m)
{
  if (m.kind == MSG_NOTHING) return false;
  return !(m.kind == MSG_USER && m.user_type && m.user_type->kind == USER_EVENT_THREE_CALLBACKS);
}

}  // namespace

int events_run(VmState* s, int wait, int discard, int* out_done)
{
  if (wait && runtime_error_handler_nesting() > 0) return ERR_WRONGUSAGE;
  events_bind_script_thread();
  EventHooks& h = event_hooks();
  EventMessage m;
  message_clear(&m);
  int saved_discard = g_discard;
  g_discard = discard;
  bool ran = false;
  int result = 0;
  auto steps = [&]() -> int {
    do {
      int r = event_dispatch_step(s, 0, &m);
      if (r) return r;
      if (m.kind != MSG_NOTHING) {
        ran = true;
        return 0;
      }
    } while (g_loop.state != 0);
    return 0;
  };
  bool mid_pass = g_loop.state != 0;
  result = steps();
  if (!result && !ran && mid_pass) result = steps();
  while (!result && wait && !ran) {
    if (!(h.display_recording && h.display_recording())) wait_system_event(s, 0);
    if (h.adapter_installed && h.adapter_handle_events) {
      ErrorCode c = h.adapter_handle_events(s, 0);
      if (c == ERR_USERABORT) {
        err_set_stop_flag(1);
        g_discard = saved_discard;
        return 0;
      }
      if (c) {
        result = c;
        break;
      }
      if (err_stop_flag()) break;
    } else {
      ErrorCode c = 0;
      int stop = h.sync_display_window_state ? h.sync_display_window_state(s, &c) : err_stop_flag();
      if (stop) {
        g_discard = saved_discard;
        return c;  // a quit: no results, the machine stops on its flag
      }
    }
    result = steps();
  }
  g_discard = saved_discard;
  if (result) return result;
  bool triggered = ran && counts_as_handler(m);
  if (out_done) *out_done = triggered ? 0 : 1;
  if (discard) return 0;
  int nresults = 0;
  if (triggered) {
    int base = m.stack_base;
    nresults = vm_get_top(s) - base - 1;
    if (nresults > 0) {
      vm_create_table(s, nresults, 0);
      for (int i = 0; i < nresults; i++) {
        vm_push_value(s, base + 2 + i);
        vm_raw_set_index(s, -2, i);
      }
      vm_push_string(s, "results");
      vm_insert(s, -2);
      vm_raw_set(s, base + 1);
    }
    vm_set_top(s, base + 1);
  } else {
    vm_new_table(s);
  }
  table_set_string(s, "action", triggered ? m.action : "");
  if (triggered && m.id_set)
    table_set_object_ref(s, "id", m.id);
  else
    table_set_int(s, "id", 0);
  table_set_int(s, "nresults", nresults);
  table_set_int(s, "triggered", triggered ? 1 : 0);
  return 1;
}

int poll_system_events(VmState* s, int flags, ErrorCode* out)
{
  EventHooks& h = event_hooks();
  static int64_t last_purge = 0;
  if (flags & 1) {
    if (h.plugin_hooks_run) {
      ErrorCode c = h.plugin_hooks_run(s, 1, nullptr, 0);
      if (c) {
        *out = c;
        return 1;
      }
    }
    int64_t now = timer_now_ms();
    if (now - last_purge > 9999) {
      last_purge = now;
      event_purge_old();
    }
  }
  if (!h.adapter_installed) {
    ErrorCode c = 0;
    int stop = h.sync_display_window_state ? h.sync_display_window_state(s, &c) : err_stop_flag();
    if (stop) *out = c;
    return stop;
  }
  ErrorCode c = h.adapter_handle_events ? h.adapter_handle_events(s, flags) : 0;
  if (c == ERR_USERABORT) {
    err_set_stop_flag(1);
    *out = 0;
    return 1;
  }
  if (c) {
    *out = c;
    return 1;
  }
  if (err_stop_flag()) {
    *out = 0;
    return 1;
  }
  return 0;
}

int poll_system_events_long(VmState* s, ErrorCode* out)
{
  EventHooks& h = event_hooks();
  if (h.plugin_attribute && h.plugin_attribute(33)) return 0;
  return poll_system_events(s, 1, out);
}

void wait_system_event(VmState* s, int mode)
{
  EventHooks& h = event_hooks();
  if (h.adapter_installed && h.adapter_wait_events) {
    h.adapter_wait_events(mode);
  } else if (h.wait_event_loop_iteration) {
    h.wait_event_loop_iteration();
  } else if (main_loop_running()) {
    wait_event_loop_iteration(-1);
  } else {
    sleep_ms(1);  // no loop yet: do not spin
  }
}

void dispatcher_break()
{
  if (g_loop.state == 5) drop_current();
  g_loop.state = 0;
}

void dispatcher_forget_display(EventDisplay* d)
{
  if (g_loop.display_cursor == d) {
    g_loop.display_cursor = d->next;
    if (g_loop.state == 7) g_loop.state = 8;  // the next display starts fresh
  }
  if (g_loop.current.display == d) g_loop.current.display = nullptr;
  if (d->bgpic) {
    for (pmBGPicButton* b = d->bgpic->first; b; b = b->next) dispatcher_button_removing(b);
  }
}

void dispatcher_timer_removing(int kind, ObjectRef owner)
{
  TimerNode* successor = nullptr;
  TimerNode* node = timer_find(kind, TimerOwner{owner.id, owner.handle}, &successor);
  if (node && node == g_loop.timer_cursor) {
    g_loop.timer_cursor = successor;
    if (!successor) g_loop.timer_at_end = 1;
  }
}

void dispatcher_button_removing(pmBGPicButton* b)
{
  if (g_loop.button_cursor == b) g_loop.button_cursor = b->next;
  if (g_loop.hovered_button == b) g_loop.hovered_button = nullptr;
  if (g_loop.pressed_button == b) g_loop.pressed_button = nullptr;
}

void events_bind_script_thread() { g_script_thread.store(std::this_thread::get_id()); }

int events_on_script_thread()
{
  std::thread::id id = g_script_thread.load();
  return id != std::thread::id() && id == std::this_thread::get_id();
}
