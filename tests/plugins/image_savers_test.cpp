// Image saver plug-ins through the real player: SaveBrush and SaveSnapshot
// hand a format no built-in writer knows to testsave, which writes a binary
// PPM telling in its comments the record it got (PMX takes ARGB with alpha,
// PMY palette indices). PIL reads the pictures; the source is a PNG PIL made.
#include "plugins/plugin_test_support.h"

namespace {

using namespace plugin_test;

class ImageSavers : public PluginTest {
 protected:
  void SetUp() override
  {
    PluginTest::SetUp();
    put("testsave", "testsave.pmp", scanning_player().parent_path() / "Plugins");
    // 4 x 3: pure colours, one green at alpha 128 and two pixels of alpha 0.
    pm_test::spit(dir_ / "make.py",
                  "from PIL import Image\n"
                  "R, G, B, W, K = (255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 255), (0, 0, 0)\n"
                  "px = [R + (255,), G + (128,), B + (255,), W + (0,), G + (255,), B + (255,), R + (255,),"
                  " K + (255,), W + (255,), R + (0,), G + (255,), B + (255,)]\n"
                  "im = Image.new('RGBA', (4, 3))\nim.putdata(px)\nim.save('in.png')\n");
    pm_test::RunResult r = run("/usr/bin/python3 make.py");
    EXPECT_EQ(r.status, 0) << r.err;
  }
  std::string start(const std::string& source)
  {
    pm_test::RunResult r = run_scanning(compile_tl("LoadBrush(1, 'in.png', {loadalpha = 1})\n" + source), "-QUIET");
    EXPECT_EQ(r.status, 0) << r.err << debug_text();
    return debug_text();
  }
  // The comment lines of what testsave wrote.
  std::string comments(const std::string& file)
  {
    std::string text = pm_test::slurp(dir_ / file), out;
    for (size_t at = text.find("\n#"); at != std::string::npos; at = text.find("\n#", at + 1))
      out += text.substr(at + 3, text.find('\n', at + 1) - at - 2);
    return out;
  }
};

TEST_F(ImageSavers, ATrueColourSaverGetsTheARGBPixelsWithTheirAlpha)
{
  start("SaveBrush(1, 'out.pmx', 0, GetConstant('#IMGFMT_PMX'), 75)\n");
  EXPECT_EQ(comments("out.pmx"),
            "format 7, 4x3, row 16, indexed 0, quality 75, colours 0, transparent 0, flags 1, -1\n"
            "alpha 255 128 255 0 255 255 255 255 255 0 255 255\n");
  // Pixels the alpha plane hides take the colour key, black here.
  EXPECT_EQ(rows("out.pmx", 0, 0, 4, 3), "RGB.\nGBR.\nW.GB\n");
}

TEST_F(ImageSavers, APaletteSaverGetsIndicesWithTheKeyAsTransparentIndex)
{
  start("SaveBrush(1, 'out.pmy', 0xFF00FF, GetConstant('#IMGFMT_PMY'))\n");
  const std::string c = comments("out.pmy");
  // Six colours kept exactly, in order of first appearance: the key is the fourth.
  EXPECT_EQ(c,
            "format 9, 4x3, row 4, indexed 1, quality 90, colours 6, transparent 3, flags 2, 3\n"
            "key 0xFFFF00FF\n"
            "alpha 255 255 255 255 255 255 255 255 255 255 255 255\n");
  EXPECT_EQ(rows("out.pmy", 0, 0, 4, 3), "RGBM\nGBR.\nWMGB\n");
}

TEST_F(ImageSavers, ASnapshotGoesToTheSaverToo)
{
  start("CreateBGPic(5, 4, 3, 0x0000FF)\nCreateDisplay(2, {bgpic = 5})\nSelectDisplay(2)\n"
        "SaveSnapshot('snap.pmx', GetConstant('#SNAPDISPLAY'), GetConstant('#IMGFMT_PMX'))\n");
  EXPECT_EQ(comments("snap.pmx"),
            "format 7, 4x3, row 16, indexed 0, quality 90, colours 0, transparent 0, flags 0, -1\n"
            "alpha 255 255 255 255 255 255 255 255 255 255 255 255\n");
  EXPECT_EQ(rows("snap.pmx", 0, 0, 4, 3), "BBBB\nBBBB\nBBBB\n");
}

TEST_F(ImageSavers, FailuresAreTheSaversOrNoSaversAndLeaveNoFile)
{
  const std::string out = start(
      "ExitOnError(False)\n"
      "SaveBrush(1, 'x.pmz', 0, 8)\nDebugPrint('unknown', GetLastError())\n"
      "SaveBrush(1, 'missing/x.pmx', 0, GetConstant('#IMGFMT_PMX'))\nDebugPrint('failed', GetLastError())\n"
      "SaveBrush(1, 'c.pmy', 0, GetConstant('#IMGFMT_PMY'), {colors = 257})\nDebugPrint('colours', GetLastError())\n");
  EXPECT_NE(out.find("unknown 1486\nfailed 1487\ncolours 1055\n"), std::string::npos) << out;
  EXPECT_FALSE(fs::exists(dir_ / "x.pmz"));
  EXPECT_FALSE(fs::exists(dir_ / "c.pmy"));
}

}  // namespace
