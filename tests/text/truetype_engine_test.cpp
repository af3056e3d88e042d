// The TrueType engine's own rules beside the reference: the glyph tables
// (what is cached, hits, flushes by scale and FreeGlyphCache), runs of
// blanks, kerning of texts of other lengths, the size limits, the built-in
// faces' bytes, and the registry's scan order and lookups.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>

#include "core/applet/temp_files.h"
#include "core/files/file_handle.h"
#include "pixel/bitmap/bitmap_handle.h"
#include "platform/temp.h"
#include "support/run_in_folder.h"
#include "text/fonts/builtin_faces.h"
#include "text/fonts/font_front_end.h"
#include "text/fonts/font_paths.h"
#include "text/fonts/font_registry.h"
#include "text/fonts/truetype.h"
#include "text/fonts/truetype_font.h"
#include "text/text_library.h"
#include "text/text_style.h"

namespace {

constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::string kVeraDir = "/usr/share/fonts/truetype/ttf-bitstream-vera/";

// The current directory for one test (each test runs in its own process).
struct InFolder {
  std::filesystem::path before = std::filesystem::current_path();
  explicit InFolder(const std::filesystem::path& dir) { std::filesystem::current_path(dir); }
  ~InFolder() { std::filesystem::current_path(before); }
};

int cached(const GlyphCacheEntry* table)
{
  int n = 0;
  for (int i = 0; i < 256; i++) n += table[i].glyph != nullptr;
  return n;
}

class TrueTypeEngine : public pm_test::FolderTest {
 protected:
  TrueTypeEngine() : FolderTest("pm_tte") {}
  void SetUp() override
  {
    FolderTest::SetUp();
    unsetenv("FREETYPE_PROPERTIES");
    // No system folder takes part: fontconfig reads a configuration that
    // names no folder.
    pm_test::spit(dir_ / "fonts.conf", "<?xml version=\"1.0\"?><fontconfig><cachedir>" + (dir_ / "cache").string() +
                                           "</cachedir></fontconfig>");
    setenv("FONTCONFIG_FILE", (dir_ / "fonts.conf").c_str(), 1);
  }
  void TearDown() override
  {
    text_close(nullptr);
    unsetenv("FONTCONFIG_FILE");
    FolderTest::TearDown();
  }
  FontHandle* open(const char* name, int size, int cache = 1, int usepoints = 0)
  {
    FontHandle* font = nullptr;
    return font_open_cached(name, size, FONTENGINE_INBUILT, cache, usepoints, 0, &font) == ERR_NONE ? font : nullptr;
  }
  void draw(FontHandle* font, const char* text, int style, int utf8 = 0)
  {
    BitmapHandle* plane = alpha_plane_new(200, 40, 1, nullptr, 0);
    tt_text_render(font, plane, 0, 0, text, static_cast<int>(std::strlen(text)), style, utf8, nullptr, FONT_MASK_MODE);
    plane_free(plane);
  }
};

TEST_F(TrueTypeEngine, PlainGlyphsBelow256AreCachedPerModeAndFlushed)
{
  FontHandle* font = open("Bitstream Vera Sans", 20);
  ASSERT_NE(font, nullptr);
  TrueTypeFont* tt = tt_font_data(font);
  draw(font, "Hamburg", TEXTSTYLE_ANTIALIAS);
  EXPECT_EQ(cached(tt->antialiased), 7);
  EXPECT_EQ(cached(tt->monochrome), 0);
  // A hit hands back the stored glyph, never a new one.
  const FT_Glyph h = tt->antialiased['H'].glyph;
  draw(font, "HH", TEXTSTYLE_ANTIALIAS);
  EXPECT_EQ(tt->antialiased['H'].glyph, h);
  draw(font, "Ha", TEXTSTYLE_NORMAL);
  EXPECT_EQ(cached(tt->monochrome), 2);
  // Bold, italic and codes from 256 are drawn anew each time.
  draw(font, "xyz", TEXTSTYLE_BOLD | TEXTSTYLE_ANTIALIAS);
  draw(font, "xyz", TEXTSTYLE_ITALIC);
  draw(font, "\xc4\x80\xc5\x81", TEXTSTYLE_ANTIALIAS, 1);
  EXPECT_EQ(cached(tt->antialiased), 7);
  EXPECT_EQ(cached(tt->monochrome), 2);
  // A new scale flushes both tables, as FreeGlyphCache does.
  font_set_scale(font, 2.0, 2.0);
  EXPECT_EQ(cached(tt->antialiased) + cached(tt->monochrome), 0);
  EXPECT_EQ(font->height, 40);
  draw(font, "Ha", TEXTSTYLE_ANTIALIAS);
  EXPECT_EQ(cached(tt->antialiased), 2);
  font_flush_glyph_cache(font);
  EXPECT_EQ(cached(tt->antialiased), 0);
  // The cache hit of the same open sets the scale back.
  EXPECT_EQ(open("bitstream vera sans", 20), font);
  EXPECT_EQ(font->height, 20);
  // Without the glyph cache nothing is kept.
  FontHandle* uncached = open("Bitstream Vera Sans", 20, 0);
  ASSERT_NE(uncached, font);
  draw(uncached, "Hamburg", TEXTSTYLE_ANTIALIAS);
  EXPECT_EQ(cached(tt_font_data(uncached)->antialiased), 0);
}

TEST_F(TrueTypeEngine, BlanksMeasureTheirAdvanceOnlyAndPairsNeedTwoCharacters)
{
  FontHandle* font = open("Bitstream Vera Sans", 20);
  ASSERT_NE(font, nullptr);
  RunExtent one{}, two{};
  tt_text_extent(font, " ", 1, TEXTSTYLE_NORMAL, 0, &one);
  tt_text_extent(font, "  ", 2, TEXTSTYLE_NORMAL, 0, &two);
  EXPECT_GT(one.advance, 0);
  EXPECT_EQ(two.advance, 2 * one.advance);
  EXPECT_EQ(std::vector<int>({two.height, two.left, two.top, two.right, two.bottom}),
            std::vector<int>({20, 0, 0, 0, 0}));
  EXPECT_LT(tt_kerning_pair(font, "AV", 0), 0);
  for (const char* text : {"", "A", "AVA", "\xc3\x80V"}) EXPECT_EQ(tt_kerning_pair(font, text, 0), 0) << text;
  // The same pair in UTF-8 is two characters.
  EXPECT_EQ(tt_kerning_pair(font, "\xc3\x80V", 1), tt_kerning_pair(font, "\xc0V", 0));
}

TEST_F(TrueTypeEngine, SizesOutsideOneTo4096FailInBothModes)
{
  for (int usepoints : {0, 1}) {
    for (int size : {0, -5, 4097, 5000}) EXPECT_EQ(open("Bitstream Vera Sans", size, 1, usepoints), nullptr) << size;
    EXPECT_NE(open("Bitstream Vera Sans", 4096, 1, usepoints), nullptr);
  }
  EXPECT_NE(open("Bitstream Vera Sans", 1, 1, 1), nullptr);
  // One pixel gives an em of 0 pixels, which no face is set to.
  EXPECT_EQ(open("Bitstream Vera Sans", 1), nullptr);
}

TEST_F(TrueTypeEngine, BuiltinFacesAreTheVeraFiles)
{
  const char* files[] = {"Vera.ttf", "VeraMono.ttf", "VeraSe.ttf"};
  const size_t sizes[] = {65932, 49224, 60280};
  for (int i = 0; i < BUILTIN_FACE_COUNT; i++) {
    const BuiltinFace* face = builtin_face(i);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->size, sizes[i]);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(face->data), face->size), pm_test::slurp(kVeraDir + files[i]))
        << files[i];
  }
  EXPECT_EQ(builtin_face(3), nullptr);
}

