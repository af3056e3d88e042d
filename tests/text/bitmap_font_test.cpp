// The bitmap-font engine against the model in bitmap_fonts.py: extents of
// fixed, proportional (spacing and kerning) and colour fonts, and renders
// in both modes, clipped; the built-in font's metrics and cells.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "core/runtime/runtime_tags.h"
#include "pixel/bitmap/bitmap_handle.h"
#include "stdlib/string/string_chars.h"
#include "text/font_test_support.h"
#include "text/fonts/bitmap_font.h"
#include "text/fonts/font_handle.h"
#include "text/fonts/topaz_glyphs.h"

namespace {

using font_test::FontFolder;

// Runs the bitmap-font loader, measurer and renderer directly, without the font cache, and
// compares them with expected numbers and pixels. Loaded ties one font to a scope, so a failed
// assertion still releases it. The extent and render tests replay lines of the generated case
// file, each with its own load, while the preloading test compares a late conversion with a direct
// load. BuiltinFont does without font files and checks the characters drawn against the cell
// table.
struct Loaded {
  FontHandle* font = static_cast<FontHandle*>(mem_alloc(sizeof(FontHandle), 1));
  bool ok = false;
  Loaded(const std::string& path, int size, const char* name) { ok = bitmap_font_load(path.c_str(), size, font, name); }
  ~Loaded()
  {
    // Two steps: bitmap_font_free() is for what a successful load put into the handle, mem_free()
    // for the handle itself, which exists after a failed load too.
    if (ok) bitmap_font_free(font);
    mem_free(font);
  }
};

class BitmapFonts : public FontFolder {};

TEST_F(BitmapFonts, ExtentsFollowTheSumsOfTheTables)
{
  const auto lines = cases("extent");
  // The count is checked because cases() returns an empty list when the file is missing, and the
  // loop would then pass without testing anything.
  ASSERT_EQ(lines.size(), 18u);
  for (const std::string& line : lines) {
    std::istringstream in(line);
    std::string kind, name, text;
    int size;
    in >> kind >> name >> size >> text;
    RunExtent want{};
    in >> want.advance >> want.height >> want.left >> want.top >> want.right >> want.bottom >> want.box_width;
    Loaded f(path(name), size, name.c_str());
    ASSERT_TRUE(f.ok) << name;
    const std::string bytes = font_test::unhex(text);
    RunExtent got{};
    ASSERT_EQ(bitmap_font_extent(f.font, bytes.data(), static_cast<int>(bytes.size()), 0, &got), ERR_NONE);
    EXPECT_EQ(std::vector<int>({got.advance, got.height, got.left, got.top, got.right, got.bottom, got.box_width}),
              std::vector<int>({want.advance, want.height, want.left, want.top, want.right, want.bottom,
                                want.box_width}))
        << line;
  }
}

// A line holds the font, the text, the target's position and size, the mode, a clip or "-", the
// colour and one or two expected grids. A plain font in mask mode draws into a mask. A colour font
// in mask mode still draws its pixels into a bitmap and needs the second target for the mask.
TEST_F(BitmapFonts, RendersMatchTheModelInBothModesClipped)
{
  const auto lines = cases("render");
  ASSERT_EQ(lines.size(), 15u);
  for (const std::string& line : lines) {
    std::istringstream in(line);
    std::string kind, name, text, clip_text, want, want_second;
    int size, x, y, w, h, mask_mode;
    // Wider than the 32 bits passed on, so that a colour with its top bit set can still be read as
    // a positive number.
    long long colour;
    in >> kind >> name >> size >> text >> x >> y >> w >> h >> mask_mode >> clip_text >> colour >> want >> want_second;
    Loaded f(path(name), size, name.c_str());
    ASSERT_TRUE(f.ok) << name;
    FontClip clip{};
    const bool clipped = clip_text != "-";
    if (clipped) std::sscanf(clip_text.c_str(), "%d,%d,%d,%d", &clip.x, &clip.y, &clip.width, &clip.height);
    const bool colour_font = f.font->kind == FONTKIND_COLOUR_BITMAP;
    BitmapHandle* target = mask_mode && !colour_font ? mask_new(nullptr, w, h, 1, nullptr, 0) : bitmap_new(w, h, 0, nullptr);
    BitmapHandle* second = mask_mode && colour_font ? mask_new(nullptr, w, h, 1, nullptr, 0) : nullptr;
    const std::string bytes = font_test::unhex(text);
    const uint32_t c = mask_mode ? FONT_MASK_MODE : static_cast<uint32_t>(colour);
    ASSERT_EQ(bitmap_font_render(f.font, target, second, x, y, bytes.data(), static_cast<int>(bytes.size()), 0,
                                 clipped ? &clip : nullptr, c),
              ERR_NONE);
    const auto rows = mask_mode && !colour_font ? font_test::mask_rows(target, w, h) : font_test::colour_rows(target, w, h);
    EXPECT_EQ(font_test::grid_text(rows), want) << line;
    if (second) {
      EXPECT_EQ(font_test::grid_text(font_test::mask_rows(second, w, h)), want_second) << line;
    }
    // Repeats the choice made when target was created, since masks and bitmaps have different
    // release functions. second is null unless a colour font was drawn in mask mode.
    if (mask_mode && !colour_font) {
      plane_free(target);
    } else {
      bitmap_free(target);
    }
    plane_free(second);
  }
}

TEST_F(BitmapFonts, ColourFontKeepsPendingPixelsWhilePreloading)
{
  runtime_set_attr(nullptr, RTTAG_PRELOADING, 1);
  Loaded pending(path("colour"), 8, "colour");
  // Reset before the first assertion: a failing ASSERT leaves the test at once and would otherwise
  // leave the attribute set for the tests that follow.
  runtime_set_attr(nullptr, RTTAG_PRELOADING, 0);
  ASSERT_TRUE(pending.ok);
  EXPECT_EQ(pending.font->kind, FONTKIND_COLOUR_BITMAP);
  EXPECT_EQ(pending.font->colour_bitmap, nullptr);
  ASSERT_NE(pending.font->pending_pixels, nullptr);
  EXPECT_EQ(pending.font->pending_width, 48);
  EXPECT_EQ(pending.font->pending_height, 8);
  // Nothing is drawn before the conversion; afterwards it draws as a font
  // loaded with a display there.
  BitmapHandle* before = bitmap_new(20, 8, 0, nullptr);
  // Drawing a font that is still pending is no error; it returns ERR_NONE and leaves the bitmap as
  // it was.
  EXPECT_EQ(bitmap_font_render(pending.font, before, nullptr, 0, 0, "ABC", 3, 0, nullptr, 0xFF), ERR_NONE);
  EXPECT_EQ(font_test::grid_text(font_test::colour_rows(before, 20, 8)),
            font_test::grid_text(std::vector<std::vector<uint32_t>>(8, std::vector<uint32_t>(20))));
  ASSERT_EQ(bitmap_font_convert_pending(pending.font), ERR_NONE);
  EXPECT_EQ(pending.font->pending_pixels, nullptr);
  // Loaded with the attribute off, so its colour bitmap is there at once and can serve as the
  // reference.
  Loaded direct(path("colour"), 8, "colour");
  ASSERT_NE(direct.font->colour_bitmap, nullptr);
  BitmapHandle* after = bitmap_new(20, 8, 0, nullptr);
  BitmapHandle* want = bitmap_new(20, 8, 0, nullptr);
  bitmap_font_render(pending.font, after, nullptr, 0, 0, "ABC", 3, 0, nullptr, 0xFF);
  bitmap_font_render(direct.font, want, nullptr, 0, 0, "ABC", 3, 0, nullptr, 0xFF);
  EXPECT_EQ(font_test::grid_text(font_test::colour_rows(after, 20, 8)),
            font_test::grid_text(font_test::colour_rows(want, 20, 8)));
  for (BitmapHandle* b : {before, after, want}) bitmap_free(b);
}

TEST_F(BitmapFonts, IncompleteEntryIsNoMatch)
{
  Loaded at8(path("incomplete"), 8, "incomplete");
  EXPECT_FALSE(at8.ok);
  // The name works with or without ".font". Size 9 opens from the same contents file, so the
  // failure at size 8 concerns that entry alone.
  Loaded at9(path("incomplete.font"), 9, "incomplete");
  EXPECT_TRUE(at9.ok);
  EXPECT_EQ(at9.font->size, 9);
  // size is what was asked for and height comes from the font, so the two may differ.
  EXPECT_EQ(at9.font->height, 8);
}

// Each test gets its own built-in font and has to release it in the same two steps as Loaded.
class BuiltinFont : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(bitmap_font_builtin(&font_), ERR_NONE); }
  void TearDown() override
  {
    bitmap_font_free(font_);
    mem_free(font_);
  }
  // The 8 x 8 mask the text's first character draws at (0, 0).
  std::vector<uint8_t> drawn(const std::string& text, int encoding = 0)
  {
    BitmapHandle* m = mask_new(nullptr, 8, 8, 1, nullptr, 0);
    bitmap_font_render(font_, m, nullptr, 0, 0, text.data(), static_cast<int>(text.size()), encoding, nullptr,
                       FONT_MASK_MODE);
    std::vector<uint8_t> rows;
    for (const auto& row : font_test::mask_rows(m, 8, 8)) {
      uint8_t v = 0;
      // The leftmost pixel goes to bit 7, as in the cell table: a row with only x = 0 set gives
      // 0x80, one with only x = 7 gives 0x01.
      for (int x = 0; x < 8; x++) v |= static_cast<uint8_t>(row[x] << (7 - x));
      rows.push_back(v);
    }
    plane_free(m);
    return rows;
  }
  static std::vector<uint8_t> cell(int n) { return std::vector<uint8_t>(kTopazCells[n], kTopazCells[n] + 8); }
  FontHandle* font_ = nullptr;
};

