// The native engine's rules (names into faces and styles, style words into
// weights, sizes into ems and lines against the OS/2 numbers FreeType reads
// here) and its runs on a private fontconfig folder of DejaVu faces: blank
// runs, colour painting against mask painting, clipping on all sides, and
// fonts opened and freed over and over (the sanitizer build counts leaks).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include "pixel/bitmap/bitmap_handle.h"
#include "pixel/bitmap/bitmap_planes.h"
#include "stdlib/string/string_chars.h"
#include "support/run_in_folder.h"
#include "text/font_test_support.h"
#include "text/fonts/font_front_end.h"
#include "text/fonts/native_font.h"
#include "text/fonts/native_font_data.h"
#include "text/text_library.h"
#include "text/text_style.h"

namespace {

const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/";

TEST(NativeFontRules, NamesSplitIntoFacesAndStyles)
{
  struct Case {
    const char* name;
    std::vector<NativeFaceTry> tries;
  };
  const Case cases[] = {
      {"DejaVu Sans Bold Italic",
       {{"DejaVu Sans Bold Italic", 400, false}, {"DejaVu Sans Bold", 400, true}, {"DejaVu Sans", 700, true}}},
      {"Foo Regular", {{"Foo Regular", 400, false}, {"Foo", 400, false}}},
      // A last word that is no style word: the whole name only.
      {"DejaVu Sans Foo", {{"DejaVu Sans Foo", 400, false}}},
      {"Foo Bold Wide", {{"Foo Bold Wide", 400, false}}},
      // Of two weight words the later wins; Roman is upright.
      {"A Light Heavy", {{"A Light Heavy", 400, false}, {"A Light", 900, false}, {"A", 900, false}}},
      {"B Oblique Roman", {{"B Oblique Roman", 400, false}, {"B Oblique", 400, false}, {"B", 400, false}}},
      {"Semibold Italic", {{"Semibold Italic", 400, false}, {"Semibold", 400, true}}},
      {"Bold", {{"Bold", 400, false}}},
      // Blanks in a row count as one.
      {"Foo   Bar  Thin", {{"Foo   Bar  Thin", 400, false}, {"Foo Bar", 100, false}}},
  };
  for (const Case& c : cases) EXPECT_EQ(native_face_tries(c.name), c.tries) << c.name;
}

TEST(NativeFontRules, StyleWordWeights)
{
  const std::pair<int, int> weights[] = {{0, 100},   {40, 200},  {50, 300},  {75, 400},  {80, 400}, {100, 500},
                                         {180, 600}, {200, 700}, {205, 800}, {210, 900}, {215, 400}, {-1, 400}};
  for (const auto& [value, weight] : weights) EXPECT_EQ(native_weight_of(value), weight) << value;
}

// The cell, em and point rules on DejaVu Sans's own OS/2 numbers.
TEST(NativeFontRules, SizesFollowTheWinMetrics)
{
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  ASSERT_EQ(FT_New_Face(library, (kDejaVu + "DejaVuSans.ttf").c_str(), 0, &face), 0);
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  ASSERT_NE(os2, nullptr);
  const double upem = face->units_per_EM, win_ascent = os2->usWinAscent, win_descent = os2->usWinDescent;
  const double cell = win_ascent + win_descent;
  const NativeFaceMetrics m = native_face_metrics(face);
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  auto line = [&](double ppem) {
    return std::pair<int, int>(static_cast<int>(std::floor(win_ascent * ppem / upem + 0.5)),
                               static_cast<int>(std::floor(win_descent * ppem / upem + 0.5)));
  };
  struct Case {
    int size, usepoints, dpi;
    int ppem;
  };
  const Case cases[] = {
      {20, 0, 0, static_cast<int>(std::floor(20 * upem / cell + 0.5))},
      {7, 0, 0, static_cast<int>(std::floor(7 * upem / cell + 0.5))},
      {-20, 0, 0, 20},
      {12, 1, 96, 16},   // 12 x 96 / 72
      {10, 1, 100, 14},  // 13.9 rounds up
      {-12, 1, 96, static_cast<int>(std::floor(16 * upem / cell + 0.5))},  // a negative point size is a cell
      {4096, 0, 0, static_cast<int>(std::floor(4096 * upem / cell + 0.5))},
      {-4096, 0, 0, 4096},
  };
  for (const Case& c : cases) {
    NativeSizing s{};
    ASSERT_TRUE(native_font_sizing(c.size, c.usepoints, c.dpi, m, &s)) << c.size;
    EXPECT_EQ(s.ppem, c.ppem) << c.size;
    EXPECT_EQ((std::pair<int, int>(s.ascent, s.descent)), line(c.ppem)) << c.size;
  }
  // Without usable OS/2 numbers hhea's stand in; nothing at all opens nothing.
  NativeSizing s{};
  ASSERT_TRUE(native_font_sizing(-10, 0, 0, NativeFaceMetrics{1000, false, 0, 0, 800, -200}, &s));
  EXPECT_EQ(std::vector<int>({s.ppem, s.ascent, s.descent}), std::vector<int>({10, 8, 2}));
  ASSERT_TRUE(native_font_sizing(20, 0, 0, NativeFaceMetrics{1000, true, 0, 0, 800, -200}, &s));
  EXPECT_EQ(std::vector<int>({s.ppem, s.ascent, s.descent}), std::vector<int>({20, 16, 4}));
  const NativeFaceMetrics flat{1000, true, 0, 0, 0, 0}, no_em{0, true, 900, 100, 900, -100};
  EXPECT_FALSE(native_font_sizing(20, 0, 0, flat, &s));
  EXPECT_FALSE(native_font_sizing(20, 0, 0, no_em, &s));
  for (int size : {0, 4097, -4097, 100000}) EXPECT_FALSE(native_font_sizing(size, 0, 0, m, &s)) << size;
  EXPECT_FALSE(native_font_sizing(3100, 1, 96, m, &s));  // 4133 pixels
}

// Native fonts on a fontconfig folder of the test's own.
class NativeFontRuns : public pm_test::FolderTest {
 protected:
  NativeFontRuns() : FolderTest("pm_native") {}
  void SetUp() override
  {
    FolderTest::SetUp();
    unsetenv("FREETYPE_PROPERTIES");
    std::filesystem::create_directories(dir_ / "system");
    for (const char* face : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"})
      std::filesystem::copy_file(kDejaVu + face, dir_ / "system" / face);
    pm_test::spit(dir_ / "fonts.conf", "<?xml version=\"1.0\"?><fontconfig><dir>" + (dir_ / "system").string() +
                                           "</dir><cachedir>" + (dir_ / "cache").string() +
                                           "</cachedir></fontconfig>");
    setenv("FONTCONFIG_FILE", (dir_ / "fonts.conf").c_str(), 1);
  }
  void TearDown() override
  {
    text_close(nullptr);  // fontconfig's configuration goes with the engines
    unsetenv("FONTCONFIG_FILE");
    FolderTest::TearDown();
  }
  FontHandle* open(const char* name, int size)
  {
    FontHandle* font = nullptr;
    return font_open(name, size, FONTENGINE_NATIVE, 0, 0, 0, &font) == ERR_NONE ? font : nullptr;
  }
};

TEST_F(NativeFontRuns, BlankRunsMeasureWithoutInk)
{
  FontHandle* font = open("DejaVu Sans", 20);
  ASSERT_NE(font, nullptr);
  ASSERT_EQ(font->kind, FONTKIND_NATIVE);
  const auto* nf = native_font_data(font);
  const int space = native_round(nf->styles[NATIVE_REGULAR].space_width[0]);
  ASSERT_GT(space, 0);
  struct Case {
    const char* text;
    int advance;
  };
  // The no-break space of DejaVu is as wide as the space.
  const Case cases[] = {{" ", space}, {"   ", 3 * space}, {"\xc2\xa0", space}, {" \xc2\xa0 ", 3 * space}, {"", 0}};
  for (const Case& c : cases) {
    RunExtent e{};
    ASSERT_EQ(native_font_extent(font, c.text, static_cast<int>(std::strlen(c.text)), TEXTSTYLE_NORMAL, ENCODING_UTF8,
                                 &e),
              ERR_NONE);
    EXPECT_EQ(std::vector<int>({e.advance, e.height, e.left, e.top, e.bottom}),
              std::vector<int>({c.advance, font->height, 0, 0, 0}))
        << c.text;
  }
  font_free(font);
}

// White drawn into black through a clip that cuts the run on every side
// gives the mask-mode coverage there and nothing elsewhere: 1-bit glyphs
// full, 65 levels blended (64 the colour itself).
TEST_F(NativeFontRuns, ColourPaintingMatchesTheCoverageInsideTheClip)
{
  FontHandle* font = open("DejaVu Sans", 20);
  ASSERT_NE(font, nullptr);
  const char* text = "Wig AV";
  const int length = static_cast<int>(std::strlen(text));
  RunExtent e{};
  native_font_extent(font, text, length, TEXTSTYLE_NORMAL, 0, &e);
  const int w = e.box_width + 4, h = font->height + 2;
  for (int style : {int{TEXTSTYLE_NORMAL}, TEXTSTYLE_BOLD | TEXTSTYLE_ANTIALIAS, TEXTSTYLE_ITALIC | TEXTSTYLE_ANTIALIAS}) {
    SCOPED_TRACE(style);
    const bool antialias = (style & TEXTSTYLE_ANTIALIAS) != 0;
    BitmapHandle* plane = antialias ? alpha_plane_new(w, h, 1, nullptr, 0) : mask_new(nullptr, w, h, 1, nullptr, 0);
    ASSERT_NE(plane, nullptr);
    ASSERT_EQ(native_font_render(font, plane, 1, 1, text, length, style, 0, nullptr, FONT_MASK_MODE), ERR_NONE);
    std::vector<std::vector<uint32_t>> coverage;
    if (antialias) {
      BitmapLock lock{};
      bitmap_lock(plane, BMLOCK_READ_ONLY, &lock);
      coverage.assign(h, std::vector<uint32_t>(w));
      for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) coverage[y][x] = static_cast<const uint8_t*>(lock.pixels)[y * lock.modulo + x];
      bitmap_unlock(&lock);
    } else {
      coverage = font_test::mask_rows(plane, w, h);
    }
    plane_free(plane);
    int inked = 0;
    for (const auto& row : coverage)
      for (uint32_t v : row) inked += v != 0;
    EXPECT_GT(inked, 50);

    BitmapHandle* bitmap = bitmap_new(w, h, 0, nullptr);
    ASSERT_NE(bitmap, nullptr);
    const FontClip clip{5, 4, w - 12, h - 9};
    ASSERT_EQ(native_font_render(font, bitmap, 1, 1, text, length, style, 0, &clip, 0xFFFFFF), ERR_NONE);
    const auto got = font_test::colour_rows(bitmap, w, h);
    bitmap_free(bitmap);
    int differ = 0;
    for (int y = 0; y < h; y++) {
      for (int x = 0; x < w; x++) {
        const bool inside = x >= clip.x && x < clip.x + clip.width && y >= clip.y && y < clip.y + clip.height;
        const uint32_t c = coverage[y][x];
        const uint32_t level = !inside || !c ? 0 : !antialias || c == 255 ? 255 : (255 * c) >> 8;
        differ += (got[y][x] & 0xFF) != level;
      }
    }
    EXPECT_EQ(differ, 0);
  }
  font_free(font);
}

// Fonts opened and freed over and over, the styles drawn: the sanitizer
// build sees every face and buffer go.
TEST_F(NativeFontRuns, OpenAndFreeCycles)
{
  BitmapHandle* plane = alpha_plane_new(200, 60, 1, nullptr, 0);
  ASSERT_NE(plane, nullptr);
  for (int i = 0; i < 20; i++) {
    FontHandle* font = open(i % 2 ? "DejaVu Sans Bold" : "DejaVu Sans", 12 + i);
    ASSERT_NE(font, nullptr) << i;
    for (int style : {0, int{TEXTSTYLE_BOLD}, int{TEXTSTYLE_ITALIC}, TEXTSTYLE_BOLD | TEXTSTYLE_ITALIC})
      EXPECT_EQ(native_font_render(font, plane, 0, 0, "Hamburg", 7, style | TEXTSTYLE_ANTIALIAS, 0, nullptr,
                                   FONT_MASK_MODE),
                ERR_NONE);
    font_free(font);
  }
  plane_free(plane);
  FontHandle* none = nullptr;
  EXPECT_EQ(font_open("Nothing Like It", 12, FONTENGINE_NATIVE, 0, 0, 0, &none), ERR_OPENFONT);
}

}  // namespace
