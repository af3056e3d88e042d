// Input through display windows on Xvfb, driven by xdotool: the events the
// window layer posts (the test library prints each as "post TYPE A B C"), the
// handlers they reach, quits, shortcuts, drags, sizes and the focus.
#include "support/window_session.h"

namespace {

class WindowInput : public pm_test::WindowTest {
 protected:
  // Opens one window and reports every event the layer posts.
  void open(const std::string& title, const std::string& options, const std::string& handlers = "",
            const std::string& before = "")
  {
    start_player(prelude() + before + "TestLogPosts()\nTestOpenWindow(1, {title = '" + title + "', " + options +
                 "})\n" + handlers + "\nDebugPrint('ready')\n" + wait_loop());
    ASSERT_TRUE(wait_for("^ready$")) << debug_text();
    id_ = window_id(title);
    ASSERT_NE(id_, "");
  }
  void xdo(const std::string& args)
  {
    pm_test::RunResult r = x("xdotool " + args);
    EXPECT_EQ(r.status, 0) << args << ": " << r.err;
  }
  // The posted events of the given types, in order.
  std::vector<std::string> posts(const std::string& types) { return lines("^post (" + types + ") "); }
  // A round trip: once the marker key's raw key is posted, everything sent
  // before it has been handled.
  void settle_keys()
  {
    size_t before = lines("^post 3 0 0 122$").size();
    xdo("key z");
    for (int i = 0; i < 500 && lines("^post 3 0 0 122$").size() == before; i++)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_GT(lines("^post 3 0 0 122$").size(), before) << debug_text();
  }
  std::string id_;
};

using Lines = std::vector<std::string>;

TEST_F(WindowInput, KeysPostRawKeysKeysAndCharacters)
{
  PM_NEED_X();
  open("keys", "x = 100, y = 100, width = 120, height = 90",
       "InstallEventHandler({OnKeyDown = function(m) DebugPrint('keydown', m.key) end,\n"
       "  VanillaKey = function(m) DebugPrint('vanilla', m.key) end})");
  xdo("key --delay 30 a shift+b Escape F10 Shift_L");
  settle_keys();
  // xdotool lets Shift go before B: B's release keeps the code its press had.
  EXPECT_EQ(posts("3|28|29"),
            (Lines{"post 29 1 0 65", "post 3 1 0 97", "post 28 0 0 97", "post 29 0 0 65", "post 3 0 0 97",
                   "post 29 1 0 306", "post 29 1 0 66", "post 3 1 0 66", "post 28 0 0 66", "post 29 0 0 306",
                   "post 29 0 0 66", "post 3 0 0 66", "post 29 1 0 275", "post 3 1 0 275", "post 29 0 0 275",
                   "post 3 0 0 275", "post 29 1 0 270", "post 3 1 0 270", "post 29 0 0 270", "post 3 0 0 270",
                   "post 29 1 0 306", "post 29 0 0 306", "post 29 1 0 90", "post 3 1 0 122", "post 28 0 0 122",
                   "post 29 0 0 90", "post 3 0 0 122"}));
  EXPECT_TRUE(wait_for("^keydown a$"));
  EXPECT_TRUE(wait_for("^vanilla B$"));
  EXPECT_EQ(stop_player(), 0);
}

TEST_F(WindowInput, CtrlCQuitsOnlyWhileCtrlCQuitIsOn)
{
  PM_NEED_X();
  open("ctrlc", "x = 100, y = 100, width = 120, height = 90",
       "InstallEventHandler({OnKeyDown = function(m)\n"
       "  if m.key == 'y' then CtrlCQuit(1) DebugPrint('armed') end end})",
       "CtrlCQuit(0)\n");
  xdo("key ctrl+c");
  settle_keys();
  EXPECT_EQ(posts("3|29").front(), "post 29 1 0 312");
  EXPECT_EQ(posts("3").size(), 2u);  // only the marker's: Ctrl+C makes no key event
  EXPECT_FALSE(lines("post 29 1 0 67").empty());
  xdo("key y");
  ASSERT_TRUE(wait_for("^armed$"));
  xdo("key ctrl+c");
  EXPECT_EQ(wait_player(10000), 0);  // the quit ends the script: no time out
  EXPECT_TRUE(lines("time out").empty());
}

TEST_F(WindowInput, MenuShortcutsAndAltEnterAreTakenBeforeTheWindow)
{
  PM_NEED_X();
  open("menu", "x = 100, y = 100, width = 120, height = 90, menu = {{'File', {{'Quit', hotkey = 'q', id = 'quit'},\n"
               "  {'Sound', hotkey = 't', id = 'sound', flags = 1}}}}",
       "InstallEventHandler({OnMenuSelect = function(m) DebugPrint('menu', m.item, m.selected, TestMenuState(1, m.item)) end,\n"
       "  ModeSwitch = function(m) DebugPrint('modeswitch') end})");
  xdo("key --delay 30 ctrl+q ctrl+t ctrl+t alt+Return");
  settle_keys();
  EXPECT_TRUE(wait_for("^modeswitch$"));
  EXPECT_EQ(lines("^menu "), (Lines{"menu quit 0 0", "menu sound 1 2", "menu sound 0 0"}));
  EXPECT_TRUE(lines("post 29 1 0 81").empty());   // the shortcut's Q never reached the window
  EXPECT_TRUE(lines("post 29 1 0 274").empty());  // nor Alt+Enter's Enter
  EXPECT_FALSE(lines("post 29 1 0 308").empty());
  EXPECT_EQ(stop_player(), 0);
}

TEST_F(WindowInput, ClicksAndTheWheelCarryTheirPositions)
{
  PM_NEED_X();
  open("mouse", "x = 100, y = 100, width = 120, height = 90",
       "InstallEventHandler({OnKeyDown = function(m) if m.key == 'p' then\n"
       "  DebugPrint('pointer', TestAttribute(1, 6), TestAttribute(1, 7)) end end})");
  xdo("mousemove --sync 110 120 click 1 click 3 click 2 click 4 click 5");
  settle_keys();
  xdo("key p");
  EXPECT_TRUE(wait_for("^pointer 10 20$")) << debug_text();
  EXPECT_EQ(posts("1|2|11|12|16"), (Lines{"post 1 10 20 1", "post 1 10 20 0", "post 2 10 20 1", "post 2 10 20 0",
                                          "post 16 10 20 1", "post 16 10 20 0", "post 11 110 120 0",
                                          "post 12 110 120 0"}));
  EXPECT_EQ(stop_player(), 0);
}

TEST_F(WindowInput, DraggingByTheBarMovesTheWindowAndBackIsNoMove)
{
  PM_NEED_X();
  open("drag", "x = 300, y = 300, width = 120, height = 90, style = 1, drag = '0 0 120 20'",
       "InstallEventHandler({MoveWindow = function(m) DebugPrint('moved', m.x, m.y) end})");
  xdo("mousemove --sync 310 305 mousedown 1 mousemove --sync 340 335 mousemove --sync 310 305 mouseup 1");
  settle_keys();
  EXPECT_TRUE(lines("^moved").empty()) << debug_text();
  // (--sync waits for a movement: each sequence starts where the pointer is not)
  xdo("mousemove --sync 312 306 mousedown 1 mousemove --sync 330 320 mousemove --sync 362 356 mouseup 1");
  ASSERT_TRUE(wait_for("^moved 350 350$")) << debug_text();
  settle_keys();
  EXPECT_EQ(lines("^moved").size(), 1u);
  EXPECT_TRUE(posts("1").empty());  // a drag is no click
  EXPECT_NE(x("xwininfo -id " + id_).out.find("Absolute upper-left X:  350"), std::string::npos);
  EXPECT_EQ(stop_player(), 0);
}

// Sizes that come one right after the other (here: while the main thread is
// held, until the server has the last) are one size of the user's.
TEST_F(WindowInput, ASizeOfTheUsersSettlesOnce)
{
  PM_NEED_X();
  open("sizes", "x = 100, y = 100, width = 120, height = 90, style = 2",
       "InstallEventHandler({SizeWindow = function(m) DebugPrint('size', m.width, m.height) end,\n"
       "  OnKeyDown = function(m) if m.key == 'h' then TestHoldMain('go') end end})");
  xdo("key h");
  ASSERT_TRUE(wait_for("^held$")) << debug_text();
  xdo("windowsize " + id_ + " 150 100 windowsize " + id_ + " 200 150");
  EXPECT_TRUE(eventually([&] { return geometry(id_).width == 200; }));
  pm_test::spit(dir_ / "go", "");
  ASSERT_TRUE(wait_for("^size ")) << debug_text();
  settle_keys();
  EXPECT_EQ(lines("^size "), (Lines{"size 200 150"}));
  EXPECT_EQ(stop_player(), 0);
}

TEST_F(WindowInput, ASizeHandleSizesABorderlessWindow)
{
  PM_NEED_X();
  open("handle", "x = 100, y = 100, width = 120, height = 90, style = 3, size = '110 80 10 10'",
       "InstallEventHandler({SizeWindow = function(m) DebugPrint('size', m.width, m.height) end,\n"
       "  MoveWindow = function(m) DebugPrint('moved') end})");
  xdo("mousemove --sync 215 185 mousedown 1 mousemove --sync 225 190 mousemove --sync 235 195 mouseup 1");
  ASSERT_TRUE(wait_for("^size ")) << debug_text();
  settle_keys();
  // The grab point keeps its distance from the right and bottom edges.
  EXPECT_EQ(lines("^size "), (Lines{"size 140 100"}));
  EXPECT_TRUE(lines("^moved").empty());  // the bottom-right corner moves no edge at the top or left
  std::string info = x("xwininfo -id " + id_).out;
  EXPECT_NE(info.find("Width: 140"), std::string::npos) << info;
  EXPECT_TRUE(posts("1").empty());
  EXPECT_EQ(stop_player(), 0);
}

// Input that comes while the main thread is busy is handled in one late pass,
// right behind the focus it gave: every press and release is taken in order,
// where it happened, however late the pass.
class LatePass : public WindowInput {
 protected:
  // Two windows; key h in the second holds the main thread until release().
  void open_two(const std::string& one_options)
  {
    start_player(prelude() + "TestLogPosts()\n"
                 "TestOpenWindow(1, {title = 'one', " + one_options + "})\n"
                 "InstallEventHandler({MoveWindow = function(m) DebugPrint('moved', m.x, m.y) end,\n"
                 "  SizeWindow = function(m) DebugPrint('size', m.width, m.height) end})\n"
                 "TestOpenWindow(2, {title = 'two', x = 600, y = 10, width = 60, height = 40})\n"
                 "InstallEventHandler({OnKeyDown = function(m) if m.key == 'h' then TestHoldMain('go') end end})\n"
                 "DebugPrint('ready')\n" + wait_loop());
    ASSERT_TRUE(wait_for("^ready$"));
    id_ = window_id("one");
    two_ = window_id("two");
    ASSERT_NE(two_, "");
  }
  // Holds the main thread, gives the first window the focus (as the window
  // system does when a window opens), runs the xdotool commands, lets go.
  void while_held(const std::string& commands)
  {
    xdo("windowfocus --sync " + two_ + " key h");
    ASSERT_TRUE(wait_for("^held$")) << debug_text();
    xdo("windowfocus --sync " + id_);
    xdo(commands);
    pm_test::spit(dir_ / "go", "");
    settle_keys();
  }
  std::string two_;
};

TEST_F(LatePass, NoClickIsLostBehindTheFocus)
{
  PM_NEED_X();
  open_two("x = 100, y = 100, width = 120, height = 90");
  while_held("mousemove --sync 110 120 click 1 click 3 mousemove --sync 150 150 click 1");
  EXPECT_EQ(posts("1|2"), (Lines{"post 1 10 20 1", "post 1 10 20 0", "post 2 10 20 1", "post 2 10 20 0",
                                 "post 1 50 50 1", "post 1 50 50 0"}));
  EXPECT_EQ(stop_player(), 0);
}

TEST_F(LatePass, AClickOnTheDragBarMovesNothing)
{
  PM_NEED_X();
  open_two("x = 300, y = 300, width = 120, height = 90, style = 1, drag = '0 0 120 20'");
  // The pointer goes on after the release: the window stays.
  while_held("mousemove --sync 310 305 click 1 mousemove --sync 500 500");
  EXPECT_TRUE(lines("^moved").empty()) << debug_text();
  EXPECT_NE(x("xwininfo -id " + id_).out.find("Absolute upper-left X:  300"), std::string::npos);
  EXPECT_EQ(stop_player(), 0);
}

TEST_F(LatePass, ADragEndsWhereItsReleaseWas)
{
  PM_NEED_X();
  open_two("x = 300, y = 300, width = 120, height = 90, style = 1, drag = '0 0 120 20'");
  while_held("mousemove --sync 312 306 mousedown 1 mousemove --sync 330 320 mousemove --sync 362 356 mouseup 1 "
             "mousemove --sync 500 500");
  ASSERT_TRUE(wait_for("^moved 350 350$")) << debug_text();
  EXPECT_EQ(lines("^moved").size(), 1u) << debug_text();
  EXPECT_TRUE(posts("1").empty());  // a drag is no click
  EXPECT_NE(x("xwininfo -id " + id_).out.find("Absolute upper-left X:  350"), std::string::npos);
  EXPECT_EQ(stop_player(), 0);
}

TEST_F(LatePass, ASizeHandleSizesToItsRelease)
{
  PM_NEED_X();
  open_two("x = 100, y = 100, width = 120, height = 90, style = 3, size = '110 80 10 10'");
  while_held("mousemove --sync 215 185 mousedown 1 mousemove --sync 225 190 mousemove --sync 235 195 mouseup 1 "
             "mousemove --sync 500 500");
  ASSERT_TRUE(wait_for("^size ")) << debug_text();
  settle_keys();
  EXPECT_EQ(lines("^size "), (Lines{"size 140 100"}));
  EXPECT_TRUE(posts("1").empty());
  EXPECT_EQ(stop_player(), 0);
}

// Another X client ends a window outright: xdotool windowkill ends the
// client that made it (SDL's connection), XDestroyWindow (through libX11 from
// python) destroys only the window. Either way the window counts as closed by
// the user: a close handler goes on (and opens a window again), without one
// the applet ends; its temporary files go when it ends.
struct EndedBy {
  const char* name;
  const char* command;
  bool handled;
};

class AnotherClient : public WindowInput, public ::testing::WithParamInterface<EndedBy> {};

TEST_P(AnotherClient, EndsAWindowThatCountsAsClosed)
{
  PM_NEED_X();
  std::filesystem::create_directory(dir_ / "tmp");
  env_ += "TMPDIR=" + pm_test::quote((dir_ / "tmp").string()) + " ";
  std::string handler = GetParam().handled
                            ? "InstallEventHandler({CloseWindow = function() DebugPrint('closed')\n"
                              "  TestOpenWindow(2, {title = 'again', x = 300, y = 100}) DebugPrint('again') end})\n"
                            : "";
  open("victim", "x = 100, y = 100, width = 120, height = 90", handler + "DebugPrint('temp', GetTempFileName())");
  ASSERT_TRUE(wait_for("^temp "));
  pm_test::RunResult r = x(std::string(GetParam().command) + id_);
  EXPECT_EQ(r.status, 0) << r.err;
  if (GetParam().handled) {
    ASSERT_TRUE(wait_for("^again$")) << debug_text();
    EXPECT_NE(window_id("again"), "");
    EXPECT_EQ(stop_player(), 0);
  } else {
    EXPECT_EQ(wait_player(), 0);
    EXPECT_TRUE(lines("time out").empty());
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir_ / "tmp"));
}

