// Shaped and translucent windows on Xvfb: the bounding shape the X server
// holds (read back with XShapeGetRectangles) is the mask, or the pixels of
// the alpha plane above 0; a translucent window shows its colours weighted
// by their alpha.
#include <cstdlib>

#include "support/window_patterns.h"
#include "support/window_session.h"
// After gtest: Xlib's macros would break its templates.
#include "support/window_bounding_shape.h"

namespace {

class WindowShape : public pm_test::WindowTest {
 protected:
  // The window's bounding shape as one flag per pixel.
  std::vector<int> shape_of(const std::string& id, int w, int h)
  {
    std::vector<int> seen = pm_test::window_bounding_shape(display_, xauthority_, id, w, h);
    if (seen.empty()) ADD_FAILURE() << "cannot open " << display_;
    return seen;
  }

  void open(const std::string& title, const std::string& options)
  {
    start_player(prelude() + "TestOpenWindow(1, {x = 30, y = 20, width = 64, height = 48, style = 1, title = '" +
                 title + "', " + options + "})\nTestRefresh(1, 0, 0, 64, 48)\nDebugPrint('ready')\n" + wait_loop());
    ASSERT_TRUE(wait_for("^ready$")) << debug_text();
    id_ = window_id(title);
    ASSERT_NE(id_, "");
  }
  std::string id_;
};

TEST_F(WindowShape, TheShapeFollowsTheMask)
{
  PM_NEED_X();
  for (const char* kind : {"checker", "hole"}) {
    SCOPED_TRACE(kind);
    open(kind, std::string("mask = '") + kind + "'");
    std::vector<int> seen = shape_of(id_, 64, 48);
    ASSERT_EQ(seen.size(), 64u * 48u);
    int wrong = 0;
    for (int y = 0; y < 48; y++)
      for (int x = 0; x < 64; x++) wrong += seen[static_cast<size_t>(y * 64 + x)] != pm_test::shape_visible(kind, x, y, 64, 48);
    EXPECT_EQ(wrong, 0);
    pm_test::Picture p = screen(30, 20, 64, 48);
    ASSERT_EQ(p.width, 64);
    EXPECT_EQ(p.at(0, 0), pm_test::pattern_pixel(0, 0));
    EXPECT_EQ(p.at(3, 3), pm_test::pattern_pixel(3, 3));
    EXPECT_EQ(stop_player(), 0);
  }
}

TEST_F(WindowShape, ATranslucentWindowIsShapedByItsAlphaAndWeightsItsColours)
{
  PM_NEED_X();
  open("translucent", "alpha = 'ramp'");
  std::vector<int> seen = shape_of(id_, 64, 48);
  ASSERT_EQ(seen.size(), 64u * 48u);
  for (int y = 0; y < 48; y += 7)
    for (int x = 0; x < 64; x++) EXPECT_EQ(seen[static_cast<size_t>(y * 64 + x)], x > 0 ? 1 : 0) << x << "," << y;
  pm_test::Picture p = screen(30, 20, 64, 48);
  ASSERT_EQ(p.width, 64);
  for (int x : {1, 20, 40, 63}) {
    uint32_t c = pm_test::pattern_pixel(x, 10), a = pm_test::ramp_alpha(x, 64);
    uint32_t want = ((c >> 16 & 255) * a / 255) << 16 | ((c >> 8 & 255) * a / 255) << 8 | (c & 255) * a / 255;
    EXPECT_EQ(p.at(x, 10), want) << x;
  }
  EXPECT_EQ(stop_player(), 0);
}

TEST_F(WindowShape, TheWindowCarriesItsIcon)
{
  PM_NEED_X();
  open("icon", "icon = 4");
  // As numbers: width, height, then the ARGB pixels.
  std::string text = x("xprop -id " + id_ + " -notype -f _NET_WM_ICON 32c '=$0+\\n' _NET_WM_ICON").out;
  std::string want = "_NET_WM_ICON=4, 4";
  for (int y = 0; y < 4; y++)
    for (int x = 0; x < 4; x++) want += ", " + std::to_string(0xFF000000u | pm_test::pattern_pixel(x, y));
  EXPECT_EQ(text, want + "\n");
  EXPECT_EQ(stop_player(), 0);
}

}  // namespace
