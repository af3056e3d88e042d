// Background pictures on real windows (Xvfb, white root, no window
// manager): a display that shows a picture of another size moves to the
// centre of its monitor at the new size, on the screen and in its snapshot;
// a picture with an alpha plane shapes the window it opens again.
#include "support/window_session.h"
// After gtest: Xlib's macros would break its templates.
#include "support/window_bounding_shape.h"

namespace {

using pm_test::Picture;

class BgpicWindows : public pm_test::WindowTest {
 protected:
  void expect_geometry(const std::string& id, int x, int y, int w, int h)
  {
    Geometry g;
    // The window follows the picture on the main thread: wait for it.
    for (int i = 0; i < 100; i++) {
      g = geometry(id);
      if (g.x == x && g.y == y && g.width == w && g.height == h) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(g.x, x);
    EXPECT_EQ(g.y, y);
    EXPECT_EQ(g.width, w);
    EXPECT_EQ(g.height, h);
  }
  static int count_of(const Picture& p, uint32_t colour)
  {
    int n = 0;
    for (uint32_t c : p.pixels) n += c == colour;
    return n;
  }
  // The window's bounding shape as one flag per pixel.
  std::vector<int> shape_of(const std::string& id, int w, int h)
  {
    std::vector<int> seen = pm_test::window_bounding_shape(display_, xauthority_, id, w, h);
    if (seen.empty()) ADD_FAILURE() << "cannot open " << display_;
    return seen;
  }
};

TEST_F(BgpicWindows, TheWindowFollowsThePictureItShows)
{
  PM_NEED_X_WHITE_ROOT();
  // Opaque red on the right half, clear on the left.
  ASSERT_EQ(run("/usr/bin/convert -size 64x48 xc:none -fill red -draw 'rectangle 32,0 63,47' PNG32:shape.png").status,
            0);
  start_player(prelude() +
                   "function C(n) return GetConstant('#' .. n) end\n"
                   "CreateBGPic(5, 200, 100, 0x336699)\nCreateBGPic(6, 120, 80, 0xFF8000)\n"
                   "LoadBGPic(7, 'shape.png', {loadalpha = 1})\n"
                   "CreateDisplay(2, {x = 10, y = 20, bgpic = 5, title = 'pics'})\nOpenDisplay(2)\n"
                   "local step = 0\n"
                   "SetInterval(9003, function()\n"
                   "  if step == 0 and Exists('next') then\n"
                   "    step = 1\n"
                   "    DisplayBGPic(6)\n"
                   "    SaveSnapshot('snap.ppm.bmp', C('SNAPDISPLAY'))\n"
                   "    DebugPrint('shown')\n"
                   "  elseif step == 1 and Exists('shape') then\n"
                   "    step = 2\n"
                   "    DisplayBGPic(7)\n"
                   "    DebugPrint('shaped')\n"
                   "  end\n"
                   "end, 40)\n"
                   "DebugPrint('ready')\n" +
                   wait_loop(),
               "", pm_test::player_path());
  ASSERT_TRUE(wait_for("^ready$")) << debug_text();
  std::string id = window_id("pics");
  ASSERT_NE(id, "");
  expect_geometry(id, 10, 20, 200, 100);
  EXPECT_EQ(count_of(screen(10, 20, 200, 100), 0x336699), 200 * 100);

  // Another size: the unset position becomes the centre of the monitor.
  pm_test::spit(dir_ / "next", "");
  ASSERT_TRUE(wait_for("^shown$")) << debug_text();
  expect_geometry(id, 580, 472, 120, 80);
  Picture shown;
  for (int i = 0; i < 100 && count_of(shown = screen(580, 472, 120, 80), 0xFF8000) != 120 * 80; i++)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(count_of(shown, 0xFF8000), 120 * 80);
  ASSERT_EQ(run("/usr/bin/convert snap.ppm.bmp -depth 8 snap.ppm").status, 0);
  Picture snap = pm_test::read_ppm(dir_ / "snap.ppm");
  EXPECT_EQ(snap.width * 1000 + snap.height, 120080);
  EXPECT_EQ(count_of(snap, 0xFF8000), 120 * 80);

  // A picture with alpha: the window opens again, shaped by it.
  pm_test::spit(dir_ / "shape", "");
  ASSERT_TRUE(wait_for("^shaped$")) << debug_text();
  std::string shaped = window_id("pics");
  ASSERT_NE(shaped, "");
  expect_geometry(shaped, 608, 488, 64, 48);
  std::vector<int> seen = shape_of(shaped, 64, 48);
  ASSERT_EQ(seen.size(), 64u * 48u);
  int wrong = 0;
  for (int y = 0; y < 48; y++)
    for (int x = 0; x < 64; x++) wrong += seen[static_cast<size_t>(y * 64 + x)] != (x >= 32 ? 1 : 0);
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(stop_player(), 0);
}

}  // namespace
