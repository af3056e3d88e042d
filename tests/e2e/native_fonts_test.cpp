// The system's fonts (kind 3) through the real player. fontconfig reads a
// private configuration whose one folder holds DejaVu Sans Book, Bold,
// Condensed and ExtraLight ("DejaVu Sans Light", without a bold face) and
// Vera, so every match is known; FREETYPE_PROPERTIES is unset for the player
// and the references alike. Metrics come from native_reference.py on
// fontTools' reading of the OS/2 table, pixels from text_reference.py's
// model of the layout over native_reference.py's glyphs.
#include <filesystem>
#include <sstream>
#include <vector>

#include "support/window_session.h"

namespace {

using pm_test::quote;

const std::string kTools = pm_test::source_dir() + "/tests/text/";
const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/";
const char* const kFixtureFaces[] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSansCondensed.ttf",
                                     "DejaVuSans-ExtraLight.ttf"};

const char* kPrelude =
    "local D = GetConstant('#DISPLAY')\n"
    "function A(n) return GetAttribute(D, 0, GetConstant('#ATTR' .. n)) end\n"
    "function font()\n"
    "  return A('FONTNAME') .. '|' .. A('FONTASCENDER') .. ' ' .. A('FONTDESCENDER') .. ' ' .. A('FONTSIZE') ..\n"
    "    ' ' .. A('FONTSCALABLE') .. ' ' .. A('FONTAA')\n"
    "end\n";

// The fixture: the fonts folder and fontconfig's configuration, cache and
// temporary folder inside the test's folder.
void install_fixture(const std::filesystem::path& dir, std::string* env)
{
  std::filesystem::create_directories(dir / "system");
  std::filesystem::create_directories(dir / "tmp");
  for (const char* face : kFixtureFaces) std::filesystem::copy_file(kDejaVu + face, dir / "system" / face);
  std::filesystem::copy_file(pm_test::source_dir() + "/src/text/fonts/vera/Vera.ttf", dir / "system" / "Vera.ttf");
  pm_test::spit(dir / "fonts.conf", "<?xml version=\"1.0\"?>\n<fontconfig><dir>" + (dir / "system").string() +
                                        "</dir><cachedir>" + (dir / "fccache").string() +
                                        "</cachedir></fontconfig>\n");
  *env += "env -u FREETYPE_PROPERTIES FONTCONFIG_FILE=" + quote((dir / "fonts.conf").string()) + " ";
}

class NativeFonts : public pm_test::AppletTest {
 protected:
  NativeFonts() : AppletTest("pm_native") {}
  void SetUp() override
  {
    AppletTest::SetUp();
    install_fixture(dir_, &env_);
  }
  std::string options() const { return device() + " -QUIET -TEMPDIR " + quote((dir_ / "tmp").string()); }
  std::string printed(const std::string& source)
  {
    std::filesystem::remove(dir_ / "debug.txt");
    pm_test::RunResult r = run_tl(std::string(kPrelude) + source, options());
    EXPECT_EQ(r.status, 0) << r.err << debug_text();
    return debug_text();
  }
  std::string failure(const std::string& source) { return error_of(std::string(kPrelude) + source); }
  std::string out_;  // what the last set's run printed
  int cases_ = 0;     // and its number of cases
  std::string python(const std::string& args)
  {
    pm_test::RunResult r = run("env -u FREETYPE_PROPERTIES /usr/bin/python3 " + args);
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
  }
  // What font() prints for a face file opened under name at size.
  std::string expected_font(const std::string& name, const std::string& file, int size, int points = 0, int dpi = 72)
  {
    std::istringstream in(python(quote(kTools + "native_reference.py") + " metrics " + quote(file) + " " +
                                 std::to_string(size) + " " + std::to_string(points) + " " + std::to_string(dpi)));
    int ppem = 0, ascent = 0, descent = 0;
    in >> ppem >> ascent >> descent;
    return name + "|" + std::to_string(ascent) + " " + std::to_string(descent) + " " + std::to_string(size) + " 1 1\n";
  }
  // Runs the applet of a case set of the model (with prelude in front) on
  // the player and expects the model to agree on every case.
  void expect_set(const std::string& set, const std::string& prelude = "", const std::string& epilogue = "",
                  const std::string& player = pm_test::player_path())
  {
    const int dpi = std::stoi(printed("DebugPrint(GetAttribute(D, 1, GetConstant('#ATTRYDPI')))\n"));
    const std::string written = python(quote(kTools + "text_reference.py") + " write " + set + " . " +
                                       std::to_string(dpi));
    ASSERT_GT(std::atoi(written.c_str()), 0);
    pm_test::spit(dir_ / "t.tl", prelude + pm_test::slurp(dir_ / "t.tl") + epilogue);
    ASSERT_EQ(run(quote(pm_test::pmtlc_path()) + " t.tl").status, 0);
    pm_test::RunResult r = run(env_ + quote(player) + " -QUIET t.pma");
    EXPECT_EQ(r.status, 0) << r.err;
    out_ = r.out;
    cases_ = std::atoi(written.c_str());
    EXPECT_EQ(python(quote(kTools + "text_reference.py") + " check ."), "ok " + written) << set;
  }
};

