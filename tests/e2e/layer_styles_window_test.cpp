// Layer styles on a real window (Xvfb, white root, no window manager):
// style changes made after the window opened (a move, a filter, a hidden
// layer, a new text, a brush made a circle) reach the screen, which then
// equals the display's snapshot, their old places cleared; on a display
// that scales its layers by 2 a moved and scaled layer shows at twice its
// place and size.
#include "support/window_session.h"

namespace {

using pm_test::Picture;

class LayerStylesWindow : public pm_test::WindowTest {
 protected:
  void start(const std::string& display_options, const std::string& body)
  {
    start_player(prelude() + "function C(n) return GetConstant('#' .. n) end\n"
                             "CreateBrush(1, 10, 10, 0xFF0000)\nCreateBrush(2, 10, 10, 0x00FF00)\n"
                             "CreateBGPic(5, 80, 60, 0x000000)\n"
                             "CreateDisplay(2, {x = 10, y = 20, bgpic = 5, layers = 1, title = 'styles', " +
                         display_options + "})\nOpenDisplay(2)\nSelectDisplay(2)\n" + body +
                         "DebugPrint('ready')\n" + wait_loop(),
                 "", pm_test::player_path());
    ASSERT_TRUE(wait_for("^ready$")) << debug_text();
    ASSERT_NE(window_id("styles"), "");
  }
  // The screen's rectangle once ready() holds for it, or its last reading.
  template <typename F>
  Picture seen_when(int w, int h, F ready)
  {
    Picture seen;
    eventually([&] {
      seen = screen(10, 20, w, h);
      return seen.width == w && ready(seen);
    });
    return seen;
  }
};

TEST_F(LayerStylesWindow, StyleChangesReachTheScreen)
{
  PM_NEED_X_WHITE_ROOT();
  start("", "DisplayBrush(1, 5, 5)\nDisplayBrush(2, 30, 5)\nDisplayBrush(1, 55, 5)\nDisplayBrush(2, 5, 30)\n"
            "TextOut(30, 40, 'Hi')\n"
            "SetLayerStyle(1, {x = 60, y = 45})\nSetLayerFilter(2, {{name = 'invert'}})\n"
            "SetLayerStyle(3, {hidden = 1})\nSetLayerStyle(4, {type = C('CIRCLE'), radius = 6, color = 0x0000FF})\n"
            "SetLayerStyle(5, {text = 'Ho!', color = 0xFFFF00})\n"
            "SaveSnapshot('snap.bmp', C('SNAPDISPLAY'))\n");
  ASSERT_EQ(run("/usr/bin/convert snap.bmp -depth 8 snap.ppm").status, 0);
  const Picture snap = pm_test::read_ppm(dir_ / "snap.ppm");
  ASSERT_EQ(snap.width * 1000 + snap.height, 80060);
  const Picture seen = seen_when(80, 60, [&](const Picture& p) { return p.pixels == snap.pixels; });
  ASSERT_EQ(seen.width, 80);
  EXPECT_TRUE(seen.pixels == snap.pixels) << "the screen differs from the snapshot";
  EXPECT_EQ(seen.at(7, 7), 0u) << "the moved layer's old place is cleared";
  EXPECT_EQ(seen.at(62, 47), 0xFF0000u);
  EXPECT_EQ(seen.at(33, 8), 0xFF00FFu) << "green inverted";
  EXPECT_EQ(seen.at(58, 8), 0u) << "hidden";
  EXPECT_EQ(seen.at(6, 31), 0u) << "the box's corner is outside the circle";
  int yellow = 0;
  for (uint32_t p : seen.pixels) yellow += p == 0xFFFF00u;
  EXPECT_GT(yellow, 10) << "the new text";
}

TEST_F(LayerStylesWindow, ADisplayThatScalesItsLayersShowsTheChangeAtItsScale)
{
  PM_NEED_X_WHITE_ROOT();
  start("scalemode = 2, scalewidth = 160, scaleheight = 120",
        "DisplayBrush(1, 5, 5)\nDisplayBrush(2, 40, 40)\n"
        "SetLayerStyle(1, {x = 20, y = 10, width = 20, height = 10})\nSetLayerStyle(2, {hidden = 1})\n");
  // The red layer at 40..79 x 20..39, nothing left of it at 10..29 or of
  // the green one at 80..99.
  const Picture seen = seen_when(160, 120, [](const Picture& p) { return p.at(60, 30) == 0xFF0000u; });
  ASSERT_EQ(seen.width, 160);
  for (int x : {41, 60, 78}) {
    EXPECT_EQ(seen.at(x, 21), 0xFF0000u) << x;
    EXPECT_EQ(seen.at(x, 38), 0xFF0000u) << x;
    EXPECT_EQ(seen.at(x, 17), 0u) << x;
    EXPECT_EQ(seen.at(x, 42), 0u) << x;
  }
  EXPECT_EQ(seen.at(37, 30), 0u);
  EXPECT_EQ(seen.at(82, 30), 0u);
  EXPECT_EQ(seen.at(15, 15), 0u) << "the old place is cleared";
  EXPECT_EQ(seen.at(90, 90), 0u) << "hidden";
}

}  // namespace
