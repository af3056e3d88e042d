// The effect operations on bitmaps: parameter rules, no lock where nothing
// is to be done, refused locks, the compound effects and the movers against
// the effect reference, and the shadow planes.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "pixel/bitmap/bitmap_handle.h"
#include "pixel/bitmap/bitmap_blit.h"
#include "pixel/bitmap/bitmap_pixels.h"
#include "pixel/bitmap/bitmap_planes.h"
#include "pixel/effects/effect_ops.h"
#include "pixel/effects/filter_convolve.h"
#include "pixel/kernels/pixel_format.h"
#include "pixel/kernels/pixel_rows.h"
#include "pixel/support/effect_files.h"
#include "pixel/support/fake_adapter.h"

namespace {

// A w x h bitmap of varied colours (heap, screen format), with a mask whose
// odd columns are clear and an alpha plane of a ramp.
struct Triple {
  // The three handles are owned raw pointers that the destructor frees, so tests build a Triple in
  // place and let their lambdas capture it by reference. Its contents depend on w and h alone. Two
  // Triples of one size therefore start equal, and the tests use a second one as the untouched or
  // differently treated twin of the first.
  int w, h;
  BitmapHandle* bitmap;
  BitmapHandle* mask;
  BitmapHandle* alpha;
  Triple(int w_, int h_) : w(w_), h(h_) {
    bitmap = bitmap_new(w, h, 0, nullptr);
    mask = mask_new(bitmap, w, h, 1, nullptr, 0);
    alpha = alpha_plane_new(w, h, 1, nullptr, 0);
    std::vector<uint32_t> argb(static_cast<size_t>(w) * h);
    // The multiplier scatters the index over the three colour bytes, and the mask keeps the top
    // byte 0. Pixel 0 is black and pixel 1 is 0x9E3779B1 & 0xFFFFFF = 0x3779B1.
    for (size_t i = 0; i < argb.size(); i++) argb[i] = static_cast<uint32_t>(i * 2654435761u) & 0xFFFFFF;
    bitmap_write_argb(argb.data(), 0, 0, w * 4, bitmap, 0, 0, w, h);
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++)
        if (x % 2 == 0) bitmap_write_pixel(mask, x, y, MASKVISIBLE, 1);
    // The plane is filled through a lock because its rows lie l.modulo bytes apart, which need not
    // equal w. The ramp x * 9 + y wraps at 256: in a 32 x 16 Triple the last byte is 31 * 9 + 15 =
    // 294, stored as 38.
    BitmapLock l;
    if (bitmap_lock(alpha, 0, &l)) {
      for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) static_cast<uint8_t*>(l.pixels)[y * l.modulo + x] = static_cast<uint8_t>(x * 9 + y);
      bitmap_unlock(&l);
    }
  }
  // The mask was made from the bitmap, so the planes go first and the bitmap last, the reverse of
  // the order in the constructor.
  ~Triple() {
    plane_free(alpha);
    plane_free(mask);
    bitmap_free(bitmap);
  }
  std::vector<uint32_t> colours() const { return pm_test::rgb_of(bitmap, w, h); }
  std::vector<uint32_t> alphas() const { return pm_test::bytes_of(alpha, w, h); }
  // One entry per pixel, row by row, so a test finds the bit of (x, y) at y * w + x, the same
  // index as in colours() and alphas().
  std::vector<uint32_t> bits() const {
    std::vector<uint32_t> v;
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) v.push_back(bitmap_read_pixel(mask, x, y, 1));
    return v;
  }
};

TEST(EffectOps, SwirlClampsItsDegrees) {
  // Returns copies of the colours, mask bits and alpha bytes together, taken before the Triple is
  // destroyed. One comparison of two results then covers all three stores of the picture.
  auto swirled = [](int degrees) {
    Triple t(21, 15);
    EXPECT_EQ(bitmap_swirl(t.bitmap, t.mask, t.alpha, 21, 15, degrees), ERR_NONE);
    return std::make_tuple(t.colours(), t.bits(), t.alphas());
  };
  // This tells clamping from wrapping: 720 taken modulo 360 would be 0, which leaves the picture
  // as it was, whereas the limit makes it 359. The same goes for -400, which becomes -359 and not
  // -40.
  EXPECT_EQ(swirled(720), swirled(359));
  EXPECT_EQ(swirled(360), swirled(359));
  EXPECT_EQ(swirled(-400), swirled(-359));
  EXPECT_NE(swirled(-359), swirled(359)) << "negative degrees turn the other way";
  Triple t(21, 15);
  std::vector<uint32_t> before = t.colours();
  EXPECT_EQ(bitmap_swirl(t.bitmap, t.mask, t.alpha, 21, 15, 0), ERR_NONE);
  EXPECT_EQ(t.colours(), before) << "0 degrees";
}

