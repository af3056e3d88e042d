// Splitting turning matrices into their scales, the uniformity flag the
// text renderer relies on, and rectangles scaled to a display.
#include <gtest/gtest.h>

#include "base/affine_matrix.h"
#include "core/events/draw_attrs.h"
#include "layers/layer_transform.h"

namespace {

TEST(LayerTransform, EveryWholeDegreeDecomposes)
{
  // Equal scales below, at and above 1, then a pair 2% apart, so that results handed back in the
  // wrong order would show.
  const double kScales[][2] = {{0.5, 0.5}, {1, 1}, {2, 2}, {1, 1.02}};
  for (const auto& s : kScales) {
    for (int angle = 0; angle < 360; angle++) {
      double m[4];
      make_scale_rotate_matrix(m, 0, 0, 10, 10, s[0], s[1], angle, nullptr);
      double x = 0, y = 0;
      ASSERT_TRUE(matrix_decompose(m, &x, &y)) << angle << " " << s[0];
      EXPECT_NEAR(x, s[0], 1e-9) << angle;
      EXPECT_NEAR(y, s[1], 1e-9) << angle;
    }
  }
  // Between two whole degrees there is no decomposition, even with both scales 1: the call answers
  // false.
  double m[4];
  make_scale_rotate_matrix(m, 0, 0, 10, 10, 1, 1, 30.5, nullptr);
  double x = 0, y = 0;
  EXPECT_FALSE(matrix_decompose(m, &x, &y));
}

TEST(LayerTransform, UnequalScalesAreFlagged)
{
  // A small difference is tolerated: at 30 degrees 0.5% passes and 2% is flagged. The last case
  // has equal scales but an angle that does not decompose, and is flagged too.
  struct Case {
    double sx, sy, angle;
    int non_uniform;
  } cases[] = {{1, 1.02, 30, 1}, {1, 1.005, 30, 0}, {2, 2, 90, 0}, {1, 1, 30.5, 1}};
  for (const Case& c : cases) {
    TransformRecord t{};
    make_scale_rotate_matrix(t.matrix, 0, 0, 10, 10, c.sx, c.sy, c.angle, nullptr);
    transform_check_uniform(&t);
    EXPECT_EQ(t.non_uniform, c.non_uniform) << c.sx << " " << c.sy << " " << c.angle;
  }
  // A plain scale is left as it is.
  TransformRecord t{};
  // Scales 2 and 3 are far more than 2% apart, yet with both off-diagonal entries 0 the flag stays
  // clear and no decomposed scale is stored.
  t.matrix[0] = 2, t.matrix[3] = 3;
  transform_check_uniform(&t);
  EXPECT_EQ(t.non_uniform, 0);
  EXPECT_EQ(t.decomposed_x, 0);
}

}  // namespace

namespace {

TEST(LayerTransform, ScaledRectanglesRoundBothEdgesToEven)
{
  // The width counts both end pixels: for x 3, width 5, the last pixel is 7, and the edges 4 and
  // 10 give 10 - 4 + 1 = 7.
  struct Case {
    int x, w;
    double f;
    int want_x, want_w;
  } cases[] = {
      {3, 5, 1.5, 4, 7},     // 4.5 -> 4, 10.5 -> 10
      {5, 4, 1.5, 8, 5},     // 7.5 -> 8, 12 -> 12
      {0, 10, 2, 0, 19},     // the last pixel's place, not the width, doubles
      {10, 10, 0.5, 5, 6},   // 5, 9.5 -> 10
      {-3, 4, 0.5, -2, 3},   // -1.5 -> -2, 0
  };
  for (const Case& c : cases) {
    const LayerRect r = rect_scale(c.x, c.x, c.w, c.w, c.f, c.f);
    EXPECT_EQ(r.x, c.want_x) << c.x << " " << c.w << " " << c.f;
    EXPECT_EQ(r.width, c.want_w) << c.x << " " << c.w << " " << c.f;
    EXPECT_EQ(r.y, c.want_x);
    EXPECT_EQ(r.height, c.want_w);
  }
  const LayerRect far = rect_scale(INT32_MAX - 1, 0, 10, 1, 4, 1);
  EXPECT_EQ(far.x, INT32_MAX) << "clamped, not wrapped";
}

}  // namespace
