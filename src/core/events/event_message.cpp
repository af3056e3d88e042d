// Builds the table a handler receives and calls the handler in protected mode.
#include <cstring>
#include <string>

#include "core/args/command_args.h"
#include "core/auxlib/auxlib.h"
#include "core/error/error.h"
#include "core/events/buttons.h"
#include "core/events/event_dispatcher.h"
#include "core/events/event_hooks.h"
#include "core/events/event_library.h"
#include "core/events/user_events.h"
#include "core/events/window_state.h"
#include "core/runtime/runtime_tags.h"
#include "platform/clock.h"

namespace {

// Set just before the protected call of a MSG_FILL_MUSIC handler and cleared straight after the
// call, also when the handler failed, so an error cannot leave it standing.
int g_fill_music_running = 0;

// Posters on other threads write the size under the display-state lock.
// Two fields of a display as table entries, read together under the
// display-state lock (posters write them from any thread).
void set_locked_pair(VmState* s, const char* key_a, const int32_t& a, const char* key_b, const int32_t& b)
{
  // Both values are copied first so that the lock is released before the table calls; a thread
  // that posts to the display then never waits on work in the script machine.
  int32_t va, vb;
  {
    std::lock_guard<std::mutex> g(display_state_lock());
    va = a;
    vb = b;
  }
  table_set_int(s, key_a, va);
  table_set_int(s, key_b, vb);
}

// The display's size as "width" and "height", when there is a display.
void set_size(VmState* s, EventDisplay* d)
{
  if (d) set_locked_pair(s, "width", d->width, "height", d->height);
}

void set_id(VmState* s, const EventMessage* m)
{
  // Without id_set the key stays absent from the table, so a handler can tell a missing id from a
  // real one.
  if (m->id_set) table_set_object_ref(s, "id", m->id);
}

// "modifiers": the held qualifier keys as MODLSHIFT ... MODRCOMMAND bits.
int modifier_bits(uint32_t mask)
{
  // The masks all share the top bit, so a plain AND would match whenever that bit is set. The
  // comparison asks for the whole mask instead: 0x80050000 contains 0x80010000 and 0x80040000 and
  // gives 1 | 4 = 5.
  static const struct {
    uint32_t mask;
    int bit;
  } kBits[] = {{0x80010000, 1},  {0x80020000, 2},  {0x80040000, 4},  {0x80080000, 8},
               {0x80400000, 16}, {0x80800000, 32}, {0x80100000, 64}, {0x80200000, 128}};
  int bits = 0;
  for (const auto& b : kBits)
    if ((mask & b.mask) == b.mask) bits |= b.bit;
  return bits;
}

// A port message: "command" before the first space; "args" the rest with the
// quotes removed and the spaces outside quotes turned into zero bytes.
void fill_port(VmState* s, const char* text)
{
  // The text OPEN "my file" now gives command OPEN, args "my file", a zero byte and "now", argc 2,
  // and rawargs with its quotes still in place.
  const char* space = std::strchr(text, ' ');
  if (!space) {
    table_set_string(s, "command", text);
    table_set_string(s, "args", "");
    table_set_string(s, "rawargs", "");
    table_set_int(s, "argc", 0);
    return;
  }
  vm_push_string(s, "command");
  // Pushed with a length because the command ends at a space and not at a zero byte.
  vm_push_lstring(s, text, static_cast<size_t>(space - text));
  vm_set_table(s, -3);
  const char* rest = space + 1;
  std::string args;
  // Counting starts at 1 as soon as there is a space, so a command with one trailing space has
  // argc 1 and an empty args, while one without a space has argc 0.
  int argc = 1;
  bool quoted = false;
  for (const char* p = rest; *p; p++) {
    if (*p == '"') {
      quoted = !quoted;
    } else if (*p == ' ' && !quoted) {
      // Each unquoted space ends an argument, so two in a row produce an empty argument that is
      // counted too.
      args.push_back('\0');
      argc++;
    } else {
      args.push_back(*p);
    }
  }
  vm_push_string(s, "args");
  // The length is needed here: args can hold zero bytes between arguments, and a push that stops
  // at the first one would lose the rest.
  vm_push_lstring(s, args.data(), args.size());
  vm_set_table(s, -3);
  table_set_string(s, "rawargs", rest);
  table_set_int(s, "argc", argc);
}

// Reads the payload as strings that each end with a zero byte, closed by an empty string. The
// payload "a", "b", "" gives index 0 = a, index 1 = b and numdropfiles 2; a null payload gives an
// empty table and 0.
void fill_drop(VmState* s, const EventMessage* m)
{
  vm_push_string(s, "dropfiles");
  vm_new_table(s);
  int n = 0;
  if (const char* p = static_cast<const char*>(m->payload)) {
    while (*p) {
      vm_push_string(s, p);
      vm_raw_set_index(s, -2, n++);
      p += std::strlen(p) + 1;
    }
  }
  vm_set_table(s, -3);
  table_set_int(s, "numdropfiles", n);
}

// Expects the message table on top of the stack and leaves it there with the fields for this kind
// added.
void fill_table(VmState* s, const EventMessage* m)
{
  EventDisplay* d = m->display;
  if (m->kind != MSG_USER && m->kind != MSG_TOUCH) table_set_string(s, "action", m->action);
  switch (m->kind) {
    case MSG_BUTTON: {
      const pmBGPicButton* b = m->button;
      // Without a button the table keeps just its action.
      if (!b) break;
      table_set_object_ref(s, "id", b->ref);
      table_set_int(s, "x", b->left);
      table_set_int(s, "y", b->top);
      // The right and bottom edges belong to the button, hence the + 1: left 10 and right 19 give
      // width 10.
      table_set_int(s, "width", b->right - b->left + 1);
      table_set_int(s, "height", b->bottom - b->top + 1);
      table_set_int(s, "mousedown", b->left_pressed);
      table_set_int(s, "rightmousedown", b->right_pressed);
      table_set_int(s, "midmousedown", b->middle_pressed);
      if (d) table_set_object_ref(s, "display", d->ref);
      if (b->type == LAYERBUTTON) {
        EventHooks& h = event_hooks();
        // Both layer hooks are optional; the fields are still written, as 0 and an empty string,
        // when a hook is not installed.
        table_set_int(s, "layer", h.layer_position ? h.layer_position(b->layer) : 0);
        const char* name = h.layer_name ? h.layer_name(b->layer) : nullptr;
        table_set_string(s, "layername", name ? name : "");
      }
      break;
    }
    case MSG_KEY:
      table_set_string(s, "key", m->key);
      set_id(s, m);
      // The modifier bits are added for raw key messages alone, and they are read now, not when
      // the key was pressed.
      if (m->raw_key && d) table_set_int(s, "modifiers", modifier_bits(event_display_qualifiers(d)));
      break;
    case MSG_SIZE:
      if (d) {
        int32_t width = 0, height = 0;
        display_reported_size(d, &width, &height);
        table_set_int(s, "width", width);
        table_set_int(s, "height", height);
      }
      set_id(s, m);
      break;
    case MSG_MOVE:
      if (d) {
        int32_t x = 0, y = 0;
        display_reported_position(d, &x, &y);
        table_set_int(s, "x", x);
        table_set_int(s, "y", y);
      }
      set_id(s, m);
      break;
    case MSG_POINTER:
      table_set_int(s, "x", m->x);
      table_set_int(s, "y", m->y);
      set_id(s, m);
      break;
    case MSG_SOUND:
      set_id(s, m);
      // A prefix test: an action that starts with OnSample gets these two fields, other sound
      // actions get just the id.
      if (std::strncmp(m->action, "OnSample", 8) == 0) {
        table_set_double(s, "time", m->time);
        table_set_int(s, "starts", m->starts);
      }
      break;
    case MSG_MODE:
      // A missing display, like a mode other than full screen, is reported as windowed.
      table_set_int(s, "mode", d && d->mode == DISPMODE_FULLSCREEN ? DISPMODE_FULLSCREEN
                                                                    : DISPMODE_WINDOWED);
      set_size(s, d);
      set_id(s, m);
      break;
    case MSG_DROP:
      set_id(s, m);
      table_set_int(s, "x", m->x);
      table_set_int(s, "y", m->y);
      fill_drop(s, m);
      break;
    case MSG_CONNECT:
      table_set_object_ref(s, "serverid", m->server);
      table_set_object_ref(s, "clientid", m->client);
      break;
    case MSG_PORT:
      fill_port(s, m->text ? m->text : "");
      break;
    case MSG_ORIENTATION:
      set_id(s, m);
      table_set_int(s, "orientation", d ? d->orientation : 0);
      break;
    case MSG_FILL_MUSIC:
      set_id(s, m);
      table_set_int(s, "samples", m->samples);
      table_set_int(s, "count", m->count);
      break;
    case MSG_USER: {
      UserEventType* t = m->user_type;
      if (t && t->callbacks.fill) t->callbacks.fill(s, t->number, m->user_payload);
      // Written after the type's fill callback, so the message's own action wins over an entry of
      // that name made by the callback.
      table_set_string(s, "action", m->action);
      break;
    }
    case MSG_TOUCH:
      break;
    case MSG_APP_MESSAGE: {
      // The payload holds the message and the sender, each ended by a zero byte.
      const char* p = static_cast<const char*>(m->payload);
      table_set_string(s, "message", p ? p : "");
      // The sender starts one byte after the end of the message, so a payload of "hi" and "bob"
      // gives message hi and sender bob.
      table_set_string(s, "sender", p ? p + std::strlen(p) + 1 : "");
      break;
    }
    case MSG_MENU:
      set_id(s, m);
      table_set_string(s, "item", m->payload ? static_cast<const char*>(m->payload) : "");
      table_set_int(s, "selected", m->value);
      break;
    case MSG_RUN_FINISHED: {
      const char* program = "";
      const char* args = "";
      int has_userdata = 0;
      RegistryRef ud = -1;
      EventHooks& h = event_hooks();
      // The defaults above stay in force when there is no hook or no payload, so the handler still
      // finds both strings.
      if (h.run_describe && m->payload) h.run_describe(m->payload, &program, &args, &has_userdata, &ud);
      table_set_string(s, "program", program ? program : "");
      table_set_string(s, "args", args ? args : "");
      if (has_userdata) {
        vm_push_string(s, "runuserdata");
        // The user data is held as a registry reference; the value behind it goes into the table,
        // not the number.
        vm_raw_get_index(s, AUX_REGISTRY, ud);
        vm_set_table(s, -3);
      }
      break;
    }
    default:  // window, interval, timeout, disconnect, receive, UDP
      set_id(s, m);
      break;
  }
}

}  // namespace