// The first file scanned wins: a face in a font path folder comes before
// the same face in "Fonts"; the whole-files flag passes over collections.
TEST_F(TrueTypeEngine, FirstFileScannedWinsAndLookupsFollowTheirFlags)
{
  std::filesystem::create_directories(dir_ / "path");
  std::filesystem::create_directories(dir_ / "Fonts");
  std::filesystem::copy_file(kVeraDir + "VeraBd.ttf", dir_ / "path" / "first.ttf");
  std::filesystem::copy_file(kVeraDir + "VeraBd.ttf", dir_ / "Fonts" / "second.ttf");
  std::filesystem::copy_file(kVeraDir + "VeraIt.ttf", dir_ / "Fonts" / "italic.ttf");
  pm_test::RunResult r = run("cd Fonts && /usr/bin/python3 -c \"from fontTools.ttLib import TTFont, TTCollection; "
                             "c = TTCollection(); c.fonts = [TTFont('" + kVeraDir + "VeraMoBd.ttf')]; "
                             "c.save('mono.ttc')\"");
  ASSERT_EQ(r.status, 0) << r.err;
  InFolder here(dir_);
  ASSERT_EQ(font_path_add((dir_ / "path").c_str()), ERR_NONE);
  FontFileHit hit{};
  ASSERT_EQ(font_find_file("Bitstream Vera Sans Bold", -1, -1, 0, &hit), 1);
  EXPECT_EQ(std::string(hit.path), (dir_ / "path" / "first.ttf").string());
  EXPECT_EQ(hit.temporary, 0);
  // By family, weight and slant.
  ASSERT_EQ(font_find_file("bitstream vera sans", 80, 110, 0, &hit), 1);
  EXPECT_EQ(std::string(hit.path), "Fonts/italic.ttf");
  EXPECT_EQ(font_find_file("Bitstream Vera Sans", 200, 110, 0, &hit), 0);
  // A collection face comes out as a temporary copy, unless whole files are asked for.
  EXPECT_EQ(font_find_file("Bitstream Vera Sans Mono Bold", -1, -1, 1, &hit), 0);
  ASSERT_EQ(font_find_file("Bitstream Vera Sans Mono Bold", -1, -1, 0, &hit), 1);
  EXPECT_EQ(hit.temporary, 1);
  FileHandle* copy = vfs_open(hit.path, VFS_READ, nullptr);
  ASSERT_NE(copy, nullptr);
  char family[256], style[256];
  EXPECT_EQ(sfnt_read_family_style(copy, family, style, 0), 1);
  vfs_close(copy);
  EXPECT_EQ(std::string(family) + "/" + style, "Bitstream Vera Sans Mono/Bold");
  temp_files_delete_all();
  EXPECT_FALSE(std::filesystem::exists(hit.path));
}

