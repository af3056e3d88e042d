// The font front end: the name mapping, the cache and its key, the engine
// 4 -> 0 retry, file names refused, linked fonts with their header, scaling,
// and the UTF-8 reader the outline engines use.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/error_text.h"
#include "core/files/linked_names.h"
#include "stdlib/string/string_chars.h"
#include "text/font_test_support.h"
#include "text/fonts/font_cache.h"
#include "text/fonts/font_objects.h"
#include "text/fonts/font_paths.h"
#include "text/fonts/utf8_codepoints.h"
#include "text/text_style.h"

namespace {

using font_test::FontFolder;

// Opens fonts by name through the cached front end and looks at three results together: the
// handle, the error code and the number of cache entries. Comparing handles shows whether two
// requests met in one entry, and counting entries shows that failures leave none behind.
// LinkedFonts adds a container file built in memory, so that headers and windows can be made wrong
// on purpose. The last two tests need no font files: they check scaling on a hand-filled handle
// and decoding on plain strings.
class FontFrontEnd : public FontFolder {
 protected:
  FontHandle* open(const std::string& name, int size, int engine = 0, int cache = 1, int usepoints = 0,
                   int linked = 0)
  {
    // Starts as null, so a failed open returns null; the reason is kept in code_ until the next
    // call.
    FontHandle* font = nullptr;
    code_ = font_open_cached(name.c_str(), size, engine, cache, usepoints, linked, &font);
    return font;
  }
  static int cache_entries()
  {
    int n = 0;
    for (FontCacheEntry* e = font_cache_first(); e; e = e->next) n++;
    return n;
  }
  // The text includes details the code alone does not carry, such as the font's name and size, so
  // ask for it before another call fails.
  static std::string message(ErrorCode code)
  {
    char text[1024];
    error_text(code, text, sizeof text);
    return text;
  }
  ErrorCode code_ = ERR_NONE;
};

TEST_F(FontFrontEnd, BuiltInNamesMapToTopaz)
{
  FontHandle* builtin = nullptr;
  ASSERT_EQ(font_default(&builtin), ERR_NONE);
  // Equal pointers show that these names lead to the one default font and not to a second copy of
  // it.
  EXPECT_EQ(open(":::default_bitmap", 8), builtin);
  EXPECT_EQ(open("topaz", 8), builtin);
  EXPECT_EQ(open("TOPAZ.font", 8), builtin);
  EXPECT_STREQ(builtin->name, "topaz");
  // The last argument asks for a size in points, which the built-in bitmap font refuses with an
  // error of its own.
  EXPECT_EQ(open(":::default_bitmap", 8, 0, 1, 1), nullptr);
  EXPECT_EQ(code_, ERR_WRONGUSAGE);
  // "topaz" at another size is looked for as a file, then natively.
  EXPECT_EQ(open("topaz", 9), nullptr);
  EXPECT_EQ(code_, ERR_OPENFONT);
  EXPECT_EQ(message(code_), "Cannot open font topaz with size 9!");
}

TEST_F(FontFrontEnd, OutlineNamesOpenTheBuiltInFacesOnEngineFour)
{
  // The count is taken relative to the start, so the test does not depend on what the cache holds
  // at first.
  const int before = cache_entries();
  FontHandle* sans = open(":::default_sans", 12);
  ASSERT_NE(sans, nullptr) << message(code_);
  EXPECT_EQ(open(":::default_truetype", 12), sans);
  EXPECT_EQ(open("Bitstream Vera Sans", 12, FONTENGINE_INBUILT), sans);
  EXPECT_EQ(sans->kind, FONTKIND_TRUETYPE);
  EXPECT_STREQ(sans->name, "Bitstream Vera Sans");
  EXPECT_EQ(cache_entries(), before + 1);
  // No engine opens size 0, the retry on engine 0 neither.
  EXPECT_EQ(open(":::default_mono", 0), nullptr);
  EXPECT_EQ(message(code_), "Cannot open font Bitstream Vera Sans Mono with size 0!");
  EXPECT_EQ(cache_entries(), before + 1);  // a failed open leaves nothing behind
}

TEST_F(FontFrontEnd, OneCacheEntryPerKey)
{
  // With the folder in the path list, the fonts can be named without a path; engine 0 refuses
  // names that have one.
  ASSERT_EQ(font_path_add(dir_.c_str()), ERR_NONE);
  FontHandle* a = open("fixed.font", 8);
  ASSERT_NE(a, nullptr) << message(code_);
  EXPECT_EQ(open("FIXED", 8), a);
  EXPECT_EQ(open("fixed", 8), a);
  EXPECT_EQ(cache_entries(), 1);
  EXPECT_STREQ(a->name, "fixed");
  EXPECT_STREQ(a->requested_name, "fixed");
  EXPECT_EQ(a->kind, FONTKIND_BITMAP);
  // The cache argument is part of the key: 0 does not mean that nothing is kept. The font gets a
  // second entry, and the same request finds it again.
  FontHandle* uncached = open("fixed", 8, 0, 0);
  ASSERT_NE(uncached, nullptr);
  EXPECT_NE(uncached, a);
  EXPECT_EQ(open("fixed", 8, 0, 0), uncached);
  EXPECT_EQ(cache_entries(), 2);
  // Engine 4 cannot open a bitmap font: the retry with engine 0 takes the
  // entry engine 0 already has.
  EXPECT_EQ(open("fixed", 8, FONTENGINE_INBUILT), a);
  EXPECT_EQ(cache_entries(), 2);
  // No entry of size 9 in that contents file.
  EXPECT_EQ(open("fixed", 9), nullptr);
  EXPECT_EQ(cache_entries(), 2);
}

TEST_F(FontFrontEnd, EngineFourOnABitmapFontCachesEngineZero)
{
  ASSERT_EQ(font_path_add(dir_.c_str()), ERR_NONE);
  FontHandle* f = open("prop", 9, FONTENGINE_INBUILT);
  ASSERT_NE(f, nullptr) << message(code_);
  ASSERT_EQ(cache_entries(), 1);
  // Nothing was open before, so the entry must come from the retry. It is filed under the engine
  // that opened the font, not the one asked for.
  EXPECT_EQ(font_cache_first()->engine, FONTENGINE_NATIVE);
  EXPECT_EQ(f->height, 9);
  EXPECT_EQ(f->baseline, 7);
}

TEST_F(FontFrontEnd, FileNamesAreRefusedForEngineZero)
{
  for (const char* name : {"dir/x", "dir\\x", "vol:x", "/abs/x.font"}) {
    EXPECT_EQ(open(name, 8), nullptr) << name;
    EXPECT_EQ(code_, ERR_FONTPATH) << name;
  }
  EXPECT_EQ(message(ERR_FONTPATH), "Font specification must not be a file!");
  // Engine 4 takes file names; failing there, the retry searches them.
  FontHandle* f = open(path("fixed"), 8, FONTENGINE_INBUILT);
  ASSERT_NE(f, nullptr) << message(code_);
  EXPECT_EQ(f->kind, FONTKIND_BITMAP);
}

TEST_F(FontFrontEnd, NamesOverTheFieldFail)
{
  // The first name just fits the field but names no font, the second is one character too long.
  // Both give the same error and leave no entry.
  const std::string longest(FONT_NAME_MAX, 'n'), over(FONT_NAME_MAX + 1, 'n');
  EXPECT_EQ(open(longest, 8), nullptr);
  EXPECT_EQ(code_, ERR_OPENFONT);
  EXPECT_EQ(open(over, 8), nullptr);
  EXPECT_EQ(code_, ERR_OPENFONT);
  EXPECT_EQ(cache_entries(), 0);
}

TEST_F(FontFrontEnd, PathListIgnoresRepeatsAndRefusesMissingFolders)
{
  ASSERT_EQ(font_path_add(dir_.c_str()), ERR_NONE);
  std::string upper = dir_.string();
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(font_path_add(dir_.c_str()), ERR_NONE);
  // On a case-sensitive file system the upper-case folder does not exist. ERR_NONE therefore means
  // that repeats are recognised, ignoring case, before the folder itself is looked for.
  EXPECT_EQ(font_path_add(upper.c_str()), ERR_NONE);
  int n = 0;
  for (const FontPathNode* p = font_path_first(); p; p = p->next) n++;
  EXPECT_EQ(n, 1);
  EXPECT_EQ(font_path_add(path("missing").c_str()), ERR_LOCK2);
  EXPECT_EQ(message(ERR_LOCK2), "Error locking " + path("missing") + "!");
  n = 0;
  for (const FontPathNode* p = font_path_first(); p; p = p->next) n++;
  EXPECT_EQ(n, 1);
}

TEST_F(FontFrontEnd, ShutdownLeavesNothing)
{
  // What the lists still hold after text_close would be found by the leak
  // checker of the sanitizer build once nothing points at it.
  ASSERT_EQ(font_path_add(dir_.c_str()), ERR_NONE);
  FontObject* object = nullptr;
  for (const char* name : {"fixed", "prop", "colour", "topaz"}) {
    // prop is opened at size 9, the others at 8.
    FontHandle* f = open(name, std::strcmp(name, "prop") == 0 ? 9 : 8);
    ASSERT_NE(f, nullptr) << name;
    ASSERT_EQ(font_object_add(0, true, f, &object), ERR_NONE);
  }
  // The current style points at a font that text_close() takes away, so closing has to clear this
  // pointer too.
  text_current_style()->font = open("fixed", 8);
  // TearDown() calls text_close() again, so closing twice has to work.
  text_close(nullptr);
  EXPECT_EQ(font_cache_first(), nullptr);
  EXPECT_EQ(font_path_first(), nullptr);
  EXPECT_EQ(font_list, nullptr);
  EXPECT_EQ(text_current_font(), nullptr);
}

// A container holding the linked font: some bytes, the header, the
// contents file naming its size file by a window of the container, and the
// size file.
class LinkedFonts : public FontFrontEnd {
 protected:
  // The container is 10 filler bytes, the header (flags and extra), 264 bytes of contents file and
  // the size file. With an empty extra the size file starts at 10 + 4 + 264 = 278. window_extra
  // makes the linked window longer than the container.
  std::string linked(uint32_t flags, const std::string& extra, uint64_t window_extra = 0)
  {
    const std::string size_file = pm_test::slurp(dir_ / "fixed" / "8");
    std::string header = be32(flags) + extra;
    const size_t lead = 10, contents_size = 4 + 260;
    // Counted from the start of the container, filler included, and not from the start of the
    // linked window.
    const size_t size_at = lead + header.size() + contents_size;
    // Zeroed in full because all 256 bytes are copied into the contents file, not just the text.
    char entry[256] = {};
    std::snprintf(entry, sizeof entry, ":::chunk%zu:%zu*fixed/8/ignored", size_at, size_file.size());
    std::string contents = std::string("\x0f\x00\x00\x01", 4) + std::string(entry, 256) + std::string("\x00\x08\x00\x00", 4);
    pm_test::spit(dir_ / "container.bin", std::string(lead, 'x') + header + contents + size_file);
    char name[1024];
    make_linked_file_name("lf", name, sizeof name, lead, header.size() + contents.size() + size_file.size() + window_extra,
                          0, path("container.bin").c_str());
    return name;
  }
  static std::string be32(uint32_t v)
  {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
  }
};

TEST_F(LinkedFonts, HeaderIsSkippedAndTheSizeFileFoundByItsWindow)
{
  FontHandle* f = open(linked(0, ""), 8, 0, 1, 0, 1);
  ASSERT_NE(f, nullptr) << message(code_);
  EXPECT_STREQ(f->name, "lf");
  EXPECT_EQ(f->kind, FONTKIND_BITMAP);
  // Bits 2 and 4 carry n bytes more; bit 2 alone names a native-only font.
  FontHandle* g = open(linked(6, be32(3) + "abc"), 8, 0, 1, 0, 1);
  EXPECT_EQ(g, nullptr);
  EXPECT_EQ(code_, ERR_OPENFONT);
  EXPECT_EQ(message(code_), "Cannot open font lf with size 8!");
}

TEST_F(LinkedFonts, BadHeadersAndWindowsFail)
{
  // The header announces 100000 bytes more than its length field, far beyond the end of the
  // container. That is a read error, while a window past the end or a missing container is
  // ERR_READFILE.
  EXPECT_EQ(open(linked(6, be32(100000)), 8, 0, 1, 0, 1), nullptr);
  EXPECT_EQ(code_, ERR_READ);
  EXPECT_EQ(open(linked(0, "", 1u << 30), 8, 0, 1, 0, 1), nullptr);
  EXPECT_EQ(code_, ERR_READFILE);
  char missing[1024];
  make_linked_file_name("lf", missing, sizeof missing, 0, 8, 0, path("nothing.bin").c_str());
  EXPECT_EQ(open(missing, 8, 0, 1, 0, 1), nullptr);
  EXPECT_EQ(code_, ERR_READFILE);
  EXPECT_EQ(cache_entries(), 0);
}

TEST(FontScale, OnlyScalableFontsScaleRoundingUp)
{
  FontHandle f{};
  f.unscaled_height = f.height = 10;
  f.unscaled_baseline = f.baseline = 7;
  f.scale_x = f.scale_y = 1.0;
  font_set_scale(&f, 2.0, 1.5);
  // The refused call must not store its factors either, or the next call with the same ones would
  // count as a repeat and do nothing.
  EXPECT_EQ(f.height, 10);  // not scalable
  f.scalable = 1;
  f.kind = FONTKIND_NATIVE;
  font_set_scale(&f, 2.0, 1.5);
  EXPECT_EQ(f.height, 15);
  // 7 * 1.5 = 10.5 becomes 11.
  EXPECT_EQ(f.baseline, 11);
  EXPECT_EQ(f.scale_x, 2.0);
  // A marker value: a second calculation would put 15 back.
  f.height = 99;
  font_set_scale(&f, 2.0, 1.5);  // the same factors: nothing to do
  EXPECT_EQ(f.height, 99);
  EXPECT_TRUE(font_style_native(&f, TEXTSTYLE_BOLD));
  EXPECT_FALSE(font_style_native(&f, TEXTSTYLE_UNDERLINED));
  f.kind = FONTKIND_BITMAP;
  EXPECT_FALSE(font_style_native(&f, TEXTSTYLE_BOLD));
  EXPECT_EQ(font_kerning(&f, "AV", 0, 0), 0);
}

// The table covers sequences of one to five bytes; the five-byte one gives 0x08 << 18 = 0x200000.
// Refused are text not marked as UTF-8, a lone continuation byte, a six-byte lead, a cut sequence
// and a lead followed by an ordinary letter.
TEST(Utf8Codepoints, DecodesOrRefuses)
{
  struct Case {
    const char* text;
    int encoding;
    bool ok;
    std::vector<uint32_t> codes;
  } cases[] = {
      {"Ab", ENCODING_UTF8, true, {'A', 'b'}},
      {"\xc3\xa9\xe2\x82\xac", ENCODING_UTF8, true, {0xE9, 0x20AC}},
      {"\xf0\x9f\x98\x80", ENCODING_UTF8, true, {0x1F600}},
      {"\xf8\x88\x80\x80\x80", ENCODING_UTF8, true, {0x200000}},
      {"", ENCODING_UTF8, true, {}},
      {"Ab", 0, false, {}},
      {"\x80", ENCODING_UTF8, false, {}},
      {"\xfc\x80\x80\x80\x80\x80", ENCODING_UTF8, false, {}},
      {"\xe2\x82", ENCODING_UTF8, false, {}},
      {"\xc3\x41", ENCODING_UTF8, false, {}},
  };
  for (const Case& c : cases) {
    // 64 bytes hold 16 input bytes at four each, more than any text in the table needs, so
    // allocated has to stay 0.
    uint32_t buffer[16];
    uint32_t* out = nullptr;
    size_t count = 0;
    int allocated = 0;
    const ErrorCode code =
        utf8_to_codepoints(c.text, std::strlen(c.text), c.encoding, buffer, sizeof buffer, &out, &count, &allocated);
    EXPECT_EQ(code == ERR_NONE, c.ok) << c.text;
    if (!c.ok) continue;
    EXPECT_EQ(std::vector<uint32_t>(out, out + count), c.codes) << c.text;
    EXPECT_EQ(allocated, 0);
  }
  // Four bytes per input byte must fit the buffer, else a new array.
  uint32_t small[2];
  uint32_t* out = nullptr;
  size_t count = 0;
  int allocated = 0;
  ASSERT_EQ(utf8_to_codepoints("abc", 3, ENCODING_UTF8, small, sizeof small, &out, &count, &allocated), ERR_NONE);
  EXPECT_EQ(allocated, 1);
  EXPECT_NE(out, small);
  EXPECT_EQ(std::vector<uint32_t>(out, out + count), std::vector<uint32_t>({'a', 'b', 'c'}));
  // With allocated at 1 the array belongs to the caller.
  mem_free(out);
}

}  // namespace
