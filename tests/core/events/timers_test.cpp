// Intervals and timeouts through the fake clock, and the timer thread itself.
#include <gtest/gtest.h>

#include <atomic>

#include "core/error/error.h"
#include "core/events/event_dispatcher.h"
#include "core/events/event_wait.h"
#include "core/events/timed_callbacks.h"
#include "events_fixture.h"
#include "platform/timer.h"

namespace {

// Drives script intervals and timeouts with a fake clock that moves just when a test calls
// timer_fake_advance. Advancing marks timers as fired, and the handlers run later, when drain lets
// the script check its events, so the tests pair the two steps. Later tests go below the script
// commands: to the shared ticker, to an adapter that replaces the platform timer, to the
// platform's timer list and to its real thread. The last test uses a wait that moves the clock
// itself.
const char* kCounters = R"(
fired = 0
function f(m) fired = fired + 1 last = m.action end
)";

// Runs every pending handler.
void drain(EventsTest* t) { t->ok("CheckEvents()"); }

TEST_F(EventsTest, IntervalsFireAtTheirPeriod)
{
  ok(std::string(kCounters) + "SetInterval(1, f, 100)");
  struct Step {
    int advance, fired;
  } steps[] = {{99, 0}, {1, 1}, {50, 1}, {50, 2}, {100, 3}, {350, 4}};  // missed periods give one firing
  // The clock stands at 99, 100, 150, 200, 300 and 650 after the steps; the last one passes 400,
  // 500 and 600 yet adds a single firing.
  for (const Step& st : steps) {
    timer_fake_advance(st.advance);
    drain(this);
    EXPECT_EQ(number("fired"), st.fired) << st.advance;
  }
  EXPECT_EQ(text("last"), "Interval");
}

TEST_F(EventsTest, TimeoutsFireOnceAndAreGone)
{
  ok(std::string(kCounters) + "t = SetTimeout(nil, f, 50)");
  timer_fake_advance(50);
  drain(this);
  timer_fake_advance(500);
  drain(this);
  EXPECT_EQ(number("fired"), 1);
  EXPECT_EQ(text("last"), "Timeout");
  // t is the value SetTimeout returned for nil; once the timeout has fired it is unknown, which
  // gives ERR_FINDARRAY, whereas an unknown plain number gives ERR_FINDTIMEOUT.
  EXPECT_EQ(run("ClearTimeout(t)"), ERR_FINDARRAY);
  EXPECT_EQ(timer_count(), 0);
}

TEST_F(EventsTest, ATimeoutHandlerMayStartTheSameNumberAgain)
{
  ok(R"(
    fired = 0
    function f(m) fired = fired + 1 if fired < 3 then SetTimeout(1, f, 10) end end
    SetTimeout(1, f, 10)
  )");
  // Firings 1 and 2 set timeout 1 again from inside its own handler and the third does not, so
  // five rounds give 3. The new timer has to survive the cleanup of the one that just fired.
  for (int i = 0; i < 5; i++) {
    timer_fake_advance(10);
    drain(this);
  }
  EXPECT_EQ(number("fired"), 3);
}

TEST_F(EventsTest, IntervalCommandsCheckTheirArguments)
{
  struct Case {
    const char* call;
    int code;
  } cases[] = {
      {"SetInterval(1, f, 0)", ERR_WRONGUSAGE},
      {"SetInterval(1, f, -5)", ERR_WRONGUSAGE},
      {"SetTimeout(1, f, 0)", ERR_WRONGUSAGE},
      {"SetInterval(1, 5, 100)", ERR_FUNCEXPECTED},
      {"ClearInterval(7)", ERR_FINDINTERVAL},
      {"ClearTimeout(7)", ERR_FINDTIMEOUT},
      {"ChangeInterval(7, 10)", ERR_FINDINTERVAL},
  };
  ok("function f() end");
  for (const Case& c : cases) EXPECT_EQ(run(c.call), c.code) << c.call;
  // Repeated so that the argument read next belongs to this call and not to the last table entry.
  EXPECT_EQ(run("ClearInterval(7)"), ERR_FINDINTERVAL);
  EXPECT_EQ(error_arg_index(), 7);
  // A period of 0 or less never reaches the timer.
  ok("SetInterval(2, f, 10)");
  EXPECT_EQ(run("ChangeInterval(2, 0)"), ERR_WRONGUSAGE);
  // One timer left: the refused change keeps interval 2, and the refused calls in the table added
  // none.
  EXPECT_EQ(timer_count(), 1);
}

TEST_F(EventsTest, ANumberUsedTwiceKeepsOneIntervalWithTheSecondFunction)
{
  ok(R"(
    log = ""
    function a() log = log .. "a" end
    function b() log = log .. "b" end
    SetInterval(1, a, 100)
    SetInterval(1, b, 100)
  )");
  EXPECT_EQ(timer_count(), 1);
  timer_fake_advance(100);
  drain(this);
  EXPECT_EQ(text("log"), "b");
}

