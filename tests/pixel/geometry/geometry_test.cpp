// Bounds of transformed boxes, blit clipping, aspect sizes, format depths.
#include <gtest/gtest.h>

#include <climits>

#include "pixel/kernels/clip_blit_rect.h"
#include "pixel/kernels/pixel_format_depth.h"
#include "pixel/geometry/resolve_keep_aspect.h"
#include "pixel/geometry/transform_bounds.h"

namespace {

// Runs tables of inputs through four functions and compares the results with fixed expected
// values. transform_bounds and clip_blit_rect give back several numbers through pointers, so Box
// and Blit gather them into one value that can be compared and printed whole. clip_blit_rect and
// resolve_keep_aspect change their arguments in place, so their loops pass copies and keep the
// table row intact for the failure text.
struct Box {
  int x, y, w, h;
  bool operator==(const Box&) const = default;
};

std::ostream& operator<<(std::ostream& o, const Box& b) {
  return o << "(" << b.x << ", " << b.y << ", " << b.w << " x " << b.h << ")";
}

// ax and ay place the fixed point as fractions of the box: 0.5 with x 0 and w 10 gives 5. Sizes
// count whole pixels, so a span from -9 to 0 has width 10.
Box bounds(int x, int y, int w, int h, double ax, double ay, const double m[4]) {
  Box b{};
  transform_bounds(x, y, w, h, ax, ay, m, &b.x, &b.y, &b.w, &b.h);
  return b;
}

const double identity[4] = {1, 0, 0, 1};
// With offsets x and y from the fixed point this gives x' = y and y' = -x. A 10 x 4 box at the
// origin has corners 0..9 and 0..3, which become 0..3 and -9..0.
const double quarter_turn[4] = {0, -1, 1, 0};  // 90 degrees: m11 0, m12 -1, m21 1, m22 0

TEST(TransformBounds, BoxesUnderMatrices) {
  const double twice[4] = {2, 0, 0, 2};
  const double mirror[4] = {-1, 0, 0, 1};
  struct Case {
    const char* name;
    int x, y, w, h;
    double ax, ay;
    const double* m;
    Box want;
  } cases[] = {
      {"identity", 5, 7, 10, 4, 0, 0, identity, {5, 7, 10, 4}},
      {"identity about the centre", 5, 7, 10, 4, 0.5, 0.5, identity, {5, 7, 10, 4}},
      {"quarter turn about the origin", 0, 0, 10, 4, 0, 0, quarter_turn, {0, -9, 4, 10}},
      // Pixel corners 0..9 about 5 become 0..18 about 5: -5..13.
      {"doubled about the centre", 0, 0, 10, 10, 0.5, 0.5, twice, {-5, -5, 19, 19}},
      {"mirrored about the left edge", 0, 0, 10, 4, 0, 0, mirror, {-9, 0, 10, 4}},
  };
  for (const Case& c : cases) EXPECT_EQ(bounds(c.x, c.y, c.w, c.h, c.ax, c.ay, c.m), c.want) << c.name;
}

TEST(TransformBounds, OutputsMayBeLeftOut) {
  int x = 0, y = 0;
  // Corners 3..12 and 4..7 turn about (3, 4): x covers 3 + 0..3 and y covers 4 - 0..9, hence 3, -5
  // and width 4. Null marks a result the caller does not want.
  transform_bounds(3, 4, 10, 4, 0, 0, quarter_turn, &x, &y, nullptr, nullptr);
  EXPECT_EQ(x, 3);
  EXPECT_EQ(y, -5);
  int w = 0;
  transform_bounds(3, 4, 10, 4, 0, 0, quarter_turn, nullptr, nullptr, &w, nullptr);
  EXPECT_EQ(w, 4);
}

TEST(TransformBounds, ExtremesStartAtHundredThousand) {
  // Every corner lands beyond x = +100000 (at 1000003 and 3000003): the
  // minimum stays at 100000.
  const double far[4] = {-1e6, 0, 0, 1};
  // ax 1 puts the fixed point at x = 3, so corners 0 and 2 land at 3 + 3000000 and 3 + 1000000.
  // The width counts from 100000 and not from the nearer corner.
  const Box b = bounds(0, 0, 3, 3, 1, 0, far);
  EXPECT_EQ(b, (Box{100000, 0, 3000003 - 100000 + 1, 3}));
}

TEST(TransformBounds, WildMatrixStaysDefined) {
  const double wild[4] = {1e300, -1e300, 1e300, 1e300};
  // Nothing is compared here: products of 1e300 fit no int, and converting such a double directly
  // would be undefined.
  Box b = bounds(INT_MAX, INT_MIN, 1000, 1000, 0.5, 0.5, wild);  // no overflow trap
  (void)b;
}

struct Blit {
  int sx, sy, dx, dy, w, h;
  bool operator==(const Blit&) const = default;
};

std::ostream& operator<<(std::ostream& o, const Blit& b) {
  return o << "(" << b.sx << ", " << b.sy << ", " << b.dx << ", " << b.dy << ", " << b.w << ", "
           << b.h << ")";
}

TEST(ClipBlitRect, CutsToBitmapsAndClipBox) {
  const ClipBox region{20, 20, 10, 10};
  const ClipBox wide{-10, -10, 500, 500};
  struct Case {
    const char* name;
    const ClipBox* clip;
    int use_clip;
    Blit in;
    int source_w, source_h, target_w, target_h;
    Blit want;
    int copies;
  } cases[] = {
      {"inside", nullptr, 0, {0, 0, 3, 4, 10, 10}, 10, 10, 100, 100, {0, 0, 3, 4, 10, 10}, 1},
      {"negative destination", nullptr, 0, {0, 0, -5, -5, 10, 10}, 10, 10, 100, 100,
       {5, 5, 0, 0, 5, 5}, 1},
      {"clip box", &region, 1, {0, 0, 15, 25, 20, 20}, 40, 40, 100, 100, {5, 0, 20, 25, 10, 5}, 1},
      {"clip box not used", &region, 0, {0, 0, 15, 25, 20, 20}, 40, 40, 100, 100,
       {0, 0, 15, 25, 20, 20}, 1},
      {"past the target's right edge", nullptr, 0, {0, 0, 95, 0, 10, 10}, 10, 10, 100, 100,
       {0, 0, 95, 0, 5, 10}, 1},
      {"more than the source holds", nullptr, 0, {6, 8, 0, 0, 10, 10}, 10, 10, 100, 100,
       {6, 8, 0, 0, 4, 2}, 1},
      {"entirely outside", nullptr, 0, {0, 0, 200, 0, 10, 10}, 10, 10, 100, 100,
       {0, 0, 200, 0, -100, 10}, 0},
      // A clip box larger than the target, or before its origin, must not
      // let the blit write outside the target.
      {"clip box past the target", &wide, 1, {0, 0, -20, 90, 50, 50}, 50, 50, 100, 100,
       {20, 0, 0, 90, 30, 10}, 1},
      {"negative source", nullptr, 0, {-3, 0, 0, 0, 10, 10}, 10, 10, 100, 100,
       {-3, 0, 0, 0, 0, 0}, 0},
      {"overflowing coordinates", nullptr, 0, {0, 0, INT_MIN, INT_MAX, INT_MAX, INT_MAX}, 10, 10,
       100, 100, {INT_MAX, 0, 0, INT_MAX, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    // In the "clip box" case columns 15..34 are cut to 20..29, so dx and sx both move by 5 and w
    // becomes 10; rows 25..44 are cut to 25..29, so h becomes 5.
    Blit b = c.in;
    const int copies = clip_blit_rect(c.clip, &b.sx, &b.sy, &b.dx, &b.dy, &b.w, &b.h, c.source_w,
                                      c.source_h, c.target_w, c.target_h, c.use_clip);
    if (c.copies) {
      EXPECT_EQ(b, c.want) << c.name;
    } else {
      // With nothing to copy, want is not compared; one side at or below zero is enough, such as
      // 100 - 200 = -100 for the blit at x 200.
      EXPECT_TRUE(b.w <= 0 || b.h <= 0) << c.name << " " << b;
    }
    EXPECT_EQ(copies, c.copies) << c.name;
  }
}

TEST(ResolveKeepAspect, DerivesOneSide) {
  struct Case {
    int source_w, source_h, w, h;
    ErrorCode err;
    int want_w, want_h;
  } cases[] = {
      {640, 480, KEEPASPRAT, 240, ERR_NONE, 320, 240},
      {640, 480, 320, KEEPASPRAT, ERR_NONE, 320, 240},
      {3, 2, KEEPASPRAT, 1, ERR_NONE, 2, 1},     // 1.5 rounds up
      {3, 4, KEEPASPRAT, 1, ERR_NONE, 1, 1},     // 0.75 rounds up
      {5, 2, KEEPASPRAT, 1, ERR_NONE, 3, 1},     // 2.5 rounds up
      {7, 3, KEEPASPRAT, 1, ERR_NONE, 2, 1},     // 2.33 rounds down
      {1, 100, KEEPASPRAT, 10, ERR_NONE, 1, 10}, // 0.1: still one pixel
      {10, 20, 30, 40, ERR_NONE, 30, 40},        // nothing to derive
      {0, 0, 30, 40, ERR_NONE, 30, 40},          // the source is not needed
      {10, 10, KEEPASPRAT, KEEPASPRAT, ERR_WRONGUSAGE, KEEPASPRAT, KEEPASPRAT},
      {10, 10, 0, KEEPASPRAT, ERR_BADDIMENSIONS, 0, KEEPASPRAT},
      {10, 10, KEEPASPRAT, -4, ERR_BADDIMENSIONS, KEEPASPRAT, -4},
      {10, 0, KEEPASPRAT, 5, ERR_BADDIMENSIONS, KEEPASPRAT, 5},
      {0, 10, 5, KEEPASPRAT, ERR_BADDIMENSIONS, 5, KEEPASPRAT},
      {INT_MAX, 1, KEEPASPRAT, INT_MAX, ERR_BADDIMENSIONS, KEEPASPRAT, INT_MAX},
  };
  for (const Case& c : cases) {
    // For an error the expected sizes equal the input, so the checks below also show that a failed
    // call leaves w and h alone.
    int w = c.w, h = c.h;
    EXPECT_EQ(resolve_keep_aspect(c.source_w, c.source_h, &w, &h), c.err)
        << c.source_w << "x" << c.source_h << " " << c.w << "x" << c.h;
    EXPECT_EQ(w, c.want_w);
    EXPECT_EQ(h, c.want_h);
  }
}

TEST(PixelFormatDepth, EveryCode) {
  // Indexed by format code; the codes just outside, -1 and 14, give depth 0.
  const int want[] = {15, 15, 15, 15, 16, 16, 16, 16, 24, 24, 32, 32, 32, 32};
  for (int f = 0; f < 14; ++f) EXPECT_EQ(pixel_format_depth(f), want[f]) << f;
  EXPECT_EQ(pixel_format_depth(-1), 0);
  EXPECT_EQ(pixel_format_depth(14), 0);
}

}  // namespace