TEST(EffectOps, NothingToDoTakesNoLock) {
  // The adapter has to exist before the Triple, so that the bitmap and planes are stores of the
  // fake and their locks reach its log. Being declared first, it is also destroyed last, after the
  // Triple has freed its handles.
  pm_test::FakeAdapter fake(ADAPTER_OWN_BITMAPS, 0);
  Triple t(8, 6);
  // Filling the Triple has already locked its stores; clearing the log leaves just what the
  // effects below do.
  fake.log.clear();
  // Block sizes of 1 and below, and factors of 1 for all three channels, cannot change a pixel.
  // The empty log shows that each call returns ERR_NONE before it asks for a lock.
  EXPECT_EQ(bitmap_pixelate(t.bitmap, t.mask, t.alpha, 8, 6, 1), ERR_NONE);
  EXPECT_EQ(bitmap_pixelate(t.bitmap, t.mask, t.alpha, 8, 6, -3), ERR_NONE);
  EXPECT_EQ(bitmap_gamma(t.bitmap, 8, 6, 1, 1, 1), ERR_NONE);
  EXPECT_EQ(bitmap_modulate(t.bitmap, 8, 6, 1, 1, 1), ERR_NONE);
  EXPECT_EQ(fake.joined(), "");
  // One factor other than 1 is enough to bring the lock back, and it is a single writable lock
  // with its matching unlock. This also shows that the empty log above was not empty for want of
  // logging.
  EXPECT_EQ(bitmap_gamma(t.bitmap, 8, 6, 1, 1, 1.5), ERR_NONE);
  EXPECT_EQ(fake.joined(), "LockBitMap #1 ro=0\nUnLockBitMap #1\n");
}

