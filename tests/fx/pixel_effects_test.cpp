// The per-pixel effects (crossfade, fade, blend) frame by frame against
// model/pixels.py over sizes, speeds, pictures and modes, and their edge
// cases by step count and level.
#include <gtest/gtest.h>

#include <vector>

#include "fx/effect_table.h"
#include "fx_harness.h"
#include "fx_checker.h"
#include "platform/random.h"

namespace {

using fx_test::display_run;

constexpr int kSizes[][2] = {{1, 1}, {3, 5}, {17, 9}, {101, 63}, {320, 200}};
constexpr int kSpeeds[] = {-1, -2, -3, 1, 7, 255, 1000};

// Every size, speed, picture and mode of the types; the two large sizes
// only at the speeds of few steps (a level a step would record hundreds of
// full frames).
void check_types(std::initializer_list<int> types, int parameter = 0x336699, int sizes = 5,
                 std::vector<int> speeds = {std::begin(kSpeeds), std::end(kSpeeds)})
{
  std::vector<fx_test::Size> table;
  for (int s = 0; s < sizes; s++) table.push_back({kSizes[s][0], kSizes[s][1]});
  fx_test::check_cases(types, table, speeds, parameter, [](int w, int speed) {
    return w > 17 && (speed == 1 || speed == -2 || speed == -3 || (speed == 7 && w > 101));
  });
}

TEST(PixelEffects, CrossfadeAgainstTheModel) { check_types({115}); }
TEST(PixelEffects, FadeAndBlendAgainstTheModel) { check_types({116, 117}); }
TEST(PixelEffects, DissolveAgainstTheModel) { check_types({139}); }
// The types of a family share their code: two of each at every size.
TEST(PixelEffects, CrushAgainstTheModel)
{
  check_types({120, 123});
  check_types({121, 122}, 0, 3);
}
TEST(PixelEffects, FlipCoinAgainstTheModel)
{
  check_types({124, 127}, 0x123456);
  check_types({125, 126}, 0x123456, 3);
}
TEST(PixelEffects, FlipCoinOnBlack) { check_types({124, 127}, -1, 3); }
TEST(PixelEffects, PixelZoomAgainstTheModel) { check_types({132, 133}); }
// The reference draws pixel by pixel in Python: the small sizes, and the
// speeds of the fewest steps (10 for water, 45 and 90 for the strudel).
TEST(PixelEffects, WaterAndStrudelAgainstTheKernelReference)
{
  check_types({134}, 0, 3, {1});
  check_types({135, 136, 137}, 0, 2, {1});
  check_types({138}, 0, 3, {1000});
  check_types({138}, 0, 2, {-1});
}
TEST(PixelEffects, FadeAndBlendWithARandomColour) { check_types({116, 117}, -1, 3); }

TEST(PixelEffects, CrossfadeStepCounts)
{
  const int cases[][2] = {{0, 26}, {-1, 26}, {-2, 26}, {-3, 26}, {120, 3}, {255, 3}, {1, 255}, {10, 26}};
  for (const auto& c : cases) EXPECT_EQ(display_run(115, c[0], 4, 3).size(), size_t(c[1])) << c[0];
  // Level 130 of 255 at step 13 of 26: (old x 126 + new x 130) >> 8 per channel.
  const auto frames = display_run(115, -1, 4, 3);
  const uint32_t o = fx_test::old_pixel(1, 1), n = fx_test::fresh_pixel(1, 1);
  uint32_t want = 0;
  for (int s : {16, 8, 0}) want |= ((((o >> s) & 255) * 126 + ((n >> s) & 255) * 130) >> 8) << s;
  EXPECT_EQ(frames[12][1 * 4 + 1], want);
  EXPECT_EQ(frames.back()[1 * 4 + 1], n);
}

TEST(PixelEffects, StepCountsOfEachType)
{
  struct Case {
    int type, speed, w, h, steps;
  } cases[] = {
      {116, 255, 4, 3, 3},   {117, 0, 4, 3, 52},     {135, -1, 5, 4, 50},   {135, 200, 5, 4, 200},
      {134, 1, 5, 4, 10},    {138, -1, 5, 4, 90},    {138, 1, 5, 4, 360},   {139, 8, 5, 4, 32},
      {139, -1, 5, 4, 64},   {120, 30, 100, 2, 4},   {123, -1, 3, 240, 60},  {124, 10, 2, 100, 20},
      {127, 10, 100, 2, 20}, {132, 7, 3, 3, 25},     {133, -1, 3, 3, 49},
  };
  for (const Case& c : cases) EXPECT_EQ(display_run(c.type, c.speed, c.w, c.h).size(), size_t(c.steps)) << c.type;
}

TEST(PixelEffects, CrushAndCoinPositions)
{
  // Crush at 30 on 100 wide: the new picture 30, 60, 90, then 100 wide.
  const auto crush = display_run(120, 30, 100, 1);
  const int widths[] = {30, 60, 90, 100};
  for (int k = 0; k < 4; k++) {
    int fresh = 0;
    for (uint32_t p : crush[k]) fresh += (p & 0x800000u) != 0;
    EXPECT_EQ(fresh, widths[k]) << k;
  }
  // A coin 100 high at 10: one row of the old picture at m = 100, the new
  // one from the next step.
  const auto coin = display_run(124, 10, 1, 100);
  int old_rows = 0;
  for (uint32_t p : coin[9]) old_rows += (p & 0x400000u) != 0;
  EXPECT_EQ(old_rows, 1);
  EXPECT_NE(coin[10][50] & 0x800000u, 0u);
}

TEST(PixelEffects, HugeSpeedsStayInRange)
{
  for (int type : {115, 116, 117, 120, 121, 122, 123, 124, 125, 126, 127, 132, 133, 134, 138, 139}) {
    const auto frames = display_run(type, 2147483647, 5, 4);
    ASSERT_FALSE(frames.empty()) << type;
    EXPECT_EQ(frames.back(), fx_test::pixels_of(fx_test::Pictures(5, 4).fresh)) << type;
  }
}

TEST(PixelEffects, FadeAtFullSpeed)
{
  // The old picture all colour, the new one tinted by 1, the new one.
  const uint32_t colour = 0x20A0F0;
  const auto frames = display_run(116, 255, 3, 2, int(colour));
  ASSERT_EQ(frames.size(), 3u);
  const uint32_t n = fx_test::fresh_pixel(2, 1);
  uint32_t tinted = 0;
  for (int s : {16, 8, 0}) tinted |= ((((n >> s) & 255) * 255 + ((colour >> s) & 255)) >> 8) << s;
  EXPECT_EQ(frames[0][5], colour);
  EXPECT_EQ(frames[1][5], tinted);
  EXPECT_EQ(frames[2][5], n);
  // -1: the seeded run-time generator's next value picks the colour.
  platform_random_seed(77);
  const uint32_t drawn = uint32_t(platform_random()) % 0x1000000u;
  platform_random_seed(77);
  EXPECT_EQ(display_run(116, 255, 3, 2, -1)[0][0], drawn);
}

}  // namespace
