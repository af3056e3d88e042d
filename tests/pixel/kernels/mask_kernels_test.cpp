// Masks and planes: bit combining at independent bit offsets, fills,
// AlphaMode and MaskMode, and the clip-region combination of the central blit.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <vector>

#include "pixel/kernels/mask_kernels.h"
#include "pixel/kernels/pixel_format_kernels.h"
#include "pixel/support/pixel_files.h"

namespace {

// A bit-at-a-time model of a mask, for comparing the byte-wise kernels with.
int bit(const std::vector<uint8_t>& m, int modulo, int x, int y) {
  // The leftmost pixel sits in the highest bit of its byte: x = 10 reads byte 1 shifted right by 7
  // - 2 = 5.
  return (m[static_cast<size_t>(y) * modulo + x / 8] >> (7 - x % 8)) & 1;
}
// Writes the pixel that bit() reads and keeps the other seven bits of the byte, so that whole
// buffers can be compared afterwards.
void put(std::vector<uint8_t>& m, int modulo, int x, int y, int v) {
  uint8_t& b = m[static_cast<size_t>(y) * modulo + x / 8];
  uint8_t f = static_cast<uint8_t>(0x80 >> (x % 8));
  b = v ? (b | f) : (b & ~f);
}
// Expects s and d to be 0 or 1, as the logical ! in MASKINVISIBLE gives a usable bit for those
// alone. An unknown mode keeps the destination bit.
int combined(int mode, int s, int d) {
  switch (mode) {
    case MASKVISIBLE:
    case MASKOR: return d | s;
    case MASKINVISIBLE: return d & !s;
    case MASKVANILLACOPY: return s;
    case MASKXOR: return d ^ s;
    case MASKAND: return d & s;
    default: return d;
  }
}

std::vector<uint8_t> random_bytes(std::mt19937& rng, size_t n) {
  std::vector<uint8_t> v(n);
  for (auto& b : v) b = static_cast<uint8_t>(rng());
  return v;
}

TEST(MaskCombine, EveryModeAtIndependentBitOffsets) {
  std::mt19937 rng(3);
  for (int round = 0; round < 3000; round++) {
    // Row lengths are even, from 2 to 12 bytes, and drawn separately, so source and destination
    // seldom share a modulo.
    const int smod = 2 + 2 * static_cast<int>(rng() % 6), dmod = 2 + 2 * static_cast<int>(rng() % 6);
    const int rows = 1 + static_cast<int>(rng() % 4);
    const int sx = static_cast<int>(rng() % 16), dx = static_cast<int>(rng() % 16);
    // Keeps the rectangle inside both rows. A row has at least 16 bits and an offset is at most
    // 15, so max_w is at least 1 and the modulo below never divides by zero.
    const int max_w = std::min(smod * 8 - sx, dmod * 8 - dx);
    const int w = 1 + static_cast<int>(rng() % max_w);
    const int sy = static_cast<int>(rng() % 2), dy = static_cast<int>(rng() % 2), h = rows;
    const int mode = static_cast<int>(rng() % 7);
    std::vector<uint8_t> src = random_bytes(rng, static_cast<size_t>(smod) * (rows + 2));
    std::vector<uint8_t> dst = random_bytes(rng, static_cast<size_t>(dmod) * (rows + 2));
    // The model starts from a copy of the random destination, so a changed bit beside the
    // rectangle or in the spare rows fails the comparison too.
    std::vector<uint8_t> want = dst;
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++)
        put(want, dmod, dx + x, dy + y, combined(mode, bit(src, smod, sx + x, sy + y), bit(dst, dmod, dx + x, dy + y)));
    mask_combine_bits(src.data(), sx, sy, dst.data(), dx, dy, w, h, mode, smod, dmod);
    ASSERT_EQ(dst, want) << "mode " << mode << " src bit " << sx << " dst bit " << dx << " width " << w;
  }
  // The case the rules name: a source starting at bit 3, a destination at bit 6.
  std::vector<uint8_t> s = {0b00011111, 0b11100000}, d = {0, 0};
  // Source bits 3 to 10 are eight ones. They land on destination bits 6 to 13: two at the end of
  // byte 0 and six at the start of byte 1.
  mask_combine_bits(s.data(), 3, 0, d.data(), 6, 0, 8, 1, MASKVANILLACOPY, 2, 2);
  EXPECT_EQ(d, (std::vector<uint8_t>{0b00000011, 0b11111100}));
}

