// Programs that showed faults of the machine, run as the test language
// compiles them.
#include <gtest/gtest.h>

#include "tlc_test_util.h"

namespace {

// The compiler emits no nil for locals declared at the top of a function:
// the call must leave them nil even when the caller passes extra arguments.
TEST(FuzzRegressionPrograms, LocalsAfterTheParametersStartNil) {
  ProgramRun r = run_program(
      "local function f(a) local x return x end\n"
      "local function g(a) local x, y return y end\n"
      "print(f(1, 2), g(1, 2, 3))");
  ASSERT_EQ(r.compile_error, "");
  ASSERT_EQ(r.load, 0);
  EXPECT_EQ(r.run, 0);
  EXPECT_EQ(r.output, "nil nil\n");
}

}  // namespace
