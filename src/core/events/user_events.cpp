/*
 * Keeps the list of plug-in defined event types and turns events reported by plug-ins into display
 * state and queue entries. plugin_event_post resolves the display, updates state under the display
 * lock, queues raw events through post, then marks the line hook and wakes the main loop.
 * user_event_dispatch calls the handler of a user type on the script thread and queues the event
 * when called elsewhere. Payload ownership moves with the event, and event_free_payload picks the
 * way to free it by type.
 */
#include "core/events/user_events.h"

#include <atomic>
#include <cstring>

#include "core/auxlib/auxlib.h"
#include "core/error/error.h"
#include "core/events/event_dispatcher.h"
#include "core/events/event_hooks.h"
#include "core/events/event_keys.h"
#include "core/events/event_library.h"
#include "core/events/event_queue.h"
#include "core/events/line_hook.h"
#include "base/mem.h"
#include "base/text_encoding.h"
#include "platform/clock.h"
#include "platform/signals.h"
#include "platform/thread.h"

namespace {

UserEventType* g_types = nullptr;
std::atomic<int> g_shutdown{0};
std::atomic<int> g_quit_options[3] = {1, 0, 0};  // Ctrl+C, left mouse, Escape

// Compares without case, as user_event_handler_slot does; names differing in case alone could not
// be told apart there.
bool name_taken(const char* name)
{
  for (const char* n : kDisplayHandlerNames)
    if (text_compare_nocase(n, name) == 0) return true;
  for (const char* n : kGlobalHandlerNames)
    if (text_compare_nocase(n, name) == 0) return true;
  for (UserEventType* t = g_types; t; t = t->next)
    if (text_compare_nocase(t->name, name) == 0) return true;
  return false;
}

// Posts and maps the queue's answer to the plug-in's: 0 or ERR_ADDSYSEVENT.
ErrorCode post(EventDisplay* d, uint32_t type, int first, int second, int third, void* payload)
{
  // 1 means the queue now owns the payload. After any other result it is given up here, so callers
  // must not use it again; a refusal (0) still reports ERR_NONE.
  int r = event_post(d, type, first, second, third, payload);
  if (r != 1) {
    // Refused or out of memory: the payload has no other owner.
    event_free_payload(nullptr, type, payload);
    return r < 0 ? ERR_ADDSYSEVENT : ERR_NONE;
  }
  return ERR_NONE;
}

ErrorCode quit()
{
  // The flag is set before the mark, so the poll that the mark asks for already finds it.
  err_set_stop_flag(1);
  line_hook_mark_pending();
  return post(nullptr, RAW_QUIT, 0, 0, 0, nullptr);
}

// All bits of one mask must be present: for a = 0x80400000, the value 0x00400000 alone does not
// match it, 0x80C00000 does.
bool held(uint32_t qualifiers, uint32_t a, uint32_t b)
{
  return (qualifiers & a) == a || (qualifiers & b) == b;
}

}  // namespace

// Returns the new type's number, or 0 on failure. The first type gets RAW_USER_FIRST, each later
// one the last number plus 1. The list stays in number order because types are appended and are
// freed all together.
int user_event_register(const char* name, int kind, const UserEventCallbacks* callbacks,
                        uint32_t code_kind)
{
  if (!name || !*name || name_taken(name)) return 0;
  if (kind != USER_EVENT_ONE_CALLBACK && kind != USER_EVENT_THREE_CALLBACKS) return 0;
  size_t n = std::strlen(name);
  // Record and name share one block, so a single mem_free releases both; the extra byte stays zero
  // and ends the name.
  auto* t = static_cast<UserEventType*>(mem_alloc(sizeof(UserEventType) + n + 1, 1));
  if (!t) return 0;
  t->name = reinterpret_cast<char*>(t + 1);
  std::memcpy(t->name, name, n);
  t->kind = kind;
  t->slot = {-1, -1};
  if (callbacks) t->callbacks = *callbacks;
  t->code_kind = code_kind;
  int number = RAW_USER_FIRST;
  UserEventType** tail = &g_types;
  while (*tail) {
    number = (*tail)->number + 1;
    tail = &(*tail)->next;
  }
  t->number = number;
  *tail = t;
  return number;
}