uint32_t be32(const std::string& b, size_t at)
{
  return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) << 24 | static_cast<uint8_t>(b[at + 1]) << 16 |
         static_cast<uint8_t>(b[at + 2]) << 8 | static_cast<uint8_t>(b[at + 3]);
}
void put32(std::string& b, size_t at, uint32_t v)
{
  for (int i = 0; i < 4; i++) b[at + i] = static_cast<char>(v >> (24 - 8 * i));
}

// Counts, offsets and lengths that reach past the file register nothing
// they cannot read, and a face whose tables reach past it copies into no
// file at all.
TEST_F(TrueTypeEngine, CorruptCollectionsAndResourceFilesStayInsideTheirFiles)
{
  pm_test::RunResult r = run("/usr/bin/python3 " + pm_test::quote(std::string(PM_SOURCE_DIR) +
                                                                   "/tests/text/outline_fonts.py") + " write .");
  ASSERT_EQ(r.status, 0) << r.err;
  std::filesystem::create_directories(dir_ / "tmp");
  temp_folder_set((dir_ / "tmp").c_str());
  const std::string ttc = pm_test::slurp(dir_ / "both.ttc"), dfont = pm_test::slurp(dir_ / "mono.dfont");
  const uint32_t second = be32(ttc, 16), size = static_cast<uint32_t>(ttc.size());
  struct Case {
    const char* what;
    const char* name;
    std::function<void(std::string&)> mutate;
    std::vector<std::string> registered;
    bool copies;
  };
  const std::vector<Case> cases = {
      {"intact", "cc.ttc", [](std::string&) {}, {"Bitstream Vera Sans Roman", "Bitstream Vera Sans Bold"}, true},
      {"a face count beyond the file", "cc.ttc", [](std::string& b) { put32(b, 8, 0xFFFFFFFF); }, {}, false},
      {"a face offset beyond the file", "cc.ttc", [&](std::string& b) { put32(b, 12, size + 10); },
       {"Bitstream Vera Sans Bold"}, true},
      {"a table reaching past the end", "cc.ttc", [&](std::string& b) { put32(b, second + 12 + 12, 0x7FFFFFFF); },
       {"Bitstream Vera Sans Roman", "Bitstream Vera Sans Bold"}, false},
      {"a resource item past the end", "cc.dfont",
       [](std::string& b) { put32(b, 256 + 4 + 17, static_cast<uint32_t>(b.size())); }, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = std::string(c.name).ends_with(".ttc") ? ttc : dfont;
    c.mutate(bytes);
    pm_test::spit(dir_ / c.name, bytes);
    font_registry_free();
    font_registry_scan_file((dir_ / c.name).c_str(), c.name, 1);
    std::vector<std::string> names;
    for (const FontFileEntry* e = font_registry_first(); e; e = e->next) names.push_back(e->full_name);
    EXPECT_EQ(names, c.registered);
    if (!c.registered.empty()) {
      FontFileHit hit{};
      const int found = font_find_file("Bitstream Vera Sans Bold", -1, -1, 0, &hit);
      EXPECT_EQ(found, c.copies ? 1 : 0);
      if (found) std::filesystem::remove(hit.path);
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir_ / "tmp"));
  }
  // The intact resource file registers its one face with its window.
  font_registry_free();
  pm_test::spit(dir_ / "m.dfont", dfont);
  font_registry_scan_file((dir_ / "m.dfont").c_str(), "m.dfont", 1);
  ASSERT_NE(font_registry_first(), nullptr);
  EXPECT_STREQ(font_registry_first()->full_name, "Bitstream Vera Sans Mono Bold Oblique");
  EXPECT_EQ(font_registry_first()->resource_offset, 256u + 4 + 17 + 4);
  EXPECT_EQ(font_registry_first()->next, nullptr);
}

}  // namespace
