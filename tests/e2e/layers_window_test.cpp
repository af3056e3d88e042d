// A display with layers on a real window (Xvfb, white root, no window
// manager): brushes drawn after the window opened, plain, masked, with an
// alpha plane and transparent, reach the screen as the compositor builds
// them; the screen read back with ImageMagick's import equals the display's
// snapshot. A display that scales its layers by 2 shows borders and shadow
// offsets twice as wide, and a plain brush as soon as it is drawn.
#include "e2e/brush_support.h"
#include "support/window_session.h"

namespace {

using pm_test::Picture;

class LayersWindow : public pm_test::WindowTest {};

TEST_F(LayersWindow, TheScreenShowsWhatTheSnapshotHolds)
{
  PM_NEED_X_WHITE_ROOT();
  using brush_test::make_brush;
  using brush_test::random_brush;
  const std::string brushes = make_brush(1, random_brush(20, 14, brush_test::NONE, 21)) +
                              make_brush(2, random_brush(18, 16, brush_test::MASK, 22)) +
                              make_brush(3, random_brush(16, 12, brush_test::ALPHA, 23));
  start_player(prelude() + "function C(n) return GetConstant('#' .. n) end\n" + brushes +
                   "CreateBGPic(5, 64, 48, 0x336699)\n"
                   "CreateDisplay(2, {x = 10, y = 20, bgpic = 5, layers = 1, title = 'layers'})\nOpenDisplay(2)\n"
                   "SelectDisplay(2)\n"
                   "DisplayBrush(1, 4, 3)\nDisplayBrush(2, 14, 9)\nDisplayBrush(3, 30, 20)\n"
                   "DisplayBrush(1, 40, 30, {transparency = 100})\nDisplayBrush(3, 50, 40)\n"
                   "SaveSnapshot('snap.bmp', C('SNAPDISPLAY'))\nDebugPrint('ready')\n" +
                   wait_loop(),
               "", pm_test::player_path());
  ASSERT_TRUE(wait_for("^ready$")) << debug_text();
  ASSERT_NE(window_id("layers"), "");
  ASSERT_EQ(run("/usr/bin/convert snap.bmp -depth 8 snap.ppm").status, 0);
  const Picture snap = pm_test::read_ppm(dir_ / "snap.ppm");
  ASSERT_EQ(snap.width * 1000 + snap.height, 64048);
  // The main thread presents what the script drew: wait for it to arrive.
  Picture seen;
  for (int i = 0; i < 100; i++) {
    seen = screen(10, 20, 64, 48);
    if (seen.pixels == snap.pixels) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_EQ(seen.width, 64);
  int differ = 0;
  for (size_t i = 0; i < snap.pixels.size(); i++) differ += seen.pixels[i] != snap.pixels[i];
  EXPECT_EQ(differ, 0);
  EXPECT_NE(snap.at(5, 4), 0x336699u) << "a brush is in the picture";
  EXPECT_EQ(snap.at(1, 1), 0x336699u);
}

TEST_F(LayersWindow, ALayerScaledDisplayDrawsItsLayersAtItsScale)
{
  PM_NEED_X_WHITE_ROOT();
  start_player(prelude() + "function C(n) return GetConstant('#' .. n) end\n"
                   "CreateBrush(1, 10, 10, 0xFF0000)\nCreateBrush(2, 10, 10, 0x00FF00)\n"
                   "CreateBGPic(5, 100, 100, 0x000000)\n"
                   "CreateDisplay(2, {x = 10, y = 20, bgpic = 5, layers = 1, scalemode = 2, scalewidth = 200, "
                   "scaleheight = 200, title = 'scaled'})\nOpenDisplay(2)\nSelectDisplay(2)\n"
                   "DisplayBrush(1, 10, 10, {border = 1, bordersize = 3, bordercolor = 0x0000FF})\n"
                   "DisplayBrush(1, 50, 10, {shadow = 1, shadowcolor = 0xFFFFFF, shadowsize = 4, "
                   "shadowdir = C('SHDWSOUTHEAST'), shadowradius = 1})\n"
                   "DisplayBrush(2, 20, 60)\nDebugPrint('ready')\n" +
                   wait_loop(),
               "", pm_test::player_path());
  ASSERT_TRUE(wait_for("^ready$")) << debug_text();
  ASSERT_NE(window_id("scaled"), "");
  // The main thread presents what the script drew: wait for the last brush.
  Picture seen;
  for (int i = 0; i < 100; i++) {
    seen = screen(10, 20, 200, 200);
    if (seen.width == 200 && seen.at(50, 130) == 0x00FF00u) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_EQ(seen.width, 200);
  EXPECT_EQ(seen.at(50, 130), 0x00FF00u) << "a plain brush shows at once";
  EXPECT_EQ(seen.at(40, 120), 0x00FF00u);
  EXPECT_EQ(seen.at(39, 119), 0u);
  // The brush at 20..39, its border of 3 drawn 6 wide around it.
  for (int x = 13; x <= 46; x++) {
    const uint32_t want = x < 14 || x > 45 ? 0u : x < 20 || x > 39 ? 0x0000FFu : 0xFF0000u;
    EXPECT_EQ(seen.at(x, 30), want) << x;
    EXPECT_EQ(seen.at(30, x), want) << x;
  }
  // The shadow of the brush at 100..119, 20..39: offset by 8 south-east and
  // grown by its radius, nothing of it outside 107..128.
  int shadowed = 0;
  for (int y = 0; y < 100; y++) {
    for (int x = 90; x < 140; x++) {
      if (x >= 100 && x < 120 && y >= 20 && y < 40) continue;
      if (seen.at(x, y) == 0u) continue;
      shadowed++;
      EXPECT_TRUE(x >= 107 && x <= 128 && y >= 27 && y <= 48) << x << "," << y;
    }
  }
  EXPECT_GT(shadowed, 100);
  EXPECT_NE(seen.at(126, 46), 0u);
  EXPECT_EQ(seen.at(110, 30), 0xFF0000u);
}

}  // namespace