TEST(EffectOps, ARefusedLockChangesNothing) {
  pm_test::FakeAdapter fake(ADAPTER_OWN_BITMAPS, 0);
  Triple t(9, 7);
  // Counted before any effect runs. Should an effect create a store of its own, it comes later in
  // the list and stays out of the comparison.
  const size_t ours = fake.stores.size();  // the triple's three stores
  // Reads the stores' memory directly instead of locking, so it still works while fail_locks is
  // set. It copies row_bytes * height bytes of each store, so a stray write into the padding of a
  // row would show as well.
  auto bytes = [&] {
    std::vector<uint8_t> all;
    for (size_t i = 0; i < ours; i++) {
      const auto& s = fake.stores[i];
      all.insert(all.end(), s->pixels, s->pixels + s->row_bytes * s->height);
    }
    return all;
  };
  const std::vector<uint8_t> before = bytes();
  // Set only now, since the Triple's constructor needs working locks to fill its bitmap and
  // planes.
  fake.fail_locks = true;
  using Op = std::function<ErrorCode()>;
  // Each case must ask for real work. An effect with nothing to do returns ERR_NONE without a
  // lock, as gamma 1, 1, 1 does, and would miss the refusal; hence gamma 2, block size 3 and a
  // swirl of 90 degrees.
  struct Case {
    const char* name;
    Op op;
  } cases[] = {
      {"tint", [&] { return bitmap_tint(t.bitmap, 0, 0, 9, 7, 0xFF0000, 100); }},
      {"mix", [&] { return bitmap_mix(t.bitmap, t.bitmap, t.mask, 0, 0, 1, 1, 5, 5, 80, nullptr, 0, 0); }},
      {"grey", [&] { return bitmap_to_grey(t.bitmap, 9, 7, 0, nullptr); }},
      {"invert", [&] { return bitmap_invert(t.bitmap, 9, 7, nullptr); }},
      {"blur", [&] { return bitmap_convolve('b', t.bitmap, t.alpha, 9, 7, 1, 1, nullptr); }},
      {"blur the plane", [&] { return bitmap_convolve('b', nullptr, t.alpha, 9, 7, 1, 1, nullptr); }},
      {"solarize", [&] { return bitmap_solarize(t.bitmap, 9, 7, 100); }},
      {"gamma", [&] { return bitmap_gamma(t.bitmap, 9, 7, 2, 1, 1); }},
      {"contrast", [&] { return bitmap_contrast(t.bitmap, 9, 7, 1, 2, nullptr); }},
      {"modulate", [&] { return bitmap_modulate(t.bitmap, 9, 7, 1.2, 1, 1); }},
      {"normalize", [&] { return bitmap_normalize(t.bitmap, 9, 7, 1, 60, nullptr); }},
      {"sepia", [&] { return bitmap_sepia(t.bitmap, 9, 7, 200); }},
      {"charcoal", [&] { return bitmap_charcoal(t.bitmap, t.alpha, 9, 7, 1, 1); }},
      {"swirl", [&] { return bitmap_swirl(t.bitmap, t.mask, t.alpha, 9, 7, 90); }},
      {"pixelate", [&] { return bitmap_pixelate(t.bitmap, t.mask, t.alpha, 9, 7, 3); }},
      {"water", [&] { return bitmap_water_ripple(t.bitmap, t.mask, t.alpha, 9, 7, 4, 1, 0, 0.5, 0.5); }},
      {"oil", [&] { return bitmap_oil_paint(t.bitmap, 9, 7, 1); }},
      {"monochrome", [&] { return bitmap_monochrome(t.bitmap, 9, 7, 1); }},
  };
  for (const Case& c : cases) EXPECT_EQ(c.op(), ERR_LOCKBMAP) << c.name;
  // The count has to be back at 0: an effect that is refused one lock may not leave another one
  // open behind it.
  EXPECT_EQ(fake.locks_open, 0);
  EXPECT_TRUE(bytes() == before) << "no pixel, bit or alpha byte changed";
}

TEST(EffectOps, ConvolveRadiusZeroUsesSigmaOne) {
  // Three equal pictures, so that any difference afterwards comes from the parameters alone. With
  // radius 0 the sigma of 5 is replaced by 1. That rule belongs to bitmap_convolve: the width
  // search below it does tell sigmas apart at radius 0, giving 7 for sigma 1 and 11 for sigma 2.
  Triple a(17, 11), b(17, 11), c(17, 11);
  ASSERT_EQ(bitmap_convolve('b', a.bitmap, a.alpha, 17, 11, 0, 5, nullptr), ERR_NONE);
  ASSERT_EQ(bitmap_convolve('b', b.bitmap, b.alpha, 17, 11, 0, 1, nullptr), ERR_NONE);
  EXPECT_EQ(a.colours(), b.colours());
  EXPECT_EQ(a.alphas(), b.alphas());
  // This call passes no alpha plane, yet its colours must equal those of b, which had one: the
  // plane does not influence the colours.
  ASSERT_EQ(bitmap_convolve('b', c.bitmap, nullptr, 17, 11, -2, 5, nullptr), ERR_NONE);
  EXPECT_EQ(c.colours(), b.colours()) << "a negative radius counts as 0";
  Triple d(17, 11);
  // A null bitmap is allowed and means that just the plane is blurred. The plane must come out as
  // it does beside a bitmap, while the bitmap of d, which was not passed, keeps its unblurred
  // colours.
  ASSERT_EQ(bitmap_convolve('b', nullptr, d.alpha, 17, 11, 0, 1, nullptr), ERR_NONE);
  EXPECT_EQ(d.alphas(), b.alphas()) << "the plane alone";
  EXPECT_NE(d.colours(), b.colours());
}

