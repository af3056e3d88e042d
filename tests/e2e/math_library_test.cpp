// The math library through the real player: elementary functions against the
// C library, bits and rotations of each width, rounding, Int outside the
// 32-bit range, Wrap and Limit, zero division, the random ranges, and the
// 48-bit generator seeded at start-up as drand48 is by srand48.
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <sstream>

#include "e2e/script_cases.h"

namespace {

using pm_test::ErrorCase;
using pm_test::g14;
using pm_test::OutputCase;

// The fixture adds no members. The tests hand tables of script expressions with their expected
// text or error to the inherited helpers, and use run_tl directly where a result can't be given as
// one fixed line.
class MathLibrary : public pm_test::ScriptCases {};

TEST_F(MathLibrary, ElementaryFunctions)
{
  // Some rows pin behaviour that is easy to lose. Abs turns -0 into 0, and Sqrt(-1) is NaN, so
  // comparing it with itself gives 0. LdExp cuts its exponent 2.9 to 2, giving 4, and Min takes
  // nil as 0. Wrap shifts by one range at most: 370 becomes 10, but 800 becomes 440, not 80.
  expect_outputs({
      {"Abs(-3), Abs(0 * -1), 0 * -1", "3 0 -0"},
      {"Sin(0), Cos(0), Tan(0)", "0 1 0"},
      {"ASin(1), ACos(1), ATan(1), ATan2(1, -1)",
       g14(std::asin(1.0)) + " 0 " + g14(std::atan(1.0)) + " " + g14(std::atan2(1.0, -1.0))},
      {"Sin(1), Cos(2), Tan(0.5)", g14(std::sin(1.0)) + " " + g14(std::cos(2.0)) + " " + g14(std::tan(0.5))},
      {"Ceil(1.2), Ceil(-1.2), Floor(-1.2), Floor(1.8)", "2 -1 -2 1"},
      {"Sqrt(16), Sqrt(2), Sqrt(-1) == Sqrt(-1)", "4 " + g14(std::sqrt(2.0)) + " 0"},
      {"Exp(1), Ln(Exp(2)), Log(100, 10), Log(8, 2), Ld(8), Ld(1024)", g14(std::exp(1.0)) + " 2 2 3 3 10"},
      {"Log(0, 10)", "-inf"},
      {"Deg(3.141592653589793), Rad(180)", "180 " + g14(180 * 0.017453292519943295)},
      {"Pow(2, 10), Hypot(3, 4), Rt(27, 3), Rt(16, 4)", "1024 5 3 2"},
      {"FrExp(8)", "0.5 4"},
      {"LdExp(0.5, 4), LdExp(1, 2.9)", "8 4"},
      {"Add(1, 2), Sub(1, 2), Mul(2, 3), Div(1, 4)", "3 -1 6 0.25"},
      {"Mod(-7, 3), Mod(7.5, 2), Mod(7, -3)", "-1 1.5 1"},
      {"Min(3, 1, 2), Max(3, 1, 2), Min(nil, 5), Max(-1, -5)", "1 3 0 -1"},
      {"Sgn(-5), Sgn(0), Sgn(3)", "-1 0 1"},
      {"Wrap(370, 0, 360), Wrap(-10, 0, 360), Wrap(800, 0, 360), Wrap(360, 0, 360), Wrap(0, 0, 360)",
       "10 350 440 0 0"},
      {"Limit(5, 0, 3), Limit(-1, 0, 3), Limit(2, 0, 3)", "3 0 2"},
  });
}

TEST_F(MathLibrary, RoundingAndIntegers)
{
  // Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. Int cuts towards
  // zero, and past the 32-bit range it yields -2147483648 whatever the sign.
  expect_outputs({
      {"Round(2.5), Round(3.5), Round(-1.5), Round(-2.5), Round(1.4), Round(1000000000.5)",
       "2 4 -2 -2 1 1000000000"},
      {"Int(-2.7), Int(2.7), Int(2147483647.9)", "-2 2 2147483647"},
      {"Int(3000000000), Int(-3000000000), Int(1e300)", "-2147483648 -2147483648 -2147483648"},
      {"Frac(-2.75), Frac(3), Frac(2.5)", "-0.75 0 0.5"},
  });
}

TEST_F(MathLibrary, BitsAndRotations)
{
  // Counts are reduced modulo the width, so Shl(1, 32) leaves 1 and Shr(256, 36) shifts by 4 to
  // 16. As the results show, a last argument of 7 works on 8 bits, 6 on 16 and 1 on 32. Higher
  // bits are dropped first: Rol(0x1FF, 1, 7) rotates 0xFF and stays 255. Sar and signed casts
  // return negative numbers, while Shl and Rol return unsigned ones.
  expect_outputs({
      {"Shr(-1, 28), Sar(-16, 2), Shl(1, 32), Shl(1, 31)", "15 -4 1 2147483648"},
      {"Shr(256, 36), Sar(-1, 31), Sar(2147483648, 31), Shl(3, 30)", "16 -1 -1 3221225472"},
      {"Rol(2147483649, 1), Rol(0x81, 1, 7), Ror(1, 1, 6), Ror(1, 1)", "3 3 32768 2147483648"},
      {"Rol(1, 33), Rol(0x8001, 17, 6), Ror(0x12345678, 8), Rol(1, 8, 7), Rol(0x1FF, 1, 7)",
       "2 3 2014458966 1 255"},
      {"Ror(0x81, 9, 7), Rol(-1, 5, 6), Ror(2, 33, 1)", "192 65535 1"},
      {"Cast(255, true, 7), Cast(-1, false, 6), Cast(0x12345678, false, 7), Cast(0x8000, true, 6)",
       "-1 65535 120 -32768"},
      {"Cast(-1, false, 1), Cast(4294967295, true, 1), Cast(0x7F, true, 7)", "4294967295 -1 127"},
      {"EndianSwap(0x1234, 16), EndianSwap(0x12345678, 32), EndianSwap(0x12345678, 16)",
       "13330 2018915346 30806"},
      {"BitTest(5, 2), BitTest(5, 1), BitSet(0, 31), BitClear(-1, 0)", "1 0 2147483648 4294967294"},
      {"BitXor(5, 3), BitComplement(0), BitXor(-1, 0), BitComplement(4294967295)", "6 4294967295 4294967295 0"},
  });
}

TEST_F(MathLibrary, RandomRanges)
{
  // range returns the lowest and highest draw, then 1 if no draw had a fraction. Thus "0 2 1" says
  // Rnd(3) excludes its bound, while "0 9 1" says RndStrong(1, 9) includes it.
  const char* prelude = R"(
function range(f, rounds)
  local low, high, whole = 1e300, -1e300, 1
  for i = 1, rounds do
    local v = f()
    if v < low then low = v end
    if v > high then high = v end
    if v ~= Int(v) then whole = 0 end
  end
  return low, high, whole
end
)";
  expect_outputs(
      {
          {"range(function() return Rnd(3) end, 2000)", "0 2 1"},
          {"range(function() return Rnd(1) end, 100)", "0 0 1"},
          {"Rnd(0)", "0"},
          {"range(function() return RndStrong(1, 9) end, 2000)", "0 9 1"},
          {"range(function() return RndStrong(1, 0) end, 50)", "0 0 1"},
          // param + 1 is formed in 64 bits: 4294967295 divides by 2^32, never by 0.
          {"RndStrong(1, 4294967295) >= 0, RndStrong(1, -1) <= 4294967295", "1 1"},
          {"ByteLen(RndStrong(3, 16)), ByteLen(RndStrong(3, 100000))", "16 100000"},
      },
      prelude);
  // RndF lies in [0, 1) and is not an integer sequence.
  pm_test::RunResult r = run_tl(std::string(prelude) + "local low, high = range(RndF, 5000)\n"
                                                       "DebugPrint(low >= 0, high < 1, high > 0.99, low < 0.01)\n");
  // The ends are statistical: 5000 even draws all miss the top hundredth with a chance of
  // 0.99^5000, about 1e-22.
  EXPECT_EQ(r.out, "1 1 1 1\n") << r.err;
}

