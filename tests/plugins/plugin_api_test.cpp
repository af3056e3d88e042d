// The PluginApi record as a plug-in sees it: the testapi probe's answer
// equals tests/plugins/testapi.golden, and an error text it registered
// comes back as the script's error.
#include "plugins/plugin_test_support.h"

namespace {

using namespace plugin_test;

class PluginApiProbe : public PluginTest {};

TEST_F(PluginApiProbe, AnswersAsTheGoldenFileSays)
{
  // Two loaded plug-ins with a listed one between them ('A' < '_' < 't').
  put("testlib", "A.pmp", dir_ / "Plugins");
  put("testlib", "_b.pmp", dir_ / "Plugins");
  put("testapi", "testapi.pmp", dir_ / "Plugins");
  env_ = "TZ=UTC " + env_;
  pm_test::RunResult r = run_scanning(compile_tl("CreateBrush(1, 4, 3, 0x204060, {mask = 1})\n"
                                               "CreateSample(1, {0, 50, -50, 100}, 8000)\n"
                                               "DebugPrint(TestApiProbe())\nTestApiFail()\n"), "-QUIET");
  EXPECT_NE(r.status, 0);
  const std::string out = debug_text();
  const std::string probe = out.substr(0, out.find("\n@") + 1);
  EXPECT_EQ(probe, pm_test::slurp(fs::path(PM_TEST_SOURCE_DIR) / "testapi.golden"));
  // The code the plug-in registered raises its own text.
  EXPECT_NE(out.find("@_pmerror4:t.tl*Plug fail"), std::string::npos) << out;
}

}  // namespace