int fill_music_handler_running() { return g_fill_music_running; }

// Pushes the handler and its table, calls it and returns an error code. After success with
// discard_results 0 the stack holds the table at base + 1 and the handler's results above it;
// after an error it is back at base.
ErrorCode handler_call(VmState* s, EventMessage* m, int discard_results, int use_now)
{
  int base = vm_get_top(s);
  m->stack_base = base;
  UserEventType* t = m->user_type;
  if (m->kind == MSG_USER && t && t->kind == USER_EVENT_THREE_CALLBACKS) {
    // The push callback returns the number of arguments it pushed for the call. A negative number
    // means no call: -1 is a plain skip without error, and another one is a negated error code, so
    // -5 becomes code 5.
    int n = t->callbacks.push ? t->callbacks.push(s, t->number, m->user_payload) : -1;
    ErrorCode code = ERR_NONE;
    if (n < 0)
      code = n == -1 ? ERR_NONE : -n;
    else
      code = callback_pcall(s, n, 0);
    // Drops whatever the push callback or the call left, before the after callback runs. That
    // callback runs on each outcome, including a skip and an error.
    vm_set_top(s, base);
    if (t->callbacks.after) t->callbacks.after(s, t->number, m->user_payload);
    // A stop request replaces success only, so a real error from the handler is still the one
    // reported.
    if (!code && err_stop_flag()) code = ERR_USERABORT;
    return code;
  }
  // The function has to lie below its argument, so it is fetched before the table is made.
  vm_raw_get_index(s, AUX_REGISTRY, m->handler);
  vm_new_table(s);
  fill_table(s, m);
  // A negative reference means no user data, and the key is then left out.
  if (m->userdata >= 0) {
    vm_push_string(s, "userdata");
    vm_raw_get_index(s, AUX_REGISTRY, m->userdata);
    vm_set_table(s, -3);
  }
  // The event's own time is used when it has one and the caller did not ask for the present time.
  // The handler sees seconds since the time base: 1002.5 with a base of 1000 gives 2.5.
  double when = (m->event_time && !use_now) ? m->timestamp : unix_time_seconds();
  table_set_double(s, "timestamp", when - event_time_base());
  if (!discard_results) {
    // The call consumes the function and its argument, so a second reference to the table is moved
    // below both: function, table becomes table, function, table.
    vm_push_value(s, -1);
    vm_insert(s, base + 1);  // the table stays under the handler's results
  }
  if (m->kind == MSG_FILL_MUSIC) g_fill_music_running = 1;
  ErrorCode code = callback_pcall(s, 1, discard_results ? 0 : VM_MULTRET);
  g_fill_music_running = 0;
  if (code) vm_set_top(s, base);
  // The payload is freed after the call because fill_table still reads from it, and also after a
  // failed handler. Clearing the pointer keeps later code from freeing it again.
  if (m->kind == MSG_RUN_FINISHED && m->payload && event_hooks().run_free) {
    event_hooks().run_free(m->payload);
    m->payload = nullptr;
  }
  if (!code && err_stop_flag()) code = ERR_USERABORT;
  return code;
}