// The generator is seeded with the calendar time in seconds when the library
// opens; glibc's drand48 after srand48 with that second gives the same values.
TEST_F(MathLibrary, GeneratorSeededLikeDrand48)
{
  // The script draws nothing else first, so these are the generator's first five values. Seventeen
  // significant digits tell any two doubles apart.
  std::string source;
  for (int i = 0; i < 5; i++) source += "DebugPrint(FormatStr('%.17g', RndF()))\n";
  // The two clock readings bracket the second in which the player seeded itself. The loop below
  // tries that span with one second of slack on either side.
  std::time_t before = std::time(nullptr);
  pm_test::RunResult r = run_tl(source);
  std::time_t after = std::time(nullptr);
  ASSERT_EQ(r.status, 0) << r.err;
  bool matched = false;
  for (std::time_t seed = before - 1; seed <= after + 1 && !matched; seed++) {
    // srand48 uses 32 bits of its argument, so the cast drops nothing that matters.
    srand48(static_cast<long>(static_cast<uint32_t>(seed)));
    std::string expected;
    for (int i = 0; i < 5; i++) {
      char line[64];
      std::snprintf(line, sizeof line, "%.17g\n", drand48());
      expected += line;
    }
    // The five lines are compared as one text, so a seed has to reproduce the whole sequence.
    matched = expected == r.out;
  }
  EXPECT_TRUE(matched) << r.out;
}

TEST_F(MathLibrary, Errors)
{
  // Limits sit next to values accepted above: bit 31 is valid and 32 is not. Rt tells a zero root
  // (division by zero) from a negative one (wrong usage). In the last two rows the extra number is
  // the position of the bad argument.
  expect_errors({
      {"Div(1, 0)", ERR_ZERODIVISION},
      {"Mod(1, 0)", ERR_ZERODIVISION},
      {"Rt(8, 0)", ERR_ZERODIVISION},
      {"Rt(8, -1)", ERR_WRONGUSAGE},
      {"Rol(1, 1, 99)", ERR_WRONGUSAGE},
      {"Ror(1, 1, 0)", ERR_WRONGUSAGE},
      {"Cast(1, 0, 2)", ERR_WRONGUSAGE},
      {"EndianSwap(1, 8)", ERR_WRONGUSAGE},
      {"BitSet(0, 32)", ERR_WRONGUSAGE},
      {"BitClear(0, 32)", ERR_WRONGUSAGE},
      {"BitTest(0, -1)", ERR_WRONGUSAGE},
      {"Rnd(-1)", ERR_WRONGUSAGE},
      {"RndStrong(2, 1)", ERR_WRONGUSAGE},
      {"RndStrong(3, 0)", ERR_MEM},
      {"Abs()", ERR_MISSINGPARAMTR},
      {"Abs(1, 2)", ERR_TOOMANYARGS},
      {"Min(1)", ERR_MISSINGPARAMTR},
      {"RndF(1)", ERR_TOOMANYARGS},
      {"Sin('x')", ERR_NUMEXPECTED, 1},
      {"Wrap(1, 2, {})", ERR_NUMEXPECTED, 3},
  });
}

}  // namespace
