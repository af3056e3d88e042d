// Display hooks through the test player (pantomime_testplayer): hooks that
// print every event they see, fed and removed by the script; the log is
// compared line by line. The last test shows, under Xvfb, that a hook of a
// scaled display leaves the window unchanged outside the drawn rectangle.
#include <sstream>
#include <string>
#include <vector>

#include "e2e/brush_support.h"
#include "support/window_session.h"

namespace {

using Lines = std::vector<std::string>;

const char* const kPrelude = "function C(n) return GetConstant('#' .. n) end\n";

class DisplayHooks : public pm_test::AppletTest {
 protected:
  DisplayHooks() : AppletTest("pm_hooks") {}

  // The debug device's lines of source run headless in the test player;
  // no error may be reported.
  Lines log(const std::string& source)
  {
    // A second call in one test must start from an empty log, or lines of the earlier run would be
    // compared as well.
    std::filesystem::remove(dir_ / "debug.txt");
    const std::string applet = compile_tl(kPrelude + source);
    // Both display variables are unset and SDL gets its dummy driver, so the run needs no X or
    // Wayland server even when the caller has one.
    pm_test::RunResult r = run("env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=dummy " +
                               pm_test::quote(pm_test::binary_dir() + "/pantomime_testplayer") + " " + device() +
                               " -QUIET " + pm_test::quote(applet));
    // Only status 99 is refused here; other exit codes do not fail this check and show up only
    // through the reported error or the compared lines.
    EXPECT_NE(r.status, 99) << r.err;  // a sanitizer finding
    const std::string text = debug_text();
    EXPECT_EQ(pm_test::reported_error(text), "") << text;
    Lines out;
    std::istringstream in(text);
    // getline drops the line ends, so a final newline adds no empty entry and an empty log gives
    // an empty list.
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }
};

// Display 2 of 320 x 240, autoscaled to 640 x 480, with hook a.
const char* const kScaled =
    "CreateDisplay(2, {width = 320, height = 240, scalemode = 1, scalewidth = 640, scaleheight = 480})\n"
    "OpenDisplay(2)\nSelectDisplay(2)\n"
    "local a, w, h = TestAddHook(2, {name = 'a'})\n";

TEST_F(DisplayHooks, HooksSeeTheScaleSizeAndRefreshesAsBlitsOfThatSize)
{
  // The hook is told the scaled size, 640 x 480, not the display's own 320 x 240, and one refresh
  // arrives as a single blit covering that whole size.
  EXPECT_EQ(log(std::string(kScaled) + "DebugPrint('size', w, h)\nTestHookRefresh(a)\n"),
            (Lines{"size 640 480", "a blit kind 1 640x480 format 10 0,0 -> 0,0 640x480"}));
}

TEST_F(DisplayHooks, DisplaysWithTransparentPicturesTakeNoHooks)
{
  // Display 2 takes its background from a masked brush and gets nil, printed as 1. Display 4 has a
  // plain background and is the counter-check: its 0 shows that hooks are not simply refused
  // everywhere.
  EXPECT_EQ(log("CreateBrush(1, 50, 40, 0xFF0000, {mask = 1})\nBrushToBGPic(1, 3)\n"
                "CreateDisplay(2, {bgpic = 3})\nCreateDisplay(4, {width = 50, height = 40})\n"
                "DebugPrint(TestAddHook(2) == nil, TestAddHook(4) == nil)\n"),
            (Lines{"1 0"}));
}

TEST_F(DisplayHooks, LetterboxBarsReachTheHooksAsFills)
{
  // Keeping 320 x 240 in proportion at height 400 gives a width of 320 * 400 / 240 = 533. The 107
  // columns left over are split 53 and 54. Positions count from the picture's corner, so the left
  // bar starts at -53 and the right one at 533. The hook is added before OpenDisplay so that it
  // sees the first drawing.
  EXPECT_EQ(log("CreateDisplay(2, {width = 320, height = 240, scalemode = 1, scalewidth = 640, scaleheight = 400, "
                "keepproportions = 1})\nlocal a = TestAddHook(2, {name = 'a'})\nOpenDisplay(2)\n"),
            (Lines{"a fill -53,0 53x400 0x00000000", "a fill 533,0 54x400 0x00000000",
                   "a blit kind 1 533x400 format 10 0,0 -> 0,0 533x400"}));
}

TEST_F(DisplayHooks, FrameTicksReachOnlyTheHooksThatTakeThem)
{
  // Each VWait yields one tick, printed by b alone; a is attached to the same display without the
  // ticks option and must stay silent.
  EXPECT_EQ(log("local a = TestAddHook(1, {name = 'a'})\nlocal b = TestAddHook(1, {name = 'b', ticks = 1})\n"
                "VWait()\nVWait()\nDebugPrint('done')\n"),
            (Lines{"b tick", "b tick", "done"}));
}

TEST_F(DisplayHooks, AHookRefreshReachesThatHookAlone)
{
  EXPECT_EQ(log("local a = TestAddHook(1, {name = 'a'})\nlocal b = TestAddHook(1, {name = 'b'})\n"
                "TestHookRefresh(b)\n"),
            (Lines{"b blit kind 1 640x480 format 10 0,0 -> 0,0 640x480"}));
}

TEST_F(DisplayHooks, KeysOutsideTheKeyTablesAreDropped)
{
  // All five calls return 0, so the return value does not tell a dropped key from a taken one; the
  // event log does. Only code 65 comes through, as "key A". No release is posted, so IsKeyDown
  // still answers 1 afterwards.
  EXPECT_EQ(log("InstallEventHandler({onkeydown = function(m) DebugPrint('key', m.key) end})\n"
                "local a = TestAddHook(1)\n"
                "DebugPrint(TestHookPostInput(a, 5, 0, 1, 0), TestHookPostInput(a, 5, 400, 1, 0), "
                "TestHookPostInput(a, 5, -1, 1, 0), TestHookPostInput(a, 8, 314, 1, 0), "
                "TestHookPostInput(a, 5, 65, 1, 0x80010000))\n"
                "CheckEvents() CheckEvents()\n"
                "DebugPrint('down', IsKeyDown('A'))\n"),
            (Lines{"0 0 0 0 0", "key A", "down 1"}));
}

TEST_F(DisplayHooks, ResizesBringTheNewSizeAndOneSizeEvent)
{
  // The resize is asked through b, yet both hooks get a full blit at the new size, in the order
  // they were added. The blits are logged before the "0" because they happen inside the call whose
  // result is printed. The second CheckEvents would bring out a duplicate size event.
  EXPECT_EQ(log("InstallEventHandler({sizewindow = function() DebugPrint('sizewindow') end})\n"
                "local a = TestAddHook(1, {name = 'a'})\nlocal b = TestAddHook(1, {name = 'b'})\n"
                "DebugPrint(TestHookResize(b, 800, 600))\n"
                "DebugPrint(GetAttribute(C('DISPLAY'), 1, C('ATTRRAWWIDTH')), "
                "GetAttribute(C('DISPLAY'), 1, C('ATTRRAWHEIGHT')))\n"
                "CheckEvents() CheckEvents()\n"),
            (Lines{"a blit kind 1 800x600 format 10 0,0 -> 0,0 800x600",
                   "b blit kind 1 800x600 format 10 0,0 -> 0,0 800x600", "0", "800 600", "sizewindow"}));
}

TEST_F(DisplayHooks, HandlesAreAnsweredByTheDisplayTheyBelongTo)
{
  // The same hook is queried before and after its removal: a removed hook must answer -1 -1
  // instead of the display's values.
  EXPECT_EQ(log("local a = TestAddHook(1)\n"
                "DebugPrint(TestQueryHandle(1, 1, 2, 42))\nDebugPrint(TestQueryHook(a, 3, 5))\n"
                "TestRemoveHook(a)\nDebugPrint(TestQueryHook(a, 1))\n"),
            (Lines{"2 640 480 -1", "3 640 0", "-1 -1"}));
}

TEST_F(DisplayHooks, AHookMayRemoveItselfInItsCallback)
{
  // After a has removed itself, the script's own TestRemoveHook(a) must do nothing. The first
  // TestRefreshHandle then draws through b only, and the second, with no hook left, still returns
  // 0.
  EXPECT_EQ(log("local a = TestAddHook(1, {name = 'a', removeself = 1})\nlocal b = TestAddHook(1, {name = 'b'})\n"
                "TestHookRefresh(a)\nTestRemoveHook(a)\nDebugPrint(TestRefreshHandle(1))\n"
                "TestRemoveHook(b)\nDebugPrint(TestRefreshHandle(1))\n"),
            (Lines{"a blit kind 1 640x480 format 10 0,0 -> 0,0 640x480", "a removes itself",
                   "b blit kind 1 640x480 format 10 0,0 -> 0,0 640x480", "0", "0"}));
}

TEST_F(DisplayHooks, HooksLeftAttachedAreFreedWithTheirDisplays)
{
  // The test player removes every hook once more after shutdown: nothing
  // holds them then, and nothing may be touched (the sanitizer build).
  EXPECT_EQ(log("local a = TestAddHook(1)\nCreateDisplay(2)\nlocal b = TestAddHook(2, {ticks = 1})\n"
                "DebugPrint(GetAttribute(C('DISPLAY'), 2, C('ATTRWIDTH')))\n"),
            (Lines{"640"}));
}

class HookedWindow : public pm_test::WindowTest {};

// 320 x 240 shown at 640 x 480: with a hook each blit is scaled here, and
// only its own rectangle at its place in the window changes.
TEST_F(HookedWindow, AScaledRectangleChangesOnlyItsPlaceInTheWindow)
{
  PM_NEED_X();
  // The script stops until the file "go" exists, so the first picture is taken with the display
  // open but no brush drawn. A borderless window at 0,0 makes screen and window coordinates equal,
  // and red brushes on blue change every pixel they cover.
  start_player(pm_test::WindowTest::prelude() + kPrelude +
                   "CreateDisplay(2, {width = 320, height = 240, scalemode = 1, scalewidth = 640, scaleheight = 480, "
                   "borderless = 1, x = 0, y = 0, color = 0x0000FF, title = 'hooked'})\n"
                   "local a = TestAddHook(2, {name = 'a'})\nOpenDisplay(2)\nSelectDisplay(2)\nDebugPrint('open')\n"
                   "while not Exists('go') do Wait(1) end\n"
                   "CreateBrush(1, 10, 10, 0xFF0000)\nDisplayBrush(1, 0, 0)\nDisplayBrush(1, 100, 50)\n" +
                   pm_test::WindowTest::wait_loop(),
               "", pm_test::binary_dir() + "/pantomime_testplayer");
  ASSERT_TRUE(wait_for("^open$")) << debug_text();
  ASSERT_FALSE(window_id("hooked").empty());
  pm_test::Picture before = screen(0, 0, 640, 480);
  pm_test::spit(dir_ / "go", "");
  // Scaling doubles position and size: the 10 x 10 brush at 100,50 becomes 20 x 20 at 200,100.
  // This blit is the later of the two, so once it is logged the first one is too.
  ASSERT_TRUE(wait_for("^a blit kind 1 20x20 format 10 0,0 -> 200,100 20x20$")) << debug_text();
  EXPECT_EQ(lines("^a blit kind 1 20x20"), (std::vector<std::string>{"a blit kind 1 20x20 format 10 0,0 -> 0,0 20x20",
                                                                     "a blit kind 1 20x20 format 10 0,0 -> 200,100 20x20"}));
  pm_test::Picture after;
  // The log line can come before the pixels are on the screen, so the screen is read again for up
  // to 50 rounds with 40 ms pauses, until the middle of the second brush is red.
  for (int i = 0; i < 50; i++) {
    after = screen(0, 0, 640, 480);
    if (after.width == 640 && after.at(210, 110) == 0xFF0000) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
  }
  ASSERT_EQ(before.width, 640);
  ASSERT_EQ(after.width, 640);
  int changed_outside = 0, unchanged_inside = 0;
  for (int y = 0; y < 480; y++)
    for (int x = 0; x < 640; x++) {
      // The bounds are half open: the brushes cover columns 0 to 19 and 200 to 219, and rows 0 to
      // 19 and 100 to 119.
      const bool inside = (x < 20 && y < 20) || (x >= 200 && x < 220 && y >= 100 && y < 120);
      const bool changed = before.at(x, y) != after.at(x, y);
      if (inside && after.at(x, y) != 0xFF0000) unchanged_inside++;
      if (!inside && changed) changed_outside++;
    }
  EXPECT_EQ(unchanged_inside, 0);
  EXPECT_EQ(changed_outside, 0);
  // This point lies outside both brushes. It proves that the first picture showed the blue
  // display, so that "nothing changed outside" does not come from comparing two blank screens.
  EXPECT_EQ(before.at(100, 100), 0x0000FFu);
}

}  // namespace
