// The TrueType engine against truetype_reference.py, which follows every
// step on FreeType's Python binding: sizes and baselines, extents, kerning
// pairs and each glyph's place and bits, composed here into the plane, mask
// or bitmap the engine draws into, for Vera Sans, Serif and Mono and DejaVu
// Sans at four pixel sizes and one point size, five styles, three texts in
// Latin-1 and UTF-8, and scaled; then Pillow's masks of the plain glyphs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>

#include "base/mem.h"
#include "pixel/bitmap/bitmap_blit.h"
#include "pixel/bitmap/bitmap_handle.h"
#include "pixel/bitmap/bitmap_pixels.h"
#include "platform/screen.h"
#include "stdlib/string/string_chars.h"
#include "support/run_in_folder.h"
#include "text/font_test_support.h"
#include "text/fonts/font_front_end.h"
#include "text/fonts/truetype.h"
#include "text/fonts/truetype_font.h"
#include "text/text_library.h"
#include "text/text_style.h"

namespace {

// One glyph the reference placed. x and y are the top left pixel relative to the text origin and
// may be negative. bits holds rows * pitch bytes: one coverage byte per pixel when mode is 2,
// otherwise eight pixels a byte with the leftmost in the high bit.
struct RefGlyph {
  int x, y, width, rows, pitch, mode;
  std::string bits;
};

// One run of text with everything the engine must reproduce for it. reference() fills it from
// several output lines: the inputs from "case", the expected results from the "open", "extent",
// "kern" and "glyph" lines after it.
struct RefCase {
  std::string line;  // the header, for messages
  std::string font;  // "@" and a built-in name, or a path
  int size, points, style, utf8;
  std::string text;
  double scale_x, scale_y;
  int height, baseline;
  RunExtent extent{};
  std::string pair;
  int kerning;
  std::vector<RefGlyph> glyphs;
};

std::string reference_script() { return std::string(PM_SOURCE_DIR) + "/tests/text/truetype_reference.py"; }

// FREETYPE_PROPERTIES would change the hinter for one side only.
std::string python() { return "env -u FREETYPE_PROPERTIES /usr/bin/python3 "; }

class TrueTypeReference : public pm_test::FolderTest {
 protected:
  TrueTypeReference() : FolderTest("pm_tt") {}
  // Does for this process what python() does for the child. It has to run before a font is opened,
  // because FreeType reads the variable when its library is set up.
  static void SetUpTestSuite() { unsetenv("FREETYPE_PROPERTIES"); }
  void TearDown() override
  {
    text_close(nullptr);
    FolderTest::TearDown();
  }

  // Runs the script and parses its output. A "case" line starts a record and the other kinds fill
  // cases.back(), so the script must print a case line before anything that belongs to it.
  std::vector<RefCase> reference()
  {
    int dpi_x = 0, dpi_y = 0;
    screen_dpi(&dpi_x, &dpi_y);
    // The script takes a single dpi for its point sizes, so the comparison only holds when both
    // axes agree.
    EXPECT_EQ(dpi_x, dpi_y);
    pm_test::RunResult r = run(python() + pm_test::quote(reference_script()) + " cases " + std::to_string(dpi_y) + " " +
                               pm_test::quote(std::string(PM_SOURCE_DIR) + "/src/text/fonts/vera"));
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<RefCase> cases;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) {
      std::istringstream words(line);
      std::string kind;
      words >> kind;
      if (kind == "case") {
        RefCase c;
        c.line = line;
        // The font is cut out by position since names and paths may hold spaces: in "case
        // @Bitstream Vera Sans|..." the bar is at 25, so 20 characters are taken from 5. What
        // follows the bar is split at blanks, which is why the text itself travels as hex.
        const size_t bar = line.find('|');
        c.font = line.substr(5, bar - 5);
        std::istringstream rest(line.substr(bar + 1));
        std::string hex;
        rest >> c.size >> c.points >> c.style >> c.utf8 >> hex >> c.scale_x >> c.scale_y;
        c.text = font_test::unhex(hex);
        cases.push_back(c);
      } else if (kind == "open") {
        words >> cases.back().height >> cases.back().baseline;
      } else if (kind == "extent") {
        RunExtent& e = cases.back().extent;
        words >> e.advance >> e.height >> e.left >> e.top >> e.right >> e.bottom;
      } else if (kind == "kern") {
        std::string hex;
        words >> hex >> cases.back().kerning;
        cases.back().pair = font_test::unhex(hex);
      } else if (kind == "glyph") {
        RefGlyph g;
        std::string hex;
        // The hex comes last on the line, so a glyph without pixels, such as a blank, leaves it
        // empty without shifting the other fields.
        words >> g.x >> g.y >> g.width >> g.rows >> g.pitch >> g.mode >> hex;
        g.bits = font_test::unhex(hex);
        cases.back().glyphs.push_back(g);
      }
    }
    return cases;
  }

