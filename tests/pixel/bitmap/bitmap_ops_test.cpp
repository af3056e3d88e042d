// Handle-level drawing on heap bitmaps: blits with clipping, fills through
// masks, mask and alpha-plane operations, the coverage blit, tiling, and the
// invert kernel against ImageMagick's -negate.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/mem.h"
#include "pixel/bitmap/bitmap_blit.h"
#include "pixel/bitmap/bitmap_handle.h"
#include "pixel/bitmap/bitmap_pixels.h"
#include "pixel/bitmap/bitmap_planes.h"
#include "pixel/kernels/pixel_format.h"
#include "pixel/kernels/pixel_format_kernels.h"
#include "pixel/support/fake_adapter.h"
#include "pixel/support/pixel_files.h"

namespace {

// A heap colour bitmap whose pixel (x, y) holds 0x00YYXX00 + seed.
BitmapHandle* numbered(int w, int h, uint32_t seed = 0) {
  BitmapHandle* b = bitmap_new(w, h, 0, nullptr);
  // Each pixel's value spells out its own coordinates, so a test that reads a copied pixel can
  // tell which source pixel landed there: with seed 0, pixel (2, 1) holds 0x00010200. A non-zero
  // seed also makes pixel (0, 0) differ from a cleared bitmap. The caller frees the result with
  // bitmap_free.
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) bitmap_write_pixel(b, x, y, (uint32_t(y) << 16 | uint32_t(x) << 8) + seed, 0);
  return b;
}

// Reads the raw byte through a read-only lock. A plane has one byte per pixel, so modulo serves
// directly as the distance in bytes between rows. The value is copied out before the unlock
// because l.pixels is only used while the lock is held.
uint8_t plane_byte(const BitmapHandle* p, int x, int y) {
  BitmapLock l;
  bitmap_lock(p, BMLOCK_READ_ONLY, &l);
  uint8_t v = static_cast<uint8_t*>(l.pixels)[static_cast<size_t>(y) * l.modulo + x];
  bitmap_unlock(&l);
  return v;
}

