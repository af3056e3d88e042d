// The window layer's arithmetic: size handles and their drags, shapes from
// masks and alpha planes, copy clipping, the paint's plan, the saved placement.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/window_geometry.h"

namespace {

// The window is 200 x 100, so its last column is 199 and its last row 99. Grab offsets count from
// the edge being dragged: at the bottom right, 199 - 197 = 2 and 99 - 98 = 1. An axis that the
// handle doesn't move stays at -1.
TEST(SizeHandles, KindsAndGrabOffsets)
{
  struct Case {
    WindowRect handle;
    int px, py, kind, grab_x, grab_y;
  } cases[] = {
      {{0, 0, 0, 5, 5}, 2, 3, SIZE_TOP_LEFT, 2, 3},
      {{0, 195, 95, 5, 5}, 197, 98, SIZE_BOTTOM_RIGHT, 2, 1},
      {{0, 50, 0, 100, 4}, 60, 1, SIZE_TOP, -1, 1},
      {{0, 50, 40, 10, 10}, 55, 45, SIZE_NONE, -1, -1},
      {{0, 10, 95, 5, 5}, 12, 96, SIZE_BOTTOM_LEFT, 12, 3},  // x may be 10 for this corner
      {{0, 0, 40, 4, 20}, 1, 50, SIZE_LEFT, 1, -1},
      {{0, 196, 40, 4, 20}, 198, 50, SIZE_RIGHT, 1, -1},
      {{0, 50, 96, 100, 4}, 60, 97, SIZE_BOTTOM, -1, 2},
      {{0, 190, 0, 10, 10}, 195, 2, SIZE_TOP_RIGHT, 4, 2},
  };
  for (const Case& c : cases) {
    // Starting at -1 lets the expected -1 hold whether the function writes it or leaves the
    // variable alone.
    int gx = -1, gy = -1;
    EXPECT_EQ(size_handle_kind(200, 100, c.px, c.py, c.handle, &gx, &gy), c.kind) << c.handle.x << "," << c.handle.y;
    EXPECT_EQ(gx, c.grab_x) << c.handle.x << "," << c.handle.y;
    EXPECT_EQ(gy, c.grab_y) << c.handle.x << "," << c.handle.y;
  }
}

// The grab offset keeps the edge at its distance from the cursor: left is 400 - 5 = 395, right 400
// + 5 = 405, top 200 - 3 = 197, bottom 200 + 3 = 203. Edges not named by the kind keep their start
// values.
TEST(SizeHandles, DragEdgesFollowTheCursor)
{
  // Edges are inclusive: 100 to 299 is 200 columns. A left edge of 395 passes the right edge at
  // 299, so this step neither swaps edges nor enforces a minimum size.
  EdgeRect start{100, 50, 299, 149};
  struct Case {
    int kind;
    EdgeRect want;
  } cases[] = {
      {SIZE_TOP_LEFT, {395, 197, 299, 149}},  {SIZE_BOTTOM_RIGHT, {100, 50, 405, 203}},
      {SIZE_LEFT, {395, 50, 299, 149}},       {SIZE_BOTTOM, {100, 50, 299, 203}},
      {SIZE_TOP_RIGHT, {100, 197, 405, 149}}, {SIZE_NONE, start},
  };
  for (const Case& c : cases) {
    EdgeRect e = size_drag_edges(c.kind, 400, 200, 5, 3, start);
    EXPECT_EQ(e.left, c.want.left) << c.kind;
    EXPECT_EQ(e.top, c.want.top) << c.kind;
    EXPECT_EQ(e.right, c.want.right) << c.kind;
    EXPECT_EQ(e.bottom, c.want.bottom) << c.kind;
  }
}

// The pixels a list of shape rectangles covers, checking they never overlap.
std::vector<int> cover(const std::vector<ShapeRect>& rects, int w, int h)
{
  std::vector<int> seen(static_cast<size_t>(w * h), 0);
  for (const ShapeRect& r : rects)
    for (int y = r.y; y < r.y + r.height; y++)
      for (int x = r.x; x < r.x + r.width; x++) {
        EXPECT_TRUE(x >= 0 && y >= 0 && x < w && y < h);
        // The count before the increment must be 0, so a second rectangle over the same pixel
        // fails here.
        EXPECT_EQ(seen[static_cast<size_t>(y * w + x)]++, 0) << x << "," << y;
      }
  return seen;
}

TEST(Shapes, AMaskShapesTheWindowExactly)
{
  // The fixed seed makes the mask the same on each run. The merge check below relies on it too: if
  // row 4 happened to begin with the same run, the rectangle could grow taller than 4.
  std::mt19937 rng(7);
  // 37 columns need 5 bytes, so the sixth byte and the last 3 bits of the fifth hold random bits
  // that must not reach the shape.
  const int w = 37, h = 23, row = 6;  // rows padded
  std::vector<uint8_t> mask(static_cast<size_t>(row * h));
  for (auto& b : mask) b = static_cast<uint8_t>(rng() & 0xFF);
  // A block of visible rows above each other must merge into one rectangle.
  for (int y = 0; y < 4; y++) mask[static_cast<size_t>(y * row)] = 0xF0, mask[static_cast<size_t>(y * row + 1)] = 0;
  auto rects = shape_from_mask(w, h, mask.data(), w, h, row);
  auto seen = cover(rects, w, h);
  // The highest bit is the leftmost pixel: column 10 is in byte 1, shifted right by 7 - 2 = 5.
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      EXPECT_EQ(seen[static_cast<size_t>(y * w + x)], (mask[static_cast<size_t>(y * row + x / 8)] >> (7 - x % 8)) & 1)
          << x << "," << y;
  bool merged = false;
  // Bytes 0xF0 and 0x00 make columns 0 to 3 visible and 4 to 15 hidden in the first four rows,
  // hence one 4 x 4 rectangle at the origin.
  for (const ShapeRect& r : rects) merged |= r.x == 0 && r.y == 0 && r.width == 4 && r.height == 4;
  EXPECT_TRUE(merged);
}

TEST(Shapes, WholeMasksAndPixelsBeyondTheMask)
{
  // Two bytes hold 16 bits for 12 columns. The 4 spare bits are set, yet the rectangle must stay
  // 12 wide.
  std::vector<uint8_t> full(2 * 10, 0xFF);
  auto rects = shape_from_mask(12, 10, full.data(), 12, 10, 2);
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(rects[0].width, 12);
  EXPECT_EQ(rects[0].height, 10);
  // A 4 x 2 mask on a 6 x 3 window: what lies outside the mask shows.
  std::vector<uint8_t> small = {0x00, 0x00};
  auto seen = cover(shape_from_mask(6, 3, small.data(), 4, 2, 1), 6, 3);
  // The mask hides its own 4 x 2 area; columns 4 and 5 and the whole third row lie outside it and
  // show.
  std::vector<int> want = {0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1};
  EXPECT_EQ(seen, want);
}

TEST(Shapes, AlphaAboveZeroIsVisible)
{
  // An alpha of 1 already counts as visible, so there is no threshold at half opacity.
  std::vector<uint8_t> alpha = {0, 1, 255, 0, 0, 0, 128, 0};  // 4 x 2
  auto seen = cover(shape_from_alpha(4, 2, alpha.data(), 4, 2, 4), 4, 2);
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 1, 0, 0, 0, 1, 0}));
}

