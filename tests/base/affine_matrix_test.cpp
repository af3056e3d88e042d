// The one matrix builder behind every scale-and-turn, and the box of a
// transformed rectangle.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "base/affine_matrix.h"

namespace {

// A target size takes precedence and its factor is target over source: 20 x 5 from 10 x 10 gives 2
// and 0.5. The factors apply before the turn, so in the quarter turn with 2 and 3 the x factor
// lands in m[1] and the y factor in m[2].
TEST(ScaleRotateMatrix, SizesFactorsAndAngles) {
  struct Case {
    const char* what;
    int tw, th, sw, sh;
    double fx, fy, angle;
    double m[4];
    // 1 when the two resulting scales differ, whatever the angle.
    int non_uniform;
  } cases[] = {
      {"factors when the target is the source size", 0, 0, 10, 20, 2, 3, 0, {2, 0, 0, 3}, 1},
      {"the target size wins over the factors", 20, 5, 10, 10, 7, 7, 0, {2, 0, 0, 0.5}, 1},
      {"a target of the source size keeps the factors", 10, 10, 10, 10, 1.5, 1.5, 0, {1.5, 0, 0, 1.5}, 0},
      {"a zero target side means the source side", 20, 0, 10, 4, 9, 9, 0, {2, 0, 0, 1}, 1},
      // theta = 270 degrees: cos about 0, sin -1.
      {"a quarter turn", 0, 0, 1, 1, 1, 1, 90, {0, -1, 1, 0}, 0},
      {"a quarter turn with scales", 0, 0, 1, 1, 2, 3, 90, {0, -2, 3, 0}, 1},
      {"a turn the other way", 0, 0, 1, 1, 1, 1, -90, {0, 1, -1, 0}, 0},
  };
  for (const Case& c : cases) {
    double m[4];
    MatrixScales s{};
    make_scale_rotate_matrix(m, c.tw, c.th, c.sw, c.sh, c.fx, c.fy, c.angle, &s);
    // The tolerance is needed because the cosine of 270 degrees is not exactly 0 in a double.
    for (int i = 0; i < 4; i++) EXPECT_NEAR(m[i], c.m[i], 1e-15) << c.what << " m" << i;
    EXPECT_EQ(s.non_uniform, c.non_uniform) << c.what;
  }
}

TEST(ScaleRotateMatrix, EqualAnglesGiveEqualBytesAndEquivalentOnesNeedNot) {
  double a[4], b[4], c[4];
  make_scale_rotate_matrix(a, 0, 0, 1, 1, 1, 1, 270, nullptr);
  make_scale_rotate_matrix(b, 0, 0, 5, 7, 1, 1, 270, nullptr);
  make_scale_rotate_matrix(c, 0, 0, 1, 1, 1, 1, -90, nullptr);
  // The source sizes differ but no target is given, so they must leave no trace in the matrix.
  EXPECT_EQ(std::memcmp(a, b, sizeof a), 0);
  // fmod keeps the sign: -90 turns through 450 degrees, 270 through 90.
  EXPECT_NE(std::memcmp(a, c, sizeof a), 0);
  EXPECT_NEAR(a[2], c[2], 1e-15);
}

// Corners map as x' = m[0]x + m[2]y and y' = m[1]x + m[3]y. For {0, -1, 1, 0} and 30 x 10, x' runs
// from 0 to 10 and y' from -30 to 0.
TEST(TransformBoxExtent, RoundsHalfDownAndReportsTheMinimum) {
  struct Case {
    double m[4];
    int w, h;
    double out_w, out_h, min_x, min_y;
  } cases[] = {
      {{1, 0, 0, 1}, 10, 4, 10, 4, 0, 0},
      {{0, -1, 1, 0}, 30, 10, 10, 30, 0, -30},
      {{M_SQRT1_2, -M_SQRT1_2, M_SQRT1_2, M_SQRT1_2}, 10, 10, 14, 14, 0, -M_SQRT1_2 * 10},  // ceil(14.142 - 0.5)
      {{1.5, 0, 0, 1}, 3, 1, 4, 1, 0, 0},  // 4.5 - 0.5 is exactly 4
      {{1, 1, 1, 1}, 5, 5, 10, 10, 0, 0},  // singular, yet a box
      {{0, 0, 0, 0}, 5, 5, 0, 0, 0, 0},    // a box collapsed to a point
  };
  for (const Case& c : cases) {
    double w, h, mx, my;
    transform_box_extent(c.m, c.w, c.h, &w, &h, &mx, &my);
    // Sizes are whole after rounding and compare exactly; the minimum stays unrounded.
    EXPECT_EQ(w, c.out_w);
    EXPECT_EQ(h, c.out_h);
    EXPECT_NEAR(mx, c.min_x, 1e-12);
    EXPECT_NEAR(my, c.min_y, 1e-12);
  }
}

}  // namespace