  FontHandle* open(const RefCase& c)
  {
    const std::string name = c.font[0] == '@' ? c.font.substr(1) : c.font;
    FontHandle* font = nullptr;
    EXPECT_EQ(font_open_cached(name.c_str(), c.size, FONTENGINE_INBUILT, 1, c.points, 0, &font), ERR_NONE) << c.line;
    // Set for each case, even at 1.0, because the open goes through the font cache and cases of
    // the same face and size can share a handle.
    if (font) font_set_scale(font, c.scale_x, c.scale_y);
    return font;
  }
};

// Where the reference's glyphs land on a canvas with room on every side.
struct Canvas {
  int width, height, origin_x, origin_y;
  explicit Canvas(const RefCase& c)
  {
    // Starting from the advance and line height gives a text without any glyphs a usable canvas
    // too.
    int x0 = 0, y0 = 0, x1 = c.extent.advance, y1 = c.height;
    for (const RefGlyph& g : c.glyphs) {
      x0 = std::min(x0, g.x), y0 = std::min(y0, g.y);
      x1 = std::max(x1, g.x + g.width), y1 = std::max(y1, g.y + g.rows);
    }
    // Leaves three free pixels on every side. With x0 = -2 and x1 = 40 the origin is 5 and the
    // width 48: the ink starts at column 3 and ends at 44.
    origin_x = 3 - x0, origin_y = 3 - y0;
    width = x1 - x0 + 6, height = y1 - y0 + 6;
  }
};

// The reference composed glyph after glyph, inside the clip: as coverage
// (bytes written over where non-zero, or bits set), or as white painted
// over black, blended the way the coverage kernel mixes.
std::vector<uint8_t> composed(const RefCase& c, const Canvas& v, const FontClip& clip, bool white)
{
  std::vector<uint8_t> out(static_cast<size_t>(v.width) * v.height, 0);
  for (const RefGlyph& g : c.glyphs) {
    for (int r = 0; r < g.rows; r++) {
      for (int i = 0; i < g.width; i++) {
        const uint8_t* row = reinterpret_cast<const uint8_t*>(g.bits.data()) + static_cast<size_t>(r) * g.pitch;
        // In a packed row pixel 10 is in byte 1, shifted down by 7 - 2 = 5.
        const uint32_t value = g.mode == 2 ? row[i] : (row[i / 8] >> (7 - i % 8) & 1);
        const int x = v.origin_x + g.x + i, y = v.origin_y + g.y + r;
        // Zero pixels are skipped, so the empty part of a glyph's box never wipes out a neighbour
        // it overlaps. The clip's right and bottom edges are exclusive.
        if (!value || x < clip.x || y < clip.y || x >= clip.x + clip.width || y >= clip.y + clip.height) continue;
        uint8_t& d = out[static_cast<size_t>(y) * v.width + x];
        // Coverage replaces what is there, so the later glyph wins where two overlap. White is
        // mixed instead: 128 over 0 gives 255 * 128 >> 8 = 127, and 128 again gives 191. Full
        // coverage needs its own branch, as the formula would give 254 for it.
        if (!white)
          d = static_cast<uint8_t>(value);
        else if (g.mode != 2 || value == 255)
          d = 255;
        else
          d = static_cast<uint8_t>((d * (256 - value) + 255 * value) >> 8);
      }
    }
  }
  return out;
}