TEST(MaskCombine, TheLastByteOfABlockIsNotReadPast) {
  // The rectangle ends at bit 15 of a 2-byte source row: no third byte is read
  // (AddressSanitizer would report it).
  std::vector<uint8_t> src = {0xFF, 0xFF};
  std::vector<uint8_t> dst(4, 0);
  // The heap block is exactly two bytes long, so a read of a third byte leaves the allocation.
  // Bits 5 to 15 are 11 ones, which become bits 1 to 11 of the destination: 0x7F, 0xF0.
  uint8_t* block = new uint8_t[2];
  block[0] = src[0], block[1] = src[1];
  mask_combine_bits(block, 5, 0, dst.data(), 1, 0, 11, 1, MASKVANILLACOPY, 2, 4);
  delete[] block;
  EXPECT_EQ(dst[0], 0x7F);
  EXPECT_EQ(dst[1], 0xF0);
}

TEST(MaskFill, ModesOnARectangle) {
  struct Case {
    int mode;
    uint8_t row0_byte0, row0_byte1;  // on a row of 0xF0 0x0F with bits 2..10 in the rectangle
  } cases[] = {
      {MASKVISIBLE, 0xFF, 0xEF},     {MASKVANILLACOPY, 0xFF, 0xEF}, {MASKOR, 0xFF, 0xEF},
      {MASKINVISIBLE, 0xC0, 0x0F}, {MASKXOR, 0xCF, 0xEF},         {MASKAND, 0xF0, 0x0F},
      {9, 0xF0, 0x0F},
  };
  // A fill acts like a source of ones. XOR flips bits 2 to 10: 11110000 becomes 11001111 (0xCF)
  // and 00001111 becomes 11101111 (0xEF). AND with ones changes nothing, and neither does the
  // unknown mode 9.
  for (const Case& c : cases) {
    std::vector<uint8_t> m = {0xF0, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F};
    mask_fill_bits(m.data(), 2, 0, 9, 2, c.mode, 2);
    EXPECT_EQ(m[0], c.row0_byte0) << c.mode;
    EXPECT_EQ(m[1], c.row0_byte1) << c.mode;
    EXPECT_EQ(m[2], m[0]) << c.mode;
    EXPECT_EQ(m[4], 0xF0) << "row 2 is outside the rectangle";
  }
  std::vector<uint8_t> line(4, 0);
  // The last argument is the end column, included, and not a length: bits 3 to 12 of row 1 are
  // set, ten in all.
  pix_mask_line(line.data(), 2, 3, 1, 12);
  EXPECT_EQ(line, (std::vector<uint8_t>{0, 0, 0x1F, 0xF8}));
}

class PlaneReference : public pm_test::PixelFolderTest {};

