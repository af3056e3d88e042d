// The nearest and bilinear scalers on raw buffers: the fixed steps of their
// rules, then pictures in 16- and 32-bit formats with masks and alpha planes
// against the Python reference of the same arithmetic.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "pixel/kernels/pixel_format.h"
#include "pixel/kernels/pixel_rows.h"
#include "pixel/geometry/scale_kernels.h"
#include "pixel/support/geometry_reference.h"

namespace {

// A source picture in raw buffers with padded rows and a mask whose
// rectangle starts at a bit other than 0, and what a scale of it gives.
struct ScaleCase {
  int format, sw, sh, dw, dh, smooth;
  bool mask, alpha;
  std::vector<uint32_t> pixels;  // sw * sh values of the format
  std::vector<uint8_t> mask_bits, alpha_bytes;

  static constexpr int kPad = 3, kStartBit = 5;

  // Destination pixels, then mask bits, then alpha bytes, as the reference lists them.
  std::vector<int64_t> run() const {
    const int bpp = pixel_format_bytes(format);
    pm_test::RawPlanes src(sw, sh, bpp, kPad, kStartBit, 0xA5), dst(dw, dh, bpp, kPad, 0, 0xEE);
    src.put(pixels, mask ? &mask_bits : nullptr, alpha ? &alpha_bytes : nullptr);
    ScaleTables tables{};
    EXPECT_EQ(grow_scale_tables(&tables, dw, dh), ERR_NONE);
    ScaleJob job{};
    job.src = src.px.data();
    job.dst = dst.px.data();
    job.src_mask = mask ? src.mask.data() : nullptr;
    job.dst_mask = mask ? dst.mask.data() : nullptr;
    job.src_alpha = alpha ? src.alpha.data() : nullptr;
    job.dst_alpha = alpha ? dst.alpha.data() : nullptr;
    job.mask_start_bit = kStartBit;
    job.src_w = sw, job.src_h = sh, job.dst_w = dw, job.dst_h = dh;
    job.src_modulo = src.modulo, job.dst_modulo = dst.modulo;
    job.src_mask_modulo = src.mask_modulo, job.dst_mask_modulo = dst.mask_modulo;
    job.src_alpha_modulo = src.modulo, job.dst_alpha_modulo = dst.modulo;
    job.smooth = smooth;
    job.format = format;
    job.bytes_per_pixel = bpp;
    job.tables = &tables;
    pix_scale(job);
    scale_tables_free(&tables);
    return dst.values(mask, alpha);
  }