TEST(EffectOps, GammaTablesAndTheColourOperations) {
  uint8_t t[256];
  // Entry i is 255 * (i / 255) ^ (1 / gamma), rounded to the nearest integer. Gamma 0 has no such
  // exponent and gives a table of zeros; gamma 1 gives the identity.
  gamma_table_fill(t, 0);
  for (int i = 0; i < 256; i++) ASSERT_EQ(t[i], 0);
  gamma_table_fill(t, 1);
  for (int i = 0; i < 256; i++) ASSERT_EQ(t[i], i);
  gamma_table_fill(t, 2);
  EXPECT_EQ(t[64], 128);  // 255 sqrt(64 / 255) = 127.75
  EXPECT_EQ(t[255], 255);
  EXPECT_EQ(t[1], 16);  // 15.97

  Triple g(6, 2);
  std::vector<uint32_t> before = g.colours();
  // Each channel goes through a table of its own, so one call tests three rules: red uses gamma 2,
  // green stays and blue turns to 0. The loop needs no mask on red because the top byte of a
  // colour word is 0.
  ASSERT_EQ(bitmap_gamma(g.bitmap, 6, 2, 2, 1, -3), ERR_NONE);
  std::vector<uint32_t> after = g.colours();
  gamma_table_fill(t, 2);
  for (size_t i = 0; i < after.size(); i++) {
    EXPECT_EQ(after[i] >> 16, t[before[i] >> 16]);
    EXPECT_EQ((after[i] >> 8) & 255, (before[i] >> 8) & 255) << "gamma 1 keeps green";
    EXPECT_EQ(after[i] & 255, 0u) << "a negative gamma counts as 0";
  }

  Triple tint(5, 5);
  // The first rectangle covers columns and rows 1 to 2, and level 255 replaces the colour
  // outright. The second starts at column -3 with width 5 and is clipped to columns 0 to 1 and
  // rows 3 to 4. Pixel 0 lies in neither, so it must match a new Triple.
  ASSERT_EQ(bitmap_tint(tint.bitmap, 1, 1, 2, 2, 0x00FF00, 255), ERR_NONE);
  ASSERT_EQ(bitmap_tint(tint.bitmap, -3, 3, 5, 9, 0x000000, 128), ERR_NONE);
  std::vector<uint32_t> c = tint.colours();
  EXPECT_EQ(c[1 * 5 + 1], 0x00FF00u);
  EXPECT_EQ(c[0], Triple(5, 5).colours()[0]);
  // Index 4 * 5 + 1 = 21. Shifting the whole word halves the three channels at once, and the mask
  // drops the bit that each channel would otherwise hand to the top of the one below it.
  EXPECT_EQ(c[4 * 5 + 1], (Triple(5, 5).colours()[21] >> 1) & 0x7F7F7F) << "half way to black";

  // mix: level 255 copies the source where the mask is set; with an alpha
  // plane the source alpha scaled by the level blends.
  Triple dst(6, 4), src(6, 4);
  // Taken from dst before it is mixed. It also serves as the original of blend further down, which
  // has the same size and so the same contents.
  const std::vector<uint32_t> orig = dst.colours();
  BitmapHandle* flat = bitmap_new(6, 4, 0, nullptr);
  bitmap_fill_rect(flat, 0, 0, 6, 4, 0x204060);
  ASSERT_EQ(bitmap_mix(dst.bitmap, flat, src.mask, 0, 0, 0, 0, 6, 4, 255, nullptr, 0, 0), ERR_NONE);
  std::vector<uint32_t> m = dst.colours();
  // Index 6 + 2 is column 2 of row 1. Even columns have their mask bit set and take the source;
  // column 3 beside it is odd and keeps its colour.
  EXPECT_EQ(m[6 + 2], 0x204060u);
  EXPECT_EQ(m[6 + 3], orig[6 + 3]) << "mask clear";
  Triple blend(6, 4);
  // The level 0 mix must leave the picture untouched, so the level 255 mix that follows starts
  // from the original colours again.
  ASSERT_EQ(bitmap_mix(blend.bitmap, flat, nullptr, 0, 0, 0, 0, 6, 4, 0, src.alpha, 6, 4), ERR_NONE);
  EXPECT_EQ(blend.colours(), orig) << "level 0 scales the alpha to nothing";
  ASSERT_EQ(bitmap_mix(blend.bitmap, flat, nullptr, 0, 0, 0, 0, 6, 4, 255, src.alpha, 6, 4), ERR_NONE);
  m = blend.colours();
  EXPECT_EQ(m[0], orig[0]) << "alpha 0 at (0, 0)";
  // The alpha at (5, 3) is 5 * 9 + 3 = 48, about a fifth of the way to the source. The pixel
  // starts as 0xFBEEE7, so its red moves from 251 toward 32 by about 41, far more than rounding
  // could hide.
  EXPECT_NE(m[3 * 6 + 5], orig[3 * 6 + 5]);
  bitmap_free(flat);
}

