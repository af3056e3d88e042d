// Pictures through image plug-ins in the real player: which plug-ins each
// LoaderList lets try a file and in which order, the built-in readers after
// them, loader flag 1, plug-ins a list pulled in, scaling of raster and
// scalable plug-in pictures, IsPicture, and plug-ins whose records lie.
#include "plugins/plugin_test_support.h"

namespace {

using namespace plugin_test;
using pm_test::quote;

const char* const kHelpers =
    "function C(n) return GetConstant('#' .. n) end\n"
    "function A(id, attr) return GetAttribute(C('BRUSH'), id, C(attr)) end\n"
    // Loads file with the options and prints the code, the size and the loader.
    "function L(id, file, opts)\n"
    "  ExitOnError(False) LoadBrush(id, file, opts) local e = GetLastError() ExitOnError(True)\n"
    "  if e == 0 then DebugPrint(e, A(id, 'ATTRWIDTH'), A(id, 'ATTRHEIGHT'), A(id, 'ATTRLOADER')) FreeBrush(id)\n"
    "  else DebugPrint(e) end\n"
    "end\n";

class ImagePlugins : public PluginTest {
 protected:
  void SetUp() override
  {
    PluginTest::SetUp();
    ASSERT_EQ(run("convert -size 16x8 xc:red " + quote((dir_ / "pic.png").string())).status, 0);
    pm_test::spit(dir_ / "two.tim", "TESTIMG 2 1 0\nFF112233 FF445566\n");
    pm_test::spit(dir_ / "vec.tvc", "TESTVEC 10 5 00FF00\n");
  }

  // Loads the plug-ins with LoadPlugin, runs body and hands back its lines.
  std::string run_with(const std::vector<std::string>& plugins, const std::string& body)
  {
    std::string source = kHelpers;
    for (const std::string& p : plugins) source += "LoadPlugin('" + p + ".pmp')\n";
    fs::remove(log_path());
    fs::remove(debug_path());
    pm_test::RunResult r = run_tl(source + body, device() + " -QUIET");
    EXPECT_EQ(r.status, 0) << r.err << debug_text();
    return debug_text();
  }

  // The LoadImage calls in order, as "<module>" words.
  std::string tried()
  {
    std::string out;
    for (const std::string& line : call_lines())
      if (line.find(" LoadImage ") != std::string::npos) out += (out.empty() ? "" : " ") + line.substr(0, line.find(' '));
    return out;
  }
};

TEST_F(ImagePlugins, EachLoaderListTriesItsPluginsThenTheBuiltInReaders)
{
  put("testimg", "testimg.pmp");
  put("testimg", "testimgturbo.pmp");
  const struct {
    const char* list;
    const char* tried;
    bool built_in;
  } cases[] = {
      {"default", "testimg testimgturbo", true},
      {"", "testimg testimgturbo", true},
      {"inbuilt", "", true},
      {"plugin", "testimg testimgturbo", false},
      {"testimg", "testimg testimgturbo", false},  // an item admits the names it begins
      {"testimgturbo", "testimgturbo", false},
      {"inbuilt|", "testimg testimgturbo", true},  // the empty item admits every plug-in
      {"native|testimgturbo", "testimgturbo", false},
  };
  for (const auto& c : cases) {
    std::string out = run_with({"testimg", "testimgturbo"}, std::string("L(1, 'pic.png', {loader = '") + c.list + "'})\n");
    EXPECT_EQ(tried(), c.tried) << "'" << c.list << "'";
    if (c.built_in)
      EXPECT_EQ(out, "0 16 8 inbuilt\n") << "'" << c.list << "'";
    else
      EXPECT_NE(out.substr(0, 2), "0 ") << "'" << c.list << "': " << out;
  }
}

TEST_F(ImagePlugins, APluginPictureKnowsItsLoaderAndScales)
{
  put("testimg", "testimg.pmp");
  EXPECT_EQ(run_with({"testimg"}, "L(1, 'two.tim')\n"
                                  "L(2, 'two.tim', {scalewidth = '200%', scaleheight = 0})\n"
                                  "L(3, 'vec.tvc', {scalewidth = 30, scaleheight = '40%'})\n"
                                  "ExitOnError(False) LoadBrush(4, 'two.tim', {loadalpha = 1})\n"
                                  "DebugPrint(GetLastError())\n"),
            "0 2 1 testimg\n0 4 1 testimg\n0 30 2 testimg\n1170\n");
  // The scalable picture is rendered again at its new size; the raster one
  // is scaled by the player.
  EXPECT_EQ(count_of("TransformImage 30 2 3 0.4"), 1) << calls();
  EXPECT_EQ(count_of("TransformImage"), 1) << calls();
  // Every image the plug-in made went back to it.
  EXPECT_EQ(count_of("FreeImage"), count_of("LoadImage two.tim") + count_of("LoadImage vec.tvc")) << calls();
}

TEST_F(ImagePlugins, IsPictureAsksThePluginsFirst)
{
  put("testimg", "testimg.pmp");
  EXPECT_EQ(run_with({"testimg"},
                     "function P(f, o) local ok, t = IsPicture(f, o) DebugPrint(ok, t.width, t.height, t.vector) end\n"
                     "P('vec.tvc') P('two.tim') P('pic.png') P('vec.tvc', {loader = 'inbuilt'})\n"),
            "1 10 5 1\n1 2 1 0\n1 16 8 0\n0 0 0 0\n");
}

// A plug-in that keeps out of the list is pulled in by a list naming it and
// then serves only lists that name it.
TEST_F(ImagePlugins, APluginAListPulledInServesOnlyListsNamingIt)
{
  put("testimg", "testimg.pmp");
  put("testimg_unlisted", "pulled.pmp");
  run_with({"testimg", "pulled"}, "L(1, 'pic.png')\nL(1, 'pic.png', {loader = 'pulled|inbuilt'})\n"
                                  "L(1, 'pic.png')\nL(1, 'pic.png', {loader = 'plugin|inbuilt'})\n"
                                  "L(1, 'pic.png', {loader = 'inbuilt|PULLED'})\n");
  EXPECT_EQ(tried(), "testimg pulled testimg testimg pulled");
}

TEST_F(ImagePlugins, LoaderFlagOneWaitsForTheRequirement)
{
  // Found by the folder scan the plug-in is loaded but not required.
  put("testimg_required", "late.pmp", dir_ / "Plugins");
  pm_test::RunResult r = run_scanning(
      compile_tl(std::string(kHelpers) + "L(1, 'two.tim')\nLoadPlugin('late')\nL(1, 'two.tim')\n"));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(debug_text().find("0 2 1 late\n"), std::string::npos) << debug_text();
  EXPECT_EQ(count_of("LoadImage"), 1) << calls();
  EXPECT_EQ(count_of("RequirePlugin"), 1) << calls();
}

// Records that describe no readable buffer count as a refusal: the image
// goes back, and the built-in readers load the file.
TEST_F(ImagePlugins, ABadRecordFallsThroughToTheBuiltInReaders)
{
  for (const char* variant : {"testimg_width0", "testimg_shortrow", "testimg_huge", "testimg_nullimage"}) {
    put(variant, "liar.pmp");
    EXPECT_EQ(run_with({"liar"}, "L(1, 'pic.png')\n"), "0 16 8 inbuilt\n") << variant;
    EXPECT_EQ(count_of("LoadImage"), 1) << variant;
    EXPECT_EQ(count_of("FreeImage"), 1) << variant;
  }
}

}  // namespace
