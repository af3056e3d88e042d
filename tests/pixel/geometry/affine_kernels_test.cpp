// The affine kernel on raw buffers: the identity, a destination one column
// wider, a fully masked neighbourhood, a singular matrix, then turns, scales
// and shears with masks and alpha planes against the Python reference.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "base/affine_matrix.h"
#include "pixel/geometry/affine_kernels.h"
#include "pixel/kernels/pixel_format.h"
#include "pixel/kernels/pixel_rows.h"
#include "pixel/support/geometry_reference.h"

namespace {

// One affine job, its source planes and the prior contents of its destination. run() lays the
// planes out in raw buffers, calls the kernel and flattens the result; line() writes the same
// inputs as text for the reference. The tests with hand-worked answers start from numbered() and
// change fields before run(), while the reference test builds its cases with boxed() and compares
// run() with the answer to line(). A field that changes the kernel's result must therefore reach
// both methods.
struct AffineCase {
  int format, W, H, dw, dh, smooth;
  bool mask, alpha;
  double m[6];
  std::vector<uint32_t> pixels;
  std::vector<uint8_t> mask_bits, alpha_bytes;
  uint32_t fill = 0;  // what the destination pixels hold before
  uint8_t mask_fill = 0;

  // The source mask starts at bit 3, so its first pixel is not on a byte boundary; the job has to
  // be given the same start bit as the planes.
  static constexpr int kPad = 2, kStartBit = 3;

  // The result always has a plane that can mark uncovered pixels: with neither source plane a
  // destination mask is added, and with alpha alone the alpha plane serves.
  bool dst_mask() const { return mask || !alpha; }

  std::vector<int64_t> run() const {
    const int bpp = pixel_format_bytes(format);
    pm_test::RawPlanes src(W, H, bpp, kPad, kStartBit), dst(dw, dh, bpp, kPad, 0, mask_fill);
    src.put(pixels, mask ? &mask_bits : nullptr, alpha ? &alpha_bytes : nullptr);
    // Known contents before the call make a pixel the kernel skipped distinguishable from one it
    // wrote.
    dst.fill_pixels(fill);
    std::fill(dst.alpha.begin(), dst.alpha.end(), 0);
    AffineJob j{};
    j.src = src.px.data();
    j.dst = dst.px.data();
    j.src_mask = mask ? src.mask.data() : nullptr;
    j.src_mask_start_bit = kStartBit;
    j.dst_mask = dst_mask() ? dst.mask.data() : nullptr;
    j.src_alpha = alpha ? src.alpha.data() : nullptr;
    j.dst_alpha = alpha ? dst.alpha.data() : nullptr;
    j.src_w = W, j.src_h = H, j.dst_w = dw, j.dst_h = dh;
    j.src_modulo = src.modulo, j.dst_modulo = dst.modulo;
    j.src_mask_modulo = src.mask_modulo, j.dst_mask_modulo = dst.mask_modulo;
    // The alpha rows reuse the modulo of the pixel rows, so both planes must be laid out with the
    // same step.
    j.src_alpha_modulo = src.modulo, j.dst_alpha_modulo = dst.modulo;
    // m is a member array here, so sizeof covers all six doubles; on a pointer parameter it would
    // not.
    std::memcpy(j.m, m, sizeof m);
    j.smooth = smooth;
    j.format = format;
    j.bytes_per_pixel = bpp;
    pix_affine_transform(j);
    // The values come back as dw * dh pixels, then the mask bits if there is a destination mask,
    // then the alpha bytes if there are any. The tests index into this order.
    return dst.values(dst_mask(), alpha);
  }