UserEventType* user_event_first() { return g_types; }

UserEventType* user_event_by_number(int number)
{
  for (UserEventType* t = g_types; t; t = t->next)
    if (t->number == number) return t;
  return nullptr;
}

HandlerSlot* user_event_handler_slot(const char* name)
{
  for (UserEventType* t = g_types; t; t = t->next)
    if (text_compare_nocase(t->name, name) == 0) return &t->slot;
  return nullptr;
}

// tags is a list of pairs ended by a 0 tag. Tag 1 carries the address that receives the userdata
// reference; other tags are skipped. An unknown name yields -1 for both results.
RegistryRef user_event_find(const char* name, const intptr_t* tags)
{
  HandlerSlot* slot = user_event_handler_slot(name);
  for (; tags && tags[0]; tags += 2)
    if (tags[0] == 1 && tags[1])
      *reinterpret_cast<RegistryRef*>(tags[1]) = slot ? slot->userdata : -1;
  return slot ? slot->function : -1;
}

// For a known number this takes over the payload: it is given up after the handler returns, or
// handed to the queue when the caller is on another thread.
ErrorCode user_event_dispatch(VmState* s, int number, void* payload)
{
  UserEventType* t = user_event_by_number(number);
  if (!t) return ERR_NONE;
  if (!events_on_script_thread()) {
    // Handlers run only on the script thread: queue it and wake the loop.
    ErrorCode code = post(nullptr, static_cast<uint32_t>(number), 0, 0, 0, payload);
    if (!code) event_loop_wake();
    return code;
  }
  ErrorCode code = ERR_NONE;
  // A three-callback type goes to handler_call even with no script handler set; a one-callback
  // type without a handler is skipped.
  if (t->kind == USER_EVENT_THREE_CALLBACKS || handler_slot_set(t->slot)) {
    EventMessage m;
    message_clear(&m);
    m.kind = MSG_USER;
    m.handler = t->slot.function;
    m.userdata = t->slot.userdata;
    std::strncpy(m.action, t->name, sizeof m.action - 1);
    m.user_type = t;
    m.user_payload = payload;
    m.payload = payload;
    code = handler_call(s ? s : event_main_vm(), &m, 1, 1);
  }
  event_free_payload(s, static_cast<uint32_t>(number), payload);
  return code;
}

void user_events_free(VmState* s)
{
  while (g_types) {
    UserEventType* t = g_types;
    g_types = t->next;
    if (s) handler_slot_clear(s, &t->slot);
    mem_free(t);
  }
}

// Payloads of built-in events are blocks from mem_alloc. A user payload comes from the plug-in, so
// it goes to the registered free callback; without one it is left alone.
void event_free_payload(VmState* s, uint32_t type, void* payload)
{
  if (!payload) return;
  if (type < RAW_USER_FIRST) {
    mem_free(payload);
    return;
  }
  UserEventType* t = user_event_by_number(static_cast<int>(type));
  if (t && t->kind == USER_EVENT_THREE_CALLBACKS && t->callbacks.free)
    t->callbacks.free(s ? s : event_main_vm(), t->number, payload);
}

void plugin_events_set_shutdown(int on) { g_shutdown.store(on); }
int plugin_events_shutdown() { return g_shutdown.load(); }

void set_quit_option(int option, int value)
{
  if (option < QUIT_OPTION_CTRLC || option > QUIT_OPTION_ESCAPE) return;
  g_quit_options[option - QUIT_OPTION_CTRLC].store(value != 0);
  // Ctrl+C in the terminal: a quit request while this is on, nothing while off.
  if (option == QUIT_OPTION_CTRLC) interrupt_watch_enable(value != 0);
  line_hook_mark_pending();
}

int quit_option(int option)
{
  if (option < QUIT_OPTION_CTRLC || option > QUIT_OPTION_ESCAPE) return 0;
  return g_quit_options[option - QUIT_OPTION_CTRLC].load();
}

