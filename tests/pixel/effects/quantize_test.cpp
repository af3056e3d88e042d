// The colour quantizer: the exact path, the key and the reserved slot, the
// error limit of the dithering, bitmap_quantize, and the median cut with
// and without dithering against its independent model, the two-pass
// quantizer that djpeg runs on photo JPEG files.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "pixel/bitmap/bitmap_handle.h"
#include "pixel/bitmap/bitmap_pixels.h"
#include "pixel/kernels/pixel_format.h"
#include "pixel/effects/quantize.h"
#include "pixel/effects/quantize_median_cut.h"
#include "pixel/support/effect_files.h"
#include "pixel/support/fake_adapter.h"

namespace {

// Starts with key_index at -2, which differs from the -1 that stands for "no key", so an output
// left unwritten can be told from a real answer.
struct Result {
  int ok = 0, count = 0, key_index = -2;
  std::vector<uint8_t> indices;
  std::vector<uint32_t> palette;
};

// Runs quantize_colors on a tightly packed picture: the pixel size comes from Word and the stride,
// given in pixels, equals w. The count goes in as the colour limit and comes back as the number of
// palette entries.
template <typename Word>
Result quantize(const std::vector<Word>& px, int format, int w, int h, int colours, int key = -1, int reserve = 0,
                int dither = 0) {
  Result r;
  // Both buffers are prefilled with marker values, so an index or palette entry that was never
  // written shows up in the comparisons.
  r.indices.assign(static_cast<size_t>(w) * h, 0xEE);
  r.palette.assign(256, 0xDEADBEEF);
  int32_t count = colours, key_index = -2;
  r.ok = quantize_colors(px.data(), format, sizeof(Word), w, h, w, r.indices.data(), r.palette.data(), &count, key,
                         reserve, dither, &key_index);
  r.count = count;
  r.key_index = key_index;
  // Cut to the returned count, so comparing palettes checks the count as well. The clamp keeps a
  // negative count from turning into a huge size_t.
  r.palette.resize(static_cast<size_t>(std::max(count, 0)));
  return r;
}

TEST(Quantize, FewColoursStayExact) {
  std::vector<uint32_t> three = {0x00FF0000, 0x0000FF00, 0x00FF0000, 0x000000FF, 0x0000FF00, 0x000000FF};
  Result r = quantize(three, PIXFMT_ARGB32, 3, 2, 256);
  ASSERT_EQ(r.ok, 1);
  EXPECT_EQ(r.palette, (std::vector<uint32_t>{0xFF0000, 0x00FF00, 0x0000FF})) << "in order of first appearance";
  EXPECT_EQ(r.indices, (std::vector<uint8_t>{0, 1, 0, 2, 1, 2}));
  EXPECT_EQ(r.key_index, -1);
  // The key 0x00FF00 is already entry 1 and gets no entry of its own. The count grows from 3 to 4
  // through the reserve alone, and that spare entry 3 is black.
  r = quantize(three, PIXFMT_ARGB32, 3, 2, 256, 0x00FF00, 1);
  EXPECT_EQ(r.count, 4) << "the reserved slot";
  EXPECT_EQ(r.key_index, 1) << "the key plays no other part on the exact path";
  EXPECT_EQ(r.palette[3], 0u);

  // 300 pixels exceed the limit of 256, but the limit applies to distinct colours, and here there
  // is one.
  std::vector<uint32_t> one(300, 0x00123456);
  r = quantize(one, PIXFMT_ARGB32, 30, 10, 256);
  EXPECT_EQ(r.count, 1);
  EXPECT_EQ(r.palette[0], 0x123456u);

  // 4-byte formats with the alpha in the low byte tell pixels apart by their
  // colour bits: two pixels differing only in alpha are one colour.
  std::vector<uint32_t> rgba = {0x11223300, 0x112233FF, 0x44556600};
  r = quantize(rgba, PIXFMT_RGBA32, 3, 1, 256);
  EXPECT_EQ(r.palette, (std::vector<uint32_t>{0x112233, 0x445566}));
  EXPECT_EQ(r.indices, (std::vector<uint8_t>{0, 0, 1}));
  std::vector<uint32_t> bgra = {0x33221100, 0x332211AB};
  r = quantize(bgra, PIXFMT_BGRA32, 2, 1, 256);
  EXPECT_EQ(r.palette, (std::vector<uint32_t>{0x112233}));
  // The 5- and 6-bit channels are shifted up with zero low bits: red 31 becomes 0xF8, not 0xFF,
  // and green 63 becomes 0xFC.
  std::vector<uint16_t> w16 = {0xF800, 0x07E0, 0xF800};
  r = quantize(w16, PIXFMT_RGB565, 3, 1, 256);
  EXPECT_EQ(r.palette, (std::vector<uint32_t>{0xF80000, 0x00FC00}));
  std::vector<uint8_t> bgr = {0x30, 0x20, 0x10, 0x30, 0x20, 0x10};  // format 9: blue, green, red
  // Called directly because the helper would pass sizeof(uint8_t), 1, as the pixel size where 3 is
  // needed. The stride of 2 is in pixels, and the key_index pointer may be null.
  uint8_t idx[2];
  uint32_t pal[256];
  int32_t count = 256;
  ASSERT_EQ(quantize_colors(bgr.data(), PIXFMT_BGR24, 3, 2, 1, 2, idx, pal, &count, -1, 0, 0, nullptr), 1);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(pal[0], 0x102030u) << "a 3-byte pixel's colour, not black";
}

TEST(Quantize, TheLimitAndTheKeyOfTheMedianCut) {
  std::vector<uint32_t> grid(256);
  // Red steps with the column and blue with the row, 17 apart, which gives 256 distinct colours
  // without green. Entry 17, for example, is 0x110011.
  for (int i = 0; i < 256; i++) grid[i] = static_cast<uint32_t>((i & 15) * 17) << 16 | static_cast<uint32_t>((i >> 4) * 17);
  Result r = quantize(grid, PIXFMT_ARGB32, 16, 16, 256);
  EXPECT_EQ(r.count, 256) << "exactly 256 colours stay exact";
  EXPECT_EQ(r.palette[17], grid[17]);
  // The reserved slot leaves room for 255 colours, one fewer than the grid has, so the exact path
  // no longer fits.
  r = quantize(grid, PIXFMT_ARGB32, 16, 16, 256, -1, 1);
  EXPECT_EQ(r.ok, 1);
  EXPECT_LE(r.count, 256) << "median cut: at most 255 and the spare slot";
  EXPECT_EQ(r.palette.back(), 0u);
  // The spare slot comes last, and no pixel may point at it.
  for (uint8_t i : r.indices) EXPECT_LT(i, r.count - 1);

  // Magenta is keyed: the last index, and no colour of the histogram.
  std::vector<uint32_t> keyed = grid;
  // The grid's own magenta is entry 255, a multiple of 3, so it falls among the keyed pixels. No
  // pixel expected to be unkeyed has the key's colour.
  for (int i = 0; i < 256; i += 3) keyed[i] = 0xFF00FF;
  for (int dither : {0, 1}) {
    r = quantize(keyed, PIXFMT_ARGB32, 16, 16, 16, 0xFF00FF, 0, dither);
    ASSERT_EQ(r.ok, 1);
    EXPECT_EQ(r.key_index, r.count - 1);
    EXPECT_EQ(r.palette[r.key_index], 0xFF00FFu);
    for (int i = 0; i < 256; i++) {
      if (i % 3 == 0)
        ASSERT_EQ(r.indices[i], r.key_index) << i;
      else
        ASSERT_LT(r.indices[i], r.key_index) << i;
    }
    for (int i = 0; i < r.key_index; i++) EXPECT_NE(r.palette[i], 0xFF00FFu) << "no box holds the key";
  }
}

TEST(Quantize, BitmapsAreRepaintedInTheirFormat) {
  for (int format : {PIXFMT_ARGB32, PIXFMT_RGBA32, PIXFMT_RGB565, PIXFMT_BGR555}) {
    pm_test::FakeAdapter screen(0, 0, PIXFMT_ARGB32, 0, format);
    BitmapHandle* b = bitmap_new(40, 30, 0, nullptr);
    std::vector<uint32_t> argb(40 * 30);
    // The multiplier is odd, so the low 24 bits differ for all 1200 values of i: far more colours
    // than the 8 allowed.
    for (int i = 0; i < 1200; i++) argb[i] = static_cast<uint32_t>(i * 2654435761u) & 0xFFFFFF;
    bitmap_write_argb(argb.data(), 0, 0, 40 * 4, b, 0, 0, 40, 30);
    ASSERT_EQ(bitmap_quantize(b, 40, 30, 8, 1), ERR_NONE);
    std::vector<uint32_t> after = pm_test::rgb_of(b, 40, 30);
    // std::unique drops only adjacent duplicates, so the colours must be sorted before they are
    // counted.
    std::sort(after.begin(), after.end());
    after.erase(std::unique(after.begin(), after.end()), after.end());
    EXPECT_LE(after.size(), 8u) << format;
    // The lower bound catches a bitmap painted in one or two colours, which the upper bound alone
    // would accept.
    EXPECT_GE(after.size(), 4u) << format;
    bitmap_free(b);
  }
  EXPECT_EQ(bitmap_quantize(nullptr, 4, 4, 8, 0), ERR_LOCKBMAP);
  pm_test::FakeAdapter fake(ADAPTER_OWN_BITMAPS, 0);
  BitmapHandle* b = bitmap_new(4, 4, 0, nullptr);
  // Set after bitmap_new, so that it is the lock inside bitmap_quantize that fails.
  fake.fail_locks = true;
  EXPECT_EQ(bitmap_quantize(b, 4, 4, 8, 0), ERR_LOCKBMAP);
  bitmap_free(b);
}

// The limit passes errors up to 16 unchanged, lets them grow at half the rate up to 48, then holds
// them at 32. An error of 20 gives 16 + 4 / 2 = 18, and 19 rounds down to 17. Negative errors
// mirror the positive ones.
TEST(Quantize, TheErrorLimitOfTheDithering) {
  struct Case {
    int in, out;
  } cases[] = {{0, 0}, {1, 1}, {15, 15}, {16, 16}, {17, 16}, {18, 17}, {19, 17}, {20, 18},
               {46, 31}, {47, 31}, {48, 32}, {100, 32}, {255, 32}};
  for (const Case& c : cases) {
    EXPECT_EQ(quantize_error_limit(c.in), c.out) << c.in;
    EXPECT_EQ(quantize_error_limit(-c.in), -c.out) << -c.in;
  }
}

class QuantizeModel : public pm_test::EffectFolderTest {
 protected:
  struct Bmp {
    int width = 0, height = 0;
    std::vector<uint32_t> palette;  // 0x00RRGGBB
    std::vector<uint8_t> indices;  // top row first
  };
  // An 8-bit BMP as djpeg writes it: BITMAPINFOHEADER, palette B G R 0, rows bottom-up.
  Bmp read_bmp(const std::string& name) {
    std::string d = pm_test::slurp(dir_ / name);
    // Reads through memcpy because header fields such as the one at offset 18 need not be aligned
    // for a uint32_t.
    auto u32 = [&](size_t o) {
      uint32_t v;
      std::memcpy(&v, d.data() + o, 4);
      return v;
    };
    Bmp b;
    EXPECT_GE(d.size(), 54u);
    // Returns an empty Bmp on a bad header; its width of 0 then fails the caller's width assertion
    // before any pixels are compared.
    if (d.size() < 54 || d.substr(0, 2) != "BM" || (u32(28) & 0xFFFF) != 8) return b;
    b.width = static_cast<int>(u32(18));
    b.height = static_cast<int>(u32(22));
    // A colour count of 0 in the header means the full 256 entries. Rows are padded to 4 bytes: a
    // width of 151 takes 152.
    const size_t entries = u32(46) ? u32(46) : 256, data = u32(10), row = (static_cast<size_t>(b.width) + 3) & ~size_t{3};
    for (size_t i = 0; i < entries; i++) {
      const auto* p = reinterpret_cast<const uint8_t*>(d.data() + 54 + 4 * i);
      b.palette.push_back(uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0]);
    }
    // Walks the file's rows from last to first, which puts the indices in the order quantize
    // returns them.
    for (int y = b.height - 1; y >= 0; y--)
      b.indices.insert(b.indices.end(), d.begin() + static_cast<ptrdiff_t>(data + row * y),
                       d.begin() + static_cast<ptrdiff_t>(data + row * y + b.width));
    return b;
  }
};

