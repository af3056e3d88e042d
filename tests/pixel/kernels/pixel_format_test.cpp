// The fourteen pixel layouts: single-pixel converters, ARGB colours, and the
// rectangle kernels that key, recolour, grey, convert and extract.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <sstream>
#include <vector>

#include "pixel/kernels/pixel_format.h"
#include "pixel/kernels/pixel_format_kernels.h"
#include "pixel/support/pixel_files.h"

namespace {

// ---- 32-bit words -----------------------------------------------------------------
TEST(PixelFormat32, ToAndFromNative) {
  // Codes 11 to 13 start with FF in the spare byte to show that it is dropped: for 11, 0x563412FF
  // reads as 0x00123456 and goes back as 0x56341200, with 0 there.
  struct Case {
    int code;
    uint32_t word, native, back;  // back: pixel32_from_native(code, native)
  } cases[] = {
      {10, 0x80123456, 0x80123456, 0x80123456},  // alpha stays with the word
      {11, 0x563412FF, 0x00123456, 0x56341200},
      {12, 0x123456FF, 0x00123456, 0x12345600},
      {13, 0xFF563412, 0x00123456, 0x00563412},
      {4, 0xDEADBEEF, 0xDEADBEEF, 0xDEADBEEF},  // other codes pass unchanged
      {99, 0xDEADBEEF, 0xDEADBEEF, 0xDEADBEEF},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pixel32_to_native(c.code, c.word), c.native) << c.code;
    EXPECT_EQ(pixel32_from_native(c.code, c.native), c.back) << c.code;
  }
  // 12 shifts the top byte out of a native word that has one.
  EXPECT_EQ(pixel32_from_native(12, 0xFF123456), 0x12345600u);
}

// ---- 16-bit words -----------------------------------------------------------------
TEST(PixelFormat16, LayoutsOfTheTable) {
  // Pure red (31), pure green (63) and pure blue (31) of native RGB565.
  struct Case {
    // The rows follow the bits of the code: bit 0 swaps red and blue, bit 1 swaps the two bytes,
    // bit 2 selects 565 over 555. Red in code 0 is 0x7C00; code 2 stores the same field
    // byte-swapped as 0x007C.
    int code;
    uint16_t red, green, blue;
  } cases[] = {
      {0, 0x7C00, 0x03E0, 0x001F}, {1, 0x001F, 0x03E0, 0x7C00}, {2, 0x007C, 0xE003, 0x1F00},
      {3, 0x1F00, 0xE003, 0x007C}, {4, 0xF800, 0x07E0, 0x001F}, {5, 0x001F, 0x07E0, 0xF800},
      {6, 0x00F8, 0xE007, 0x1F00}, {7, 0x1F00, 0xE007, 0x00F8},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pixel16_from_native(c.code, 0xF800), c.red) << c.code;
    EXPECT_EQ(pixel16_from_native(c.code, 0x07E0), c.green) << c.code;
    EXPECT_EQ(pixel16_from_native(c.code, 0x001F), c.blue) << c.code;
  }
}

TEST(PixelFormat16, RoundTripsOfEveryWord) {
  for (int code = 0; code <= 7; code++) {
    // 565 layouts keep every bit; 555 layouts lose green's lowest bit.
    uint16_t keep = (code & 4) ? 0xFFFF : 0xFFDF;
    // The counter is 32 bits wide because a uint16_t could never exceed 0xFFFF and the loop would
    // not end. ASSERT stops at the first bad word instead of reporting thousands.
    for (uint32_t p = 0; p <= 0xFFFF; p++) {
      uint16_t back = pixel16_to_native(code, pixel16_from_native(code, static_cast<uint16_t>(p)));
      ASSERT_EQ(back, p & keep) << "code " << code << " pixel " << p;
    }
  }
  EXPECT_EQ(pixel16_to_native(5, pixel16_from_native(5, 0xFFFF)), 0xFFFF);
  // Green 63 is stored as 31 and comes back as 62, which clears bit 5 of the word and gives
  // 0xFFDF.
  EXPECT_EQ(pixel16_to_native(1, pixel16_from_native(1, 0xFFFF)), 0xFFDF);
  EXPECT_EQ(pixel16_from_native(0, 0xFFFF) & 0x8000, 0) << "bit 15 of a 555 word is written 0";
  EXPECT_EQ(pixel16_to_native(9, 0x1234), 0x1234) << "codes outside 0-7 pass unchanged";
}

