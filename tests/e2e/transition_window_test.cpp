// Transitions in a real window under Xvfb (tests/support/window_session.h),
// run by the test player's probe in its endless form (FxTestProbe flag 4:
// it prints the window's size at its set-up and at its steps, and its
// release with the completed flag): the user
// sizing the window restarts a brush's run with the new size, stops a whole
// picture's run, and leaves a scaled display's run going; Ctrl+C ends a run
// through the error exit ("probe release 0"), which hides the layer it was
// showing and redraws its area, and then the player.
#include <string>
#include <vector>

#include "support/window_session.h"

namespace {

using Lines = std::vector<std::string>;

class TransitionWindow : public pm_test::WindowTest {
 protected:
  // Opens a sizeable 200 x 100 blue display (display options added) and
  // runs the transition; the script prints the command's result code.
  void start(const std::string& display, const std::string& before, const std::string& run)
  {
    start_player(prelude() +
                     "function C(n) return GetConstant('#' .. n) end\n"
                     "function E(f) ExitOnError(0) f() local e = GetLastError() ExitOnError(1) return e end\n"
                     "SetFPSLimit(1000)\n"
                     "CreateDisplay(2, {x = 0, y = 0, width = 200, height = 100, color = 0x0000FF, title = 'fx', "
                     "sizeable = true" + display + "})\n"
                     "OpenDisplay(2)\nSelectDisplay(2)\n"
                     "CreateBrush(1, 40, 30, 0xFF0000)\nCreateBGPic(3, 200, 100, 0x00FF00)\n" + before +
                     "FxTestProbe(0, 4, 4)\n"
                     "DebugPrint('result', E(function() " + run + " end))\n" + wait_loop(),
                 "", pm_test::binary_dir() + "/pantomime_testplayer");
    ASSERT_TRUE(wait_for("^probe window 200 100$")) << debug_text();
    id_ = window_id("fx");
    ASSERT_NE(id_, "");
  }
  void size_window(int width, int height)
  {
    pm_test::RunResult r =
        x("xdotool windowsize " + id_ + " " + std::to_string(width) + " " + std::to_string(height));
    EXPECT_EQ(r.status, 0) << r.err;
  }
  std::string id_;
};

// Without layers and without scaling the sized run ends as done (released
// completed) and starts over at the new size, which goes on until Ctrl+C
// ends it and the player.
TEST_F(TransitionWindow, SizingRestartsABrushRun)
{
  PM_NEED_X();
  start("", "", "DisplayBrushFX(1, 10, 10, 0)");
  size_window(300, 150);
  ASSERT_TRUE(wait_for("^probe set up 300 150$")) << debug_text();
  ASSERT_TRUE(wait_for("^probe window 300 150$")) << debug_text();
  EXPECT_EQ(interrupt_player(), 0);
  EXPECT_EQ(lines("^probe (set up|release) "),
            (Lines{"probe set up 200 100", "probe release 1", "probe set up 300 150", "probe release 0"}));
  EXPECT_EQ(lines("^result "), Lines{});
}

// A new whole picture: the run just stops, with no error and no second run.
TEST_F(TransitionWindow, SizingStopsAWholePictureRun)
{
  PM_NEED_X();
  start("", "", "DisplayTransitionFX(3, 0)");
  size_window(300, 150);
  ASSERT_TRUE(wait_for("^result ")) << debug_text();
  EXPECT_EQ(lines("^probe (set up|release) "), (Lines{"probe set up 200 100", "probe release 1"}));
  EXPECT_EQ(lines("^result "), Lines{"result 0"});
  EXPECT_EQ(stop_player(), 0);
}

// A scaled display: its steps go on at the new window size, in one run.
TEST_F(TransitionWindow, SizingAScaledDisplayLeavesTheRunGoing)
{
  PM_NEED_X();
  start(", scalemode = 1, scalewidth = 200, scaleheight = 100", "", "DisplayBrushFX(1, 10, 10, 0)");
  size_window(300, 150);
  ASSERT_TRUE(wait_for("^probe window 300 150$")) << debug_text();
  EXPECT_EQ(interrupt_player(), 0);
  EXPECT_EQ(lines("^probe (set up|release) "), (Lines{"probe set up 200 100", "probe release 0"}));
}

// Ctrl+C while a layer appears: the run ends through the error exit, which
// recomposes the layer's area (a display hook sees the blit of the composed
// picture's 40 x 30 at the layer's place); then the player ends as on a quit.
TEST_F(TransitionWindow, CtrlCEndsTheRunAndRedrawsTheLayer)
{
  PM_NEED_X();
  start("", "EnableLayers()\nTestAddHook(2, {name = 'h'})\n", "DisplayBrushFX(1, 10, 10, 0)");
  ASSERT_TRUE(wait_for("^probe drawn$")) << debug_text();
  EXPECT_EQ(interrupt_player(), 0);
  const Lines seen = lines("^(probe (drawn|release)|h blit)");
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(Lines(seen.end() - 3, seen.end()),
            (Lines{"probe drawn", "probe release 0", "h blit kind 1 200x100 format 10 10,10 -> 10,10 40x30"}));
  EXPECT_EQ(lines("^result "), Lines{});
}

}  // namespace
