// The blend, tint, mix, "over" and coverage kernels against the Python
// reference of their sums, on every 16- and 32-bit format and at every SIMD
// level the machine has; then the edge cases the rules single out.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "pixel/kernels/blit_kernels.h"
#include "pixel/kernels/pixel_format.h"
#include "pixel/support/pixel_files.h"

namespace {

// Builds random scenes, writes one text request per pixel for the reference, runs the kernels on
// copies of the same scenes and compares pixel by pixel. Scene holds the input in 32-bit slots,
// run_on narrows it for 16-bit kernels, and expect_lines matches results to answers by index. The
// requests must therefore be written in the order in which the answers are later read. The
// BlendEdges tests need no reference: they check single values, the borders of the written
// rectangle and copies that overlap.
const int kFormats[] = {0, 1, 2, 3, 4, 5, 6, 7, 10, 11, 12, 13};
constexpr int W = 37, H = 3;  // odd widths reach the scalar tails of the SIMD rows

// Caps the SIMD level for one scope. pixel_simd_limit hands back the earlier limit as it sets the
// new one, and the destructor restores it, also when a failed ASSERT leaves the test early. It
// needs a named variable: an unnamed temporary would end, and lift the cap, before the kernel
// runs.
struct SimdCap {
  explicit SimdCap(int level) : previous(pixel_simd_limit(level)) {}
  ~SimdCap() { pixel_simd_limit(previous); }
  int previous;
};

// Random pixels of a format's width in 32-bit slots, and a plane whose bytes
// are mostly 0 and 255 (the fast paths) with random bytes between.
struct Scene {
  int bits;
  std::vector<uint32_t> src, dst;
  std::vector<uint8_t> alpha, dst_alpha;
  // Codes up to 7 are the 16-bit formats; anything above is treated as 32-bit, so the 24-bit codes
  // 8 and 9 must not be passed in.
  Scene(int format, std::mt19937& rng) : bits(format <= 7 ? 16 : 32) {
    for (int i = 0; i < W * H; i++) {
      src.push_back(bits == 16 ? rng() & 0xFFFF : rng());
      dst.push_back(bits == 16 ? rng() & 0xFFFF : rng());
      // About a quarter of the bytes are 0 by choice, a quarter 255, and the rest random.
      int pick = rng() % 4;
      alpha.push_back(pick == 0 ? 0 : pick == 1 ? 255 : static_cast<uint8_t>(rng()));
      // Every fifth destination alpha is 0. Pixel 20 also lies in the run of zero source alphas
      // set below, so "over" is certain to meet a pixel where both alphas are 0.
      dst_alpha.push_back(i % 5 == 0 ? 0 : static_cast<uint8_t>(rng()));
    }
    for (int i = 8; i < 16; i++) alpha[i] = 255;  // one whole group of eight of each kind
    for (int i = 16; i < 24; i++) alpha[i] = 0;
  }
};

// Runs a 32- or 16-bit kernel on a copy of dst laid out in the format's width.
template <typename Run32, typename Run16>
std::vector<uint32_t> run_on(const Scene& s, Run32 run32, Run16 run16) {
  // The 32-bit kernels can read the scene's source directly, so run32 gets only the destination;
  // run16 needs the narrowed source as well.
  if (s.bits == 32) {
    std::vector<uint32_t> d = s.dst;
    run32(d.data());
    return d;
  }
  // Nothing is lost here, because a 16-bit scene masks its pixels to 0xFFFF when it is built.
  std::vector<uint16_t> src16(s.src.begin(), s.src.end()), d16(s.dst.begin(), s.dst.end());
  run16(src16.data(), d16.data());
  return std::vector<uint32_t>(d16.begin(), d16.end());
}

class BlendReference : public pm_test::PixelFolderTest {
 protected:
  // Checks each pixel against the reference line of the same index.
  void expect_lines(const std::vector<uint32_t>& got, const std::vector<std::string>& want, size_t first,
                    const std::string& what) {
    for (size_t i = 0; i < got.size(); i++) {
      // Guards the index below. A failure returns from this helper only; the calling test goes on.
      ASSERT_LT(first + i, want.size());
      // The comparison is of text, so an answer has to be the plain decimal number and nothing
      // else.
      EXPECT_EQ(std::to_string(got[i]), want[first + i]) << what << " pixel " << i;
    }
  }
};

TEST_F(BlendReference, AlphaBlendOverAndCopyWhere) {
  std::mt19937 rng(21);
  std::ostringstream cases;
  std::vector<Scene> scenes;
  for (int f : kFormats) scenes.emplace_back(f, rng);
  for (size_t k = 0; k < scenes.size(); k++) {
    const Scene& s = scenes[k];
    for (int i = 0; i < W * H; i++)
      cases << "blend " << s.bits << " " << kFormats[k] << " " << s.dst[i] << " " << s.src[i] << " " << int(s.alpha[i])
            << "\n";
    for (int i = 0; i < W * H; i++)
      cases << "over " << s.bits << " " << kFormats[k] << " " << s.dst[i] << " " << s.src[i] << " "
            << int(s.alpha[i]) << " " << int(s.dst_alpha[i]) << "\n";
  }
  std::vector<std::string> want = reference(cases.str());
  for (size_t k = 0; k < scenes.size(); k++) {
    const Scene& s = scenes[k];
    const int format = kFormats[k];
    const size_t base = k * 2 * W * H;
    // The scene is const, so the kernel gets its alpha planes as read-only data and the same scene
    // can serve every run. Only the destination differs between calls.
    auto blit = [&](const void* src, void* dst) {
      return AlphaBlit{src, W, 0, 0, dst, W, 0, 0, s.alpha.data(), W, 0, 0, s.dst_alpha.data(), W, 0, 0, W, H, format};
    };
    // Only the blend is repeated for each level; "over" and "copy where" run once, after the cap
    // has been lifted again.
    for (int level = 0; level <= 2; level++) {
      SimdCap cap(level);
      auto blended = run_on(
          s, [&](uint32_t* d) { pix_blit_alpha_kernel(blit(s.src.data(), d), ALPHABLIT_BLEND, 4); },
          [&](uint16_t* src, uint16_t* d) { pix_blit_alpha_kernel(blit(src, d), ALPHABLIT_BLEND, 2); });
      expect_lines(blended, want, base, "blend format " + std::to_string(format) + " level " + std::to_string(level));
    }
    auto over = run_on(
        s, [&](uint32_t* d) { pix_blit_alpha_kernel(blit(s.src.data(), d), ALPHABLIT_OVER, 4); },
        [&](uint16_t* src, uint16_t* d) { pix_blit_alpha_kernel(blit(src, d), ALPHABLIT_OVER, 2); });
    expect_lines(over, want, base + W * H, "over format " + std::to_string(format));
    auto where = run_on(
        s, [&](uint32_t* d) { pix_blit_alpha_kernel(blit(s.src.data(), d), ALPHABLIT_COPY_WHERE, 4); },
        [&](uint16_t* src, uint16_t* d) { pix_blit_alpha_kernel(blit(src, d), ALPHABLIT_COPY_WHERE, 2); });
    // This rule needs no reference: any alpha other than 0, even 1, takes the source pixel whole,
    // and 0 keeps the destination.
    for (int i = 0; i < W * H; i++) EXPECT_EQ(where[i], s.alpha[i] ? s.src[i] : s.dst[i]) << "copy where " << i;
  }
}

TEST_F(BlendReference, TintAndMaskedMix) {
  std::mt19937 rng(5);
  std::ostringstream cases;
  std::vector<Scene> scenes;
  std::vector<int> levels;
  std::vector<uint32_t> colours;
  // For codes 0 to 3 the bit f & 4 is clear and the mask 0xFFDF drops bit 5 of the colour. If that
  // bit stayed set, it would be lost on conversion to a pixel, and the kernel and the reference
  // would start from different colours.
  for (int f : kFormats) {
    scenes.emplace_back(f, rng);
    levels.push_back(static_cast<int>(rng() % 256));
    // A native colour that the format can hold (555 layouts have no lowest green bit).
    colours.push_back(f <= 7 ? rng() & ((f & 4) ? 0xFFFF : 0xFFDF) : rng() & 0xFFFFFF);
  }
  for (size_t k = 0; k < scenes.size(); k++) {
    const Scene& s = scenes[k];
    // The tint colour is native; the reference takes it as a pixel of the format.
    uint32_t as_pixel = s.bits == 16 ? pixel16_from_native(kFormats[k], static_cast<uint16_t>(colours[k]))
                                     : pixel32_from_native(kFormats[k], colours[k]);
    for (int i = 0; i < W * H; i++)
      cases << "tint " << s.bits << " " << kFormats[k] << " " << s.dst[i] << " " << as_pixel << " " << levels[k]
            << "\n";
    // Here the source comes before the destination, while the tint lines above start with the
    // destination.
    for (int i = 0; i < W * H; i++)
      cases << "mixmask " << s.bits << " " << kFormats[k] << " " << s.src[i] << " " << s.dst[i] << " " << levels[k]
            << "\n";
  }
  std::vector<std::string> want = reference(cases.str());
  for (size_t k = 0; k < scenes.size(); k++) {
    const Scene& s = scenes[k];
    const int format = kFormats[k], level = levels[k];
    const size_t base = k * 2 * W * H;
    auto tinted = run_on(
        s, [&](uint32_t* d) { pix_tint32(d, 0, 0, W, W, H, colours[k], level, format); },
        [&](uint16_t*, uint16_t* d) { pix_tint16(d, 0, 0, W, W, H, static_cast<uint16_t>(colours[k]), level, format); });
    expect_lines(tinted, want, base, "tint format " + std::to_string(format));
    // A mask with every other bit set: unmasked pixels keep the destination.
    std::vector<uint8_t> mask(((W + 15) / 16) * 2 * H, 0xAA);
    // Mask rows are padded to 16-bit words: 37 pixels take (37 + 15) / 16 * 2 = 6 bytes.
    auto mixed = run_on(
        s,
        [&](uint32_t* d) {
          pix_mix_masked32(s.src.data(), 0, 0, W, d, 0, 0, W, W, H, mask.data(), 0, 0, (W + 15) / 16 * 2, level,
                           format);
        },
        [&](uint16_t* src, uint16_t* d) {
          pix_mix_masked16(src, 0, 0, W, d, 0, 0, W, W, H, mask.data(), 0, 0, (W + 15) / 16 * 2, level, format);
        });
    for (int y = 0; y < H; y++)
      for (int x = 0; x < W; x++) {
        size_t i = static_cast<size_t>(y) * W + x;
        // 0xAA is 10101010 and the highest bit belongs to the leftmost pixel, so the even columns
        // are the ones that get mixed.
        if (x % 2 == 0) {
          EXPECT_EQ(std::to_string(mixed[i]), want[base + W * H + i]) << "mix format " << format << " pixel " << i;
        } else {
          EXPECT_EQ(mixed[i], s.dst[i]) << "masked out, format " << format;
        }
      }
  }
}

TEST_F(BlendReference, CoveragePaintModes) {
  std::mt19937 rng(9);
  struct Run {
    int format, mode, level;
    bool with_alpha, textured;
  };
  std::vector<Run> runs;
  // Four formats, six modes and three variants make 72 runs. Variant 0 has an alpha plane and one
  // colour, variant 1 drops the alpha plane, and variant 2 adds a texture except in mode 3.
  for (int f : {4, 1, 10, 13})
    for (int mode = 0; mode <= 5; mode++)
      for (int variant = 0; variant < 3; variant++)
        runs.push_back({f, mode, static_cast<int>(rng() % 256), variant != 1, variant == 2 && mode != 3});
  std::ostringstream cases;
  struct Data {
    Scene scene;
    // Both planes get the same numbers, so the expected result does not depend on which of them a
    // mode reads.
    std::vector<uint8_t> cov;
    std::vector<uint16_t> cov16;
    uint32_t colour;
  };
  std::vector<Data> data;
  for (const Run& r : runs) {
    Data d{Scene(r.format, rng), {}, {}, 0};
    for (int i = 0; i < W * H; i++) {
      int pick = rng() % 4;
      uint8_t c = pick == 0 ? 0 : pick == 1 ? 255 : static_cast<uint8_t>(rng());
      // Mode 4 takes coverage on a scale of 0..64, so the value is replaced: full coverage is 64
      // here, and % 65 keeps the random ones in range.
      if (r.mode == 4) c = pick == 0 ? 0 : pick == 1 ? 64 : static_cast<uint8_t>(rng() % 65);
      d.cov.push_back(c);
      d.cov16.push_back(c);
    }
    d.colour = d.scene.bits == 16 ? rng() & 0xFFFF : rng();
    data.push_back(d);
  }
  for (size_t k = 0; k < runs.size(); k++) {
    const Run& r = runs[k];
    const Data& d = data[k];
    for (int i = 0; i < W * H; i++) {
      uint32_t colour = r.textured ? d.scene.src[i] : d.colour;
      // -1 tells the reference that there is no alpha plane; a real alpha is 0..255.
      int ch = r.with_alpha ? d.scene.dst_alpha[i] : -1;
      cases << "coverage " << d.scene.bits << " " << r.format << " " << r.mode << " " << int(d.cov[i]) << " " << ch
            << " " << r.level << " " << d.scene.dst[i] << " " << colour << "\n";
    }
  }
  std::vector<std::string> want = reference(cases.str());
  // The loop below indexes want without a check of its own, so a short answer has to stop the test
  // here.
  ASSERT_EQ(want.size(), runs.size() * W * H);
  for (size_t k = 0; k < runs.size(); k++) {
    const Run& r = runs[k];
    const Data& d = data[k];
    // The kernel writes new alphas into this plane, so each run gets its own copy; the scene keeps
    // the alphas that were sent to the reference.
    std::vector<uint8_t> alpha = d.scene.dst_alpha;
    std::vector<uint16_t> tex16(d.scene.src.begin(), d.scene.src.end());
    auto paint = [&](const void* texture, void* dst) {
      CoveragePaint p{};
      p.coverage = d.cov.data();
      p.coverage_modulo = W;
      p.coverage16 = d.cov16.data();
      p.coverage16_modulo = W;
      // A null texture makes the kernel paint with the single colour, matching the choice made
      // when the requests were written.
      p.texture = r.textured ? texture : nullptr;
      p.texture_modulo = W;
      p.dst = dst;
      p.dst_modulo = W;
      p.dst_alpha = r.with_alpha ? alpha.data() : nullptr;
      p.dst_alpha_modulo = W;
      p.width = W, p.height = H, p.format = r.format, p.colour = d.colour, p.mode = r.mode, p.level = r.level;
      return p;
    };
    auto got = run_on(
        d.scene, [&](uint32_t* dst) { pix_coverage_paint32(paint(d.scene.src.data(), dst)); },
        [&](uint16_t*, uint16_t* dst) { pix_coverage_paint16(paint(tex16.data(), dst)); });
    for (int i = 0; i < W * H; i++) {
      // Each answer holds two numbers, the pixel and its new alpha. The second is compared only
      // when the run has an alpha plane.
      std::istringstream line(want[k * W * H + i]);
      long pixel, a;
      line >> pixel >> a;
      SCOPED_TRACE("format " + std::to_string(r.format) + " mode " + std::to_string(r.mode) + " pixel " +
                   std::to_string(i) + (r.textured ? " textured" : "") + (r.with_alpha ? " with alpha" : ""));
      EXPECT_EQ(got[i], static_cast<uint32_t>(pixel));
      if (r.with_alpha) {
        EXPECT_EQ(alpha[i], a);
      }
    }
  }
}

// ---- The cases the rules single out -------------------------------------------------
TEST(BlendEdges, TintMixBlendOverAndCoverage) {
  uint32_t p = 0x00000000;
  pix_tint32(&p, 0, 0, 1, 1, 1, 0xFFFFFF, 0, 10);
  EXPECT_EQ(p, 0u) << "level 0 changes nothing";
  // Level 0 left p at zero, so this starts from black: 255 * 128 / 256 is 127.5, rounded down to
  // 127, or 0x7F.
  pix_tint32(&p, 0, 0, 1, 1, 1, 0xFFFFFF, 128, 10);
  EXPECT_EQ(p, 0x7F7F7Fu) << "0 toward 255 at 128 is 127";

  for (int level = 0; level <= 2; level++) {
    SimdCap cap(level);
    uint32_t src[8], dst[8];
    uint8_t a[8] = {255, 254, 0, 255, 254, 0, 1, 128};
    // The top bytes differ so that the outcomes can be told apart: 0x80 means copied, 0x40
    // untouched and 0 blended. The eight alphas mix all three within one group. For 254 the sum is
    // 255 * 254 / 256, which rounds down to 253, or 0xFD.
    for (int i = 0; i < 8; i++) src[i] = 0x80FFFFFF, dst[i] = 0x40000000;
    AlphaBlit b{src, 8, 0, 0, dst, 8, 0, 0, a, 8, 0, 0, nullptr, 0, 0, 0, 8, 1, 10};
    pix_alpha_blend32(b);
    EXPECT_EQ(dst[0], 0x80FFFFFFu) << "alpha 255 copies the source exactly, alpha byte too";
    EXPECT_EQ(dst[1], 0x00FDFDFDu) << "254: 0 toward 255 is 253, alpha byte 0";
    EXPECT_EQ(dst[2], 0x40000000u) << "alpha 0 leaves the destination";
    EXPECT_EQ(dst[6], 0x00000000u) << "alpha 1: floor(255 / 256) = 0";
  }

  // The destination weighs (255 - 128) * 255 / 255 = 127, the alphas add up to 255, and white over
  // black gives 255 * 128 / 255 = 128, or 0x80.
  uint32_t s = 0x00FFFFFF, d = 0x00000000;
  uint8_t l = 128, o = 255;
  AlphaBlit over{&s, 1, 0, 0, &d, 1, 0, 0, &l, 1, 0, 0, &o, 1, 0, 0, 1, 1, 10};
  pix_alpha_over32(over);
  EXPECT_EQ(d, 0x808080u) << "dw 127, A 255, channel 128";
  // The blit holds pointers to d and l, so new values are enough to use it a second time.
  d = 0x00123456, l = 255;
  pix_alpha_over32(over);
  EXPECT_EQ(d, 0x00FFFFFFu) << "source alpha 255 copies";

  EXPECT_EQ(coverage_alpha(128, 255, 255), 191) << "mode 2, opaque destination, coverage 128";
  uint32_t px = 0x00000000;
  uint8_t c = 63;
  // 63 * 4 = 252, and 255 * 252 / 256 rounds down to 251, or 0xFB. The fields that are not set
  // stay null or zero, so there is no texture and no alpha plane.
  CoveragePaint cp{};
  cp.coverage = &c, cp.coverage_modulo = 1, cp.dst = &px, cp.dst_modulo = 1, cp.width = 1, cp.height = 1;
  cp.format = 10, cp.colour = 0x00FFFFFF, cp.mode = COVERAGE_BLEND64;
  pix_coverage_paint32(cp);
  EXPECT_EQ(px, 0x00FBFBFBu) << "coverage 63 on the 0..64 scale weighs 252";

  uint32_t keep[2] = {0x11111111, 0x22222222}, from[2] = {0x33333333, 0x44444444};
  uint8_t none[2] = {0, 0};
  pix_mix_masked32(from, 0, 0, 2, keep, 0, 0, 2, 2, 1, none, 0, 0, 2, 200, 10);
  EXPECT_EQ(keep[0], 0x11111111u) << "a mask of all zero bits changes nothing";
  // Without a mask every pixel is mixed. Level 255 counts as full: the plain sum 17 + 34 * 255 /
  // 256, rounded down, would give 50 (0x32) and not 0x33.
  pix_mix_masked32(from, 0, 0, 2, keep, 0, 0, 2, 2, 1, nullptr, 0, 0, 0, 255, 10);
  EXPECT_EQ(keep[0], 0x00333333u) << "level 255 without a mask gives the source";
}

TEST(BlendEdges, KernelsStayInsideTheirRectangles) {
  // A 3x2 rectangle at (2, 1) of a 7x4 buffer: every kernel writes only there.
  const int w = 7, h = 4;
  // White over a zero destination makes each write visible, since every kernel below leaves a
  // value other than 0 where it paints.
  std::vector<uint32_t> src(w * h, 0x00FFFFFF), dst(w * h, 0x00000000);
  std::vector<uint8_t> a(w * h, 200), mask(2 * h, 0xFF);
  auto inside = [](int x, int y) { return x >= 2 && x < 5 && y >= 1 && y < 3; };
  // Clears the buffer at the end, so each kernel starts from zeros. Otherwise pixels left by the
  // one before could hide a kernel that writes nothing.
  auto check = [&](const char* what) {
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++)
        if (!inside(x, y)) {
          EXPECT_EQ(dst[y * w + x], 0u) << what << " " << x << "," << y;
        } else {
          EXPECT_NE(dst[y * w + x], 0u) << what << " " << x << "," << y;
        }
    std::fill(dst.begin(), dst.end(), 0);
  };
  pix_copy_rect32(src.data(), 0, 0, w, dst.data(), 2, 1, w, 3, 2);
  check("copy");
  pix_copy_rect_masked32(src.data(), 1, 1, w, dst.data(), 2, 1, w, 3, 2, mask.data(), 2);
  check("masked copy");
  fill_rect32(dst.data(), 2, 1, w, 3, 2, 5);
  check("fill");
  pix_fill_masked32(mask.data(), 3, 0, 2, dst.data(), 2, 1, w, 3, 2, 5);
  check("masked fill");
  // 255 * 100 / 256 rounds down to 99, so the tinted pixels differ from 0.
  pix_tint32(dst.data(), 2, 1, w, 3, 2, 0xFFFFFF, 100, 10);
  check("tint");
  // Alpha 200 is neither 0 nor 255, so the kernels have to mix. The same plane serves as
  // destination alpha, read from (2, 1) like the pixels.
  AlphaBlit b{src.data(), w, 0, 0, dst.data(), w, 2, 1, a.data(), w, 0, 0, a.data(), w, 2, 1, 3, 2, 10};
  for (int kind = 0; kind <= 2; kind++) {
    pix_blit_alpha_kernel(b, kind, 4);
    check("alpha kernel");
  }
}

TEST(BlendEdges, CopiesWithinOneBufferKeepTheirSource) {
  // Rows copied one down inside one buffer (a scroll): each row arrives intact.
  std::vector<uint16_t> buf(4 * 5);
  for (size_t i = 0; i < buf.size(); i++) buf[i] = static_cast<uint16_t>(i);
  // The expected rows must come from a copy, because the call overwrites rows 1 to 3 of the buffer
  // it reads.
  std::vector<uint16_t> before = buf;
  // Source rows 0..2 and target rows 1..3 overlap. Copying from the top down would overwrite row 1
  // before it is read, and row 0 would be repeated in every target row; instead buf[15] has to end
  // up as 10, the first pixel of the old row 2.
  pix_copy_rect16(buf.data(), 0, 0, 5, buf.data(), 0, 1, 5, 5, 3);
  for (int y = 1; y < 4; y++)
    for (int x = 0; x < 5; x++) EXPECT_EQ(buf[y * 5 + x], before[(y - 1) * 5 + x]);
}

}  // namespace
