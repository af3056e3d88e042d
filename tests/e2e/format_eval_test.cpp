// FormatStr and Eval through the real player: conversion flags, widths, %q
// and the 100-byte %s rule; Eval's priorities, integer operators, variables,
// nesting limit and each error.
#include "e2e/script_cases.h"

namespace {

using pm_test::ErrorCase;
using pm_test::OutputCase;

// Adds nothing to its base, and the class below does the same; the two names only sort the tests
// into groups. A case pairs a piece of script with the text it prints, several results being
// separated by a space, or with the error code it must end in.
class FormatStr : public pm_test::ScriptCases {};
class Eval : public pm_test::ScriptCases {};

// Each script passes through two layers of escapes: C++ turns four backslashes into two, and the
// script's own string turns those into one. Cases whose output is awkward to print compare inside
// the script instead and expect 1 for true.
TEST_F(FormatStr, Conversions)
{
  // %d cuts towards zero (-3.9 gives -3) and wraps to 32 bits, so 4294967295 prints as -1. Surplus
  // arguments are ignored, a zero byte in the format is kept (a, zero, b, 5: four bytes), and %q
  // ignores its width. The conversion of 20 characters is the longest accepted here; one more dash
  // fails in the Errors test. 1e300 with 99 decimals needs 301 digits, the point and 99 digits:
  // 401 bytes, far beyond the width of 99.
  expect_outputs({
      {"FormatStr('%5.2f|%-4d|%x', 3.14159, 7, 255)", " 3.14|7   |ff"},
      {"FormatStr('100%%')", "100%"},
      {"FormatStr('plain')", "plain"},
      {"FormatStr('%d|%d|%i', 3.9, -3.9, 4294967295)", "3|-3|-1"},
      {"FormatStr('%u|%x|%X|%o', -1, -1, 255, 8)", "4294967295|ffffffff|FF|10"},
      {"FormatStr('%c%c|%5c|', 72, 105, 65)", "Hi|    A|"},
      {"FormatStr('%+d|% d|%05d|%-+5d|', 5, 5, 42, 3)", "+5| 5|00042|+3   |"},
      {"FormatStr('%#x|%#o', 255, 8)", "0xff|010"},
      {"FormatStr('%-5s|%5s|%.2s', 'ab', 'ab', 'abc')", "ab   |   ab|ab"},
      {"FormatStr('%e|%E', 12345.678, 12345.678)", "1.234568e+04|1.234568E+04"},
      {"FormatStr('%g|%g|%G|%.3g', 0.0001, 1e20, 1e-10, 2.0)", "0.0001|1e+20|1E-10|2"},
      {"FormatStr('%.0f|%.1f|%10.3f|', 2.5, 0.05, -1.5)", "2|0.1|    -1.500|"},
      {"FormatStr('%s|%d', 12, '12')", "12|12"},
      {"FormatStr('%d', 1, 2)", "1"},
      {"FormatStr('%------------------d', 5)", "5"},
      {"ByteLen(FormatStr('a\\0b%d', 5))", "4"},
      // %q: quotes, and a backslash before '"', '\' and the newline.
      {"FormatStr('%q', 'a\"b')", "\"a\\\"b\""},
      {"FormatStr('%q', 'a\\\\b\\n') == '\"a\\\\\\\\b\\\\\\n\"'", "1"},
      {"FormatStr('%q', 'a\\0b') == '\"a\\\\000b\"'", "1"},
      {"FormatStr('%10q|', 'x')", "\"x\"|"},
      // A string of 100 bytes or more without a precision is copied whole.
      {"FormatStr('%5s', RepeatStr('x', 100)) == RepeatStr('x', 100)", "1"},
      {"ByteLen(FormatStr('%-99s|', RepeatStr('x', 100))), ByteLen(FormatStr('%-99s|', RepeatStr('x', 50)))",
       "101 100"},
      {"ByteLen(FormatStr('%.99s', RepeatStr('x', 150))), ByteLen(FormatStr('%s', RepeatStr('x', 3000)))",
       "99 3000"},
      {"ByteLen(FormatStr('%99.99f', 1e300))", "401"},
  });
}

// Width and precision take two digits at most.
TEST_F(FormatStr, Errors)
{
  // The third field is the position of the argument at fault, counting the format as 1: '%s %s'
  // with a single value lacks argument 3.
  expect_errors({
      {"FormatStr('%123d', 1)", ERR_WRONGUSAGE},
      {"FormatStr('%1.123f', 1)", ERR_WRONGUSAGE},
      {"FormatStr('%y', 1)", ERR_WRONGUSAGE},
      {"FormatStr('%ld', 1)", ERR_WRONGUSAGE},
      {"FormatStr('%n', 1)", ERR_WRONGUSAGE},
      {"FormatStr('%p', 1)", ERR_WRONGUSAGE},
      {"FormatStr('%*d', 1, 2)", ERR_WRONGUSAGE},
      {"FormatStr('%', 1)", ERR_WRONGUSAGE},
      {"FormatStr('%5', 1)", ERR_WRONGUSAGE},
      {"FormatStr('%-------------------d', 5)", ERR_WRONGUSAGE},  // 21 characters
      {"FormatStr('%d')", ERR_NUMEXPECTED, 2},
      {"FormatStr('%d', 'x')", ERR_NUMEXPECTED, 2},
      {"FormatStr('%s %s', 'a')", ERR_STREXPECTED, 3},
      {"FormatStr('%q', {})", ERR_STREXPECTED, 2},
      {"FormatStr()", ERR_MISSINGPARAMTR},
  });
}

// Several cases tell one grouping from another: 2 ^ 3 ^ 2 is 2 ^ 9 = 512, not 64, and 1 | 6 ~ 3 is
// 1 | 5 = 5, where the other order would give 4.
TEST_F(Eval, PrioritiesAndOperators)
{
  expect_outputs({
      {"Eval('1 + 2 * 3'), Eval('(1 + 2) * 3'), Eval('2 ^ 3 ^ 2'), Eval('-2 ^ 2')", "7 9 512 -4"},
      {"Eval('7 \\\\ 2'), Eval('-7 \\\\ 2'), Eval('7.9 \\\\ 2'), Eval('-7 % 3'), Eval('7 % -3')", "3 -3 3 -1 1"},
      {"Eval('-2147483648 \\\\ -1'), Eval('-2147483648 % -1')", "2147483648 0"},
      {"Eval('1 << 4'), Eval('256 >> 4'), Eval('-1 >> 28'), Eval('1 << 33')", "16 16 15 2"},
      {"Eval('6 & 3 | 8'), Eval('5 ~ 3'), Eval('~0'), Eval('~-1')", "10 6 4294967295 0"},
      {"Eval('1 | 2 & 3'), Eval('1 ~ 3 & 1'), Eval('1 | 6 ~ 3')", "3 0 5"},
      {"Eval('1 + 2 << 1'), Eval('2 * 3 ^ 2'), Eval('-3 ^ 2'), Eval('2 ^ -1')", "6 18 -9 0.5"},
      {"Eval('not 0'), Eval('not 5'), Eval('NOT 0'), Eval('not 1 + 1')", "1 0 1 1"},
      {"Eval('3 > 2 and 5'), Eval('0 or 4'), Eval('2 or 4'), Eval('0 and 4')", "5 4 2 0"},
      {"Eval('0 or 1 and 0'), Eval('1 AND 2 Or 3')", "0 2"},
      {"Eval('1 = 1'), Eval('1 <> 2'), Eval('2 < 1'), Eval('2 <= 2'), Eval('3 >= 4'), Eval('3 > 2')",
       "1 1 0 1 0 1"},
      {"Eval('1 + 1 = 2'), Eval('1 < 2 = 1')", "1 1"},
      {"Eval('$ff + 1'), Eval('$-10'), Eval('0x10 * 2'), Eval('1.5e2'), Eval(' 1 +\\t2 ')", "256 -16 32 150 3"},
      {"Eval('10 / 4'), Eval('5 - 7'), Eval('(((2)))')", "2.5 -2 2"},
      {"Eval(RepeatStr('(', 200) .. '1' .. RepeatStr(')', 200)), Eval(RepeatStr('-', 200) .. '1')", "1 1"},
  });
}

TEST_F(Eval, Variables)
{
  // Names match regardless of case, a missing value counts as 0, and the first of two equal names
  // wins. Sqrt(-1) supplies a NaN, which must be unequal even to itself.
  expect_outputs({
      {"Eval('x * 2', {variables = {{name = 'X', value = 21}}})", "42"},
      {"Eval('a$ + _b! + c_1', {variables = {{name = 'a$', value = 3}, {name = '_b!', value = 4}, "
       "{name = 'c_1', value = 5}}})",
       "12"},
      {"Eval('y + 1', {variables = {{name = 'y'}}})", "1"},
      {"Eval('x', {variables = {{name = 'x', value = 1}, {name = 'x', value = 2}}})", "1"},
      {"Eval('x+x', {variables = {{name = 'x', value = 1}}})", "2"},
      {"Eval('n = n', {variables = {{name = 'n', value = Sqrt(-1)}}}), "
       "Eval('n <> n', {variables = {{name = 'n', value = Sqrt(-1)}}})",
       "0 1"},
      {"Eval('" + std::string(64, 'v') + "', {variables = {{name = '" + std::string(64, 'v') +
           "', value = 9}}})",
       "9"},
      {"Eval('1', nil), Eval('1', {}), Eval('2', {variables = {}})", "1 1 2"},
  });
}

// The nesting cases sit one level above the 200 that PrioritiesAndOperators accepts, then go far
// beyond it.
TEST_F(Eval, Errors)
{
  expect_errors({
      // "<<" is no word before a digit: "<" "<" leaves the second "<" as operand.
      {"Eval('1<<4')", ERR_VALUEEXPECTED},
      {"Eval('1<=2')", ERR_VALUEEXPECTED},
      {"Eval('1 2')", ERR_SYNTAXERROR},
      {"Eval('1)')", ERR_SYNTAXERROR},
      {"Eval('1\\0')", ERR_SYNTAXERROR},
      {"Eval('')", ERR_VALUEEXPECTED},
      {"Eval('1 +')", ERR_VALUEEXPECTED},
      {"Eval('.5')", ERR_VALUEEXPECTED},
      {"Eval('x')", ERR_VALUEEXPECTED},
      {"Eval('(1')", ERR_UNMPARENTHESES},
      {"Eval('1 / 0')", ERR_ZERODIVISION},
      {"Eval('1 \\\\ 0.5')", ERR_ZERODIVISION},
      {"Eval('1 % 0')", ERR_ZERODIVISION},
      {"Eval('1 .. 2')", ERR_WRONGOPCST},
      {"Eval('$')", ERR_SYNTAXERROR},
      {"Eval('$g')", ERR_SYNTAXERROR},
      {"Eval('0x')", ERR_SYNTAXERROR},
      // A variable must be followed by no letter or digit; words come first.
      {"Eval('x1', {variables = {{name = 'x', value = 1}}})", ERR_VALUEEXPECTED},
      {"Eval('and', {variables = {{name = 'and', value = 1}}})", ERR_VALUEEXPECTED},
      // No text can nest deep enough to exhaust the native stack.
      {"Eval(RepeatStr('(', 201) .. '1' .. RepeatStr(')', 201))", ERR_STACK},
      {"Eval(RepeatStr('-', 201) .. '1')", ERR_STACK},
      {"Eval(RepeatStr('not ', 100000) .. '1')", ERR_STACK},
      {"Eval(RepeatStr('2^', 100000) .. '1')", ERR_STACK},
      {"Eval(RepeatStr('(', 100000))", ERR_STACK},
  });
}

// The expression is mostly a plain '1' that uses no variable, so these errors come from checking
// the table, even for entries the text never mentions.
TEST_F(Eval, VariableErrors)
{
  // A name of 65 characters fails where Variables accepts 64. A value of the wrong type is
  // reported by its field name, "value", instead of an argument position.
  expect_errors({
      {"Eval('1', {variables = {{name = '2x', value = 1}}})", ERR_WRONGUSAGE},
      {"Eval('1', {variables = {{name = '" + std::string(65, 'v') + "', value = 1}}})", ERR_WRONGUSAGE},
      {"Eval('1', {variables = {{name = 'a-b', value = 1}}})", ERR_WRONGUSAGE},
      {"Eval('1', {variables = {{name = '', value = 1}}})", ERR_WRONGUSAGE},
      {"Eval('1', {variables = {{value = 1}}})", ERR_WRONGUSAGE},
      {"Eval('1', {variables = {{name = 5}}})", ERR_WRONGUSAGE},
      {"Eval('1', {variables = {5}})", ERR_WRONGUSAGE},
      {"Eval('1', {variables = 5})", ERR_WRONGUSAGE},
      {"Eval('1', {variables = {{name = 'x', value = 'abc'}}})", ERR_NUMTABLEARG, 0, "value"},
      {"Eval('1', 5)", ERR_TABEXPECTED, 2},
      {"Eval({})", ERR_STREXPECTED, 1},
      {"Eval()", ERR_MISSINGPARAMTR},
  });
}

}  // namespace