TEST(EffectOps, MonochromeAndPixelate) {
  for (int dither : {0, 1}) {
    Triple t(32, 16);
    ASSERT_EQ(bitmap_monochrome(t.bitmap, 32, 16, dither), ERR_NONE);
    int white = 0;
    for (uint32_t c : t.colours()) {
      ASSERT_TRUE(c == 0 || c == 0xFFFFFF) << std::hex << c;
      white += c != 0;
    }
    // The picture has 32 * 16 = 512 pixels, so these two limits demand more than 100 white and
    // more than 100 black ones. A threshold that turns nearly everything to one colour fails.
    EXPECT_GT(white, 100) << dither;
    EXPECT_LT(white, 412) << dither;
  }
  Triple t(7, 5);
  std::vector<uint32_t> before = t.colours(), alpha = t.alphas();
  ASSERT_EQ(bitmap_pixelate(t.bitmap, t.mask, t.alpha, 7, 5, 100), ERR_NONE);
  // The block is min(7, 5, 100) = 5: columns 0..4 take pixel (0, 0) (shown
  // by the mask), columns 5..6 pixel (5, 0) (shown too: column 5 is odd, so
  // its bit is clear and the block stays hidden).
  std::vector<uint32_t> after = t.colours(), bits = t.bits();
  for (int y = 0; y < 5; y++) {
    for (int x = 0; x < 5; x++) {
      EXPECT_EQ(after[y * 7 + x], before[0]);
      EXPECT_EQ(bits[y * 7 + x], 1u);
    }
    // Column 6 is even, so its bit was set before the call. It reads 0 now because the block takes
    // the bit of its first pixel as a whole, and the colours of a hidden block are not written.
    for (int x = 5; x < 7; x++) {
      EXPECT_EQ(after[y * 7 + x], before[y * 7 + x]);
      EXPECT_EQ(bits[y * 7 + x], 0u);
    }
  }
  EXPECT_EQ(t.alphas(), alpha) << "with a mask the alpha plane is left alone";
}

TEST(EffectOps, ShadowPlanes) {
  // The plane grows by the radius on each side: 10 + 2 * 4 = 18, with the box at columns and rows
  // 4 to 13. The caller owns the result and frees it with plane_free.
  BitmapHandle* box = shadow_alpha_new(nullptr, nullptr, 0, 0, 10, 10, 4, 4.0 / 3, 200, 0, 0);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->width, 18);
  EXPECT_EQ(box->height, 18);
  std::vector<uint32_t> v = pm_test::bytes_of(box, 18, 18);
  // From (9, 9) the kernel reaches 4 pixels each way, to 5 and 13, which is still inside the box,
  // so the level of 200 survives. Column 2 lies two pixels outside the box and gets some of it,
  // but less than half.
  EXPECT_EQ(v[9 * 18 + 9], 200u) << "the middle keeps the level";
  EXPECT_GT(v[9 * 18 + 2], 0u) << "blurred beyond the box";
  EXPECT_LT(v[9 * 18 + 2], 100u);
  EXPECT_EQ(v[0], 0u);
  plane_free(box);

  Triple t(10, 6);
  // Here the shape comes from the mask, and the hardening flag pushes each blurred value to 0 or
  // 255, whatever the level of 90. The size is 10 + 2 * 2 = 14 by 6 + 2 * 2 = 10.
  BitmapHandle* hard = shadow_alpha_new(nullptr, t.mask, 0, 0, 10, 6, 2, 1, 90, 1, 0);
  ASSERT_NE(hard, nullptr);
  EXPECT_EQ(hard->width, 14);
  for (uint32_t b : pm_test::bytes_of(hard, 14, 10)) ASSERT_TRUE(b == 0 || b == 255) << b;
  plane_free(hard);
  BitmapHandle* soft = shadow_alpha_new(t.alpha, t.mask, 0, 0, 10, 6, 2, 1, 90, 1, 1);
  ASSERT_NE(soft, nullptr);
  bool between = false;
  for (uint32_t b : pm_test::bytes_of(soft, 14, 10)) between |= b > 0 && b < 255;
  EXPECT_TRUE(between) << "softened again after hardening";
  plane_free(soft);
}

