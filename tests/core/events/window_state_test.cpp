// The window side of a display between the window procedure and the script:
// the main loop's per-display step (the test writes the DisplayWindow as the
// window procedure would) and the per-line poll's copy by pending bit.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/error/error.h"
#include "core/events/event_hooks.h"
#include "core/events/event_queue.h"
#include "core/events/line_hook.h"
#include "core/events/user_events.h"
#include "core/events/window_state.h"
#include "events_fixture.h"
#include "platform/display_window.h"

namespace {

// Follows window state on its way to the script in two steps. The tests write flags into the
// DisplayWindow; display_window_step turns them into quit requests, queued size and move events or
// pending bits. sync_display_window_state then copies the pending fields into the display, applies
// mode and size changes through hooks, runs added poll steps and turns a quit request into the
// stop flag. Its result is 1 when the script has to stop, and the code tells a failure from a
// quit, which leaves ERR_NONE.
std::vector<uint32_t> queued_types()
{
  std::vector<uint32_t> types;
  // The lock is held for the whole walk, since the list can be changed by posts from other
  // threads.
  event_queue_lock();
  for (QueuedEvent* e = event_queue_head(); e; e = e->next) types.push_back(e->type);
  event_queue_unlock();
  return types;
}

class WindowState : public EventsTest {
 public:
  void SetUp() override
  {
    EventsTest::SetUp();
    ASSERT_EQ(window_record_create(s, &display), ERR_NONE);
    w = display.window;
    // Taking the request also clears it; one left from before would look like a quit caused by
    // this test.
    quit_request_take();
    event_free_first(-1, 1);
  }
  void TearDown() override
  {
    window_record_free(&display);
    // Default operations again, so that functions set by one test do not reach the next.
    display_window_ops() = DisplayWindowOps{};
    quit_request_take();
    EventsTest::TearDown();
  }
  DisplayWindow* w = nullptr;
};

TEST_F(WindowState, PerDisplayStep)
{
  struct Case {
    const char* name;
    void (*press)(DisplayWindow* w, EventDisplay* d);
    int ctrlc_quit, escape_quit, leftmouse_quit;
    // True when the step has to leave a quit request; events lists the queued types in order.
    bool quit;
    std::vector<uint32_t> events;
  };
  const Case cases[] = {
      {"close without handler", [](DisplayWindow* w, EventDisplay*) { w->close_requested = 1; }, 1, 0, 0, true, {}},
      {"close with a handler", [](DisplayWindow* w, EventDisplay* d) {
         w->close_requested = 1;
         d->close_handled = 1;
       }, 1, 0, 0, false, {}},
      {"Escape, EscapeQuit off", [](DisplayWindow* w, EventDisplay*) { w->escape_pressed = 1; }, 1, 0, 0, false, {}},
      {"Escape, EscapeQuit on", [](DisplayWindow* w, EventDisplay*) { w->escape_pressed = 1; }, 1, 1, 0, true, {}},
      {"left button, LeftMouseQuit off", [](DisplayWindow* w, EventDisplay*) { w->button_left = 1; }, 1, 0, 0, false, {}},
      {"left button, LeftMouseQuit on", [](DisplayWindow* w, EventDisplay*) { w->button_left = 1; }, 1, 0, 1, true, {}},
      {"Ctrl+C, CtrlCQuit on", [](DisplayWindow* w, EventDisplay*) { w->ctrlc_pressed = 1; }, 1, 0, 0, true, {}},
      {"Ctrl+C, CtrlCQuit off", [](DisplayWindow* w, EventDisplay*) { w->ctrlc_pressed = 1; }, 0, 0, 0, false, {}},
      {"settled size", [](DisplayWindow* w, EventDisplay*) { w->size_state = WINDOW_SIZE_SETTLED; }, 1, 0, 0, false,
       {RAW_SIZE}},
      {"size already posted", [](DisplayWindow* w, EventDisplay*) { w->size_state = WINDOW_SIZE_POSTED; }, 1, 0, 0,
       false, {}},
      {"moved", [](DisplayWindow* w, EventDisplay*) { w->moved = 1; }, 1, 0, 0, false, {RAW_MOVE}},
      {"moved and sized", [](DisplayWindow* w, EventDisplay*) {
         // moved is set first here, but the size event comes first in the queue.
         w->moved = 1;
         w->size_state = WINDOW_SIZE_SETTLED;
       }, 1, 0, 0, false, {RAW_SIZE, RAW_MOVE}},
  };
  for (const Case& c : cases) {
    std::memset(w, 0, sizeof *w);
    w->display = &display;
    // -1 stands for no request; the 0 left by memset would ask for windowed mode.
    w->mode_switch_request = -1;
    display.close_handled = 0;
    set_quit_option(QUIT_OPTION_CTRLC, c.ctrlc_quit);
    set_quit_option(QUIT_OPTION_ESCAPE, c.escape_quit);
    set_quit_option(QUIT_OPTION_LEFTMOUSE, c.leftmouse_quit);
    // Set in advance so that the size cases can show the step clearing both.
    w->user_sizing = w->video_hidden = 1;
    c.press(w, &display);
    display_window_step(&display, 0);
    EXPECT_EQ(quit_request_take() != 0, c.quit) << c.name;
    EXPECT_EQ(queued_types(), c.events) << c.name;
    // The flags are used up even when their quit option is off, so they cannot act in a later
    // step.
    EXPECT_EQ(w->close_requested + w->escape_pressed + w->ctrlc_pressed + w->moved, 0) << c.name;
    if (!c.events.empty() && c.events[0] == RAW_SIZE) {
      // Marking the size as posted keeps the next step from queuing it again.
      EXPECT_EQ(w->size_state, WINDOW_SIZE_POSTED) << c.name;
      EXPECT_EQ(w->user_sizing + w->video_hidden, 0) << c.name;
    }
    event_free_first(-1, 1);
  }
}

TEST_F(WindowState, AnOldCtrlCDoesNotQuitOnceCtrlCQuitIsOn)
{
  set_quit_option(QUIT_OPTION_CTRLC, 0);
  w->ctrlc_pressed = 1;
  // This step takes the press while the option is off; turning it on afterwards finds nothing left
  // to act on.
  display_window_step(&display, 0);
  set_quit_option(QUIT_OPTION_CTRLC, 1);
  display_window_step(&display, 0);
  EXPECT_FALSE(quit_request_take());
  w->ctrlc_pressed = 1;  // a new press does
  display_window_step(&display, 0);
  EXPECT_TRUE(quit_request_take());
}

TEST_F(WindowState, PointerMovedCountsForTheFocusedWindowOnly)
{
  w->active = 0;
  EXPECT_EQ(display_window_step(&display, 1), 0);
  EXPECT_EQ(w->pending, 0u);
  w->active = 1;
  EXPECT_EQ(display_window_step(&display, 1), 1);
  // The 1 passed in reports pointer movement; it becomes a pending bit because the window is
  // active.
  EXPECT_EQ(w->pending, WINDOW_PENDING_POINTER_MOVED);
  w->pending = 0;
  w->active = 0;
  display_window_ops().is_foreground = [](DisplayWindow*) { return 1; };  // the window layer knows better
  display_window_step(&display, 1);
  EXPECT_EQ(w->pending, WINDOW_PENDING_POINTER_MOVED);
}

TEST_F(WindowState, ClosingSavesThePlacement)
{
  static int saved;
  saved = 0;
  display_window_ops().save_placement = [](DisplayWindow*) { saved++; };
  // With a close handler the step makes no quit request, but the placement is still saved.
  display.close_handled = 1;
  w->close_requested = 1;
  display_window_step(&display, 0);
  EXPECT_EQ(saved, 1);
}

TEST_F(WindowState, ThePollCopiesByPendingBit)
{
  struct Case {
    const char* name;
    uint32_t pending;
  };
  const Case cases[] = {
      {"nothing pending: the buttons only", 0},
      {"activation", WINDOW_PENDING_ACTIVATION},
      {"window state", WINDOW_PENDING_WINDOW_STATE},
      {"pointer moved", WINDOW_PENDING_POINTER_MOVED},
      {"position", WINDOW_PENDING_POSITION},
      {"size", WINDOW_PENDING_SIZE},
      {"keys", WINDOW_PENDING_KEYS},
      {"everything", 0x3F},
  };
  for (const Case& c : cases) {
    // The display and the window get different values, so a copied field can be told from an
    // untouched one: with just the size bit, width goes from 10 to 300 while window_x stays 1.
    display.active = 1;
    display.window_state = 1;
    display.pointer_moved = 0;
    display.window_x = display.window_y = 1;
    display.width = display.height = 10;
    // Cleared for each case, since an earlier one may have copied key states in.
    std::memset(display.key_states, 0, sizeof display.key_states);
    std::memset(display.raw_key_states, 0, sizeof display.raw_key_states);
    w->button_left = 1;
    w->button_middle = 1;
    w->active = 0;
    w->window_state = 2;
    w->pending_x = 30;
    w->pending_y = 40;
    w->pending_width = 300;
    w->pending_height = 200;
    w->key_states[65] = 1;
    w->raw_key_states[306] = 1;
    w->pending = c.pending;
    ErrorCode code = ERR_NONE;
    EXPECT_EQ(sync_display_window_state(s, &code), 0) << c.name;
    // The buttons are copied without a pending bit, so these hold in every case; button_right is
    // not set, hence 0.
    EXPECT_EQ(display.mouse_left, 1) << c.name;
    EXPECT_EQ(display.mouse_middle, 1) << c.name;
    EXPECT_EQ(display.mouse_right, 0) << c.name;
    auto has = [&](uint32_t bit) { return (c.pending & bit) != 0; };
    EXPECT_EQ(display.active, has(WINDOW_PENDING_ACTIVATION) ? 0 : 1) << c.name;
    EXPECT_EQ(display.window_state, has(WINDOW_PENDING_WINDOW_STATE) ? 2 : 1) << c.name;
    EXPECT_EQ(display.pointer_moved, has(WINDOW_PENDING_POINTER_MOVED) ? 1 : 0) << c.name;
    EXPECT_EQ(display.window_x, has(WINDOW_PENDING_POSITION) ? 30 : 1) << c.name;
    EXPECT_EQ(display.window_y, has(WINDOW_PENDING_POSITION) ? 40 : 1) << c.name;
    EXPECT_EQ(display.width, has(WINDOW_PENDING_SIZE) ? 300 : 10) << c.name;
    EXPECT_EQ(display.height, has(WINDOW_PENDING_SIZE) ? 200 : 10) << c.name;
    EXPECT_EQ(display.key_states[65], has(WINDOW_PENDING_KEYS) ? 1 : 0) << c.name;
    EXPECT_EQ(display.raw_key_states[306], has(WINDOW_PENDING_KEYS) ? 1 : 0) << c.name;
    // The bits are cleared once served, or the next poll would copy the same values again.
    EXPECT_EQ(w->pending, 0u) << c.name;
  }
}

struct PlaceCall {
  int count, x, y, width, height;
};
PlaceCall g_place;

TEST_F(WindowState, ReapplyingTheGeometryPlacesTheWindowAndDropsItsPositionAndSize)
{
  g_place = {};
  display_window_ops().place = [](DisplayWindow*, int x, int y, int width, int height) {
    // The right side is built before the assignment, so it reads the old count and adds one.
    g_place = {g_place.count + 1, x, y, width, height};
  };
  display.window_x = 5;
  display.window_y = 6;
  display.width = 320;
  display.height = 240;
  w->reapply_geometry = 1;
  // The display's geometry wins here: 99 must reach neither the display nor the place call.
  w->pending = WINDOW_PENDING_POSITION | WINDOW_PENDING_SIZE;
  w->pending_x = w->pending_y = 99;
  w->pending_width = w->pending_height = 99;
  ErrorCode code = ERR_NONE;
  EXPECT_EQ(sync_display_window_state(s, &code), 0);
  EXPECT_EQ(g_place.count, 1);
  EXPECT_EQ(g_place.x, 5);
  EXPECT_EQ(g_place.y, 6);
  EXPECT_EQ(g_place.width, 320);
  EXPECT_EQ(g_place.height, 240);
  EXPECT_EQ(display.window_x, 5);  // the window's own report is dropped
  EXPECT_EQ(display.width, 320);
  EXPECT_EQ(w->reapply_geometry, 0);
}

int g_opened_mode;
int g_applied[2];
// Result returned by the fakes; a code other than ERR_NONE plays a failing display or poll step.
ErrorCode g_fail_with;

TEST_F(WindowState, ModeSwitchAndSettledSizeGoThroughTheDisplayHooks)
{
  EventHooks& h = event_hooks();
  h.display_open_window = [](VmState*, EventDisplay* d) {
    g_opened_mode = d->requested_mode;
    return g_fail_with;
  };
  h.display_apply_size = [](VmState*, EventDisplay*, int width, int height) {
    g_applied[0] = width;
    g_applied[1] = height;
    return g_fail_with;
  };
  g_fail_with = ERR_NONE;
  g_opened_mode = 0;
  w->mode_switch_request = 1;
  // A posted size together with its pending bit sends 640 by 480 to display_apply_size, after
  // which the state returns to none.
  w->size_state = WINDOW_SIZE_POSTED;
  w->pending = WINDOW_PENDING_SIZE;
  w->pending_width = 640;
  w->pending_height = 480;
  ErrorCode code = ERR_NONE;
  EXPECT_EQ(sync_display_window_state(s, &code), 0);
  EXPECT_EQ(g_opened_mode, DISPMODE_FULLSCREEN);
  EXPECT_EQ(w->mode_switch_request, -1);
  EXPECT_EQ(g_applied[0], 640);
  EXPECT_EQ(g_applied[1], 480);
  EXPECT_EQ(w->size_state, WINDOW_SIZE_NONE);

  // A failure stops the script with its code; the request stays for later.
  g_fail_with = ERR_WINDOW;
  // Request 0 means windowed mode and 1 full screen. The hook is reached and then fails, so the
  // poll returns 1 with the hook's code.
  w->mode_switch_request = 0;
  EXPECT_EQ(sync_display_window_state(s, &code), 1);
  EXPECT_EQ(code, ERR_WINDOW);
  EXPECT_EQ(g_opened_mode, DISPMODE_WINDOWED);
  EXPECT_EQ(err_stop_flag(), 0);  // a failure, not a quit
}

std::vector<int> g_steps;

TEST_F(WindowState, PollStepsRunAfterTheCopyAndTheirFailureStops)
{
  g_steps.clear();
  // Steps run in the order they were added, 1 then 2; the code of a failing step comes back
  // through code.
  ASSERT_TRUE(poll_step_add([](VmState*) -> ErrorCode {
    g_steps.push_back(1);
    return ERR_NONE;
  }));
  ASSERT_TRUE(poll_step_add([](VmState*) -> ErrorCode {
    g_steps.push_back(2);
    return g_fail_with;
  }));
  g_fail_with = ERR_NONE;
  ErrorCode code = ERR_NONE;
  EXPECT_EQ(sync_display_window_state(s, &code), 0);
  EXPECT_EQ(g_steps, (std::vector<int>{1, 2}));
  g_fail_with = ERR_MEM;
  EXPECT_EQ(sync_display_window_state(s, &code), 1);
  EXPECT_EQ(code, ERR_MEM);
  EXPECT_FALSE(poll_step_add(nullptr));
}

TEST_F(WindowState, AQuitRequestBecomesTheStopFlag)
{
  ErrorCode code = ERR_NONE;
  EXPECT_EQ(sync_display_window_state(s, &code), 0);
  quit_request_post();  // the window's, or the terminal's Ctrl+C
  // A result of 1 with ERR_NONE marks a quit, not a failure; the request has turned into the stop
  // flag, which makes the later poll stop too.
  EXPECT_EQ(sync_display_window_state(s, &code), 1);
  EXPECT_EQ(code, ERR_NONE);
  EXPECT_EQ(err_stop_flag(), 1);
  EXPECT_EQ(sync_display_window_state(s, &code), 1) << "the stop flag keeps stopping";
  err_set_stop_flag(0);
}

}  // namespace