// Each case names one pixel that must arrive and the number of pixels that may change. For the
// negative destination, a 6 x 5 copy placed at (-2, -1) loses two columns and one row, so 4 x 4 =
// 16 pixels remain and source pixel (2, 1) lands at (0, 0).
TEST(BitmapBlit, CopiesClipToBothBitmaps) {
  BitmapHandle* src = numbered(6, 5);
  struct Case {
    const char* what;
    int sx, sy, dx, dy, w, h;
    int first_x, first_y;  // destination of source (0, 0) of the copied part...
    int from_x, from_y;    // ...and the source pixel that lands there
    int count;             // pixels written
  } cases[] = {
      {"inside", 1, 1, 2, 2, 3, 2, 2, 2, 1, 1, 6},
      {"negative destination moves the source", 0, 0, -2, -1, 6, 5, 0, 0, 2, 1, 16},
      {"negative source moves the destination", -1, 0, 0, 0, 3, 1, 1, 0, 0, 0, 2},
      {"past the right and bottom edges", 4, 3, 5, 6, 10, 10, 5, 6, 4, 3, 4},
      {"entirely outside", 0, 0, 9, 9, 3, 3, -1, -1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    BitmapHandle* dst = bitmap_new(7, 8, 0, nullptr);
    // White is a value numbered() does not produce for a 6 x 5 source, so a pixel that is no
    // longer white was written. A black background would hide the copy of source pixel (0, 0),
    // whose value is 0.
    bitmap_fill_rect(dst, 0, 0, 7, 8, 0x00FFFFFF);
    bitmap_blit(src, c.sx, c.sy, dst, c.dx, c.dy, c.w, c.h);
    int written = 0;
    for (int y = 0; y < 8; y++)
      for (int x = 0; x < 7; x++) written += bitmap_read_pixel(dst, x, y, 0) != 0x00FFFFFF;
    EXPECT_EQ(written, c.count) << c.what;
    // A first_x of -1 marks the case where nothing survives clipping; the count of 0 is its whole
    // check.
    if (c.first_x >= 0) {
      EXPECT_EQ(bitmap_read_pixel(dst, c.first_x, c.first_y, 0), uint32_t(c.from_y) << 16 | uint32_t(c.from_x) << 8)
          << c.what;
    }
    bitmap_free(dst);
  }
  bitmap_free(src);
}

TEST(BitmapBlit, MaskedAndAlphaCopies) {
  // Seed 1 keeps pixel (0, 0) non-zero, so a copy that leaked through the clear mask row 0 would
  // show at every x.
  BitmapHandle* src = numbered(8, 2, 1);
  BitmapHandle* dst = bitmap_new(8, 2, 0, nullptr);
  BitmapHandle* mask = mask_new(src, 8, 2, 1, nullptr, 0);
  // The leftmost pixel is the highest bit, so this byte sets x 0, 2, 3 and 7. Eight pixels use
  // only the first byte; the second fills the row up to the stride of 2 passed below.
  const uint8_t bits[2] = {0b10110001, 0};
  // With no source mask, the bits come from the byte array. Only row 1 is written, and row 0 stays
  // clear as the contrast for the checks.
  mask_copy_rect(nullptr, 0, 0, mask, 0, 1, 8, 1, MASKVANILLACOPY, bits, 2);
  bitmap_blit_masked(src, 0, 0, dst, 0, 0, 8, 2, mask);
  for (int x = 0; x < 8; x++) {
    EXPECT_EQ(bitmap_read_pixel(dst, x, 0, 0), 0u) << "row 0 of the mask is clear";
    bool on = (bits[0] >> (7 - x)) & 1;
    EXPECT_EQ(bitmap_read_pixel(dst, x, 1, 0), on ? (1u << 16 | uint32_t(x) << 8) + 1 : 0u) << x;
  }
  BitmapHandle* alpha = alpha_plane_new(8, 2, 1, nullptr, 0);
  alpha_fill_rect(alpha, 0, 0, 4, 2, 255);
  // The plane now holds 255 in columns 0 to 3, 128 in columns 4 and 5, and the initial 0 in
  // columns 6 and 7. The blends below read one column from each band.
  alpha_fill_rect(alpha, 4, 0, 2, 2, 128);
  BitmapHandle* white = bitmap_new(8, 2, 0, nullptr);
  bitmap_fill_rect(white, 0, 0, 8, 2, 0xFFFFFF);
  bitmap_fill_rect(dst, 0, 0, 8, 2, 0);
  bitmap_alpha_blit(white, 0, 0, dst, 0, 0, 8, 2, alpha);
  EXPECT_EQ(bitmap_read_pixel(dst, 3, 1, 0), 0xFFFFFFu);
  // White at alpha 128 over black gives 127 here but 128 in the mode 2 check below. The two paths
  // round differently, so the constants are not interchangeable.
  EXPECT_EQ(bitmap_read_pixel(dst, 4, 1, 0), 0x7F7F7Fu);
  EXPECT_EQ(bitmap_read_pixel(dst, 6, 1, 0), 0u);
  // Mode 2 blends by the destination's own alpha plane.
  BitmapHandle* dst_alpha = alpha_plane_new(8, 2, 1, nullptr, 0);
  // A fully opaque destination plane makes mode 2 a plain mix of white and black by the source
  // alpha.
  alpha_fill_rect(dst_alpha, 0, 0, 8, 2, 255);
  bitmap_fill_rect(dst, 0, 0, 8, 2, 0);
  bitmap_alpha_blit_sw(white, 0, 0, dst, 0, 0, 8, 2, alpha, dst_alpha, 2);
  EXPECT_EQ(bitmap_read_pixel(dst, 4, 0, 0), 0x808080u);
  // Mode 1 copies wherever the alpha is non-zero.
  bitmap_fill_rect(dst, 0, 0, 8, 2, 0);
  // No destination alpha plane is passed for this mode. Column 5 has alpha 128 yet must come out
  // fully white, and column 7 has alpha 0 and must stay black.
  bitmap_alpha_blit_sw(white, 0, 0, dst, 0, 0, 8, 2, alpha, nullptr, 1);
  EXPECT_EQ(bitmap_read_pixel(dst, 5, 0, 0), 0xFFFFFFu);
  EXPECT_EQ(bitmap_read_pixel(dst, 7, 0, 0), 0u);
  // Colour bitmaps go back through bitmap_free, masks and alpha planes through plane_free.
  for (BitmapHandle* h : {src, dst, white}) bitmap_free(h);
  for (BitmapHandle* h : {mask, alpha, dst_alpha}) plane_free(h);
}

TEST(BitmapBlit, SixteenBitBitmaps) {
  // The adapter has to be in place before the bitmaps are created, since it is what makes them 16
  // bits deep in this test.
  pm_test::FakeAdapter screen(0, 0, PIXFMT_BGR565, 0, PIXFMT_BGR565);
  BitmapHandle* a = bitmap_new(5, 3, 0, nullptr);
  BitmapHandle* b = bitmap_new(5, 3, 0, nullptr);
  bitmap_fill_rect(a, 0, 0, 5, 3, 0xFF8040);
  bitmap_blit(a, 1, 1, b, 0, 0, 2, 2);
  // Five-bit red keeps only the top bits of 0xFF and reads back as 0xF8, because the low bits are
  // filled with zeros. 0x80 and 0x40 fit their fields exactly and survive.
  EXPECT_EQ(bitmap_read_pixel(b, 1, 1, 0), 0xF88040u);
  EXPECT_EQ(bitmap_read_pixel(b, 2, 1, 0), 0u);
  BitmapHandle* mask = mask_new(nullptr, 5, 3, 1, nullptr, 0);
  // Only the last pixel of the 5 x 3 mask is set, so the fill below may touch (4, 2) and must
  // leave its neighbour (3, 2) black.
  bitmap_write_pixel(mask, 4, 2, MASKVISIBLE, 1);
  bitmap_fill_through_mask(mask, 0, 0, b, 0, 0, 5, 3, 0x0000FF, nullptr, 0);
  EXPECT_EQ(bitmap_read_pixel(b, 4, 2, 0), 0x0000F8u);
  EXPECT_EQ(bitmap_read_pixel(b, 3, 2, 0), 0u);
  bitmap_draw_line(b, 0, 2, 2, 2, 0xFFFFFF);
  // White reads back as 0xF8FCF8 because green has six bits and red and blue have five.
  EXPECT_EQ(bitmap_read_pixel(b, 1, 2, 0), 0xF8FCF8u);
  plane_free(mask);
  bitmap_free(a);
  bitmap_free(b);
}

TEST(MaskOps, FillsCopiesAndConversions) {
  // Twelve pixels do not fill a whole number of bytes, so these operations also work on a partly
  // used byte. The steps build on one another, and changing one fill changes what the later checks
  // must expect.
  BitmapHandle* m = mask_new(nullptr, 12, 2, 1, nullptr, 0);
  mask_fill_rect(m, 2, 0, 6, 2, MASKVISIBLE);
  mask_fill_rect(m, 0, 0, 12, 2, MASKAND);
  EXPECT_EQ(bitmap_read_pixel(m, 2, 1, 1), 1u) << "AND with ones leaves the mask";
  EXPECT_EQ(bitmap_read_pixel(m, 1, 1, 1), 0u);
  // Row 0 had columns 2 to 7 set. Inverting columns 0 to 3 sets 0 and 1 and clears 2 and 3, which
  // leaves 0, 1 and 4 to 7.
  mask_fill_rect(m, 0, 0, 4, 1, MASKXOR);
  EXPECT_EQ(bitmap_read_pixel(m, 1, 0, 1), 1u) << "XOR inverts the rectangle";
  EXPECT_EQ(bitmap_read_pixel(m, 2, 0, 1), 0u);
  mask_fill_rect(m, 10, 1, 100, 100, MASKVISIBLE);  // clipped to the mask
  EXPECT_EQ(bitmap_read_pixel(m, 11, 1, 1), 1u);

  BitmapHandle* a = alpha_plane_new(12, 2, 1, nullptr, 0);
  mask_to_alpha(m, 0, 0, a, 0, 0, 12, 2, 200);
  EXPECT_EQ(plane_byte(a, 1, 0), 200);
  EXPECT_EQ(plane_byte(a, 2, 0), 0);
  // Row 1 becomes 255 throughout while row 0 keeps its 200s and 0s, so the conversion back to a
  // mask sees full, partial and zero alpha.
  alpha_fill_rect(a, 0, 1, 12, 1, 255);
  BitmapHandle* m2 = mask_new(nullptr, 12, 2, 1, nullptr, 0);
  // Only alpha 255 counts as visible, so m2 gets a clear row 0 and a full row 1.
  alpha_to_mask(a, 0, 0, m2, 0, 0, 12, 2, MASKVISIBLE);
  EXPECT_EQ(bitmap_read_pixel(m2, 1, 0, 1), 0u) << "200 is not 255";
  EXPECT_EQ(bitmap_read_pixel(m2, 5, 1, 1), 1u);
  // Writes 9 where the mask is set and leaves the other bytes as they were: (4, 0) changes from
  // 200 to 9, while (3, 0) keeps its 0.
  mask_set_alpha(m, 0, 0, a, 0, 0, 12, 2, 9);
  EXPECT_EQ(plane_byte(a, 4, 0), 9);
  EXPECT_EQ(plane_byte(a, 3, 0), 0) << "the mask bit is clear there";
  // Pixel (5, 1) is set in both masks, so XOR clears it.
  mask_copy_rect(m, 0, 0, m2, 0, 0, 12, 2, MASKXOR, nullptr, 0);
  EXPECT_EQ(bitmap_read_pixel(m2, 5, 1, 1), 0u);
  plane_free(m);
  plane_free(m2);
  plane_free(a);
}

TEST(AlphaOps, CopyScaledAndClipped) {
  BitmapHandle* a = alpha_plane_new(6, 3, 1, nullptr, 0);
  alpha_fill_rect(a, 0, 0, 6, 3, 200);
  // Scales all three rows in place: 200 * 128 / 255 is 100 in whole numbers.
  alpha_copy_scaled(a, a, 3, 128);
  EXPECT_EQ(plane_byte(a, 5, 2), 200 * 128 / 255) << "source and destination may be one plane";
  BitmapHandle* b = alpha_plane_new(6, 3, 1, nullptr, 0);
  // A scale of 255 leaves values unchanged, so the 100 from the step above arrives as it is. The
  // height of 2 keeps row 2 of b at its initial 0.
  alpha_copy_scaled(a, b, 2, 255);
  EXPECT_EQ(plane_byte(b, 0, 1), 200 * 128 / 255);
  EXPECT_EQ(plane_byte(b, 0, 2), 0) << "only height rows";
  // A negative destination start moves the source and shrinks the size.
  BitmapHandle* src = alpha_plane_new(4, 4, 1, nullptr, 0);
  // Column x holds 10 + x, so a byte found in the destination names the source column it came
  // from.
  for (int x = 0; x < 4; x++) alpha_fill_rect(src, x, 0, 1, 4, static_cast<uint8_t>(10 + x));
  BitmapHandle* dst = alpha_plane_new(4, 4, 1, nullptr, 0);
  // Starting at x -2 drops source columns 0 and 1, so 12 and 13 land in columns 0 and 1 and column
  // 2 is left alone. Starting at y 1 leaves row 0 untouched and cuts the fourth row off at the
  // bottom.
  alpha_copy_clipped(src, 0, 0, dst, -2, 1, 4, 4, 4, 4, 4, 4, ALPHA_COPY, 0);
  EXPECT_EQ(plane_byte(dst, 0, 1), 12);
  EXPECT_EQ(plane_byte(dst, 1, 3), 13);
  EXPECT_EQ(plane_byte(dst, 2, 1), 0);
  EXPECT_EQ(plane_byte(dst, 0, 0), 0);
  // From (3, 3) only one pixel lies inside the 4 x 4 plane. Its source byte is 10, which is
  // non-zero, so the fixed level 77 is written instead of the 10.
  alpha_copy_clipped(src, 0, 0, dst, 3, 3, 4, 4, 2, 2, 4, 4, ALPHA_LEVEL_NONZERO, 77);
  EXPECT_EQ(plane_byte(dst, 3, 3), 77);
  for (BitmapHandle* h : {a, b, src, dst}) plane_free(h);
}

TEST(AlphaBlendBlit, CoverageModesSourcesAndTheNullDiagnostic) {
  BitmapHandle* dst = bitmap_new(4, 2, 0, nullptr);
  BitmapHandle* cov = alpha_plane_new(4, 2, 1, nullptr, 0);
  // Coverage by column is 0, 255, 128, 0, the same in both rows.
  alpha_fill_rect(cov, 1, 0, 1, 2, 255);
  alpha_fill_rect(cov, 2, 0, 1, 2, 128);
  alpha_blend_blit(cov, 0, 0, dst, 0, 0, 4, 2, 0xFFFFFF, COVERAGE_BLEND, nullptr, 255, nullptr, 0, nullptr, nullptr, 0);
  EXPECT_EQ(bitmap_read_pixel(dst, 0, 0, 0), 0u);
  EXPECT_EQ(bitmap_read_pixel(dst, 1, 0, 0), 0xFFFFFFu);
  EXPECT_EQ(bitmap_read_pixel(dst, 2, 0, 0), 0x7F7F7Fu);
  // Mode 2 with a destination alpha plane, from a source bitmap's pixels.
  BitmapHandle* src = numbered(4, 2, 0x11);
  BitmapHandle* dst_alpha = alpha_plane_new(4, 2, 1, nullptr, 0);
  bitmap_fill_rect(dst, 0, 0, 4, 2, 0);
  // The colour argument is 0 and the pixels come from src, so 0x010111 at (1, 1) can only be that
  // source pixel: y 1, x 1 and the seed 0x11.
  alpha_blend_blit(cov, 0, 0, dst, 0, 0, 4, 2, 0, COVERAGE_ALPHA, dst_alpha, 255, nullptr, 0, src, nullptr, 0);
  EXPECT_EQ(bitmap_read_pixel(dst, 1, 1, 0), 0x010111u) << "the source pixel where the alpha was 0";
  // Over a destination alpha of 0, the plane takes on the coverage itself. Column 1 stays at 255
  // for the mode 3 step further down, which relies on it.
  EXPECT_EQ(plane_byte(dst_alpha, 1, 1), 255);
  EXPECT_EQ(plane_byte(dst_alpha, 2, 1), 128);
  // Mode 4 from bare coverage bytes of 0..64, clipped to the destination.
  const uint8_t bytes[8] = {64, 32, 0, 64, 64, 64, 64, 64};
  bitmap_fill_rect(dst, 0, 0, 4, 2, 0);
  // Starting at x -1 drops the first byte of each row. Row 0 then reads 32, 0, 64: half red is 255
  // * 32 / 64 = 127 or 0x7F, full red lands at x 2, and x 3 has no source column left.
  alpha_blend_blit_clipped(nullptr, 0, 0, dst, -1, 0, 4, 2, 4, 2, 4, 2, 0xFF0000, COVERAGE_BLEND64, nullptr, 255,
                           nullptr, 0, nullptr, bytes, 4);
  EXPECT_EQ(bitmap_read_pixel(dst, 0, 0, 0), 0x7F0000u) << "source column 1 (32 of 64) at x 0";
  EXPECT_EQ(bitmap_read_pixel(dst, 2, 0, 0), 0xFF0000u);
  EXPECT_EQ(bitmap_read_pixel(dst, 3, 0, 0), 0u);
  // 16-bit coverage words (mode 3).
  const uint16_t words[4] = {0, 255, 0, 0};
  bitmap_fill_rect(dst, 0, 0, 4, 2, 0);
  // Only column 1 has coverage, and dst_alpha is already 255 there from the mode 2 blit. The
  // expected 0xFE is 255 * 255 / 256 rounded down, so full coverage here does not copy the colour
  // exactly.
  alpha_blend_blit(nullptr, 0, 0, dst, 0, 0, 4, 1, 0x00FF00, COVERAGE_ALPHA16, dst_alpha, 255, words, 4, nullptr,
                   nullptr, 0);
  EXPECT_EQ(bitmap_read_pixel(dst, 1, 0, 0), 0x00FE00u) << "over an opaque destination: mix by 255";
  // Capture must start before the two calls. Each of them has to return after its message when the
  // destination is null, and the comparison fixes the text, the order and the line ends.
  testing::internal::CaptureStdout();
  alpha_blend_blit(cov, 0, 0, nullptr, 0, 0, 4, 2, 0, 0, nullptr, 255, nullptr, 0, nullptr, nullptr, 0);
  bitmap_draw_gradient(nullptr, 0, 0, 1, 1, nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "ERROR! BLTALPHACHANNEL() CALLED WITH DST=NULL!\nERROR! DRAWGRADIENT() CALLED WITH DST=NULL!\n");
  bitmap_free(dst);
  bitmap_free(src);
  plane_free(cov);
  plane_free(dst_alpha);
}

TEST(BitmapTile, OffsetsWrapIntoTheTile) {
  // A 16 x 3 tile whose pixel (x, y) is y * 16 + x, tiled over 40 x 7.
  const int tw = 16, th = 3, w = 40, h = 7;
  std::vector<uint32_t> tile(tw * th);
  // Every tile pixel has a different value, from 0 to 47, so a wrong row or column cannot pass by
  // chance.
  for (int i = 0; i < tw * th; i++) tile[i] = static_cast<uint32_t>(i);
  struct Case {
    int ox, oy, first_column, first_row;
  } cases[] = {{0, 0, 0, 0}, {-1, 0, 15, 0}, {-16, -3, 0, 0}, {17, 4, 1, 1}, {-33, -7, 15, 2}, {5, -1, 5, 2}};
  // The expected start is the offset wrapped to a non-negative remainder: -33 in a width of 16
  // gives 15, and -7 in a height of 3 gives 2. A plain C++ % would give negative results for
  // these.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.ox) + "," + std::to_string(c.oy));
    // The fill value is not in the tile, so a pixel that the tiling misses fails the comparison.
    std::vector<uint32_t> out(w * h, 0xFFFFFFFF);
    bitmap_tile(out.data(), 0, 0, w, h, tile.data(), c.ox, c.oy, tw, th, 1, tw);
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++)
        ASSERT_EQ(out[y * w + x], static_cast<uint32_t>(((c.first_row + y) % th) * tw + (c.first_column + x) % tw))
            << x << "," << y;
    // The same through bitmaps, with the rectangle hanging off the left and
    // top of the destination (the visible part keeps its phase).
    BitmapHandle* src = bitmap_new(tw, th, 0, nullptr);
    bitmap_write_argb(tile.data(), 0, 0, tw * 4, src, 0, 0, tw, th);
    BitmapHandle* dst = bitmap_new(w - 3, h - 2, 0, nullptr);
    // The rectangle hangs over by 3 columns and 2 rows, so exactly the whole 37 x 5 destination is
    // covered. Its pixel (0, 0) must equal out at (3, 2), which the loop above has already
    // checked.
    bitmap_tile(dst, -3, -2, w, h, src, c.ox, c.oy, tw, th, 0, 0);
    for (int y = 0; y < h - 2; y++)
      for (int x = 0; x < w - 3; x++)
        ASSERT_EQ(bitmap_read_pixel(dst, x, y, 0), out[(y + 2) * w + x + 3]) << "bitmap " << x << "," << y;
    bitmap_free(src);
    bitmap_free(dst);
  }
  // With a valid tile size, offset (3, 3) would write 3, 4, 19 and 20, so surviving 7s show that
  // nothing was drawn.
  std::vector<uint32_t> out(4, 7);
  bitmap_tile(out.data(), 0, 0, 2, 2, tile.data(), 3, 3, 0, 3, 1, tw);
  bitmap_tile(out.data(), 0, 0, 2, 2, tile.data(), 3, 3, 16, -1, 1, tw);
  EXPECT_EQ(out, (std::vector<uint32_t>{7, 7, 7, 7})) << "a tile size of 0 or less does nothing";
}