// Copies a run of zero-terminated names that ends with an empty one. For the names a and bc, n
// goes 0, 2, 5: 6 bytes are allocated, 5 copied, and the last zero closes the list. A null input
// gives an empty list of one zero byte.
char* event_file_list_copy(const char* files)
{
  size_t n = 0;
  if (files)
    while (files[n]) n += std::strlen(files + n) + 1;
  auto* copy = static_cast<char*>(mem_alloc(n + 1, 1));  // zeroed: ends with the empty name
  if (copy && n) std::memcpy(copy, files, n);
  return copy;
}

ErrorCode plugin_event_post_main(int type, const void* data)
{
  return plugin_event_post(event_main_vm(), type, data);
}

ErrorCode plugin_event_post(VmState* s, int type, const void* data)
{
  // During shutdown nothing is queued. The caller has handed a user payload over, so it must still
  // be given up here; the data of built-in types stays the caller's.
  if (plugin_events_shutdown()) {
    if (type >= static_cast<int>(RAW_USER_FIRST))
      event_free_payload(s, static_cast<uint32_t>(type), const_cast<void*>(data));
    return ERR_NONE;
  }
  const auto* in = static_cast<const PluginEventData*>(data);
  EventDisplay* d = nullptr;
  // Null data counts as an unknown display, so the display cases below may use in and d unchecked.
  // Key events for an unknown display are dropped quietly, the other display events report
  // ERR_FINDDISPLAY.
  switch (type) {
    case 3: case 5: case 6: case 7: case 8: case 9: case 11:
      d = in ? event_display_from_handle(in->display) : nullptr;
      if (!d) return ERR_FINDDISPLAY;
      break;
    case 4: case 10: case 12:
      d = in ? event_display_from_handle(in->display) : nullptr;
      if (!d) return ERR_NONE;
      break;
    default:
      break;
  }
  ErrorCode code = ERR_NONE;
  // Display state is written under its lock: this may run on any thread.
  std::mutex& lock = display_state_lock();
  switch (type) {
    case 0:
      code = quit();
      break;
    // The queued payload is freed later with mem_free, so the queue gets its own copy and the
    // caller keeps data.
    case 1: {
      const auto* cb = static_cast<const RunCallbackPayload*>(data);
      if (!cb) return ERR_NONE;
      auto* p = static_cast<RunCallbackPayload*>(mem_alloc(sizeof(RunCallbackPayload), 1));
      if (!p) return ERR_ADDSYSEVENT;
      *p = *cb;
      code = post(nullptr, RAW_RUN_CALLBACK, 0, 0, 0, p);
      break;
    }
    // With c = 1 and d = 1 mouse_left becomes true and RAW_LEFT_BUTTON is queued as pressed; with
    // c = 0 just the position and the move time change.
    case 3: {
      uint32_t raw = 0;  // any other button value is a pointer move
      if (in->c == 1) raw = RAW_LEFT_BUTTON;
      if (in->c == 2) raw = RAW_RIGHT_BUTTON;
      if (in->c == 3) raw = RAW_MID_BUTTON;
      {
        std::lock_guard<std::mutex> g(lock);
        d->pointer_x = in->a;
        d->pointer_y = in->b;
        if (raw == RAW_LEFT_BUTTON) d->mouse_left = in->d != 0;
        if (raw == RAW_RIGHT_BUTTON) d->mouse_right = in->d != 0;
        if (raw == RAW_MID_BUTTON) d->mouse_middle = in->d != 0;
        if (!raw) {
          current_time_sec_usec(&d->pointer_moved_time);
          d->pointer_moved = 1;
        }
      }
      if (!raw) break;  // a pointer move queues nothing
      code = post(d, raw, in->a, in->b, in->d != 0, nullptr);
      if (!code && raw == RAW_LEFT_BUTTON && in->d && quit_option(QUIT_OPTION_LEFTMOUSE)) code = quit();
      break;
    }
    case 4: {
      int key = in->a, pressed = in->b != 0;
      uint32_t q = static_cast<uint32_t>(in->c);
      if (key >= 0 && key < KEY_STATE_COUNT) {
        std::lock_guard<std::mutex> g(lock);
        d->key_states[key] = static_cast<uint8_t>(pressed);
      }
      code = post(d, RAW_KEY, pressed, static_cast<int>(q), key, nullptr);
      if (code) break;
      // These checks follow the queued key, and at most one applies: Escape or Ctrl+C on press,
      // Alt+Return on release. The range test of 1 to 255 precedes char_to_upper, since key codes
      // can be larger.
      bool ctrl = held(q, 0x80400000u, 0x80800000u), alt = held(q, 0x80040000u, 0x80080000u);
      if (pressed && key == KEY_ESC && quit_option(QUIT_OPTION_ESCAPE)) {
        code = quit();
      } else if (pressed && ctrl && key > 0 && key < 256 && char_to_upper(key) == 'C' &&
                 quit_option(QUIT_OPTION_CTRLC)) {
        code = quit();
      } else if (!pressed && key == KEY_RETURN && alt && !d->no_mode_switch) {
        code = post(d, RAW_MODE_SWITCH, 0, 0, 0, nullptr);
      }
      break;
    }
    case 5:
      code = post(d, RAW_CLOSE, 0, 0, 0, nullptr);
      break;
    case 6: {
      // An installed hook takes over the resize and is called without the lock held; if it fails,
      // no RAW_SIZE is queued.
      EventHooks& h = event_hooks();
      if (h.display_apply_size) {
        code = h.display_apply_size(s, d, in->a, in->b);
      } else {
        std::lock_guard<std::mutex> g(lock);
        d->width = in->a;
        d->height = in->b;
      }
      if (!code) code = post(d, RAW_SIZE, 0, 0, 0, nullptr);
      break;
    }
    case 7:
      {
        std::lock_guard<std::mutex> g(lock);
        d->window_x = in->a;
        d->window_y = in->b;
      }
      code = post(d, RAW_MOVE, 0, 0, 0, nullptr);
      break;
    case 8: {
      bool shown = in->a != 0;
      code = post(d, shown ? RAW_SHOW : RAW_HIDE, 0, 0, 0, nullptr);
      {
        // This block ends before display_refresh is called: a hook that locked the same
        // non-recursive mutex would deadlock otherwise.
        std::lock_guard<std::mutex> g(lock);
        d->window_state = shown ? 1 : 2;
        d->shown = shown;
      }
      EventHooks& h = event_hooks();
      // Refreshing draws: only the script thread may do it.
      if (shown && h.display_refresh && events_on_script_thread()) h.display_refresh(s, d);
      break;
    }
    case 9: {
      bool active = in->a != 0;
      code = post(d, active ? RAW_ACTIVE : RAW_INACTIVE, 0, 0, 0, nullptr);
      std::lock_guard<std::mutex> g(lock);
      d->active = active;
      break;
    }
    case 10:
      code = post(d, RAW_VANILLA_KEY, 1, 0, in->a, nullptr);
      break;
    case 11: {
      char* list = event_file_list_copy(in->files);
      if (!list) return ERR_ADDSYSEVENT;
      code = post(d, RAW_DROP_FILE, in->a, in->b, 0, list);
      break;
    }
    // Same path as type 4, but with its own state table and without the quit and mode-switch
    // checks.
    case 12: {
      int key = in->a, pressed = in->b != 0;
      if (key >= 0 && key < KEY_STATE_COUNT) {
        std::lock_guard<std::mutex> g(lock);
        d->raw_key_states[key] = static_cast<uint8_t>(pressed);
      }
      code = post(d, RAW_RAW_KEY, pressed, 0, key, nullptr);
      break;
    }
    default:
      if (type < static_cast<int>(RAW_USER_FIRST)) return ERR_NONE;  // 2 and unknown types
      // User data is queued without a copy: ownership passes on with the event, so the caller must
      // not free it.
      code = post(nullptr, static_cast<uint32_t>(type), 0, 0, 0, const_cast<void*>(data));
      break;
  }
  line_hook_mark_pending();  // the display state above changed: the next line copies it
  event_loop_wake();
  return code;
}
