// Clipping closed polygons at an axis line, and ellipse outlines from the
// integer tables.
#include <gtest/gtest.h>

#include <vector>

#include "pixel/kernels/ellipse_points.h"
#include "pixel/kernels/polygon_clip.h"

std::ostream& operator<<(std::ostream& o, const PolyPoint& p) {
  return o << "(" << p.x << ", " << p.y << ")";
}

namespace {

using Points = std::vector<PolyPoint>;

Points clip(const Points& in, int limit, int side) {
  Points out(2 * in.size() + 1);
  out.resize(polygon_clip_edge(static_cast<int>(in.size()), in.data(), out.data(), limit, side));
  return out;
}

const Points square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};

TEST(PolygonClipEdge, SquareAgainstEachSide) {
  struct Case {
    const char* name;
    int limit, side;
    Points want;
  } cases[] = {
      {"x >= 5", 5, CLIP_KEEP_X_ABOVE, {{5, 0}, {10, 0}, {10, 10}, {5, 10}}},
      {"y >= 5", 5, CLIP_KEEP_Y_ABOVE, {{10, 5}, {10, 10}, {0, 10}, {0, 5}}},
      {"x <= 5", 5, CLIP_KEEP_X_BELOW, {{0, 0}, {5, 0}, {5, 10}, {0, 10}}},
      {"y <= 5", 5, CLIP_KEEP_Y_BELOW, {{0, 0}, {10, 0}, {10, 5}, {0, 5}}},
      {"all inside", 0, CLIP_KEEP_X_ABOVE, square},
      {"all outside", 11, CLIP_KEEP_X_ABOVE, {}},
      {"unknown side", 5, 4, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(clip(square, c.limit, c.side), c.want) << c.name;
}

TEST(PolygonClipEdge, CrossingsTruncateAlongTheSlope) {
  // Edge (0, 0)-(3, 10) meets x = 2 at y = trunc(2 x 10 / 3) = 6 and y = 5 at
  // x = trunc(5 / (10 / 3)) = 1; the way back runs along x = 0.
  const Points tri = {{0, 0}, {3, 10}, {0, 10}};
  EXPECT_EQ(clip(tri, 2, CLIP_KEEP_X_BELOW), (Points{{0, 0}, {2, 6}, {2, 10}, {0, 10}}));
  // The left edge (0, 10)-(0, 0) is vertical: it meets y = 5 at its own x.
  EXPECT_EQ(clip(tri, 5, CLIP_KEEP_Y_BELOW), (Points{{0, 0}, {1, 5}, {0, 5}}));
}

TEST(PolygonClipEdge, ChainedClipsCutAnEllipseToABox) {
  PolyPoint ring[361];
  const int n = ellipse_sector_points(ring, 361, 20, 20, 0, 360);
  Points poly(ring, ring + n - 1);  // without the closing copy
  for (PolyPoint& p : poly) p.x -= 10;  // half of it left of x = 0
  poly = clip(poly, 0, CLIP_KEEP_X_ABOVE);
  poly = clip(poly, 30, CLIP_KEEP_Y_BELOW);
  ASSERT_FALSE(poly.empty());
  for (const PolyPoint& p : poly) {
    EXPECT_GE(p.x, 0) << p;
    EXPECT_LE(p.y, 30) << p;
  }
}

TEST(EllipseSectorPoints, CountsAndClosing) {
  struct Case {
    int start, end, count;
    bool slice;  // ends with the centre and the first point again
  } cases[] = {
      {0, 360, 361, false}, {0, 90, 93, true}, {-10, 10, 23, true},
      {90, 90, 3, true},    {45, 10, 3, true}, {350, 370, 23, true},
  };
  for (const Case& c : cases) {
    PolyPoint pts[400];
    const int n = ellipse_sector_points(pts, 400, 10, 6, c.start, c.end);
    ASSERT_EQ(n, c.count) << c.start << ".." << c.end;
    EXPECT_EQ(pts[n - 1], pts[0]);
    if (c.slice) {
      EXPECT_EQ(pts[n - 2], (PolyPoint{10, 6}));
    }
  }
}

TEST(EllipseSectorPoints, PointsFromTheTables) {
  PolyPoint pts[400];
  ASSERT_EQ(ellipse_sector_points(pts, 400, 10, 6, 0, 360), 361);
  // (rx + (2 rx + 1) cos / 2048, ry + (2 ry + 1) sin / 2048), toward zero.
  EXPECT_EQ(pts[0], (PolyPoint{10 + 21 * 1024 / 2048, 6}));          // (20, 6)
  EXPECT_EQ(pts[90], (PolyPoint{10, 6 + 13 * 1024 / 2048}));         // (10, 12)
  EXPECT_EQ(pts[180], (PolyPoint{10 - 21 * 1024 / 2048, 6}));        // (0, 6)
  EXPECT_EQ(pts[270], (PolyPoint{10, 6 - 13 * 1024 / 2048}));        // (10, 0)
  EXPECT_EQ(pts[30], (PolyPoint{10 + 21 * 886 / 2048, 6 + 13 * 512 / 2048}));
  // A negative angle reads the table modulo 360: -90 is 270.
  ASSERT_EQ(ellipse_sector_points(pts, 400, 10, 6, -90, -90), 3);
  EXPECT_EQ(pts[0], (PolyPoint{10, 0}));
}

TEST(EllipseSectorPoints, RefusesASmallBuffer) {
  PolyPoint pts[93];
  pts[0] = {-7, -7};
  EXPECT_EQ(ellipse_sector_points(pts, 92, 10, 10, 0, 90), 0);
  EXPECT_EQ(pts[0], (PolyPoint{-7, -7}));  // nothing written
  EXPECT_EQ(ellipse_sector_points(pts, 93, 10, 10, 0, 90), 93);
  EXPECT_EQ(ellipse_sector_points(pts, 93, 10, 10, 0, 360), 0);
}

}  // namespace
