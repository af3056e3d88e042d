// The dispatcher driven through posted input and the fake timer clock.
#include <gtest/gtest.h>

#include "core/error/error.h"
#include "core/events/event_queue.h"
#include "core/events/user_events.h"
#include "events_fixture.h"
#include "platform/timer.h"

namespace {

// Handlers append their action (hk also the key) to `log`. Reading a field
// a message lacks is an error in the test language, so the two are apart.
const char* kLogger = R"(
log = ""
function h(m) log = log .. m.action .. ";" end
function hk(m) log = log .. m.action .. "[" .. m.key .. "];" end
)";

// Setting `log` to "" is part of the prefix, so a script built here starts with an empty log and
// fresh copies of h and hk, even when an earlier script in the same test has logged something.
std::string with_logger(const std::string& body) { return std::string(kLogger) + body; }

TEST_F(EventsTest, CheckEventWithNothingPendingReportsAnEmptyResult)
{
  // The result table is local to the script. Its fields are copied to globals because text() and
  // number() read nothing else.
  ok(R"(
    local r = CheckEvent()
    action = r.action
    id = r.id
    nresults = r.nresults
    triggered = r.triggered
  )");
  EXPECT_EQ(text("action"), "");
  EXPECT_EQ(number("id"), 0);
  EXPECT_EQ(number("nresults"), 0);
  EXPECT_EQ(number("triggered"), 0);
}

TEST_F(EventsTest, KeyHandlersSeeNamesByKind)
{
  struct Case {
    const char* install;
    int post_type;  // 4 key, 12 raw key
    int code;
    int pressed;
    const char* log;
  } cases[] = {
      {"onkeydown = hk", 4, 272, 1, "OnKeyDown[        ];"},
      {"onrawkeydown = hk", 12, 272, 1, "OnRawKeyDown[TAB];"},
      {"onkeydown = hk", 4, 274, 1, "OnKeyDown[\n];"},
      {"onkeydown = hk", 4, 276, 1, "OnKeyDown[ ];"},
      {"onkeydown = hk", 4, 275, 1, "OnKeyDown[ESC];"},
      {"onkeydown = hk", 4, 'a', 1, "OnKeyDown[a];"},
      {"onkeyup = hk", 4, 'a', 0, "OnKeyUp[a];"},
      {"onrawkeyup = hk", 12, 256, 0, "OnRawKeyUp[UP];"},
      // A released key with only a key-down handler runs nothing and is dropped.
      {"onkeydown = hk", 4, 'a', 0, ""},
  };
  for (const Case& c : cases) {
    // Building the script anew for each case also empties the log, so c.log is the whole output of
    // one case rather than a growing total.
    ok(with_logger("InstallEventHandler({" + std::string(c.install) + "})"));
    PluginEventData d{};
    d.display = &display;
    d.a = c.code;
    d.b = c.pressed;
    ASSERT_EQ(plugin_event_post(s, c.post_type, &d), 0);
    ok("CheckEvent()");
    EXPECT_EQ(text("log"), c.log) << c.install << " " << c.code;
    // This holds for the last case too: a release without a handler is taken out of the queue, not
    // left for a later call.
    EXPECT_EQ(event_queue_count(), 0);
    // A 0 clears a slot. Without this, the onkeyup handler of the seventh case could still answer
    // the release in the last one, which expects an empty log.
    ok("InstallEventHandler({onkeydown = 0, onkeyup = 0, onrawkeydown = 0, onrawkeyup = 0})");
  }
}

TEST_F(EventsTest, HandlerResultsAreReported)
{
  ok(R"(
    function h(m) return 7, "x" end
    InstallEventHandler({onkeydown = h})
  )");
  post_key('q', 1);
  // `results` counts from 0, so the handler's 7 is at index 0 and "x" at index 1, with nresults
  // being 2.
  ok(R"(
    local r = CheckEvent()
    action = r.action
    nresults = r.nresults
    triggered = r.triggered
    first = r.results[0]
    second = r.results[1]
    same_display = r.id
  )");
  EXPECT_EQ(text("action"), "OnKeyDown");
  EXPECT_EQ(number("nresults"), 2);
  EXPECT_EQ(number("triggered"), 1);
  EXPECT_EQ(number("first"), 7);
  EXPECT_EQ(text("second"), "x");
  // 1 is the id the fixture gave its display in event_display_init.
  EXPECT_EQ(number("same_display"), 1);
}

