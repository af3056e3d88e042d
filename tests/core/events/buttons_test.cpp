// MakeButton buttons and legacy label events.
#include <gtest/gtest.h>

#include "core/auxlib/auxlib.h"
#include "core/error/error.h"
#include "core/events/buttons.h"
#include "core/events/event_dispatcher.h"
#include "core/events/event_queue.h"
#include "core/events/label_events.h"
#include "events_fixture.h"

namespace {

// Two buttons of 50 by 50 with a gap between them: button 1 starts at x 0 and button 2 at x 100.
// Each handler appends its name and the button's id to one log, so the log shows both which
// handlers ran and in what order.
const char* kButtons = R"(
log = ""
function over(m) log = log .. "over" .. m.id .. ";" end
function out(m) log = log .. "out" .. m.id .. ";" end
function down(m) log = log .. "down" .. m.id .. ";" end
function up(m) log = log .. "up" .. m.id .. ";" end
local t = {onmouseover = over, onmouseout = out, onmousedown = down, onmouseup = up}
MakeButton(1, 0, 0, 0, 50, 50, t)
MakeButton(2, 0, 100, 0, 50, 50, t)
)";

class ButtonsTest : public EventsTest {
 public:
  // Runs CheckEvent until nothing triggers and returns the log.
  std::string drain()
  {
    // The log is not emptied here, so each expected string in the tests also holds everything
    // logged before. The local r is still in scope in the until condition.
    ok("repeat local r = CheckEvent() until r.triggered == 0");
    return text("log");
  }
};

TEST_F(ButtonsTest, HoverReportsOutBeforeOverInListOrder)
{
  ok(kButtons);
  struct Step {
    int x, y;
    const char* log;
  } steps[] = {
      {10, 10, "over1;"},
      {20, 20, "over1;"},  // still over: nothing new
      {110, 10, "over1;out1;over2;"},
      {300, 300, "over1;out1;over2;out2;"},
  };
  // Every step builds on the hover state the step before left. In the third one button 2 stands
  // first in the list, yet the out of button 1 is reported before the over of button 2.
  for (const Step& st : steps) {
    post_pointer(st.x, st.y);
    EXPECT_EQ(drain(), st.log) << st.x << "," << st.y;
  }
}

TEST_F(ButtonsTest, PressAndReleaseGoToTheButtonUnderThePointer)
{
  ok(kButtons);
  post_button(1, 1, 110, 10);
  post_button(1, 0, 110, 10);
  EXPECT_EQ(drain(), "down2;up2;");
  // Released elsewhere: no up, and the pressed flag is gone.
  post_button(1, 1, 10, 10);
  post_button(1, 0, 300, 300);
  EXPECT_EQ(drain(), "down2;up2;down1;");
  // A flag left set would keep the other buttons from hovering, because only a pressed button may
  // change its hover state.
  for (pmBGPicButton* b = display.bgpic->first; b; b = b->next) EXPECT_EQ(b->left_pressed, 0);
}

TEST_F(ButtonsTest, TheButtonMadeLastIsOnTop)
{
  ok(R"(
    log = ""
    function a(m) log = log .. "a" end
    function b(m) log = log .. "b" end
    MakeButton(1, 0, 0, 0, 50, 50, {onmousedown = a})
    MakeButton(2, 0, 25, 25, 50, 50, {onmousedown = b})
  )");
  // The point lies in both rectangles, 0 to 49 and 25 to 74. Only the upper button gets the press;
  // it is not passed on to the one below.
  post_button(1, 1, 30, 30);
  EXPECT_EQ(drain(), "b");
}

TEST_F(ButtonsTest, WhileOneButtonIsPressedOnlyItHovers)
{
  ok(kButtons);
  // A press alone does not count as hovering: "over1" comes only with the pointer event after it.
  post_button(1, 1, 10, 10);
  post_pointer(10, 10);
  EXPECT_EQ(drain(), "down1;over1;");
  post_pointer(110, 10);  // dragging onto button 2: only button 1 may change
  EXPECT_EQ(drain(), "down1;over1;out1;");
}

