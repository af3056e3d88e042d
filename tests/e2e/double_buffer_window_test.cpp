// Double buffering on real windows (Xvfb, white root, no window manager):
// the window keeps its picture while drawing goes into the double buffer,
// shows what SNAPDISPLAY holds after each Flip (whole at the first, then
// rectangle by rectangle), keeps it after EndDoubleBuffer, and an
// autoscaled display shows its snapshot doubled. The screen is read back
// with ImageMagick's import.
#include <chrono>
#include <thread>

#include "e2e/brush_support.h"
#include "support/window_session.h"

namespace {

using pm_test::Picture;

constexpr int kX = 10, kY = 20;

class DoubleBufferWindow : public pm_test::WindowTest {
 protected:
  // Opens display 2 of a w x h picture of one colour at (kX, kY), then runs
  // step n when the test writes "stepN"; each step snaps the display into
  // snapN.bmp and prints "did N".
  void start(int width, int height, const std::string& options, const std::vector<std::string>& steps)
  {
    std::string s = prelude() + "function C(n) return GetConstant('#' .. n) end\n" +
                    "SetFillStyle(C('FILLCOLOR'))\nCreateBrush(5, 2, 2, 0xFF8000)\nCreateBrush(6, 10, 10, 0x00FF80)\n" +
                    "CreateBGPic(5, " + std::to_string(width) + ", " + std::to_string(height) +
                    ", 0xFFFFFF)\nCreateDisplay(2, {x = " + std::to_string(kX) + ", y = " + std::to_string(kY) +
                    ", bgpic = 5, title = 'dbuf'" + options + "})\nOpenDisplay(2)\nSelectDisplay(2)\n" +
                    "local steps = {}\n";
    for (size_t i = 0; i < steps.size(); i++)
      s += "steps[" + std::to_string(i + 1) + "] = function()\n" + steps[i] + "\nSaveSnapshot('snap" +
           std::to_string(i + 1) + ".bmp', C('SNAPDISPLAY'))\nend\n";
    s += "SetInterval(9003, function()\n"
         "  for i = 1, " + std::to_string(steps.size()) + " do\n"
         "    if Exists('step' .. i) then DeleteFile('step' .. i) steps[i]() DebugPrint('did', i) end\n"
         "  end\n"
         "end, 20)\n"
         "DebugPrint('ready')\n" + wait_loop();
    start_player(s, "", pm_test::player_path());
    ASSERT_TRUE(wait_for("^ready$")) << debug_text();
    ASSERT_NE(window_id("dbuf"), "");
  }
  // Runs step n; the display's snapshot it took.
  Picture step(int n)
  {
    pm_test::spit(dir_ / ("step" + std::to_string(n)), "");
    if (!wait_for("^did " + std::to_string(n) + "$")) {
      ADD_FAILURE() << debug_text();
      return {};
    }
    const std::string snap = "snap" + std::to_string(n);
    EXPECT_EQ(run("/usr/bin/convert " + snap + ".bmp -depth 8 " + snap + ".ppm").status, 0);
    return pm_test::read_ppm(dir_ / (snap + ".ppm"));
  }
  // The screen under the window once it shows want (the main thread
  // presents a little after the script); the last read when it never does.
  Picture seen(const Picture& want)
  {
    Picture p;
    for (int i = 0; i < 100; i++) {
      p = screen(kX, kY, want.width, want.height);
      if (p.pixels == want.pixels) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return p;
  }
  static Picture filled(int width, int height, uint32_t colour)
  {
    return Picture{width, height, std::vector<uint32_t>(static_cast<size_t>(width) * height, colour)};
  }
  static int differing(const Picture& a, const Picture& b)
  {
    if (a.pixels.size() != b.pixels.size()) return -1;
    int n = 0;
    for (size_t i = 0; i < a.pixels.size(); i++) n += a.pixels[i] != b.pixels[i];
    return n;
  }
};

TEST_F(DoubleBufferWindow, TheWindowShowsWhatEachFlipShows)
{
  PM_NEED_X_WHITE_ROOT();
  start(64, 48, "",
        {"BeginDoubleBuffer()\nBox(0, 0, 10, 10, 0xFF0000)", "Flip()", "EndDoubleBuffer()",
         "BeginDoubleBuffer()\nCls(C('RED'))\nFlip()"});
  const Picture begun = step(1);
  EXPECT_EQ(begun.at(5, 5), 0u) << "the front starts black";
  EXPECT_EQ(differing(seen(filled(64, 48, 0xFFFFFF)), filled(64, 48, 0xFFFFFF)), 0) << "nothing is shown yet";
  const Picture flipped = step(2);
  EXPECT_EQ(flipped.at(9, 9), 0xFF0000u);
  EXPECT_EQ(flipped.at(10, 10), 0u);
  EXPECT_EQ(differing(seen(flipped), flipped), 0);
  const Picture ended = step(3);
  EXPECT_EQ(differing(ended, flipped), 0);
  EXPECT_EQ(differing(seen(ended), ended), 0);
  const Picture red = step(4);
  EXPECT_EQ(differing(red, filled(64, 48, 0xFF0000)), 0);
  EXPECT_EQ(differing(seen(red), red), 0);
}

TEST_F(DoubleBufferWindow, ManyRectanglesAndAFewReachTheWindow)
{
  PM_NEED_X_WHITE_ROOT();
  start(200, 90, "",
        {"BeginDoubleBuffer()\nCls(0)\nfor i = 0, 1099 do DisplayBrush(5, (i % 50) * 4, (i // 50) * 4) end\nFlip()",
         "Cls(0)\nFlip()\nDisplayBrush(5, 3, 2)\nDisplayBrush(5, 150, 40)\nDisplayBrush(6, 190, 80)\nFlip()"});
  const Picture many = step(1);
  EXPECT_EQ(many.at(197, 85), 0xFF8000u);
  EXPECT_EQ(differing(seen(many), many), 0);
  const Picture few = step(2);
  EXPECT_EQ(few.at(3, 2), 0xFF8000u);
  EXPECT_EQ(few.at(199, 89), 0x00FF80u);
  EXPECT_EQ(few.at(196, 0), 0u) << "Cls went into the double buffer";
  EXPECT_EQ(differing(seen(few), few), 0);
}

TEST_F(DoubleBufferWindow, AnAutoscaledDisplayShowsItsSnapshotDoubled)
{
  PM_NEED_X_WHITE_ROOT();
  start(320, 240, ", scalemode = 1, scalewidth = 640, scaleheight = 480",
        {"BeginDoubleBuffer()\nBox(100, 50, 30, 20, 0xFF0000)\nFlip()"});
  const Picture snap = step(1);
  ASSERT_EQ(snap.width * 1000 + snap.height, 320240);
  EXPECT_EQ(snap.at(100, 50), 0xFF0000u);
  Picture doubled{640, 480, std::vector<uint32_t>(640 * 480)};
  for (int y = 0; y < 480; y++)
    for (int x = 0; x < 640; x++) doubled.pixels[static_cast<size_t>(y) * 640 + x] = snap.at(x / 2, y / 2);
  EXPECT_EQ(differing(seen(doubled), doubled), 0);
}

}  // namespace
