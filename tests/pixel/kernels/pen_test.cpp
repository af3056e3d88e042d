// The pen (plots, anti-aliased and thick lines, coverage) and the polygon
// fill of masks. The level of each plot is read back from a target alpha
// plane, which takes the level of every plotted pixel.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <string>
#include <cstring>
#include <vector>

#include "pixel/bitmap/bitmap_blit.h"
#include "pixel/kernels/mask_kernels.h"
#include "pixel/kernels/mask_polygon.h"
#include "pixel/kernels/pen_kernels.h"
#include "pixel/kernels/pixel_format.h"

namespace {

// A 32-bit target of w x h inside a buffer two rows and four columns larger,
// so that writes past the target show up in the spare memory.
struct Target {
  // modulo counts pixels and serves both pixels and alpha, while mask_modulo counts bytes. modulo
  // must stay declared before the vectors, because members are initialised in declaration order
  // and their sizes use it.
  int w, h, modulo;
  std::vector<uint32_t> pixels;
  std::vector<uint8_t> alpha, mask;
  int mask_modulo;
  PenRecord pen{};
  Target(int width, int height)
      : w(width), h(height), modulo(width + 4), pixels(static_cast<size_t>(modulo) * (height + 2), 0x11111111),
        alpha(static_cast<size_t>(modulo) * (height + 2), 77), mask(), mask_modulo(((modulo + 15) / 16) * 2) {
    // Sized here and not in the initialiser list: mask_modulo is declared after mask and has no
    // value yet when mask is constructed.
    mask.assign(static_cast<size_t>(mask_modulo) * (height + 2), 0);
    // The pen points into this object's vectors, so a copied Target would still draw into the
    // original. Pass it by pointer or reference.
    pen.target = pixels.data();
    pen.target_modulo = modulo;
    pen.bytes_per_pixel = 4;
    // The pen is told the smaller size w x h, while its modulo spans the four spare columns. A
    // missed bounds check therefore lands in owned memory and can be found afterwards.
    pen.target_width = w;
    pen.target_height = h;
    pen.alpha = alpha.data();
    pen.alpha_modulo = modulo;
    pen.format = PIXFMT_ARGB32;
    pen.colour = 0x00FF8000;
    pen.red = 0xFF, pen.green = 0x80, pen.blue = 0x00;
    pen.level = pen.base_level = 255;
  }
  // A plot whose level came out as 77 would look like no plot at all, so the expected levels in
  // the tests have to differ from it.
  int level(int x, int y) const { return alpha[static_cast<size_t>(y) * modulo + x]; }  // 77: not plotted
  int bit(int x, int y) const { return (mask[static_cast<size_t>(y) * mask_modulo + x / 8] >> (7 - x % 8)) & 1; }
  // Nothing outside w x h was written.
  void expect_untouched_outside() const {
    // Walks the whole buffer, spare rows and columns included. A failing ASSERT leaves this method
    // only, and the calling test goes on.
    for (int y = 0; y < h + 2; y++)
      for (int x = 0; x < modulo; x++)
        if (x >= w || y >= h) {
          ASSERT_EQ(level(x, y), 77) << x << "," << y;
          ASSERT_EQ(pixels[static_cast<size_t>(y) * modulo + x], 0x11111111u) << x << "," << y;
        }
  }
};

TEST(PenLine, HorizontalLinePlotsTwoRows) {
  Target t(12, 3);
  // The mask target makes plots at level 0 matter, as they still set bits. That is how the second
  // row of a line that lies exactly on row 0 becomes visible.
  t.pen.mask = t.mask.data(), t.pen.mask_modulo = t.mask_modulo, t.pen.mask_mode = MASKVISIBLE;
  pix_pen_line(&t.pen, 0, 0, 10, 0);
  for (int x = 0; x <= 10; x++) {
    EXPECT_EQ(t.level(x, 0), 255) << x;
    EXPECT_EQ(t.level(x, 1), 0) << "row 1 is plotted at level 0, " << x;
    EXPECT_EQ(t.bit(x, 1), 1) << "and its mask bits are set";
  }
  EXPECT_EQ(t.level(11, 0), 77);
}

// A step of a flat line plots two pixels, one above the other, whose levels add up to 255. From
// (0,0) to (4,1) the line is at y = 0.25 for x = 1, so row 1 gets 64 and row 0 gets 191. A steep
// line splits its level between horizontal neighbours instead.
TEST(PenLine, FractionsWeighThePixelPairs) {
  struct Case {
    int x1, y1, x2, y2;
    // Only the listed pixels are compared; others that the line touches are not checked.
    std::vector<std::array<int, 3>> plots;  // x, y, level
  } cases[] = {
      {0, 0, 4, 1, {{0, 0, 255}, {0, 1, 0}, {1, 0, 191}, {1, 1, 64}, {2, 0, 127}, {2, 1, 128}, {3, 0, 63}, {3, 1, 192}, {4, 1, 255}, {4, 2, 0}}},
      {4, 1, 0, 0, {{0, 0, 255}, {1, 1, 64}, {3, 1, 192}, {4, 1, 255}}},  // ordered left first
      {0, 0, 1, 4, {{0, 0, 255}, {1, 0, 0}, {0, 1, 191}, {1, 1, 64}, {0, 3, 63}, {1, 3, 192}, {1, 4, 255}}},
      {3, 0, 0, 3, {{3, 0, 255}, {2, 1, 255}, {1, 2, 255}, {0, 3, 255}}},  // slope -1: whole steps
  };
  for (const Case& c : cases) {
    Target t(8, 6);
    pix_pen_line(&t.pen, c.x1, c.y1, c.x2, c.y2);
    for (const auto& p : c.plots) EXPECT_EQ(t.level(p[0], p[1]), p[2]) << p[0] << "," << p[1];
  }
  Target t(8, 6);
  // pen.level stays at 255 here: a line takes its strength from base_level and works out the level
  // of a plot from that. The expected 191 * 128 / 255 is 95.
  t.pen.base_level = 128;
  pix_pen_line(&t.pen, 0, 0, 4, 1);
  EXPECT_EQ(t.level(1, 0), 191 * 128 / 255) << "levels scaled by the base level";
  pix_pen_line(&t.pen, 6, 5, 6, 5);
  EXPECT_EQ(t.level(6, 5), 128) << "equal end points: one pixel at the base level";
}

TEST(PenLine, APenOfColourAloneDrawsTheSameColours) {
  // Without mask or alpha plane the pen skips its plots at level 0 and
  // stores its colour at 255 (a whole run along an axis): the colours must
  // be those of the general plot, here made to run by a mask target.
  struct Case {
    int x1, y1, x2, y2, base;
    bool clip;
  } cases[] = {
      {0, 3, 17, 3, 255, false}, {4, 0, 4, 9, 255, false},  {17, 9, 0, 9, 255, false},
      {0, 0, 17, 6, 255, false}, {2, 9, 7, 0, 255, false},  {0, 3, 17, 3, 128, false},
      {1, 1, 15, 8, 90, false},  {-5, 4, 30, 4, 255, true}, {3, -5, 12, 20, 255, true},
      {6, 6, 6, 6, 255, false},  {0, 9, 17, 9, 255, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x1) + "," + std::to_string(c.y1) + " " + std::to_string(c.x2) + "," +
                 std::to_string(c.y2) + " base " + std::to_string(c.base));
    Target general(18, 10), plain(18, 10);
    // Both targets start with the same varied background, so a wrong blend or a skipped pixel
    // shows up as a different colour.
    for (size_t i = 0; i < general.pixels.size(); i++)
      general.pixels[i] = plain.pixels[i] = static_cast<uint32_t>(i * 2654435761u) & 0xFFFFFF;
    for (Target* t : {&general, &plain}) {
      // Without an alpha plane the level is blended into the colour, and the pixels are then the
      // only place where the two pens can be compared.
      t->pen.alpha = nullptr;
      t->pen.level = t->pen.base_level = c.base;
      // Limits drawing to columns 2 to 13 and rows 1 to 7, so that shortened runs are compared as
      // well.
      if (c.clip) t->pen.clip = 1, t->pen.clip_x = 2, t->pen.clip_y = 1, t->pen.clip_width = 12, t->pen.clip_height = 7;
    }
    general.pen.mask = general.mask.data(), general.pen.mask_modulo = general.mask_modulo;
    general.pen.mask_mode = MASKVISIBLE;
    pix_pen_line(&general.pen, c.x1, c.y1, c.x2, c.y2);
    pix_pen_line(&plain.pen, c.x1, c.y1, c.x2, c.y2);
    // Covers the spare memory too. The top byte is masked off, since only the colours have to
    // agree.
    for (size_t i = 0; i < general.pixels.size(); i++)
      ASSERT_EQ(plain.pixels[i] & 0xFFFFFF, general.pixels[i] & 0xFFFFFF)
          << i % general.modulo << "," << i / general.modulo;
    // The level is left behind in the pen after a line, so the short way must leave the same value
    // as the general one.
    EXPECT_EQ(plain.pen.level, general.pen.level) << "the pen's level after the line";
  }
  // The run of a 16-bit target.
  std::vector<uint16_t> buf(8 * 3, 0x1234);
  // The numbers are modulo 8, width 8, height 3 and 2 bytes per pixel.
  PixelBuffer b{buf.data(), 8, 8, 3, 2, PIXFMT_RGB565};
  // Drawn from right to left with both ends included, so columns 2 to 7 are filled.
  pix_draw_line(b, 7, 1, 2, 1, 0xFFFFFF, 255);
  for (int x = 0; x < 8; x++) EXPECT_EQ(buf[8 + x], x >= 2 ? 0xFFFF : 0x1234) << x;
  EXPECT_EQ(buf[16 + 3], 0x1234) << "the row below keeps its pixels";
}

