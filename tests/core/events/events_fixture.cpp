/*
 * Builds a fresh machine, one registered display and a fake timer clock for each event test, and
 * takes them down afterwards. Scripts are compiled to a chunk in memory, loaded through a reader
 * callback and run in a protected call; their results come back through script globals. Input is
 * packed into a PluginEventData and enters by the plug-in posting call. While a command waits, the
 * hook table calls wait_hook, which passes on to the function a test has put in g_on_wait.
 */
#include "events_fixture.h"

#include <vector>

#include "core/auxlib/auxlib.h"
#include "core/error/error.h"
#include "core/events/buttons.h"
#include "core/events/event_hooks.h"
#include "core/events/event_library.h"
#include "core/events/event_queue.h"
#include "core/events/user_events.h"
#include "core/objects/object_registry.h"
#include "core/runtime/library_registry.h"
#include "core/runtime/runtime_tags.h"
#include "platform/timer.h"
#include "tlc.h"

void (*g_on_wait)() = nullptr;

namespace {

struct Input {
  const std::vector<uint8_t>* bytes;
  bool done;
};

const char* read_all(VmState*, void* user, size_t* size)
{
  auto* in = static_cast<Input*>(user);
  // The whole chunk goes out on the first call; any later call reports the end with size 0 and
  // null.
  if (in->done) {
    *size = 0;
    return nullptr;
  }
  in->done = true;
  *size = in->bytes->size();
  return reinterpret_cast<const char*>(in->bytes->data());
}

void wait_hook()
{
  if (g_on_wait) g_on_wait();
}

}  // namespace

void EventsTest::SetUp()
{
  err_set_stop_flag(0);
  runtime_tags_reset();
  timer_use_fake_clock(1);
  timer_set_wake_hook([] {});
  // The reset has to precede the assignment below, or it would wipe the wait hook again.
  event_hooks_reset();
  event_hooks().wait_event_loop_iteration = wait_hook;
  g_on_wait = nullptr;
  s = vm_open();
  ASSERT_NE(s, nullptr);
  vm_push_value(s, VM_GLOBALS_INDEX);
  ASSERT_EQ(event_library_open(s), 0);
  vm_set_top(s, 0);
  event_queue_init();
  event_display_init(&display, 1);
  buttons = ButtonList{};
  buttons.bgpic_id = 1;
  display.bgpic = &buttons;
  display.handle = &display;
  event_display_register(&display);
  event_display_set_current(&display);
  // Tests post left clicks and the escape key as plain input, so neither may count as a request to
  // quit.
  for (int q : {QUIT_OPTION_LEFTMOUSE, QUIT_OPTION_ESCAPE}) set_quit_option(q, 0);
  set_quit_option(QUIT_OPTION_CTRLC, 1);
}

void EventsTest::TearDown()
{
  // The picture's owner frees its buttons.
  bgpic_buttons_free(s, &buttons);
  // The order matters: freeing the buttons and event_close both take `s`, so they have to run
  // before vm_close.
  event_display_unregister(&display);
  event_close(s);
  vm_close(s);
  library_registry_free();
  obj_registry_free();
  event_hooks_reset();
  err_set_stop_flag(0);
  g_on_wait = nullptr;
}

int EventsTest::run(const std::string& source)
{
  std::vector<uint8_t> chunk;
  std::string error;
  if (!tlc_compile_chunk(source, "test.tl", chunk, error)) {
    ADD_FAILURE() << error;
    return -1;
  }
  err_set_stop_flag(0);  // a failure of an earlier script set it
  Input in{&chunk, false};
  int code = vm_load(s, read_all, &in, "test.tl");
  if (code) return code;
  code = vm_pcall(s, 0, 0, 0);
  vm_set_top(s, 0);
  return code;
}

// A fatal assertion leaves only this function, so the test body carries on after a failed script.
void EventsTest::ok(const std::string& source) { ASSERT_EQ(run(source), 0) << source; }

double EventsTest::number(const char* global)
{
  vm_push_string(s, global);
  vm_get_table(s, VM_GLOBALS_INDEX);
  double n = vm_to_number(s, -1);
  vm_set_top(s, -2);
  return n;
}

std::string EventsTest::text(const char* global)
{
  vm_push_string(s, global);
  vm_get_table(s, VM_GLOBALS_INDEX);
  // The length is passed explicitly to keep zero bytes inside a string, as in "a b\0c". A global
  // that isn't a string reads as "".
  std::string t = vm_type(s, -1) == VM_TSTRING ? std::string(vm_to_string(s, -1), vm_strlen(s, -1)) : "";
  vm_set_top(s, -2);
  return t;
}

int EventsTest::post_key(int code, int pressed, uint32_t qualifiers)
{
  PluginEventData d{};
  d.display = &display;
  d.a = code;
  d.b = pressed;
  d.c = static_cast<int32_t>(qualifiers);
  return plugin_event_post(s, 4, &d);
}

int EventsTest::post_button(int button, int pressed, int x, int y)
{
  PluginEventData d{};
  d.display = &display;
  d.a = x;
  d.b = y;
  d.c = button;
  d.d = pressed;
  return plugin_event_post(s, 3, &d);
}

// Button 0 stands for no button, which makes the post a mere move.
int EventsTest::post_pointer(int x, int y) { return post_button(0, 0, x, y); }
