// Sprites on real windows (Xvfb, white root, no window manager): a sprite
// freed, and a clip region freed, while another display is current leave
// the window of the display that showed them, which is redrawn at once.
#include "support/window_session.h"

namespace {

using pm_test::Picture;

class SpriteWindow : public pm_test::WindowTest {
 protected:
  // Waits until the window's rectangle shows what want says of it.
  template <class Want>
  Picture settled(int x, int y, int w, int h, Want want)
  {
    // Polls up to 100 times with 20 ms between captures, about two seconds. On a timeout it
    // returns the last capture instead of failing, so the caller has to check the picture itself.
    Picture seen;
    for (int i = 0; i < 100; i++) {
      seen = screen(x, y, w, h);
      // The width is compared first so that want is not asked about pixels of a capture with
      // another width.
      if (seen.width == w && want(seen)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return seen;
  }
};

TEST_F(SpriteWindow, FreedFromAnotherDisplayTheyLeaveItsWindow)
{
  PM_NEED_X_WHITE_ROOT();
  // The interval function waits for the file "next", which gives the test time to capture the
  // window with both sprites on it. The step variable makes the frees happen once, and display 4
  // is selected before them so that display 3 is not current.
  start_player(prelude() +
                   "function C(n) return GetConstant('#' .. n) end\n"
                   "CreateBrush(1, 10, 10, 0xFF0000)\nCreateBrush(2, 10, 10, 0x00FF00)\n"
                   "CreateBGPic(3, 64, 48, 0x000000)\nCreateBGPic(4, 32, 32, 0x0000FF)\n"
                   "CreateDisplay(3, {x = 10, y = 20, bgpic = 3, title = 'shown'})\nOpenDisplay(3)\n"
                   "CreateDisplay(4, {x = 200, y = 20, bgpic = 4, title = 'other'})\nOpenDisplay(4)\n"
                   "SelectDisplay(3)\nCreateClipRegion(1, C('BOX'), 0, 0, 40, 40)\nSetClipRegion(1)\n"
                   "CreateSprite(1, C('BRUSH'), 1)\nCreateSprite(2, C('BRUSH'), 2)\n"
                   "DisplaySprite(1, 5, 5)\nDisplaySprite(2, 35, 20)\n"
                   "local step = 0\n"
                   "SetInterval(9003, function()\n"
                   "  if step == 0 and Exists('next') then\n"
                   "    step = 1\n"
                   "    SelectDisplay(4)\n"
                   "    FreeSprite(1)\n"
                   "    FreeClipRegion(1)\n"
                   "    DebugPrint('freed')\n"
                   "  end\n"
                   "end, 40)\n"
                   "DebugPrint('ready')\n" +
                   wait_loop(),
               "", pm_test::player_path());
  ASSERT_TRUE(wait_for("^ready$")) << debug_text();
  ASSERT_NE(window_id("shown"), "");
  // 10,20 is where the script puts display 3, so the capture's coordinates are those of its
  // picture.
  Picture seen = settled(10, 20, 64, 48, [](const Picture& p) { return p.at(7, 7) == 0xFF0000 && p.at(36, 22) == 0x00FF00; });
  ASSERT_EQ(seen.width, 64);
  EXPECT_EQ(seen.at(7, 7), 0xFF0000u);
  EXPECT_EQ(seen.at(36, 22), 0x00FF00u);
  // Sprite 2 spans x 35 to 44 and the region ends at 40, so 42 is inside the sprite but cut off.
  EXPECT_EQ(seen.at(42, 22), 0x000000u) << "the region cuts sprite 2";

  pm_test::spit(dir_ / "next", "");
  ASSERT_TRUE(wait_for("^freed$")) << debug_text();
  // Waits on two points that both change: sprite 1 gone at 7,7 and the formerly cut part of sprite
  // 2 visible at 42,22.
  seen = settled(10, 20, 64, 48, [](const Picture& p) { return p.at(7, 7) == 0 && p.at(42, 22) == 0x00FF00; });
  // The wait looked at two points, so the whole 64 x 48 area is now counted to catch leftovers
  // elsewhere.
  int wrong = 0;
  for (int y = 0; y < 48; y++)
    for (int x = 0; x < 64; x++) {
      const bool sprite2 = x >= 35 && x < 45 && y >= 20 && y < 30;
      wrong += seen.at(x, y) != (sprite2 ? 0x00FF00u : 0u);
    }
  EXPECT_EQ(wrong, 0) << "sprite 1 gone, sprite 2 whole";
  EXPECT_EQ(stop_player(), 0);
}

}  // namespace
