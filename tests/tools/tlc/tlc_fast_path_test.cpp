// The interpreter's fast paths (inline calls and one-result returns, numeric
// loops, jumps) against its general ones: each program runs bare and again
// with call, return and count hooks installed, which send every call and
// return through the general path and every instruction through the hook;
// both runs must print the same, expected text.
#include <gtest/gtest.h>

#include <string>

#include "core/vm/vm_debug_access.h"
#include "tlc_test_util.h"

namespace {

// One program and the single text that both of its runs must print. A value that may differ
// between them cannot be printed directly, which is why one row prints hookcount() > 0 and not the
// count.
struct FastPathCase {
  const char* name;
  const char* source;
  const char* expected;
};
// Found by googletest through the argument's type; without it a parameter would be listed as a
// dump of its pointers.
void PrintTo(const FastPathCase& c, std::ostream* os) { *os << c.name; }

// Put in front of every program, so count can be called from each row. It returns the number of
// rounds and the last loop value, which stays nil when the body never runs: count(2, 1, 1) prints
// 0 nil. The final newline keeps the row's first statement on a line of its own.
const char* const kCount =
    "local function count(a, b, c)\n"
    "  local n, last = 0, nil\n"
    "  for i = a, b, c do n = n + 1 last = i end\n"
    "  return n, last\n"
    "end\n";

// The loop rows depend on exact rounding. From 1 down to 0 by -0.1 the last value is
// 1.3877787807814e-16, which comes from repeated addition; 1 - 10 * 0.1 would give 0. Near 2^53
// the results match a start stepped back once and then advanced before each round: big + 2 rounds
// to big + 1, so the loop to big - 4 by -2 sees big - 1 and big - 3, giving 2 rounds and a
// difference of 3. A changed loop preparation can therefore alter these texts.
const FastPathCase kCases[] = {
    {"loop_steps_at_the_limit",
     "print(count(0, 1, 0.1))\nprint(count(1, 0, -0.1))\nprint(count(0, 0.3, 0.1))\n"
     "print(count(10, 1, -3))\nprint(count(1, 10, 3))\nprint(count(1, 1, 1))\nprint(count(1, 1, -1))\n"
     "print(count(2, 1, 1))\nprint(count(1, 2, -1))\nprint(count(0.5, 3, 1))\nprint(count(-1.5, -4, -1))",
     "11 1\n11 1.3877787807814e-16\n3 0.2\n4 1\n4 10\n1 1\n1 1\n0 nil\n0 nil\n3 2.5\n3 -3.5\n"},
    {"loop_limits_near_two_to_the_53",
     "local big = 9007199254740991\n"
     "local n, last = count(big - 2, big, 1)\nprint(n, last - big)\n"
     "n, last = count(-big, 2 - big, 1)\nprint(n, last + big)\n"
     "n, last = count(big, big - 4, -2)\nprint(n, big - last)\n"
     "n, last = count(big + 1, big - 1, -1)\nprint(n, big - last)",
     "3 0\n3 2\n2 3\n2 1\n"},
    {"one_result_into_every_caller_shape",
     "local function one(x) return x end\n"
     "local function none() end\n"
     "local function two() return 1, 2 end\n"
     "local a = one(1)\none(2)\nlocal b, c = one(3)\n"
     "print(a, b, c, one(4))\nprint(one(5), one(6))\n"
     "local t = {one(7), one(8)}\nprint(t[0], t[1])\n"
     "local u = {one(9), two()}\nprint(u[0], u[1], u[2])\n"
     "local d = none()\nprint(d, one(none()), one())\n"
     "print(one(1) + one(2) * one(3), one(one(one(10))))\n"
     "local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end\nprint(fib(15))",
     "1 3 nil 4\n5 6\n7 8\n9 1 2\nnil nil nil\n7 10\n610\n"},
    {"calls_through_metamethods",
     "local callable = setmetatable({}, {__call = function(self, x) return x * 2 end})\n"
     "local a = callable(4)\nprint(a, callable(5), callable(6) + 1)\n"
     "local t = {callable(1), callable(2)}\nprint(t[0], t[1])\n"
     "local lazy = setmetatable({}, {__index = function(t, k) return k .. '!' end})\n"
     "print(lazy.x, lazy.y .. '?')",
     "8 10 13\n2 4\nx! y!?\n"},
    {"hooks_set_mid_loop",
     "local s = 0\nfor i = 1, 100 do if i == 50 then sethook(4, 0) end s = s + i end\n"
     "print(s, hookcount() > 0)\n"
     "local function fib(n) if n == 5 then sethook(3, 0) end if n < 2 then return n end "
     "return fib(n - 1) + fib(n - 2) end\nprint(fib(12))\n"
     "sethook(20, 0)\nlocal w = 0\nfor i = 1, 10 do if i == 3 then request() end w = w + i end\nprint(w)",
     "5050 1\n144\n55\n"},
    {"arithmetic_on_registers_and_constants_of_every_kind",
     // Two registers, a register and a number constant and the reverse, each
     // also with the result into the first register (the loader's own
     // forms), a string constant (the general form), with numbers, strings
     // that convert and tables with metamethods.
     "local mt = {__add = function(a, b) return 'add' end, __sub = function(a, b) return 'sub' end,\n"
     "  __mul = function(a, b) return 'mul' end, __div = function(a, b) return 'div' end}\n"
     "local o = setmetatable({}, mt)\nlocal x, y, s = 6, 4, '3'\n"
     "print(x + y, x - y, x * y, x / y)\nprint(x + 2, x - 2, x * 2, x / 2.5)\n"
     "print(2 + y, 2 - y, 2 * y, 2 / y)\nprint(s + y, x - s, s * 2, 2 / s, s + s, x + '1')\n"
     "print(o + x, x - o, o * 2, 2 / o, o + o, o - '1')\n"
     "local a, b, c, d = 1, 2, '5', '4'\na = a + b a = a * b a = a - 1 a = a / b\n"
     "b = b + 1 b = b * 3 b = b - 0.5 b = b / 2\nc = c + 1 d = d * d\n"
     "local p, q, r = o, o, o\np = p + 1 q = q * q r = r / 2\nprint(a, b, c, d, p, q, r)",
     "10 2 24 1.5\n8 4 12 2.4\n6 -2 8 0.5\n7 3 6 0.66666666666667 6 7\nadd sub mul div add sub\n"
     "2.5 4.25 6 16 add mul div\n"},
    {"jumps_forward_back_and_out_of_loops",
     "local n, i = 0, 0\nwhile i < 10 do i = i + 1 if i % 2 == 0 then n = n + i elseif i == 7 then break end end\n"
     "print(n, i)\nlocal r = 0\nrepeat r = r + 1 until r >= 3\nprint(r)\n"
     "local function sign(x) if x < 0 then return -1 elseif x > 0 then return 1 end return 0 end\n"
     "print(sign(-3), sign(0), sign(2))",
     "12 7\n3\n-1 0 1\n"},
};

class FastPathTest : public testing::TestWithParam<FastPathCase> {};

TEST_P(FastPathTest, BareAndHookedRunsPrintTheSame) {
  const FastPathCase& c = GetParam();
  // Both parts form one chunk, which keeps the local function count in scope for the row's code.
  const std::string source = std::string(kCount) + c.source;
  ProgramRun bare = run_program(source);
  // A program that did not compile or load has no output worth comparing, so the test stops here.
  // A failure while running only records the partial output and lets the hooked run follow.
  ASSERT_EQ(bare.compile_error, "");
  ASSERT_EQ(bare.load, 0);
  EXPECT_EQ(bare.run, 0) << bare.output;
  EXPECT_EQ(bare.output, c.expected);
  // The count of 1 asks for the count hook at each instruction. Compile and load results are not
  // checked again because the source is the same as in the bare run.
  ProgramRun hooked = run_program(source, VM_MASK_CALL | VM_MASK_RETURN | VM_MASK_COUNT, 1);
  EXPECT_EQ(hooked.run, 0) << hooked.output;
  EXPECT_EQ(hooked.output, c.expected);
}

// The names become parts of test names, so they are limited to letters, digits and underscores and
// may not repeat.
INSTANTIATE_TEST_SUITE_P(Interpreter, FastPathTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<FastPathCase>& i) { return std::string(i.param.name); });

}  // namespace