std::vector<uint8_t> plane_bytes(const BitmapHandle* plane, int w, int h)
{
  BitmapLock lock{};
  bitmap_lock(plane, BMLOCK_READ_ONLY, &lock);
  // If the lock yields no pixels the bytes stay 0xEE, so the comparison fails instead of passing
  // for an empty plane. Rows are copied one at a time because the stride, lock.modulo, may be
  // larger than w.
  std::vector<uint8_t> out(static_cast<size_t>(w) * h, 0xEE);
  for (int y = 0; y < h && lock.pixels; y++)
    std::memcpy(&out[static_cast<size_t>(y) * w], static_cast<const uint8_t*>(lock.pixels) + y * lock.modulo, w);
  bitmap_unlock(&lock);
  return out;
}

// Spreads the mask to one byte per pixel, the layout composed() uses for its 0 and 1 values.
std::vector<uint8_t> mask_bits(const BitmapHandle* mask, int w, int h)
{
  std::vector<uint8_t> out;
  for (const auto& row : font_test::mask_rows(mask, w, h))
    for (uint32_t v : row) out.push_back(static_cast<uint8_t>(v));
  return out;
}

// White over black should leave the three channels equal, so the low byte stands for the pixel;
// the other two are not compared.
std::vector<uint8_t> blue_channel(const BitmapHandle* b, int w, int h)
{
  std::vector<uint8_t> out;
  for (const auto& row : font_test::colour_rows(b, w, h))
    for (uint32_t v : row) out.push_back(static_cast<uint8_t>(v & 0xFF));
  return out;
}

// "x,y" of the first difference, or "".
std::string first_difference(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want, int width)
{
  // At width 48, index 101 is reported as "5,2". A difference in length is reported only when the
  // common part is equal.
  for (size_t i = 0; i < got.size() && i < want.size(); i++)
    if (got[i] != want[i])
      return std::to_string(i % width) + "," + std::to_string(i / width) + ": " + std::to_string(got[i]) +
             " for " + std::to_string(want[i]);
  return got.size() == want.size() ? "" : "size";
}

TEST_F(TrueTypeReference, SizesExtentsKerningAndEveryPixelMatch)
{
  const std::vector<RefCase> cases = reference();
  // Catches a script that stopped early, which would otherwise just test less. The number has to
  // follow any change to the script's list of cases.
  ASSERT_EQ(cases.size(), 620u);
  int failures = 0;
  for (const RefCase& c : cases) {
    // HasFailure() below stays true once any expectation of this test has failed, so from then on
    // each case counts. If case 5 is the first to fail, the loop ends after case 15.
    if (failures > 10) break;
    SCOPED_TRACE(c.line);
    FontHandle* font = open(c);
    ASSERT_NE(font, nullptr);
    ASSERT_EQ(font->kind, FONTKIND_TRUETYPE);
    EXPECT_EQ(font->height, c.height);
    EXPECT_EQ(font->baseline, c.baseline);
    const int length = static_cast<int>(c.text.size());
    RunExtent e{};
    ASSERT_EQ(tt_text_extent(font, c.text.data(), length, c.style, c.utf8, &e), ERR_NONE);
    EXPECT_EQ(std::vector<int>({e.advance, e.height, e.left, e.top, e.right, e.bottom}),
              std::vector<int>({c.extent.advance, c.extent.height, c.extent.left, c.extent.top, c.extent.right,
                                c.extent.bottom}));
    EXPECT_EQ(tt_kerning_pair(font, c.pair.c_str(), c.utf8), c.kerning);

    const Canvas v(c);
    const bool antialias = (c.style & TEXTSTYLE_ANTIALIAS) != 0;
    const FontClip whole{0, 0, v.width, v.height};
    // Coverage into a plane or a mask.
    BitmapHandle* target = antialias ? alpha_plane_new(v.width, v.height, 1, nullptr, 0)
                                     : mask_new(nullptr, v.width, v.height, 1, nullptr, 0);
    ASSERT_NE(target, nullptr);
    tt_text_render(font, target, v.origin_x, v.origin_y, c.text.data(), length, c.style, c.utf8, nullptr,
                   FONT_MASK_MODE);
    const std::vector<uint8_t> want = composed(c, v, whole, false);
    const std::string plane_diff =
        first_difference(antialias ? plane_bytes(target, v.width, v.height) : mask_bits(target, v.width, v.height),
                         want, v.width);
    EXPECT_EQ(plane_diff, "");
    plane_free(target);
    // White into a black bitmap, clipped to a window of the canvas.
    BitmapHandle* bitmap = bitmap_new(v.width, v.height, 0, nullptr);
    ASSERT_NE(bitmap, nullptr);
    // Starting two columns and one row inside the text origin, and half the canvas wide, the
    // window cuts through glyphs instead of only between them. With an origin of 5 and a width of
    // 48 it covers columns 7 to 30.
    const FontClip clip{v.origin_x + 2, v.origin_y + 1, v.width / 2, v.height - 5};
    tt_text_render(font, bitmap, v.origin_x, v.origin_y, c.text.data(), length, c.style, c.utf8, &clip, 0xFFFFFF);
    const std::string colour_diff =
        first_difference(blue_channel(bitmap, v.width, v.height), composed(c, v, clip, true), v.width);
    EXPECT_EQ(colour_diff, "");
    bitmap_free(bitmap);
    if (!plane_diff.empty() || !colour_diff.empty() || HasFailure()) failures++;
  }
}