TEST_F(EventsTest, ChangeIntervalFiresAtOnceThenAtTheNewPeriod)
{
  ok(std::string(kCounters) + "SetInterval(1, f, 1000) ChangeInterval(1, 30)");
  // The clock does not move here; the change alone makes the interval due. The next firing then
  // needs the full 30 ms, 29 + 1.
  timer_fake_advance(0);
  drain(this);
  EXPECT_EQ(number("fired"), 1);
  timer_fake_advance(29);
  drain(this);
  EXPECT_EQ(number("fired"), 1);
  timer_fake_advance(1);
  drain(this);
  EXPECT_EQ(number("fired"), 2);
}

TEST_F(EventsTest, RemovingTheIntervalTheDispatcherVisitsNextIsSafe)
{
  // 1 fires first and clears 2, whose timer is also due: 2 must not run.
  ok(R"(
    log = ""
    function a() log = log .. "a" ClearInterval(2) end
    function b() log = log .. "b" end
    function c() log = log .. "c" end
    SetInterval(1, a, 10)
    SetInterval(2, b, 10)
    SetInterval(3, c, 10)
  )");
  timer_fake_advance(10);
  drain(this);
  // The walk has to go on to 3 although the entry before it vanished during the handler; two of
  // three timers remain.
  EXPECT_EQ(text("log"), "ac");
  EXPECT_EQ(timer_count(), 2);
}

TEST_F(EventsTest, TheTickerLivesWhileAnyUserHoldsIt)
{
  ASSERT_EQ(ticker_acquire(s, 0), 0);
  ASSERT_EQ(ticker_acquire(s, 1), 0);
  EXPECT_EQ(timer_count(), 1);
  // Both users share one timer, so the first release leaves it running and the last one removes
  // it.
  ticker_release(s, 0);
  EXPECT_EQ(timer_count(), 1);
  // Its firings wake waiters but run no handler.
  timer_fake_advance(TICKER_PERIOD_MS);
  ok("local r = CheckEvent() t = r.triggered");
  EXPECT_EQ(number("t"), 0);
  ticker_release(s, 1);
  EXPECT_EQ(timer_count(), 0);
  // Network handlers hold it for user 1.
  ok("function f() end InstallEventHandler({onconnect = f})");
  EXPECT_EQ(timer_count(), 1);
  ok("InstallEventHandler({onconnect = 0})");
  EXPECT_EQ(timer_count(), 0);
}

TEST_F(EventsTest, ObjectDataOfTimersIsFreedWithThem)
{
  ok(std::string(kCounters) + "SetInterval(5, f, 10)");
  TimedCallback* t = nullptr;
  ASSERT_EQ(interval_find(ObjectRef{5, nullptr}, &t), 0);
  EXPECT_EQ(obj_count_of_type(OBJ_INTERVAL), 1);
  EXPECT_EQ(obj_find(OBJ_INTERVAL, ObjectRef{5, nullptr}), &t->header);
  ok("ClearInterval(5)");
  EXPECT_EQ(obj_count_of_type(OBJ_INTERVAL), 0);
}

// ---- Timer adapters -----------------------------------------------------------------

struct FakeAdapter {
  static int registered, freed;
  // The running count serves as the timer handle: the interval gets 1 and the timeout 2, which are
  // the values reported as fired below.
  static void* reg(VmState*, int ms, int kind) { return reinterpret_cast<void*>(static_cast<intptr_t>(++registered)); }
  static void free_timer(void*) { freed++; }
};
int FakeAdapter::registered = 0;
int FakeAdapter::freed = 0;

TEST_F(EventsTest, AdapterFiringsRunOnTheScriptThreadThroughTheQueue)
{
  FakeAdapter::registered = FakeAdapter::freed = 0;
  TimerAdapter a{FakeAdapter::reg, FakeAdapter::free_timer};
  EXPECT_EQ(set_timer_adapter(&a, 0, 0), ERR_SETADAPTER);  // only while requirements are read
  ASSERT_EQ(set_timer_adapter(&a, 0, 1), 0);
  ok(std::string(kCounters) + "SetInterval(1, f, 10) SetTimeout(2, f, 10)");
  EXPECT_EQ(timer_count(), 0);  // the platform timer is not used
  ASSERT_EQ(timer_adapter_fired(reinterpret_cast<void*>(1)), 0);
  ASSERT_EQ(timer_adapter_fired(reinterpret_cast<void*>(2)), 0);
  // A handle nobody registered is accepted with 0 and adds no firing.
  ASSERT_EQ(timer_adapter_fired(reinterpret_cast<void*>(99)), 0);
  EXPECT_EQ(number("fired"), 0);  // nothing ran on the reporting call
  drain(this);
  EXPECT_EQ(number("fired"), 2);
  EXPECT_EQ(FakeAdapter::freed, 1);  // the timeout's timer
  ok("ClearInterval(1)");
  EXPECT_EQ(FakeAdapter::freed, 2);
  clear_timer_adapter();
}

