// TrueType fonts through the real player, headless: the built-in faces by
// their constants and names, font files by path, the sizes that fail, and
// the registry through GetAvailableFonts and by name. fontconfig reads a
// private configuration whose one folder is the test's fixture folder, and
// FREETYPE_PROPERTIES is unset for the player and the reference alike.
#include <filesystem>
#include <sstream>

#include "support/applet_run.h"

namespace {

using pm_test::quote;

const char* kPrelude =
    "local D = GetConstant('#DISPLAY')\n"
    "local INBUILT = {engine = GetConstant('#FONTENGINE_INBUILT')}\n"
    "function font()\n"
    "  local function A(n) return GetAttribute(D, 0, GetConstant('#ATTR' .. n)) end\n"
    "  return A('FONTNAME') .. '|' .. A('FONTASCENDER') .. ' ' .. A('FONTDESCENDER') .. ' ' .. A('FONTSIZE')\n"
    "end\n"
    // The listing, one line a face: name|family|bitmap weight slant|sizes.
    "function listing()\n"
    "  local t = GetAvailableFonts()\n"
    "  local out = ''\n"
    "  for i = 0, ListItems(t) - 1 do\n"
    "    local e = t[i]\n"
    "    local sizes = ''\n"
    "    for k = 0, ListItems(e.sizes) - 1 do sizes = sizes .. e.sizes[k] .. ',' end\n"
    "    out = out .. e.name .. '|' .. e.family .. '|' .. e.bitmap .. ' ' .. e.weight .. ' ' .. e.slant .. '|' ..\n"
    "      sizes .. '\\n'\n"
    "  end\n"
    "  return out\n"
    "end\n";

const std::string kVera = pm_test::source_dir() + "/src/text/fonts/vera/";
const std::string kSystemVera = "/usr/share/fonts/truetype/ttf-bitstream-vera/";

class TrueTypeFonts : public pm_test::AppletTest {
 protected:
  TrueTypeFonts() : AppletTest("pm_ttf") {}
  void SetUp() override
  {
    AppletTest::SetUp();
    std::filesystem::create_directories(dir_ / "system");
    std::filesystem::create_directories(dir_ / "tmp");
    pm_test::spit(dir_ / "fonts.conf", "<?xml version=\"1.0\"?>\n<fontconfig><dir>" + (dir_ / "system").string() +
                                           "</dir><cachedir>" + (dir_ / "fccache").string() +
                                           "</cachedir></fontconfig>\n");
    env_ = "env -u FREETYPE_PROPERTIES FONTCONFIG_FILE=" + quote((dir_ / "fonts.conf").string()) + " ";
  }
  std::string printed(const std::string& source)
  {
    std::filesystem::remove(dir_ / "debug.txt");
    pm_test::RunResult r =
        run_tl(std::string(kPrelude) + source, device() + " -QUIET -TEMPDIR " + quote((dir_ / "tmp").string()));
    EXPECT_EQ(r.status, 0) << r.err << debug_text();
    return debug_text();
  }
  std::string failure(const std::string& source) { return error_of(std::string(kPrelude) + source); }
  // Height and baseline of the reference.
  std::pair<int, int> reference(const std::string& path, int size, int points, int dpi)
  {
    pm_test::RunResult r = run("env -u FREETYPE_PROPERTIES /usr/bin/python3 " +
                               quote(pm_test::source_dir() + "/tests/text/truetype_reference.py") + " open " +
                               quote(path) + " " + std::to_string(size) + " " + std::to_string(points) + " " +
                               std::to_string(dpi));
    EXPECT_EQ(r.status, 0) << r.err;
    std::pair<int, int> out{};
    std::istringstream(r.out) >> out.first >> out.second;
    return out;
  }
  void write_fixtures(const std::string& folder)
  {
    pm_test::RunResult r = run("/usr/bin/python3 " + quote(pm_test::source_dir() + "/tests/text/outline_fonts.py") +
                               " write " + quote(folder));
    ASSERT_EQ(r.status, 0) << r.err;
  }
};

TEST_F(TrueTypeFonts, BuiltinFacesByTheirConstantsAndNames)
{
  std::string want;
  const std::pair<const char*, const char*> faces[] = {
      {"SANS", "Vera.ttf"}, {"SERIF", "VeraSe.ttf"}, {"MONOSPACE", "VeraMono.ttf"}};
  std::string source;
  for (const auto& [constant, file] : faces) {
    source += "SetFont(GetConstant('#" + std::string(constant) + "'), 20)\nDebugPrint(font())\n";
    const int baseline = reference(kVera + file, 20, 0, 72).second;
    const char* family = std::string(constant) == "SANS"    ? "Bitstream Vera Sans"
                         : std::string(constant) == "SERIF" ? "Bitstream Vera Serif"
                                                            : "Bitstream Vera Sans Mono";
    want += std::string(family) + "|" + std::to_string(baseline) + " " + std::to_string(20 - baseline) + " 20\n";
  }
  // By name in any case, with no font folder at all.
  source += "SetFont('bitstream vera sans', 20, INBUILT)\nDebugPrint(font())\n";
  want += want.substr(0, want.find('\n') + 1);
  EXPECT_EQ(printed(source), want);
}

TEST_F(TrueTypeFonts, PointSizesFollowTheDisplaysResolution)
{
  const std::string out = printed("DebugPrint(GetAttribute(D, 1, GetConstant('#ATTRYDPI')))\n"
                                  "SetFont(GetConstant('#SERIF'), 12, {usepoints = 1})\nDebugPrint(font())\n");
  const int dpi = std::stoi(out);
  const auto [height, baseline] = reference(kVera + "VeraSe.ttf", 12, 1, dpi);
  EXPECT_EQ(out.substr(out.find('\n') + 1), "Bitstream Vera Serif|" + std::to_string(baseline) + " " +
                                                std::to_string(height - baseline) + " 12\n");
}

TEST_F(TrueTypeFonts, FilesOpenByPathAndBadSizesFail)
{
  const std::string dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  const std::string free_sans = "/usr/share/fonts/opentype/freefont/FreeSans.otf";
  const int baseline = reference(dejavu, 13, 0, 72).second, free_baseline = reference(free_sans, 16, 0, 72).second;
  // "Book", DejaVu's style, is a plain one.
  EXPECT_EQ(printed("SetFont('" + dejavu + "', 13, INBUILT)\nDebugPrint(font())\n"
                    "SetFont('" + free_sans + "', 16, INBUILT)\nDebugPrint(font())\n"),
            "DejaVu Sans|" + std::to_string(baseline) + " " + std::to_string(13 - baseline) + " 13\n" +
                "FreeSans|" + std::to_string(free_baseline) + " " + std::to_string(16 - free_baseline) + " 16\n");
  for (int size : {0, -5, 5000})
    EXPECT_EQ(failure("SetFont(GetConstant('#SANS'), " + std::to_string(size) + ")"),
              "Cannot open font Bitstream Vera Sans with size " + std::to_string(size) + "!");
  EXPECT_EQ(failure("SetFont('missing.ttf', 12, INBUILT)"), "Cannot open font missing.ttf with size 12!");
}

TEST_F(TrueTypeFonts, RegistryListsEachFaceOnceAndOpensThemByName)
{
  write_fixtures((dir_ / "system").string());
  const std::string list = printed("DebugPrint(listing())\n");
  auto listed = [&](const std::string& line) { return list.find(line + "\n") != std::string::npos; };
  EXPECT_TRUE(listed("Bitstream Vera Serif Bold|Bitstream Vera Serif|0 200 0|")) << list;  // ab.ttf
  EXPECT_FALSE(list.find("Bitstream Vera Sans Mono Oblique|") != std::string::npos) << list;  // x.ttf
  EXPECT_TRUE(listed("Bitstream Vera Sans Bold Oblique|Bitstream Vera Sans|0 200 110|")) << list;
  EXPECT_TRUE(listed("Foo Regular|Foo|0 80 0|")) << list;
  EXPECT_EQ(("\n" + list).find("\nFoo|"), std::string::npos) << list;
  EXPECT_TRUE(listed("Bitstream Vera Sans Roman|Bitstream Vera Sans|0 80 0|")) << list;  // in both.ttc
  EXPECT_TRUE(listed("Bitstream Vera Sans Bold|Bitstream Vera Sans|0 200 0|")) << list;
  EXPECT_TRUE(listed("Bitstream Vera Sans Mono Bold Oblique|Bitstream Vera Sans Mono|0 200 110|")) << list;
  // By name: the plain face under both names, the collection's second face
  // and the resource file's face.
  const int mono = reference(kSystemVera + "VeraMoBI.ttf", 20, 0, 72).second;
  EXPECT_EQ(printed("SetFont('Foo Regular', 20, INBUILT)\nDebugPrint(font())\n"
                    "SetFont('foo', 21, INBUILT)\nDebugPrint(font())\n"
                    "SetFont('Bitstream Vera Sans Mono Bold Oblique', 20, INBUILT)\nDebugPrint(font())\n"),
            "Foo|16 4 20\nFoo|17 4 21\nBitstream Vera Sans Mono Bold Oblique|" + std::to_string(mono) + " " +
                std::to_string(20 - mono) + " 20\n");
}

TEST_F(TrueTypeFonts, CollectionFaceLivesInATemporaryCopyUntilExit)
{
  write_fixtures((dir_ / "system").string());
  const int baseline = reference(kSystemVera + "VeraBd.ttf", 20, 0, 72).second;
  EXPECT_EQ(printed("SetFont('Bitstream Vera Sans Bold', 20, INBUILT)\nDebugPrint(font())\n"
                    "local f, d = {}, {}\nlocal n = ReadDirectory('" + (dir_ / "tmp").string() + "', f, d)\n"
                    "DebugPrint(n, RightStr(f[0], 4))\n"),
            "Bitstream Vera Sans Bold|" + std::to_string(baseline) + " " + std::to_string(20 - baseline) +
                " 20\n1 .ttf\n");
  EXPECT_TRUE(std::filesystem::is_empty(dir_ / "tmp"));
}

TEST_F(TrueTypeFonts, BitmapFontsAndFontPathFoldersJoinTheListing)
{
  pm_test::RunResult r = run("/usr/bin/python3 " + quote(pm_test::source_dir() + "/tests/text/bitmap_fonts.py") +
                             " write mine");
  ASSERT_EQ(r.status, 0) << r.err;
  std::filesystem::copy_file(kVera + "VeraSe.ttf", dir_ / "mine" / "serif.ttf");
  const std::string list = printed("AddFontPath('mine')\nDebugPrint(listing())\n");
  EXPECT_NE(list.find("fixed|fixed|1 80 0|8,\n"), std::string::npos) << list;
  EXPECT_NE(list.find("Bitstream Vera Serif Roman|Bitstream Vera Serif|0 80 0|\n"), std::string::npos) << list;
}

}  // namespace