TEST_F(PlaneReference, AlphaModesZeroToNine) {
  std::mt19937 rng(17);
  std::ostringstream cases;
  const int n = 400;
  std::vector<uint8_t> s(n), d(n);
  for (int i = 0; i < n; i++) {
    int pick = rng() % 5;
    // Forces the extremes 0 and 255, which plain random bytes would hit too rarely to exercise the
    // special cases of the modes.
    s[i] = pick == 0 ? 0 : pick == 1 ? 255 : static_cast<uint8_t>(rng());
    d[i] = rng() % 4 == 0 ? 0 : static_cast<uint8_t>(rng());
  }
  s[0] = 128, d[0] = 0, s[1] = 128, d[1] = 255;  // mode 9: 128 over 0 is 128, over 255 is 255
  for (int mode = 0; mode <= 10; mode++)
    for (int i = 0; i < n; i++) cases << "alphacopy " << mode << " " << int(s[i]) << " " << int(d[i]) << " 77\n";
  // The answers come back in the order of the requests, so pair i of a mode is found at want[mode
  // * n + i].
  std::vector<std::string> want = reference(cases.str());
  ASSERT_EQ(want.size(), 11u * n);
  for (int mode = 0; mode <= 10; mode++) {
    // As a 20 x 20 rectangle at (1, 2) of a 24-byte-wide plane, from (3, 0) of the source.
    std::vector<uint8_t> src(24 * 22, 0), dst(24 * 22, 0xCC);
    // Pair i goes to column i % 20 of row i / 20. Pair 45 is at row 2, column 5: src[2 * 24 + 3 +
    // 5] and dst[4 * 24 + 1 + 5].
    for (int i = 0; i < n; i++) {
      src[(i / 20) * 24 + 3 + i % 20] = s[i];
      dst[(2 + i / 20) * 24 + 1 + i % 20] = d[i];
    }
    pix_alpha_copy(src.data(), 3, 0, 24, dst.data(), 1, 2, 24, 20, 20, mode, 77);
    for (int i = 0; i < n; i++)
      EXPECT_EQ(std::to_string(dst[(2 + i / 20) * 24 + 1 + i % 20]), want[mode * n + i]) << "mode " << mode;
    EXPECT_EQ(dst[0], 0xCC) << "outside the rectangle";
  }
  EXPECT_EQ(alpha_combine(128, 0, ALPHA_OVER, 0), 128);
  EXPECT_EQ(alpha_combine(128, 255, ALPHA_OVER, 0), 255);
}

// Only 255 yields a one, so 254 counts as 0 and the six bytes give 100101. MASKINVISIBLE writes
// the inverse, 011010, even over a zero byte, unlike the mask combination above, where it can only
// clear bits.
TEST(AlphaToMask, ByteOf255IsVisible) {
  const uint8_t plane[6] = {255, 0, 254, 255, 1, 255};
  struct Case {
    int mode;
    uint8_t start, result;  // mask byte before and after, bits 1..6 written
  } cases[] = {
      {MASKVISIBLE, 0x00, 0b01001010},   {MASKVANILLACOPY, 0xFF, 0b11001011}, {MASKINVISIBLE, 0x00, 0b00110100},
      {MASKXOR, 0xFF, 0b10110101},       {MASKOR, 0x00, 0b01001010},          {MASKAND, 0xFF, 0b11001011},
      {6, 0x5A, 0x5A},
  };
  for (const Case& c : cases) {
    uint8_t mask[2] = {c.start, 0x00};
    pix_alpha_to_mask(plane, 0, 0, 6, mask, 1, 0, 2, 6, 1, c.mode);
    EXPECT_EQ(mask[0], c.result) << "mode " << c.mode;
  }
}

