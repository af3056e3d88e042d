// The screen beside the windows: screen_grab reads what ImageMagick reads,
// black beyond the screen's edges (Xvfb); and without any window system the
// dummy driver serves: file drops, joysticks, the screen's one mode.
#include "support/window_patterns.h"
#include "support/window_session.h"

namespace {

// Needs a real X server, since the grabs are checked against what ImageMagick reads from the same
// screen.
class WindowScreen : public pm_test::WindowTest {};

TEST_F(WindowScreen, AGrabEqualsImportAndIsBlackOffTheScreen)
{
  PM_NEED_X();
  start_player(prelude() +
               "TestOpenWindow(1, {x = 40, y = 30, width = 64, height = 48, title = 'grab'})\n"
               "TestRefresh(1, 0, 0, 64, 48)\n"
               "InstallEventHandler({OnKeyDown = function(m)\n"
               "  TestScreenGrab(20, 10, 100, 80, 'grab.ppm') TestScreenGrab(1250, 1000, 60, 40, 'edge.ppm')\n"
               "  DebugPrint('grabbed') end})\n"
               "DebugPrint('ready')\n" + wait_loop());
  ASSERT_TRUE(wait_for("^ready$"));
  ASSERT_NE(window_id("grab"), "");
  x("xdotool key g");
  // The handler prints this only after both grabs have returned, so the two files are read after
  // the wait and not before. It looks at no key name: any key press would start the grabs.
  ASSERT_TRUE(wait_for("^grabbed$")) << debug_text();
  pm_test::Picture grab = pm_test::read_ppm(dir_ / "grab.ppm"), seen = screen(20, 10, 100, 80);
  ASSERT_EQ(grab.width, 100);
  ASSERT_EQ(seen.width, 100);
  EXPECT_EQ(grab.pixels, seen.pixels);
  // The window is at 40,30 and the grab starts at 20,10, so the window's pixel 0,0 is at 20,20 in
  // the grab and its pixel 30,20 at 50,40. Without these two checks, two equally black pictures
  // would pass.
  EXPECT_EQ(grab.at(20, 20), pm_test::pattern_pixel(0, 0));
  EXPECT_EQ(grab.at(50, 40), pm_test::pattern_pixel(30, 20));
  // The grab of 60x40 from 1250,1000 runs over the edge, but import is asked only for the part on
  // the screen: 1250 + 30 = 1280 and 1000 + 24 = 1024.
  pm_test::Picture edge = pm_test::read_ppm(dir_ / "edge.ppm"), corner = screen(1250, 1000, 30, 24);
  ASSERT_EQ(edge.width, 60);
  ASSERT_EQ(corner.width, 30);
  for (int y = 0; y < 40; y++)
    for (int x = 0; x < 60; x++) {
      if (x < 30 && y < 24) EXPECT_EQ(edge.at(x, y), corner.at(x, y)) << x << "," << y;
      else EXPECT_EQ(edge.at(x, y), 0u) << x << "," << y;
    }
  EXPECT_EQ(stop_player(), 0);
}

// Without DISPLAY and SDL_VIDEODRIVER the player takes SDL's dummy driver.
class Headless : public pm_test::AppletTest {
 protected:
  Headless() : AppletTest("pm_headless") {}
  pm_test::RunResult play_wintest(const std::string& source, const std::string& env = "")
  {
    std::string applet = compile_tl(source);
    // The three variables are removed first and env is added behind them, so a caller can put one
    // back, as the DISPLAY=:9999 run does.
    return run("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " + env + pm_test::quote(pm_test::wintest_path()) +
               " " + device() + " -QUIET " + pm_test::quote(applet));
  }
  // The message of the error the run reported, "" for none.
  std::string wintest_error(const std::string& source)
  {
    // A test may call this more than once; the old text must go, or an earlier run's error could
    // be taken for this one's.
    std::filesystem::remove(dir_ / "debug.txt");
    play_wintest(source);
    std::string text = debug_text();
    // With no marker, at is npos and the second find gives npos too, so both can be tested
    // together below.
    size_t at = text.find("@_pmerror"), star = text.find('*', at);
    if (at == std::string::npos || star == std::string::npos) return "";
    // The message runs from behind the star to the end of its line: with the star at 11 and the
    // newline at 15, it is the 3 characters from 12. If no newline follows, the count is huge and
    // substr stops at the end of the text.
    return text.substr(star + 1, text.find('\n', star) - star - 1);
  }
};

TEST_F(Headless, DropsReachTheWindowWithEveryNameWhole)
{
  std::string longname = "/tmp/" + std::string(1500, 'n');
  // done is set to 0 after the drop is pushed, so this relies on the handler running inside
  // WaitEvent; run earlier, its done = 1 would be overwritten and the loop would not end. The
  // timeout gives the second drop 200 ms to be handled before the applet ends.
  pm_test::RunResult r = play_wintest("TestOpenWindow(1, {width = 64, height = 48, title = 'drops'})\n"
               "InstallEventHandler({OnDropFile = function(m)\n"
               "  for i = 0, m.numdropfiles - 1 do DebugPrint('file', m.dropfiles[i]) end done = 1 end})\n"
               "TestPushDrop(1, '/tmp/a b.txt', '" + longname + "', '/tmp/\xC3\xA4')\n"
               "done = 0\nwhile done == 0 do WaitEvent() end\n"
               // Without a handler drops are not accepted.
               "InstallEventHandler({OnDropFile = 0})\nTestLogPosts()\nTestPushDrop(1, '/tmp/x')\n"
               "SetTimeout(1, function() End() end, 200)\nwhile 1 do WaitEvent() end\n");
  EXPECT_EQ(r.status, 0) << r.err;
  // The whole text is compared: posts are logged from before the second drop, so an event posted
  // for it would add a line here and fail.
  EXPECT_EQ(debug_text(), "file /tmp/a b.txt\nfile " + longname + "\nfile /tmp/\xC3\xA4\n");
}

TEST_F(Headless, JoysticksAreCountedAndRead)
{
  // A virtual stick attached before the first call: axes x 20000, y -20000
  // (600 and -600 of 1000: up and right), buttons 1 and 3.
  pm_test::RunResult r = play_wintest("j = TestAttachJoystick(2, 4)\n"
               "TestSetJoystick(j, 20000, -20000, 5)\n"
               "DebugPrint('count', CountJoysticks())\n"
               "DebugPrint('dir', JoyDir(0), JoyFire(0), JoyFire(0, 1), JoyFire(0, 2), JoyFire(0, 3))\n"
               "TestSetJoystick(j, 16000, 0, 0)\n"
               "DebugPrint('dir', JoyDir(0), JoyFire(0))\n"
               "TestDetachJoystick(j)\n"
               "DebugPrint('gone', JoyDir(0), JoyFire(0))\n"
               "DebugPrint('none', JoyDir(1))\n");
  EXPECT_EQ(r.status, 1) << r.err;  // the last line's error
  std::string text = debug_text();
  // The mask 5 is 1 + 4, buttons 1 and 3, so JoyFire answers 5 without a button and 1, 0, 1 for
  // each in turn. An axis at 16000, just under half its range, still reads as centred, 8. A
  // detached stick keeps its port and reads as centred with no buttons, while port 1, which never
  // had one, is an error.
  EXPECT_NE(text.find("count 1\ndir 1 5 1 0 1\ndir 8 0\ngone 8 0\n"), std::string::npos) << text;
  EXPECT_NE(text.find(pm_test::error_message(ERR_NOJOYATPORT)), std::string::npos) << text;
}

TEST_F(Headless, NoJoystickIsNoneAtAnyPort)
{
  play_wintest("DebugPrint('count', CountJoysticks())\nDebugPrint(JoyDir(0))\n");
  std::string text = debug_text();
  // Only the first line is compared, because the error of JoyDir(0) follows it in the same text.
  EXPECT_EQ(text.substr(0, text.find('\n')), "count 0");
  EXPECT_NE(text.find(pm_test::error_message(ERR_NOJOYATPORT)), std::string::npos) << text;
}

TEST_F(Headless, TheDummyScreenHasOneMode)
{
  pm_test::RunResult r = play_wintest("TestModes()\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(debug_text(), "mode 1024x768\nmonitor 0 0 1024 768\ndepth 32\n");
}

TEST_F(Headless, ThePlatformAnswersItsAttributes)
{
  pm_test::RunResult r = play_wintest("TestOpenWindow(1, {width = 64, height = 48})\nCtrlCQuit(0) EscapeQuit(1)\n"
                                      "DebugPrint(TestAttribute(1, 5), TestAttribute(1, 8), TestAttribute(1, 9),\n"
                                      "  TestAttribute(1, 10), TestAttribute(1, 11), TestAttribute(1, 16), TestAttribute(1, 17))\n");
  EXPECT_EQ(r.status, 0) << r.err;
  // In the order asked: 5 gives 32, 8 and 9 give 0, 10 gives 1, 11 gives 32, 16 gives 1 and 17
  // gives 0.
  EXPECT_EQ(debug_text(), "32 0 0 1 32 1 0\n");
}

TEST_F(Headless, AFullScreenWindowTakesTheSmallestModeThatHoldsIt)
{
  // The dummy screen's one mode is 1024x768, so 640x480 is met by a larger mode, while 2000x2000
  // below fits in none and fails.
  pm_test::RunResult r = play_wintest("TestOpenWindow(1, {width = 640, height = 480, fullscreen = 1, mode = '640 480 0'})\n"
                                      "DebugPrint('open')\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(debug_text(), "open\n");
  EXPECT_EQ(wintest_error("TestOpenWindow(1, {width = 64, height = 48, fullscreen = 1, mode = '2000 2000 0'})"),
            pm_test::error_message(ERR_SCREEN));
  // Comes before error_message builds the expected text; 4 is one more than the monitor = 3 the
  // applet asks for.
  set_error_arg_index(4);
  EXPECT_EQ(wintest_error("TestOpenWindow(1, {width = 64, height = 48, fullscreen = 1, monitor = 3, mode = '640 480 0'})"),
            pm_test::error_message(ERR_FINDMONITOR));
}

TEST_F(Headless, AWindowSystemThatCannotBeReachedIsAnError)
{
  pm_test::RunResult r = play_wintest("TestOpenWindow(1, {width = 64, height = 48})\n", "DISPLAY=:9999 ");
  EXPECT_EQ(r.status, 1);
  std::string text = debug_text();
  // A DISPLAY that is set but does not answer must not fall back to the dummy driver: the run
  // fails, naming the driver as well as the window error.
  EXPECT_NE(text.find("ERROR! CANNOT START THE VIDEO DRIVER x11"), std::string::npos) << text;
  EXPECT_NE(text.find(pm_test::error_message(ERR_WINDOW)), std::string::npos) << text;
}

}  // namespace