// ---- ARGB colours -------------------------------------------------------------------
TEST(PixelFormatArgb, ColoursToPixelsAndBack) {
  struct Case {
    // Narrow fields are cut, then shifted back up without filling the low bits. For 0x00123456 in
    // format 6 the fields are 2, 13 and 10, packed as 0x11AA and byte-swapped to 0xAA11; back come
    // 0x10, 0x34 and 0x50.
    uint32_t colour;
    int format, with_alpha;
    uint32_t pixel, back;  // back: pixel_to_argb(pixel, format, with_alpha)
  } cases[] = {
      {0xFFFFFF, 4, 0, 0xFFFF, 0xF8FCF8},
      {0x80FF0000, 0, 1, 0x7C00, 0xF80000},  // 16-bit formats carry no alpha
      {0x0000FF00, 1, 0, 0x03E0, 0x00F800},
      {0x000000FF, 5, 0, 0xF800, 0x0000F8},  // format 5 keeps all five bits of blue
      {0x00123456, 6, 0, 0xAA11, 0x103450},
      {0x80123456, 10, 1, 0x80123456, 0x80123456},
      {0x80123456, 10, 0, 0x00123456, 0x00123456},
      {0x80123456, 11, 1, 0x56341280, 0x80123456},
      {0x80123456, 12, 1, 0x12345680, 0x80123456},
      {0x80123456, 13, 1, 0x80563412, 0x80123456},
      {0x80123456, 13, 0, 0x00563412, 0x00123456},
      {0x80123456, 8, 1, 0x123456, 0},  // 3-byte formats do not convert back
      {0x80123456, 9, 1, 0x563412, 0},
      {0x80123456, 14, 1, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(argb_to_pixel(c.colour, c.format, c.with_alpha), c.pixel) << c.format;
    EXPECT_EQ(pixel_to_argb(c.pixel, c.format, c.with_alpha), c.back) << c.format;
  }
}

TEST(PixelFormatArgb, RoundTripKeepsTheFormatsBits) {
  std::mt19937 rng(7);
  for (int format = 0; format <= 13; format++) {
    // The 3-byte formats are left out because pixel_to_argb gives 0 for them.
    if (format == 8 || format == 9) continue;
    // The 16-bit masks have a zero top byte, since those formats lose the alpha; the 32-bit
    // formats return the whole colour because both calls pass with_alpha as 1.
    uint32_t keep = format <= 7 ? ((format & 4) ? 0xF8FCF8 : 0xF8F8F8) : 0xFFFFFFFF;
    for (int i = 0; i < 2000; i++) {
      uint32_t c = rng();
      EXPECT_EQ(pixel_to_argb(argb_to_pixel(c, format, 1), format, 1), c & keep) << format;
    }
  }
  EXPECT_EQ(pixel_format_bytes(0), 2);
  EXPECT_EQ(pixel_format_bytes(7), 2);
  EXPECT_EQ(pixel_format_bytes(9), 3);
  EXPECT_EQ(pixel_format_bytes(13), 4);
  EXPECT_EQ(pixel_format_bytes(14), 0);
  EXPECT_EQ(pixel_format_bytes(-1), 0);
}

// ---- Pixels in memory --------------------------------------------------------------
TEST(PixelFormatMemory, ReadAndWriteRgb) {
  uint8_t r, g, b;
  // A full field reads as 31 * 8 = 248 or 63 * 4 = 252, not as 255.
  uint16_t p16 = pixel16_from_native(5, 0xFFFF);
  pixel_read_rgb(&p16, 5, &r, &g, &b);
  EXPECT_EQ(r, 248);
  EXPECT_EQ(g, 252);
  EXPECT_EQ(b, 248);
  pixel_write_rgb(&p16, 0, 255, 255, 255);
  EXPECT_EQ(p16, 0x7FFF) << "writing 255 stores 31 in each 5-bit field";
  // Starting from all ones makes the cleared alpha byte visible after the write.
  uint32_t w = 0xFFFFFFFF;
  pixel_write_rgb(&w, 11, 0x12, 0x34, 0x56);
  EXPECT_EQ(w, 0x56341200u) << "0 in the alpha byte";
  pixel_read_rgb(&w, 11, &r, &g, &b);
  EXPECT_EQ((r << 16) | (g << 8) | b, 0x123456);
  w = 0x00ABCDEF;
  pixel_read_rgb(&w, 14, &r, &g, &b);  // unknown codes read as code 10
  EXPECT_EQ((r << 16) | (g << 8) | b, 0xABCDEF);
  // The fourth byte would also reveal a write that ran past a 3-byte pixel.
  uint8_t three[4] = {1, 2, 3, 4};
  pixel_write_rgb(three, 8, 9, 9, 9);
  pixel_write_rgb(three, 9, 9, 9, 9);
  EXPECT_EQ(std::vector<uint8_t>(three, three + 4), (std::vector<uint8_t>{1, 2, 3, 4})) << "nothing for 8 and 9";
}

// ---- Grey ---------------------------------------------------------------------------
class Grey : public pm_test::PixelFolderTest {};

TEST_F(Grey, ExactDoubleSumsMatchTheReference) {
  // The sum is truncated, not rounded, so an error in the last bit of the double costs a whole
  // grey level.
  EXPECT_EQ(grey_value(128, 128, 128, 0), 127) << "0.587*128 + 0.299*128 + 0.114*128 is just below 128";
  std::mt19937 rng(11);
  std::ostringstream cases;
  struct Pix {
    int bits, code, bw;
    uint32_t p;
  };
  std::vector<Pix> pixels;
  for (int code : {0, 1, 2, 3, 4, 5, 6, 7, 10, 11, 12, 13})
    for (int i = 0; i < 300; i++) {
      // The alternating bw flag below gives each code 150 plain grey and 150 black-and-white
      // cases.
      int bits = code <= 7 ? 16 : 32;
      uint32_t p = bits == 16 ? rng() & 0xFFFF : rng();
      pixels.push_back({bits, code, i & 1, p});
    }
  // Channel triples around the black-and-white split.
  for (int g = 120; g < 140; g++)
    for (int r = 120; r < 140; r++) cases << "grey " << r << " " << g << " 131 1\n";
  // Cases go out as one batch, the 400 triples first and then the pixels; the answers are matched
  // by position alone, so the loops that read them must keep this order.
  for (const Pix& p : pixels) cases << "greypixel " << p.bits << " " << p.code << " " << p.bw << " " << p.p << "\n";
  std::vector<std::string> want = reference(cases.str());
  // This has to be an ASSERT: with too few answers, want[k++] below would read past the end of the
  // vector.
  ASSERT_EQ(want.size(), 400 + pixels.size());
  size_t k = 0;
  for (int g = 120; g < 140; g++)
    for (int r = 120; r < 140; r++) EXPECT_EQ(std::to_string(grey_value(r, g, 131, 1)), want[k++]) << r << " " << g;
  for (const Pix& p : pixels) {
    uint32_t got;
    // The kernels overwrite the pixel in place, so each case runs on a 1x1 copy of the width its
    // code needs.
    if (p.bits == 16) {
      uint16_t v = static_cast<uint16_t>(p.p);
      grey16(&v, 1, 1, p.code, 1, p.bw);
      got = v;
    } else {
      uint32_t v = p.p;
      grey32(&v, 1, 1, p.code, 1, p.bw);
      got = v;
    }
    EXPECT_EQ(std::to_string(got), want[k++]) << "code " << p.code << " pixel " << p.p;
  }
}

TEST(GreySplit, JustAbove128IsBlackAndWholeAboveIsWhite) {
  // (r, g, b) chosen so that the double sum lands on either side of 129.
  auto sum = [](int r, int g, int b) {
    // Double addition is not associative, so the order green, red, blue can decide the last bit of
    // a sum close to 129.
    double v = 0.587 * g;
    v += 0.299 * r;
    v += 0.114 * b;
    return v;
  };
  // These flags prove that both bands were reached; without them the test would pass even if no
  // triple fell into one of them.
  bool seen_black = false, seen_white = false;
  for (int r = 100; r < 160; r++)
    for (int g = 100; g < 160; g++) {
      double v = sum(r, g, 130);
      // With blue at 130 and green at 130, red 126 sums to about 128.804 and must be black, while
      // red 127 sums to about 129.103 and must be white. A sum between 128 and 129 therefore still
      // counts as 128.
      if (v > 128.8 && v < 129.0) {
        EXPECT_EQ(grey_value(r, g, 130, 1), 0) << v;
        seen_black = true;
      }
      if (v >= 129.0 && v < 129.2) {
        EXPECT_EQ(grey_value(r, g, 130, 1), 255) << v;
        seen_white = true;
      }
    }
  EXPECT_TRUE(seen_black && seen_white);
}

// ---- Replace lists ------------------------------------------------------------------
TEST(ReplaceColors, PairsWalkInOrderOnTheReplacedValue) {
  const uint32_t A = 0x00112233, B = 0x00445566, C = 0x00778899;
  struct Case {
    const char* what;
    // The list is flat: from, to, from, to, ended by 0xFFFFFFFF in a from position. Each pixel
    // walks it once, so A becomes C when A-B precedes B-C, but stops at B when the pairs are the
    // other way round.
    std::vector<uint32_t> pairs;
    uint32_t mask, in, out;
  } cases[] = {
      {"A to B then B to C", {A, B, B, C, 0xFFFFFFFF}, 0xFFFFFFFF, A, C},
      {"B to C then A to B", {B, C, A, B, 0xFFFFFFFF}, 0xFFFFFFFF, A, B},
      {"the end marker stops the walk", {0xFFFFFFFF, A, A, B}, 0xFFFFFFFF, A, A},
      {"compare mask drops the alpha byte", {A, B, 0xFFFFFFFF}, 0x00FFFFFF, 0xFF000000 | A, B},
      {"no pair matches", {B, C, 0xFFFFFFFF}, 0xFFFFFFFF, A, A},
  };
  for (const Case& c : cases) {
    // The middle pixel matches no pair and must survive between two that may change.
    uint32_t px[3] = {c.in, 0x00ABCDEF, c.in};
    pix_replace_colors32(3, 1, c.pairs.data(), px, 3, c.mask);
    EXPECT_EQ(px[0], c.out) << c.what;
    EXPECT_EQ(px[2], c.out) << c.what;
    EXPECT_EQ(px[1], 0x00ABCDEFu) << c.what;
  }
  // 16 bits: the low halves of from and to, the whole pixel compared.
  std::vector<uint32_t> pairs = {0x12340001, 0x56780002, 0x0002, 0x0003, 0xFFFFFFFF};
  // Pixel 1 becomes 2 and then 3 in the same walk, and 2 becomes 3. Pixel 0x1234 stays, which
  // shows that the high half of a from value is not compared.
  uint16_t p16[4] = {1, 2, 0x1234, 3};
  pix_replace_colors16(2, 2, pairs.data(), p16, 2);
  EXPECT_EQ(std::vector<uint16_t>(p16, p16 + 4), (std::vector<uint16_t>{3, 3, 0x1234, 3}));
}

// ---- Conversions of rectangles --------------------------------------------------------
TEST(ConvertRect, NativeWordsIntoEachFormat) {
  const uint32_t src[4] = {0x80123456, 0xFF000000, 0x00FFFFFF, 0x7F010203};
  struct Case {
    int code;
    uint32_t first;
  } cases[] = {{10, 0x80123456}, {11, 0x56341200}, {12, 0x12345600}, {13, 0x00563412}};
  for (const Case& c : cases) {
    // Rows are 3 pixels apart and start at x 1, so source row 0 lands in dst[1] and dst[2], and
    // row 1 in dst[4] and dst[5]; dst[0] must stay 0.
    uint32_t dst[6] = {0};
    pix_convert32(src, dst, 0, 0, 1, 0, 2, 2, 2, 3, c.code);  // 2x2 into a 3-wide buffer at x 1
    EXPECT_EQ(dst[0], 0u);
    EXPECT_EQ(dst[1], c.first) << c.code;
    EXPECT_EQ(dst[4], pixel32_from_native(c.code, src[2])) << c.code;
  }
  uint32_t untouched[4] = {9, 9, 9, 9};
  pix_convert32(src, untouched, 0, 0, 0, 0, 2, 2, 2, 2, 8);
  EXPECT_EQ(untouched[0], 9u) << "codes outside 10-13 write nothing";
  uint16_t d16[4] = {0};
  pix_convert32_to16(src, d16, 0, 0, 0, 0, 2, 2, 2, 2, 0);
  // The expected value passes through native RGB565 first, the input that pixel16_from_native
  // takes.
  EXPECT_EQ(d16[0], pixel16_from_native(0, rgb565_pack(0x12, 0x34, 0x56)));
  EXPECT_EQ(d16[2], 0x7FFF);
}

TEST(ConvertRect, BufferToArgb) {
  uint32_t words[4] = {0x11223344, 0x55667788, 0x99AABBCC, 0xDDEEFF00};
  struct Case {
    // Unlike pixel32_to_native, this conversion keeps the alpha of codes 11 and 13: 0x55667788 in
    // code 11 becomes 0x88776655, its low byte moving to the top. Code 12 drops the low byte and
    // leaves 0 in the alpha.
    int code;
    uint32_t row0, row1;  // column 1 of the 2x2 buffer
  } cases[] = {{10, 0x55667788, 0xDDEEFF00},
               {11, 0x88776655, 0x00FFEEDD},
               {12, 0x00556677, 0x00DDEEFF},
               {13, 0x55887766, 0xDD00FFEE}};
  for (const Case& c : cases) {
    uint32_t out[2] = {0, 0};
    pix_to_argb(words, out, PixelRect{1, 0, 1, 2}, 2, 4, c.code);
    EXPECT_EQ(out[0], c.row0) << c.code;
    EXPECT_EQ(out[1], c.row1) << c.code;
  }
  // 0x0821 has the value 1 in each field, so it expands to 8, 4 and 8, or 0x080408.
  uint16_t p565[2] = {0xFFFF, 0x0821};
  uint32_t out[2];
  pix_to_argb(p565, out, PixelRect{0, 0, 2, 1}, 2, 2, 4);
  EXPECT_EQ(out[0], 0xF8FCF8u);
  EXPECT_EQ(out[1], 0x080408u);
  uint32_t keep[1] = {7};
  pix_to_argb(p565, keep, PixelRect{0, 0, 1, 1}, 2, 2, 5);
  EXPECT_EQ(keep[0], 7u) << "only code 4 of the 16-bit formats converts";
}

TEST(ConvertRect, ExtractAlphaAndColourKeyMasks) {
  uint32_t argb[6] = {0x80FF0000, 0x00123456, 0xFF123456, 0x01000000, 0x7F000000, 0xFE000001};
  uint8_t plane[8];
  std::memset(plane, 0xEE, sizeof plane);
  // The plane rows are 4 bytes apart for 3 pixels, so bytes 3 and 7 are padding and must keep
  // their 0xEE.
  pix_extract_alpha(argb, 3, 2, 3, plane, 4);
  EXPECT_EQ(std::vector<uint8_t>(plane, plane + 8), (std::vector<uint8_t>{0x80, 0, 0xFF, 0xEE, 1, 0x7F, 0xFE, 0xEE}));

  // Key 0x123456 under the 24-bit compare mask: pixels 1 and 2 invisible;
  // every mask row starts at bit 7 of its own byte, and bits past the width
  // keep their value.
  uint8_t mask[4] = {0x00, 0x1F, 0xFF, 0x1F};
  // A set bit means visible. Pixel 2 of the first row, 0xFF123456, matches the key only because
  // the compare mask ignores its alpha; pixel 0 alone remains, giving 0x80.
  mask_from_colorkey32(argb, mask, 3, 2, 2, 0x123456, 3, 0xFFFFFF);
  EXPECT_EQ(mask[0], 0x80);
  EXPECT_EQ(mask[2], 0xFF) << "row 2: every pixel visible, padding kept";
  uint16_t p16[3] = {5, 6, 5};
  uint8_t m16[2] = {0, 0};
  // Only the middle pixel differs from key 5, so bit 6 alone is set.
  mask_from_colorkey16(p16, m16, 3, 1, 2, 5, 3);
  EXPECT_EQ(m16[0], 0x40);
}

}  // namespace