TEST_F(QuantizeModel, MedianCutAndDitheringAsDjpegDoesThem) {
  convert("-size 151x97 -seed 9 plasma:fractal -quality 92 plasma.jpg");
  convert("rose: -resize 180% -quality 85 rose.jpg");
  convert("-size 120x90 -seed 5 plasma:orange-teal -blur 0x1 -quality 95 soft.jpg");
  for (const char* photo : {"plasma.jpg", "rose.jpg", "soft.jpg"}) {
    // Decoding to PPM with djpeg itself gives the quantizer under test djpeg's own full-colour
    // pixels, so the comparison is about quantizing, not JPEG decoding.
    ASSERT_EQ(run(std::string("djpeg -ppm -outfile photo.ppm ") + photo).status, 0);
    pm_test::Pnm pnm = load("photo.ppm");
    std::vector<uint32_t> px = pm_test::ppm_words(pnm);
    for (int n : {8, 13, 64, 200, 256}) {  // djpeg quantizes to 8 colours at least
      for (int dither : {0, 1}) {
        std::string cmd = "djpeg -colors " + std::to_string(n) + (dither ? "" : " -dither none") +
                          " -bmp -outfile model.bmp " + photo;
        ASSERT_EQ(run(cmd).status, 0) << cmd;
        Bmp model = read_bmp("model.bmp");
        ASSERT_EQ(model.width, pnm.width);
        Result r = quantize(px, PIXFMT_ARGB32, pnm.width, pnm.height, n, -1, 0, dither);
        ASSERT_EQ(r.ok, 1) << cmd;
        ASSERT_EQ(r.count, n) << cmd << ": the photos have colours enough";
        std::vector<uint32_t> model_palette(model.palette.begin(), model.palette.begin() + r.count);
        // Entries must match in order as well as in value, since the indices are compared directly
        // below.
        EXPECT_EQ(r.palette, model_palette) << cmd;
        for (size_t i = r.count; i < model.palette.size(); i++) EXPECT_EQ(model.palette[i], 0u) << cmd << " " << i;
        size_t same = 0;
        // Counts matches so that a mismatch reports one total instead of one failure for each
        // pixel.
        for (size_t i = 0; i < r.indices.size(); i++) same += r.indices[i] == model.indices[i];
        EXPECT_EQ(same, r.indices.size()) << cmd;
      }
    }
  }
}

}  // namespace