TEST(MaskPolygon, ThroughTheHandle) {
  BitmapHandle* m = mask_new(nullptr, 10, 10, 1, nullptr, 0);
  // Points are x, y pairs and the count passed is 4 points, not 8 numbers. The polygon's right and
  // bottom edges belong to it: (6, 5) is set, while (7, 5) and (2, 6) are just outside.
  const int pts[] = {2, 2, 6, 2, 6, 5, 2, 5};
  EXPECT_EQ(mask_fill_polygon(m, pts, 4, nullptr), ERR_NONE);
  EXPECT_EQ(bitmap_read_pixel(m, 2, 2, 1), 1u);
  EXPECT_EQ(bitmap_read_pixel(m, 6, 5, 1), 1u);
  EXPECT_EQ(bitmap_read_pixel(m, 7, 5, 1), 0u);
  EXPECT_EQ(bitmap_read_pixel(m, 2, 6, 1), 0u);
  plane_free(m);
}

class InvertMatchesImageMagick : public pm_test::PixelFolderTest {};

TEST_F(InvertMatchesImageMagick, NegateOfAPlasma) {
  // The fixed seed makes the picture repeatable, and the odd width of 61 leaves pixels over for a
  // kernel that works in even groups.
  convert("-seed 4 -size 61x37 plasma:red-blue -depth 8 in.ppm");
  convert("in.ppm -negate -depth 8 want.ppm");
  pm_test::Pnm in = load("in.ppm"), want = load("want.ppm");
  std::vector<uint32_t> px = pm_test::ppm_words(in);
  invert32(px.data() + 61, 61, 36, 61);  // rows 1.. of the picture, row 0 left alone
  std::vector<uint32_t> negated = pm_test::ppm_words(want), original = pm_test::ppm_words(in);
  for (int i = 0; i < 61; i++) ASSERT_EQ(px[i], original[i]);
  // The top byte is masked off because invert32 complements it as well, while the words built from
  // the PPM carry 0 there. The last check covers that byte by itself.
  for (size_t i = 61; i < px.size(); i++) ASSERT_EQ(px[i] & 0xFFFFFF, negated[i]) << i;
  EXPECT_EQ(px[61] >> 24, 0xFFu) << "the alpha byte is complemented too";
}

}  // namespace