TEST_F(ButtonsTest, MakeButtonChecksItsArguments)
{
  struct Case {
    const char* call;
    int code;
  } cases[] = {
      {"MakeButton(1, 0, 0, 0, 0, 10, {onmousedown = f})", ERR_WRONGUSAGE},
      {"MakeButton(1, 0, 0, 0, 10, 10, {})", ERR_WRONGUSAGE},
      {"MakeButton(1, 0, 0, 0, 10, 10, {onmousedown = 1})", ERR_FUNCEXPECTED},
      {"MakeButton(1, 0, 0, 0, 10, 10, 5)", ERR_TABEXPECTED},
      {"MakeButton(1, 7, 0, 0, 10, 10, {onmousedown = f})", ERR_WRONGUSAGE},
      // No layer system: no layer exists.
      {"MakeButton(1, 1, 1, 0, 0, {onmousedown = f})", ERR_LAYERRANGE},
      {"DeleteButton(9)", ERR_FINDBUTTON},
      {"EnableButton(9)", ERR_FINDBUTTON},
  };
  // f has to exist before the cases run. As nil it would leave the handler table empty, and the
  // zero-width case would then get ERR_WRONGUSAGE for the wrong reason.
  ok("function f() end");
  for (const Case& c : cases) EXPECT_EQ(run(c.call), c.code) << c.call;
  // Run again because the last case was EnableButton, and the argument index belongs to the most
  // recent error.
  EXPECT_EQ(run("DeleteButton(9)"), ERR_FINDBUTTON);
  EXPECT_EQ(error_arg_index(), 9);
  // Comes last because it changes the display for every later call. The same call is valid while
  // the output is a display or background picture.
  display.output_is_display_or_bgpic = 0;
  EXPECT_EQ(run("MakeButton(1, 0, 0, 0, 10, 10, {onmousedown = f})"), ERR_BGPICBUTTON);
}

TEST_F(ButtonsTest, NumbersReplaceAndHandlesAreFound)
{
  ok(R"(
    function f() end
    MakeButton(3, 0, 0, 0, 10, 10, {onmousedown = f})
    MakeButton(3, 0, 20, 0, 10, 10, {onmousedown = f})
    auto = MakeButton(nil, 0, 40, 0, 10, 10, {onmousedown = f})
  )");
  // Three calls leave two buttons: the second use of number 3 replaces the first button instead of
  // adding another.
  int count = 0;
  for (pmBGPicButton* b = display.bgpic->first; b; b = b->next) count++;
  EXPECT_EQ(count, 2);
  ok("DeleteButton(auto)");
  // A stale handle gives a different error from an unknown number, which gives ERR_FINDBUTTON.
  EXPECT_EQ(run("DeleteButton(auto)"), ERR_FINDARRAY);
  ok("DeleteButton(3)");
  EXPECT_EQ(display.bgpic->first, nullptr);
}

TEST_F(ButtonsTest, DisablingAPressedButtonClearsItsFlags)
{
  ok(kButtons);
  post_button(1, 1, 10, 10);
  drain();
  pmBGPicButton* b1 = display.bgpic->first->next;  // button 1: made first, so second in the list
  ASSERT_EQ(b1->ref.id, 1);
  EXPECT_EQ(b1->left_pressed, 1);
  // No release has arrived yet, so disabling has to clear the flag itself.
  ok("DisableButton(1)");
  EXPECT_EQ(b1->left_pressed, 0);
  post_button(1, 0, 10, 10);
  post_button(1, 1, 10, 10);
  // The release and the new press must be drained while the button is still disabled; left in the
  // queue, they would reach it after EnableButton.
  EXPECT_EQ(drain(), "down1;");  // a disabled button takes nothing
  ok("EnableButton(1)");
  post_button(1, 1, 10, 10);
  EXPECT_EQ(drain(), "down1;down1;");
}

TEST_F(ButtonsTest, DeletingTheButtonInsideItsHandlerIsSafe)
{
  // Button 1 is made last and lies on top, so its handler runs first and removes the button it was
  // called for. Button 2 below gets its over only with the next pointer event.
  ok(R"(
    log = ""
    function gone(m) DeleteButton(1) log = log .. "gone;" end
    function o(m) log = log .. "o;" end
    MakeButton(2, 0, 0, 0, 50, 50, {onmouseover = o})
    MakeButton(1, 0, 0, 0, 50, 50, {onmouseover = gone})
  )");
  post_pointer(10, 10);
  EXPECT_EQ(drain(), "gone;");
  post_pointer(11, 11);
  EXPECT_EQ(drain(), "gone;o;");
}

