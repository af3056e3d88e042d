// The boundary flood fill against ImageMagick's border fill on pictures with
// walls at least two pixels thick (so 4- and 8-connected fills agree).
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "pixel/kernels/pixel_flood_fill.h"
#include "pixel/kernels/pixel_format.h"
#include "pixel/support/pixel_files.h"

namespace {

class FloodFillMatchesImageMagick : public pm_test::PixelFolderTest {
 protected:
  struct Scene {
    const char* name;
    const char* draw;  // convert arguments that draw the picture on white
    int x, y;          // start point
  };
  // The fill of ImageMagick and ours from the same start, in 32 and 16 bits.
  void compare(const Scene& s) {
    SCOPED_TRACE(s.name);
    convert(std::string("-size 48x36 xc:white +antialias ") + s.draw + " -depth 8 in.ppm");
    convert("in.ppm -fill 'rgb(0,0,255)' -bordercolor black -draw 'color " + std::to_string(s.x) + "," +
            std::to_string(s.y) + " filltoborder' -depth 8 want.ppm");
    pm_test::Pnm in = load("in.ppm"), want = load("want.ppm");
    ASSERT_EQ(in.width, want.width);
    std::vector<uint32_t> px = pm_test::ppm_words(in), expected = pm_test::ppm_words(want);
    ASSERT_NE(px, expected) << "the scene fills something";

    FloodFill f{px.data(), 0, 0, in.width, in.height, in.width, 0x000000, 0x0000FF};
    EXPECT_EQ(pix_flood_fill32(f, s.x, s.y, 0xFFFFFF), ERR_NONE);
    EXPECT_EQ(px, expected);

    // The same picture in RGB565: the colours used stay distinct.
    std::vector<uint16_t> p16, e16;
    for (uint32_t c : pm_test::ppm_words(in)) p16.push_back(static_cast<uint16_t>(argb_to_pixel(c, 4, 0)));
    for (uint32_t c : expected) e16.push_back(static_cast<uint16_t>(argb_to_pixel(c, 4, 0)));
    FloodFill g{p16.data(), 0, 0, in.width, in.height, in.width, argb_to_pixel(0, 4, 0), argb_to_pixel(0xFF, 4, 0)};
    EXPECT_EQ(pix_flood_fill16(g, s.x, s.y), ERR_NONE);
    EXPECT_EQ(p16, e16);
  }
};

TEST_F(FloodFillMatchesImageMagick, RingsWithSeveralColoursInside) {
  const Scene scenes[] = {
      {"circle around a red square",
       "-fill red -draw 'rectangle 16,11 24,19' -fill none -stroke black -strokewidth 3 -draw 'circle 22,17 22,4'",
       22, 17},
      {"rectangle ring with green and red inside",
       "-fill green -draw 'rectangle 8,8 14,20' -fill red -draw 'point 30,12' -fill none -stroke black "
       "-strokewidth 2 -draw 'rectangle 4,4 40,28'",
       20, 15},
      {"outside of an ellipse",
       "-fill none -stroke black -strokewidth 4 -draw 'ellipse 24,18 14,9 0,360'", 1, 1},
      {"concave ring (a U shape)",
       "-fill black -draw 'rectangle 6,4 41,7' -draw 'rectangle 6,4 9,31' -draw 'rectangle 38,4 41,31' "
       "-draw 'rectangle 6,28 41,31' -draw 'rectangle 18,4 21,22' -draw 'rectangle 28,12 31,31' -fill yellow "
       "-draw 'point 12,20' -draw 'point 34,9'",
       12, 10},
  };
  for (const Scene& s : scenes) compare(s);
}

TEST(FloodFill, StartOnTheBorderOrOutsideChangesNothing) {
  std::vector<uint32_t> px = {0, 1, 1, 0, 1, 1};
  std::vector<uint32_t> before = px;
  FloodFill f{px.data(), 0, 0, 3, 2, 3, 0, 7};
  EXPECT_EQ(pix_flood_fill32(f, 0, 0, 0xFFFFFFFF), ERR_NONE);
  EXPECT_EQ(px, before) << "the start pixel has the border colour";
  EXPECT_EQ(pix_flood_fill32(f, -1, 0, 0xFFFFFFFF), ERR_NONE);
  EXPECT_EQ(pix_flood_fill32(f, 0, 2, 0xFFFFFFFF), ERR_NONE);
  EXPECT_EQ(px, before) << "starts outside the area";
  // The area bounds the fill: a 2x2 area at (1, 0) leaves column 0 alone.
  std::vector<uint32_t> open(9, 5);
  FloodFill a{open.data(), 1, 0, 2, 2, 3, 0, 7};
  EXPECT_EQ(pix_flood_fill32(a, 2, 1, 0xFFFFFFFF), ERR_NONE);
  EXPECT_EQ(open, (std::vector<uint32_t>{5, 7, 7, 5, 7, 7, 5, 5, 5}));
}

TEST(FloodFill, FillColourOutsideTheCompareMaskEnds) {
  // The fill colour carries an alpha byte that the 24-bit compare mask drops:
  // filled pixels still count as filled, so the fill ends.
  std::vector<uint32_t> px(20 * 20, 0x00FFFFFF);
  for (int i = 0; i < 20; i++) px[10 * 20 + i] = 0xFF000000;  // a border row (alpha ignored)
  FloodFill f{px.data(), 0, 0, 20, 20, 20, 0x00000000, 0xFF0000FF};
  EXPECT_EQ(pix_flood_fill32(f, 3, 3, 0x00FFFFFF), ERR_NONE);
  for (int y = 0; y < 20; y++)
    for (int x = 0; x < 20; x++) {
      uint32_t want = y < 10 ? 0xFF0000FF : y == 10 ? 0xFF000000 : 0x00FFFFFF;
      ASSERT_EQ(px[y * 20 + x], want) << x << "," << y;
    }
}

TEST(FloodFill, LargeOpenAreaNeedsNoDeepStack) {
  // 4096 x 4096 with no border at all, and a comb of one-pixel teeth that
  // makes many pending spans: both finish quickly (also under AddressSanitizer).
  const int n = 4096;
  std::vector<uint32_t> px(static_cast<size_t>(n) * n, 1);
  FloodFill f{px.data(), 0, 0, n, n, n, 0, 2};
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(pix_flood_fill32(f, n / 2, n / 2, 0xFFFFFFFF), ERR_NONE);
  for (size_t i = 0; i < px.size(); i += 4099) ASSERT_EQ(px[i], 2u);
  EXPECT_EQ(px.back(), 2u);
  const int m = 1024;
  std::vector<uint16_t> comb(static_cast<size_t>(m) * m, 1);
  for (int y = 0; y < m - 1; y++)
    for (int x = 1; x < m; x += 2) comb[static_cast<size_t>(y) * m + x] = 0;  // teeth joined along the last row
  FloodFill g{comb.data(), 0, 0, m, m, m, 0, 3};
  EXPECT_EQ(pix_flood_fill16(g, 0, 0), ERR_NONE);
  for (int y = 0; y < m; y++)
    for (int x = 0; x < m; x += 2) ASSERT_EQ(comb[static_cast<size_t>(y) * m + x], 3) << x << "," << y;
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
}

}  // namespace