INSTANTIATE_TEST_SUITE_P(
    Windows, AnotherClient,
    ::testing::Values(EndedBy{"Killed", "xdotool windowkill ", true},
                      EndedBy{"Destroyed",
                              "/usr/bin/python3 -c 'import ctypes, sys; x = ctypes.CDLL(\"libX11.so.6\"); "
                              "x.XOpenDisplay.restype = ctypes.c_void_p; d = ctypes.c_void_p(x.XOpenDisplay(None)); "
                              "x.XDestroyWindow(d, ctypes.c_ulong(int(sys.argv[1]))); x.XSync(d, 0)' ",
                              true},
                      EndedBy{"KilledWithoutAHandler", "xdotool windowkill ", false}),
    [](const ::testing::TestParamInfo<EndedBy>& info) { return std::string(info.param.name); });

TEST_F(WindowInput, FocusMovesBetweenWindows)
{
  PM_NEED_X();
  start_player(prelude() +
               "TestOpenWindow(1, {title = 'one', x = 10, y = 10, width = 60, height = 40})\n"
               "InstallEventHandler({ActiveWindow = function() DebugPrint('one active') end,\n"
               "  InactiveWindow = function() DebugPrint('one inactive') end})\n"
               "TestOpenWindow(2, {title = 'two', x = 200, y = 10, width = 60, height = 40})\n"
               "InstallEventHandler({ActiveWindow = function() DebugPrint('two active') end,\n"
               "  InactiveWindow = function() DebugPrint('two inactive') end})\n"
               "DebugPrint('ready')\n" + wait_loop());
  ASSERT_TRUE(wait_for("^ready$"));
  std::string one = window_id("one");
  ASSERT_NE(window_id("two"), "");
  ASSERT_TRUE(wait_for("^two active$")) << debug_text();
  xdo("windowfocus --sync " + one);
  EXPECT_TRUE(wait_for("^two inactive$")) << debug_text();
  EXPECT_TRUE(wait_for("^one active$")) << debug_text();
  EXPECT_EQ(stop_player(), 0);
}

}  // namespace
