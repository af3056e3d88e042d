// Plug-in event types, plug-in posting and the queue's own rules.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "core/args/command_args.h"
#include "core/auxlib/auxlib.h"
#include "core/error/error.h"
#include "core/events/event_dispatcher.h"
#include "core/events/event_queue.h"
#include "core/events/user_events.h"
#include "base/mem.h"
#include "events_fixture.h"
#include "platform/clock.h"

namespace {

// Exercises plug-in event types and the queue they share with window, key and menu events. A type
// is registered with either one callback, which fills the message table for a script handler, or
// three, which push a call, follow up after it and free the payload. Posts put events into the
// queue, also from other threads, and CheckEvent on the script thread takes them out and runs the
// callbacks or handlers. The callbacks here count their calls in g_c, so tests using those counts
// reset it first.
struct Counters {
  int fills = 0, pushes = 0, afters = 0, frees = 0;
  int push_result = 0;
};
Counters g_c;

void fill(VmState* s, int number, void* payload)
{
  g_c.fills++;
  table_set_int(s, "value", *static_cast<int*>(payload));
}
int push(VmState* s, int number, void* payload)
{
  g_c.pushes++;
  if (g_c.push_result < 0) return g_c.push_result;
  vm_push_string(s, "plugincalled");
  // vm_get_table swaps the name for the global function, so the stack holds the function and then
  // its argument.
  vm_get_table(s, VM_GLOBALS_INDEX);
  vm_push_number(s, *static_cast<int*>(payload));
  return 1;
}
void after(VmState*, int, void*) { g_c.afters++; }
void free_payload(VmState*, int, void* payload)
{
  g_c.frees++;
  mem_free(payload);
}

int* new_payload(int v)
{
  // Comes from mem_alloc because free_payload gives the block back with mem_free.
  auto* p = static_cast<int*>(mem_alloc(sizeof(int), 1));
  *p = v;
  return p;
}

TEST_F(EventsTest, TypesAreNumberedFrom30AndNamesMustBeFree)
{
  UserEventCallbacks one{fill, nullptr, nullptr, nullptr};
  EXPECT_EQ(user_event_register("OnMouseMove", 0, &one, 0), 0);
  EXPECT_EQ(user_event_register("onconnect", 0, &one, 0), 0);
  // The two refused names above return 0 and use up no number, so the first accepted type gets 30;
  // likewise ONPING, a clash that ignores case, leaves 31 for OnPong.
  EXPECT_EQ(user_event_register("OnPing", 0, &one, 0), 30);
  EXPECT_EQ(user_event_register("ONPING", 0, &one, 0), 0);
  EXPECT_EQ(user_event_register("OnPong", 0, &one, 0), 31);
  EXPECT_NE(user_event_handler_slot("onpong"), nullptr);
  EXPECT_EQ(user_event_handler_slot("onpang"), nullptr);
  EXPECT_EQ(user_event_find("OnPing", nullptr), -1);
}

TEST_F(EventsTest, OneCallbackTypesNeedAHandler)
{
  g_c = {};
  UserEventCallbacks one{fill, nullptr, nullptr, nullptr};
  int type = user_event_register("OnPing", 0, &one, 0);
  ASSERT_EQ(type, 30);
  // This type has no free callback, so the payload can be a local variable; it has to stay alive
  // until CheckEvent has read it.
  int v = 41;
  // No handler: the event is dropped (the one-callback kind owns no payload rule).
  ASSERT_EQ(plugin_event_post(s, type, &v), 0);
  ok("local r = CheckEvent() t = r.triggered");
  EXPECT_EQ(number("t"), 0);
  EXPECT_EQ(g_c.fills, 0);
  ok(R"(
    function h(m) action = m.action value = m.value ud = m.userdata end
    InstallEventHandler({OnPing = h}, "u")
  )");
  intptr_t tags[] = {1, 0, 0, 0};
  // Starts negative so that the later check proves the lookup wrote a userdata reference through
  // tag 1.
  RegistryRef ud = -5;
  tags[1] = reinterpret_cast<intptr_t>(&ud);
  EXPECT_GE(user_event_find("onping", tags), 0);
  EXPECT_GE(ud, 0);
  v = 42;
  ASSERT_EQ(plugin_event_post(s, type, &v), 0);
  ok("local r = CheckEvent() t = r.triggered")
  ;
  EXPECT_EQ(number("t"), 1);
  EXPECT_EQ(text("action"), "OnPing");
  EXPECT_EQ(number("value"), 42);
  EXPECT_EQ(text("ud"), "u");
}

TEST_F(EventsTest, ThreeCallbackTypesAlwaysRunAndFreeTheirPayload)
{
  g_c = {};
  UserEventCallbacks three{nullptr, push, after, free_payload};
  int type = user_event_register("OnData", 1, &three, 0);
  ok("got = 0 function plugincalled(v) got = v end");
  ASSERT_EQ(plugin_event_post(s, type, new_payload(5)), 0);
  ok("local r = CheckEvent() t = r.triggered");
  EXPECT_EQ(number("got"), 5);
  EXPECT_EQ(number("t"), 0);  // counts as no handler
  EXPECT_EQ(g_c.afters, 1);
  EXPECT_EQ(g_c.frees, 1);
  // -1 skips the call without an error, -1055 with ERR_WRONGUSAGE.
  struct Case {
    int push_result;
    int code;
  } cases[] = {{-1, 0}, {-ERR_WRONGUSAGE, ERR_WRONGUSAGE}};
  for (const Case& c : cases) {
    g_c.push_result = c.push_result;
    int afters = g_c.afters, frees = g_c.frees;
    ASSERT_EQ(plugin_event_post(s, type, new_payload(6)), 0);
    // The script call is skipped in both cases, but the cleanup callbacks still run, so the counts
    // go up by one.
    EXPECT_EQ(run("got = 0 CheckEvent()"), c.code);
    EXPECT_EQ(g_c.afters, afters + 1);
    EXPECT_EQ(g_c.frees, frees + 1);
  }
  // Dispatching at once on the script thread.
  g_c.push_result = 0;
  err_set_stop_flag(0);  // the failed script above set it
  // user_event_dispatch runs the callbacks at once on the bound script thread and queues the event
  // on another one.
  events_bind_script_thread();
  EXPECT_EQ(user_event_dispatch(s, type, new_payload(9)), 0);
  EXPECT_EQ(number("got"), 9);
  // After shutdown has begun a post is refused and its payload freed.
  int frees = g_c.frees;
  plugin_events_set_shutdown(1);
  // The refused post still returns 0, so a caller cannot tell from the result; the payload is gone
  // either way and must not be used again.
  EXPECT_EQ(plugin_event_post(s, type, new_payload(1)), 0);
  EXPECT_EQ(g_c.frees, frees + 1);
  EXPECT_EQ(event_queue_count(), 0);
  plugin_events_set_shutdown(0);
}

TEST_F(EventsTest, RunCallbacksRunOnTheScriptThread)
{
  static int ran;
  ran = 0;
  RunCallbackPayload cb{[](VmState*, void* user) {
                          ran += *static_cast<int*>(user);
                          return 0;
                        },
                        nullptr};
  int three = 3;
  cb.user = &three;
  // Type 1 carries a function to run instead of an event for a handler; it waits in the queue
  // until CheckEvent.
  ASSERT_EQ(plugin_event_post(s, 1, &cb), 0);
  EXPECT_EQ(ran, 0);
  ok("CheckEvent()");
  EXPECT_EQ(ran, 3);
}

TEST_F(EventsTest, KeyPostsStoreStatesAndHonourTheQuitSwitches)
{
  ASSERT_EQ(post_key(400, 1), 0);  // queued, but no key state stored
  EXPECT_EQ(event_queue_count(), 1);
  ASSERT_EQ(post_key('a', 1), 0);
  EXPECT_EQ(display.key_states['a'], 1);
  // With a alone held, ANY is true and the return key is not; the names are matched without regard
  // to case, as RETURN further down shows.
  ok("down = IsKeyDown(\"a\") any = IsKeyDown(\"ANY\") ret = IsKeyDown(\"return\")");
  EXPECT_EQ(number("down"), 1);
  EXPECT_EQ(number("any"), 1);
  EXPECT_EQ(number("ret"), 0);
  EXPECT_EQ(run("IsKeyDown(\"nosuchkey\")"), ERR_WRONGUSAGE);
  post_key(274, 1);
  ok("ret = IsKeyDown(\"RETURN\")");
  EXPECT_EQ(number("ret"), 1);
  // Qualifier keys are tested through the held modifiers.
  post_key(306, 1);
  ok("sh = IsKeyDown(\"LSHIFT\")");
  EXPECT_EQ(number("sh"), 1);
  // The arguments -1 and 1 empty the whole queue, so the counts further down start from zero.
  event_free_first(-1, 1);
  struct Case {
    int key, pressed;
    uint32_t q;
    int escape_quit;
    int quits;
  } cases[] = {
      {275, 1, 0, 0, 0},
      {275, 1, 0, 1, 1},
      {'c', 1, 0x80400000, 0, 1},  // Ctrl+C while CtrlCQuit is on
      {'C', 1, 0x80800000, 0, 1},
      {'c', 1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    err_set_stop_flag(0);
    set_quit_option(QUIT_OPTION_ESCAPE, c.escape_quit);
    post_key(c.key, c.pressed, c.q);
    EXPECT_EQ(err_stop_flag(), c.quits) << c.key;
    event_free_first(-1, 1);
  }
  err_set_stop_flag(0);
  // Alt+Return released switches the mode unless the display forbids it.
  post_key(274, 0, 0x80040000);
  // The release itself and the mode switch it causes make two events; with no_mode_switch set, the
  // release alone remains.
  EXPECT_EQ(event_queue_count(), 2);
  event_free_first(-1, 1);
  display.no_mode_switch = 1;
  post_key(274, 0, 0x80040000);
  EXPECT_EQ(event_queue_count(), 1);
}

TEST_F(EventsTest, ModeSwitchEventsReportTheNewMode)
{
  ok("function h(m) mode = m.mode end InstallEventHandler({modeswitch = h})");
  ASSERT_EQ(event_post(&display, RAW_MODE_SWITCH, 0, 0, 0, nullptr), 1);
  ok("CheckEvent()");
  EXPECT_EQ(number("mode"), 1);
}

// ---- The queue --------------------------------------------------------------------------

TEST_F(EventsTest, PostsAreRefusedAfterShutdown)
{
  event_queue_shutdown();
  // A refused post returns 0 and queues nothing; event_queue_init opens the queue again.
  EXPECT_EQ(event_post(&display, RAW_CLOSE, 0, 0, 0, nullptr), 0);
  EXPECT_EQ(event_queue_count(), 0);
  event_queue_init();
  EXPECT_EQ(event_post(&display, RAW_CLOSE, 0, 0, 0, nullptr), 1);
  EXPECT_EQ(event_free_first(-1, 1), 0);
  EXPECT_EQ(event_free_first(-1, 1), 0);  // an empty queue
  EXPECT_EQ(event_queue_head(), nullptr);
}

TEST_F(EventsTest, SizeEventsOfScaledDisplaysAreNotQueued)
{
  display.auto_scale = 1;
  EXPECT_EQ(event_post(&display, RAW_SIZE, 0, 0, 0, nullptr), 0);
  EXPECT_EQ(event_queue_count(), 0);
}

TEST_F(EventsTest, OldEventsArePurgedFromTheFrontOnly)
{
  event_queue_set_age_limit(1000);
  for (int i = 0; i < 4; i++) event_post(&display, RAW_CLOSE, 0, 0, 0, nullptr);
  TimeValue now;
  current_time_sec_usec(&now);
  // Ages 1001, 1000, 0 and 5000 ms: only the first goes.
  int ages[] = {1001 + 50, 1000 - 50, 0, 5000};
  int i = 0;
  for (QueuedEvent* e = event_queue_head(); e; e = e->next, i++) {
    // Splits milliseconds into seconds and microseconds: 1051 becomes 1 s and 51000 us.
    TimeValue age{static_cast<uint32_t>(ages[i] / 1000), static_cast<uint32_t>(ages[i] % 1000) * 1000};
    e->posted = now;
    timeval_sub(&e->posted, &age);
  }
  event_purge_old();
  // The first event is 1051 ms old and goes. The second, at 950, is within the limit of 1000 and
  // ends the purge, so the fourth stays despite its 5000.
  EXPECT_EQ(event_queue_count(), 3);
  event_queue_set_age_limit(-1);
  // A limit of -1 turns the purge off, so even a time of zero keeps the event.
  event_queue_head()->posted = TimeValue{0, 0};
  event_purge_old();
  EXPECT_EQ(event_queue_count(), 3);
  event_queue_set_age_limit(60000);
}

TEST_F(EventsTest, AForgottenDisplayLeavesItsEventsWithoutDisplay)
{
  ok("function h(m) got = 1 end InstallEventHandler({closewindow = h})");
  event_post(&display, RAW_CLOSE, 0, 0, 0, nullptr);
  event_forget_display(&display);
  ASSERT_NE(event_queue_head(), nullptr);
  EXPECT_EQ(event_queue_head()->display, nullptr);
  // An event without a display is taken off the queue but reaches no handler.
  ok("got = 0 CheckEvent()");
  EXPECT_EQ(number("got"), 0);
  EXPECT_EQ(event_queue_count(), 0);
}

TEST_F(EventsTest, MenuSelectCopiesTheItemText)
{
  ok("function h(m) item = m.item sel = m.selected end InstallEventHandler({onmenuselect = h})");
  std::string id = "file.open";
  post_menu_select(&display, id.c_str(), 1);
  // Changed before the event is handled, so the handler can see the old text just because the post
  // made its own copy.
  id = "changed";
  ok("CheckEvent()");
  EXPECT_EQ(text("item"), "file.open");
  EXPECT_EQ(number("sel"), 1);
}

// ---- Other threads ---------------------------------------------------------------------

TEST_F(EventsTest, OtherThreadsPostWhileTheScriptThreadDispatches)
{
  UserEventCallbacks one{nullptr, nullptr, nullptr, nullptr};
  int ping = user_event_register("OnPing", 0, &one, 0);
  ok(R"(
    count = 0
    pings = 0
    function h(m) count = count + 1 end
    function p(m) pings = pings + 1 end
    InstallEventHandler({onkeydown = h, onkeyup = h, onping = p})
  )");
  constexpr int kThreads = 4, kPosts = 200;
  std::atomic<int> started{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; t++) {
    threads.emplace_back([&, t] {
      started++;
      for (int i = 0; i < kPosts; i++) {
        // Even rounds press and odd rounds release; both handlers are h, so each post adds one to
        // count, 4 * 200 = 800.
        post_key('a' + t, i % 2 == 0);
        post_pointer(i, t);  // writes display state under its lock
        if (i % 50 == 0) {
          // Dispatching a plug-in event from another thread queues it.
          user_event_dispatch(nullptr, ping, nullptr);
        }
      }
    });
  }
  // The script thread checks events while the posts arrive.
  while (started < kThreads) std::this_thread::yield();
  for (int i = 0; i < 50; i++) ok("CheckEvent()");
  // Joining first means no post can arrive after the final CheckEvents, so the totals are exact
  // and the queue ends empty.
  for (auto& th : threads) th.join();
  ok("CheckEvents()");
  EXPECT_EQ(number("count"), kThreads * kPosts);
  // Rounds 0, 50, 100 and 150 send a ping: 4 per thread, 16 in total.
  EXPECT_EQ(number("pings"), kThreads * (kPosts / 50));
  EXPECT_EQ(event_queue_count(), 0);
}

}  // namespace