TEST_F(NativeFonts, AFaceTheSystemWouldSubstituteIsRefused)
{
  pm_test::RunResult r = run(env_ + "fc-match -f '%{file}' 'No Such Face'");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.find((dir_ / "system" / "DejaVu").string()), 0u) << r.out;
  EXPECT_EQ(failure("SetFont('No Such Face', 12)"), "Cannot open font No Such Face with size 12!");
  // A last word that is no style word: the whole name only.
  EXPECT_EQ(failure("SetFont('DejaVu Sans Foo', 12)"), "Cannot open font DejaVu Sans Foo with size 12!");
}

TEST_F(NativeFonts, SizesAreCellsEmsOrPoints)
{
  const std::string out = printed("DebugPrint(GetAttribute(D, 1, GetConstant('#ATTRYDPI')))\n"
                                  "SetFont('DejaVu Sans', 20)\nDebugPrint(font())\n"
                                  "SetFont('dejavu sans', -20)\nDebugPrint(font())\n"
                                  "SetFont('DejaVu Sans', 12, {usepoints = 1})\nDebugPrint(font())\n");
  const int dpi = std::stoi(out);
  const std::string book = kDejaVu + "DejaVuSans.ttf";
  EXPECT_EQ(out.substr(out.find('\n') + 1), expected_font("DejaVu Sans", book, 20) +
                                                expected_font("dejavu sans", book, -20) +
                                                expected_font("DejaVu Sans", book, 12, 1, dpi));
}

TEST_F(NativeFonts, StyleWordsAndSecondFamilyNames)
{
  EXPECT_EQ(printed("SetFont('DejaVu Sans Bold', 20)\nDebugPrint(font())\n"
                    "SetFont('DejaVu Sans Condensed', 17)\nDebugPrint(font())\n"
                    "SetFont('DejaVu Sans Light', 14)\nDebugPrint(font())\n"
                    "SetFont('Bitstream Vera Sans Roman', 14)\nDebugPrint(font())\n"),
            expected_font("DejaVu Sans Bold", kDejaVu + "DejaVuSans-Bold.ttf", 20) +
                expected_font("DejaVu Sans Condensed", kDejaVu + "DejaVuSansCondensed.ttf", 17) +
                expected_font("DejaVu Sans Light", kDejaVu + "DejaVuSans-ExtraLight.ttf", 14) +
                expected_font("Bitstream Vera Sans Roman", pm_test::source_dir() + "/src/text/fonts/vera/Vera.ttf",
                              14));
}

TEST_F(NativeFonts, UnusableSizesAndFacesFail)
{
  // Copies of Vera under families of their own: one with no vertical
  // metrics at all, one with no units per em.
  python(quote(kTools + "native_reference.py") + " broken " + quote((dir_ / "system").string()));
  for (const char* size : {"0", "4097", "-4097", "5000"})
    EXPECT_EQ(failure(std::string("SetFont('DejaVu Sans', ") + size + ")"),
              std::string("Cannot open font DejaVu Sans with size ") + size + "!");
  EXPECT_EQ(failure("SetFont('DejaVu Sans', 4000, {usepoints = 1})"),
            "Cannot open font DejaVu Sans with size 4000!");
  EXPECT_EQ(failure("SetFont('Flat Face', 20)"), "Cannot open font Flat Face with size 20!");
  EXPECT_EQ(failure("SetFont('No Em', 20)"), "Cannot open font No Em with size 20!");
  EXPECT_EQ(printed("SetFont('DejaVu Sans', 4096)\nDebugPrint(A('FONTSIZE'))\n"), "4096\n");
}

TEST_F(NativeFonts, KerningPairsAndBlankRuns)
{
  // The model's TextExtent (minx maxx miny maxy width height) and kerning
  // of each text's first two characters; the no-break space measures as a
  // blank and inks nothing.
  const std::vector<std::string> texts = {"AV", " ", "\u00a0", "  ", "A\u00a0A"};
  std::string args;
  for (const std::string& t : texts) args += " " + quote(t);
  std::istringstream model(python(quote(kTools + "text_reference.py") + " measure 'native:DejaVu Sans' 20" + args));
  std::string want, line;
  std::string kerning;
  for (size_t i = 0; std::getline(model, line); i++) {
    const size_t last = line.rfind(' ');
    want += line.substr(0, last) + "\n";
    if (i == 0) kerning = line.substr(last + 1);
  }
  ASSERT_NE(kerning, "0");
  std::string source = "SetFont('DejaVu Sans', 20)\n"
                       "function ext(t)\n"
                       "  local x = TextExtent(t, 1)\n"
                       "  return x.minx .. ' ' .. x.maxx .. ' ' .. x.miny .. ' ' .. x.maxy .. ' ' .. x.width .. ' ' ..\n"
                       "    x.height\n"
                       "end\n"
                       "DebugPrint(ext('AV'))\nDebugPrint(ext(' '))\nDebugPrint(ext('\\194\\160'))\n"
                       "DebugPrint(ext('  '))\nDebugPrint(ext('A\\194\\160A'))\n"
                       "DebugPrint(GetKerningPair('A', 'V'), TextWidth('AV') - TextWidth('A') - TextWidth('V'))\n";
  EXPECT_EQ(printed(source), want + kerning + " " + kerning + "\n");
}

