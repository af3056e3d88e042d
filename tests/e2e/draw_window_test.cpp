// The draw library's commands on real windows (Xvfb, white root, no window
// manager). Boxes, frames, one-pixel lines and plots go into the window and
// into the display's base buffer on separate roads, and curves and gradient
// boxes through the base buffer: the screen read back with ImageMagick's
// import equals the display's snapshot. On an autoscaled display every
// drawing goes into the work buffer, which is presented stretched: the
// screen is the snapshot doubled.
#include <chrono>
#include <thread>

#include "e2e/brush_support.h"
#include "support/window_session.h"

namespace {

using pm_test::Picture;

// Every road: filled and framed boxes (one cut by the display's edge),
// lines along both axes and at 45 degrees (where the window's stepped line
// and the base buffer's pen line agree), plots opaque and mixed over what
// is there, a circle and a gradient box through the base buffer.
constexpr const char* kDrawing =
    "SetFillStyle(C('FILLCOLOR'))\nBox(10, 10, 40, 30, 0xFF0000)\nBox(180, 120, 40, 40, 0x00FF00)\n"
    "SetFillStyle(C('FILLNONE'))\nBox(60, 10, 30, 20, 0xFFFFFF)\nBox(-10, 100, 30, 30, 0xFFFF00)\n"
    "Line(0, 60, 199, 60, 0x00FFFF)\nLine(100, -20, 100, 200, 0xFF00FF)\nLine(110, 70, 150, 110, 0xFFFFFF)\n"
    "Line(-40, 148, 400, 148, 0x0000FF)\n"
    "Plot(5, 5, 0xFFFFFF)\nPlot(20, 20, 0x80FFFFFF)\nPlot(199, 149, 0x00FF80)\n"
    "SetFillStyle(C('FILLCOLOR'))\nCircle(120, 10, 15, 0x8080FF)\n"
    "SetFillStyle(C('FILLGRADIENT'), C('LINEAR'), 0xFF0000, 0x0000FF)\nBox(20, 110, 60, 30)\n";

class DrawWindow : public pm_test::WindowTest {
 protected:
  // Starts the applet that opens a display of its own picture, draws on
  // it once its window is open and snaps it; the snapshot's pixels.
  Picture drawn(const std::string& display_options, int width, int height)
  {
    start_player(prelude() + "function C(n) return GetConstant('#' .. n) end\n" +
                     "CreateBGPic(5, " + std::to_string(width) + ", " + std::to_string(height) +
                     ", 0x336699)\nCreateDisplay(2, {x = 10, y = 20, bgpic = 5, title = 'draw'" + display_options +
                     "})\nOpenDisplay(2)\nSelectDisplay(2)\n" + kDrawing +
                     "SaveSnapshot('snap.bmp', C('SNAPDISPLAY'))\nDebugPrint('ready')\n" + wait_loop(),
                 "", pm_test::player_path());
    if (!wait_for("^ready$")) {
      ADD_FAILURE() << debug_text();
      return {};
    }
    EXPECT_NE(window_id("draw"), "");
    EXPECT_EQ(run("/usr/bin/convert snap.bmp -depth 8 snap.ppm").status, 0);
    return pm_test::read_ppm(dir_ / "snap.ppm");
  }
  // The screen once it shows want: the main thread presents what the
  // script drew a little later.
  Picture seen(const Picture& want, int width, int height)
  {
    Picture p;
    for (int i = 0; i < 100; i++) {
      p = screen(10, 20, width, height);
      if (p.pixels == want.pixels) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return p;
  }
  static int differing(const Picture& a, const Picture& b)
  {
    if (a.pixels.size() != b.pixels.size()) return -1;
    int n = 0;
    for (size_t i = 0; i < a.pixels.size(); i++) n += a.pixels[i] != b.pixels[i];
    return n;
  }
};

TEST_F(DrawWindow, TheWindowShowsWhatTheSnapshotHolds)
{
  PM_NEED_X_WHITE_ROOT();
  const Picture snap = drawn("", 200, 150);
  ASSERT_EQ(snap.width * 1000 + snap.height, 200150);
  EXPECT_EQ(snap.at(10, 10), 0xFF0000u);
  EXPECT_EQ(snap.at(60, 10), 0xFFFFFFu);
  EXPECT_EQ(snap.at(61, 11), 0x336699u);
  EXPECT_EQ(snap.at(130, 90), 0xFFFFFFu);
  EXPECT_EQ(snap.at(20, 20), 0xFF7E7Eu);  // white mixed over red at 127: 0 + floor(127 * 255 / 256)
  EXPECT_EQ(differing(seen(snap, 200, 150), snap), 0);
}

TEST_F(DrawWindow, AnAutoscaledDisplayShowsItsSnapshotStretched)
{
  PM_NEED_X_WHITE_ROOT();
  const Picture snap = drawn(", scalemode = 1, scalewidth = 640, scaleheight = 480", 320, 240);
  ASSERT_EQ(snap.width * 1000 + snap.height, 320240);
  Picture doubled{640, 480, std::vector<uint32_t>(640 * 480)};
  for (int y = 0; y < 480; y++)
    for (int x = 0; x < 640; x++) doubled.pixels[static_cast<size_t>(y) * 640 + x] = snap.at(x / 2, y / 2);
  EXPECT_EQ(differing(seen(doubled, 640, 480), doubled), 0);
}

}  // namespace