TEST(ClipMaskCombine, RegionWithSourceMaskOrAlphaAtIndependentOffsets) {
  std::mt19937 rng(23);
  for (int round = 0; round < 1500; round++) {
    // The rounds rotate through three cases: region with source alpha, region with source mask,
    // and region alone.
    const bool with_alpha = round % 3 == 0, with_mask = round % 3 == 1;
    const int w = 1 + static_cast<int>(rng() % 40), h = 1 + static_cast<int>(rng() % 5);
    const int sx = static_cast<int>(rng() % 13), sy = static_cast<int>(rng() % 3);
    const int rx = static_cast<int>(rng() % 20), ry = static_cast<int>(rng() % 3);  // region origin
    // The destination starts at or after the region's origin, so dx - rx (0 to 8) is a valid bit
    // offset into the region.
    const int dx = rx + static_cast<int>(rng() % 9), dy = ry + static_cast<int>(rng() % 2);
    // Rounds the bits up to whole 16-bit words: an offset of 3 and a width of 14 need 17 bits,
    // hence 4 bytes. The random extra word makes the modulo differ from the tight one.
    const int region_mod = ((dx - rx + w + 15) / 16) * 2 + 2 * static_cast<int>(rng() % 2);
    const int src_w = sx + w + static_cast<int>(rng() % 9);
    // The scratch plane holds a byte per pixel with alpha and a bit per pixel otherwise, so its
    // modulo is computed differently.
    const int scratch_mod = with_alpha ? src_w + static_cast<int>(rng() % 4) : ((src_w + 15) / 16) * 2;
    const int mask_mod = ((src_w + 15) / 16) * 2 + 2 * static_cast<int>(rng() % 2);
    const int rows = sy + h;
    std::vector<uint8_t> region = random_bytes(rng, static_cast<size_t>(region_mod) * (dy - ry + h));
    std::vector<uint8_t> smask = random_bytes(rng, static_cast<size_t>(mask_mod) * rows);
    std::vector<uint8_t> salpha = random_bytes(rng, static_cast<size_t>(src_w) * rows);
    std::vector<uint8_t> scratch = random_bytes(rng, static_cast<size_t>(scratch_mod) * rows);
    std::vector<uint8_t> want = scratch;
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) {
        int on = bit(region, region_mod, dx - rx + x, dy - ry + y);
        if (with_alpha) {
          // A pixel outside the region must become 0 here; leaving the old scratch byte would be
          // wrong.
          want[static_cast<size_t>(sy + y) * scratch_mod + sx + x] =
              on ? salpha[static_cast<size_t>(sy + y) * src_w + sx + x] : 0;
        } else {
          if (with_mask) on &= bit(smask, mask_mod, sx + x, sy + y);
          put(want, scratch_mod, sx + x, sy + y, on);
        }
      }
    ClipMaskCombine a{region.data(), region_mod, rx, ry, scratch.data(), scratch_mod,
                      with_mask ? smask.data() : nullptr, mask_mod, with_alpha ? salpha.data() : nullptr, src_w,
                      sx, sy, dx, dy, w, h};
    // The null pointers in the record tell the kernel which of the three cases it has.
    pix_mask_to_plane(a);
    ASSERT_EQ(scratch, want) << "round " << round;
  }
}

TEST(PlaneKernels, FillsScalesAndInverts) {
  std::vector<uint8_t> mask = {0b10100000, 0, 0b01000000, 0};
  std::vector<uint8_t> plane(8, 9);
  pix_fill_plane_masked(mask.data(), 0, 0, 2, plane.data(), 1, 0, 4, 3, 2, 200);
  EXPECT_EQ(plane, (std::vector<uint8_t>{9, 200, 9, 200, 9, 9, 200, 9}));
  // Unlike the masked fill before it, this writes 0 where the mask bit is clear: the 9 at index 2
  // turns to 0, while column 0, outside the rectangle, keeps its 9.
  pix_mask_to_alpha(mask.data(), 0, 0, 2, plane.data(), 1, 0, 4, 3, 2, 50);
  EXPECT_EQ(plane, (std::vector<uint8_t>{9, 50, 0, 50, 9, 0, 50, 0}));
  pix_fill_plane_rect(plane.data(), 2, 1, 4, 2, 1, 7);
  EXPECT_EQ(plane, (std::vector<uint8_t>{9, 50, 0, 50, 9, 0, 7, 7}));
  std::vector<uint8_t> bytes = {0, 1, 128, 254, 255};
  // Source and destination are the same buffer. The division rounds down: 254 * 128 / 255 = 127.
  pix_scale_plane_level(bytes.data(), bytes.data(), bytes.size(), 128);
  EXPECT_EQ(bytes, (std::vector<uint8_t>{0, 0, 64, 127, 128}));
  pix_invert_plane(bytes.data(), 1, 5);
  EXPECT_EQ(bytes, (std::vector<uint8_t>{255, 255, 191, 128, 127}));
}

}  // namespace
