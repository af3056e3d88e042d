// The shared harness of the command tests: an inline source runs in the real
// player, and an error report is read back from the debug device.
#include "support/applet_run.h"

namespace {

class AppletHarness : public pm_test::AppletTest {};

TEST_F(AppletHarness, RunsASourceAndReadsItsError)
{
  pm_test::RunResult r = run_tl("DebugPrint('sum', 1 + 2)\n", "", "-userarg 1");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "sum 3\n");
  EXPECT_EQ(error_of("local x = nil\nx()\n"), "Function x() not found!");
  EXPECT_EQ(error_of("DebugPrint('fine')\n"), "");
}

}  // namespace
