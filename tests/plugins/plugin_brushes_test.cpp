// Brushes a plug-in makes over its own picture and brushes it borrows,
// through the real player with testapi: a scalable brush is drawn again by
// the plug-in at every size (PIL reads what SaveBrush wrote), its picture
// goes back to the plug-in once, and a lent brush refuses every change
// until it comes back.
#include "plugins/plugin_test_support.h"

namespace {

using namespace plugin_test;

class PluginBrushes : public PluginTest {
 protected:
  void SetUp() override
  {
    PluginTest::SetUp();
    put("testapi", "testapi.pmp", scanning_player().parent_path() / "Plugins");
  }
  // Runs source and answers its debug output.
  std::string start(const std::string& source)
  {
    pm_test::RunResult r = run_scanning(compile_tl(source), "-QUIET");
    EXPECT_EQ(r.status, 0) << r.err << debug_text();
    return debug_text();
  }
};

TEST_F(PluginBrushes, AScalableBrushIsDrawnAgainAtEverySize)
{
  const std::string out = start(
      "DebugPrint(TestApiFramedBrush(1, 4, 3))\n"
      "SaveBrush(1, 'small.png', 0, GetConstant('#IMGFMT_PNG'))\n"
      "ScaleBrush(1, 16, 12)\n"
      "SaveBrush(1, 'big.png', 0, GetConstant('#IMGFMT_PNG'))\n"
      "FreeBrush(1)\nDebugPrint('freed')\n");
  EXPECT_NE(out.find("0\nfreed\n"), std::string::npos) << out;
  EXPECT_EQ(rows("small.png", 0, 0, 4, 3), "GGGG\nGRBG\nGGGG\n");
  // A resampled frame would be four pixels wide.
  const std::string inner = "GRRRRRRRBBBBBBBG\n";
  std::string big = "GGGGGGGGGGGGGGGG\n";
  for (int i = 0; i < 10; i++) big += inner;
  big += "GGGGGGGGGGGGGGGG\n";
  EXPECT_EQ(rows("big.png", 0, 0, 16, 12), big);
  EXPECT_EQ(count_of("testapi TransformImage 4 0 0 4 16x12"), 1) << calls();
  EXPECT_EQ(count_of("testapi FreeImage"), 1) << calls();
  EXPECT_EQ(count_of("testapi FreeImage 16x12"), 1) << calls();
}

TEST_F(PluginBrushes, APictureTheBrushNeverTookStaysThePluginsAndARefusalKeepsTheBrush)
{
  const std::string out = start(
      "DebugPrint(TestApiFramedBrush(1, 4, 3, 2))\n"  // pixels of another size
      "DebugPrint(TestApiFramedBrush(2, 4, 3, 1))\n"  // a picture refusing transforms
      "ExitOnError(False)\nScaleBrush(2, 8, 6)\nDebugPrint(GetLastError())\nExitOnError(True)\n"
      "SaveBrush(2, 'kept.png', 0, GetConstant('#IMGFMT_PNG'))\n");
  EXPECT_NE(out.find("1055\n0\n1469\n"), std::string::npos) << out;
  EXPECT_EQ(rows("kept.png", 0, 0, 4, 3), "GGGG\nGRBG\nGGGG\n");
  // Brush 2 gives its picture back at shutdown; brush 1's was never taken.
  EXPECT_EQ(count_of("testapi FreeImage"), 1) << calls();
  EXPECT_EQ(count_of("testapi FreeImage 4x3"), 1) << calls();
}

TEST_F(PluginBrushes, ALentBrushRefusesChangesUntilItComesBack)
{
  const std::string out = start(
      "CreateBrush(1, 4, 3, 0xFF0000)\n"
      "DebugPrint(TestApiLend(1))\n"
      "ExitOnError(False)\n"
      "FreeBrush(1)\nDebugPrint('free', GetLastError())\n"
      "ScaleBrush(1, 8, 6)\nDebugPrint('scale', GetLastError())\n"
      "SetBrushTransparency(1, 0xFF0000)\nDebugPrint('transparency', GetLastError())\n"
      "CopyBrush(1, 2)\nDebugPrint('copy', GetLastError())\n"
      "TestApiGiveBack()\n"
      "ScaleBrush(1, 8, 6)\nDebugPrint('scale', GetLastError())\n"
      "FreeBrush(1)\nDebugPrint('free', GetLastError())\n");
  EXPECT_NE(out.find("1\nfree 1314\nscale 1314\ntransparency 1314\ncopy 0\nscale 0\nfree 0\n"), std::string::npos)
      << out;
}

TEST_F(PluginBrushes, ABrushStillLentAtTheEndGoesBackAfterTheBrushesWent)
{
  // The sanitizer build sees the give-back touch nothing freed.
  EXPECT_NE(start("CreateBrush(1, 4, 3, 0xFF0000)\nDebugPrint(TestApiLend(1))\n").find("1\n"), std::string::npos);
}

}  // namespace
