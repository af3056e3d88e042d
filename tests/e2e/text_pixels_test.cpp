// Styled text through the real player, pixel for pixel: TextOut and Print
// draw into selected brushes (in SELMODE_COMBO onto a cleared alpha plane,
// so the saved PNG holds the text's planes as they are, or into a brush
// without planes) and onto a display over a coloured picture (SaveSnapshot),
// and PIL's reading of what was saved equals a numpy model of the renderer
// over FreeType's Python binding, the built-in font's cells and the test
// colour font (tests/text/text_reference.py, which also writes the applets).
// The direct path for plain text gives the same pixels as the planes, and a
// display on Xvfb saves what a headless one does.
#include <sstream>

#include "support/window_session.h"

namespace {

using pm_test::quote;

const std::string kTools = pm_test::source_dir() + "/tests/text/";

// What one case set needs: the test colour font in the folder, the
// display's resolution for point sizes, the model's applet and pictures.
class TextSetRun {
 public:
  explicit TextSetRun(const std::filesystem::path& dir) : dir_(dir) {}

  // Writes the applet of the set (with prelude first) and the model; the
  // number of cases.
  int write(const std::string& set, int dpi, const std::string& prelude = "")
  {
    pm_test::RunResult r = pm_test::run_in(dir_, "/usr/bin/python3 " + quote(kTools + "bitmap_fonts.py") + " write .");
    EXPECT_EQ(r.status, 0) << r.err;
    r = pm_test::run_in(dir_, "/usr/bin/python3 " + quote(kTools + "text_reference.py") + " write " + set + " . " +
                                  std::to_string(dpi));
    EXPECT_EQ(r.status, 0) << r.err;
    if (!prelude.empty()) pm_test::spit(dir_ / "t.tl", prelude + pm_test::slurp(dir_ / "t.tl"));
    return std::atoi(r.out.c_str());
  }
  // The model's verdict on the pictures the applet saved.
  std::string check()
  {
    pm_test::RunResult r = pm_test::run_in(dir_, "/usr/bin/python3 " + quote(kTools + "text_reference.py") + " check .");
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
  }

 private:
  std::filesystem::path dir_;
};

class TextPixels : public pm_test::AppletTest {
 protected:
  TextPixels() : AppletTest("pm_text") {}

  int display_dpi()
  {
    pm_test::RunResult r = run_tl("DebugPrint(GetAttribute(GetConstant('#DISPLAY'), 1, GetConstant('#ATTRYDPI')))\n");
    EXPECT_EQ(r.status, 0) << r.err;
    return std::atoi(r.out.c_str());
  }
  // Runs the set's applet on the player (or the given one) and expects the
  // model to agree on every case. Returns what the applet printed.
  std::string expect_set(const std::string& set, const std::string& prelude = "", const std::string& epilogue = "",
                         const std::string& player = "")
  {
    TextSetRun s(dir_);
    const int cases = s.write(set, display_dpi(), prelude);
    EXPECT_GT(cases, 0);
    if (!epilogue.empty()) pm_test::spit(dir_ / "t.tl", pm_test::slurp(dir_ / "t.tl") + epilogue);
    RunResult r = run(quote(pm_test::pmtlc_path()) + " t.tl");
    EXPECT_EQ(r.status, 0) << r.err;
    r = run(env_ + quote(player.empty() ? pm_test::player_path() : player) + " -QUIET t.pma");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(s.check(), "ok " + std::to_string(cases) + "\n") << set;
    return r.out;
  }
  using RunResult = pm_test::RunResult;
};

TEST_F(TextPixels, OutlineFacesAtEverySizeAndStyle) { expect_set("faces"); }

TEST_F(TextPixels, ShadowsEdgesTransparencyAndScaledFonts) { expect_set("effects"); }

TEST_F(TextPixels, TheBuiltInAndColourBitmapFonts) { expect_set("bitmap"); }

TEST_F(TextPixels, AlignmentWrappingTabsAndTags) { expect_set("layout"); }

TEST_F(TextPixels, OntoTheDisplay) { expect_set("display"); }

// Plain text drawn by the font straight into the output equals plain text
// drawn through planes: the same sets with the direct path on and off, each
// against the model, and the direct path is taken when on.
TEST_F(TextPixels, TheDirectPathGivesThePlanesPixels)
{
  const std::string test_player = pm_test::binary_dir() + "/pantomime_testplayer";
  const std::string count = "DebugPrint(TestTextDirectDraws())\n";
  for (const char* set : {"plain", "display"}) {
    for (int on : {0, 1}) {
      std::filesystem::remove_all(dir_);
      std::filesystem::create_directories(dir_);
      const std::string out =
          expect_set(set, "TestTextDirectPath(" + std::to_string(on) + ")\n", count, test_player);
      if (on)
        EXPECT_GT(std::atoi(out.c_str()), 10) << set;
      else
        EXPECT_EQ(out, "0\n") << set;
    }
  }
}

class TextPixelsOnX : public pm_test::WindowTest {};

// A display with a window saves the picture a headless one does.
TEST_F(TextPixelsOnX, TheDisplaySetOnXvfb)
{
  PM_NEED_X();
  TextSetRun s(dir_);
  const int cases = s.write("display", 96);
  ASSERT_EQ(run(quote(pm_test::pmtlc_path()) + " t.tl").status, 0);
  pm_test::RunResult r = run(env_ + quote(pm_test::player_path()) + " -QUIET t.pma");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(s.check(), "ok " + std::to_string(cases) + "\n");
}

}  // namespace