TEST_F(EventsTest, OneHandlerPerCheckEvent)
{
  ok(with_logger("InstallEventHandler({onkeydown = hk})"));
  // All three keys are queued before the first check, so the calls below show that one CheckEvent
  // takes one key and leaves the rest waiting.
  for (int c : {'a', 'b', 'c'}) post_key(c, 1);
  ok("CheckEvent()");
  EXPECT_EQ(text("log"), "OnKeyDown[a];");
  ok("CheckEvent()");
  EXPECT_EQ(text("log"), "OnKeyDown[a];OnKeyDown[b];");
  // CheckEvents runs everything that is pending.
  post_key('d', 1);
  // At this point "c" is left over from the loop and "d" has just joined it. Both run in this one
  // call, oldest first.
  ok("CheckEvents()");
  EXPECT_EQ(text("log"), "OnKeyDown[a];OnKeyDown[b];OnKeyDown[c];OnKeyDown[d];");
}

TEST_F(EventsTest, WaitEventInsideAHandlerIsWrongUsage)
{
  ok(R"(
    function h(m) WaitEvent() end
    InstallEventHandler({onkeydown = h})
  )");
  post_key('a', 1);
  // The error raised by the nested WaitEvent passes through the handler and becomes the code of
  // the outer CheckEvent.
  EXPECT_EQ(run("CheckEvent()"), ERR_WRONGUSAGE);
  // The counter is back down: WaitEvent works again outside handlers.
  post_key('b', 1);
  // The key is posted before the wait because this test sets no g_on_wait that could bring input
  // later.
  ok(R"(
    function h(m) got = m.key end
    InstallEventHandler({onkeydown = h})
    WaitEvent()
  )");
  EXPECT_EQ(text("got"), "b");
}

TEST_F(EventsTest, AQuitEventEndsTheWaitWithUserAbort)
{
  // A quit is posted with null data: unlike the key and window events, it needs no display.
  ASSERT_EQ(plugin_event_post(s, 0, nullptr), 0);
  err_set_stop_flag(0);  // the queued quit alone must end the wait
  EXPECT_EQ(run("WaitEvent()"), ERR_USERABORT);
}

TEST_F(EventsTest, WaitEventBlocksUntilAnEventArrives)
{
  ok(with_logger("InstallEventHandler({onkeydown = hk})"));
  // g_on_wait is a plain function pointer, so its lambda cannot capture anything. Statics can be
  // used without a capture, but they are initialised only once, hence the assignments below for
  // every run of the test.
  static EventsTest* self;
  static int waits;
  self = this;
  waits = 0;
  g_on_wait = [] {
    // Passes 1 and 2 bring nothing and pass 3 posts the key. A final count of 3 shows that the
    // wait neither ended early nor went round once more after the key arrived.
    if (++waits == 3) self->post_key('z', 1);
  };
  ok("WaitEvent()");
  EXPECT_EQ(waits, 3);
  EXPECT_EQ(text("log"), "OnKeyDown[z];");
}

