// Programs covering every construct of the test language, compiled, loaded
// and run in the script machine; each case checks what the program printed.
#include <gtest/gtest.h>

#include <string>

#include "tlc_programs.h"
#include "tlc_test_util.h"

namespace {

class ProgramTest : public testing::TestWithParam<ProgramCase> {};

TEST_P(ProgramTest, PrintsExpectedOutput) {
  const ProgramCase& c = GetParam();
  ProgramRun r = run_program(c.source);
  // run_program returns at the first stage that fails and leaves the later codes at 0. The compile
  // error is therefore asserted before load, and load before run; otherwise a program that never
  // compiled would seem to have loaded and run.
  ASSERT_EQ(r.compile_error, "");
  ASSERT_EQ(r.load, 0) << "the machine refused the chunk";
  // Soft checks from here on, so one failure shows both the run code and the difference in output.
  EXPECT_EQ(r.run, 0) << "output so far:\n" << r.output;
  EXPECT_EQ(r.output, c.expected);
}

// The case name becomes part of the test's name, so googletest needs it to be unique in the table
// and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Constructs, ProgramTest, testing::ValuesIn(program_cases()),
                         [](const testing::TestParamInfo<ProgramCase>& i) { return std::string(i.param.name); });

struct RuntimeErrorCase {
  const char* name;
  const char* source;
  ErrorCode code;
};
// Shown by name in test listings instead of as raw bytes.
void PrintTo(const RuntimeErrorCase& c, std::ostream* os) { *os << c.name; }

// The division rows vary where the operands come from: constants, locals, one of each, or a result
// written back into an operand. In 5 // 0.5 the divisor is not itself zero, yet the row asks for
// ERR_ZERODIVISION.
const RuntimeErrorCase kRuntimeErrors[] = {
    {"missing_field", "local t = {}\nlocal x = t.missing", ERR_FIELDINIT},
    {"division_by_zero", "local x = 1 / 0", ERR_ZERODIVISION},
    {"integer_division_by_zero", "local d = 0.5\nlocal x = 5 // d", ERR_ZERODIVISION},
    {"division_of_registers_by_zero", "local a, d = 1, 0\nlocal x = a / d", ERR_ZERODIVISION},
    {"division_of_a_register_by_zero", "local a = 1\nlocal x = a / 0", ERR_ZERODIVISION},
    {"division_of_a_constant_by_zero", "local d = 0\nlocal x = 1 / d", ERR_ZERODIVISION},
    {"division_in_place_by_zero", "local a, d = 1, 0\na = a / d", ERR_ZERODIVISION},
    {"arithmetic_in_place_on_a_table", "local t = {}\nt = t - 1", ERR_WRONGOP},
    {"arithmetic_on_a_table", "local x = {} + 1", ERR_WRONGOP},
    {"arithmetic_on_table_registers", "local t = {}\nlocal x = t * t", ERR_WRONGOP},
    {"arithmetic_of_a_constant_on_a_table", "local t = {}\nlocal x = 1 - t", ERR_WRONGOP},
    {"number_against_string", "local x = 1 < 'a'", ERR_NUMSTRCMP},
    {"calling_a_number", "local f = 5\nf()", ERR_FUNCDECLA},
    {"indexing_a_number", "local n = 5\nlocal x = n.field", ERR_TABLEDECLA},
};

class RuntimeErrorTest : public testing::TestWithParam<RuntimeErrorCase> {};

TEST_P(RuntimeErrorTest, RaisesTheMachinesCode) {
  const RuntimeErrorCase& c = GetParam();
  ProgramRun r = run_program(c.source);
  ASSERT_EQ(r.compile_error, "");
  // A refused chunk would leave run at 0, so the load is checked before the code is compared.
  ASSERT_EQ(r.load, 0);
  EXPECT_EQ(r.run, c.code);
}

INSTANTIATE_TEST_SUITE_P(Errors, RuntimeErrorTest, testing::ValuesIn(kRuntimeErrors),
                         [](const testing::TestParamInfo<RuntimeErrorCase>& i) { return std::string(i.param.name); });

}  // namespace
