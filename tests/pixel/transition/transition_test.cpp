// Transition kernels: the integer square root, pixelation, dissolve masks,
// masked copies and the roll, and the water ripple and swirl frames against
// the effect reference's arithmetic on pictures that ImageMagick draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "pixel/kernels/blit_kernels.h"
#include "pixel/kernels/pixel_channels.h"
#include "pixel/kernels/pixel_format.h"
#include "pixel/kernels/pixel_rows.h"
#include "pixel/transition/transition_kernels.h"
#include "pixel/support/effect_files.h"

namespace {

// Checks the transition kernels in two ways: against results worked out by hand on small canvases,
// and against pictures the effect reference writes for the same water or swirl frame. A reference
// case becomes one job text; the reference runs once, then the kernel draws the case at SIMD
// limits 0 and 2 from freshly loaded pictures. Each time prepare fills a Run, the job borrows the
// Run's pointers, the init call fills the tables, the frame call draws into the destination and
// check compares it. The init call has to come before the first frame, and the case letters must
// select the same planes on both sides. Two further tests compare vector with scalar rows directly
// and pin down the swirl table and its resting frames.
TEST(Isqrt, FloorOfTheSquareRoot) {
  // 46340 squared is 2147395600 and 46341 squared no longer fits an int, so 46340 is the largest
  // root. Negative arguments give -1.
  struct Case {
    int x, root;
  } cases[] = {{0, 0}, {3, 1}, {4, 2}, {99, 9}, {100, 10}, {255, 15}, {256, 16}, {65535, 255}, {65536, 256},
               {2147483647, 46340}, {-5, -1}, {INT32_MIN, -1}};
  for (const Case& c : cases) EXPECT_EQ(isqrt(c.x), c.root) << c.x;
  // Every square and its neighbours, and a dense stride through the range.
  for (int64_t k = 1; k <= 46340; k++) {
    // For k = 3 this asks for isqrt(9) = 3 and isqrt(8) = 2, the two sides of a step. The products
    // are formed in 64 bits, and at k = 46340 they still fit the int argument.
    ASSERT_EQ(isqrt(static_cast<int>(k * k)), k);
    ASSERT_EQ(isqrt(static_cast<int>(k * k - 1)), k - 1);
  }
  // The counter is 64 bits wide so that the last step beyond INT32_MAX ends the loop instead of
  // overflowing.
  for (int64_t x = 0; x <= INT32_MAX; x += 2111) {
    // The floating-point root is just a first guess; the two loops below settle the floor in
    // integers, so rounding in sqrt cannot make the expected value wrong.
    int64_t r = static_cast<int64_t>(std::sqrt(static_cast<double>(x)));
    while (r * r > x) r--;
    while ((r + 1) * (r + 1) <= x) r++;
    ASSERT_EQ(isqrt(static_cast<int>(x)), r) << x;
  }
}

// A 32-bit picture of w x h (format 10) with its own mask and alpha rows.
struct Canvas {
  int w, h;
  std::vector<uint32_t> px;
  std::vector<uint8_t> mask, alpha;
  // Bytes per row: mask rows are rounded up to whole 16-bit words and alpha rows to multiples of
  // 4. A width of 7 gives 2 mask bytes and 8 alpha bytes, so the alpha stride differs from the
  // width.
  int mask_row, alpha_row;
  Canvas(int w_, int h_) : w(w_), h(h_), px(static_cast<size_t>(w_) * h_), mask_row((w_ + 15) / 16 * 2),
                           alpha_row((w_ + 3) & ~3) {
    mask.assign(static_cast<size_t>(mask_row) * h, 0);
    alpha.assign(static_cast<size_t>(alpha_row) * h, 0);
    // Each pixel of these small canvases gets its own nonzero value, so a pixel taken from the
    // wrong place shows. Two canvases of one size start out equal.
    for (size_t i = 0; i < px.size(); i++) px[i] = static_cast<uint32_t>(i * 0x010203 + 7) & 0xFFFFFF;
  }
  int bit(int x, int y) const { return mask_bit(&mask[static_cast<size_t>(y) * mask_row], x); }
  uint8_t& a(int x, int y) { return alpha[static_cast<size_t>(y) * alpha_row + x]; }
};

// Describes two canvases to a kernel. A plane that is switched off is passed as null although its
// stride is still filled in. The initialiser is positional, so its order must follow
// TransitionPlanes; pixel strides count pixels, mask and alpha strides count bytes. The result
// points into both canvases, which must outlive it.
TransitionPlanes planes(Canvas& s, Canvas& d, bool src_mask, bool src_alpha, bool dst_mask, bool dst_alpha) {
  return TransitionPlanes{s.px.data(),   s.w,        d.px.data(),
                          d.w,           src_mask ? s.mask.data() : nullptr,
                          s.mask_row,    dst_mask ? d.mask.data() : nullptr,
                          d.mask_row,    src_alpha ? s.alpha.data() : nullptr,
                          s.alpha_row,   dst_alpha ? d.alpha.data() : nullptr,
                          d.alpha_row};
}

TEST(Pixelate, BlocksMasksAndAlpha) {
  Canvas s(7, 5), d(7, 5);
  TransitionPlanes p = planes(s, d, false, false, false, false);
  pix_pixelate32(&p, 7, 5, 1);
  EXPECT_EQ(d.px, s.px) << "block 1 copies";
  pix_pixelate32(&p, 7, 5, 50);
  for (uint32_t v : d.px) ASSERT_EQ(v, s.px[0]) << "a block larger than the picture";

  // Blocks of 3: (0,0) shown by the mask, (3,0) hidden, the clipped (6,3) shown.
  Canvas s2(7, 5), d2(7, 5);
  for (int y = 0; y < 5; y++)
    for (int x = 0; x < 7; x++) {
      // In the clipped block just its corner bit (6,3) is set, while (6,4) stays clear. The later
      // check that (6,4) ends up visible therefore shows that the top-left pixel decides for the
      // whole block.
      if (x < 3 || (x == 6 && y == 3)) mask_bit_set(&s2.mask[y * s2.mask_row], x);
      // The destination mask starts fully set, so the zero expected in a hidden block has to be
      // written by the kernel.
      mask_bit_set(&d2.mask[y * d2.mask_row], x);
    }
  std::vector<uint32_t> before = d2.px;
  p = planes(s2, d2, true, false, true, false);
  pix_pixelate32(&p, 7, 5, 3);
  // Blocks of 3 start at columns 0, 3, 6 and rows 0, 3, so pixel (2,1) takes its colour from (0,0)
  // and (6,4) from (6,3).
  EXPECT_EQ(d2.px[1 * 7 + 2], s2.px[0]);
  EXPECT_EQ(d2.bit(2, 1), 1);
  EXPECT_EQ(d2.px[1 * 7 + 4], before[1 * 7 + 4]) << "a hidden block keeps its pixels";
  EXPECT_EQ(d2.bit(4, 1), 0);
  EXPECT_EQ(d2.px[4 * 7 + 6], s2.px[3 * 7 + 6]);
  EXPECT_EQ(d2.bit(6, 4), 1);

  // Through alpha: shown blocks take the top-left byte, hidden ones 0.
  Canvas s3(4, 2), d3(4, 2);
  s3.a(0, 0) = 0x40;
  s3.a(2, 0) = 0;
  // Row 1 starts at 0x99, so both the copied 0x40 and the 0 of the hidden block must really be
  // written there.
  for (int x = 0; x < 4; x++) d3.a(x, 1) = 0x99;
  p = planes(s3, d3, false, true, false, true);
  pix_pixelate32(&p, 4, 2, 2);
  EXPECT_EQ(d3.a(1, 1), 0x40);
  EXPECT_EQ(d3.a(3, 1), 0);
  EXPECT_EQ(d3.px[1 * 4 + 1], s3.px[0]);
  // No source plane: the destination plane gets 0 even where blocks show.
  p = planes(s3, d3, false, false, false, true);
  pix_pixelate32(&p, 4, 2, 2);
  EXPECT_EQ(d3.a(1, 1), 0);

  std::vector<uint16_t> s16 = {1, 2, 3, 4, 5, 6}, d16(6);
  TransitionPlanes p16{s16.data(), 3, d16.data(), 3, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0};
  pix_pixelate16(&p16, 3, 2, 2);
  // The second block starts at column 2 and is clipped to one column, so both rows read 1, 1, 3.
  EXPECT_EQ(d16, (std::vector<uint16_t>{1, 1, 3, 1, 1, 3}));
}

TEST(Dissolve, ThresholdsInvertAndSources) {
  const int w = 5, h = 2;
  const uint8_t random[w * h] = {0, 1, 100, 200, 255, 7, 128, 129, 254, 3};
  const uint8_t src_alpha[w * h] = {9, 9, 9, 9, 9, 10, 20, 30, 40, 50};
  uint8_t out[w * h];
  // A pixel is shown when its random byte is below the threshold, and invert swaps the answer. At
  // 129 the byte 128 is shown and 129 is not; at 0 no byte passes, and 256 is needed to let 255
  // through.
  struct Case {
    int threshold, invert;
    const char* shown;  // per pixel
  } cases[] = {{0, 0, "0000000000"}, {0, 1, "1111111111"}, {256, 0, "1111111111"}, {256, 1, "0000000000"},
               {129, 0, "1110011001"}, {129, 1, "0001100110"}};
  for (const Case& c : cases) {
    // With the flag before invert at 1 the planes are bytes: shown pixels keep the source alpha,
    // hidden ones become 0. With 0, as below, they are mask bits in rows of 2 bytes.
    pix_dissolve_mask(src_alpha, out, random, w, h, w, w, 1, c.invert, c.threshold);
    for (int i = 0; i < w * h; i++) ASSERT_EQ(out[i], c.shown[i] == '1' ? src_alpha[i] : 0) << c.threshold << " " << i;
    uint8_t bits[4] = {0, 0, 0, 0};  // two rows of 16 bits
    // Without a source the random bytes alone decide, as if each source pixel were visible.
    pix_dissolve_mask(nullptr, bits, random, w, h, 2, 2, 0, c.invert, c.threshold);
    for (int i = 0; i < w * h; i++) ASSERT_EQ(mask_bit(bits + (i / w) * 2, i % w), c.shown[i] - '0') << i;
  }
  // A clear source bit hides the pixel whatever the random byte says.
  const uint8_t src_bits[4] = {0xA0, 0, 0xFF, 0};  // row 0: 1 0 1 0 0
  uint8_t bits[4];
  pix_dissolve_mask(src_bits, bits, random, w, h, 2, 2, 0, 0, 256);
  // A row holds five pixels in the top bits of its first byte, so 0xF8 leaves the three padding
  // bits out of the comparison.
  EXPECT_EQ(bits[0] & 0xF8, 0xA0);
  EXPECT_EQ(bits[2] & 0xF8, 0xF8);
}

TEST(Roll, StripsAndMaskedCopies) {
  Canvas s(6, 8), d(6, 8);
  // Source pixels are never 0, so a cleared destination holds nothing that could pass for a copied
  // line.
  std::fill(d.px.begin(), d.px.end(), 0u);
  // A full turn spans the 3 lines of the job, so a third of a turn is one line further.
  const double angles[3] = {0, 6.283185307179586 / 3, 2 * 6.283185307179586 / 3};  // lines +0, +1, +2
  RollJob j{planes(s, d, false, false, false, false), 3, angles, 6, 8, 0, 4, 4, 0, 0};
  pix_roll_copy(&j);
  EXPECT_EQ(j.lines_copied, 3);
  EXPECT_EQ(j.first_line, 2);
  for (int x = 0; x < 6; x++) {
    EXPECT_EQ(d.px[2 * 6 + x], s.px[4 * 6 + x]);
    EXPECT_EQ(d.px[4 * 6 + x], s.px[6 * 6 + x]);
  }
  j.position = -100;
  pix_roll_copy(&j);
  EXPECT_EQ(j.lines_copied, 0);
  // When no line falls inside the picture, first_line is set to -100000 rather than left at the
  // earlier 2. The job is reused, so the results must be set afresh by each call.
  EXPECT_EQ(j.first_line, -100000);
  j.position = 1;  // destination lines -1, 0, 1: the first is outside
  // With columns set the strips run the other way: destination columns -1, 0, 1 take source
  // columns 1, 2, 3, and column -1 is dropped. Column 0 of row 3 must then hold column 2 of the
  // source.
  j.columns = 1;
  pix_roll_copy(&j);
  EXPECT_EQ(j.lines_copied, 2);
  EXPECT_EQ(j.first_line, 0);
  EXPECT_EQ(d.px[3 * 6 + 0], s.px[3 * 6 + 2]);
  // This angle leads to a line number far beyond the range of an int; the kernel has to drop the
  // line.
  const double far[1] = {1e300};
  j.angles = far;
  // The length must shrink along with the array, which now holds a single angle.
  j.length = 1;
  pix_roll_copy(&j);
  EXPECT_EQ(j.lines_copied, 0);

  // The masked copy: source bits decide and are copied, alpha bytes likewise.
  Canvas m(4, 1), n(4, 1);
  m.mask[0] = 0x50;  // 0 1 0 1
  // The destination mask is the complement of the source mask, so all four bits have to change,
  // the cleared ones included.
  n.mask[0] = 0xA0;  // 1 0 1 0
  std::vector<uint32_t> before = n.px;
  TransitionPlanes mp = planes(m, n, true, false, true, false);
  pix_copy_masked_rect32(&mp, 0, 0, 4, 1, 0, 0);
  EXPECT_EQ(n.mask[0] & 0xF0, 0x50);
  EXPECT_EQ(n.px[1], m.px[1]);
  EXPECT_EQ(n.px[0], before[0]);
  m.a(0, 0) = 0, m.a(1, 0) = 5;
  // A nonzero start shows that an alpha of 0 is copied as well, not skipped along with its hidden
  // pixel.
  n.a(0, 0) = 9;
  mp = planes(m, n, false, true, false, true);
  pix_copy_masked_rect32(&mp, 0, 0, 2, 1, 0, 0);
  EXPECT_EQ(n.a(0, 0), 0);
  EXPECT_EQ(n.a(1, 0), 5);
}

// ---- Water and swirl against the reference ----------------------------------------------
// Each frame is drawn twice: with the CPU's vector rows and with the scalar
// ones (pixel_simd_limit(0)); both must meet the reference.

struct SimdCap {
  // Sets the limit for the lifetime of the object and keeps the old one, which the destructor puts
  // back. A return out of a failed assertion therefore cannot leave later tests on the wrong rows.
  explicit SimdCap(int level) : previous(pixel_simd_limit(level)) {}
  ~SimdCap() { pixel_simd_limit(previous); }
  int previous;
};

// Packs the picture into words of the given format. Red needs no masking because ppm_words leaves
// the top byte 0.
template <typename Word>
std::vector<Word> words_of(const pm_test::Pnm& p, int format) {
  std::vector<Word> v;
  for (uint32_t c : pm_test::ppm_words(p)) v.push_back(PixelChannels<Word>::write(format, c >> 16, (c >> 8) & 255, c & 255));
  return v;
}
// Goes back to 0x00RRGGBB for the comparison with the reference picture. Only red, green and blue
// come through, so a fourth byte in a 32-bit word is not compared.
template <typename Word>
std::vector<uint32_t> colours_of(const std::vector<Word>& v, int format) {
  std::vector<uint32_t> out;
  for (Word w : v) {
    Rgb8 c = PixelChannels<Word>::read(format, w);
    out.push_back(c.r << 16 | c.g << 8 | c.b);
  }
  return out;
}

class RippleReference : public pm_test::EffectFolderTest {
 protected:
  void SetUp() override {
    // The base set-up comes first because convert works in the test folder. Fixed seeds keep the
    // random pictures the same for the kernel and the reference. The 27 columns are no multiple of
    // 4, 8 or 16, so rows end in a partial group.
    EffectFolderTest::SetUp();
    convert("-size 27x19 -seed 21 plasma:green-magenta -depth 8 in.ppm");
    convert("-size 27x19 -seed 4 plasma:white-black -depth 8 in2.ppm");
    convert("-size 27x19 -seed 8 plasma: -depth 8 src.ppm");
    convert("-size 27x19 radial-gradient:white-black -depth 8 in.pgm");
    convert("-size 27x19 gradient:white-black -depth 8 src.pgm");
    convert("-size 27x19 xc:gray50 -seed 2 +noise random -colorspace gray -threshold 50% -depth 8 in_mask.pgm");
  }