TEST_F(NativeFonts, StylesPlainAndAntialiasedAsTheModel) { expect_set("native"); }

// Plain text painted by the font straight into a brush without planes
// equals the model of the planes, and the direct path is taken by each.
TEST_F(NativeFonts, TheDirectPathPaintsThePlanesPixels)
{
  expect_set("native_plain", "TestTextDirectPath(1)\n", "DebugPrint(TestTextDirectDraws())\n",
             pm_test::binary_dir() + "/pantomime_testplayer");
  EXPECT_EQ(out_, std::to_string(cases_) + "\n");
}

TEST_F(NativeFonts, ALinkedFaceOpensByFamilyAndStyleFromMemory)
{
  // A font for the native engine: flag 2, then the TrueType file. The
  // fixture's folder has no DejaVu Sans Mono.
  const std::string face = pm_test::slurp(kDejaVu + "DejaVuSansMono.ttf");
  pm_test::spit(dir_ / "mono.bin", std::string("\0\0\0\2", 4) + face);
  const int dpi = std::stoi(printed("DebugPrint(GetAttribute(D, 1, GetConstant('#ATTRYDPI')))\n"));
  const std::string written =
      python(quote(kTools + "text_reference.py") + " write linked . " + std::to_string(dpi));
  pm_test::spit(dir_ / "t.tl", std::string(kPrelude) + pm_test::slurp(dir_ / "t.tl") +
                                   "DebugPrint(font())\n"
                                   "local f, d = {}, {}\nDebugPrint(ReadDirectory('" +
                                   (dir_ / "tmp").string() + "', f, d))\n");
  ASSERT_EQ(run(quote(pm_test::pmtlc_path()) + " --chunk -o t.pmc t.tl").status, 0);
  pm_test::RunResult made = run(quote(pm_test::binary_dir() + "/tools/pmapplet") +
                                " --version 7.1 --encoding utf8 --link ::font:mono=mono.bin t.pmc -o t.pma");
  ASSERT_EQ(made.status, 0) << made.err;
  pm_test::RunResult r = play(options() + " t.pma");
  EXPECT_EQ(r.status, 0) << r.err << debug_text();
  EXPECT_EQ(python(quote(kTools + "text_reference.py") + " check ."), "ok " + written);
  // The name as opened; nothing in the temporary folder while it is open.
  EXPECT_EQ(debug_text(), expected_font("mono", kDejaVu + "DejaVuSansMono.ttf", 20) + "0 0\n");
  EXPECT_TRUE(std::filesystem::is_empty(dir_ / "tmp"));
}

class NativeFontsOnX : public pm_test::WindowTest {};

// On a window server, points follow the display's resolution and the faces
// draw as they do headless.
TEST_F(NativeFontsOnX, PointSizesAndStylesOnXvfb)
{
  PM_NEED_X();
  install_fixture(dir_, &env_);
  pm_test::RunResult r = run_tl(std::string(kPrelude) + "DebugPrint(GetAttribute(D, 1, GetConstant('#ATTRYDPI')))\n"
                                "SetFont('DejaVu Sans', 12, {usepoints = 1})\nDebugPrint(A('FONTASCENDER'))\n",
                                device() + " -QUIET");
  ASSERT_EQ(r.status, 0) << r.err;
  std::istringstream in(debug_text());
  int dpi = 0, ascent = 0;
  in >> dpi >> ascent;
  pm_test::RunResult m = run("/usr/bin/python3 " + quote(kTools + "native_reference.py") + " metrics " +
                             quote(kDejaVu + "DejaVuSans.ttf") + " 12 1 " + std::to_string(dpi));
  int ppem = 0, want = 0;
  std::istringstream(m.out) >> ppem >> want;
  EXPECT_EQ(ascent, want);
  const std::string written = pm_test::run_in(dir_, "env -u FREETYPE_PROPERTIES /usr/bin/python3 " +
                                                        quote(kTools + "text_reference.py") + " write native . " +
                                                        std::to_string(dpi)).out;
  ASSERT_EQ(run(quote(pm_test::pmtlc_path()) + " t.tl").status, 0);
  r = run(env_ + quote(pm_test::player_path()) + " -QUIET t.pma");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(pm_test::run_in(dir_, "/usr/bin/python3 " + quote(kTools + "text_reference.py") + " check .").out,
            "ok " + written);
}

}  // namespace
