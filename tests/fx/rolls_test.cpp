// Rolls, wallpapers and strange pushes frame by frame against
// tests/fx/model/rolls.py over sizes, speeds, pictures (plain, masked, with
// alpha) and modes (the display, a real-time layer shown and hidden), each
// seek to step k against k steps; and their edge cases by step size.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "fx_checker.h"
#include "fx_harness.h"

namespace {

using fx_test::Case;
using fx_test::ModelCheck;
using fx_test::display_run;

constexpr int kSizes[][2] = {{1, 1}, {3, 5}, {17, 9}, {101, 63}, {320, 200}};
constexpr int kSpeeds[] = {-1, -2, -3, 1, 7, 1000};

// The large sizes only at the speeds of few steps.
bool few_steps(int type, int speed)
{
  if (type >= 99) return speed == -1 || speed == 1000;
  return speed == -2 || speed == 1000;
}

void check_types(std::initializer_list<int> types)
{
  ModelCheck check;
  for (int type : types)
    for (const auto& size : kSizes)
      for (int speed : kSpeeds) {
        const int w = size[0], h = size[1];
        if (w > 17 && !few_steps(type, speed)) continue;
        if (w > 101 && speed != 1000) continue;
        for (fx_test::PictureKind kind : {fx_test::PLAIN, fx_test::MASKED, fx_test::WITH_ALPHA})
          for (fx_test::RunMode mode : {fx_test::DISPLAY, fx_test::REALTIME, fx_test::HIDING}) {
            check.run(Case{type, w, h, speed, -1, kind, mode}, fx_test::effect_of(type));
            if (testing::Test::HasFatalFailure()) return;
          }
      }
  const std::string verdict = check.verdict();
  EXPECT_EQ(verdict.substr(0, 3), "ok ") << verdict;
}

TEST(RollEffects, RollsAndWallpapersAgainstTheModel) { check_types({84, 85, 86, 87}); }

// Tall and wide areas, where the strip is longer than 20 lines: 40 for
// ROLLTOP on 480 rows, 240 for a wallpaper.
TEST(RollEffects, LongStripsAgainstTheModel)
{
  ModelCheck check;
  const Case cases[] = {{84, 5, 480, 1000}, {86, 3, 480, 40}, {85, 480, 2, 1000}, {87, 480, 3, 40}};
  for (Case c : cases)
    for (fx_test::PictureKind kind : {fx_test::PLAIN, fx_test::MASKED, fx_test::WITH_ALPHA})
      for (fx_test::RunMode mode : {fx_test::DISPLAY, fx_test::REALTIME, fx_test::HIDING}) {
        c.parameter = -1;
        c.kind = kind;
        c.mode = mode;
        check.run(c, fx_test::effect_of(c.type));
        if (testing::Test::HasFatalFailure()) return;
      }
  const std::string verdict = check.verdict();
  EXPECT_EQ(verdict.substr(0, 3), "ok ") << verdict;
}
TEST(RollEffects, StrangePushesAgainstTheModel) { check_types({99, 100}); }

TEST(RollEffects, StepSizesAndCounts)
{
  // ROLLTOP 480 high at -1: 2 lines a step, 240 steps; speeds 50 and 3 take
  // 8 and 1 line.
  EXPECT_EQ(display_run(84, -1, 4, 480).size(), 240u);
  EXPECT_EQ(display_run(84, 50, 4, 480).size(), 60u);
  EXPECT_EQ(display_run(85, 3, 30, 2).size(), 30u);
  // HSTRANGEPUSH at 5 moves 6 columns a step.
  EXPECT_EQ(display_run(99, 5, 60, 4).size(), 10u);
  // The largest speed: a push ends at once, a roll takes its 8 lines a step.
  const int largest[][2] = {{84, 2}, {87, 3}, {99, 1}, {100, 1}};
  for (const auto& c : largest) EXPECT_EQ(display_run(c[0], INT_MAX, 17, 9).size(), size_t(c[1])) << c[0];
}

TEST(RollEffects, StrangePushLastStepCoversThePicture)
{
  // 61 wide at 5: steps of 6, the eleventh complete, odd rows from the left
  // edge and even rows from the right one on the way.
  const auto frames = display_run(99, 5, 61, 4);
  ASSERT_EQ(frames.size(), 11u);
  for (int y = 0; y < 4; y++)
    for (int x = 0; x < 61; x++) EXPECT_EQ(frames.back()[y * 61 + x], fx_test::fresh_pixel(x, y)) << x << "," << y;
  const auto& first = frames[0];
  EXPECT_EQ(first[1 * 61 + 0], fx_test::fresh_pixel(55, 1));
  EXPECT_EQ(first[1 * 61 + 6], fx_test::old_pixel(6, 1));
  EXPECT_EQ(first[0 * 61 + 55], fx_test::fresh_pixel(0, 0));
  EXPECT_EQ(first[0 * 61 + 54], fx_test::old_pixel(54, 0));
}

TEST(RollEffects, WallpaperLeftOnThirtyColumnsUsesTwentyLines)
{
  // N = max(15, 20): at position 2 columns 0..2 show the last three of the
  // twenty angles, columns 2 + trunc(angle / (2 pi / 20)) = 4, 4, 3.
  const auto frames = display_run(87, -1, 30, 1);
  EXPECT_EQ(frames.size(), 15u);
  EXPECT_EQ(frames[0][0], fx_test::fresh_pixel(4, 0));
  EXPECT_EQ(frames[0][1], fx_test::fresh_pixel(4, 0));
  EXPECT_EQ(frames[0][2], fx_test::fresh_pixel(3, 0));
  EXPECT_EQ(frames[0][3] & 0x800000u, 0u);
}

}  // namespace
