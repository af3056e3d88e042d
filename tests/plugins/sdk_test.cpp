// The plug-in SDK as an author gets it: `cmake --install` puts the headers
// under a prefix, and a plug-in built against that prefix alone, strict C11,
// loads and runs.
#include "plugins/plugin_test_support.h"

namespace {

using namespace plugin_test;
using pm_test::quote;

class Sdk : public PluginTest {};

TEST_F(Sdk, APluginBuiltAgainstTheInstalledHeadersAloneRuns)
{
  const fs::path prefix = dir_ / "prefix";
  pm_test::RunResult installed =
      run(quote(PM_CMAKE_COMMAND) + " --install " + quote(pm_test::binary_dir()) + " --prefix " + quote(prefix.string()));
  ASSERT_EQ(installed.status, 0) << installed.out << installed.err;
  EXPECT_TRUE(fs::exists(prefix / "include/pantomime/plugin.h"));
  EXPECT_TRUE(fs::exists(prefix / "include/pantomime/vm_api.h"));
  EXPECT_TRUE(fs::exists(prefix / "include/pantomime/vector.h"));
  pm_test::RunResult built = run("cc -std=c11 -pedantic-errors -Wall -Wextra -Werror -fexceptions -shared -fPIC -I" +
                                 quote((prefix / "include").string()) + " -o sdk.pmp " +
                                 quote(pm_test::source_dir() + "/tests/plugins/testlib.c"));
  ASSERT_EQ(built.status, 0) << built.err;
  pm_test::RunResult r = run_tl("LoadPlugin('sdk.pmp')\nDebugPrint(TestHello(), GetConstant('#TESTLIB_ANSWER'))\n",
                                device() + " -QUIET");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(debug_text(), "hello from sdk 42\n");

  // A vector engine from the same headers.
  built = run("cc -std=c11 -pedantic-errors -Wall -Wextra -Werror -fexceptions -shared -fPIC -I" +
              quote((prefix / "include").string()) + " -o vecrec.pmp " +
              quote(pm_test::source_dir() + "/tests/plugins/vecrec.c"));
  ASSERT_EQ(built.status, 0) << built.err;
  r = run_tl("LoadPlugin('vecrec.pmp')\nSetVectorEngine('vecrec')\nStartPath(1)\nMoveTo(1, 3, 4)\n"
             "DebugPrint(GetCurrentPoint(1))\n",
             device() + " -QUIET");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(debug_text(), "3 4\n");
}

}  // namespace