// Source is 50 x 50, target 100 x 100. Cutting the left or top also moves the other side's start:
// a target of -3, -4 becomes 0, 0 with the source at 3, 4 and 7 x 6 left. The hugely negative
// target checks that an extreme offset gives no copy.
TEST(Clipping, CopiesAreCutOnAllFourSides)
{
  struct Case {
    int sx, sy, dx, dy, w, h;
    bool any;
    int want[6];
  } cases[] = {
      {0, 0, 0, 0, 10, 10, true, {0, 0, 0, 0, 10, 10}},
      {0, 0, 95, 95, 10, 10, true, {0, 0, 95, 95, 5, 5}},     // past the target's right and bottom
      {0, 0, -3, -4, 10, 10, true, {3, 4, 0, 0, 7, 6}},       // before its left and top
      {-2, 0, 0, 0, 10, 10, true, {0, 0, 2, 0, 8, 10}},       // before the source's left
      {45, 0, 0, 0, 10, 10, true, {45, 0, 0, 0, 5, 10}},      // past the source's right
      {0, 0, 100, 0, 10, 10, false, {}}, {0, 0, 0, 0, -1, 10, false, {}},
      {0, 0, -2147483647, 0, 10, 10, false, {}},
  };
  for (const Case& c : cases) {
    // The function changes its arguments in place, so it works on a copy of the row.
    int v[6] = {c.sx, c.sy, c.dx, c.dy, c.w, c.h};
    bool any = clip_copy(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], 50, 50, 100, 100);
    EXPECT_EQ(any, c.any) << c.dx << "," << c.dy;
    // After a refused copy the six values are not checked; callers can't rely on them.
    if (any && c.any) {
      for (int i = 0; i < 6; i++) EXPECT_EQ(v[i], c.want[i]) << c.dx << "," << c.dy << " #" << i;
    }
  }
}

