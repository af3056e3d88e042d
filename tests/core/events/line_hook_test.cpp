// The line hook: silent while nothing changed on the window side, one poll
// after a change, a quit request stopping the script with ERR_USERABORT, and
// the line-hook switch that keeps new lines from polling.
#include <thread>

#include "core/error/error.h"
#include "core/events/event_hooks.h"
#include "core/events/event_queue.h"
#include "core/events/event_wait.h"
#include "core/events/line_hook.h"
#include "core/vm/vm_debug_access.h"
#include "events_fixture.h"

namespace {

int g_syncs = 0;
ErrorCode g_sync_failure = 0;
void (*g_act)(EventsTest* t, int round) = nullptr;
EventsTest* g_test = nullptr;

// A window floor's poll: counts, may fail, and takes quit requests as the
// default poll does.
int counting_sync(VmState* s, ErrorCode* code)
{
  g_syncs++;
  if (g_sync_failure) {
    *code = g_sync_failure;
    return 1;
  }
  return quit_request_sync(s, code);
}

// act(round): what happens on the window side while the script runs.
int cmd_act(VmState* s)
{
  if (g_act) g_act(g_test, static_cast<int>(vm_to_number(s, 1)));
  return 0;
}

class LineHookTest : public EventsTest {
 public:
  void SetUp() override
  {
    EventsTest::SetUp();
    line_hook_shutdown();  // registering the fixture's display marked a change
    g_syncs = 0;
    g_sync_failure = 0;
    g_act = nullptr;
    g_test = this;
    event_hooks().sync_display_window_state = counting_sync;
    vm_push_string(s, "act");
    vm_push_native_closure(s, cmd_act, 0);
    vm_set_table(s, VM_GLOBALS_INDEX);
    vm_set_hook(s, line_hook, VM_MASK_LINE, 0);
  }
  void TearDown() override
  {
    line_hook_shutdown();
    EventsTest::TearDown();
  }
};

const char* const kLoop = R"(
  rounds = 0
  for i = 1, 40 do
    act(i)
    rounds = i
  end
)";

TEST_F(LineHookTest, PollsOnlyAfterAChangeAndStopsOnAQuitRequest)
{
  struct Case {
    const char* what;
    void (*act)(EventsTest* t, int round);
    ErrorCode failure;  // what the window poll reports
    int code;
    int syncs;
    int rounds;  // the last round that completed
    int quit_left;  // a quit request still waits after the run
  };
  const Case cases[] = {
      {"nothing changed", nullptr, 0, 0, 0, 40, 0},
      {"a window floor marked a change", [](EventsTest*, int r) {
         if (r == 10) line_hook_mark_pending();
       }, 0, 0, 1, 40, 0},
      {"an event posted from another thread", [](EventsTest*, int r) {
         if (r == 10) std::thread([] { event_post(nullptr, RAW_USER_FIRST, 0, 0, 0, nullptr); }).join();
       }, 0, 0, 1, 40, 0},
      {"a pointer move posted by a plug-in", [](EventsTest* t, int r) {
         if (r == 10) t->post_pointer(5, 6);
       }, 0, 0, 1, 40, 0},
      {"changes in two rounds", [](EventsTest*, int r) {
         if (r == 10 || r == 20) line_hook_mark_pending();
       }, 0, 0, 2, 40, 0},
      {"a quit request", [](EventsTest*, int r) {
         if (r == 10) quit_request_post();
       }, 0, ERR_USERABORT, 1, 9, 0},
      {"a failing window poll", [](EventsTest*, int r) {
         if (r == 10) line_hook_mark_pending();
       }, ERR_MEM, ERR_MEM, 1, 9, 0},
      {"a quit request while the switch is set", [](EventsTest*, int r) {
         if (r == 1) line_hook_set_disabled(1);
         if (r == 10) quit_request_post();
       }, 0, 0, 0, 40, 1},
      {"the switch cleared after a quit request", [](EventsTest*, int r) {
         if (r == 1) line_hook_set_disabled(1);
         if (r == 10) quit_request_post();
         if (r == 20) line_hook_set_disabled(0);
       }, 0, ERR_USERABORT, 1, 19, 0},
  };
  // At every line, and installed on request as start-up does: the same polls.
  for (int mask : {int(VM_MASK_LINE), VM_MASK_LINE | VM_MASK_ON_REQUEST}) {
    vm_set_hook(s, line_hook, mask, 0);
    for (const Case& c : cases) {
      line_hook_shutdown();
      g_syncs = 0;
      g_act = c.act;
      g_sync_failure = c.failure;
      EXPECT_EQ(run(kLoop), c.code) << c.what << ", mask " << mask;
      EXPECT_EQ(g_syncs, c.syncs) << c.what << ", mask " << mask;
      EXPECT_EQ(number("rounds"), c.rounds) << c.what << ", mask " << mask;
      EXPECT_EQ(quit_request_take(), c.quit_left) << c.what << ", mask " << mask;
      event_free_first(-1, 1);
    }
  }
}

TEST_F(LineHookTest, AQuitRequestEndsTheWaitsWithTheDefaultPoll)
{
  event_hooks().sync_display_window_state = quit_request_sync;
  g_on_wait = [] { quit_request_post(); };
  run("WaitEvent() reached = 1");
  EXPECT_EQ(err_stop_flag(), 1);
  EXPECT_EQ(number("reached"), 0);
  err_set_stop_flag(0);
  EXPECT_EQ(wait_with_events(s, 1000), ERR_USERABORT);
  EXPECT_EQ(quit_request_take(), 0);
}

TEST_F(LineHookTest, InstallSetsTheLineHookAndTheDefaultPoll)
{
  event_hooks().sync_display_window_state = nullptr;
  vm_set_hook(s, nullptr, 0, 0);
  line_hook_install(s);
  EXPECT_EQ(vm_get_hook(s), line_hook);
  EXPECT_EQ(vm_get_hook_mask(s), VM_MASK_LINE);
  EXPECT_EQ(vm_get_hook_count(s), 0);
  EXPECT_EQ(event_hooks().sync_display_window_state, quit_request_sync);
  // A window floor's own poll is kept.
  event_hooks().sync_display_window_state = counting_sync;
  line_hook_install(s);
  EXPECT_EQ(event_hooks().sync_display_window_state, counting_sync);
  // The first line after installing polls once.
  ASSERT_EQ(run("a = 1\nb = 2\nc = 3\n"), 0);
  EXPECT_EQ(g_syncs, 1);
}

}  // namespace