TEST_F(EventsTest, AnIntervalFiringEveryPassDoesNotStarveTheKeys)
{
  ok(with_logger(R"(
    InstallEventHandler({onkeydown = hk})
    SetInterval(1, h, 10)
  )"));
  for (int c : {'a', 'b'}) post_key(c, 1);
  // Each call goes on where the last one stopped in the pass.
  std::string expected;
  // The interval is due again at every step, so a dispatcher that began each call with the timers
  // would log "Interval;" four times. Going on from the last stop gives both keys their turn
  // before the timer comes round again.
  for (const char* step : {"Interval;", "OnKeyDown[a];", "OnKeyDown[b];", "Interval;"}) {
    // The step equals the interval length of 10, which makes the timer due before each call.
    timer_fake_advance(10);
    ok("CheckEvent()");
    expected += step;
    EXPECT_EQ(text("log"), expected);
  }
}

TEST_F(EventsTest, SourcesRunInTheirFixedOrder)
{
  // A pass goes timers, pointer move, input queue, button hover.
  ok(with_logger(R"(
    InstallEventHandler({onkeydown = hk, onmousemove = h, onmousedown = h})
    SetTimeout(1, h, 5)
    MakeButton(1, 0, 0, 0, 50, 50, {onmouseover = h})
  )"));
  post_key('k', 1);
  // The press lies outside the 50 x 50 button while the pointer ends inside it at (10, 10). The
  // button therefore takes part only through its hover handler.
  post_button(1, 1, 200, 200);
  post_pointer(10, 10);
  // The timer becomes due after all the input has been posted and still runs first. Likewise the
  // pointer move, posted last, runs before the key, posted first: the order of sources counts, not
  // the order of arrival.
  timer_fake_advance(5);
  std::string expected;
  for (const char* step : {"Timeout;", "OnMouseMove;", "OnKeyDown[k];", "OnMouseDown;", "OnMouseOver;"}) {
    ok("CheckEvent()");
    expected += step;
    EXPECT_EQ(text("log"), expected);
  }
  // A sixth call finds nothing left. The pointer still rests on the button, but onmouseover does
  // not run a second time.
  ok("local r = CheckEvent() t = r.triggered");
  EXPECT_EQ(number("t"), 0);
  EXPECT_EQ(text("log"), expected);
}

TEST_F(EventsTest, DisplayHandlerThenButtonOnTheNextCall)
{
  ok(with_logger(R"(
    InstallEventHandler({onmousedown = h})
    function b(m) log = log .. "button" .. m.id .. ";" end
    MakeButton(4, 0, 10, 10, 20, 20, {onmousedown = b})
  )"));
  // One press at (15, 15) serves two handlers, the display's first and then that of the button
  // beneath it. Each takes a CheckEvent of its own.
  post_button(1, 1, 15, 15);
  ok("CheckEvent()");
  EXPECT_EQ(text("log"), "OnMouseDown;");
  ok("CheckEvent()");
  EXPECT_EQ(text("log"), "OnMouseDown;button4;");
  // BreakEventHandler between the two calls keeps the event from the button.
  post_button(1, 0, 15, 15);
  post_button(1, 1, 15, 15);
  // The first call runs the display's handler and the break then discards the button's share. Two
  // further calls give the button's handler the chance to run late, and the log shows that it
  // doesn't. The release posted above has no handler and logs nothing.
  ok("CheckEvent() BreakEventHandler() CheckEvent() CheckEvent()");
  EXPECT_EQ(text("log"), "OnMouseDown;button4;OnMouseDown;");
}

TEST_F(EventsTest, HandlerSlotsAcceptAnyCaseAndKeepUserdata)
{
  ok(R"(
    function h(m) got = m.userdata end
    InstallEventHandler({OnKeyDown = h, onkeyup = h}, 5)
    InstallEventHandler({onkeyup = h})
  )");
  // The release runs the onkeyup handler of the second install, which passed no userdata; the 5 it
  // sees comes from the first.
  post_key('a', 0);
  ok("CheckEvent()");
  EXPECT_EQ(number("got"), 5);  // a one-argument install keeps the old userdata
  ok("InstallEventHandler({OnKeyDown = 0}) got = 0");
  post_key('a', 1);
  ok("local r = CheckEvent() t = r.triggered");
  EXPECT_EQ(number("t"), 0);
  // A slot takes a function, or 0 to clear it. A string is refused, even one that might name a
  // function.
  EXPECT_EQ(run("InstallEventHandler({onkeydown = \"f\"})"), ERR_FUNCEXPECTED);
}

TEST_F(EventsTest, WindowEventsCarryTheirFields)
{
  ok(R"(
    function sz(m) action = m.action w = m.width hgt = m.height end
    function mv(m) action = m.action x = m.x y = m.y end
    InstallEventHandler({sizewindow = sz, movewindow = mv, closewindow = mv})
  )");
  // The meaning of a and b depends on the event type: width and height for type 6, x and y for
  // type 7.
  PluginEventData d{};
  d.display = &display;
  d.a = 640;
  d.b = 480;
  ASSERT_EQ(plugin_event_post(s, 6, &d), 0);
  ok("CheckEvent()");
  EXPECT_EQ(text("action"), "SizeWindow");
  EXPECT_EQ(number("w"), 640);
  EXPECT_EQ(number("hgt"), 480);
  d.a = 30;
  d.b = 40;
  ASSERT_EQ(plugin_event_post(s, 7, &d), 0);
  ok("CheckEvent()");
  EXPECT_EQ(text("action"), "MoveWindow");
  EXPECT_EQ(number("x"), 30);
  EXPECT_EQ(number("y"), 40);
  EXPECT_EQ(display.close_handled, 1);
  // A handle that names no display.
  PluginEventData bad{};
  // The address is not null but belongs to no registered display, so the post itself fails with
  // ERR_FINDDISPLAY.
  bad.display = &bad;
  EXPECT_EQ(plugin_event_post(s, 5, &bad), ERR_FINDDISPLAY);
}

TEST_F(EventsTest, DroppedFilesArriveAsAList)
{
  ok(R"(
    function h(m) n = m.numdropfiles first = m.dropfiles[0] second = m.dropfiles[1] end
    InstallEventHandler({ondropfile = h})
  )");
  // Each name ends with a zero byte and an empty name ends the list. The written \0 closes "b
  // c.txt", and the terminator the language adds to the literal supplies the empty name.
  static const char files[] = "a.png\0b c.txt\0";
  PluginEventData d{};
  d.display = &display;
  d.files = files;
  ASSERT_EQ(plugin_event_post(s, 11, &d), 0);
  ok("CheckEvent()");
  EXPECT_EQ(number("n"), 2);
  EXPECT_EQ(text("first"), "a.png");
  EXPECT_EQ(text("second"), "b c.txt");
}

TEST_F(EventsTest, AHandlerThatRaisesFailsTheCommandAndFreesThePayload)
{
  // Assigning to a field of nil raises an error while the handler still has the dropped-file list
  // in use.
  ok(R"(
    function h(m) local t = nil t.x = 1 end
    InstallEventHandler({ondropfile = h})
  )");
  static const char files[] = "x\0";
  PluginEventData d{};
  d.display = &display;
  d.files = files;
  ASSERT_EQ(plugin_event_post(s, 11, &d), 0);
  EXPECT_NE(run("CheckEvent()"), 0);
  EXPECT_EQ(event_queue_count(), 0);  // the leak checker sees the list freed
}

TEST_F(EventsTest, PointerMoveQueuesNothingButRunsOnMouseMove)
{
  ok(R"(
    function h(m) x = m.x y = m.y end
    InstallEventHandler({onmousemove = h})
  )");
  // The view offset is subtracted before the scale divides: x is (24 - 4) / 2 = 10 and y is (40 -
  // 0) / 2 = 20. The handler and MouseX/MouseY must agree on these values.
  display.scale_x = display.scale_y = 2;
  display.view_x = 4;
  ASSERT_EQ(post_pointer(24, 40), 0);
  EXPECT_EQ(event_queue_count(), 0);
  ok("CheckEvent() mx = MouseX() my = MouseY()");
  EXPECT_EQ(number("x"), 10);
  EXPECT_EQ(number("y"), 20);
  EXPECT_EQ(number("mx"), 10);
  EXPECT_EQ(number("my"), 20);
}

TEST_F(EventsTest, SizeEventsOfOneDisplayCollapseToTheLast)
{
  ok(R"(
    count = 0
    function h(m) count = count + 1 w = m.width end
    InstallEventHandler({sizewindow = h})
  )");
  // Each post voids the size event before it, so of the widths 100, 200 and 300 only the last
  // reaches the handler. CheckEvents then clears the voided items out of the list as well.
  for (int w : {100, 200, 300}) {
    PluginEventData d{};
    d.display = &display;
    d.a = w;
    d.b = 10;
    ASSERT_EQ(plugin_event_post(s, 6, &d), 0);
  }
  EXPECT_EQ(event_queue_count(), 3);  // two voided items stay in the list
  ok("CheckEvents()");
  EXPECT_EQ(number("count"), 1);
  EXPECT_EQ(number("w"), 300);
  EXPECT_EQ(event_queue_count(), 0);
}

}  // namespace