  // The planes are added only when their flags are set, and the flags come earlier in the line so
  // that a reader knows what follows. The prior contents are not sent, so reference cases keep
  // fill and mask_fill at 0.
  pm_test::CaseLine line() const {
    pm_test::CaseLine l("affine");
    l.num(format).num(W).num(H).num(dw).num(dh).num(smooth).num(mask).num(alpha);
    for (double v : m) l.real(v);
    l.add(pixels);
    if (mask) l.add(mask_bits);
    if (alpha) l.add(alpha_bytes);
    return l;
  }
};

// Pixel i is 0x010203 * (i + 1), so pixel 0 is 0x010203 and pixel 7 is 0x081018. At the sizes used
// here no channel carries into the next, and every pixel differs from the others and from 0.
AffineCase numbered(int W, int H, int dw, int dh, int smooth) {
  AffineCase c{PIXFMT_ARGB32, W, H, dw, dh, smooth, false, false, {1, 0, 0, 1, 0, 0}, {}, {}, {}};
  for (int i = 0; i < W * H; i++) c.pixels.push_back(0x010203u * static_cast<uint32_t>(i + 1));
  return c;
}

// n must not exceed the size of v, since the end iterator is not checked.
std::vector<int64_t> first(const std::vector<int64_t>& v, size_t n) { return {v.begin(), v.begin() + n}; }

TEST(AffineKernel, IdentityCopiesThePictureAndSetsEveryMaskBit) {
  for (int smooth : {0, 1}) {
    AffineCase c = numbered(5, 3, 5, 3, smooth);
    const std::vector<int64_t> out = c.run();
    EXPECT_EQ(first(out, 15), std::vector<int64_t>(c.pixels.begin(), c.pixels.end())) << smooth;
    EXPECT_EQ(std::vector<int64_t>(out.begin() + 15, out.end()), std::vector<int64_t>(15, 1)) << smooth;
  }
}

// Destination column 4 maps to source x = 4, one past the last column, and is clamped to column 3.
// In row 1, out[9] must equal pixels[7].
TEST(AffineKernel, OneColumnWiderDestinationRepeatsTheLastColumn) {
  AffineCase c = numbered(4, 2, 5, 2, 0);
  const std::vector<int64_t> out = c.run();
  for (int y = 0; y < 2; y++) {
    for (int x = 0; x < 4; x++) EXPECT_EQ(out[y * 5 + x], c.pixels[y * 4 + x]);
    EXPECT_EQ(out[y * 5 + 4], c.pixels[y * 4 + 3]) << "row " << y;
  }
}

TEST(AffineKernel, FullyMaskedNeighbourhoodLeavesThePixelAndClearsItsBit) {
  AffineCase c = numbered(4, 4, 4, 4, 1);
  c.mask = true;
  c.mask_bits.assign(16, 1);
  for (int y : {1, 2})
    for (int x : {1, 2}) c.mask_bits[y * 4 + x] = 0;  // the 2x2 block read for destination (1, 1)
  c.fill = 0xCAFE;
  // Every mask bit starts set, so a 0 afterwards proves that the kernel cleared it.
  c.mask_fill = 0xFF;
  const std::vector<int64_t> out = c.run();
  EXPECT_EQ(out[1 * 4 + 1], 0xCAFE) << "not written";
  EXPECT_EQ(out[16 + 1 * 4 + 1], 0) << "bit cleared";
  // (2, 1) reads (2, 1), (3, 1), (2, 2), (3, 2): two visible, the rest take the first visible's colour.
  EXPECT_EQ(out[1 * 4 + 2], c.pixels[1 * 4 + 3]);
}

TEST(AffineKernel, SingularMatrixWritesNothing) {
  AffineCase c = numbered(3, 3, 6, 6, 1);
  // The determinant is 1 * 1 - 1 * 1 = 0, so there is no inverse to map destination pixels back to
  // the source.
  const double flat[6] = {1, 1, 1, 1, 0, 0};
  std::memcpy(c.m, flat, sizeof flat);
  c.fill = 0x77;
  c.mask_fill = 0x00;
  const std::vector<int64_t> out = c.run();
  EXPECT_EQ(first(out, 36), std::vector<int64_t>(36, 0x77));
  EXPECT_EQ(std::vector<int64_t>(out.begin() + 36, out.end()), std::vector<int64_t>(36, 0));
}

class AffineReference : public pm_test::GeometryReferenceTest {};

// A matrix with its box moved to the origin and the destination size of the box.
AffineCase boxed(int format, int W, int H, const double m4[4], int smooth, bool mask, bool alpha) {
  double ew, eh, mx, my;
  transform_box_extent(m4, W, H, &ew, &eh, &mx, &my);
  // The extent is cut to whole pixels, so 17.5 gives 17 columns, and max() keeps at least one row
  // and column. The offsets -mx and -my bring the box's smallest corner to (0, 0).
  AffineCase c{format, W, H, std::max(1, int(ew)), std::max(1, int(eh)), smooth, mask, alpha,
               {m4[0], m4[1], m4[2], m4[3], -mx, -my}, {}, {}, {}};
  return c;
}

TEST_F(AffineReference, TurnsScalesAndShearsAgree) {
  std::vector<std::array<double, 4>> matrices;
  for (double angle : {30.0, 45.0, 90.0, 135.0, 200.0, -60.0, 333.0}) {
    std::array<double, 4> m;
    // The 90-degree entry is given 1.5 where the others have 1, so it is not a plain quarter turn.
    make_scale_rotate_matrix(m.data(), 0, 0, 1, 1, angle == 90.0 ? 1.5 : 1, 1, angle, nullptr);
    matrices.push_back(m);
  }
  matrices.push_back({2.5, 0, 0, 0.75});     // a plain scale
  matrices.push_back({1, 0.4, -0.3, 1});     // shears
  matrices.push_back({-1, 0, 0.5, 1.25});    // a flip with a shear
  matrices.push_back({0.6, 0, 0, -1.7});     // an upside-down scale
  // The fixed seed gives the same cases on each run. Adding a case in the middle shifts the random
  // numbers of those after it.
  std::mt19937 rng(42);
  std::vector<AffineCase> cases;
  for (int format : {PIXFMT_RGB565, PIXFMT_ARGB32, PIXFMT_BGRA32})
    for (const auto& m : matrices)
      for (int smooth : {0, 1})
        for (int planes = 0; planes < 4; planes++) {
          // Bit 0 of planes selects the mask and bit 1 the alpha plane, so 0 to 3 cover none,
          // mask, alpha and both.
          AffineCase c = boxed(format, 7, 5, m.data(), smooth, planes & 1, planes & 2);
          const uint32_t limit = format == PIXFMT_RGB565 ? 0xFFFF : 0xFFFFFF;  // colour pixels carry no alpha
          for (int i = 0; i < c.W * c.H; i++) {
            c.pixels.push_back(rng() & limit);
            // About three pixels in four are visible. All three lists are filled even when a plane
            // is unused; run() and line() look at the flags.
            c.mask_bits.push_back((rng() % 4) != 0);
            c.alpha_bytes.push_back(rng() & 255);
          }
          cases.push_back(c);
        }
  std::vector<pm_test::CaseLine> lines;
  for (const AffineCase& c : cases) lines.push_back(c.line());
  // The whole batch goes to the reference in one call, and answer i belongs to case i.
  const auto want = reference_of(lines);
  for (size_t i = 0; i < cases.size(); i++) {
    const AffineCase& c = cases[i];
    EXPECT_EQ(c.run(), want[i]) << "case " << i << ": format " << c.format << " m " << c.m[0] << " " << c.m[1] << " "
                                << c.m[2] << " " << c.m[3] << " smooth " << c.smooth << " mask " << c.mask
                                << " alpha " << c.alpha;
  }
}

}  // namespace