// Each plain anti-aliased glyph equals Pillow's mask of the character at the
// face's pixel size, cut to the ink on both sides.
TEST_F(TrueTypeReference, PlainGlyphsEqualPillowsMasks)
{
  struct Face {
    const char* name;
    // A file in the vera folder, or null when name is already a path that both sides open.
    const char* path;
  };
  const std::string vera = std::string(PM_SOURCE_DIR) + "/src/text/fonts/vera/";
  const Face faces[] = {{"Bitstream Vera Sans", "Vera.ttf"},
                        {"Bitstream Vera Serif", "VeraSe.ttf"},
                        {"Bitstream Vera Sans Mono", "VeraMono.ttf"},
                        {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", nullptr}};
  // Goes into the command line unquoted and is expected to have ink in every character, so it must
  // stay free of blanks and shell characters.
  const std::string text = "Hamburgefonstiv";
  for (const Face& f : faces) {
    for (int size : {9, 13, 20, 48}) {
      SCOPED_TRACE(std::string(f.name) + " " + std::to_string(size));
      FontHandle* font = nullptr;
      ASSERT_EQ(font_open_cached(f.name, size, FONTENGINE_INBUILT, 0, 0, 0, &font), ERR_NONE);
      TrueTypeFont* tt = tt_font_data(font);
      const std::string path = f.path ? vera + f.path : f.name;
      // Pillow gets the em size the engine settled on, not the requested size: the two differ, as
      // the engine takes size as a height to fit.
      pm_test::RunResult r = run(python() + pm_test::quote(reference_script()) + " pillow " + pm_test::quote(path) +
                                 " " + std::to_string(tt->face->size->metrics.x_ppem) + " " + text);
      ASSERT_EQ(r.status, 0) << r.err;
      std::istringstream in(r.out);
      // The script prints one width, height and hex triple per character in the order of the text,
      // so both sides advance together.
      for (char ch : text) {
        int w = 0, h = 0;
        std::string hex;
        in >> w >> h >> hex;
        TtGlyph g{};
        ASSERT_TRUE(tt_glyph_get(tt, static_cast<uint8_t>(ch), FT_Get_Char_Index(tt->face, ch), TEXTSTYLE_ANTIALIAS,
                                 &g));
        // Our glyph cut to its ink.
        int x0 = g.bitmap->width, x1 = -1, y0 = g.bitmap->rows, y1 = -1;
        for (int y = 0; y < static_cast<int>(g.bitmap->rows); y++)
          for (int x = 0; x < static_cast<int>(g.bitmap->width); x++)
            if (g.bitmap->buffer[y * g.bitmap->pitch + x]) x0 = std::min(x0, x), x1 = std::max(x1, x),
                                                            y0 = std::min(y0, y), y1 = std::max(y1, y);
        std::string ours;
        // Only the inked columns of each row are appended, which drops the side margins and any
        // padding in the pitch and leaves rows packed like the script's.
        for (int y = y0; y <= y1; y++)
          ours.append(reinterpret_cast<const char*>(g.bitmap->buffer) + y * g.bitmap->pitch + x0, x1 - x0 + 1);
        EXPECT_EQ(x1 - x0 + 1, w) << ch;
        EXPECT_EQ(y1 - y0 + 1, h) << ch;
        EXPECT_EQ(ours, font_test::unhex(hex)) << ch;
      }
    }
  }
}

}  // namespace
