// Stretches, zooms, zoom in and zoom out frame by frame against
// model/stretch.py over sizes, speeds, plain, masked and alpha pictures, on
// the display, in a real-time layer being shown and one being hidden (the
// checker seeks each to its middle and last step too), with the edge cases
// that matter.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "fx/effect_table.h"
#include "fx_checker.h"
#include "fx_harness.h"
#include "pixel/bitmap/bitmap_blit.h"

namespace {

using fx_test::display_run;
using Frames = std::vector<std::vector<uint32_t>>;

// Every speed up to 101 x 63; the two large sizes only at the speeds of
// few steps (a scaled whole picture a step). The stretches' families share
// their code: the large sizes for one or two of each.
void check_types(std::initializer_list<int> types, int sizes, int parameter = 0x336699)
{
  const std::vector<fx_test::Size> all = {{1, 1}, {3, 5}, {17, 9}, {101, 63}, {320, 200}, {640, 480}};
  fx_test::check_cases(types, {all.begin(), all.begin() + sizes}, {-1, -2, -3, 1, 7, 1000}, parameter,
                       [](int w, int speed) { return w >= 320 && speed != -2 && speed != 1000; });
}

TEST(StretchEffects, StretchesAgainstTheModel)
{
  check_types({55, 59}, 6);
  check_types({56, 57, 58, 60}, 4);
}
// The zooms share their sizes and differ in place: one at every size.
TEST(StretchEffects, ZoomsAgainstTheModel)
{
  check_types({61}, 6);
  check_types({62, 63, 64, 65, 66, 67, 68, 69}, 4);
}
// 2 M / 30 steps at -2: up to 320 x 200.
TEST(StretchEffects, ZoomInAndOutAgainstTheModel)
{
  check_types({118, 119}, 5);
  check_types({118}, 3, -1);
}

TEST(StretchEffects, ZoomCenterFirstStep)
{
  // 320 x 200 at -1: s = 10, the first picture 10 x 6 (200 / 320 x 10) at
  // (155, 97).
  const Frames frames = display_run(61, -1, 320, 200);
  ASSERT_EQ(frames.size(), 32u);
  auto fresh = [&](int x, int y) { return (frames[0][y * 320 + x] & 0x800000u) != 0; };
  EXPECT_TRUE(fresh(155, 97));
  EXPECT_TRUE(fresh(164, 102));
  EXPECT_FALSE(fresh(154, 97));
  EXPECT_FALSE(fresh(165, 97));
  EXPECT_FALSE(fresh(155, 96));
  EXPECT_FALSE(fresh(155, 103));
}

TEST(StretchEffects, StretchRightStartsAtTheRightEdge)
{
  // 40 wide at 4: the first picture, the whole new one squeezed to 4
  // columns, at 36.
  const Frames frames = display_run(56, 4, 40, 3);
  EXPECT_EQ(frames[0][35] & 0x800000u, 0u);
  EXPECT_EQ(frames[0][36], fx_test::fresh_pixel(0, 0));
  EXPECT_EQ(frames[0][39], fx_test::fresh_pixel(30, 0));
}

TEST(StretchEffects, ZoomInShrinksASquareToOneByTwo)
{
  // 20 x 20 at 2: at p = M (step 10) the old picture is 1 x 2 at (9, 9) on
  // the colour; the new picture grows from step 11.
  const Frames frames = display_run(118, 2, 20, 20, 0x0000FF);
  ASSERT_EQ(frames.size(), 20u);
  const std::vector<uint32_t>& middle = frames[9];
  int old_pixels = 0;
  for (uint32_t p : middle) old_pixels += (p & 0x400000u) != 0;
  EXPECT_EQ(old_pixels, 2);
  EXPECT_NE(middle[9 * 20 + 9] & 0x400000u, 0u);
  EXPECT_NE(middle[10 * 20 + 9] & 0x400000u, 0u);
  EXPECT_EQ(middle[0], 0x0000FFu);
  EXPECT_NE(frames[10][10 * 20 + 10] & 0x800000u, 0u);
}

TEST(StretchEffects, AMaskedStretchShowsTheOldPictureThroughItsHoles)
{
  // 20 x 4 at 5: step k shows the new picture squeezed to g = 5 k columns
  // (column x from (x step) >> 16 of the 16.16 ratio) where its mask is
  // set, and the old picture, never the previous step's, where it is clear.
  fx_test::Pictures pics(20, 4, fx_test::MASKED);
  BitmapHandle* target = fx_test::blank(20, 4);
  bitmap_blit(pics.old, 0, 0, target, 0, 0, 20, 4);
  TransitionState t = fx_test::display_state(pics, target);
  t.type = 55;
  t.speed = 5;
  Frames frames;
  ASSERT_EQ(fx_test::run_effect(&t, fx_test::effect_of(55), &frames), ERR_NONE);
  ASSERT_EQ(frames.size(), 4u);
  for (int k = 1; k <= 4; k++) {
    const int g = 5 * k;
    const int step = static_cast<int>(static_cast<float>(65536.0 * static_cast<double>(20.f / float(g))));
    for (int y = 0; y < 4; y++)
      for (int x = 0; x < g; x++) {
        const int sx = (x * step) >> 16;
        const uint32_t want = (sx + y) % 2 == 0 ? fx_test::fresh_pixel(sx, y) : fx_test::old_pixel(x, y);
        EXPECT_EQ(frames[k - 1][y * 20 + x], want) << k << " at " << x << ", " << y;
      }
  }
  bitmap_free(target);
}

TEST(StretchEffects, StepsEndOnTheNewPictureAtEverySpeed)
{
  for (int type : {55, 56, 57, 58, 59, 60, 61, 65, 69, 118, 119})
    for (int speed : {-1, -3, 1, 7, 1000, INT32_MAX}) {
      const Frames frames = display_run(type, speed, 17, 9);
      ASSERT_FALSE(frames.empty()) << type;
      EXPECT_EQ(frames.back(), fx_test::pixels_of(fx_test::Pictures(17, 9).fresh)) << type << " at " << speed;
    }
}

}  // namespace
