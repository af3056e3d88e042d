// Moving objects on real windows (Xvfb, white root, no window manager): Ctrl+C
// during a long blocking move ends the player as a quit does; a layer DoMove
// takes from x 10000 of a 12,000-wide picture leaves no trace there (the
// window stands mostly off screen, so that part of it is on screen); the user
// sizing the window during a blocking move without layers leaves the new
// background everywhere but where the brush ended. The screen is read back
// with ImageMagick's import.
#include "support/window_session.h"

namespace {

using pm_test::Picture;

constexpr uint32_t kRed = 0xFF0000, kBlue = 0x0000FF, kBlack = 0x000000;

class MoveWindow : public pm_test::WindowTest {
 protected:
  // True once the screen's w x h at (x, y) shows colour `inside` in the
  // rectangle (rx, ry, rw, rh) of it and `outside` everywhere else.
  bool screen_shows(int x, int y, int w, int h, int rx, int ry, int rw, int rh, uint32_t inside, uint32_t outside)
  {
    return eventually([&] {
      const Picture seen = screen(x, y, w, h);
      if (seen.width != w || seen.height != h) return false;
      for (int yy = 0; yy < h; yy++)
        for (int xx = 0; xx < w; xx++) {
          const bool in = xx >= rx && xx < rx + rw && yy >= ry && yy < ry + rh;
          if (seen.at(xx, yy) != (in ? inside : outside)) return false;
        }
      return true;
    });
  }
  static std::string header()
  {
    return prelude() + "function C(n) return GetConstant('#' .. n) end\n";
  }
};

// 600 steps of a frame each: Ctrl+C ends the move and the player, cleanly,
// long before the move could end by itself.
TEST_F(MoveWindow, CtrlCEndsALongBlockingMove)
{
  PM_NEED_X();
  start_player(header() + "CreateBGPic(5, 64, 48, 0)\nCreateDisplay(2, {bgpic = 5, title = 'move'})\nOpenDisplay(2)\n"
                          "SelectDisplay(2)\nCreateBrush(1, 4, 4, 0xFF0000)\n"
                          "DebugPrint('moving')\nMoveBrush(1, 0, 0, 6000, 0, 10)\nDebugPrint('returned')\n",
               "", pm_test::player_path());
  ASSERT_TRUE(wait_for("^moving$")) << debug_text();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(interrupt_player(), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(debug_text().find("returned"), std::string::npos) << debug_text();
  const std::string err = pm_test::slurp(dir_ / "player-err.txt");
  EXPECT_EQ(err.find("Sanitizer"), std::string::npos) << err;
  EXPECT_EQ(err.find("runtime error"), std::string::npos) << err;
}

// The layer's old area starts at x 10000: redrawn like any other.
TEST_F(MoveWindow, ALayerMovedFromX10000LeavesNoTrace)
{
  PM_NEED_X_WHITE_ROOT();
  // Picture x 10000 stands on the screen at x 50.
  start_player(header() + "CreateBGPic(5, 12000, 60, 0x000000)\n"
                          "CreateDisplay(2, {x = -9950, y = 0, bgpic = 5, layers = 1, title = 'wide'})\nOpenDisplay(2)\n"
                          "SelectDisplay(2)\nCreateBrush(1, 20, 20, 0xFF0000)\nDisplayBrush(1, 10000, 10)\n"
                          "DebugPrint('shown')\n"
                          "while not Exists('go') do WaitEvent() end\n"
                          "AddMove(1, C('LAYER'), 1, 10100, 20)\nDoMove(1)\nDebugPrint('moved')\n" +
                   wait_loop(),
               "", pm_test::player_path());
  ASSERT_TRUE(wait_for("^shown$")) << debug_text();
  ASSERT_NE(window_id("wide"), "");
  ASSERT_TRUE(screen_shows(0, 0, 300, 60, 50, 10, 20, 20, kRed, kBlack)) << "the layer before the move";
  pm_test::spit(dir_ / "go", "");
  ASSERT_TRUE(wait_for("^moved$")) << debug_text();
  EXPECT_TRUE(screen_shows(0, 0, 300, 60, 150, 20, 20, 20, kRed, kBlack)) << "the layer after the move";
  EXPECT_EQ(stop_player(), 0);
}

// Sized to 300 x 150 mid-move: the saved background is the new picture's, so
// the steps after the resize restore blue, not what the old buffers held.
TEST_F(MoveWindow, SizingTheWindowDuringAMoveKeepsTheNewBackground)
{
  PM_NEED_X_WHITE_ROOT();
  start_player(header() + "CreateDisplay(2, {x = 0, y = 0, width = 200, height = 100, color = 0x0000FF, "
                          "sizeable = true, title = 'sized'})\nOpenDisplay(2)\nSelectDisplay(2)\n"
                          "CreateBrush(1, 10, 10, 0xFF0000)\n"
                          "DebugPrint('moving')\nMoveBrush(1, 0, 0, 280, 140, 2)\nDebugPrint('moved')\n" +
                   wait_loop(),
               "", pm_test::player_path());
  ASSERT_TRUE(wait_for("^moving$")) << debug_text();
  const std::string id = window_id("sized");
  ASSERT_NE(id, "");
  const pm_test::RunResult r = x("xdotool windowsize " + id + " 300 150");
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_TRUE(wait_for("^moved$", 20000)) << debug_text();
  EXPECT_TRUE(screen_shows(0, 0, 300, 150, 280, 140, 10, 10, kRed, kBlue));
  EXPECT_EQ(stop_player(), 0);
}

}  // namespace
