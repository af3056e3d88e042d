// The measuring call of the smooth shape seam: the coverage sizes the
// draw library allocates before it renders.
#include <gtest/gtest.h>

#include <vector>

#include "core/objects/object_registry.h"
#include "layers/shape_vector.h"
#include "vector/inbuilt/inbuilt_engine.h"

namespace {

struct MeasureCase {
  int kind, rx, ry, start, end, clockwise, width, height, growth, filled, line_width;
  int want_w, want_h;
};

TEST(ShapeMeasure, SizesAreTheOutlinesPixelBoxes)
{
  const int32_t corners[4] = {50, 0, 100, 20};
  const std::vector<MeasureCase> cases = {
      {OBJ_CIRCLE, 10, 10, 0, 360, 1, 21, 21, 0, 1, 1, 20, 20},
      {OBJ_ELLIPSE, 40, 15, 0, 360, 1, 81, 31, 0, 1, 1, 80, 30},
      // Grown by a border of 3: radius 13.
      {OBJ_CIRCLE, 10, 10, 0, 360, 1, 21, 21, 3, 1, 1, 26, 26},
      // Outlined with width 4: half of it outside the ellipse.
      {OBJ_CIRCLE, 10, 10, 0, 360, 1, 21, 21, 0, 0, 4, 24, 24},
      // A quarter arc keeps its place in its ellipse's box: the buffer
      // reaches from the box's corner to the quarter's far edge.
      {OBJ_ARC, 40, 30, 0, 90, 1, 81, 61, 0, 1, 1, 80, 60},
      {OBJ_ARC, 40, 30, 180, 270, 1, 81, 61, 0, 1, 1, 40, 30},
      {OBJ_BOX, 0, 0, 0, 0, 1, 120, 80, 0, 1, 1, 120, 80},
  };
  for (const MeasureCase& c : cases) {
    VecShapeRender r{};
    r.kind = c.kind, r.radius_x = c.rx, r.radius_y = c.ry;
    r.angle_start = c.start, r.angle_end = c.end, r.clockwise = c.clockwise;
    r.width = c.width, r.height = c.height, r.border_size = c.growth;
    r.filled = c.filled, r.line_width = c.line_width, r.corners = corners;
    vec_render_shape(&r);
    EXPECT_EQ(r.out_width, c.want_w) << c.kind << " " << c.start << " " << c.end;
    EXPECT_EQ(r.out_height, c.want_h) << c.kind << " " << c.start << " " << c.end;
  }
}

}  // namespace