// ---- Legacy label events -----------------------------------------------------------

class LabelsTest : public EventsTest {
 public:
  // Adds one entry to the table stored as "labels" in the registry, creating that table on first
  // use. On both paths the table is on top of the stack before the name and index are pushed,
  // which is why it is found at -3 afterwards. The stack is emptied at the end.
  void add_label(const char* lower_name, int index)
  {
    vm_push_string(s, "labels");
    vm_raw_get(s, VM_REGISTRY_INDEX);
    if (vm_type(s, -1) != VM_TTABLE) {
      vm_set_top(s, -2);
      vm_new_table(s);
      vm_push_string(s, "labels");
      vm_push_value(s, -2);
      vm_raw_set(s, VM_REGISTRY_INDEX);
    }
    vm_push_string(s, lower_name);
    vm_push_number(s, index);
    vm_raw_set(s, -3);
    vm_set_top(s, 0);
  }
  int check() { return events_run(s, 0, 1, nullptr); }
};

TEST_F(LabelsTest, ClicksInsideTheRectangleJumpToTheLabel)
{
  add_label("onbuttonclick1", 40);
  ok("CreateButton(1, 10, 10, 20, 20)");
  // The jump distance is the label's index minus the call site, here 40 - 15 = 25.
  VmCallSite = 15;
  struct Case {
    int x, y, jumps;
  } cases[] = {{20, 20, 1}, {21, 20, 0}, {10, 10, 1}, {9, 15, 0}};
  for (const Case& c : cases) {
    // Reset for each case, so that a click outside shows 0 and not the 25 of the case before. The
    // corners (10, 10) and (20, 20) both count as inside.
    VmJumpDistance = 0;
    post_button(1, 1, c.x, c.y);
    EXPECT_EQ(check(), c.jumps ? -1 : 0) << c.x << "," << c.y;
    EXPECT_EQ(VmJumpDistance, c.jumps ? 25 : 0);
    event_free_first(-1, 1);
  }
}

TEST_F(LabelsTest, AllSwitchesJumpToTheCommonLabelAndSetTheCode)
{
  add_label("onkeydownall", 7);
  add_label("onkeydown2", 9);
  ok(R"(
    CreateKeyDown(1, "a")
    CreateKeyDown(2, "RETURN")
  )");
  // With the call site at 0 the distance equals the label's index, so 9 stands for the label of
  // key 2 and 7 for the common one.
  VmCallSite = 0;
  post_key(274, 1);
  EXPECT_EQ(check(), -1);
  EXPECT_EQ(VmJumpDistance, 9);
  ok("EnableEvent(14, 2)");
  post_key(274, 1);
  VmCallSite = 0;  // the script above moved it
  EXPECT_EQ(check(), -1);
  EXPECT_EQ(VmJumpDistance, 7);
  // The common label is the same for all keys, so the script needs the event code to tell which
  // one was pressed.
  ok("code = GetEventCode()");
  EXPECT_EQ(number("code"), 2);
  EXPECT_EQ(label_last_key(), 274);
  // A missing label leaves the event to the handlers.
  ok("DisableEvent(14, 0) RemoveKeyDown(2)");
  ok(R"(function h(m) got = m.key end InstallEventHandler({onkeydown = h}))");
  // Key 1 has no label of its own and the common label is switched off again, so no jump is made
  // and the installed handler gets the key.
  post_key('a', 1);
  EXPECT_EQ(check(), 0);
  EXPECT_EQ(text("got"), "a");
}

TEST_F(LabelsTest, HoverMarksTheMouseOnEvent)
{
  add_label("onbuttonover3", 4);
  ok("CreateButton(3, 0, 0, 9, 9)");
  VmCallSite = 0;
  post_pointer(5, 5);
  EXPECT_EQ(check(), -1);
  EXPECT_EQ(VmJumpDistance, 4);
  // Outside the rectangle WhileMouseOn returns at once.
  post_pointer(50, 50);
  ok("WhileMouseOn()");
  // Both calls have to return by themselves; if one kept waiting, the test would never end.
  ok("ClearEvents() BreakWhileMouseOn() WhileMouseOn()");
  EXPECT_FALSE(label_events_exist());
}

}  // namespace