// A filled new bitmap is written without clearing first: its whole block,
// row padding and the spare row included, must still hold the bytes of a
// cleared bitmap filled afterwards, even over reused dirty memory.
TEST(BitmapFill, NewFilledMatchesClearedThenFilled) {
  for (int w : {5, 8, 1})
    for (int h : {3, 1}) {
      SCOPED_TRACE("width " + std::to_string(w) + ", height " + std::to_string(h));
      BitmapHandle* dirty = bitmap_new(w, h, 0, nullptr);
      {
        BitmapLock l;
        ASSERT_TRUE(bitmap_lock(dirty, 0, &l));
        // Here modulo counts pixels, so it is multiplied by the pixel size to get bytes. The h + 1
        // rows take in the spare row, which the comparison at the end covers too.
        std::memset(l.pixels, 0xAB, size_t(l.modulo) * size_t(l.bytes_per_pixel) * size_t(h + 1));
        bitmap_unlock(&l);
      }
      bitmap_free(dirty);  // its block is the likeliest to come back next
      // The filled bitmap must be allocated before the expected one. Otherwise the cleared bitmap
      // would be the likelier one to get the dirty block, and the test would lose its point.
      BitmapHandle* filled = bitmap_new_filled(w, h, 0xFF123456);
      BitmapHandle* expected = bitmap_new(w, h, 0, nullptr);
      ASSERT_TRUE(filled && expected);
      bitmap_fill_rect(expected, 0, 0, w, h, 0xFF123456);
      BitmapLock a, b;
      ASSERT_TRUE(bitmap_lock(filled, BMLOCK_READ_ONLY, &a) && bitmap_lock(expected, BMLOCK_READ_ONLY, &b));
      // Both blocks need the same row length, since the byte count is computed from the first lock
      // and used for both.
      ASSERT_EQ(a.modulo, b.modulo);
      const size_t bytes = size_t(a.modulo) * size_t(a.bytes_per_pixel) * size_t(h + 1);
      EXPECT_EQ(std::memcmp(a.pixels, b.pixels, bytes), 0);
      bitmap_unlock(&a);
      bitmap_unlock(&b);
      bitmap_free(filled);
      bitmap_free(expected);
    }
}
