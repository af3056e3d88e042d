// YUV 4:2:0 frames to pixels: the black, white and red samples in the
// packing of each kind of format, odd frame sizes and scaling against the
// Python reference, and the scaled form at the same size.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "pixel/kernels/pixel_format.h"
#include "pixel/geometry/yuv_kernels.h"
#include "pixel/support/geometry_reference.h"

namespace {

// Feeds small frames to the plain and the scaled converter and compares the pixels with fixed
// colours, with each other, or with the reference. Frame keeps its planes without padding: view
// copies them into padded buffers, convert runs a kernel on that view and reads the pixels back as
// numbers, and line writes the same frame as a request to the reference. The random generators
// have fixed seeds, so each run sees the same frames.
struct Frame {
  int w, h;
  std::vector<uint8_t> y, u, v;
  // Chroma sizes round up, so an odd last column or row still has a sample: 5 x 3 pixels have 3 x
  // 2 chroma samples.
  int cw() const { return (w + 1) / 2; }
  int ch() const { return (h + 1) / 2; }
  // Planes with strides wider than their rows.
  YuvFrame view(std::vector<uint8_t>& ys, std::vector<uint8_t>& us, std::vector<uint8_t>& vs) const {
    const int ystride = w + 5, cstride = cw() + 3;
    ys.assign(static_cast<size_t>(ystride) * h, 0);
    us.assign(static_cast<size_t>(cstride) * ch(), 0);
    vs.assign(us.size(), 0);
    // Rows are copied one by one because the strides differ: at width 5, row 1 starts at byte 5 of
    // y but at byte 10 of ys.
    for (int r = 0; r < h; r++) std::memcpy(&ys[static_cast<size_t>(r) * ystride], &y[static_cast<size_t>(r) * w], w);
    for (int r = 0; r < ch(); r++) {
      std::memcpy(&us[static_cast<size_t>(r) * cstride], &u[static_cast<size_t>(r) * cw()], cw());
      std::memcpy(&vs[static_cast<size_t>(r) * cstride], &v[static_cast<size_t>(r) * cw()], cw());
    }
    // The view only points into the caller's three vectors, so they must outlive it and must not
    // be resized while it is in use.
    return {ys.data(), us.data(), vs.data(), ystride, cstride, cstride};
  }
  // The pixels as numbers: words of 2 or 4 bytes, 3-byte pixels as b0 << 16 | b1 << 8 | b2.
  std::vector<int64_t> convert(int format, int dw = 0, int dh = 0, bool scaled = false) const {
    if (!scaled) dw = w, dh = h;
    // The modulo counts pixels, not bytes, and leaves two spare pixels after each row; the read
    // below therefore multiplies by bpp last.
    const int bpp = pixel_format_bytes(format), modulo = dw + 2;
    std::vector<uint8_t> ys, us, vs, dst(static_cast<size_t>(modulo) * dh * bpp, 0xEE);
    const YuvFrame f = view(ys, us, vs);
    if (scaled)
      pix_yuv420_to_rgb_scaled(f, dst.data(), w, h, dw, dh, modulo, format);
    else
      pix_yuv420_to_rgb(f, dst.data(), w, h, modulo, format, bpp);
    std::vector<int64_t> out;
    for (int r = 0; r < dh; r++)
      for (int c = 0; c < dw; c++) {
        const uint8_t* p = &dst[(static_cast<size_t>(r) * modulo + c) * bpp];
        // Must start at zero, as a 2-byte pixel fills only half of it. It hides the plane v, which
        // is not needed here.
        uint32_t v = 0;
        if (bpp == 3)
          v = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
        else
          std::memcpy(&v, p, bpp);
        out.push_back(v);
      }
    return out;
  }
  pm_test::CaseLine line(int format, int dw, int dh, bool scaled) const {
    pm_test::CaseLine l(scaled ? "yuvscaled" : "yuv");
    l.num(format).num(w).num(h);
    // The target size is sent only for a scaled case. Strides are not sent at all, since the
    // planes go out unpadded.
    if (scaled) l.num(dw).num(dh);
    l.add(y).add(u).add(v);
    return l;
  }
};

Frame flat(int w, int h, uint8_t y, uint8_t u, uint8_t v) {
  Frame f{w, h, {}, {}, {}};
  f.y.assign(static_cast<size_t>(w) * h, y);
  f.u.assign(static_cast<size_t>(f.cw()) * f.ch(), u);
  f.v.assign(f.u.size(), v);
  return f;
}

Frame noise(int w, int h, std::mt19937& rng) {
  Frame f = flat(w, h, 0, 0, 0);
  for (auto* plane : {&f.y, &f.u, &f.v})
    for (auto& b : *plane) b = static_cast<uint8_t>(rng());
  return f;
}

TEST(YuvKernels, BlackWhiteAndRedInEachPacking) {
  struct Case {
    int format;
    int64_t black, white, red;
  } cases[] = {
      {PIXFMT_RGB565, 0, 0xFFFF, 0xF800},         // the top 5, 6, 5 bits
      {PIXFMT_RGB24, 0, 0xFFFFFF, 0xFE0000},      // bytes R G B
      {PIXFMT_BGR24, 0, 0xFFFFFF, 0x0000FE},      // bytes B G R
      {PIXFMT_ARGB32, 0, 0x00FFFFFF, 0x00FE0000},  // alpha byte 0
      {PIXFMT_BGRA32, 0, 0xFFFFFF00, 0x0000FE00},  // 0xBBGGRRAA
  };
  EXPECT_EQ(yuv_to_rgb(16, 128, 128), 0u);
  EXPECT_EQ(yuv_to_rgb(235, 128, 128), 0xFFFFFFu);
  // Red comes out as 254, not 255. In RGB565 that still fills the field: 254 >> 3 is 31, and 31 <<
  // 11 is 0xF800.
  EXPECT_EQ(yuv_to_rgb(81, 90, 240), 0xFE0000u);
  for (const Case& c : cases) {
    // A 2 x 2 frame has a single U and V sample, which all four pixels share.
    EXPECT_EQ(flat(2, 2, 16, 128, 128).convert(c.format), std::vector<int64_t>(4, c.black)) << c.format;
    EXPECT_EQ(flat(2, 2, 235, 128, 128).convert(c.format), std::vector<int64_t>(4, c.white)) << c.format;
    EXPECT_EQ(flat(2, 2, 81, 90, 240).convert(c.format), std::vector<int64_t>(4, c.red)) << c.format;
  }
}

TEST(YuvKernels, ScaledToTheSameSizeIsTheUnscaledConversion) {
  std::mt19937 rng(5);
  const Frame f = noise(7, 5, rng);
  for (int format = 0; format <= 13; format++)
    EXPECT_EQ(f.convert(format, 7, 5, true), f.convert(format)) << "format " << format;
}

TEST(YuvKernels, UnknownFormatsAndMismatchedSizesWriteNothing) {
  const Frame f = flat(2, 2, 81, 90, 240);
  std::vector<uint8_t> ys, us, vs;
  const YuvFrame view = f.view(ys, us, vs);
  // 64 bytes hold the largest picture asked for below, 4 x 4 pixels of 4 bytes. One comparison
  // after the three calls covers them all.
  std::vector<uint8_t> dst(64, 0xEE);
  pix_yuv420_to_rgb(view, dst.data(), 2, 2, 2, 14, 1);
  pix_yuv420_to_rgb(view, dst.data(), 2, 2, 2, PIXFMT_ARGB32, 2);  // bytes per pixel not the format's
  pix_yuv420_to_rgb_scaled(view, dst.data(), 2, 2, 4, 4, 4, 15);
  EXPECT_EQ(dst, std::vector<uint8_t>(64, 0xEE));
}

class YuvReference : public pm_test::GeometryReferenceTest {};

TEST_F(YuvReference, OddSizesAndScalingAgree) {
  std::mt19937 rng(9);
  struct Case {
    Frame frame;
    int format, dw, dh;
    bool scaled;
  };
  std::vector<Case> cases;
  const struct {
    int w, h;
  } sizes[] = {{5, 3}, {4, 4}, {1, 1}, {9, 6}};
  for (int format = 0; format <= 13; format++)
    for (const auto& s : sizes) {
      const Frame f = noise(s.w, s.h, rng);
      cases.push_back({f, format, s.w, s.h, false});
      cases.push_back({f, format, s.w * 2 + 1, s.h + 3, true});
      // Besides the plain case, each frame is enlarged and reduced by uneven ratios: 5 x 3 goes to
      // 11 x 6 and to 3 x 1.
      cases.push_back({f, format, (s.w + 1) / 2, (s.h + 2) / 3, true});
    }
  std::vector<pm_test::CaseLine> lines;
  for (const Case& c : cases) lines.push_back(c.frame.line(c.format, c.dw, c.dh, c.scaled));
  // The whole batch is sent at once, and answers are matched to cases by index, so lines must keep
  // the order of cases.
  const auto want = reference_of(lines);
  for (size_t i = 0; i < cases.size(); i++) {
    const Case& c = cases[i];
    EXPECT_EQ(c.frame.convert(c.format, c.dw, c.dh, c.scaled), want[i])
        << "format " << c.format << " " << c.frame.w << "x" << c.frame.h << (c.scaled ? " scaled" : "");
  }
}

}  // namespace