class EffectOpsReference : public pm_test::EffectFolderTest {};

TEST_F(EffectOpsReference, CompoundEffectsAndTheWaterBrush) {
  // The fixed seed makes the plasma repeatable, and the odd sides leave a remainder where an
  // effect halves them or works in blocks.
  convert("-size 25x17 -seed 13 plasma:tomato-steelblue -depth 8 in.ppm");
  pm_test::Pnm picture = load("in.ppm");
  const int w = picture.width, h = picture.height;
  for (int format : {PIXFMT_ARGB32, PIXFMT_RGB565}) {
    // The last argument sets the format in which bitmap_of creates its bitmaps, so the adapter
    // must live through all cases of this round.
    pm_test::FakeAdapter screen(0, 0, PIXFMT_ARGB32, 0, format);
    const std::string bits = format == PIXFMT_ARGB32 ? "32" : "16";
    // A job holds the values the effect should arrive at, the lambda what a caller passes. Sepia
    // 900 is limited to 255, and oil -4 counts as 0. Modulate 1.2, 0.8, 1.5 appears as percentages
    // in reverse order, 150 80 120. In the first water job the centre 0.5, 0.5 of 25 x 17 is
    // truncated to 12 8; in the second, -1 and 0.99 become 0 16.
    struct Case {
      std::string job;
      std::function<ErrorCode(BitmapHandle*)> op;
    } cases[] = {
        {"effect sepiatone " + bits + " 180", [&](BitmapHandle* b) { return bitmap_sepia(b, w, h, 180); }},
        {"effect sepiatone " + bits + " 255", [&](BitmapHandle* b) { return bitmap_sepia(b, w, h, 900); }},
        {"effect charcoal " + bits + " 0 0.3", [&](BitmapHandle* b) { return bitmap_charcoal(b, nullptr, w, h, 0, 0.3); }},
        {"effect charcoal " + bits + " 1 1.5", [&](BitmapHandle* b) { return bitmap_charcoal(b, nullptr, w, h, 1, 1.5); }},
        {"effect modulate " + bits + " 150 80 120",
         [&](BitmapHandle* b) { return bitmap_modulate(b, w, h, 1.2, 0.8, 1.5); }},
        {"effect contrast " + bits + " -1 3", [&](BitmapHandle* b) { return bitmap_contrast(b, w, h, 0, 3, nullptr); }},
        {"effect oil " + bits + " 1", [&](BitmapHandle* b) { return bitmap_oil_paint(b, w, h, 1); }},
        {"effect oil " + bits + " 0", [&](BitmapHandle* b) { return bitmap_oil_paint(b, w, h, -4); }},
        {"water " + bits + " 6 2 2 0 12 8 12 -1 3 0", [&](BitmapHandle* b) {
           return bitmap_water_ripple(b, nullptr, nullptr, w, h, 6, 2, 3, 0.5, 0.5);
         }},
        {"water " + bits + " 1 1 1 0 0 16 16 -1 0 0", [&](BitmapHandle* b) {
           return bitmap_water_ripple(b, nullptr, nullptr, w, h, -5, 1, 0, -1, 0.99);
         }},
        {"swirl " + bits + " -120 0", [&](BitmapHandle* b) { return bitmap_swirl(b, nullptr, nullptr, w, h, -120); }},
    };
    for (const Case& c : cases) {
      std::vector<uint32_t> want = reference_rgb(c.job);
      // The effects work in place, so each case gets a new bitmap of the picture; otherwise one
      // effect would start from the result of the last.
      BitmapHandle* b = pm_test::bitmap_of(picture);
      EXPECT_EQ(c.op(b), ERR_NONE) << c.job;
      EXPECT_EQ(pm_test::first_difference(pm_test::rgb_of(b, w, h), want, w), "") << c.job;
      bitmap_free(b);
    }
  }
}

