// Per-pixel effect kernels: the colour models, the numbers the rules pin,
// every effect against the effect reference's arithmetic on pictures that
// ImageMagick draws, and solarize against ImageMagick's own.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "pixel/bitmap/bitmap_handle.h"
#include "pixel/effects/effect_kernels.h"
#include "pixel/kernels/pixel_format.h"
#include "pixel/support/effect_files.h"
#include "pixel/support/fake_adapter.h"

namespace {

// One 32-bit pixel (format 10) through an effect.
uint32_t one(uint32_t rgb, const std::function<void(uint32_t*)>& effect) {
  uint32_t p = rgb;
  // The effect gets a pointer to a single pixel, so the lambdas below pass 1 for width, height and
  // row length.
  effect(&p);
  return p;
}

TEST(EffectKernels, TheNumbersTheRulesPin) {
  // The pinned values follow from the threshold 204: 51 is 255 - 204, 221 is 255 - 204 / 6, and 29
  // is 204 / 7 cut to a whole number.
  auto sepia = [](uint32_t* p) { pix_sepia32(p, 1, 1, 1, PIXFMT_ARGB32, 204); };
  EXPECT_EQ(one(0xFFFFFF, sepia), 0xFFFFDDu) << "(255, 255, 221)";
  EXPECT_EQ(one(0x000000, sepia), 0x331D1Du) << "(51, 29, 29)";
  // The three percentages are hue, saturation and lightness in that order, and 100 leaves each
  // unchanged.
  auto same = [](uint32_t* p) { pix_modulate32(p, 1, 1, 1, PIXFMT_ARGB32, 100, 100, 100); };
  EXPECT_EQ(one(0xFF0000, same), 0xFF0000u);
  // A hue of 200 is 100 above neutral and turns the colour by half a circle. Green comes out as
  // 254, not 255, because of rounding on the way through the colour model.
  auto half_turn = [](uint32_t* p) { pix_modulate32(p, 1, 1, 1, PIXFMT_ARGB32, 200, 100, 100); };
  EXPECT_EQ(one(0xFF0000, half_turn), 0x00FEFFu) << "red turns to (0, 254, 255)";
  auto dark = [](uint32_t* p) { pix_modulate32(p, 1, 1, 1, PIXFMT_ARGB32, 100, 100, 50); };
  EXPECT_EQ(one(0x808080, dark), 0x404040u);

  uint32_t r = 64, g = 64, b = 64;
  contrast_rgb(1, &r, &g, &b);
  // For a grey, brightness is the channel over 255, and 64 / 255 is 0.25098. The sine curve gives
  // about 0.1475 there; moving halfway towards it yields 0.1993, or 50 after truncation.
  EXPECT_EQ(r, static_cast<uint32_t>(255 * (0.25098 + 0.5 * (0.5 * (std::sin(M_PI * (0.25098 - 0.5)) + 1) - 0.25098))));
  EXPECT_NEAR(r / 255.0, 0.198, 0.004);
  // 128 / 255 is slightly above 0.5, so the curve moves it only to about 128.1, which truncates
  // back to 128.
  r = g = b = 128;
  contrast_rgb(1, &r, &g, &b);
  EXPECT_EQ(r, 128u) << "brightness 0.5 stays";
  r = 200, g = 40, b = 90;
  contrast_rgb(-1, &r, &g, &b);
  EXPECT_LT(r, 200u) << "lowering pulls a bright colour toward the middle";
  EXPECT_GT(r, 128u);

  // A channel is inverted only when it is above the threshold, so at 255 even a full channel
  // stays.
  auto keep = [](uint32_t* p) { pix_solarize32(p, 1, 1, 1, PIXFMT_ARGB32, 255); };
  EXPECT_EQ(one(0xFF80FF, keep), 0xFF80FFu);
  auto all = [](uint32_t* p) { pix_solarize32(p, 1, 1, 1, PIXFMT_ARGB32, 0); };
  EXPECT_EQ(one(0x00807F, all), 0x007F80u) << "every non-zero channel";
  uint16_t w16 = 0xFFE0;  // red 31, green 63, blue 0
  // The raw fields 31 and 63 are below 100, yet both are inverted. The threshold is therefore
  // compared on the 0 to 255 scale, while the inversion is done in the field's own range.
  pix_solarize16(&w16, 1, 1, 1, PIXFMT_RGB565, 100);
  EXPECT_EQ(w16, 0x0000u) << "16-bit fields are inverted";
}

TEST(EffectKernels, StretchOilPaintAndBlackAndWhite) {
  std::vector<uint32_t> flat(12 * 5, 0x406080);
  // The limits 1 and 59 are pixel counts out of 60, not levels. With a single colour both limits
  // fall on the same level, leaving no range to stretch, and the picture must come back unchanged.
  pix_contrast_stretch(flat.data(), 12, 5, 12, PIXFMT_ARGB32, 4, 1, 59);
  EXPECT_EQ(flat[0], 0x406080u) << "a uniform picture: b = w";
  ASSERT_EQ(pix_oil_paint32(flat.data(), 12, 5, 12, PIXFMT_ARGB32, 0), ERR_NONE);
  EXPECT_EQ(flat[30], 0x406080u);

  // Left half black, right half white: pixel 4 of 0..7 has 3 black and 6 white neighbours.
  std::vector<uint32_t> halves(8 * 3);
  for (int i = 0; i < 24; i++) halves[i] = (i % 8) >= 4 ? 0xFFFFFF : 0;
  // Radius 0 still looks at a 3 x 3 neighbourhood, and the most frequent shade wins. The checks
  // read row 1, where all nine samples exist, so black and white cannot tie.
  std::vector<uint32_t> copy = halves;
  ASSERT_EQ(pix_oil_paint32(copy.data(), 8, 3, 8, PIXFMT_ARGB32, 0), ERR_NONE);
  EXPECT_EQ(copy[8 + 4], 0xFFFFFFu);
  EXPECT_EQ(copy[8 + 3], 0u) << "6 black and 3 white";

  // Any non-zero byte means white; 1 and 9 must give the same result.
  const uint8_t bytes[3] = {1, 0, 9};
  struct Case {
    int format;
    uint32_t white;
  } words[] = {{PIXFMT_ARGB32, 0x00FFFFFF}, {PIXFMT_ABGR32, 0x00FFFFFF}, {PIXFMT_BGRA32, 0xFFFFFF00},
               {PIXFMT_RGBA32, 0xFFFFFF00}, {PIXFMT_RGB24, 0}};
  // White sets only the three colour bytes, so the unused byte stays 0 at whichever end the format
  // has it. PIXFMT_RGB24 has no 32-bit layout and yields 0 even for non-zero bytes.
  for (const Case& c : words) {
    // Starting from 5 shows that black is really written and not just left over.
    uint32_t px[3] = {5, 5, 5};
    pix_bw_from_bytes32(px, 3, 1, 3, c.format, bytes);
    EXPECT_EQ(px[0], c.white) << c.format;
    EXPECT_EQ(px[1], 0u);
    EXPECT_EQ(px[2], c.white);
  }
  uint16_t p16[3] = {5, 5, 5};
  pix_bw_from_bytes16(p16, 3, 1, 3, PIXFMT_BGR555, bytes);
  // White in 16 bits is all ones, including the bit that a 555 format does not use for colour.
  EXPECT_EQ(p16[0], 0xFFFF);
  EXPECT_EQ(p16[1], 0);
}

class EffectReference : public pm_test::EffectFolderTest {
 protected:
  // Runs one effect on a bitmap of the picture and returns its colours.
  std::vector<uint32_t> ours(const pm_test::Pnm& picture, const std::function<void(const BitmapLock&)>& run) {
    // A new bitmap is built from the picture on each call, so no effect sees the result of an
    // earlier one. Its depth and format follow the adapter active at that moment.
    BitmapHandle* b = pm_test::bitmap_of(picture);
    BitmapLock l;
    EXPECT_TRUE(bitmap_lock(b, 0, &l));
    run(l);
    // The lock is released before rgb_of reads the colours back.
    bitmap_unlock(&l);
    std::vector<uint32_t> v = pm_test::rgb_of(b, picture.width, picture.height);
    bitmap_free(b);
    return v;
  }
};

TEST_F(EffectReference, EffectsMatchTheReferenceArithmetic) {
  convert("-size 29x19 -seed 11 plasma:yellow-navy -depth 8 in.ppm");
  pm_test::Pnm picture = load("in.ppm");
  const int w = picture.width, h = picture.height;
  // The job text and the run function must carry the same parameters; one drives the reference and
  // the other the kernel.
  struct Case {
    std::string job;  // after "effect NAME bits"
    std::string name;
    std::function<void(const BitmapLock&)> run;
  };
  auto px32 = [](const BitmapLock& l) { return static_cast<uint32_t*>(l.pixels); };
  auto px16 = [](const BitmapLock& l) { return static_cast<uint16_t*>(l.pixels); };
  // Pairs a 32-bit and a 16-bit kernel and picks one from the locked bitmap's pixel size, so one
  // case list serves both depths. The inner lambda captures by value because f32 and f16 end when
  // this call returns.
  auto both = [&](auto f32, auto f16) {
    return [=](const BitmapLock& l) {
      if (l.bytes_per_pixel == 4)
        f32(px32(l), l);
      else
        f16(px16(l), l);
    };
  };
  std::vector<Case> cases;
  for (int t : {0, 100, 200})
    cases.push_back({std::to_string(t), "solarize", both([=](uint32_t* p, const BitmapLock& l) {
                       pix_solarize32(p, w, h, l.modulo, l.format, t);
                     }, [=](uint16_t* p, const BitmapLock& l) { pix_solarize16(p, w, h, l.modulo, l.format, t); })});
  // The 2 in the job is the number of passes and must match the loops below. Each pass works on
  // the stored result of the one before, so rounding adds up in 16 bits.
  for (int sign : {1, -1})
    cases.push_back({std::to_string(sign) + " 2", "contrast", both([=](uint32_t* p, const BitmapLock& l) {
                       for (int i = 0; i < 2; i++) pix_contrast32(p, w, h, l.modulo, l.format, sign);
                     }, [=](uint16_t* p, const BitmapLock& l) {
                       for (int i = 0; i < 2; i++) pix_contrast16(p, w, h, l.modulo, l.format, sign);
                     })});
  struct Hsl {
    double h, s, l;
  } hsl[] = {{100, 100, 100}, {150, 80, 120}, {0, 200, 60}, {333, 0, 100}, {-250, 130, 90}};
  for (Hsl m : hsl) {
    char job[96];
    // Seventeen significant digits carry a double through text without loss, so the reference
    // computes with the same values. The list includes hues beyond 200 and below 0, which have to
    // wrap.
    std::snprintf(job, sizeof job, "%.17g %.17g %.17g", m.h, m.s, m.l);
    cases.push_back({job, "modulate", both([=](uint32_t* p, const BitmapLock& l) {
                       pix_modulate32(p, w, h, l.modulo, l.format, m.h, m.s, m.l);
                     }, [=](uint16_t* p, const BitmapLock& l) {
                       pix_modulate16(p, w, h, l.modulo, l.format, m.h, m.s, m.l);
                     })});
  }
  for (double t : {204.0, 90.0, 255.0})
    cases.push_back({std::to_string(t), "sepia", both([=](uint32_t* p, const BitmapLock& l) {
                       pix_sepia32(p, w, h, l.modulo, l.format, t);
                     }, [=](uint16_t* p, const BitmapLock& l) { pix_sepia16(p, w, h, l.modulo, l.format, t); })});
  for (double black : {0.0, 11.02, 60.0}) {
    // Both limits count pixels. The picture has 29 * 19 = 551, so white is 545.49, and a black of
    // 11.02 is 2 percent.
    double white = w * h * 0.99;
    char job[96];
    std::snprintf(job, sizeof job, "%.17g %.17g", black, white);
    // This kernel takes an untyped pointer and the pixel size, so it needs no pair of functions.
    cases.push_back({job, "stretch", [=](const BitmapLock& l) {
                       pix_contrast_stretch(l.pixels, w, h, l.modulo, l.format, l.bytes_per_pixel, black, white);
                     }});
  }
  for (double radius : {0.0, 1.0, 2.5})
    cases.push_back({std::to_string(radius), "oil", both([=](uint32_t* p, const BitmapLock& l) {
                       EXPECT_EQ(pix_oil_paint32(p, w, h, l.modulo, l.format, radius), ERR_NONE);
                     }, [=](uint16_t* p, const BitmapLock& l) {
                       EXPECT_EQ(pix_oil_paint16(p, w, h, l.modulo, l.format, radius), ERR_NONE);
                     })});
  for (int bits : {32, 16})
    for (int format : bits == 32 ? std::vector<int>{PIXFMT_ARGB32, PIXFMT_RGBA32}
                                 : std::vector<int>{PIXFMT_RGB565, PIXFMT_BGR565_SWAPPED}) {
      // The adapter must outlive the calls to ours() below, because the bitmaps made there take
      // their format from it.
      pm_test::FakeAdapter screen(0, 0, PIXFMT_ARGB32, 0, format);
      for (const Case& c : cases) {
        std::string job = "effect " + c.name + " " + std::to_string(bits) + " " + c.job;
        // The job names the depth but not the format, so both formats of one depth must give the
        // same colours.
        std::vector<uint32_t> want = reference_rgb(job);
        EXPECT_EQ(pm_test::first_difference(ours(picture, c.run), want, w), "") << job << " format " << format;
      }
    }
}

TEST_F(EffectReference, SolarizeAsImageMagickDoesIt) {
  // ImageMagick inverts each channel above the threshold (in 16-bit quanta:
  // an 8-bit threshold t is t x 257), the same byte rule.
  convert("-size 64x4 gradient:black-white -depth 8 ramp.ppm");
  convert("-size 23x11 -seed 5 plasma: -depth 8 plasma.ppm");
  for (const char* name : {"ramp.ppm", "plasma.ppm"}) {
    pm_test::Pnm picture = load(name);
    // 0 and 255 are the ends of the range: everything above zero is inverted, or nothing is.
    for (int t : {0, 77, 128, 200, 255}) {
      // Multiplying by 257 maps 255 to 65535 exactly, the top of the 16-bit range.
      convert(std::string(name) + " -solarize " + std::to_string(t * 257) + " -depth 8 out.ppm");
      std::vector<uint32_t> want = pm_test::ppm_words(load("out.ppm"));
      // No adapter is set up here, so the 32-bit kernel relies on bitmaps being 32 bits deep by
      // default.
      std::vector<uint32_t> got = ours(picture, [&](const BitmapLock& l) {
        pix_solarize32(static_cast<uint32_t*>(l.pixels), picture.width, picture.height, l.modulo, l.format, t);
      });
      EXPECT_EQ(pm_test::first_difference(got, want, picture.width), "") << name << " threshold " << t;
    }
  }
}

}  // namespace
