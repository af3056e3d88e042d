// Display windows on a real X server (Xvfb, no window manager): what a
// refresh copies into the backing store is what ImageMagick reads from the
// screen, unscaled, stretched by whole factors and beside black bars; copies
// are cut on all four sides; the direct drawing primitives reach the screen.
#include "support/window_patterns.h"
#include "support/window_session.h"

namespace {

using pm_test::pattern_pixel;
using pm_test::Picture;

class WindowRefresh : public pm_test::WindowTest {
 protected:
  // Runs the applet lines (they open a window titled title) and waits until
  // the window is on the screen.
  void show(const std::string& title, const std::string& lines)
  {
    start_player(prelude() + lines + "DebugPrint('ready')\n" + wait_loop());
    ASSERT_TRUE(wait_for("^ready$")) << debug_text();
    ASSERT_NE(window_id(title), "");
  }
  // Compares a screen rectangle at (sx, sy) with what want(x, y) gives.
  template <class Want>
  void expect_screen(int sx, int sy, int w, int h, Want want)
  {
    Picture p = screen(sx, sy, w, h);
    ASSERT_EQ(p.width, w);
    ASSERT_EQ(p.height, h);
    int wrong = 0;
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++)
        if (p.at(x, y) != want(x, y) && wrong++ < 5)
          ADD_FAILURE() << "at " << x << "," << y << ": " << std::hex << p.at(x, y) << " want " << want(x, y);
    EXPECT_EQ(wrong, 0);
  }
};

TEST_F(WindowRefresh, TheScreenShowsTheStoreCutOnAllFourSides)
{
  PM_NEED_X();
  show("refresh",
       "TestOpenWindow(1, {x = 50, y = 40, width = 64, height = 48, title = 'refresh'})\n"
       "TestRefresh(1, -8, -6, 30, 26)\n"   // reaches past the left and top
       "TestRefresh(1, 50, 40, 40, 40)\n");  // and past the right and bottom
  expect_screen(50, 40, 64, 48, [](int x, int y) -> uint32_t {
    bool shown = (x < 22 && y < 20) || (x >= 50 && y >= 40);
    return shown ? pattern_pixel(x, y) : 0;
  });
  EXPECT_EQ(stop_player(), 0);
}

TEST_F(WindowRefresh, AScaledDisplayIsStretchedByWholeFactors)
{
  PM_NEED_X();
  show("scaled",
       "TestOpenWindow(1, {x = 20, y = 30, width = 64, height = 48, title = 'scaled', autoscale = 1,\n"
       "                   scalewidth = 64, scaleheight = 48, workwidth = 32, workheight = 16})\n"
       "TestRefresh(1, 0, 0, 32, 16, 0x1000)\n");
  expect_screen(20, 30, 64, 48, [](int x, int y) { return pattern_pixel(x / 2, y / 3); });
  EXPECT_EQ(stop_player(), 0);
}

TEST_F(WindowRefresh, LetterboxBarsStayBlack)
{
  PM_NEED_X();
  show("bars",
       "TestOpenWindow(1, {x = 0, y = 0, width = 80, height = 40, title = 'bars', letterbox = '8 4 8 4',\n"
       "                   workwidth = 64, workheight = 32})\n"
       "TestRefresh(1, 0, 0, 64, 32)\n");
  expect_screen(0, 0, 80, 40, [](int x, int y) -> uint32_t {
    bool inside = x >= 8 && x < 72 && y >= 4 && y < 36;
    return inside ? pattern_pixel(x - 8, y - 4) : 0;
  });
  EXPECT_EQ(stop_player(), 0);
}

TEST_F(WindowRefresh, RefreshesFromAnotherThreadAndDirectDrawing)
{
  PM_NEED_X();
  show("draw",
       "TestOpenWindow(1, {x = 10, y = 10, width = 40, height = 30, title = 'draw'})\n"
       "TestRefresh(1, 0, 0, 40, 30, 0x800)\n"  // copied on the script thread, shown by the main one
       "TestFill(1, 2, 3, 10, 4, 0xFF0000)\n"
       "TestPlot(1, 39, 29, 0x00FF00)\n"
       "TestLine(1, 20, 20, 30, 25, 0x0000FF)\n");
  Picture p = screen(10, 10, 40, 30);
  ASSERT_EQ(p.width, 40);
  EXPECT_EQ(p.at(0, 0), pattern_pixel(0, 0));
  EXPECT_EQ(p.at(30, 10), pattern_pixel(30, 10));
  EXPECT_EQ(p.at(2, 3), 0xFF0000u);
  EXPECT_EQ(p.at(11, 6), 0xFF0000u);
  EXPECT_EQ(p.at(12, 6), pattern_pixel(12, 6));
  EXPECT_EQ(p.at(39, 29), 0x00FF00u);
  EXPECT_EQ(p.at(20, 20), 0x0000FFu);  // both ends of a line are drawn
  EXPECT_EQ(p.at(30, 25), 0x0000FFu);
  EXPECT_EQ(stop_player(), 0);
}

}  // namespace
