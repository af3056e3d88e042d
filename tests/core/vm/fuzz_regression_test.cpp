// Faults the fuzz targets and their follow-up reviews found, each kept as the
// smallest listing that showed it.
#include <string>

#include "vm_exec_fixture.h"

using namespace vmexec;

namespace {

using FuzzRegression = Exec;

// f(a) returns its second register: with one parameter it is no argument
// slot, so it must start as nil however many arguments the caller passed.
const char* const kSecondRegister =
    ".function f\n  .params 1\n  .maxstack 2\n  RETURN r1, 2\n.end\n";

TEST_F(FuzzRegression, ExtraArgumentsFromNativeCodeAreDropped) {
  const std::string listing = ".params 1\n.maxstack 2\n  RETURN r1, 2\n";
  EXPECT_EQ(run(listing, {1, 2}).text(), "nil");
  EXPECT_EQ(run(listing, {1, 2, 3, 4}).text(), "nil");
}

TEST_F(FuzzRegression, ExtraArgumentsOfATailCallAreDropped) {
  const std::string listing = std::string(
                                  "  CLOSURE r0, f\n  LOAD_CONST r1, 1\n  LOAD_CONST r2, 2\n"
                                  "  TAIL_CALL r0, 3, 0\n  RETURN r0, 0\n") +
                              kSecondRegister;
  EXPECT_EQ(run(listing).text(), "nil");
}

// The interpreter's own call path (a script calling a script function with
// room on the slots) once kept the extra arguments in the callee's registers.
TEST_F(FuzzRegression, ExtraArgumentsOfAScriptCallAreDropped) {
  const std::string listing = std::string(
                                  "  CLOSURE r0, f\n  LOAD_CONST r1, 1\n  LOAD_CONST r2, 2\n"
                                  "  CALL r0, 3, 2\n  RETURN r0, 2\n") +
                              kSecondRegister;
  EXPECT_EQ(run(listing).text(), "nil");
}

}  // namespace
