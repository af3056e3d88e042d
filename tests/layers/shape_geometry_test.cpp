// The geometry pass against an independent model of its description
// (tests/layers/shape_model.py): outlines of ellipses, arcs, rounded boxes
// and polygons, turns about every anchor, borders, shadows and the sizes
// that must stay within the bitmap ceiling, compared exactly, point by
// point and field by field. Then what the model cannot see: the offset
// figures themselves, the vector engine's measuring call, which path a
// shape takes, and that warm renders allocate nothing.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/affine_matrix.h"
#include "core/events/draw_attrs.h"
#include "core/objects/object_registry.h"
#include "layers/draw_style.h"
#include "layers/shape_geometry.h"
#include "layers/shape_outline.h"
#include "layers/shape_vector.h"
#include "layers/shape_cases.h"

namespace {

using namespace pm_shapes;

// The count goes ahead of the points, so a list that is cut short differs in its header too. With
// n at 0 the line still ends in a space, as in "border 0 ", and the comparison is on whole
// strings, so that space counts.
std::string points_text(const char* what, const PixelPoint* p, int n)
{
  std::string t = std::string(what) + " " + std::to_string(n) + " ";
  for (int i = 0; i < n; i++) t += (i ? " " : "") + std::to_string(p[i].x) + "," + std::to_string(p[i].y);
  return t + "\n";
}

// Our pass (with the pen layout) in the model's output form.
std::string our_text(Shape& s)
{
  // The lease is declared first and so lives until the text is built: the outline and border
  // points are read from g after both calls have returned.
  ShapeScratchLease lease;
  ShapeGeometry g;
  ShapeRecord* r = s.place();
  ErrorCode code = shape_geometry(r, lease.get(), &g);
  // The pen layout works on the record and figures that the pass has filled in, so it runs only
  // after a pass without an error. An error of either step takes the same way out.
  if (!code) code = shape_pen_layout(r, &g);
  std::string t = "case " + s.name + "\n";
  // A refused case is compared by its code alone. The fields may be half filled by then and would
  // say nothing reliable.
  if (code) return t + "error " + std::to_string(code) + "\n";
  // The order of this table is part of the comparison: the fields are joined into one line and
  // held against the model's line as text.
  const std::pair<const char*, int> fields[] = {
      {"fill_type", r->fill_type},         {"has_border", int(r->has_border)},
      {"border_size", r->border_size},     {"border_transp", int(r->border_transp)},
      {"border_rgb", int(r->border_rgb)},  {"has_shadow", int(r->has_shadow)},
      {"shadow_size", r->shadow_size},     {"shadow_dir", r->shadow_dir},
      {"shadow_transp", int(r->shadow_transp)}, {"shadow_rgb", int(r->shadow_rgb)},
      {"antialias", int(r->antialias)},    {"border_x", r->border_x},
      {"border_y", r->border_y},           {"draw_x", r->draw_x},
      {"draw_y", r->draw_y},               {"shape_off_x", r->shape_off_x},
      {"shape_off_y", r->shape_off_y},     {"outline_min_x", r->outline_min_x},
      {"outline_min_y", r->outline_min_y}, {"shape_w", r->shape_w},
      {"shape_h", r->shape_h},             {"border_w", r->border_w},
      {"border_h", r->border_h},           {"total_w", r->total_w},
      {"total_h", r->total_h},             {"outline_w", g.outline_w},
      {"outline_h", g.outline_h},
  };
  std::string line;
  for (const auto& [key, value] : fields)
    line += (line.empty() ? "" : " ") + std::string(key) + "=" + std::to_string(value);
  return t + line + "\n" + points_text("outline", g.outline, g.outline_count) +
         points_text("border", g.border, g.border_count);
}

std::vector<Shape> model_cases()
{
  std::vector<Shape> c;
  for (auto [rx, ry] : {std::pair{1, 1}, {2, 1}, {9, 9}, {10, 10}, {14, 3}, {15, 15}, {20, 5}, {20000, 5}})
    c.push_back(ellipse(rx, ry));
  // The same angles in both directions: one gives the quarter, the other the remaining three
  // quarters. The arcs after them cross 0 degrees, start and end on the same angle, and start at
  // 400, past a full turn.
  c.push_back(arc(20, 20, 0, 90, 1));
  c.push_back(arc(20, 20, 0, 90, 0));
  c.push_back(arc(20, 12, 350, 10, 1));
  c.push_back(arc(20, 12, 300, 30, 1));
  c.push_back(arc(20, 12, 30, 30, 1));
  c.push_back(arc(7, 7, 400, 45, 0));
  c.push_back(box(300, 200, 0, 0, 0, 50));
  c.push_back(box(64, 64, 100, 100, 100, 100));
  c.push_back(box(40, 12, 30, 0, 60, 10));
  c.push_back(box(7, 5));
  // Every shape turned 0, 30 and 90 degrees about anchors 0, 0.5 and 1,
  // bare and with a border.
  for (double angle : {0.0, 30.0, 90.0})
    for (double anchor : {0.0, 0.5, 1.0})
      for (int border : {0, 3}) {
        // Five shapes for 3 angles, 3 anchors and 2 border states, so the loops add 90 cases.
        // Angle 0 is among them, so a turn that turns nothing is compared as well.
        std::vector<Shape> shapes = {box(30, 17), box(30, 17, 25, 0, 50, 100), ellipse(12, 7),
                                     arc(12, 7, 45, 200, 1), polygon("turned", {0, 0, 20, 3, 9, 15})};
        for (Shape s : shapes) {
          s.turn(angle, anchor, anchor);
          if (border) s.edge(border);
          c.push_back(s);
        }
      }
  c.push_back(polygon("triangle", {0, 0, 10, 0, 10, 10}).edge(4));
  // Shapes without an area: the points lie on one diagonal here and on one spot in the next case,
  // so there is no inner and outer side for a border to choose between.
  c.push_back(polygon("collinear", {0, 0, 5, 5, 10, 10}).edge(4));
  c.push_back(polygon("point", {0, 0, 0, 0, 0, 0}).edge(4));
  c.push_back(polygon("spike", {0, 0, 100, 2, 0, 4}).edge(4));
  // Points in the middle of straight runs along the axes, such as 5,0 between 0,0 and 10,0. The
  // edges on both sides are parallel there, so their shifted lines have no single crossing.
  c.push_back(polygon("axis-runs", {0, 0, 5, 0, 10, 0, 10, 10, 10, 20, 0, 20, 0, 10}).edge(2));
  c.push_back(polygon("fractions", {0.4, 0.5, 12.5, -3.5, 7.25, 9.75}).edge(5));
  for (int dir = 0; dir < 8; dir++) c.push_back(box(20, 10).edge(2).shadow(5, dir).at(100, 50));
  c.push_back(ellipse(10, 6).edge(3).shadow(4, 7).at(-5, 7));
  c.push_back(ellipse(10, 6).edge(3).shadow(4, 7).outline_only(1));  // no border or shadow without a fill
  c.push_back(ellipse(10, 6).antialias().at(3, 4));
  c.push_back(ellipse(10, 6).outline_only(5));
  c.push_back(polygon("thick", {0, 0, 10, 0, 5, 9}).outline_only(4).antialias());
  // Sizes in 64 bits: each of these passes the ceiling or a 32-bit position.
  c.push_back(box(46341, 46341));
  c.push_back(box(30000, 17000).edge(64).shadow(64, 3));
  // A radius r gives a width of 2r + 1, here 2 · 1073741823 + 1 = 2147483647, the largest 32-bit
  // value. Adding even one pixel to it wraps in 32 bits.
  c.push_back(ellipse(1073741823, 5));
  // A border of 4 puts the left edge at INT32_MIN + 2 - 4, two below what 32 bits can hold.
  c.push_back(box(10, 10).edge(4).at(INT32_MIN + 2, 0));
  c.push_back(box(10, 10).outline_only(2147483647));
  // NaN compares false with every number, so a check of the form "larger than the limit" would let
  // it through to the conversion to int.
  c.push_back(box(10, 10).matrix(NAN, 0, 0, 1));
  c.push_back(ellipse(10, 10).matrix(1e300, 0, 0, 1));
  Shape huge = polygon("huge", {0, 0, 10, 0, 0, 5});
  // A double holds 3e9 exactly, but it lies above 2147483647, so it must be caught before it is
  // turned into a pixel position.
  huge.vertices[1].x = 3e9;
  c.push_back(huge);
  return c;
}

TEST(ShapeGeometry, MatchesTheModelOfEveryCase)
{
  std::vector<Shape> cases = model_cases();
  std::string input;
  for (Shape& s : cases) input += model_line(s) + "\n";
  std::map<std::string, std::string> expected = model_texts(input);
  // The map is keyed by case name. Two cases of the same name would fall into one entry and one of
  // them would go uncompared; the counts then differ and the test stops here.
  ASSERT_EQ(expected.size(), cases.size());
  // A name the model did not answer yields an empty text from the map, which is a mismatch and not
  // a crash.
  for (Shape& s : cases) EXPECT_EQ(our_text(s), expected[s.name]) << s.name;
}

// ---- Figures the description gives ----------------------------------------------------------

std::vector<PixelPoint> outline_of(Shape s, int* code = nullptr)
{
  ShapeScratchLease lease;
  ShapeGeometry g;
  const ErrorCode c = shape_geometry(s.place(), lease.get(), &g);
  // Callers that leave code out do not see an error as such; their checks of the points have to
  // bring it to light.
  if (code) *code = c;
  // The points are copied out before the lease ends, so callers may keep the vector.
  return std::vector<PixelPoint>(g.outline, g.outline + g.outline_count);
}

// The place in the list does not matter, so tests using this leave the starting point and the
// direction of an outline open.
bool has_point(const std::vector<PixelPoint>& p, int x, int y)
{
  for (const PixelPoint& q : p)
    if (q.x == x && q.y == y) return true;
  return false;
}

TEST(ShapeGeometry, CurveStepsFollowTheRadius)
{
  // A full turn takes one point more than it has steps: 360 / 90 + 1 = 5, and likewise 13 for 30°
  // and 73 for 5°.
  EXPECT_EQ(outline_of(ellipse(2, 1)).size(), 5u);   // 90° steps
  EXPECT_EQ(outline_of(ellipse(9, 9)).size(), 13u);  // 30°
  EXPECT_EQ(outline_of(ellipse(15, 15)).size(), 73u);  // 5°
  // The radii stand on both sides of each change: 2 and 3, 9 and 10, 14 and 15.
  for (auto [r, step] : {std::pair{1, 90}, {2, 90}, {3, 30}, {9, 30}, {10, 18}, {14, 18}, {15, 5}, {20, 5}})
    EXPECT_EQ(ellipse_step(r), step) << r;
  // A radius of 20000 reaches 40000 without wrapping.
  const std::vector<PixelPoint> big = outline_of(ellipse(20000, 5));
  // The outline starts at 0, so the centre is at 20000, 5 and the outermost points are 0 and 40000
  // on the centre's row.
  EXPECT_TRUE(has_point(big, 40000, 5));
  EXPECT_TRUE(has_point(big, 0, 5));
}

TEST(ShapeGeometry, ClockwiseArcFromZeroToNinetyIsTheLowerRightPie)
{
  const std::vector<PixelPoint> p = outline_of(arc(20, 20, 0, 90, 1));
  // Two points of the box, the two ends of the arc and the centre make five. The assertion also
  // keeps the fixed indexes below within the vector.
  ASSERT_GE(p.size(), 5u);
  EXPECT_EQ(p[0].x, 0); EXPECT_EQ(p[0].y, 0);    // the whole ellipse's box
  EXPECT_EQ(p[1].x, 40); EXPECT_EQ(p[1].y, 40);
  // Starts at 2 to pass over the two box points, as 0,0 would fail the test. With y growing
  // downwards, clockwise from 0 (right, 40,20) to 90 (down, 20,40) is the lower right quarter.
  for (size_t i = 2; i < p.size(); i++) EXPECT_TRUE(p[i].x >= 20 && p[i].y >= 20) << i;
  EXPECT_TRUE(has_point(p, 20, 20));  // closed through the centre
  EXPECT_TRUE(has_point(p, 40, 20));
  EXPECT_TRUE(has_point(p, 20, 40));
  // Across 0 degrees the table index wraps instead of going negative.
  for (Shape s : {arc(20, 12, 350, 10, 1), arc(20, 12, 300, 30, 1)}) {
    // The centre is 20,12 and the radius across is 20, so 40,12 is the point at angle 0. Both arcs
    // contain it, and it is lost if the walk stops at the wrap.
    const std::vector<PixelPoint> q = outline_of(s);
    EXPECT_TRUE(has_point(q, 40, 12)) << s.name;
  }
}

TEST(ShapeGeometry, RoundedBoxCornersOfZeroCountAsOnePercent)
{
  // The expected radii are the percentages of 100, half the box's shorter side: a corner of 0
  // counts as 1 percent and gives 1, and 50 percent gives 50.
  const std::vector<PixelPoint> p = outline_of(box(300, 200, 0, 0, 0, 50));
  // Radius 1 at a, b and c: the two points of each quarter turn.
  for (auto [x, y] : {std::pair{1, 0}, {0, 1}, {0, 198}, {1, 199}, {298, 199}, {299, 198}})
    EXPECT_TRUE(has_point(p, x, y)) << x << "," << y;
  // Radius 50 at d, from the right side to the top.
  EXPECT_TRUE(has_point(p, 299, 50));
  // The last column is 299, so the curve of radius 50 meets the top at 299 - 50 = 249. The sharp
  // corner at 299,0 must then be gone.
  EXPECT_TRUE(has_point(p, 249, 0));
  EXPECT_FALSE(has_point(p, 299, 0));
}

std::vector<ShapePoint> offset(std::vector<ShapePoint> p, double d)
{
  // The offset is made in place: buffer holds the input and then the result, and the count
  // returned can differ from the count passed in. The input must fit the fixed capacity.
  ShapePoint buffer[SHAPE_POINT_CAPACITY], scratch[SHAPE_POINT_CAPACITY];
  std::copy(p.begin(), p.end(), buffer);
  const int n = polygon_offset(buffer, d, int(p.size()), scratch);
  return std::vector<ShapePoint>(buffer, buffer + n);
}

// The expected figures are written with three decimals, so the tolerance has to take in their
// rounding: -9.65685 is given as -9.657.
bool has_near(const std::vector<ShapePoint>& p, double x, double y)
{
  for (const ShapePoint& q : p)
    if (std::fabs(q.x - x) < 1e-3 && std::fabs(q.y - y) < 1e-3) return true;
  return false;
}

TEST(ShapeGeometry, PolygonBordersMoveEachVertexOutwards)
{
  // The first point is repeated to close the ring and is not in the result, hence 3 points from 4.
  // At 0,0 the top edge moves to y = -4 and the diagonal to y = x + 4·√2; they cross at x = -4 -
  // 5.657 = -9.657.
  const std::vector<ShapePoint> t = offset({{0, 0}, {10, 0}, {10, 10}, {0, 0}}, 4);
  EXPECT_EQ(t.size(), 3u);
  for (auto [x, y] : {std::pair{-9.657, -4.0}, {14.0, -4.0}, {14.0, 19.657}})
    EXPECT_TRUE(has_near(t, x, y)) << x << "," << y;
  // Three collinear points off the axes, and one point, take the box.
  const std::vector<ShapePoint> line = offset({{0, 0}, {5, 5}, {10, 10}, {0, 0}}, 4);
  EXPECT_EQ(line.size(), 4u);
  for (auto [x, y] : {std::pair{-4, -4}, {14, -4}, {14, 14}, {-4, 14}})
    EXPECT_TRUE(has_near(line, x, y)) << x << "," << y;
  const std::vector<ShapePoint> dot = offset({{0, 0}, {0, 0}, {0, 0}}, 4);
  EXPECT_EQ(dot.size(), 4u);
  for (auto [x, y] : {std::pair{-4, -4}, {4, -4}, {4, 4}, {-4, 4}}) EXPECT_TRUE(has_near(dot, x, y)) << x << "," << y;
  // A sharp spike's tip moves at most 4·d.
  const std::vector<ShapePoint> spike = offset({{0, 0}, {100, 2}, {0, 4}, {0, 0}}, 4);
  EXPECT_EQ(spike.size(), 3u);
  double tip = 0;
  for (const ShapePoint& q : spike) tip = std::max(tip, q.x);
  // The shifted edges would cross about 200 beyond the tip, since the half angle's sine is near
  // 0.02 and 4 / 0.02 = 200. The limit of 4 · 4 = 16 gives 100 + 16 = 116.
  EXPECT_EQ(std::lround(tip), 116);
}

TEST(ShapeGeometry, AnglesIndexTheTablesWithinATurn)
{
  EXPECT_EQ(shape_angle_index(-10), 350);
  EXPECT_EQ(shape_angle_index(-360), 0);
  // 360 stays 360 and is not folded to 0, so the tables need an entry at that index as well.
  // Larger angles are folded: 725 - 720 = 5.
  EXPECT_EQ(shape_angle_index(360), 360);
  EXPECT_EQ(shape_angle_index(725), 5);
  // The sine table holds negated sines, because y grows downwards; the cosines keep their sign.
  // The comparisons are exact, and a cosine of 90 degrees worked out from a rounded pi would not
  // be 0.0.
  EXPECT_EQ(sin_table[90], -1.0);
  EXPECT_EQ(sin_table[30], -0.5);
  EXPECT_EQ(cos_table[60], 0.5);
  EXPECT_EQ(cos_table[90], 0.0);
  EXPECT_EQ(cos_table[180], -1.0);
}

TEST(ShapeGeometry, IdentityMovesNoPoint)
{
  TransformRecord t{};
  matrix_set_identity(t.matrix);
  PixelPoint p[3] = {{5, 7}, {-3, 2}, {9, -4}};
  int32_t x, y, w, h;
  ASSERT_EQ(points_transform_bounds(&t, 1, 1, 10, 10, p, 3, 0, &x, &y, &w, &h), ERR_NONE);
  EXPECT_EQ(p[0].x, 5); EXPECT_EQ(p[1].x, -3); EXPECT_EQ(p[2].y, -4);
  // Sizes count both end pixels: x runs from -3 to 9, which is 13 columns, and y from -4 to 7,
  // which is 12 rows.
  EXPECT_EQ(x, -3); EXPECT_EQ(y, -4); EXPECT_EQ(w, 13); EXPECT_EQ(h, 12);
}

// ---- The vector engine's measuring call ------------------------------------------------------

std::vector<VecShapeRender> g_requests;
void fake_render(VecShapeRender* r)
{
  // The request is copied before the answer is written, so the tests see it as the pass sent it.
  g_requests.push_back(*r);
  r->out_width = r->border_size ? 40 : 30;
  r->out_height = r->border_size ? 0 : 26;  // a zero answer counts as one pixel
}
// The engine is a bare function pointer with no user argument, so the requests have to be kept in
// a global.
const ShapeVectorEngine kFakeEngine = {fake_render};

// The installed engine is shared by the whole process. It is taken out after each test so that
// later tests start without one, and the recorded requests are cleared before each test.
class WithEngine : public ::testing::Test {
 protected:
  void SetUp() override
  {
    g_requests.clear();
    shape_vector_install(&kFakeEngine);
  }
  void TearDown() override { shape_vector_install(nullptr); }
};

TEST_F(WithEngine, SmoothShapesAreMeasuredOnceAndOnceMoreForTheirBorder)
{
  Shape s = ellipse(10, 10).antialias().edge(3).shadow(4, 3);
  ShapeRecord* r = s.place();
  ASSERT_EQ(shape_line_based(nullptr, r), 0u);
  r->line_based = 0;
  ShapeScratchLease lease;
  ShapeGeometry g;
  ASSERT_EQ(shape_geometry(r, lease.get(), &g), ERR_NONE);
  // One call for the shape and one with its border. The shadow causes no third call, although the
  // shape has one.
  ASSERT_EQ(g_requests.size(), 2u);
  // A null target marks a call that only measures.
  EXPECT_EQ(g_requests[0].target, nullptr);
  EXPECT_EQ(g_requests[0].border_size, 0);
  EXPECT_EQ(g_requests[1].border_size, 3);
  EXPECT_EQ(g_requests[0].kind, OBJ_CIRCLE);
  // The diameter with its centre pixel: 2 · 10 + 1.
  EXPECT_EQ(g_requests[0].width, 21);
  EXPECT_EQ(g_requests[0].filled, 1);
  EXPECT_EQ(g_requests[0].transform, r->transform);
  EXPECT_EQ(r->shape_w, 30); EXPECT_EQ(r->shape_h, 26);
  // The border box is the larger of 27 x 27 and the measured 40 x 1 at
  // (-3, -3); with the shape's 30 x 26 at (0, 0) they make 40 x 29.
  EXPECT_EQ(r->border_w, 40); EXPECT_EQ(r->border_h, 29);
  // The shadow of 4 is added on each axis to the box of shape and border: 40 + 4 and 29 + 4.
  EXPECT_EQ(r->total_w, 44); EXPECT_EQ(r->total_h, 33);
  EXPECT_EQ(r->shape_off_x, 3); EXPECT_EQ(r->shape_off_y, 3);
  // Plain boxes and line-based shapes are never measured.
  g_requests.clear();
  Shape b = box(10, 10).antialias();
  b.place()->line_based = 0;
  ASSERT_EQ(shape_geometry(b.place(), lease.get(), &g), ERR_NONE);
  EXPECT_TRUE(g_requests.empty());
}

// A 1 means the shape is drawn from its points. A 0 covers two ways: a plain box, which needs no
// outline, and a smooth curve, which is left to the engine and so needs one installed.
struct PathCase {
  const char* what;
  Shape shape;
  ShapeLineRule rule;
  bool engine;
  uint32_t line_based;
};

TEST(ShapeLineBased, PicksThePathByKindStyleAndEngine)
{
  const PathCase cases[] = {
      {"plain box", box(9, 9), SHAPE_RULE_DRAW, true, 0},
      {"anti-aliased box", box(9, 9).antialias(), SHAPE_RULE_DRAW, true, 1},
      {"box with corners", box(9, 9, 10), SHAPE_RULE_DRAW, true, 1},
      {"smooth rounded box", box(9, 9, 10).antialias(), SHAPE_RULE_DRAW, true, 0},
      {"rounded box without engine", box(9, 9, 10).antialias(), SHAPE_RULE_DRAW, false, 1},
      {"turned box", box(9, 9).turn(30, 0.5, 0.5), SHAPE_RULE_DRAW, true, 1},
      {"thick outline box", box(9, 9).outline_only(2), SHAPE_RULE_DRAW, true, 1},
      {"circle", ellipse(5, 5), SHAPE_RULE_DRAW, true, 1},
      {"smooth circle", ellipse(5, 5).antialias(), SHAPE_RULE_DRAW, true, 0},
      {"smooth circle without engine", ellipse(5, 5).antialias(), SHAPE_RULE_DRAW, false, 1},
      {"smooth arc", arc(5, 5, 0, 90, 1).antialias(), SHAPE_RULE_DRAW, true, 0},
      {"polygon", polygon("p", {0, 0, 4, 0, 2, 3}).antialias(), SHAPE_RULE_DRAW, true, 1},
      {"plain box border", box(9, 9), SHAPE_RULE_BORDER, true, 1},
      {"turned box border", box(9, 9).turn(30, 0, 0).antialias(), SHAPE_RULE_BORDER, true, 1},
      {"smooth rounded box border", box(9, 9, 10).antialias(), SHAPE_RULE_BORDER, true, 0},
      {"smooth ellipse border", ellipse(5, 3).antialias(), SHAPE_RULE_BORDER, true, 0},
  };
  // Copied, since the table is const and place works on a shape that can be changed.
  for (PathCase c : cases) {
    shape_vector_install(c.engine ? &kFakeEngine : nullptr);
    EXPECT_EQ(shape_line_based(nullptr, c.shape.place(), c.rule), c.line_based) << c.what;
  }
  shape_vector_install(nullptr);
}

// ---- Allocation ---------------------------------------------------------------------------------

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kOwnAllocator = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The feature test has a condition of its own because a compiler without __has_feature cannot
// parse the call, even behind a defined check on the same line.
constexpr bool kOwnAllocator = false;
#else
constexpr bool kOwnAllocator = true;
#endif
#else
constexpr bool kOwnAllocator = true;
#endif

TEST(ShapeGeometry, WarmPassesAllocateNothing)
{
  if (!kOwnAllocator) GTEST_SKIP() << "the sanitizer's allocator keeps no malloc statistics";
  std::vector<Shape> shapes = {ellipse(30, 12).edge(3).shadow(4, 5), arc(20, 20, 10, 300, 0).turn(30, 0.5, 0),
                               box(50, 40, 20, 40, 60, 80).edge(2).turn(90, 1, 1),
                               polygon("warm", {0, 0, 40, 5, 20, 30, 3, 17}).edge(6).turn(30, 0, 0)};
  // g is used again by the nested pass, which is possible because the layout of the outer pass is
  // already done. The assertions need the lambda to return nothing.
  auto pass = [&](Shape& s) {
    ShapeScratchLease outer;
    ShapeScratchLease nested;  // a layer border rendered inside a render
    ShapeGeometry g;
    ASSERT_EQ(shape_geometry(s.place(), outer.get(), &g), ERR_NONE);
    ASSERT_EQ(shape_pen_layout(s.place(), &g), ERR_NONE);
    ASSERT_EQ(shape_geometry(s.place(), nested.get(), &g), ERR_NONE);
  };
  // The first round may allocate. The byte count is taken after it, so what the leases keep for
  // later use is in the baseline.
  for (Shape& s : shapes) pass(s);
  const size_t before = mallinfo2().uordblks;
  for (int i = 0; i < 10000; i++) pass(shapes[i % shapes.size()]);
  // The figure is the number of bytes in use. With 2500 passes for each shape, memory kept by even
  // one of them makes the two values differ.
  EXPECT_EQ(mallinfo2().uordblks, before);
}

}  // namespace
