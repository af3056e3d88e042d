// The interpreter, opcode family by opcode family: assembled listings run
// through vm_load and a protected call; each table gives operands and the
// result or the raised code.
#include <string>
#include <vector>

#include "core/vm/vm_debug_access.h"
#include "vm_exec_fixture.h"

using namespace vmexec;

namespace {

using Interp = Exec;

// A line that puts an operand into a register: a literal constant, "{}" for
// a new table, "false" for the boolean a native function returns.
std::string load_operand(int reg, const std::string& operand) {
  std::string r = "r" + std::to_string(reg);
  if (operand == "{}") return "  NEW_TABLE " + r + ", 0, 0\n";
  if (operand == "false") return "  GET_GLOBAL " + r + ", \"no\"\n  CALL " + r + ", 1, 2\n";
  return "  LOAD_CONST " + r + ", " + operand + "\n";
}

struct BinaryCase {
  const char* op;
  const char* b;
  const char* c;
  const char* result;  // text of the result, or "error N"
};

TEST_F(Interp, ArithmeticAndBitwise) {
  const BinaryCase cases[] = {
      {"ADD", "1", "2", "3"},
      {"ADD", "nil", "1", "1"},
      {"ADD", "\"0x10\"", "1", "17"},
      {"ADD", "\"$ff\"", "1", "256"},
      {"ADD", "\" 12 \"", "1", "13"},
      {"ADD", "\"abc\"", "1", "error 1030"},
      {"ADD", "1", "\"12abc\"", "error 1030"},
      {"ADD", "\"0X10\"", "1", "error 1030"},
      {"ADD", "{}", "1", "error 1030"},
      {"SUB", "10", "nil", "10"},
      {"SUB", "1.5", "4", "-2.5"},
      {"MUL", "\"3\"", "\"4\"", "12"},
      {"DIV", "7", "2", "3.5"},
      {"DIV", "5", "0", "error 1089"},
      {"DIV", "5", "nil", "error 1089"},
      {"INT_DIV", "7", "-2", "-3"},
      {"INT_DIV", "-7", "2", "-3"},
      {"INT_DIV", "7.9", "2.9", "3"},
      {"INT_DIV", "5", "0.5", "error 1089"},
      {"INT_DIV", "-2147483648", "-1", "2147483648"},
      {"INT_DIV", "\"7\"", "\"-2\"", "-3"},
      {"MOD", "-7", "2", "-1"},
      {"MOD", "7", "-2", "1"},
      {"MOD", "7", "0.9", "error 1089"},
      {"MOD", "\"-7\"", "2", "-1"},
      {"SHL", "1", "33", "2"},
      {"SHL", "1", "31", "2147483648"},
      {"SHL", "-1", "0", "4294967295"},
      {"SHR", "-1", "28", "15"},
      {"SHR", "256", "-28", "16"},  // the count is taken mod 32
      {"BIT_AND", "-1", "255", "255"},
      {"BIT_AND", "\"$ff\"", "15", "15"},
      {"BIT_OR", "1", "6", "7"},
      {"BIT_XOR", "5", "3", "6"},
      {"BIT_XOR", "nil", "3", "3"},
      {"POW", "2", "10", "1024"},
      {"POW", "\"2\"", "0.5", "1.4142135623731"},
  };
  for (const auto& c : cases) {
    // Through registers, then with both operands as constants in RK fields
    // (a table cannot be a constant).
    std::string regs = load_operand(0, c.b) + load_operand(1, c.c) + "  " + c.op + " r2, r0, r1\n  RETURN r2, 2\n";
    EXPECT_EQ(run(regs).text(), c.result) << c.op << " " << c.b << " " << c.c << " (registers)";
    if (std::string(c.b) != "{}" && std::string(c.c) != "{}") {
      std::string consts = std::string("  ") + c.op + " r0, " + c.b + ", " + c.c + "\n  RETURN r0, 2\n";
      EXPECT_EQ(run(consts).text(), c.result) << c.op << " " << c.b << " " << c.c << " (constants)";
    }
  }
}

TEST_F(Interp, UnaryOperators) {
  const struct {
    const char* op;
    const char* operand;
    const char* result;
  } cases[] = {
      {"NEG", "2", "-2"},
      {"NEG", "\"2\"", "-2"},
      {"NEG", "nil", "-0"},
      {"NEG", "{}", "error 1030"},
      {"BIT_NOT", "0", "4294967295"},
      {"BIT_NOT", "4294967295", "0"},
      {"BIT_NOT", "\"$f\"", "4294967280"},
      {"BIT_NOT", "\"x\"", "error 1030"},
      {"NOT", "\"\"", "1"},
      {"NOT", "0", "1"},
      {"NOT", "nil", "1"},
      {"NOT", "false", "1"},
      {"NOT", "\"a\"", "0"},
      {"NOT", "-1", "0"},
      {"NOT", "{}", "0"},
  };
  for (const auto& c : cases) {
    std::string text = load_operand(0, c.operand) + "  " + c.op + " r1, r0\n  RETURN r1, 2\n";
    EXPECT_EQ(run(text).text(), c.result) << c.op << " " << c.operand;
  }
}

TEST_F(Interp, ComparisonsWithTheNilRules) {
  const BinaryCase cases[] = {
      {"EQ", "1", "1", "1"},
      {"EQ", "1", "2", "0"},
      {"EQ", "nil", "0", "1"},
      {"EQ", "0", "nil", "1"},
      {"EQ", "nil", "\"\"", "1"},
      {"EQ", "nil", "nil", "1"},
      {"EQ", "nil", "1", "0"},
      {"EQ", "nil", "false", "0"},
      {"EQ", "\"a\"", "\"a\"", "1"},
      {"EQ", "1", "\"1\"", "error 1130"},
      {"EQ", "{}", "1", "error 1030"},
      {"EQ", "{}", "{}", "0"},
      {"LT", "1", "2", "1"},
      {"LT", "2", "2", "0"},
      {"LT", "nil", "1", "1"},
      {"LT", "nil", "nil", "0"},
      {"LT", "nil", "\"a\"", "0"},
      {"LT", "\"a\"", "nil", "0"},
      {"LT", "\"10\"", "\"9\"", "1"},
      {"LT", "\"ab\"", "\"abc\"", "1"},
      {"LT", "10", "\"9\"", "error 1130"},
      {"LT", "{}", "{}", "error 1030"},
      {"LT", "nil", "{}", "error 1030"},
      {"LE", "2", "2", "1"},
      {"LE", "nil", "-1", "0"},
      {"LE", "nil", "nil", "1"},
      {"LE", "nil", "\"a\"", "0"},
      {"LE", "\"b\"", "\"a\"", "0"},
      {"LE", "\"a\"", "\"a\"", "1"},
      {"LE", "\"1\"", "2", "error 1130"},
  };
  for (const auto& c : cases) {
    // The test is followed by its jump: A = 1 takes the jump when the
    // comparison holds.
    std::string text = load_operand(0, c.b) + load_operand(1, c.c) + "  " + c.op +
                       " 1, r0, r1\n  JUMP yes\n  LOAD_BOOL r2, 0\n  RETURN r2, 2\nyes:\n  LOAD_BOOL r2, 1\n"
                       "  RETURN r2, 2\n";
    EXPECT_EQ(run(text).text(), c.result) << c.op << " " << c.b << " " << c.c;
  }
}

TEST_F(Interp, ComparisonAgainstAZeroFlagInvertsTheJump) {
  EXPECT_EQ(run("  EQ 0, 1, 2\n  JUMP yes\n  RETURN r0, 1\nyes:\n  LOAD_CONST r0, \"differ\"\n  RETURN r0, 2\n").text(),
            "\"differ\"");
}

TEST_F(Interp, TestCopiesOrSkips) {
  const struct {
    const char* operand;
    int c;
    const char* result;
  } cases[] = {
      {"1", 0, "\"kept\""},   {"\"x\"", 0, "\"kept\""}, {"0", 0, "0"},        {"\"\"", 0, "\"\""},
      {"nil", 0, "nil"},      {"false", 0, "false"},    {"1", 1, "1"},        {"0", 1, "\"kept\""},
      {"false", 1, "\"kept\""},
  };
  for (const auto& c : cases) {
    // Skipped: r1 gets "kept"; taken: r1 := r0 and the jump goes to the end.
    std::string text = load_operand(0, c.operand) + "  LOAD_CONST r1, \"unset\"\n  TEST r1, r0, " +
                       std::to_string(c.c) + "\n  JUMP done\n  LOAD_CONST r1, \"kept\"\ndone:\n  RETURN r1, 2\n";
    EXPECT_EQ(run(text).text(), c.result) << c.operand << " C=" << c.c;
  }
}

TEST_F(Interp, LoadsAndMoves) {
  const struct {
    const char* listing;
    const char* result;
  } cases[] = {
      {"  LOAD_CONST r0, 5\n  MOVE r1, r0\n  RETURN r1, 2\n", "5"},
      {"  LOAD_BOOL r0, 7\n  RETURN r0, 2\n", "7"},
      {"  LOAD_BOOL r0, 1, 1\n  LOAD_BOOL r0, 2\n  RETURN r0, 2\n", "1"},
      {"  LOAD_CONST r0, 1\n  LOAD_CONST r1, 2\n  LOAD_CONST r2, 3\n  LOAD_NIL r0, r1\n  RETURN r0, 4\n",
       "nil nil 3"},
      {"  GET_GLOBAL r0, \"undefined\"\n  RETURN r0, 2\n", "nil"},
      {"  LOAD_CONST r0, 42\n  SET_GLOBAL r0, \"g\"\n  GET_GLOBAL r1, \"g\"\n  RETURN r1, 2\n", "42"},
      {"  LOAD_CONST r0, 1\n  SET_GLOBAL r0, \"g\"\n  LOAD_CONST r0, 2\n  SET_GLOBAL r0, \"g\"\n"
       "  GET_GLOBAL r1, \"g\"\n  RETURN r1, 2\n",
       "2"},
  };
  for (const auto& c : cases) EXPECT_EQ(run(c.listing).text(), c.result) << c.listing;
  // The embedded NUL is part of the string.
  EXPECT_EQ(run("  LOAD_CONST r0, \"a\\0b\"\n  RETURN r0, 2\n").text(), std::string("\"a\0b\"", 5));
}

TEST_F(Interp, Tables) {
  const struct {
    const char* listing;
    const char* result;
  } cases[] = {
      // {10, 20, 30} has the keys 0, 1, 2.
      {"  NEW_TABLE r0, 3, 0\n  LOAD_CONST r1, 10\n  LOAD_CONST r2, 20\n  LOAD_CONST r3, 30\n  SET_LIST r0, 2\n"
       "  GET_TABLE r4, r0, 0\n  GET_TABLE r5, r0, 2\n  RETURN r4, 3\n",
       "10 30"},
      // A second batch starts at key 32.
      {"  NEW_TABLE r0, 0, 0\n  LOAD_CONST r1, 7\n  SET_LIST r0, 32\n  GET_TABLE r2, r0, 32\n  RETURN r2, 2\n",
       "7"},
      // SET_LIST_OPEN takes every result of the call before it.
      {"  NEW_TABLE r0, 0, 0\n  GET_GLOBAL r1, \"pair\"\n  CALL r1, 1, 0\n  SET_LIST_OPEN r0, 0\n"
       "  GET_TABLE r1, r0, 0\n  GET_TABLE r2, r0, 1\n  RETURN r1, 3\n",
       "10 20"},
      {"  NEW_TABLE r0, 0, 0\n  SET_TABLE r0, \"k\", 5\n  GET_TABLE r1, r0, \"k\"\n  RETURN r1, 2\n", "5"},
      // A nil key is the number 0.
      {"  NEW_TABLE r0, 0, 0\n  SET_TABLE r0, nil, 5\n  GET_TABLE r1, r0, 0\n  GET_TABLE r2, r0, nil\n"
       "  RETURN r1, 3\n",
       "5 5"},
      // Keys inside, between and past a two-slot array part.
      {"  NEW_TABLE r0, 2, 0\n  SET_TABLE r0, 1, 5\n  SET_TABLE r0, 2, 6\n  SET_TABLE r0, 1.5, 7\n"
       "  SET_TABLE r0, 3, 8\n  SET_TABLE r0, 1, 9\n  GET_TABLE r1, r0, 1\n  GET_TABLE r2, r0, 2\n"
       "  GET_TABLE r3, r0, 1.5\n  GET_TABLE r4, r0, 3\n  RETURN r1, 5\n",
       "9 6 7 8"},
      {"  NEW_TABLE r0, 0, 0\n  GET_TABLE r1, r0, \"missing\"\n  RETURN r1, 2\n", "error 1159"},
      {"  NEW_TABLE r0, 0, 0\n  GET_TABLE r1, r0, 3\n  RETURN r1, 2\n", "error 1159"},
      {"  LOAD_CONST r0, 1\n  GET_TABLE r1, r0, \"x\"\n  RETURN r1, 2\n", "error 1132"},
      {"  LOAD_CONST r0, 1\n  SET_TABLE r0, \"x\", 1\n  RETURN r0, 1\n", "error 1132"},
      {"  NEW_TABLE r0, 0, 0\n  SET_TABLE r0, nan, 1\n  RETURN r0, 1\n", "error 1208"},
      {"  NEW_TABLE r0, 0, 25\n  RETURN r0, 1\n", "error 1207"},
      {"  NEW_TABLE r0, 0, 10\n  NEW_TABLE r0, 127, 0\n  RETURN r0, 1\n", ""},
      {"  LOAD_CONST r0, 1\n  SET_LIST r0, 0\n  RETURN r0, 1\n", "error 1132"},
      // A method call: SELF puts the object after the method.
      {"  NEW_TABLE r0, 0, 0\n  GET_GLOBAL r1, \"echo\"\n  SET_TABLE r0, \"m\", r1\n  SELF r1, r0, \"m\"\n"
       "  LOAD_CONST r3, 9\n  CALL r1, 3, 3\n  EQ 1, r1, r0\n  JUMP same\n  RETURN r0, 1\nsame:\n  RETURN r2, 2\n",
       "9"},
      {"  NEW_TABLE r0, 0, 0\n  SELF r1, r0, \"none\"\n  RETURN r1, 2\n", "nil"},
  };
  for (const auto& c : cases) EXPECT_EQ(run(c.listing).text(), c.result) << c.listing;
}

TEST_F(Interp, MissingFieldNamesItsKey) {
  EXPECT_EQ(run("  NEW_TABLE r0, 0, 0\n  GET_TABLE r1, r0, \"missing\"\n  RETURN r1, 2\n").code, ERR_FIELDINIT);
  EXPECT_STREQ(error_arg_string(), "\"missing\"");
  EXPECT_EQ(run("  NEW_TABLE r0, 0, 0\n  GET_TABLE r1, r0, 2.5\n  RETURN r1, 2\n").code, ERR_FIELDINIT);
  EXPECT_STREQ(error_arg_string(), "2.5");
}

TEST_F(Interp, Concatenation) {
  const struct {
    const char* a;
    const char* b;
    const char* c;
    const char* result;
  } cases[] = {
      {"\"a\"", "\"b\"", "\"c\"", "\"abc\""}, {"5", "nil", "\"\"", "\"5\""},
      {"0.1", "\"\"", "\"\"", "\"0.1\""},     {"nil", "nil", "nil", "\"\""},
      {"1", "2", "3", "\"123\""},             {"\"x\"", "{}", "\"y\"", "error 1131"},
      {"1e15", "\"|\"", "1.5", "\"1e+15|1.5\""},
  };
  for (const auto& c : cases) {
    std::string text = load_operand(0, c.a) + load_operand(1, c.b) + load_operand(2, c.c) +
                       "  CONCAT r3, r0, r2\n  RETURN r3, 2\n";
    EXPECT_EQ(run(text).text(), c.result) << c.a << " " << c.b << " " << c.c;
  }
}

// Metatables are set through the native setmeta(t, mt).
const char* kSetMeta = "  GET_GLOBAL r9, \"setmeta\"\n  MOVE r10, r0\n  MOVE r11, r1\n  CALL r9, 3, 1\n";

TEST_F(Interp, Metamethods) {
  const struct {
    const char* setup;  // builds the metatable in r1 (r0 is the table)
    const char* use;
    const char* result;
  } cases[] = {
      {"  NEW_TABLE r2, 0, 0\n  SET_TABLE r2, \"k\", 7\n  SET_TABLE r1, \"__index\", r2\n",
       "  GET_TABLE r3, r0, \"k\"\n  RETURN r3, 2\n", "7"},
      // The chain ends in a table with neither the key nor an __index.
      {"  NEW_TABLE r2, 0, 0\n  SET_TABLE r1, \"__index\", r2\n", "  GET_TABLE r3, r0, \"k\"\n  RETURN r3, 2\n",
       "error 1159"},
      // A function __index that gives nil is no error.
      {"  GET_GLOBAL r2, \"code\"\n  SET_TABLE r1, \"__index\", r2\n", "  GET_TABLE r3, r0, \"k\"\n  RETURN r3, 2\n",
       "nil"},
      {"  GET_GLOBAL r2, \"echo\"\n  SET_TABLE r1, \"__index\", r2\n",
       "  GET_TABLE r3, r0, \"k\"\n  EQ 1, r3, r0\n  JUMP same\n  RETURN r0, 1\nsame:\n  LOAD_CONST r3, 1\n"
       "  RETURN r3, 2\n",
       "1"},
      // __newindex with a table stores there, the object stays empty.
      {"  NEW_TABLE r2, 0, 0\n  SET_GLOBAL r2, \"store\"\n  SET_TABLE r1, \"__newindex\", r2\n",
       "  SET_TABLE r0, \"k\", 3\n  GET_GLOBAL r2, \"store\"\n  GET_TABLE r3, r2, \"k\"\n"
       "  RAW_CHECK\n  RETURN r3, 2\n",
       "3"},
      {"  GET_GLOBAL r2, \"echo\"\n  SET_TABLE r1, \"__add\", r2\n", "  ADD r3, 5, r0\n  RETURN r3, 2\n", "5"},
      {"  GET_GLOBAL r2, \"echo\"\n  SET_TABLE r1, \"__divint\", r2\n", "  INT_DIV r3, 5, r0\n  RETURN r3, 2\n",
       "5"},
      {"  GET_GLOBAL r2, \"echo\"\n  SET_TABLE r1, \"__unm\", r2\n",
       "  NEG r3, r0\n  EQ 1, r3, r0\n  JUMP same\n  RETURN r0, 1\nsame:\n  LOAD_CONST r3, 1\n  RETURN r3, 2\n",
       "1"},
      {"  GET_GLOBAL r2, \"echo\"\n  SET_TABLE r1, \"__concat\", r2\n",
       "  LOAD_CONST r3, \"s\"\n  MOVE r4, r0\n  CONCAT r5, r3, r4\n  RETURN r5, 2\n", "\"s\""},
      {"  GET_GLOBAL r2, \"pair\"\n  SET_TABLE r1, \"__lt\", r2\n",
       "  LT 1, r0, r0\n  JUMP yes\n  RETURN r0, 1\nyes:\n  LOAD_CONST r3, \"lt\"\n  RETURN r3, 2\n", "\"lt\""},
      // "<=" without "__le" is the negation of "__lt" with the operands exchanged.
      {"  GET_GLOBAL r2, \"pair\"\n  SET_TABLE r1, \"__lt\", r2\n",
       "  LE 1, r0, r0\n  JUMP yes\n  LOAD_CONST r3, \"not le\"\n  RETURN r3, 2\nyes:\n  RETURN r0, 1\n",
       "\"not le\""},
      {"  GET_GLOBAL r2, \"echo\"\n  SET_TABLE r1, \"__call\", r2\n",
       "  MOVE r3, r0\n  LOAD_CONST r4, 8\n  CALL r3, 2, 3\n  RETURN r4, 2\n", "8"},
  };
  for (const auto& c : cases) {
    std::string text = std::string("  NEW_TABLE r0, 0, 0\n  NEW_TABLE r1, 0, 0\n") + c.setup + kSetMeta + c.use;
    // RAW_CHECK: the object itself stayed without the key (a raw read through
    // next finds nothing).
    const std::string raw =
        "  GET_GLOBAL r4, \"next\"\n  MOVE r5, r0\n  LOAD_NIL r6, r6\n  CALL r4, 3, 2\n"
        "  EQ 1, r4, nil\n  JUMP empty\n  RETURN r0, 1\nempty:\n";
    size_t at = text.find("  RAW_CHECK\n");
    if (at != std::string::npos) text.replace(at, 12, raw);
    std::string clean = text;
    EXPECT_EQ(run(clean).text(), c.result) << clean;
  }
}

TEST_F(Interp, SharedEqualityEventAcrossMetatables) {
  // Two tables with different metatables sharing one "__eq" compare through
  // it (echo returns its first argument: a table, so true).
  std::string text =
      "  NEW_TABLE r0, 0, 0\n  NEW_TABLE r1, 0, 0\n  GET_GLOBAL r2, \"echo\"\n  SET_TABLE r1, \"__eq\", r2\n" +
      std::string(kSetMeta) +
      "  MOVE r5, r0\n  NEW_TABLE r0, 0, 0\n  NEW_TABLE r1, 0, 0\n  SET_TABLE r1, \"__eq\", r2\n" + kSetMeta +
      "  EQ 1, r0, r5\n  JUMP yes\n  LOAD_CONST r3, \"unequal\"\n  RETURN r3, 2\nyes:\n  LOAD_CONST r3, \"equal\"\n"
      "  RETURN r3, 2\n";
  EXPECT_EQ(run(text).text(), "\"equal\"");
}

TEST_F(Interp, NumericLoops) {
  const struct {
    const char* init;
    const char* limit;
    const char* step;
    const char* result;  // the sum of the indices run, or the code
  } cases[] = {
      {"1", "10", "1", "55"},        {"10", "1", "-1", "55"},   {"1", "10", "3", "22"},
      {"1", "\"3\"", "1", "6"},      {"1", "3", "\"1\"", "6"},  {"-2", "nil", "1", "-3"},
      {"5", "1", "1", "5"},          {"\"1\"", "3", "1", "error 1024"},
      {"1", "{}", "1", "error 1024"}, {"1", "3", "\"x\"", "error 1024"},
  };
  for (const auto& c : cases) {
    // r0 sum; r1 index, r2 limit, r3 step. The body runs once before the
    // first FOR_STEP (as the compiler lays loops out).
    std::string text = std::string("  LOAD_CONST r0, 0\n") + load_operand(1, c.init) + load_operand(2, c.limit) +
                       load_operand(3, c.step) + "loop:\n  ADD r0, r0, r1\n  FOR_STEP r1, loop\n  RETURN r0, 2\n";
    EXPECT_EQ(run(text).text(), c.result) << c.init << " " << c.limit << " " << c.step;
  }
}

TEST_F(Interp, GenericLoops) {
  // for k, v in t: FOR_IN_PREP swaps in the global "next" for a table.
  const char* over_table =
      ".maxstack 10\n  NEW_TABLE r1, 3, 0\n  LOAD_CONST r2, 10\n  LOAD_CONST r3, 20\n  LOAD_CONST r4, 30\n  SET_LIST r1, 2\n"
      "  LOAD_CONST r0, 0\n  LOAD_NIL r3, r3\n  FOR_IN_PREP r1, check\n"
      "body:\n  ADD r0, r0, r4\n  ADD r0, r0, r3\n"
      "check:\n  FOR_IN_STEP r1, 1\n  JUMP body\n  RETURN r0, 2\n";
  // 10 + 20 + 30 plus the keys 0 + 1 + 2.
  EXPECT_EQ(run(over_table).text(), "63");

  // A native iterator: code(state, control) returns the CommandResult of its
  // first argument, here 0 results, so the loop ends at once.
  const char* ends =
      ".maxstack 10\n  LOAD_CONST r0, 0\n  GET_GLOBAL r1, \"code\"\n  LOAD_CONST r2, 0\n  LOAD_NIL r3, r3\n"
      "  FOR_IN_PREP r1, check\nbody:\n  ADD r0, r0, 1\ncheck:\n  FOR_IN_STEP r1, 0\n  JUMP body\n  RETURN r0, 2\n";
  EXPECT_EQ(run(ends).text(), "0");

  // An iterator's error code is dropped: code(1234) yields nothing.
  const char* dropped =
      ".maxstack 10\n  LOAD_CONST r0, 0\n  GET_GLOBAL r1, \"code\"\n  LOAD_CONST r2, 1234\n  LOAD_NIL r3, r3\n"
      "  FOR_IN_PREP r1, check\nbody:\n  ADD r0, r0, 1\ncheck:\n  FOR_IN_STEP r1, 0\n  JUMP body\n  RETURN r0, 2\n";
  EXPECT_EQ(run(dropped).text(), "0");
}

TEST_F(Interp, ManyLoopVariablesStayInsideTheSlots) {
  // FOR_IN_STEP with C = 200: the iterator's 201 results land far above the
  // frame; echo hands back its two arguments and the rest are nil.
  std::string text =
      ".maxstack 250\n  GET_GLOBAL r0, \"echo\"\n  LOAD_CONST r1, 5\n  LOAD_CONST r2, 1\n"
      "  FOR_IN_STEP r0, 200\n  JUMP body\n  RETURN r0, 1\nbody:\n  RETURN r2, 3\n";
  EXPECT_EQ(run(text).text(), "5 1");
}

TEST_F(Interp, ClosuresAndUpvalues) {
  // counter(): a closure over a local that every call increments.
  const char* counter =
      "  LOAD_CONST r0, 0\n  CLOSURE r1, inc\n  MOVE r0, r0\n"
      "  MOVE r2, r1\n  CALL r2, 1, 1\n  MOVE r2, r1\n  CALL r2, 1, 2\n  RETURN r2, 2\n"
      ".function inc\n  GET_UPVALUE r0, u0\n  ADD r0, r0, 1\n  SET_UPVALUE r0, u0\n  RETURN r0, 2\n.end\n";
  EXPECT_EQ(run(counter).text(), "2");

  // Two closures share the cell of one local; the local itself sees the
  // change while the cell is open.
  const char* shared =
      "  LOAD_CONST r0, 1\n  CLOSURE r1, set\n  MOVE r0, r0\n  CLOSURE r2, get\n  MOVE r0, r0\n"
      "  MOVE r3, r1\n  CALL r3, 1, 1\n  MOVE r3, r2\n  CALL r3, 1, 2\n  RETURN r3, 2\n"
      ".function set\n  LOAD_CONST r0, 99\n  SET_UPVALUE r0, u0\n  RETURN r0, 1\n.end\n"
      ".function get\n  GET_UPVALUE r0, u0\n  RETURN r0, 2\n.end\n";
  EXPECT_EQ(run(shared).text(), "99");

  // After CLOSE the cell keeps the value; writing the register no longer
  // reaches it.
  const char* closed =
      "  LOAD_CONST r0, 1\n  CLOSURE r1, get\n  MOVE r0, r0\n  CLOSE r0\n  LOAD_CONST r0, 2\n"
      "  MOVE r2, r1\n  CALL r2, 1, 2\n  RETURN r2, 2\n"
      ".function get\n  GET_UPVALUE r0, u0\n  RETURN r0, 2\n.end\n";
  EXPECT_EQ(run(closed).text(), "1");

  // A nested closure takes an upvalue of its parent (GET_UPVALUE pseudo).
  const char* nested =
      "  LOAD_CONST r0, 7\n  CLOSURE r1, outer\n  MOVE r0, r0\n  CALL r1, 1, 2\n  CALL r1, 1, 2\n  RETURN r1, 2\n"
      ".function outer\n  CLOSURE r0, inner\n  GET_UPVALUE r0, u0\n  RETURN r0, 2\n"
      "  .function inner\n  GET_UPVALUE r0, u0\n  RETURN r0, 2\n  .end\n.end\n";
  EXPECT_EQ(run(nested).text(), "7");
}

TEST_F(Interp, VarargsCountFromZero) {
  const char* listing =
      "  CLOSURE r0, f\n  LOAD_CONST r1, \"p\"\n  LOAD_CONST r2, 10\n  LOAD_CONST r3, 20\n  LOAD_CONST r4, 30\n"
      "  CALL r0, 5, 0\n  RETURN r0, 0\n"
      ".function f\n.params 1\n.vararg\n.maxstack 8\n"
      "  GET_TABLE r2, r1, 0\n  GET_TABLE r3, r1, 1\n  GET_TABLE r4, r1, 2\n  GET_TABLE r5, r1, \"n\"\n"
      "  MOVE r6, r0\n  RETURN r2, 6\n.end\n";
  EXPECT_EQ(run(listing).text(), "10 20 30 3 \"p\"");
  // Fewer arguments than parameters: the missing ones are nil, arg.n is 0.
  const char* few =
      "  CLOSURE r0, f\n  CALL r0, 1, 0\n  RETURN r0, 0\n"
      ".function f\n.params 2\n.vararg\n.maxstack 5\n  GET_TABLE r3, r2, \"n\"\n  MOVE r4, r1\n  RETURN r3, 3\n.end\n";
  EXPECT_EQ(run(few).text(), "0 nil");
}

TEST_F(Interp, ArgumentsOfTheMainFunction) {
  // vm_pcall's arguments reach the loaded main function's parameters.
  EXPECT_EQ(run(".params 2\n  ADD r2, r0, r1\n  RETURN r2, 2\n", {3, 4}).text(), "7");
}

TEST_F(Interp, GosubAndReturn) {
  const struct {
    const char* listing;
    const char* result;
  } cases[] = {
      {"  LOAD_CONST r0, 1\n  GOSUB sub\n  ADD r0, r0, 100\n  RETURN r0, 2\nsub:\n  ADD r0, r0, 10\n"
       "  RETURN r0, 0, 1\n",
       "111"},
      // Nested gosubs return in order.
      {"  LOAD_CONST r0, \"\"\n  GOSUB a\n  CONCAT r0, r0, r1\n  RETURN r0, 2\n"
       "a:\n  LOAD_CONST r1, \"a\"\n  CONCAT r0, r0, r1\n  GOSUB b\n  LOAD_CONST r1, \"c\"\n  RETURN r0, 0, 1\n"
       "b:\n  LOAD_CONST r1, \"b\"\n  CONCAT r0, r0, r1\n  RETURN r0, 0, 1\n",
       "\"abc\""},
      {"  RETURN r0, 0, 1\n", "error 1040"},
      // Endless gosubs fill the stack: 4096 entries.
      {"again:\n  GOSUB again\n  RETURN r0, 1\n", "error 1066"},
      // A plain JUMP with other flag values pushes nothing.
      {"  JUMP over, 1\n  RETURN r0, 1\nover:\n  RETURN r0, 0, 1\n", "error 1040"},
  };
  for (const auto& c : cases) EXPECT_EQ(run(c.listing).text(), c.result) << c.listing;
}

TEST_F(Interp, GosubReturnStaysInItsFunction) {
  // The main function's pending gosub does not serve a gosub return in the
  // function it calls.
  const char* listing =
      "  GOSUB sub\n  RETURN r0, 1\nsub:\n  CLOSURE r0, f\n  CALL r0, 1, 1\n  RETURN r0, 0, 1\n"
      ".function f\n  RETURN r0, 0, 1\n.end\n";
  EXPECT_EQ(run(listing).code, ERR_RETWOGOSUB);
  // Entries of a function that returned are gone: the gosub return after it
  // finds the main function's own entry only.
  const char* after =
      "  LOAD_CONST r1, 0\n  GOSUB sub\n  ADD r1, r1, 1\n  RETURN r1, 2\n"
      "sub:\n  CLOSURE r0, f\n  CALL r0, 1, 1\n  ADD r1, r1, 10\n  RETURN r0, 0, 1\n"
      ".function f\n  GOSUB inner\n  RETURN r0, 1\ninner:\n  RETURN r0, 1\n.end\n";
  EXPECT_EQ(run(after).text(), "11");
}

TEST_F(Interp, StepsAreCountedByTheCountHook) {
  // An endless loop ends when the count hook reports an error.
  vm_set_hook(
      s, [](VmState*, VmDebugInfo*, int* error) { *error = ERR_USERABORT; }, 8, 1000);
  EXPECT_EQ(run("loop:\n  JUMP loop\n  RETURN r0, 1\n").code, ERR_USERABORT);
  vm_set_hook(s, nullptr, 0, 0);
  EXPECT_EQ(run("  LOAD_CONST r0, 1\n  RETURN r0, 2\n").text(), "1");
}

TEST_F(Interp, StopFlagEndsEveryScriptFrame) {
  // stop() sets the flag from inside a nested function: the run ends with
  // no results and nothing after the call runs.
  const char* listing =
      "  CLOSURE r0, f\n  CALL r0, 1, 1\n  GET_GLOBAL r0, \"tick\"\n  CALL r0, 1, 1\n  LOAD_CONST r0, 1\n"
      "  RETURN r0, 2\n"
      ".function f\n  GET_GLOBAL r0, \"stop\"\n  CALL r0, 1, 1\n  GET_GLOBAL r0, \"tick\"\n  CALL r0, 1, 1\n"
      "  RETURN r0, 1\n.end\n";
  Outcome out = run(listing);
  EXPECT_EQ(out.code, 0);
  EXPECT_TRUE(out.values.empty());
  EXPECT_EQ(g_ticks, 0);
}

}  // namespace
