// The driver's rules that need no display: speeds and step counts, the
// effect classes and reverse pairs, the random pick against a model of the
// script's generator, and the helpers on bare bitmaps.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>

#include "base/rand48.h"
#include "fx/effect_table.h"
#include "fx/transition_helpers.h"
#include "fx_harness.h"
#include "pixel/bitmap/bitmap_blit.h"
#include "pixel/bitmap/bitmap_planes.h"

namespace {

TEST(FxRules, SpeedAndStepCount)
{
  struct Case {
    int value, extent, want;
  } speeds[] = {{-1, 100, 1}, {-2, 100, 3}, {-3, 1000, 5}, {0, 100, 1}, {25, 100, 25}, {-1, 10, 1}};
  for (const Case& c : speeds) EXPECT_EQ(transition_speed(c.value, c.extent, 70, 30, 200), c.want) << c.value;
  EXPECT_EQ(transition_step_count(0, 5, 0), 1);
  EXPECT_EQ(transition_step_count(10, 5, 0), 3);
  EXPECT_EQ(transition_step_count(11, 5, 0), 4);
  EXPECT_EQ(transition_step_count(10, 5, 1), 2);
  // A script's huge extent and step stay in range.
  EXPECT_EQ(transition_step_count(INT32_MAX, 1, 0), INT32_MAX);
  EXPECT_EQ(transition_speed(INT32_MAX, 5, 1, 1, 1), INT32_MAX);
}

TEST(FxRules, ClassesAndReversePairs)
{
  const std::set<int> whole = {74, 75, 76, 77, 78, 79, 80, 81, 101, 102, 103, 104, 111, 112, 118, 119, 120,
                               121, 122, 123, 124, 125, 126, 127, 128, 129, 130, 131, 133};
  for (int t = 0; t < 140; t++) EXPECT_EQ(fx_is_whole_display(t), whole.count(t) == 1) << t;
  const int pairs[][2] = {{24, 25}, {26, 27}, {30, 31}, {32, 33}, {38, 88}, {46, 96}, {42, 92}};
  for (const auto& p : pairs) {
    EXPECT_EQ(transition_effect_reverse(p[0]), p[1]);
    EXPECT_EQ(transition_effect_reverse(p[1]), p[0]);
  }
  for (int t : {0, 28, 34, 47, 115, 139}) EXPECT_EQ(transition_effect_reverse(t), t);
  // Old pictures by mode.
  EXPECT_TRUE(fx_needs_old_picture(74, 0));
  EXPECT_TRUE(fx_needs_old_picture(75, 1));
  EXPECT_FALSE(fx_needs_old_picture(75, 0));
  EXPECT_TRUE(fx_needs_old_picture(55, 0));
  EXPECT_FALSE(fx_needs_old_picture(55, 1));
  EXPECT_FALSE(fx_needs_old_picture(0, 0));
  TransitionEffect e{};
  EXPECT_EQ(transition_effect_lookup(113, &e), ERR_WRONGUSAGE);
  EXPECT_EQ(transition_effect_lookup(-1, &e), ERR_WRONGUSAGE);
  EXPECT_EQ(transition_effect_lookup(140, &e), ERR_WRONGUSAGE);
  // A built family with a free function (the scrolls release their move).
  EXPECT_EQ(transition_effect_lookup(47, &e), ERR_NONE);
  EXPECT_NE(e.release, nullptr);
}

// The script's generator as drand48 computes it.
struct Model48 {
  uint64_t x;
  explicit Model48(uint32_t seed) : x((uint64_t{seed} << 16) | 0x330E) {}
  double next()
  {
    x = (0x5DEECE66DULL * x + 11) & ((1ULL << 48) - 1);
    return static_cast<double>(x) / static_cast<double>(1ULL << 48);
  }
};

TEST(FxRules, RandomPicksFollowTheGenerator)
{
  for (int objects : {0, 1}) {
    rand48_seed(77);
    Model48 model(77);
    for (int i = 0; i < 10000; i++) {
      int want;
      do want = static_cast<int>(model.next() * 141);
      while (want == 113 || want >= 140 || (objects && fx_is_whole_display(want)));
      const int got = transition_random_type(objects);
      ASSERT_EQ(got, want) << i;
    }
  }
}

TEST(FxHelpers, ClipBlitAtNegativePositions)
{
  fx_test::Pictures pics(8, 6);
  BitmapHandle* dst = fx_test::blank(8, 6);
  transition_clip_blit(pics.fresh, -2, 1, dst, 3, -1, 5, 4, 8, 6, 8, 6);
  // Source x -2 moves to 0 (destination 5), destination y -1 to 0 (source 2).
  EXPECT_EQ(fx_test::origin(dst, 5, 0), fx_test::fresh_pixel(0, 2));
  EXPECT_EQ(fx_test::origin(dst, 7, 2), fx_test::fresh_pixel(2, 4));
  EXPECT_EQ(fx_test::origin(dst, 4, 0), 0u);
  bitmap_free(dst);
}

TEST(FxHelpers, LayerBlitPerFlag)
{
  fx_test::Pictures pics(8, 6, fx_test::PLAIN);
  fx_test::Prepared prep(8, 6, /*mask=*/true, /*alpha=*/false);
  TransitionState t = fx_test::state(pics, prep);
  // Copy: pixels and mask bits set, the progress mask follows.
  transition_layer_blit(pics.fresh, 1, 1, prep.bitmap(), prep.mask(), nullptr, 1, 1, 3, 2, 8, 6, 8, 6, nullptr,
                        nullptr, &t, FXB_NO_PRESENT);
  EXPECT_EQ(fx_test::origin(prep.bitmap(), 2, 2), fx_test::fresh_pixel(2, 2));
  EXPECT_TRUE(fx_test::mask_bit(prep.mask(), 3, 2));
  EXPECT_FALSE(fx_test::mask_bit(prep.mask(), 4, 2));
  // Without source planes there is nothing to record.
  EXPECT_FALSE(fx_test::mask_bit(t.progress_mask, 1, 1));
  mask_fill_rect(t.progress_mask, 0, 0, 8, 6, MASKVISIBLE);
  // Clear leaves pixels, clears the bits; 16 leaves the progress alone.
  transition_layer_blit(nullptr, 0, 0, prep.bitmap(), prep.mask(), nullptr, 2, 1, 1, 1, 8, 6, 8, 6, nullptr, nullptr,
                        &t, FXB_CLEAR | FXB_NO_PRESENT | FXB_NO_PROGRESS);
  EXPECT_FALSE(fx_test::mask_bit(prep.mask(), 2, 1));
  EXPECT_TRUE(fx_test::mask_bit(t.progress_mask, 2, 1));
  EXPECT_EQ(fx_test::origin(prep.bitmap(), 2, 1), fx_test::fresh_pixel(2, 1));
  // Opaque clear sets them again.
  transition_layer_blit(nullptr, 0, 0, prep.bitmap(), prep.mask(), nullptr, 2, 1, 1, 1, 8, 6, 8, 6, nullptr, nullptr,
                        &t, FXB_CLEAR | FXB_OPAQUE | FXB_NO_PRESENT);
  EXPECT_TRUE(fx_test::mask_bit(prep.mask(), 2, 1));
  transition_layer_blit(nullptr, 0, 0, prep.bitmap(), prep.mask(), nullptr, 5, 5, 1, 1, 8, 6, 8, 6, nullptr, nullptr,
                        &t, FXB_CLEAR | FXB_NO_PRESENT);
  EXPECT_FALSE(fx_test::mask_bit(t.progress_mask, 5, 5));
  // A negative source position draws nothing.
  transition_layer_blit(pics.fresh, -1, 0, prep.bitmap(), prep.mask(), nullptr, 6, 4, 2, 2, 8, 6, 8, 6, nullptr,
                        nullptr, &t, FXB_NO_PRESENT);
  EXPECT_FALSE(fx_test::mask_bit(prep.mask(), 6, 4));
  fx_test::release(&t);
}

// The alpha side of the layer blit, flag by flag, on the rectangle
// (1, 1, 4, 2) of a prepared alpha plane holding 9 and a progress plane
// holding 77; outside it nothing changes. The source alpha is
// 40 x (x mod 7), 0 in column 0.
TEST(FxHelpers, LayerBlitAlphaFlags)
{
  enum Value { KEEP = -1, SOURCE = -2 };
  const struct {
    const char* name;
    int flags;
    int alpha_at_1, alpha_at_3;  // columns 1 (source 40) and 3 (source 120); KEEP or SOURCE or a value
    int progress;
    bool pixels_copied, pixels_blended;
  } cases[] = {
      {"copy", 0, SOURCE, SOURCE, 255, true, false},
      {"copy, progress left alone", FXB_NO_PROGRESS, SOURCE, SOURCE, 77, true, false},
      {"copy through the alpha", FXB_THROUGH_SOURCE, SOURCE, SOURCE, 255, false, true},
      {"clear", FXB_CLEAR, 0, 0, 0, false, false},
      {"clear to opaque", FXB_CLEAR | FXB_OPAQUE, 255, 255, 255, false, false},
      {"clear, progress left alone", FXB_CLEAR | FXB_NO_PROGRESS, 0, 0, 77, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fx_test::Pictures pics(6, 4, fx_test::WITH_ALPHA);
    fx_test::Prepared prep(6, 4, false, true);
    TransitionState t = fx_test::state(pics, prep);
    bitmap_blit(pics.old, 0, 0, prep.bitmap(), 0, 0, 6, 4);
    alpha_fill_rect(prep.alpha(), 0, 0, 6, 4, 9);
    alpha_fill_rect(t.progress_alpha, 0, 0, 6, 4, 77);
    transition_layer_blit(c.flags & FXB_CLEAR ? nullptr : pics.fresh, 1, 1, prep.bitmap(), nullptr, prep.alpha(), 1,
                          1, 4, 2, 6, 4, 6, 4, nullptr, c.flags & FXB_CLEAR ? nullptr : pics.alpha, &t,
                          c.flags | FXB_NO_PRESENT);
    auto want = [&](int value, int x) { return value == SOURCE ? alpha_read_pixel(pics.alpha, x, 1) : value; };
    EXPECT_EQ(alpha_read_pixel(prep.alpha(), 1, 1), want(c.alpha_at_1, 1));
    EXPECT_EQ(alpha_read_pixel(prep.alpha(), 3, 2), want(c.alpha_at_3, 3));
    EXPECT_EQ(alpha_read_pixel(t.progress_alpha, 4, 2), c.progress);
    // Outside the rectangle.
    EXPECT_EQ(alpha_read_pixel(prep.alpha(), 5, 1), 9);
    EXPECT_EQ(alpha_read_pixel(prep.alpha(), 1, 3), 9);
    EXPECT_EQ(alpha_read_pixel(t.progress_alpha, 0, 0), 77);
    EXPECT_EQ(fx_test::origin(prep.bitmap(), 5, 1), fx_test::old_pixel(5, 1));
    const uint32_t at3 = fx_test::origin(prep.bitmap(), 3, 1);
    if (c.pixels_copied) EXPECT_EQ(at3, fx_test::fresh_pixel(3, 1));
    if (c.pixels_blended) EXPECT_TRUE(at3 != fx_test::fresh_pixel(3, 1) && at3 != fx_test::old_pixel(3, 1)) << at3;
    if (!c.pixels_copied && !c.pixels_blended) EXPECT_EQ(at3, fx_test::old_pixel(3, 1));
    fx_test::release(&t);
  }
  // Flag 1 copies only the source's non-zero values (column 0 is 0).
  fx_test::Pictures pics(6, 4, fx_test::WITH_ALPHA);
  fx_test::Prepared prep(6, 4, false, true);
  TransitionState t = fx_test::state(pics, prep);
  alpha_fill_rect(prep.alpha(), 0, 0, 6, 4, 9);
  transition_layer_blit(pics.fresh, 0, 0, prep.bitmap(), nullptr, prep.alpha(), 0, 0, 6, 4, 6, 4, 6, 4, nullptr,
                        pics.alpha, &t, FXB_COMBINE | FXB_NO_PRESENT);
  EXPECT_EQ(alpha_read_pixel(prep.alpha(), 0, 1), 9);
  EXPECT_EQ(alpha_read_pixel(prep.alpha(), 3, 1), alpha_read_pixel(pics.alpha, 3, 1));
  EXPECT_EQ(alpha_read_pixel(t.progress_alpha, 3, 1), 255);
  // Without flag 1 the zero is copied too.
  transition_layer_blit(pics.fresh, 0, 0, prep.bitmap(), nullptr, prep.alpha(), 0, 0, 6, 4, 6, 4, 6, 4, nullptr,
                        pics.alpha, &t, FXB_NO_PRESENT);
  EXPECT_EQ(alpha_read_pixel(prep.alpha(), 0, 1), 0);
  fx_test::release(&t);
}

TEST(FxHelpers, FillOpaque)
{
  fx_test::Pictures pics(8, 2, fx_test::MASKED);
  BitmapHandle* a = alpha_plane_new(8, 2, 1, nullptr, 0);
  transition_fill_opaque(a, pics.mask, nullptr, 8, 2);
  for (int x = 0; x < 8; x++) EXPECT_EQ(alpha_read_pixel(a, x, 0), fx_test::mask_bit(pics.mask, x, 0) ? 255 : 0);
  transition_fill_opaque(a, nullptr, nullptr, 8, 2);
  EXPECT_EQ(alpha_read_pixel(a, 0, 0), 255);
  plane_free(a);
}

}  // namespace