// ---- The timer thread -----------------------------------------------------------------

TEST(PlatformTimer, NextFiredWalksTheListAndDropsTimeouts)
{
  timer_use_fake_clock(1);
  timer_set_wake_hook([] {});
  timer_free_all();
  TimerOwner a{1, nullptr}, b{2, nullptr}, c{0, reinterpret_cast<void*>(8)};
  ASSERT_EQ(timer_control(TIMER_ADD_INTERVAL, a, 10), 0);
  ASSERT_EQ(timer_control(TIMER_ADD_TIMEOUT, b, 10), 0);
  ASSERT_EQ(timer_control(TIMER_ADD_INTERVAL, c, 20), 0);
  EXPECT_EQ(timer_control(TIMER_ADD_INTERVAL, c, 0), ERR_TIMER);
  timer_fake_advance(10);
  int kind;
  TimerOwner owner{};
  TimerNode* pos = timer_next_fired(nullptr, &kind, &owner);
  EXPECT_EQ(kind, TIMER_KIND_INTERVAL);
  EXPECT_EQ(owner.id, 1);
  pos = timer_next_fired(pos, &kind, &owner);
  EXPECT_EQ(kind, TIMER_KIND_TIMEOUT);
  EXPECT_EQ(owner.id, 2);
  // Three timers were added; reporting the timeout took b off the list.
  EXPECT_EQ(timer_count(), 2);
  pos = timer_next_fired(pos, &kind, &owner);
  EXPECT_EQ(kind, TIMER_KIND_NOT_DUE);
  EXPECT_EQ(pos, nullptr);
  // Reported once per marking.
  EXPECT_EQ(timer_next_fired(nullptr, &kind, &owner) != nullptr, true);
  // The node is still returned, but the first walk used up its mark, and the clock has not moved
  // since.
  EXPECT_EQ(kind, TIMER_KIND_NOT_DUE);
  // Finding gives the successor; a stale node pointer is ignored.
  TimerNode* next = nullptr;
  TimerNode* first = timer_find(TIMER_KIND_INTERVAL, a, &next);
  ASSERT_NE(first, nullptr);
  // With b gone, the entry after a is c.
  EXPECT_EQ(timer_find(TIMER_KIND_INTERVAL, c, nullptr), next);
  timer_control(TIMER_REMOVE_INTERVAL, a, 0);
  // first no longer names a listed timer: marking it has no effect, and a walk from it ends at
  // once with null.
  timer_mark_fired(first);
  EXPECT_EQ(timer_next_fired(first, &kind, &owner), nullptr);
  EXPECT_EQ(kind, TIMER_KIND_NOT_DUE);
  timer_free_all();
  EXPECT_EQ(timer_count(), 0);
}

TEST(PlatformTimer, TheRealClockFiresAndWakes)
{
  static std::atomic<int> wakes{0};
  wakes = 0;
  timer_use_fake_clock(0);
  timer_set_wake_hook([] { wakes++; });
  ASSERT_EQ(wait_timer_start(5), 0);
  // The thread marks the timer fired before it calls the wake hook: wait for both.
  for (int i = 0; i < 400 && !(wait_timer_fired() && wakes.load() >= 1); i++) sleep_ms(5);
  // The loop gives the thread up to 400 rounds of 5 ms, about 2 seconds, before this fails.
  EXPECT_EQ(wait_timer_fired(), 1);
  EXPECT_GE(wakes.load(), 1);
  wait_timer_stop();
  timer_set_wake_hook(nullptr);
  // Puts the fake clock back for tests that run later in this process.
  timer_use_fake_clock(1);
}

}  // namespace

namespace {

TEST_F(EventsTest, WaitWithEventsEndsOnItsTimerOrAQuit)
{
  static int waits;
  waits = 0;
  // Each simulated wait moves the clock by 10 ms, so a 50 ms wait ends after the fifth.
  g_on_wait = [] {
    waits++;
    timer_fake_advance(10);
  };
  EXPECT_EQ(wait_with_events(s, 0), 0);
  EXPECT_EQ(waits, 0);  // no timer for 0
  EXPECT_EQ(wait_with_events(s, 50), 0);
  EXPECT_EQ(waits, 5);
  g_on_wait = [] { err_set_stop_flag(1); };
  // The clock stands still in this hook, so the stop flag is what ends the wait.
  EXPECT_EQ(wait_with_events(s, 1000), ERR_USERABORT);
  err_set_stop_flag(0);
}

}  // namespace
