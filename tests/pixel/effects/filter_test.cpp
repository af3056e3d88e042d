// Convolution filters: kernel widths and kernels, the blur, emboss, edge and
// sharpen convolutions on pictures that ImageMagick draws, against the
// effect reference's arithmetic, and the cases the rules single out.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "base/mem.h"
#include "pixel/bitmap/bitmap_handle.h"
#include "pixel/kernels/blit_kernels.h"
#include "pixel/effects/filter_convolve.h"
#include "pixel/kernels/pixel_format.h"
#include "pixel/support/effect_files.h"
#include "pixel/support/fake_adapter.h"

namespace {

TEST(FilterWidths, RadiusSigmaAndTheSearch) {
  // w1 is the width expected from gauss_width_1d, w2 the one from gauss_width_2d. A positive
  // radius decides alone, as 2 * ceil(radius) + 1: 0.2 gives 3 and 2.5 gives 7, whatever sigma is.
  // A radius of 0 or less leaves the width to a search by sigma, and a sigma that is zero, nearly
  // zero, NaN or infinite ends in width 1.
  struct Case {
    double radius, sigma;
    int w1, w2;
  } cases[] = {
      {1, 0, 3, 3},   {0.2, 5, 3, 3},  {2.5, 1, 7, 7}, {0, 1, 7, 7},  {0, 2, 11, 11},
      {0, 0.5, 3, 3}, {0, 0, 1, 1},    {-3, 0, 1, 1},  {0, 1e-11, 1, 1},
      {0, std::numeric_limits<double>::quiet_NaN(), 1, 1}, {0, std::numeric_limits<double>::infinity(), 1, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(gauss_width_1d(c.radius, c.sigma), c.w1) << c.radius << " " << c.sigma;
    EXPECT_EQ(gauss_width_2d(c.radius, c.sigma), c.w2) << c.radius << " " << c.sigma;
  }
  EXPECT_GT(gauss_width_1d(0, 100), 100) << "wide sigmas end their search too";
  EXPECT_LE(gauss_width_1d(0, 1e300), 1023) << "ends although 2 sigma² overflows";
  EXPECT_EQ(gauss_width_2d(0, -4), 3);
  // The radius is limited to 1 << 20 before it becomes an integer; 1e300 would not fit into one.
  EXPECT_EQ(gauss_width_1d(1e300, 1), 2 * (1 << 20) + 1) << "the widest kernel";
}

TEST(FilterWidths, KernelsAreNormalisedAndSymmetric) {
  for (int k : {1, 3, 7, 15}) {
    // The caller owns the kernel and returns it with mem_free. The sum is compared with a
    // tolerance because the weights are rounded doubles and need not add up to exactly 1.
    double* kern = gauss_kernel_1d(k, 1.3);
    ASSERT_NE(kern, nullptr);
    double sum = 0;
    for (int i = 0; i < k; i++) sum += kern[i];
    EXPECT_NEAR(sum, 1, 1e-12) << k;
    for (int i = 0; i < k / 2; i++) EXPECT_DOUBLE_EQ(kern[i], kern[k - 1 - i]) << k;
    mem_free(kern);
  }
  // A kernel needs a middle element, so even widths and 0 are refused with a null pointer.
  EXPECT_EQ(gauss_kernel_1d(4, 1), nullptr);
  EXPECT_EQ(gauss_kernel_1d(0, 1), nullptr);
}

// A w x h picture of one 32-bit colour (format 10) with a spare pixel per row.
struct Flat {
  // modulo counts pixels, not bytes. It must stay declared ahead of px: members are initialised in
  // the order of their declaration, and px takes its size from modulo.
  int w, h, modulo;
  std::vector<uint32_t> px;
  Flat(int w_, int h_, uint32_t colour) : w(w_), h(h_), modulo(w_ + 1), px(static_cast<size_t>(modulo) * h_, colour) {}
  // The job borrows px, so the Flat has to outlive it and px must not be resized in between. It
  // carries no alpha plane, and the filter writes its result over the picture.
  FilterJob job(int filter, double radius, double sigma) {
    return FilterJob{px.data(), w, h, modulo, PIXFMT_ARGB32, 4, nullptr, 0, radius, sigma, filter};
  }
};

TEST(Filter, TheCasesTheRulesSingleOut) {
  // Rows are 10 words long for a width of 9, so pixel (x, y) is at y * 10 + x and index 9 is the
  // spare word of the first row.
  Flat grey(9, 7, 0x00808080);
  FilterJob j = grey.job(FILTER_EDGE, 1, 0);
  ASSERT_EQ(pix_filter(&j), ERR_NONE);
  for (int y = 0; y < 7; y++)
    for (int x = 0; x < 9; x++) ASSERT_EQ(grey.px[y * 10 + x], 0u) << "edge of a uniform picture is black";
  EXPECT_EQ(grey.px[9], 0x00808080u) << "the spare pixel of the row stays";

  // The 0xFF top byte is the witness here: a blur that really runs writes 0 there, so its survival
  // shows that the filter returned before touching the pixels.
  Flat still(9, 7, 0xFF336699);
  j = still.job(FILTER_BLUR, 2, 0);
  ASSERT_EQ(pix_filter(&j), ERR_NONE);
  EXPECT_EQ(still.px[0], 0xFF336699u) << "a blur of sigma 0 does nothing, not even to the alpha byte";
  // The radius 2 kernel sums to a rounding less than 1: each pass of the
  // blur truncates a uniform picture one step darker. Radius 1 keeps it.
  Flat dark(8, 6, 0x00C86433), kept(8, 6, 0x00C86433);
  j = dark.job(FILTER_BLUR, 2, 1);
  ASSERT_EQ(pix_filter(&j), ERR_NONE);
  j = kept.job(FILTER_BLUR, 1, 1);
  ASSERT_EQ(pix_filter(&j), ERR_NONE);
  // Two passes, one along the rows and one along the columns, each take one step from each
  // channel: 0xC8 to 0xC6, 0x64 to 0x62 and 0x33 to 0x31.
  EXPECT_EQ(dark.px[4 * 9 + 3], 0x00C66231u);
  EXPECT_EQ(kept.px[4 * 9 + 3], 0x00C86433u);
  // Radius 2 asks for 2 * 2 + 1 = 5 columns and the picture has 4. These three filters then return
  // ERR_NONE and leave it alone; the single white pixel would spread if one of them ran.
  Flat narrow(4, 20, 0x00102030);
  narrow.px[1] = 0x00FFFFFF;
  for (int f : {FILTER_EMBOSS, FILTER_EDGE, FILTER_SHARPEN}) {
    j = narrow.job(f, 2, 1);  // a 5 x 5 kernel on a picture 4 wide
    ASSERT_EQ(pix_filter(&j), ERR_NONE);
  }
  EXPECT_EQ(narrow.px[1], 0x00FFFFFFu);
  EXPECT_EQ(narrow.px[0], 0x00102030u);

  // Edges repeat the border pixels: a uniform picture blurred at radius 1
  // stays (nearly) uniform up to its border, where black padding would
  // darken it.
  Flat bright(12, 8, 0x00C8C8C8);
  j = bright.job(FILTER_BLUR, 1, 1);
  ASSERT_EQ(pix_filter(&j), ERR_NONE);
  for (int y = 0; y < 8; y++)
    for (int x = 0; x < 12; x++) ASSERT_GE(bright.px[y * 13 + x] & 0xFF, 0xC7u) << x << "," << y;
  EXPECT_EQ(bright.px[0] >> 24, 0u) << "the result has a 0 alpha byte";

  // The job was made before px[0] is changed, but it points at the same memory. The odd value 5
  // would be lost if the filter wrote anything.
  FilterJob bad = bright.job('x', 1, 1);
  bright.px[0] = 5;
  EXPECT_EQ(pix_filter(&bad), ERR_NONE);
  EXPECT_EQ(bright.px[0], 5u) << "an unknown letter does nothing";
}

TEST(Filter, PaddedCopiesRepeatTheEdges) {
  const uint32_t src[6] = {0xFF000001, 0x2, 0x3, 0x4, 0x5, 0x6};  // 3 x 2, format 10
  int row = 0;
  // A kernel of 3 puts 3 / 2 = 1 copy of the edge before the picture and 2 after it, so 3 x 2
  // becomes 6 x 5. The top byte is dropped on the way: 0xFF000001 arrives as 1.
  uint32_t* buf = pix_pad_copy32(src, 3, 2, 3, PIXFMT_ARGB32, 3, nullptr, &row);
  ASSERT_NE(buf, nullptr);
  EXPECT_EQ(row, 8) << "3 + 3 rounded up past a multiple of four";
  const uint32_t want[5][6] = {{1, 1, 2, 3, 3, 3}, {1, 1, 2, 3, 3, 3}, {4, 4, 5, 6, 6, 6}, {4, 4, 5, 6, 6, 6},
                               {4, 4, 5, 6, 6, 6}};
  for (int r = 0; r < 5; r++)
    for (int c = 0; c < 6; c++) EXPECT_EQ(buf[r * row + c], want[r][c]) << r << "," << c;
  mem_free(buf);
  const uint8_t plane[4] = {7, 8, 9, 10};
  // With a kernel of 1 there is nothing in front, just one extra column and row at the end. The
  // rows of 4 + 1 = 5 bytes are rounded up to 8, and p[row + 3] is the repeated row's copy of the
  // 10.
  uint8_t* p = pix_pad_copy8(plane, 4, 1, 4, 1, nullptr, &row);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(row, 8);
  EXPECT_EQ(p[row + 3], 10);
  mem_free(p);
}

class FilterReference : public pm_test::EffectFolderTest {};

TEST_F(FilterReference, FiltersMatchTheReferenceArithmetic) {
  // A plasma picture with odd sizes, a ring-shaped alpha plane beside it.
  convert("-size 23x17 -seed 7 plasma:red-blue -depth 8 in.ppm");
  convert("-size 23x17 radial-gradient:white-black -depth 8 in.pgm");
  pm_test::Pnm picture = load("in.ppm"), plane = load("in.pgm");
  struct Case {
    int filter;
    double radius, sigma;
  } cases[] = {{FILTER_BLUR, 0, 1},      {FILTER_BLUR, 2, 1.5},    {FILTER_BLUR, 1, 0.7},   {FILTER_BLUR, 0, 0.4},
               {FILTER_EMBOSS, 0, 1},    {FILTER_EMBOSS, 1, 0.8},  {FILTER_EDGE, 0, 0},     {FILTER_EDGE, 1, 3},
               {FILTER_SHARPEN, 0, 1},   {FILTER_SHARPEN, 1.5, 2}, {FILTER_SHARPEN, 1, 0}};
  for (int bits : {32, 16}) {
    pm_test::FakeAdapter screen(0, 0, PIXFMT_ARGB32, 0, bits == 16 ? PIXFMT_RGB565 : PIXFMT_ARGB32);
    for (const Case& c : cases) {
      char job[128];
      // 17 significant digits carry a double through text without loss, so the reference computes
      // with exactly the radius and sigma that pix_filter gets.
      std::snprintf(job, sizeof job, "filter %c %.17g %.17g %d 1", c.filter, c.radius, c.sigma, bits);
      std::vector<uint32_t> want = reference_rgb(job);
      // This call names no job: it fetches the alpha result that belongs to the job just run, so
      // it has to follow reference_rgb directly.
      std::vector<uint32_t> want_alpha = reference_plane();
      BitmapHandle* b = pm_test::bitmap_of(picture);
      BitmapHandle* a = pm_test::plane_of(plane);
      BitmapLock lb, la;
      ASSERT_TRUE(bitmap_lock(b, 0, &lb));
      ASSERT_TRUE(bitmap_lock(a, 0, &la));
      // The job holds raw pointers into both stores, which are good only while the locks are held.
      // Hence the filter runs between lock and unlock, and the results are read back after both
      // locks are released.
      FilterJob fj{lb.pixels, 23, 17, lb.modulo, lb.format, lb.bytes_per_pixel,
                   static_cast<uint8_t*>(la.pixels), la.modulo, c.radius, c.sigma, c.filter};
      EXPECT_EQ(pix_filter(&fj), ERR_NONE);
      bitmap_unlock(&la);
      bitmap_unlock(&lb);
      EXPECT_EQ(pm_test::first_difference(pm_test::rgb_of(b, 23, 17), want, 23), "") << job;
      EXPECT_EQ(pm_test::first_difference(pm_test::bytes_of(a, 23, 17), want_alpha, 23), "") << job << " (alpha)";
      plane_free(a);
      bitmap_free(b);
    }
  }
}

TEST_F(FilterReference, EveryLayoutFiltersAlike) {
  convert("-size 19x13 -seed 3 plasma: -depth 8 in.ppm");
  pm_test::Pnm picture = load("in.ppm");
  // Blurs and then sharpens one bitmap in place. The second job is a copy of the first with
  // another letter, so it points at the same pixels and works on the blurred picture. The colours
  // are copied out before the bitmap and then the adapter go away.
  auto blurred = [&](int format) {
    pm_test::FakeAdapter screen(0, 0, PIXFMT_ARGB32, 0, format);
    BitmapHandle* b = pm_test::bitmap_of(picture);
    BitmapLock l;
    EXPECT_TRUE(bitmap_lock(b, 0, &l));
    FilterJob blur{l.pixels, 19, 13, l.modulo, l.format, l.bytes_per_pixel, nullptr, 0, 1, 1, FILTER_BLUR};
    FilterJob sharpen = blur;
    sharpen.filter = FILTER_SHARPEN;
    EXPECT_EQ(pix_filter(&blur), ERR_NONE);
    EXPECT_EQ(pix_filter(&sharpen), ERR_NONE);
    bitmap_unlock(&l);
    std::vector<uint32_t> v = pm_test::rgb_of(b, 19, 13);
    bitmap_free(b);
    return v;
  };
  std::vector<uint32_t> n32 = blurred(PIXFMT_ARGB32), n16 = blurred(PIXFMT_RGB565);
  // The 16-bit layouts have their own yardstick, since 5 or 6 bits per channel cannot give the
  // colours of the 32-bit ones. Within each group just the place of the channels differs, so the
  // colours must agree exactly.
  for (int f : {PIXFMT_BGRA32, PIXFMT_RGBA32, PIXFMT_ABGR32}) EXPECT_EQ(blurred(f), n32) << f;
  for (int f : {PIXFMT_BGR565, PIXFMT_RGB565_SWAPPED, PIXFMT_BGR565_SWAPPED}) EXPECT_EQ(blurred(f), n16) << f;
}

}  // namespace

namespace {

TEST(Filter, EverySimdLevelGivesTheSameBits) {
  // Odd widths exercise the tails of the 16- and 8-pixel steps.
  for (int w : {1, 7, 37, 203}) {
    const int h = 11;
    std::vector<uint32_t> picture(static_cast<size_t>(w) * h);
    uint32_t seed = 12345;
    for (auto& p : picture) p = (seed = seed * 1103515245 + 12345) >> 8;
    std::vector<uint32_t> results[3];
    for (int level = 0; level < 3; level++) {
      // The call returns the limit that was in force, and the loop puts it back, since the setting
      // outlives the test. The filter is checked with EXPECT because a failing ASSERT would leave
      // the function before that.
      int before = pixel_simd_limit(level);
      results[level] = picture;
      FilterJob j{results[level].data(), w, h, w, PIXFMT_ARGB32, 4, nullptr, 0, 2, 1.3, FILTER_BLUR};
      EXPECT_EQ(pix_filter(&j), ERR_NONE);
      pixel_simd_limit(before);
    }
    EXPECT_EQ(results[1], results[0]) << w;
    EXPECT_EQ(results[2], results[0]) << w;
  }
}

}  // namespace