TEST_F(BuiltinFont, AnyFiveCharactersMeasureTheSame)
{
  for (const char* text : {"ABCDE", "\x01\x02\x03\x04\x05", "\xff\xa0 ~\x80", "iiiii"}) {
    RunExtent e{};
    ASSERT_EQ(bitmap_font_extent(font_, text, 5, 0, &e), ERR_NONE);
    // Five cells of 8 pixels advance 40. The edges are inclusive: columns 0 to 39, and rows -6 to
    // 1 around the baseline, which make the 8 rows of the height.
    EXPECT_EQ(std::vector<int>({e.advance, e.left, e.right, e.top, e.bottom, e.height}),
              std::vector<int>({40, 0, 39, -6, 1, 8}))
        << text;
  }
  EXPECT_EQ(font_->height, 8);
  EXPECT_EQ(font_->baseline, 6);
  EXPECT_EQ(font_->antialias, 0);
}

TEST_F(BuiltinFont, CodesDrawTheirCells)
{
  // Printable ASCII starts at cell 0 with the space, so 'A' is cell 65 - 32 = 33.
  EXPECT_EQ(drawn("A"), cell('A' - 32));
  EXPECT_EQ(drawn("\x01"), cell(187));
  EXPECT_EQ(drawn("\x1f"), cell(187));
  EXPECT_EQ(drawn("\x80"), cell(96));
  EXPECT_EQ(drawn("\x9f"), cell(96));
  EXPECT_EQ(drawn("\xa0"), drawn(" "));
  EXPECT_EQ(drawn("\xf8"), drawn("0"));
  EXPECT_EQ(drawn("\xf2"), drawn("\xd2"));
  EXPECT_EQ(drawn("\xe9"), cell(0xe9 - 161 + 97));
  // The rule of the line above would give 255 - 161 + 97 = 191. It does not hold up to the last
  // code, as some codes before it borrow the cells of others.
  EXPECT_EQ(drawn("\xff"), cell(186));
  // UTF-8: a character beyond ISO-8859-1 is '?', one within it its code.
  EXPECT_EQ(drawn("\xe2\x82\xac", ENCODING_UTF8), drawn("?"));
  // The two bytes join to 0x03 << 6 | 0x29 = 0xE9.
  EXPECT_EQ(drawn("\xc3\xa9", ENCODING_UTF8), drawn("\xe9"));
  // Guards the checks above: they could pass if drawn() gave the same rows for everything.
  EXPECT_NE(drawn("A"), drawn("B"));
}

}  // namespace