TEST(EffectOps, WaterAtTheCornerDisplacesNothing) {
  Triple t(12, 9);
  std::vector<uint32_t> before = t.colours();
  ASSERT_EQ(bitmap_water_ripple(t.bitmap, t.mask, t.alpha, 12, 9, 3, 5, 2, 0, 0), ERR_NONE);
  EXPECT_EQ(t.colours(), before) << "the centre at (0, 0): radius 0";
}

}  // namespace

namespace {

// Parameters far outside their ranges are clamped or refused, never a crash
// or an endless loop (the sanitizer build runs this too).
TEST(EffectOps, OddParametersAreSafe) {
  // NaN fails every comparison, so it slips through a clamp written as two plain tests, and
  // converting it or infinity to an integer is undefined. INT32_MIN cannot be negated, and a
  // position plus INT32_MAX can overflow. These are the values that range checks tend to miss.
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  Triple t(13, 9);
  using Op = std::function<ErrorCode()>;
  // The operations run one after another on the same Triple, so the colours are not compared. What
  // counts is that each one returns, with ERR_NONE, even for rectangles far larger than the 13 x 9
  // bitmap and for the unknown filter letter.
  const Op ops[] = {
      [&] { return bitmap_tint(t.bitmap, INT32_MIN, INT32_MAX, INT32_MAX, INT32_MAX, 0xFFFFFFFF, INT32_MIN); },
      [&] { return bitmap_mix(t.bitmap, t.bitmap, t.mask, -5, INT32_MAX, 3, -9, 100, 100, 999, nullptr, 0, 0); },
      [&] { return bitmap_to_grey(t.bitmap, INT32_MAX, -1, 7, nullptr); },
      [&] { return bitmap_convolve('s', t.bitmap, t.alpha, 1000, 1000, nan, nan, nullptr); },
      [&] { return bitmap_convolve('b', t.bitmap, t.alpha, 13, 9, 3, nan, nullptr); },
      [&] { return bitmap_convolve('e', t.bitmap, nullptr, 13, 9, -inf, inf, nullptr); },
      [&] { return bitmap_convolve('q', t.bitmap, t.alpha, 13, 9, 1, 1, nullptr); },
      [&] { return bitmap_solarize(t.bitmap, 13, 9, INT32_MIN); },
      [&] { return bitmap_gamma(t.bitmap, 13, 9, nan, inf, 1e-300); },
      [&] { return bitmap_contrast(t.bitmap, 13, 9, 1, -5, nullptr); },
      [&] { return bitmap_modulate(t.bitmap, 13, 9, inf, nan, 1e12); },
      [&] { return bitmap_normalize(t.bitmap, 13, 9, -1e9, 1e9, nullptr); },
      [&] { return bitmap_sepia(t.bitmap, 13, 9, nan); },
      [&] { return bitmap_charcoal(t.bitmap, t.alpha, 13, 9, nan, -3); },
      [&] { return bitmap_swirl(t.bitmap, t.mask, t.alpha, 13, 9, INT32_MIN); },
      [&] { return bitmap_pixelate(t.bitmap, t.mask, t.alpha, 13, 9, INT32_MAX); },
      [&] { return bitmap_water_ripple(t.bitmap, t.mask, t.alpha, 13, 9, INT32_MIN, INT32_MAX, INT32_MIN, nan, inf); },
      [&] { return bitmap_water_ripple(t.bitmap, nullptr, nullptr, 13, 9, 1, -7, INT32_MAX, 0.3, 0.6); },
      [&] { return bitmap_oil_paint(t.bitmap, 13, 9, nan); },
      [&] { return bitmap_monochrome(t.bitmap, 13, 9, -1); },
  };
  for (const Op& op : ops) EXPECT_EQ(op(), ERR_NONE);
  // An empty area gives no plane at all. A negative radius, in contrast, counts as 0: the plane
  // below is made and keeps the width of 13, without a margin.
  EXPECT_EQ(shadow_alpha_new(nullptr, nullptr, 0, 0, -4, 3, 2, 1, 255, 0, 0), nullptr);
  BitmapHandle* s = shadow_alpha_new(t.alpha, nullptr, 0, 0, 13, 9, -4, nan, 999, 1, 1);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->width, 13);
  plane_free(s);
}

}  // namespace
