// The masked shapes (clock wipe, star, sun) by their rules: as many steps
// as the counting run said, seeks equal to the steps, revealed pixels kept,
// the new picture at the end, and the geometry's edge cases.
#include <gtest/gtest.h>

#include <vector>

#include "fx/effect_table.h"
#include "fx/transition_helpers.h"
#include "pixel/bitmap/bitmap_blit.h"
#include "fx_checker.h"
#include "fx_harness.h"

namespace {

using fx_test::Case;
using fx_test::display_run;

// The new picture as the run shows it: on a display laid onto the old one.
std::vector<uint32_t> shown_new(int w, int h, fx_test::PictureKind kind, fx_test::RunMode mode)
{
  const fx_test::Pictures p(w, h, kind);
  if (mode != fx_test::DISPLAY || kind == fx_test::PLAIN) return fx_test::pixels_of(p.fresh);
  BitmapHandle* flat = fx_test::blank(w, h);
  bitmap_blit(p.old, 0, 0, flat, 0, 0, w, h);
  if (p.mask) bitmap_blit_masked(p.fresh, 0, 0, flat, 0, 0, w, h, p.mask);
  else bitmap_alpha_blit(p.fresh, 0, 0, flat, 0, 0, w, h, p.alpha);
  std::vector<uint32_t> out = fx_test::pixels_of(flat);
  bitmap_free(flat);
  return out;
}

// Every frame's pixels: once new (or, hiding, once gone) they stay so, and
// the last frame shows only the new picture (or nothing of the layer).
void check_shape_runs(int type)
{
  fx_test::ModelCheck check;
  const int sizes[][2] = {{1, 1}, {3, 5}, {17, 9}, {31, 31}, {101, 63}};
  for (const auto& size : sizes)
    for (int speed : {-1, -3, 1, 7, 255, 2147483647}) {
      if ((speed == 1 && size[0] > 17) || (size[0] > 31 && speed != -1)) continue;
      for (fx_test::PictureKind kind : {fx_test::PLAIN, fx_test::MASKED, fx_test::WITH_ALPHA})
        for (fx_test::RunMode mode : {fx_test::DISPLAY, fx_test::REALTIME, fx_test::HIDING}) {
          const Case c{type, size[0], size[1], speed, 0, kind, mode};
          check.run(c, fx_test::effect_of(type));
          if (testing::Test::HasFatalFailure()) return;
          const auto& frames = check.last_run();
          const std::vector<uint32_t> fresh = shown_new(size[0], size[1], kind, mode);
          for (size_t k = 1; k < frames.size(); k++)
            for (size_t i = 0; i < fresh.size(); i++) {
              const bool was = mode == fx_test::HIDING ? frames[k - 1][i] == 0 : frames[k - 1][i] == fresh[i];
              const bool is = mode == fx_test::HIDING ? frames[k][i] == 0 : frames[k][i] == fresh[i];
              ASSERT_TRUE(!was || is) << type << " " << size[0] << "x" << size[1] << " speed " << speed << " mode "
                                      << mode << ": pixel " << i << " taken back at step " << k + 1;
            }
          // The last frame: the new picture where it shows (a layer's
          // hidden pixels count as 0), nothing when hiding.
          for (size_t i = 0; i < fresh.size(); i++) {
            const uint32_t p = frames.back()[i];
            const std::string label = std::to_string(size[0]) + "x" + std::to_string(size[1]) + " speed " +
                                      std::to_string(speed) + " mode " + std::to_string(mode) + " kind " +
                                      std::to_string(kind) + " pixel " + std::to_string(i);
            if (mode == fx_test::HIDING) ASSERT_EQ(p, 0u) << type << " " << label;
            else if (mode == fx_test::DISPLAY || kind == fx_test::PLAIN) ASSERT_EQ(p, fresh[i]) << type << " " << label;
            else ASSERT_TRUE(p == 0 || p == fresh[i]) << type << " " << label;
          }
        }
    }
}

TEST(ShapeEffects, ClockWipeRules) { check_shape_runs(97); }
TEST(ShapeEffects, StarRules) { check_shape_runs(98); }
TEST(ShapeEffects, SunRules) { check_shape_runs(114); }

bool is_new(const std::vector<uint32_t>& frame, int w, int x, int y) { return frame[size_t(y) * w + x] & 0x800000u; }

TEST(ShapeEffects, ClockHandSweepsTheTopEdgeFirst)
{
  // 100 x 80 at 10: the first steps reveal the top row from x = 50 on,
  // ten columns a step.
  const auto frames = display_run(97, 10, 100, 80);
  for (int k = 0; k < 4; k++) {
    EXPECT_TRUE(is_new(frames[k], 100, 50 + 10 * k + 5, 0)) << k;
    EXPECT_FALSE(is_new(frames[k], 100, 50 + 10 * (k + 1) + 5, 0)) << k;
  }
  // After the fourth the hand is at (99, 1): the fifth step reaches the
  // corner and the right side's first rows.
  EXPECT_FALSE(is_new(frames[3], 100, 99, 0));
  EXPECT_TRUE(is_new(frames[4], 100, 99, 0));
  EXPECT_FALSE(is_new(frames[4], 100, 99, 5));
}

TEST(ShapeEffects, StarEndsAtFourWidths)
{
  // 200 x 100 at 10: sizes 20, 30, ... 790, then the last step.
  const auto frames = display_run(98, 10, 200, 100);
  EXPECT_EQ(frames.size(), size_t(transition_step_count(4 * 200 - 10 - 10, 10, 0)));
  EXPECT_EQ(frames.size(), 79u);
}

TEST(ShapeEffects, SunOnASquareEndsOnTheCorners)
{
  // The corners show only at the last step.
  const auto frames = display_run(114, 5, 41, 41);
  ASSERT_GE(frames.size(), 2u);
  const auto& before = frames[frames.size() - 2];
  EXPECT_FALSE(is_new(before, 41, 0, 0) && is_new(before, 41, 40, 40) && is_new(before, 41, 0, 40) &&
               is_new(before, 41, 40, 0));
  EXPECT_TRUE(is_new(before, 41, 20, 20));
}

}  // namespace
