// Mirrors and quarter turns of a picture with its mask and alpha plane
// against ImageMagick's -flip, -flop and -rotate on fixtures it made (odd
// sizes, masks as PBM, alpha planes as PGM), and the turns' algebra.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "base/affine_matrix.h"
#include "pixel/bitmap/bitmap_geometry.h"
#include "pixel/geometry/flip_rotate_kernels.h"
#include "pixel/kernels/pixel_rows.h"
#include "pixel/support/picture.h"
#include "pixel/support/pixel_files.h"

namespace {

using pm_test::Handles;
using pm_test::Picture;

// A turn by the given angle at unit scale, as the four linear entries without an offset.
// transformed() applies it through bitmap_transform, which writes to new handles and reports the
// new size, while flipped() mirrors the planes in place. Both read the result back as a Picture,
// so turns and mirrors can be compared with ImageMagick's output and with one another.
std::array<double, 4> turn(double degrees) {
  std::array<double, 4> m;
  make_scale_rotate_matrix(m.data(), 0, 0, 1, 1, 1, 1, degrees, nullptr);
  return m;
}

Picture transformed(const Picture& p, double degrees) {
  Handles src, out;
  make_handles(p, &src);
  int w = 0, h = 0;
  const auto m = turn(degrees);
  // EXPECT is needed here because ASSERT returns without a value and does not compile in a
  // function that returns a Picture.
  EXPECT_EQ(bitmap_transform(src.bitmap, src.mask, src.alpha, 0, 0, p.w, p.h, m.data(), 0, 0, &out.bitmap, &out.mask,
                             &out.alpha, &w, &h),
            ERR_NONE);
  return read_handles(out, w, h);
}

Picture flipped(const Picture& p, int horizontal) {
  Handles t;
  make_handles(p, &t);
  EXPECT_EQ(bitmap_flip(t.bitmap, t.mask, t.alpha, p.w, p.h, horizontal), ERR_NONE);
  // A mirror keeps the size, so the picture's own width and height are used to read it back.
  return read_handles(t, p.w, p.h);
}

class ImageMagickTurns : public pm_test::PixelFolderTest {
 protected:
  // The three planes of a picture as ImageMagick files: colours (PPM), a
  // mask (PBM, white = visible) and an alpha plane (PGM).
  void make_fixture(int w, int h) {
    // The files are the input of picture(), so this must run first. Fixed seeds make the fixtures
    // repeatable, and a different seed for each plane means that swapped planes would show.
    const std::string size = std::to_string(w) + "x" + std::to_string(h);
    convert("-seed 3 -size " + size + " plasma:fractal -depth 8 colour.ppm");
    convert("-seed 4 -size " + size + " plasma:fractal -colorspace gray -threshold 50% mask.pbm");
    convert("-seed 5 -size " + size + " plasma:fractal -colorspace gray -depth 8 alpha.pgm");
  }
  // The planes after ImageMagick applied the operation to each file.
  Picture picture(const std::string& op) {
    Picture p;
    const std::string names[3] = {"colour.ppm", "mask.pbm", "alpha.pgm"};
    pm_test::Pnm f[3];
    for (int i = 0; i < 3; i++) {
      // The extension selects the format ImageMagick writes, so each plane keeps the type that is
      // expected below.
      const std::string out = "out_" + std::to_string(i) + (i == 0 ? ".ppm" : i == 1 ? ".pbm" : ".pgm");
      convert(names[i] + (op.empty() ? "" : " " + op) + " " + out);
      f[i] = load(out);
    }
    // The size is read from the output, as a quarter turn makes 13 x 7 into 7 x 13.
    p.w = f[0].width, p.h = f[0].height;
    p.rgb = pm_test::ppm_words(f[0]);
    // PBM stores black as 1, while the mask has 1 for visible and the fixture has white as
    // visible, so each value is inverted.
    for (uint8_t black : f[1].data) p.mask.push_back(static_cast<uint8_t>(!black));
    p.alpha = f[2].data;
    return p;
  }
};

TEST_F(ImageMagickTurns, FlipsAndQuarterTurnsMatch) {
  // Neither width is a multiple of 8, so the mask rows end inside a byte: 13 pixels leave 3
  // padding bits and 37 leave 3 as well.
  for (const auto& [w, h] : {std::pair{13, 7}, std::pair{37, 35}}) {
    make_fixture(w, h);
    const Picture source = picture("");
    ASSERT_EQ(source.w, w);
    EXPECT_EQ(flipped(source, 0), picture("-flip")) << w << "x" << h;
    EXPECT_EQ(flipped(source, 1), picture("-flop")) << w << "x" << h;
    // ImageMagick turns clockwise; the matrices' 90 degrees turn counter-clockwise.
    const Picture clockwise = picture("-rotate 90"), counter = picture("-rotate 270"), half = picture("-rotate 180");
    // 270 degrees counter-clockwise is 90 clockwise, and so is -90; both spellings of each turn
    // have to give the same picture.
    EXPECT_EQ(transformed(source, 270), clockwise) << w << "x" << h;
    EXPECT_EQ(transformed(source, -90), clockwise) << w << "x" << h;
    EXPECT_EQ(transformed(source, 90), counter) << w << "x" << h;
    EXPECT_EQ(transformed(source, -270), counter) << w << "x" << h;
    EXPECT_EQ(transformed(source, 180), half) << w << "x" << h;
    EXPECT_EQ(transformed(source, -180), half) << w << "x" << h;
    EXPECT_EQ(transformed(source, 360), source) << w << "x" << h;
  }
}

// These identities hold even if every turn went the wrong way round; the direction is pinned by
// the ImageMagick comparison.
TEST(QuarterTurns, FourTurnsAndOppositeTurnsGiveThePictureBack) {
  const Picture p = pm_test::numbered_picture(9, 4, true, true);
  for (double degrees : {90.0, 270.0, -90.0}) {
    Picture q = p;
    // The size alternates between 4 x 9 and 9 x 4, so both shapes are turned.
    for (int i = 0; i < 4; i++) q = transformed(q, degrees);
    EXPECT_EQ(q, p) << degrees;
  }
  EXPECT_EQ(transformed(transformed(p, 90), 270), p);
  EXPECT_EQ(transformed(transformed(p, -90), 90), p);
}

// A quarter turn fills its box completely, leaving no uncovered pixel that a new mask would have
// to mark.
TEST(QuarterTurns, TurnOfAPictureWithoutMaskMakesNone) {
  Handles src, out;
  make_handles(pm_test::numbered_picture(30, 10, false, false), &src);
  int w = 0, h = 0;
  const auto m = turn(90);
  ASSERT_EQ(bitmap_transform(src.bitmap, nullptr, nullptr, 0, 0, 30, 10, m.data(), 1, 0, &out.bitmap, &out.mask,
                             &out.alpha, &w, &h),
            ERR_NONE);
  EXPECT_EQ(w, 10);
  EXPECT_EQ(h, 30);
  EXPECT_EQ(out.mask, nullptr);
  EXPECT_EQ(out.alpha, nullptr);
}

TEST(QuarterTurns, HalfTurnIsBothFlipsWithMaskAndAlpha) {
  const Picture p = pm_test::numbered_picture(11, 6, true, true);
  // Either way, pixel (0, 0) of the 11 x 6 picture ends at (10, 5).
  EXPECT_EQ(transformed(p, 180), flipped(flipped(p, 1), 0));
}

TEST(FlipKernel, MirroredMaskRowKeepsItsPaddingBits) {
  // A 13-pixel mask row of two bytes: bits 13-15 are padding and stay.
  for (uint8_t padding : {0x00, 0x07}) {
    uint8_t mask[2] = {0b10110010, static_cast<uint8_t>(0b01100000 | padding)};
    uint8_t scratch[2];
    // The zeroed job has no pixels and no alpha plane, so only the mask row is mirrored.
    FlipJob job{};
    job.width = 13, job.height = 1;
    job.mask = mask, job.mask_modulo = 2;
    job.horizontal = 1;
    job.scratch = scratch;
    pix_flip(job);
    // Bits 0..12 were 1011001001100; reversed 0011001001101.
    EXPECT_EQ(mask[0], 0b00110010) << int(padding);
    // Padding of all zeros and of all ones is tried, as either value alone would miss a kernel
    // that always clears or always sets those bits.
    EXPECT_EQ(mask[1], static_cast<uint8_t>(0b01101000 | padding)) << int(padding);
  }
}

// With three rows, 0 and 2 change places and row 1 has no partner.
TEST(FlipKernel, OddHeightLeavesTheMiddleRow) {
  uint32_t px[3] = {1, 2, 3};
  uint8_t alpha[3 * 4] = {10, 0, 0, 0, 20, 0, 0, 0, 30, 0, 0, 0};
  FlipJob job{};
  // The pixel modulo counts pixels, so 1 steps over one 4-byte word, while the alpha modulo of 4
  // counts bytes and leaves 3 unused bytes in each row.
  job.pixels = px, job.width = 1, job.height = 3, job.modulo = 1, job.bytes_per_pixel = 4;
  job.alpha = alpha, job.alpha_modulo = 4;
  pix_flip(job);
  EXPECT_EQ(px[0], 3u);
  EXPECT_EQ(px[1], 2u);
  EXPECT_EQ(px[2], 1u);
  EXPECT_EQ(alpha[0], 30);
  EXPECT_EQ(alpha[4], 20);
  EXPECT_EQ(alpha[8], 10);
}

}  // namespace
