// Number <-> text conversion and the value operations with the script's nil
// rules: arithmetic, equality, order, concatenation, falsehood.
#include <cmath>
#include <limits>
#include <vector>

#include "vm_data_fixture.h"

using namespace vmtest;

namespace {

// Checks number and text conversion and the value operations with tables of cases, each row
// holding operands and the expected outcome. The text tests call the conversion functions directly
// and need no machine. The others build their values on the test's machine and send operations
// that may raise through run, which returns the error code while the result is captured by
// reference. Where a row expects an error, its result field is a filler and is not compared.
struct TextNumberCase {
  const char* text;
  bool has_number;
  double value;
};

TEST(VmNumberText, ReadsNumbersWithTheScriptRules) {
  // Blanks may surround a decimal number or follow a hexadecimal one, but " $ff" is refused. The
  // prefix 0x must be lower case, the digits may be either, and a number too large for a double
  // still counts and reads as infinity.
  const TextNumberCase cases[] = {
      {"$ff", true, 255},        {"0x10", true, 16},          {"  12  ", true, 12},
      {"\t7\n", true, 7},         {"0x10 ", true, 16},         {"$FFFFFFFF", true, 4294967295.0},
      {"-1.5e3", true, -1500},    {"+.5", true, 0.5},          {"1e400", true, HUGE_VAL},
      {"0X10", false, 0},         {"12abc", false, 0},         {"", false, 0},
      {"0x", false, 0},           {"$", false, 0},             {"$fg", false, 0},
      {"inf", false, 0},          {"nan", false, 0},           {" $ff", false, 0},
      {"-", false, 0},            {".", false, 0},             {"1 2", false, 0},
  };
  for (const auto& c : cases) {
    double v = -12345;
    bool ok = vm_str_to_number(c.text, std::strlen(c.text), &v);
    EXPECT_EQ(ok, c.has_number) << c.text;
    if (ok && c.has_number) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
  // Embedded NUL: nothing may follow the number but blanks.
  double v;
  // The length is 4, so the bytes after the NUL count; stopping at the NUL would accept 12. The
  // literal is in two pieces because "\03" would be read as a single octal escape.
  EXPECT_FALSE(vm_str_to_number("12\0" "3", 4, &v));
}

TEST(VmNumberText, WritesFourteenSignificantDigits) {
  // Trailing zeros are dropped after rounding: 9007199254740992 rounds to 9.0071992547410e+15 and
  // loses its last 0. 123456789012345 has 15 digits and lies exactly halfway, so it rounds to the
  // even digit 4.
  const struct {
    double n;
    const char* text;
  } cases[] = {
      {0.1, "0.1"},           {1e15, "1e+15"},      {100, "100"},
      {-0.0, "-0"},           {1.0 / 3, "0.33333333333333"},
      {1e100, "1e+100"},      {9007199254740992.0, "9.007199254741e+15"},
      {123456.789, "123456.789"}, {1e-5, "1e-05"}, {3.14159265358979, "3.1415926535898"},
      {HUGE_VAL, "inf"},      {-HUGE_VAL, "-inf"},
      // Integers: digits up to 14 of them, the exponent form from 10^14 on.
      {0, "0"},               {-42, "-42"},         {99999999999999.0, "99999999999999"},
      {-99999999999999.0, "-99999999999999"},       {1e14, "1e+14"},  {-1e14, "-1e+14"},
      {123456789012345.0, "1.2345678901234e+14"},   {2.5, "2.5"},     {-7.5, "-7.5"},
  };
  for (const auto& c : cases) {
    char buf[32];
    int n = vm_number_to_text(c.n, buf);
    EXPECT_STREQ(buf, c.text);
    // The returned length leaves out the terminating NUL.
    EXPECT_EQ(n, static_cast<int>(std::strlen(c.text)));
  }
}

using VmValues = Machine;

TEST_F(VmValues, FalsehoodTreatsZeroAndEmptyStringAsFalse) {
  VmValue f, t;
  val_set_bool(&f, 0);
  val_set_bool(&t, 1);
  VmValue tab;
  val_set_table(&tab, vmtab_new(s, 0, 0));
  // Only the empty string is false, so "0" is true although the number 0 is false. NaN is true,
  // since it does not equal zero.
  const struct {
    VmValue v;
    bool is_false;
  } cases[] = {{nil(), true},        {f, true},          {num(0), true},       {str(s, ""), true},
               {str(s, "0"), false}, {num(1), false},    {num(-0.0), true},    {t, false},
               {tab, false},         {num(NAN), false}};
  for (const auto& c : cases) EXPECT_EQ(value_is_false(&c.v), c.is_false) << c.v.tt;
}

// Arithmetic through the value operations: operands -> result or code.
TEST_F(VmValues, ArithmeticTable) {
  // The integer operations drop fractions before they compute: 7.9 and 2.9 become 7 and 2, giving
  // 3, and a divisor of 0.5 becomes 0 and raises. Quotients round toward zero, and a remainder
  // takes the sign of the left operand. -2147483648 divided by -1 does not fit a signed 32-bit
  // integer, so the result needs a wider type. Shift counts wrap at 32, making 33 act as 1, and a
  // right shift fills with zeros: 4294967295 >> 28 is 15.
  const struct {
    int event;
    // Operations with one operand get the same value in both places.
    VmValue a, b;
    double result;
    ErrorCode code;
  } cases[] = {
      {VM_EV_ADD, nil(), num(1), 1, 0},
      {VM_EV_ADD, str(s, "0x10"), num(1), 17, 0},
      {VM_EV_ADD, str(s, " 2 "), str(s, "$3"), 5, 0},
      {VM_EV_ADD, str(s, "abc"), num(1), 0, ERR_WRONGOP},
      {VM_EV_SUB, num(1), nil(), 1, 0},
      {VM_EV_MUL, num(3), num(-2), -6, 0},
      {VM_EV_DIV, num(1), num(4), 0.25, 0},
      {VM_EV_DIV, num(5), num(0), 0, ERR_ZERODIVISION},
      {VM_EV_DIV, num(5), nil(), 0, ERR_ZERODIVISION},
      {VM_EV_DIVINT, num(7), num(-2), -3, 0},
      {VM_EV_DIVINT, num(7.9), num(2.9), 3, 0},
      {VM_EV_DIVINT, num(5), num(0.5), 0, ERR_ZERODIVISION},
      {VM_EV_DIVINT, num(-2147483648.0), num(-1), 2147483648.0, 0},
      {VM_EV_MOD, num(-7), num(2), -1, 0},
      {VM_EV_MOD, num(7), num(-3), 1, 0},
      {VM_EV_MOD, num(7), num(0.9), 0, ERR_ZERODIVISION},
      {VM_EV_AND, num(-1), num(255), 255, 0},
      {VM_EV_OR, num(1), num(2), 3, 0},
      {VM_EV_XOR, num(-1), num(1), 4294967294.0, 0},
      {VM_EV_LSH, num(1), num(33), 2, 0},
      {VM_EV_LSH, num(1), num(31), 2147483648.0, 0},
      {VM_EV_RSH, num(-1), num(28), 15, 0},
      {VM_EV_NOT, num(0), num(0), 4294967295.0, 0},
      {VM_EV_POW, num(2), num(10), 1024, 0},
      {VM_EV_UNM, str(s, "3"), str(s, "3"), -3, 0},
      {VM_EV_UNM, nil(), nil(), -0.0, 0},
  };
  for (const auto& c : cases) {
    // Starts as nil, so an operation that reports success without storing a result fails the
    // number check below.
    VmValue r = nil();
    ErrorCode code = run([&](VmState* s) { value_arith(s, &r, &c.a, &c.b, c.event); });
    EXPECT_EQ(code, c.code) << "event " << c.event;
    if (c.code == 0) {
      ASSERT_TRUE(val_is_number(&r)) << "event " << c.event;
      // Zeros of either sign compare equal, so the -0.0 row does not check the sign.
      EXPECT_EQ(val_num(&r), c.result) << "event " << c.event;
    }
  }
}

TEST_F(VmValues, OutOfRangeBitOperandsDoNotStopTheProgram) {
  // The last entry is 2^65, too large even for a 64-bit integer. Converting such doubles straight
  // to an integer type is undefined in C++.
  const double odd[] = {NAN, HUGE_VAL, -HUGE_VAL, 1e300, -1e300, 4294967296.0 * 4294967296.0 * 2};
  for (double x : odd)
    for (int ev : {VM_EV_DIVINT, VM_EV_MOD, VM_EV_LSH, VM_EV_RSH, VM_EV_AND, VM_EV_NOT}) {
      double r;
      // The odd value is tried on both sides, because as right operand it becomes a divisor or a
      // shift count. Results are ignored; what counts is that every call returns.
      vm_arith_num(ev, x, 3, &r);
      vm_arith_num(ev, 3, x, &r);
    }
  SUCCEED();
}

// Equality and order: result 0/1, or the code raised.
struct CompareCase {
  VmValue a, b;
  // Compared only when code is 0.
  int result;
  ErrorCode code;
};

TEST_F(VmValues, EqualityNilRules) {
  VmValue f;
  val_set_bool(&f, 0);
  VmValue t1, t2;
  val_set_table(&t1, vmtab_new(s, 0, 0));
  val_set_table(&t2, vmtab_new(s, 0, 0));
  // Nil equals both 0 and the empty string but not false. A number against a string raises instead
  // of converting, other mixed types raise a different code, and two empty tables are equal only
  // if they are the same table.
  const CompareCase cases[] = {
      {nil(), num(0), 1, 0},          {num(0), nil(), 1, 0},           {nil(), str(s, ""), 1, 0},
      {str(s, ""), nil(), 1, 0},      {nil(), nil(), 1, 0},            {nil(), f, 0, 0},
      {nil(), num(1), 0, 0},          {nil(), str(s, "a"), 0, 0},      {nil(), t1, 0, 0},
      {num(1), str(s, "1"), 0, ERR_NUMSTRCMP}, {str(s, "1"), num(1), 0, ERR_NUMSTRCMP},
      {t1, num(1), 0, ERR_WRONGOP},   {f, num(0), 0, ERR_WRONGOP},     {str(s, "a"), str(s, "a"), 1, 0},
      {num(NAN), num(NAN), 0, 0},     {num(-0.0), num(0), 1, 0},       {t1, t1, 1, 0},
      {t1, t2, 0, 0},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++) {
    const auto& c = cases[i];
    // Neither 0 nor 1, so a result that was not written cannot pass.
    int r = -1;
    ErrorCode code = run([&](VmState* s) { r = value_equal(s, &c.a, &c.b); });
    EXPECT_EQ(code, c.code) << "case " << i;
    if (!c.code) {
      EXPECT_EQ(r, c.result) << "case " << i;
    }
  }
}

TEST_F(VmValues, OrderNilRulesAndStrings) {
  VmValue t1;
  val_set_table(&t1, vmtab_new(s, 0, 0));
  // Against a number nil counts as 0, but against "a" it is neither less nor greater, so both
  // directions give 0. Strings compare byte by byte, hence "10" < "9", and a string precedes its
  // own extensions, even past a NUL. Bytes are unsigned: 0xE9 is 233 and sorts after "z" at 122,
  // while as a signed char it would come first.
  const struct {
    CompareCase lt;
    // Expected result of <= for the same operands; -1 marks rows that raise, which do not get that
    // far.
    int le;
  } cases[] = {
      {{nil(), num(1), 1, 0}, 1},
      {{nil(), num(-1), 0, 0}, 0},
      {{num(-1), nil(), 1, 0}, 1},
      {{nil(), nil(), 0, 0}, 1},
      {{nil(), str(s, "a"), 0, 0}, 0},
      {{str(s, "a"), nil(), 0, 0}, 0},
      {{str(s, "10"), str(s, "9"), 1, 0}, 1},
      {{str(s, "ab"), str(s, "ab"), 0, 0}, 1},
      {{str(s, "a"), str(s, std::string("a\0b", 3)), 1, 0}, 1},
      {{str(s, std::string("a\0b", 3)), str(s, std::string("a\0c", 3)), 1, 0}, 1},
      {{str(s, "\xe9"), str(s, "z"), 0, 0}, 0},
      {{num(10), str(s, "9"), 0, ERR_NUMSTRCMP}, -1},
      {{nil(), t1, 0, ERR_WRONGOP}, -1},
      {{t1, t1, 0, ERR_WRONGOP}, -1},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++) {
    const auto& c = cases[i];
    int lt = -1, le = -1;
    ErrorCode code = run([&](VmState* s) { lt = value_less(s, &c.lt.a, &c.lt.b); });
    EXPECT_EQ(code, c.lt.code) << "case " << i;
    // Rows that raise stop here, so <= is run only on operands that can be ordered.
    if (c.lt.code) continue;
    EXPECT_EQ(lt, c.lt.result) << "case " << i;
    EXPECT_EQ(run([&](VmState* s) { le = value_less_equal(s, &c.lt.a, &c.lt.b); }), 0) << "case " << i;
    EXPECT_EQ(le, c.le) << "case " << i;
  }
}

TEST_F(VmValues, StringLessAndLessEqualAgree) {
  // a <= b must be exactly not (b < a) for every pair of strings.
  const char* words[] = {"", "a", "A", "ab", "b", "\xc3\xa9", "\xff", "10", "9"};
  // Runs over all 81 ordered pairs, including each word with itself, where <= must be 1 and < must
  // be 0.
  for (const char* x : words)
    for (const char* y : words) {
      VmValue a = str(s, x), b = str(s, y);
      int le = -1, lt = -1;
      ASSERT_EQ(run([&](VmState* s) {
                  le = value_less_equal(s, &a, &b);
                  // The operands are swapped on purpose, as the rule compares a <= b with b < a.
                  lt = value_less(s, &b, &a);
                }),
                0);
      EXPECT_EQ(le, !lt) << x << " / " << y;
    }
}

// Concatenation of the top values through the stack interface.
TEST_F(VmValues, ConcatenationConvertsNilAndNumbers) {
  const struct {
    std::vector<VmValue> parts;
    std::string result;
  } cases[] = {
      {{num(5), nil()}, "5"},
      {{num(0.1), str(s, "")}, "0.1"},
      {{nil(), nil()}, ""},
      {{str(s, "a"), str(s, "b"), str(s, "c")}, "abc"},
      {{str(s, "x"), num(1), nil(), num(2.5), str(s, "")}, "x12.5"},
      {{str(s, std::string("a\0", 2)), str(s, "b")}, std::string("a\0b", 3)},
  };
  for (const auto& c : cases) {
    std::string got;
    ASSERT_EQ(run([&](VmState* s) {
                // Copies the values straight onto the stack top, which handles every type alike,
                // nil included.
                for (const VmValue& v : c.parts) *s->top++ = v;
                vm_concat(s, static_cast<int>(c.parts.size()));
                // The call began with an empty stack, so a single value left means that all the
                // parts were consumed.
                ASSERT_EQ(vm_get_top(s), 1);
                // text_of gives a marker for anything but a string, so 5 joined with nil must
                // yield the string "5" and not the number.
                got = text_of(s->top - 1);
              }),
              0);
    EXPECT_EQ(got, c.result);
  }
}

TEST_F(VmValues, ConcatenationErrors) {
  EXPECT_EQ(run([](VmState* s) {
              vm_new_table(s);
              vm_push_string(s, "a");
              vm_concat(s, 2);
            }),
            ERR_CONCAT);
  // Starts as something other than the expected text, so the final check fails if the body never
  // assigns it.
  std::string empty = "?";
  EXPECT_EQ(run([&](VmState* s) {
              // Joining zero values still pushes a result, the empty string.
              vm_concat(s, 0);
              empty = vm_to_string(s, -1);
              vm_push_number(s, 7);
              // A single value is left as it is: 7 stays a number and is not turned into text.
              vm_concat(s, 1);
              EXPECT_EQ(vm_type(s, -1), VM_TNUMBER);
            }),
            0);
  EXPECT_EQ(empty, "");
}

}  // namespace