  pm_test::CaseLine line() const {
    pm_test::CaseLine l("scale");
    l.num(format).num(sw).num(sh).num(dw).num(dh).num(smooth).num(mask).num(alpha).add(pixels);
    if (mask) l.add(mask_bits);
    if (alpha) l.add(alpha_bytes);
    return l;
  }
};

ScaleCase plain_row(std::vector<uint32_t> pixels, int dw, int smooth) {
  ScaleCase c{PIXFMT_ARGB32, static_cast<int>(pixels.size()), 1, dw, 1, smooth, false, false, pixels, {}, {}};
  return c;
}

TEST(ScaleKernels, NearestTwoToFiveReadsColumnsZeroZeroZeroOneOne) {
  EXPECT_EQ(plain_row({0xA, 0xB}, 5, 0).run(), (std::vector<int64_t>{0xA, 0xA, 0xA, 0xB, 0xB}));
}

TEST(ScaleKernels, BilinearRowOfZeroAnd255ToFour) {
  // sx = 16384: fractions 0, 1/4, 1/2, 3/4 of the way, rounded down.
  EXPECT_EQ(plain_row({0x000000, 0x0000FF}, 4, 1).run(), (std::vector<int64_t>{0, 63, 127, 191}));
  ScaleCase planes = plain_row({0, 0}, 4, 1);
  planes.alpha = true;
  planes.alpha_bytes = {0, 255};
  const std::vector<int64_t> out = planes.run();
  EXPECT_EQ(std::vector<int64_t>(out.begin() + 4, out.end()), (std::vector<int64_t>{0, 63, 127, 191}));
}

TEST(ScaleKernels, OnePixelWideSourceRepeatsItsColumn) {
  // The rows still mix (row step 2/3), but every column of a row is the same.
  ScaleCase c{PIXFMT_ARGB32, 1, 3, 4, 3, 1, false, false, {0x102030, 0x405060, 0x708090}, {}, {}};
  const std::vector<int64_t> out = c.run();
  EXPECT_EQ(out[0], 0x102030);
  for (int y = 0; y < 3; y++)
    for (int x = 1; x < 4; x++) EXPECT_EQ(out[y * 4 + x], out[y * 4]) << x << ", " << y;
}

TEST(ScaleKernels, SmoothScaleOfMaskAndAlphaTakesTheAlphaAsTheMask) {
  // The mask says where the picture is; an alpha mixed across its edge would
  // disagree with it, so both are taken at the whole position.
  ScaleCase c{PIXFMT_ARGB32, 2, 1, 4, 1, 1, true, true, {0, 0}, {1, 0}, {0, 255}};
  const std::vector<int64_t> out = c.run();
  EXPECT_EQ(std::vector<int64_t>(out.begin() + 4, out.begin() + 8), (std::vector<int64_t>{1, 1, 1, 1}));
  EXPECT_EQ(std::vector<int64_t>(out.begin() + 8, out.end()), (std::vector<int64_t>{0, 0, 0, 0}));
}

TEST(ScaleKernels, TablesGrowAndNeverShrink) {
  ScaleTables t{};
  ASSERT_EQ(grow_scale_tables(&t, 10, 4), ERR_NONE);
  int32_t* cols = t.col_index;
  ASSERT_EQ(grow_scale_tables(&t, 6, 3), ERR_NONE);
  EXPECT_EQ(t.col_index, cols);
  EXPECT_EQ(t.width_capacity, 10);
  ASSERT_EQ(grow_scale_tables(&t, 11, 4), ERR_NONE);
  EXPECT_EQ(t.width_capacity, 11);
  EXPECT_EQ(t.height_capacity, 4);
  scale_tables_free(&t);
}

class ScaleReference : public pm_test::GeometryReferenceTest {};

TEST_F(ScaleReference, FormatsSizesAndPlanesAgree) {
  std::mt19937 rng(17);
  const struct {
    int sw, sh, dw, dh;
  } sizes[] = {{7, 5, 13, 9}, {13, 9, 5, 4}, {1, 6, 4, 3}, {9, 1, 3, 7}, {6, 6, 6, 6}, {3, 2, 11, 10}};
  std::vector<ScaleCase> cases;
  for (int format : {PIXFMT_RGB565, PIXFMT_BGR555_SWAPPED, PIXFMT_ARGB32, PIXFMT_RGBA32, PIXFMT_ABGR32})
    for (const auto& s : sizes)
      for (int smooth : {0, 1})
        for (int planes = 0; planes < 4; planes++) {
          ScaleCase c{format, s.sw, s.sh, s.dw, s.dh, smooth, (planes & 1) != 0, (planes & 2) != 0, {}, {}, {}};
          const uint32_t limit = pixel_format_bytes(format) == 2 ? 0xFFFF : 0xFFFFFFFF;
          for (int i = 0; i < s.sw * s.sh; i++) {
            c.pixels.push_back(rng() & limit);
            c.mask_bits.push_back(rng() & 1);
            c.alpha_bytes.push_back(rng() & 255);
          }
          cases.push_back(c);
        }
  std::vector<pm_test::CaseLine> lines;
  for (const ScaleCase& c : cases) lines.push_back(c.line());
  const auto want = reference_of(lines);
  for (size_t i = 0; i < cases.size(); i++) {
    const ScaleCase& c = cases[i];
    EXPECT_EQ(c.run(), want[i]) << "format " << c.format << " " << c.sw << "x" << c.sh << " to " << c.dw << "x"
                                << c.dh << " smooth " << c.smooth << " mask " << c.mask << " alpha " << c.alpha;
  }
}

}  // namespace