  // The planes of one run: the destination from in.ppm (with in.pgm and
  // in_mask.pgm as its alpha and mask when named), and the sources the
  // letters name: p pixels, s a second picture, f a source alpha plane.
  template <typename Word>
  struct Run {
    // The planes below hold raw pointers into these vectors. Once prepared, a Run must not be
    // copied or have its vectors resized, or the planes would refer to other storage.
    std::vector<Word> dst, src, second;
    std::vector<uint8_t> dst_alpha, dst_mask, src_alpha;
    int w = 0, h = 0, mask_row = 0;
    TransitionPlanes planes{};
  };
  // Each letter loads one picture and, except for s, links it into the planes; what is not named
  // stays null. Strides come from in.ppm, so all pictures must share its size.
  template <typename Word>
  void prepare(Run<Word>& r, int format, const std::string& letters) {
    pm_test::Pnm in = load("in.ppm");
    r.w = in.width, r.h = in.height;
    r.dst = words_of<Word>(in, format);
    r.planes = TransitionPlanes{};
    r.planes.dst = r.dst.data();
    r.planes.dst_modulo = r.w;
    if (letters.find('p') != std::string::npos) {
      r.src = words_of<Word>(load("src.ppm"), format);
      r.planes.src = r.src.data();
      r.planes.src_modulo = r.w;
    }
    // TransitionPlanes has no place for a second picture, so the caller hooks this one into the
    // job itself.
    if (letters.find('s') != std::string::npos) r.second = words_of<Word>(load("in2.ppm"), format);
    if (letters.find('a') != std::string::npos) {
      r.dst_alpha = load("in.pgm").data;
      r.planes.dst_alpha = r.dst_alpha.data();
      r.planes.dst_alpha_modulo = r.w;
    }
    if (letters.find('f') != std::string::npos) {
      r.src_alpha = load("src.pgm").data;
      r.planes.src_alpha = r.src_alpha.data();
      r.planes.src_alpha_modulo = r.w;
    }
    if (letters.find('m') != std::string::npos) {
      pm_test::Pnm m = load("in_mask.pgm");
      // 27 pixels need (27 + 15) / 16 * 2 = 4 bytes per mask row.
      r.mask_row = (r.w + 15) / 16 * 2;
      r.dst_mask.assign(static_cast<size_t>(r.mask_row) * r.h, 0);
      for (int y = 0; y < r.h; y++)
        for (int x = 0; x < r.w; x++) mask_bit_put(&r.dst_mask[y * r.mask_row], x, m.at(x, y) != 0);
      r.planes.dst_mask = r.dst_mask.data();
      r.planes.dst_mask_modulo = r.mask_row;
    }
  }
  // Compares the colours, and the alpha and mask planes if the run has them, with the output of
  // the latest reference job. That job must therefore be the one the kernel has just drawn.
  template <typename Word>
  void check(const Run<Word>& r, int format, const std::string& letters, const std::string& job) {
    EXPECT_EQ(pm_test::first_difference(colours_of(r.dst, format), ppm_words(load("out.ppm")), r.w), "") << job;
    if (!r.dst_alpha.empty()) {
      // Alpha bytes are widened to words so that the colour comparison can be used for them too.
      std::vector<uint32_t> got(r.dst_alpha.begin(), r.dst_alpha.end());
      EXPECT_EQ(pm_test::first_difference(got, reference_plane(), r.w), "") << job << " (alpha)";
    }
    if (!r.dst_mask.empty()) {
      pm_test::Pnm want = load("out_mask.pgm");
      // The reference writes its mask as grey values 0 and 255, hence the factor.
      for (int y = 0; y < r.h; y++)
        for (int x = 0; x < r.w; x++)
          ASSERT_EQ(mask_bit(&r.dst_mask[y * r.mask_row], x) * 255, want.at(x, y)) << job << " mask " << x << "," << y;
    }
  }
};

TEST_F(RippleReference, WaterFrames) {
  // With n = 10 a ripple runs over frames 0 to 20, strongest at 10. The cases also cover a
  // negative frame with a stored one, a centre in the corner with radius 0, and n = 0 with a frame
  // past its end.
  struct Case {
    double lambda, factor;
    int n, cx, cy, radius, frame, stored, fade;
    std::string letters;
  } cases[] = {{8, 1.5, 10, 13, 9, 16, 0, 0, 0, "am"},    {8, 1.5, 10, 13, 9, 16, 5, 0, 0, "am"},
               {8, 1.5, 10, 13, 9, 16, 10, 0, 0, "p"},    {5, 0.7, 10, 3, 15, 20, 17, 0, 0, "pm"},
               {8, 1.5, 10, 13, 9, 16, -1, 6, 0, "a"},    {8, 2, 10, 13, 9, 16, 7, 0, 0, "s"},
               {12, 2, 10, 13, 9, 16, 4, 0, 1, "fa"},     {12, 2, 10, 13, 9, 16, 4, 0, 0, "fap"},
               {8, 1.5, 10, 0, 0, 0, 6, 0, 0, "am"},      {8, 1.5, 0, 13, 9, 16, 3, 0, 0, "fa"},
               {8, 1.5, 10, 13, 9, 16, 20, 0, 0, "am"}};
  for (int bits : {32, 16}) {
    const int format = bits == 32 ? PIXFMT_BGRA32 : PIXFMT_RGB565;
    for (const Case& c : cases) {
      char job[160];
      // 17 significant digits carry each double to the reference without loss. The fixed 0.25 must
      // match the amplitude given to the job below.
      std::snprintf(job, sizeof job, "water %d %.17g %.17g %.17g %d %d %d %d %d %d %d %s", bits, c.lambda, 0.25,
                    c.factor, c.n, c.cx, c.cy, c.radius, c.frame, c.stored, c.fade, c.letters.c_str());
      // Runs once per case, since both SIMD levels are held against the same output files.
      effect_reference(job);
      // The argument serves only to pass the pixel type. Its width must agree with bits, which
      // picks the format and the kernel at run time.
      auto go = [&](auto word, int level) {
        using Word = decltype(word);
        const SimdCap cap(level);
        Run<Word> r;
        prepare(r, format, c.letters);
        // The caller owns the work tables: one distance per pixel, and a sine table of fixed size.
        // They must live until the frame is drawn.
        std::vector<int32_t> distances(static_cast<size_t>(r.w) * r.h);
        std::vector<double> sines(TRANSITION_TABLE_SIZE);
        WaterJob j{};
        j.planes = r.planes;
        if (!r.second.empty()) j.second = r.second.data(), j.second_modulo = r.w;
        j.distances = distances.data();
        j.sines = sines.data();
        j.wave_length = c.lambda, j.amplitude = 0.25, j.amplitude_factor = c.factor, j.half_frames = c.n;
        j.width = r.w, j.height = r.h, j.format = format, j.fade = c.fade;
        j.cx = c.cx, j.cy = c.cy, j.radius = c.radius, j.stored_frame = c.stored;
        pix_water_init(&j);
        // The frame is drawn in place, so the starting pixels have to be saved before the call.
        std::vector<Word> original = r.dst;
        ErrorCode e = bits == 32 ? pix_water32(&j, c.frame) : pix_water16(&j, c.frame);
        EXPECT_EQ(e, ERR_NONE);
        check(r, format, c.letters, job + std::string(level ? "" : " (scalar)"));
        // Restricted to the letters am, where the destination is the only picture the kernel gets
        // and an undisturbed frame must equal it.
        if ((c.frame == 0 || c.frame == 2 * c.n) && c.letters == "am") {
          EXPECT_EQ(r.dst, original) << "frames 0 and 2N have amplitude 0";
        }
        if (c.frame == c.n) {
          // The frame call replaces the amplitude passed in: for factor 1.5 and n = 10 it must
          // read 15, no longer 0.25.
          EXPECT_EQ(j.amplitude, c.factor * c.n) << "frame N has the largest amplitude";
        }
      };
      for (int level : {0, 2})
        if (bits == 32)
          go(uint32_t{}, level);
        else
          go(uint16_t{}, level);
    }
  }
}

TEST_F(RippleReference, SwirlFrames) {
  // The frames include values below 0 and above 720, not just the span between the two resting
  // frames.
  struct Case {
    int frame, fade;
    std::string letters;
  } cases[] = {{0, 0, "am"},  {720, 0, "am"}, {90, 0, "am"}, {360, 0, "p"}, {500, 0, "pm"},
               {-200, 0, "a"}, {250, 0, "s"},  {300, 1, "fa"}, {-90, 0, "fap"}, {900, 0, "fa"}};
  for (int bits : {32, 16}) {
    // These formats differ from those of the water test, so the two tests together cover two
    // channel orders at each depth.
    const int format = bits == 32 ? PIXFMT_ABGR32 : PIXFMT_BGR565;
    for (const Case& c : cases) {
      std::string job = "swirl " + std::to_string(bits) + " " + std::to_string(c.frame) + " " +
                        std::to_string(c.fade) + " " + c.letters;
      effect_reference(job);
      auto go = [&](auto word, int level) {
        using Word = decltype(word);
        const SimdCap cap(level);
        Run<Word> r;
        prepare(r, format, c.letters);
        std::vector<double> sines(TRANSITION_TABLE_SIZE), cosines(TRANSITION_TABLE_SIZE);
        SwirlJob j{};
        j.planes = r.planes;
        if (!r.second.empty()) j.second = r.second.data(), j.second_modulo = r.w;
        j.sines = sines.data(), j.cosines = cosines.data();
        j.width = r.w, j.height = r.h, j.format = format, j.fade = c.fade;
        pix_swirl_init(&j);
        ErrorCode e = bits == 32 ? pix_swirl32(&j, c.frame) : pix_swirl16(&j, c.frame);
        EXPECT_EQ(e, ERR_NONE);
        check(r, format, c.letters, job + (level ? "" : " (scalar)"));
      };
      for (int level : {0, 2})
        if (bits == 32)
          go(uint32_t{}, level);
        else
          go(uint16_t{}, level);
    }
  }
}

// The shapes the reference pictures leave out (tall, square, a single row or
// column, widths off the vector groups): the vector rows draw what the
// scalar ones do, pixel for pixel, blending in each 32-bit byte order.
TEST(Ripple, VectorRowsDrawWhatScalarRowsDraw) {
  struct Shape {
    int w, h;
  } shapes[] = {{5, 31}, {31, 31}, {1, 9}, {9, 1}, {33, 7}, {18, 40}};
  for (const Shape& shape : shapes)
    for (int format : {PIXFMT_ARGB32, PIXFMT_BGRA32, PIXFMT_RGBA32, PIXFMT_ABGR32})
      for (int frame : {3, 250, -130, 400}) {
        const size_t n = static_cast<size_t>(shape.w) * shape.h;
        std::vector<uint32_t> src(n), second(n);
        for (size_t i = 0; i < n; i++) {
          src[i] = static_cast<uint32_t>(i * 2654435761u);
          second[i] = static_cast<uint32_t>(i * 40503u + 977u) ^ 0x5A5A5A5Au;
        }
        auto draw = [&](int level, bool water) {
          const SimdCap cap(level);
          // Both runs start from the same fill, so a pixel that only one of them writes shows up.
          // Whole words are compared here, including the byte that colours_of leaves out.
          std::vector<uint32_t> dst(n, 0x01020304u);
          TransitionPlanes planes{};
          planes.src = src.data(), planes.src_modulo = shape.w;
          planes.dst = dst.data(), planes.dst_modulo = shape.w;
          std::vector<double> sines(TRANSITION_TABLE_SIZE), cosines(TRANSITION_TABLE_SIZE);
          if (water) {
            std::vector<int32_t> distances(n);
            WaterJob j{};
            j.planes = planes, j.second = second.data(), j.second_modulo = shape.w;
            j.distances = distances.data(), j.sines = sines.data();
            j.wave_length = 6, j.amplitude_factor = 0.9, j.half_frames = 10;
            j.width = shape.w, j.height = shape.h, j.format = format;
            j.cx = shape.w / 2, j.cy = shape.h / 3, j.radius = std::max(j.cx, j.cy);
            pix_water_init(&j);
            // The swirl frames are folded into the ripple's range 0 to 20: 3, 250, -130 and 400
            // become 3, 19, 4 and 1.
            EXPECT_EQ(pix_water32(&j, std::abs(frame) % 21), ERR_NONE);
          } else {
            SwirlJob j{};
            j.planes = planes, j.second = second.data(), j.second_modulo = shape.w;
            j.sines = sines.data(), j.cosines = cosines.data();
            j.width = shape.w, j.height = shape.h, j.format = format;
            pix_swirl_init(&j);
            EXPECT_EQ(pix_swirl32(&j, frame), ERR_NONE);
          }
          return dst;
        };
        for (bool water : {false, true})
          ASSERT_EQ(draw(0, water), draw(2, water))
              << (water ? "water " : "swirl ") << shape.w << "x" << shape.h << " format " << format
              << " frame " << frame;
      }
}

TEST(Swirl, FramesZeroAndSevenTwentyTurnNothing) {
  const int w = 24, h = 24;
  std::vector<uint32_t> px(w * h), orig;
  for (int i = 0; i < w * h; i++) px[i] = static_cast<uint32_t>(i * 2654435761u) & 0xFFFFFF;
  orig = px;
  std::vector<double> sines(TRANSITION_TABLE_SIZE), cosines(TRANSITION_TABLE_SIZE);
  SwirlJob j{};
  // No source is given, so the picture is turned in place.
  j.planes.dst = px.data();
  j.planes.dst_modulo = w;
  j.sines = sines.data(), j.cosines = cosines.data();
  j.width = w, j.height = h, j.format = PIXFMT_ARGB32;
  pix_swirl_init(&j);
  double a = 0;
  // Adding 0.001 repeatedly gathers rounding error, and the table must carry exactly the same
  // error. An init that multiplied the index by the step could give other sines.
  for (int i = 0; i < 3141; i++) a += 0.001;
  EXPECT_EQ(sines[3141], std::sin(a)) << "the table's steps accumulate";
  // Confirms that the accumulated angle really differs from 3.141, without which the check above
  // could not tell the two ways apart.
  EXPECT_NE(a, 3.141);
  for (int f : {0, 720}) {
    ASSERT_EQ(pix_swirl32(&j, f), ERR_NONE);
    EXPECT_EQ(px, orig) << f;
  }
  // A frame between the two must change the picture; otherwise a kernel that draws nothing would
  // pass.
  ASSERT_EQ(pix_swirl32(&j, 360), ERR_NONE);
  EXPECT_NE(px, orig);
}

}  // namespace