TEST(PenLine, NeverWritesOutsideTheTarget) {
  struct Case {
    const char* what;
    // A thickness of 0 selects the thin line below. Some ends lie 4000000000 apart, more than a
    // 32-bit int holds, so the kernel must take such differences in a wider type.
    int x1, y1, x2, y2, thickness;
  } cases[] = {
      {"along the last row (its second pixel falls below)", 0, 4, 9, 4, 0},
      {"down the last column", 9, 0, 9, 4, 0},
      {"far off both ends", -1000000000, 2, 1000000000, 3, 0},
      {"steep, far off", 3, -2000000000, 5, 2000000000, 0},
      {"entirely outside", 20, 20, 40, 30, 0},
      {"thick run across the bottom edge", 0, 4, 9, 4, 7},
      {"thick run across the right edge", 9, 0, 9, 4, 9},
      {"thick and far off", -2000000000, -5, 2000000000, 9, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Target t(10, 5);
    // Stepping along billions of invisible pixels would break the time limit, so the line has to
    // be cut to the target before it is walked.
    auto start = std::chrono::steady_clock::now();
    t.pen.thickness = c.thickness;
    if (c.thickness)
      pix_pen_thick_line(&t.pen, c.x1, c.y1, c.x2, c.y2);
    else
      pix_pen_line(&t.pen, c.x1, c.y1, c.x2, c.y2);
    t.expect_untouched_outside();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << "only the visible steps are walked";
  }
  // The raw entry clips the same way, on a 16-bit buffer.
  std::vector<uint16_t> buf(6 * 4, 0x1234);
  // Modulo 6, width 5 and height 3 over a vector of 6 x 4 pixels leave one spare column and one
  // spare row. The line on row 2, the last one, would put its second pixels into that spare row.
  PixelBuffer b{buf.data(), 6, 5, 3, 2, PIXFMT_RGB565};
  pix_draw_line(b, 0, 2, 4, 2, 0xFFFFFF, 255);
  for (int x = 0; x < 6; x++) EXPECT_EQ(buf[3 * 6 + x], 0x1234) << "row 3 is past the buffer's height";
  EXPECT_EQ(buf[5], 0x1234) << "column 5 is past its width";
  EXPECT_EQ(buf[2 * 6 + 1], 0xFFFF);
}

TEST(PenThickLine, RunsAcrossTheLine) {
  Target t(20, 12);
  t.pen.thickness = 4;
  pix_pen_thick_line(&t.pen, 2, 6, 12, 6);
  for (int y = 0; y < 12; y++) {
    bool on = y >= 4 && y <= 7;  // rows y - 2 through y + 1
    EXPECT_EQ(t.level(7, y) != 77, on) << y;
  }
  // At 45 degrees 1 / sin 45 is 1.41, cut to 1, so the thick line covers exactly the diagonal,
  // both ends included.
  Target d(12, 12);
  d.pen.thickness = 1;
  pix_pen_thick_line(&d.pen, 1, 1, 8, 8);  // 45 degrees: runs of trunc(1 / sin 45) = 1 pixel
  for (int y = 0; y < 12; y++)
    for (int x = 0; x < 12; x++) EXPECT_EQ(d.level(x, y) != 77, x == y && x >= 1 && x <= 8) << x << "," << y;
  // A steep line: one horizontal run per row, stepping toward the other end.
  Target s(12, 12);
  // Here 3 / sin(atan2(9, 3)) is 3.16, cut to 3. The line runs upwards from row 10 to row 1 and
  // shifts three columns in nine rows.
  s.pen.thickness = 3;
  pix_pen_thick_line(&s.pen, 6, 10, 3, 1);
  for (int y = 1; y <= 10; y++) {
    int count = 0;
    for (int x = 0; x < 12; x++) count += s.level(x, y) != 77;
    EXPECT_EQ(count, 3) << "trunc(3 / sin(atan2(9, 3))) = 3 pixels in row " << y;
  }
  EXPECT_NE(s.level(3, 1), 77);
  EXPECT_NE(s.level(6, 10), 77);
}

TEST(PenPlot, ClipBlendTextureMaskAndAlpha) {
  Target t(8, 4);
  t.pen.clip = 1, t.pen.clip_x = 2, t.pen.clip_y = 1, t.pen.clip_width = 3, t.pen.clip_height = 2;
  // Plots at every pixel, also outside the clip rectangle, because the plot itself has to drop
  // those points.
  for (int y = 0; y < 4; y++)
    for (int x = 0; x < 8; x++) pix_pen_plot(&t.pen, x, y);
  for (int y = 0; y < 4; y++)
    for (int x = 0; x < 8; x++)
      EXPECT_EQ(t.level(x, y) != 77, x >= 2 && x < 5 && y >= 1 && y < 3) << "exclusive right and bottom " << x << y;
  // A clip mask over the clip rectangle drops the points whose bit is clear.
  const uint8_t clip_mask[4] = {0b10100000, 0, 0b01000000, 0};
  Target m(8, 4);
  m.pen.clip = 1, m.pen.clip_x = 2, m.pen.clip_y = 1, m.pen.clip_width = 3, m.pen.clip_height = 2;
  // The clip mask is addressed from the corner of the clip rectangle, not of the target. Its first
  // row, 101, admits x = 2 and 4 at y = 1; its second, 010, admits x = 3 at y = 2.
  m.pen.clip_mask = clip_mask, m.pen.clip_mask_modulo = 2;
  for (int y = 0; y < 4; y++)
    for (int x = 0; x < 8; x++) pix_pen_plot(&m.pen, x, y);
  EXPECT_NE(m.level(2, 1), 77);
  EXPECT_EQ(m.level(3, 1), 77);
  EXPECT_NE(m.level(4, 1), 77);
  EXPECT_NE(m.level(3, 2), 77);
  EXPECT_EQ(m.level(2, 2), 77);

  // Blending without an alpha plane: mix(target, pen channels, level).
  uint32_t px = 0x00000000;
  PenRecord pen{};
  pen.target = &px, pen.target_modulo = 1, pen.bytes_per_pixel = 4, pen.target_width = pen.target_height = 1;
  pen.format = PIXFMT_ARGB32, pen.colour = 0x00FFFFFF, pen.red = pen.green = pen.blue = 255, pen.level = 128;
  // Level 128 mixes 255 over 0 to 127 (0x7F), not to the 128 that 255 * 128 / 255 would give, so
  // the blend rounds differently from the scaling of levels.
  pix_pen_plot(&pen, 0, 0);
  EXPECT_EQ(px, 0x007F7F7Fu);
  // With a texture and a level below 255 the channels come from the texture.
  uint32_t tex = 0x00FF0000;
  // Back to black, so that the result depends on the texture alone: red 255 at level 128 gives
  // 0x7F, and green and blue stay 0 although the pen's own channels are 255.
  px = 0;
  pen.texture = &tex, pen.texture_modulo = 1;
  pix_pen_plot(&pen, 0, 0);
  EXPECT_EQ(px, 0x007F0000u);
  pen.level = 255;
  pix_pen_plot(&pen, 0, 0);
  EXPECT_EQ(px, 0x00FF0000u) << "a solid plot stores the texture pixel";

  // Mask modes of the target mask.
  struct Case {
    int mode;
    uint8_t before, after;
  } cases[] = {{MASKVISIBLE, 0x00, 0x80}, {MASKINVISIBLE, 0xFF, 0x7F}, {MASKVANILLACOPY, 0x00, 0x80},
               {MASKXOR, 0x80, 0x00},     {MASKAND, 0x00, 0x00},       {MASKOR, 0x00, 0x80}};
  // A plot acts as a source bit of 1 on the leftmost pixel, bit 0x80. MASKINVISIBLE clears it, XOR
  // flips it, and AND leaves a clear bit clear.
  for (const Case& c : cases) {
    uint8_t mask[2] = {c.before, 0};
    pen.texture = nullptr, pen.mask = mask, pen.mask_modulo = 2, pen.mask_mode = c.mode;
    pix_pen_plot(&pen, 0, 0);
    EXPECT_EQ(mask[0], c.after) << "mode " << c.mode;
  }
  // 16-bit targets blend on 8-bit expanded channels.
  uint16_t p16 = 0;
  PenRecord p{};
  p.target = &p16, p.target_modulo = 1, p.bytes_per_pixel = 2, p.target_width = p.target_height = 1;
  p.format = PIXFMT_RGB565, p.red = p.green = p.blue = 255, p.level = 128;
  pix_pen_plot(&p, 0, 0);
  // The mix gives 127 as in the 32-bit case and is packed to RGB565 afterwards; mixing the packed
  // 5- and 6-bit fields could round differently.
  EXPECT_EQ(p16, rgb565_pack(127, 127, 127));
}

TEST(PenCoverage, SolidOrScaledByTheBase) {
  const uint8_t cov[6] = {0, 255, 100, 10, 0, 200};
  Target t(6, 4);
  t.pen.level = 99;
  // Places the 3 x 2 coverage at (1, 1). The final 1 selects solid plotting: coverages 255 and 200
  // both come out at pen.level, 99.
  pix_pen_coverage(cov, 1, 1, &t.pen, 3, 2, 3, 1);
  EXPECT_EQ(t.level(1, 1), 77) << "coverage 0 plots nothing";
  EXPECT_EQ(t.level(2, 1), 99);
  EXPECT_EQ(t.level(3, 2), 99);
  Target s(6, 4);
  s.pen.base_level = 128;
  // With a final 0 the coverage is scaled by base_level instead: 100 * 128 / 255 = 50 and 10 * 128
  // / 255 = 5.
  pix_pen_coverage(cov, 0, 0, &s.pen, 3, 2, 3, 0);
  EXPECT_EQ(s.level(1, 0), 255 * 128 / 255);
  EXPECT_EQ(s.level(2, 0), 100 * 128 / 255);
  EXPECT_EQ(s.level(0, 1), 10 * 128 / 255);
  Target e(2, 2);
  // Only cov[0], which is 0, falls on the 2 x 2 target. The other five values lie to the right or
  // below, where a stray plot would change the spare memory.
  pix_pen_coverage(cov, 1, 1, &e.pen, 3, 2, 3, 1);  // mostly past the target
  e.expect_untouched_outside();
}

// ---- Polygons ---------------------------------------------------------------------------
std::vector<std::string> rows_of(const std::vector<uint8_t>& m, int modulo, int w, int h) {
  // Turns the mask into rows of text, so that a failed comparison prints the two shapes.
  std::vector<std::string> rows;
  for (int y = 0; y < h; y++) {
    std::string r;
    for (int x = 0; x < w; x++) r += ((m[static_cast<size_t>(y) * modulo + x / 8] >> (7 - x % 8)) & 1) ? '#' : '.';
    rows.push_back(r);
  }
  return rows;
}

TEST(PolygonMask, ScanFillRules) {
  struct Case {
    const char* what;
    // Points are x, y pairs, and the outline closes from the last point to the first. Right edges
    // are included: 0 to 4 fills five columns. In the last case the right edge is at 3.6 on row 1
    // and rounds to 4, and at 4.2 on row 2, which also gives 4.
    std::vector<int> points;
    std::vector<std::string> rows;
  } cases[] = {
      {"square: the bottom row through the last-row rule",
       {0, 0, 4, 0, 4, 4, 0, 4},
       {"#####...", "#####...", "#####...", "#####...", "#####...", "........"}},
      {"triangle",
       {0, 0, 5, 0, 0, 5},
       {"######..", "#####...", "####....", "###.....", "##......", "#......."}},
      {"a notch between two spans",
       {0, 0, 7, 0, 7, 3, 5, 3, 5, 1, 2, 1, 2, 3, 0, 3},
       {"########", "###..###", "###..###", "###..###", "........", "........"}},
      {"half-pixel rounding of slanted edges",
       {1, 0, 3, 0, 6, 5, 0, 5},
       {".###....", ".####...", ".####...", "######..", "######..", "#######."}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> m(2 * 6, 0);
    // One int of scratch space per point. The next test passes a null pointer here instead, and
    // the kernel has to accept both.
    std::vector<int> scratch(c.points.size() / 2);
    EXPECT_EQ(pix_fill_polygon_mask(m.data(), 2, 8, 6, scratch.data(), c.points.data(),
                                    static_cast<int>(c.points.size() / 2)),
              ERR_NONE);
    EXPECT_EQ(rows_of(m, 2, 8, 6), c.rows) << c.what;
  }
}

TEST(PolygonMask, ClippedToTheMask) {
  // Points far off every side: only the mask's own bits change, and the
  // rows outside the polygon's reach cost nothing.
  std::vector<uint8_t> m(4 * 6 + 4, 0);
  // The four corners enclose the whole mask, so the 20 columns of each row must be filled. The
  // distances between them exceed a 32-bit int.
  std::vector<int> pts = {-2000000000, -2000000000, 2000000000, -5, 2000000000, 2000000000, -7, 2000000000};
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(pix_fill_polygon_mask(m.data(), 4, 20, 6, nullptr, pts.data(), 4), ERR_NONE);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  for (int y = 0; y < 6; y++) {
    EXPECT_EQ(m[y * 4 + 0], 0xFF);
    EXPECT_EQ(m[y * 4 + 2], 0xF0) << "bits 20 and up of the row are padding";
    EXPECT_EQ(m[y * 4 + 3], 0x00);
  }
  EXPECT_EQ(m[24], 0) << "the byte after the mask";
  // A count of 0 is a valid call that succeeds. The vector is not empty, so data() still gives a
  // real pointer.
  std::vector<int> none = {3, 3};
  EXPECT_EQ(pix_fill_polygon_mask(m.data(), 4, 20, 6, nullptr, none.data(), 0), ERR_NONE);
}

}  // namespace