TEST(Paint, KeepsProportionsBetweenBlackBars)
{
  // The smaller of 500 / 400 = 1.25 and 400 / 200 = 2 is the scale, giving 500 x 250. The 150 rows
  // left over are halved, so y is 75, and the fill paints the bars.
  PaintPlan p = paint_plan(0x8000, 500, 400, 400, 200, 0, 0, 0, 0);
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.y, 75);
  EXPECT_EQ(p.width, 500);
  EXPECT_EQ(p.height, 250);
  EXPECT_TRUE(p.fill);
}

TEST(Paint, NoLiveResizeAndStretch)
{
  PaintPlan current = paint_plan(0x20000, 320, 200, 320, 200, 0, 0, 0, 0);
  EXPECT_FALSE(current.fill);
  EXPECT_EQ(current.width, 0);  // unscaled
  // The picture no longer matches the window and no scaled size is given, so the background is
  // filled instead of stretching the picture.
  PaintPlan stale = paint_plan(0x20000, 400, 300, 320, 200, 0, 0, 0, 0);
  EXPECT_TRUE(stale.fill);
  // A scaled size equal to the window covers it completely, so no fill is needed.
  PaintPlan scaled = paint_plan(0x20000, 640, 400, 320, 200, 640, 400, 0, 0);
  EXPECT_FALSE(scaled.fill);
  EXPECT_EQ(scaled.width, 640);
  // Without a flag the picture takes the whole window, even though 320 x 200 and 640 x 480 differ
  // in proportions.
  PaintPlan stretch = paint_plan(0, 640, 480, 320, 200, 0, 0, 0, 0);
  EXPECT_EQ(stretch.width, 640);
  EXPECT_EQ(stretch.height, 480);
  EXPECT_FALSE(stretch.fill);
}

// Eleven 32-bit values make 44 bytes: the length first, then the ten fields in order. That puts
// show at byte 8, left at 28 and top at 32.
TEST(Placement, RoundTripsIn44Bytes)
{
  WindowPlacement p{0, 3, -1, -1, -1, -1, 10, -20, 650, 460};
  uint8_t bytes[PLACEMENT_BYTES];
  placement_encode(p, bytes);
  EXPECT_EQ(bytes[0], 44);
  EXPECT_EQ(bytes[8], 3);
  EXPECT_EQ(bytes[28], 10);
  EXPECT_EQ(bytes[32], 0xEC);  // -20, little-endian
  EXPECT_EQ(bytes[35], 0xFF);
  WindowPlacement q{};
  ASSERT_TRUE(placement_decode(bytes, PLACEMENT_BYTES, &q));
  EXPECT_EQ(q.show, 3u);
  EXPECT_EQ(q.top, -20);
  EXPECT_EQ(q.bottom, 460);
  // Decoding needs the full length passed in and also a stored length of 44; either one wrong
  // refuses the data.
  EXPECT_FALSE(placement_decode(bytes, 43, &q));
  bytes[0] = 40;
  EXPECT_FALSE(placement_decode(bytes, PLACEMENT_BYTES, &q));
}

}  // namespace

namespace {

TEST(Shapes, AMaskNarrowerThanItsWidthSaysIsReadOnlyAsFarAsItsRowsGo)
{
  // Columns from 8 on have no byte in their row and count as outside the mask, so they show.
  // Trusting the claimed 16 columns would read the next row's byte, and in the last row go past
  // the end of the vector.
  std::vector<uint8_t> mask = {0x00, 0x00};  // 1 byte per row, though it claims 16 columns
  auto seen = cover(shape_from_mask(12, 2, mask.data(), 16, 2, 1), 12, 2);
  for (int x = 0; x < 12; x++) EXPECT_EQ(seen[static_cast<size_t>(x)], x >= 8 ? 1 : 0) << x;
}

}  // namespace
