// Shape layers on a display that scales its layers, on a real window
// (Xvfb, white root, no window manager): a box and a line drawn after the
// window opened show at once at twice their place and size; drawn again
// when the picture's size changes the scale, the box keeps the fill style
// it was drawn with.
#include "support/window_session.h"

namespace {

using pm_test::Picture;

class ShapeLayersWindow : public pm_test::WindowTest {
 protected:
  // The screen once the pixel at (x, y) of the window has the colour, or
  // what it shows after two seconds.
  Picture seen_when(int w, int h, int x, int y, uint32_t colour)
  {
    Picture seen;
    for (int i = 0; i < 100; i++) {
      seen = screen(10, 20, w, h);
      if (seen.width == w && seen.at(x, y) == colour) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return seen;
  }
};

TEST_F(ShapeLayersWindow, ShapesShowAtOnceAtTheDisplaysScale)
{
  PM_NEED_X_WHITE_ROOT();
  start_player(prelude() + "function C(n) return GetConstant('#' .. n) end\n"
                   "CreateBGPic(5, 320, 240, 0x000000)\n"
                   "CreateDisplay(2, {x = 10, y = 20, bgpic = 5, layers = 1, scalemode = 2, scalewidth = 640, "
                   "scaleheight = 480, title = 'scaled'})\nOpenDisplay(2)\nSelectDisplay(2)\n"
                   "SetFillStyle(C('FILLCOLOR'))\nBox(10, 10, 50, 30, 0xFF0000)\n"
                   "Line(100, 100, 150, 100, 0x00FF00, 3)\nDebugPrint('ready')\n" +
                   wait_loop(),
               "", pm_test::player_path());
  ASSERT_TRUE(wait_for("^ready$")) << debug_text();
  ASSERT_NE(window_id("scaled"), "");
  // The main thread presents what the script drew: wait for the line.
  Picture seen = seen_when(640, 480, 250, 200, 0x00FF00u);
  ASSERT_EQ(seen.width, 640);
  // The box at 20..119 x 20..79, within a pixel.
  for (int x : {21, 60, 118}) {
    EXPECT_EQ(seen.at(x, 21), 0xFF0000u) << x;
    EXPECT_EQ(seen.at(x, 78), 0xFF0000u) << x;
    EXPECT_EQ(seen.at(x, 17), 0u) << x;
    EXPECT_EQ(seen.at(x, 82), 0u) << x;
  }
  EXPECT_EQ(seen.at(17, 50), 0u);
  EXPECT_EQ(seen.at(122, 50), 0u);
  // The line from (200, 200) to (300, 200), 6 pixels thick.
  for (int x : {202, 250, 298}) {
    EXPECT_EQ(seen.at(x, 199), 0x00FF00u) << x;
    EXPECT_EQ(seen.at(x, 202), 0x00FF00u) << x;
    EXPECT_EQ(seen.at(x, 194), 0u) << x;
    EXPECT_EQ(seen.at(x, 207), 0u) << x;
  }
  EXPECT_EQ(seen.at(190, 200), 0u);
  EXPECT_EQ(seen.at(310, 200), 0u);
}

TEST_F(ShapeLayersWindow, AShapeDrawnAgainAtANewScaleKeepsItsStyle)
{
  PM_NEED_X_WHITE_ROOT();
  start_player(prelude() + "function C(n) return GetConstant('#' .. n) end\n"
                   "CreateBGPic(5, 320, 240, 0x000000)\n"
                   "CreateDisplay(2, {x = 10, y = 20, bgpic = 5, layers = 1, scalemode = 2, scalewidth = 640, "
                   "scaleheight = 480, title = 'scaled'})\nOpenDisplay(2)\nSelectDisplay(2)\n"
                   "SetFillStyle(C('FILLCOLOR'))\nBox(10, 10, 50, 30, 0xFF0000)\nSetFillStyle(C('FILLNONE'))\n"
                   "ChangeDisplaySize(160, 120)\nDebugPrint('ready')\n" +
                   wait_loop(),
               "", pm_test::player_path());
  ASSERT_TRUE(wait_for("^ready$")) << debug_text();
  // The picture of 160 x 120 shown at 640 x 480: the box is drawn again at
  // four times its size (the corners by rect_scale: 40..236 x 40..156) from
  // its own style, still filled.
  const Picture seen = seen_when(640, 480, 140, 100, 0xFF0000u);
  ASSERT_EQ(seen.width, 640);
  EXPECT_EQ(seen.at(140, 100), 0xFF0000u) << "filled inside";
  for (const auto& [x, y] : {std::pair{41, 41}, {235, 41}, {41, 155}, {235, 155}})
    EXPECT_EQ(seen.at(x, y), 0xFF0000u) << x << "," << y;
  for (const auto& [x, y] : {std::pair{36, 100}, {241, 100}, {140, 36}, {140, 161}})
    EXPECT_EQ(seen.at(x, y), 0u) << x << "," << y;
}

}  // namespace
