// Gradient fills: the colour-stop walker, the three span kernels and the
// fill through bitmap_draw_gradient, against the effect reference's
// arithmetic and the numbers the rules pin.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "pixel/bitmap/bitmap_blit.h"
#include "pixel/bitmap/bitmap_handle.h"
#include "pixel/effects/gradient_fill.h"
#include "pixel/kernels/pixel_format.h"
#include "pixel/support/effect_files.h"
#include "pixel/support/fake_adapter.h"

namespace {

GradientSpec gradient_of(int style, uint32_t start, uint32_t end, int angle = 0) {
  GradientSpec g{};
  g.start_color = start;
  g.end_color = end;
  // The defaults are filled in after the colours and before style and angle, so whatever they put
  // into those two fields is overwritten by the arguments. Tests that want another centre,
  // balance, border or stops change the returned spec.
  gradient_defaults(&g, 0);
  g.style = style;
  g.angle = angle;
  return g;
}

// The w x h fill of a new bitmap in the heap's format, as 0x00RRGGBB words.
std::vector<uint32_t> fill(const GradientSpec& g, int w, int h) {
  // The heap uses the format of the adapter alive at this moment, so a test chooses the pixel
  // layout by creating a FakeAdapter before it calls fill.
  BitmapHandle* b = bitmap_new(w, h, 0, nullptr);
  bitmap_draw_gradient(b, 0, 0, w, h, &g);
  std::vector<uint32_t> v = pm_test::rgb_of(b, w, h);
  bitmap_free(b);
  return v;
}

TEST(GradientWalker, PadsAndReflects) {
  GradientStop stops[3];
  GradientParams p;
  GradientSpec g = gradient_of(GRADIENT_CONICAL, 0xFF0000, 0x0000FF);
  // Without stops of its own, a cone gets three: the end colour at 0, the start colour at the
  // balance and the end colour again at 1. Positions count 0x10000 as 1, so 0.25 becomes 16384,
  // and the 8-bit red 0xFF widens to 0xFFFF.
  g.balance = 0.25;
  gradient_params_setup(&p, &g, 10, 10);
  ASSERT_EQ(p.stop_count, 3);
  std::copy(p.stops, p.stops + 3, stops);
  EXPECT_EQ(stops[1].position, 16384);
  EXPECT_EQ(stops[1].red, 0xFFFF);
  GradientWalker w;
  gradient_walker_init(&w, stops, 3, GRADIENT_REFLECT);
  // Positions from 1 to 2 run backwards: 0x10000 + 49152 is 1.75 and mirrors to 0.25, the red
  // stop. 0x20000 is 2 and starts over at 0. 8192 lies halfway between blue and red, where 127.5
  // truncates to 0x7F in both channels.
  struct Case {
    int64_t t;
    uint32_t colour;
  } reflect[] = {{0, 0x0000FF}, {16384, 0xFF0000}, {0x10000, 0x0000FF}, {0x20000, 0x0000FF}, {8192, 0x7F007F},
                 // A mirrored segment is walked from its far end, which it
                 // reaches one step short, as an unmirrored one does.
                 {0x10000 + 49152, 0xFE0000}, {-16384, 0xFE0000}, {0x10000 + 49151, 0xFE0000}};
  for (const Case& c : reflect) EXPECT_EQ(gradient_walker_colour32(&w, c.t), c.colour) << c.t;
  // The walker must be set up again for another repeat mode. Padding holds the first colour below
  // 0 and the last one above 1; both are blue here, so each position outside gives 0x0000FF.
  gradient_walker_init(&w, stops, 3, GRADIENT_PAD);
  EXPECT_EQ(gradient_walker_colour32(&w, INT32_MIN), 0x0000FFu);
  EXPECT_EQ(gradient_walker_colour32(&w, -5), 0x0000FFu);
  EXPECT_EQ(gradient_walker_colour32(&w, 0x30000), 0x0000FFu);
  EXPECT_EQ(gradient_walker_colour32(&w, INT32_MAX), 0x0000FFu);
  EXPECT_EQ(gradient_walker_colour16(&w, 16384), 0xF800u);
}

TEST(GradientFill, LinearRowsFromBlackToWhite) {
  std::vector<uint32_t> v = fill(gradient_of(GRADIENT_LINEAR, 0x000000, 0xFFFFFF), 3, 256);
  ASSERT_EQ(v.size(), 3u * 256);
  GradientStop stops[2] = {{0, 0, 0, 0, 0}, {0x10000, 0xFFFF, 0xFFFF, 0xFFFF, 0}};
  for (int r = 0; r < 256; r++) {
    // A new walker for each row means that the expected colour depends on the position alone, not
    // on the segment used for an earlier row.
    GradientWalker w;
    gradient_walker_init(&w, stops, 2, GRADIENT_PAD);
    // A row is sampled at its middle, so row r lies at r * 256 + 128. Row 128 is at 32896, and 255
    // * 32896 / 65536 = 127.998 truncates to 0x7F. Row 255 reaches 254.5, hence 0xFE and not full
    // white.
    uint32_t want = gradient_walker_colour32(&w, static_cast<int64_t>((r + 0.5) / 256 * 65536));
    for (int x = 0; x < 3; x++) ASSERT_EQ(v[r * 3 + x], want) << "row " << r;
  }
  EXPECT_EQ(v[128 * 3], 0x7F7F7Fu);
  EXPECT_EQ(v[0], 0x000000u);
  EXPECT_EQ(v[255 * 3], 0xFEFEFEu);
}

TEST(GradientFill, AnglesStopsBordersAndCones) {
  const int w = 21, h = 13;
  // Angles are brought into one turn first: -90 is the same as 270, and 405 the same as 45.
  EXPECT_EQ(fill(gradient_of(GRADIENT_LINEAR, 0xFF0000, 0x00FF00, -90), w, h),
            fill(gradient_of(GRADIENT_LINEAR, 0xFF0000, 0x00FF00, 270), w, h));
  EXPECT_EQ(fill(gradient_of(GRADIENT_LINEAR, 0xFF0000, 0x00FF00, 405), w, h),
            fill(gradient_of(GRADIENT_LINEAR, 0xFF0000, 0x00FF00, 45), w, h));

  // 45 degrees on a square runs from the top-left corner to the bottom-right.
  std::vector<uint32_t> diag = fill(gradient_of(GRADIENT_LINEAR, 0x000000, 0xFFFFFF, 45), 16, 16);
  EXPECT_LE(diag[0] & 0xFF, 8u);
  EXPECT_GE(diag[255] & 0xFF, 0xF0u);
  // Index 15 is the top-right corner and 15 * 16 the bottom-left one. Both project onto the middle
  // of the 45 degree axis, so they share a colour.
  EXPECT_EQ(diag[15], diag[15 * 16]) << "the other diagonal lies half way";

  GradientSpec one = gradient_of(GRADIENT_RADIAL, 0xFF0000, 0x00FF00);
  // A single stop overrides both the start and the end colour and fills the whole area, although
  // its position is 0.3.
  one.stop_count = 1;
  one.stops[0] = {0x123456, 0.3};
  for (uint32_t c : fill(one, w, h)) ASSERT_EQ(c, 0x123456u);

  // A border of 1 leaves 0.01 of the radius: the centre keeps the start
  // colour, a pixel two steps away is past the end already.
  GradientSpec border = gradient_of(GRADIENT_RADIAL, 0xFFFFFF, 0x000000);
  border.border = 1;
  GradientParams p;
  gradient_params_setup(&p, &border, 201, 201);
  // Half the diagonal is 142.13, and a border limited to 0.99 leaves about 1.42 pixels, cut to a
  // multiple of 1 / 65536. The comparison is exact, so the factor must stay written as 1 - 0.99:
  // in doubles that is not the same number as 0.01.
  EXPECT_EQ(p.dr, std::trunc(std::sqrt(2 * 201.0 * 201) * 0.5 * (1 - 0.99) * 65536) / 65536);
  EXPECT_GT(p.dr, 0);
  std::vector<uint32_t> ring = fill(border, 201, 201);
  EXPECT_EQ(ring[100 * 201 + 100], 0xFFFFFFu);
  EXPECT_EQ(ring[100 * 201 + 103], 0u);

  // Radial from the middle: the colour grows toward the corner, where half
  // the diagonal (the end) is almost reached.
  std::vector<uint32_t> disc = fill(gradient_of(GRADIENT_RADIAL, 0x000000, 0xFFFFFF), 21, 21);
  EXPECT_EQ(disc[10 * 21 + 10], 0u);
  // In a picture 21 wide, i * 22 is the pixel (i, i), so the loop walks from the middle to the
  // top-left corner and no step may get darker.
  for (int i = 10; i > 0; i--) EXPECT_LE(disc[i * 22] & 0xFF, disc[(i - 1) * 22] & 0xFF) << i;
  EXPECT_GE(disc[0] & 0xFF, 0xF0u);

  // A cone without stops: the end colour at 0 and 1, the start colour at the balance.
  std::vector<uint32_t> cone = fill(gradient_of(GRADIENT_CONICAL, 0xFFFFFF, 0x000000), 40, 40);
  EXPECT_LT(cone[20 * 40 + 39] & 0xFF, 0x10u) << "angle 0 (position 0 and 1)";
  EXPECT_GT(cone[20 * 40 + 0] & 0xFF, 0xF0u) << "half way round";
  // Rows 9 and 30 have their middles at 9.5 and 30.5, both 10.5 away from the centre at 20. They
  // lie a quarter turn to either side, where the fades should match up to one step of rounding.
  EXPECT_NEAR(cone[9 * 40 + 20] & 0xFF, cone[30 * 40 + 20] & 0xFF, 1) << "a quarter either way";
}

class GradientReference : public pm_test::EffectFolderTest {};

TEST_F(GradientReference, SpansMatchTheReferenceArithmetic) {
  // An empty stop list leaves the gradient to the start and end colours and the balance. The cases
  // cover angles in each quadrant, a negative angle, centres off the middle, a border of 1 and
  // stops that do not begin at 0 or end at 1.
  struct Case {
    int style, angle;
    double cx, cy, balance, border;
    std::vector<GradientColourStop> stops;
  } cases[] = {
      {GRADIENT_LINEAR, 0, 0.5, 0.5, 0.5, 0, {}},
      {GRADIENT_LINEAR, 30, 0.5, 0.5, 0.5, 0, {}},
      {GRADIENT_LINEAR, 135, 0.5, 0.5, 0.5, 0, {}},
      {GRADIENT_LINEAR, 200, 0.5, 0.5, 0.5, 0, {}},
      {GRADIENT_LINEAR, 300, 0.5, 0.5, 0.5, 0, {{0xFF0000, 0}, {0x00FF00, 0.4}, {0x0000FF, 0.7}, {0xFFFFFF, 1}}},
      {GRADIENT_LINEAR, 180, 0.5, 0.5, 0.5, 0, {{0x102030, 0.2}, {0xF0E0D0, 0.8}}},
      {GRADIENT_RADIAL, 0, 0.5, 0.5, 0.5, 0, {}},
      {GRADIENT_RADIAL, 0, 0.2, 0.8, 0.5, 0.3, {}},
      {GRADIENT_RADIAL, 0, 0.7, 0.1, 0.5, 1, {{0x00FFFF, 0}, {0xFF00FF, 0.5}, {0x00FF00, 1}}},
      {GRADIENT_CONICAL, 0, 0.5, 0.5, 0.5, 0, {}},
      {GRADIENT_CONICAL, 45, 0.3, 0.6, 0.2, 0, {}},
      {GRADIENT_CONICAL, -30, 0.5, 0.5, 0.5, 0, {{0xFF0000, 0}, {0x0000FF, 0.5}, {0xFF0000, 1}}},
  };
  const int w = 37, h = 23;
  for (int bits : {32, 16}) {
    // 16-bit bitmaps: the heap takes the screen format an adapter sets.
    pm_test::FakeAdapter screen(0, 0, PIXFMT_ARGB32, 0, bits == 16 ? PIXFMT_RGB565 : PIXFMT_ARGB32);
    for (const Case& c : cases) {
      GradientSpec g = gradient_of(c.style, 0xFF8000, 0x0040FF, c.angle);
      g.center_x = c.cx, g.center_y = c.cy, g.balance = c.balance, g.border = c.border;
      g.stop_count = static_cast<int>(c.stops.size());
      // The job lists size, bits, style, both colours and the angle, then the four reals and the
      // stop count, followed by a colour and a position for each stop. The order has to stay as
      // the reference reads it, and %.17g keeps the doubles exact.
      std::string job = "gradient " + std::to_string(w) + " " + std::to_string(h) + " " + std::to_string(bits) + " " +
                        std::to_string(c.style) + " " + std::to_string(g.start_color) + " " +
                        std::to_string(g.end_color) + " " + std::to_string(c.angle);
      char reals[128];
      std::snprintf(reals, sizeof reals, " %.17g %.17g %.17g %.17g %d", c.cx, c.cy, c.balance, c.border,
                    g.stop_count);
      job += reals;
      for (size_t i = 0; i < c.stops.size(); i++) {
        g.stops[i] = c.stops[i];
        std::snprintf(reals, sizeof reals, " %u %.17g", c.stops[i].colour, c.stops[i].position);
        job += reals;
      }
      std::vector<uint32_t> want = reference_rgb(job);
      EXPECT_EQ(pm_test::first_difference(fill(g, w, h), want, w), "") << job;
    }
  }
}

TEST(GradientFill, EveryLayoutGivesTheSameColours) {
  GradientSpec g = gradient_of(GRADIENT_CONICAL, 0x30C0F0, 0xF04010, 20);
  std::vector<uint32_t> native32, native16;
  {
    pm_test::FakeAdapter screen(0, 0, PIXFMT_ARGB32, 0, PIXFMT_ARGB32);
    native32 = fill(g, 15, 9);
  }
  {
    pm_test::FakeAdapter screen(0, 0, PIXFMT_ARGB32, 0, PIXFMT_RGB565);
    native16 = fill(g, 15, 9);
  }
  for (int format : {PIXFMT_BGRA32, PIXFMT_RGBA32, PIXFMT_ABGR32, PIXFMT_RGB565_SWAPPED, PIXFMT_BGR565}) {
    pm_test::FakeAdapter screen(0, 0, PIXFMT_ARGB32, 0, format);
    EXPECT_EQ(fill(g, 15, 9), pixel_format_bytes(format) == 4 ? native32 : native16) << format;
  }
}

TEST(GradientFill, AClippedRectangleKeepsTheColoursOfTheWhole) {
  GradientSpec g = gradient_of(GRADIENT_LINEAR, 0x000000, 0xFFFFFF, 30);
  const int w = 20, h = 10;
  BitmapHandle* whole = bitmap_new(w, h, 0, nullptr);
  BitmapHandle* part = bitmap_new(12, 6, 0, nullptr);
  bitmap_draw_gradient(whole, 0, 0, w, h, &g);
  // The gradient is laid out over the full 20 x 10 rectangle and clipped afterwards. If it were
  // fitted to the visible 12 x 6 part, the colours would be squeezed and pixel (x, y) would no
  // longer equal (x + 5, y + 3) of the whole.
  bitmap_draw_gradient(part, -5, -3, w, h, &g);  // the part shows (5, 3)..(16, 8) of the whole
  std::vector<uint32_t> a = pm_test::rgb_of(whole, w, h), b = pm_test::rgb_of(part, 12, 6);
  for (int y = 0; y < 6; y++)
    for (int x = 0; x < 12; x++) ASSERT_EQ(b[y * 12 + x], a[(y + 3) * w + x + 5]) << x << "," << y;
  bitmap_draw_gradient(part, 100, 100, w, h, &g);  // entirely outside: nothing
  EXPECT_EQ(pm_test::rgb_of(part, 12, 6), b);
  bitmap_free(whole);
  bitmap_free(part);
}

}  // namespace
