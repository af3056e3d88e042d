// The font commands through the real player, headless: the built-in font
// before any SetFont, bitmap fonts that bitmap_fonts.py writes found in an
// AddFontPath folder, in "Fonts/" and linked into the applet (also as a
// declared object), one cache entry for names that differ only by case and
// ending (the second open reads no file), and the errors.
#include <cstring>
#include <fstream>

#include "support/applet_run.h"

namespace {

using pm_test::quote;

// GetAttribute's six font attributes of an object, joined by spaces.
const char* kPrelude =
    "local F = GetConstant('#FONT')\n"
    "local D = GetConstant('#DISPLAY')\n"
    "function attrs(kind, id)\n"
    "  local function A(n) return GetAttribute(kind, id, GetConstant('#ATTR' .. n)) end\n"
    "  return A('FONTNAME') .. ' ' .. A('FONTSIZE') .. ' ' .. A('FONTASCENDER') .. ' ' .. A('FONTDESCENDER') ..\n"
    "    ' ' .. A('FONTSCALABLE') .. ' ' .. A('FONTAA')\n"
    "end\n";

class FontCommands : public pm_test::AppletTest {
 protected:
  FontCommands() : AppletTest("pm_fonts") {}

  // The test fonts in folder (below the test folder).
  void write_fonts(const std::string& folder)
  {
    pm_test::RunResult r =
        run("/usr/bin/python3 " + quote(pm_test::source_dir() + "/tests/text/bitmap_fonts.py") + " write " + quote(folder));
    ASSERT_EQ(r.status, 0) << r.err;
  }
  // DebugPrint's lines of a run of source that must succeed.
  std::string printed(const std::string& source, const std::string& options = "")
  {
    std::filesystem::remove(dir_ / "debug.txt");
    pm_test::RunResult r = run_tl(std::string(kPrelude) + source, device() + " -QUIET " + options);
    EXPECT_EQ(r.status, 0) << r.err << debug_text();
    return debug_text();
  }
  std::string failure(const std::string& source) { return error_of(std::string(kPrelude) + source); }
  // The lines of an strace log of the run that open a file whose name holds
  // needle.
  int opens_of(const std::string& source, const std::string& needle, std::string* err = nullptr)
  {
    compile_tl(std::string(kPrelude) + source);
    pm_test::RunResult r = run("strace -f -qq -e trace=openat -o trace.txt " + quote(pm_test::player_path()) + " t.pma");
    if (err) *err = r.err;
    std::ifstream in(dir_ / "trace.txt");
    int n = 0;
    for (std::string line; std::getline(in, line);)
      if (line.find(needle) != std::string::npos) n++;
    return n;
  }
};

TEST_F(FontCommands, BuiltInFontBeforeAnySetFont)
{
  EXPECT_EQ(printed("DebugPrint(attrs(D, 0))\n"
                    "OpenFont(1, GetConstant('#BITMAP_DEFAULT'), 8)\n"
                    "OpenFont(2, 'topaz', 8)\n"
                    "DebugPrint(attrs(F, 1))\nDebugPrint(attrs(F, 2))\n"
                    "SetFont('topaz', 8)\nDebugPrint(attrs(D, 0))\n"),
            "topaz 8 6 2 0 0\ntopaz 8 6 2 0 0\ntopaz 8 6 2 0 0\ntopaz 8 6 2 0 0\n");
  EXPECT_EQ(failure("SetFont(GetConstant('#BITMAP_DEFAULT'), 8, {usepoints = 1})"),
            pm_test::error_message(ERR_WRONGUSAGE).substr(0, pm_test::error_message(ERR_WRONGUSAGE).find('\n')));
}

TEST_F(FontCommands, FontsInPathFoldersAndFontsFolder)
{
  write_fonts("Fonts");
  // Without a path list "Fonts/" is searched; with one, its folders first.
  EXPECT_EQ(printed("OpenFont(1, 'colour', 8)\nDebugPrint(attrs(F, 1))\n"
                    "local h = OpenFont(nil, 'prop.font', 9, {engine = GetConstant('#FONTENGINE_INBUILT')})\n"
                    "DebugPrint(attrs(F, h))\n"),
            "colour 8 6 2 0 0\nprop 9 7 2 0 0\n");
  std::filesystem::rename(dir_ / "Fonts", dir_ / "mine");
  EXPECT_EQ(printed("AddFontPath('mine')\nAddFontPath('mine')\n"
                    "OpenFont(1, 'fixed', 8)\nSetFont('prop', 9)\nDebugPrint(attrs(D, 0))\n"
                    "UseFont(1)\nDebugPrint(attrs(D, 0))\nCloseFont(1)\nDebugPrint(attrs(D, 0))\n"
                    "FreeGlyphCache(0)\nOpenFont(2, 'fixed', 8)\nFreeGlyphCache(1, 2)\n"
                    // Objects opened and closed, or left for shutdown, leak
                    // nothing (the sanitizer build checks).
                    "for i = 1, 20 do\n"
                    "  CloseFont(OpenFont(nil, 'colour', 8, {cache = i % 2}))\n"
                    "  OpenFont(i, 'prop', 9)\n"
                    "  AddFontPath('mine')\n"
                    "end\n"),
            "prop 9 7 2 0 0\nfixed 8 6 2 0 0\nfixed 8 6 2 0 0\n");
}

TEST_F(FontCommands, NamesSharingACacheEntryOpenTheFileOnce)
{
  write_fonts("Fonts");
  const int once = opens_of("OpenFont(1, 'x', 8)\n", "fixed");
  const int first = opens_of("OpenFont(1, 'fixed.font', 8)\n", "fixed");
  std::string err;
  const int thrice = opens_of("OpenFont(1, 'fixed.font', 8)\nOpenFont(2, 'FIXED', 8)\nOpenFont(3, 'fixed', 8)\n"
                              "if attrs(F, 2) ~= attrs(F, 3) then Error(1) end\n",
                              "fixed", &err);
  EXPECT_EQ(once, 0);
  EXPECT_GT(first, 0);
  EXPECT_EQ(thrice, first) << err;
}

TEST_F(FontCommands, Errors)
{
  write_fonts("Fonts");
  std::string err;
  EXPECT_EQ(opens_of("SetFont('dir/x', 8)", "dir/x", &err), 0);
  EXPECT_NE(err.find("Font specification must not be a file!"), std::string::npos) << err;
  EXPECT_EQ(failure("SetFont('dir/x', 8)"), "Font specification must not be a file!");
  EXPECT_EQ(failure("UseFont(7)"), "Could not find font 7!");
  EXPECT_EQ(failure("OpenFont(3, 'fixed', 8)\nCloseFont(3)\nCloseFont(3)"), "Could not find font 3!");
  EXPECT_EQ(failure("local h = OpenFont(nil, 'fixed', 8)\nCloseFont(h)\nUseFont(h)"),
            pm_test::error_message(ERR_FINDARRAY));
  EXPECT_EQ(failure("AddFontPath('missing')"), "Error locking missing!");
  EXPECT_EQ(failure("SetFont('nosuch', 13)"), "Cannot open font nosuch with size 13!");
  EXPECT_EQ(failure("OpenFont(1, 'fixed', 8)\nGetAttribute(F, 1, GetConstant('#ATTRWIDTH'))"),
            pm_test::error_message(ERR_UNKNOWNATTR));
  EXPECT_EQ(failure("GetAttribute(F, 4, GetConstant('#ATTRFONTNAME'))"), "Could not find font 4!");
  // Without a debug device the report goes to standard error.
  pm_test::RunResult r = run_tl(std::string(kPrelude) + "SetFont('nosuch', 13)\n", "-QUIET");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Cannot open font nosuch with size 13!"), std::string::npos) << r.err;
}

// Linked fonts: "::font:lf" holds the header and the contents file, whose
// size file is another linked file named by its window of the applet; the
// window's numbers are put in once pmapplet has placed the files.
class LinkedFontCommands : public FontCommands {
 protected:
  static std::string be32(uint32_t v)
  {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
  }
  void SetUp() override
  {
    FontCommands::SetUp();
    write_fonts("src");
  }
  // Links font (a folder of src) as "::font:NAME" at size, with declared
  // objects when given; returns the applet's name.
  std::string link(const std::string& name, const std::string& font, int size, const std::string& source,
                   const std::string& declared = "")
  {
    const std::string placeholder = ":::chunk0000000000:0000000000*" + name + "/" + std::to_string(size);
    std::string entry = placeholder;
    entry.resize(256, '\0');
    const std::string contents = std::string("\x0f\x00\x00\x01", 4) + entry +
                                 std::string{static_cast<char>(size >> 8), static_cast<char>(size), 0, 0};
    pm_test::spit(dir_ / (name + ".bin"), be32(0) + contents);
    const std::string size_file = pm_test::slurp(dir_ / "src" / font / std::to_string(size));
    pm_test::spit(dir_ / "t.tl", std::string(kPrelude) + source);
    EXPECT_EQ(run(quote(pm_test::pmtlc_path()) + " --chunk -o t.pmc t.tl").status, 0);
    std::string options = " --version 7.1 --encoding utf8 --title " + name + " --link ::font:" + name + "=" + name +
                          ".bin --link " + name + "_size=src/" + font + "/" + std::to_string(size);
    if (!declared.empty()) {
      pm_test::spit(dir_ / "declared.bin", declared);
      options += " --declared declared.bin";
    }
    pm_test::RunResult made = run(quote(pm_test::binary_dir() + "/tools/pmapplet") + options + " t.pmc -o t.pma");
    EXPECT_EQ(made.status, 0) << made.err;
    std::string applet = pm_test::slurp(dir_ / "t.pma");
    const size_t at = applet.find(size_file), field = applet.find(placeholder);
    EXPECT_NE(at, std::string::npos);
    EXPECT_NE(field, std::string::npos);
    char window[64];
    std::snprintf(window, sizeof window, ":::chunk%010zu:%010zu", at, size_file.size());
    applet.replace(field, std::strlen(window), window);
    // A declared font's name is the title string's.
    const size_t title = applet.find(name + std::string(1, '\0'));
    for (size_t marker; (marker = applet.find(be32(0x7EADBEEF))) != std::string::npos;)
      applet.replace(marker, 4, be32(static_cast<uint32_t>(title)));
    pm_test::spit(dir_ / "t.pma", applet);
    return "t.pma";
  }
  // One declaration of kind 9 (a font) of id at size, its name to be found.
  std::string declared_font(int id, int size)
  {
    auto be16 = [](int v) { return std::string{static_cast<char>(v >> 8), static_cast<char>(v)}; };
    return be32(1) + std::string(1, '\x09') + be32(id) + be32(0x7EADBEEF) + be32(2) + be32(0) + be32(0) +
           be32(size) + be32(0) + be32(1) + be16(0) + be16(0);
  }
};

TEST_F(LinkedFontCommands, OpenByTheirName)
{
  const std::string applet = link("lf", "fixed", 8,
                                  "OpenFont(1, 'lf', 8)\nOpenFont(2, 'LF.font', 8)\n"
                                  "DebugPrint(attrs(F, 1))\nDebugPrint(attrs(F, 2))\n");
  pm_test::RunResult r = play(device() + " -QUIET " + applet);
  EXPECT_EQ(r.status, 0) << r.err << debug_text();
  EXPECT_EQ(debug_text(), "lf 8 6 2 0 0\nlf 8 6 2 0 0\n");
}

TEST_F(LinkedFontCommands, DeclaredColourFontIsPreparedBeforeTheScript)
{
  const std::string applet =
      link("lc", "colour", 8, "DebugPrint(attrs(F, 7))\nDebugPrint(attrs(D, 0))\n", declared_font(7, 8));
  pm_test::RunResult r = play(device() + " -QUIET " + applet);
  EXPECT_EQ(r.status, 0) << r.err << debug_text();
  EXPECT_EQ(debug_text(), "lc 8 6 2 0 0\ntopaz 8 6 2 0 0\n");
}

}  // namespace
