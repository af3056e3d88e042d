// The string library through the real player: substrings, searching, codes,
// classes, numbers, splitting and digests in byte and UTF-8 mode (the last
// argument 0 or 1), and the argument errors with the index they name.
#include "e2e/script_cases.h"

namespace {

using pm_test::ErrorCase;
using pm_test::OutputCase;

// The suite adds nothing of its own. Each row handed to the inherited expect_outputs is a Lua
// expression with the text it must print, and several results of one expression print with a space
// between them. Rows for expect_errors pair an expression with an error code and, where one is
// named, an argument index.
class StringLibrary : public pm_test::ScriptCases {};

// Shows the parts SplitStr returns as "[a][b]" and their count.
const char* kParts = R"(
function parts(t, n)
  local s = ""
  for i = 0, n - 1 do s = s .. "[" .. t[i] .. "]" end
  return s .. n
end
)";

// Positions count from 0, so MidStr('abcdef', 2) starts at the c. A count that reaches past the
// end is cut to what is there, and LeftStr takes a negative count as none, while a negative
// position in MidStr or count in UnleftStr is an error that UsageErrors covers.
TEST_F(StringLibrary, Substrings)
{
  // The appended '|' makes an empty result visible. With true as fourth argument InsertStr
  // overwrites instead of shifting: XY at 2 replaces cd and gives abXYef, and XYZ at 2 in abc runs
  // over the end and lengthens the text. In byte mode ä is the two bytes C3 A4, so one byte from
  // position 1 is a lone A4, and reversing swaps the two.
  expect_outputs({
      {"LeftStr('abc', 5)", "abc"},
      {"LeftStr('abc', -2) .. '|'", "|"},
      {"RightStr('abc', 0) .. '|'", "|"},
      {"RightStr('abcdef', 2)", "ef"},
      {"RightStr('abc', 9)", "abc"},
      {"MidStr('abcdef', 2)", "cdef"},
      {"MidStr('abc', 3, 1) .. '|'", "|"},
      {"MidStr('abcdef', 1, 3)", "bcd"},
      {"MidStr('abcdef', 1, 0) .. '|'", "|"},
      {"MidStr('abcdef', 4, 10)", "ef"},
      {"UnleftStr('abcdef', 2)", "abcd"},
      {"UnleftStr('ab', 5) .. '|'", "|"},
      {"UnrightStr('abcdef', 2)", "cdef"},
      {"UnmidStr('abcdef', 1, 2)", "adef"},
      {"UnmidStr('abc', 5, 1)", "abc"},
      {"UnmidStr('abc', 1, 0)", "abc"},
      {"UnmidStr('abcdef', 4, 9)", "abcd"},
      {"InsertStr('abcdef', 'XY', 2)", "abXYcdef"},
      {"InsertStr('abcdef', 'XY', 2, true)", "abXYef"},
      {"InsertStr('abc', 'XYZ', 2, true)", "abXYZ"},
      {"InsertStr('abc', 'XY', 9)", "abcXY"},
      {"InsertStr('', 'XY', 0)", "XY"},
      {"InsertStr('abc', '', 1)", "abc"},
      {"AddStr('a', 12)", "a12"},
      {"AddStr(1.5, 'x')", "1.5x"},
      {"RepeatStr('ab', 3)", "ababab"},
      {"RepeatStr('ab', 0) .. '|'", "|"},
      {"ReverseStr('abc')", "cba"},
      // Characters of UTF-8 text, and the same text taken as bytes.
      {"MidStr('äbc', 1, 1, 1)", "b"},
      {"MidStr('äbc', 1, 1, 0)", "\xA4"},
      {"LeftStr('äöü', 2, 1)", "äö"},
      {"RightStr('äöü', 1, 1)", "ü"},
      {"UnleftStr('äöü', 1, 1)", "äö"},
      {"UnrightStr('äöü', 1, 1)", "öü"},
      {"UnmidStr('äöü', 1, 1, 1)", "äü"},
      {"InsertStr('äöü', 'x', 1, false, 1)", "äxöü"},
      {"InsertStr('äöü', 'xy', 1, true, 1)", "äxy"},
      {"ReverseStr('aä€b', 1)", "b€äa"},
      {"ReverseStr('ä', 0)", "\xA4\xC3"},
  });
}

// An empty search text matches nothing in any of these commands: FindStr gives -1, CountStr,
// StartsWith and EndsWith give 0, and ReplaceStr returns its input. A start position behind the
// end is no error either, it just finds nothing.
TEST_F(StringLibrary, SearchingWithAndWithoutCase)
{
  // Matches do not overlap and replaced text is not searched again: aaaa holds aa twice, and a to
  // aa turns aaa into six letters, not an endless run. Start and result count in the units of the
  // mode. In äöüü start 3 is the last ü as characters, so one is replaced. As bytes it lies inside
  // ö, before both ü at 4 and 6, so both are.
  expect_outputs({
      {"FindStr('Hello', 'L', false)", "2"},
      {"FindStr('Hello', 'L')", "-1"},
      {"FindStr('', 'a')", "-1"},
      {"FindStr('abc', '')", "-1"},
      {"FindStr('abcabc', 'c', true, 3)", "5"},
      {"FindStr('abcabc', 'bc', true, 2)", "4"},
      {"FindStr('abc', 'a', true, 3)", "-1"},
      {"FindStr('ääx', 'x', true, 0, 1)", "2"},
      {"FindStr('ääx', 'x', true, 0, 0)", "4"},
      {"FindStr('xäyÄ', 'Ä', false, 0, 1)", "1"},
      {"FindStr('xäyÄ', 'Ä', true, 0, 1)", "3"},
      // Bytes lower-case through the ISO 8859-1 table: 0x84 and 0xA4 differ.
      {"FindStr('xäyÄ', 'Ä', false, 0, 0)", "4"},
      {"CountStr('aaaa', 'aa')", "2"},
      {"CountStr('abcabc', 'BC', false)", "2"},
      {"CountStr('abcabc', 'bc', true, 2)", "1"},
      {"CountStr('', 'a')", "0"},
      {"CountStr('abc', '')", "0"},
      {"CountStr('abc', 'a', true, 5)", "0"},
      {"CountStr('äÄä', 'ä', false, 1, 1)", "2"},
      {"ReplaceStr('aaaa', 'aa', 'b')", "bb"},
      {"ReplaceStr('aaa', 'a', 'aa')", "aaaaaa"},
      {"ReplaceStr('Hello', 'L', '_', false)", "He__o"},
      {"ReplaceStr('abcabc', 'b', 'X', true, 2)", "abcaXc"},
      {"ReplaceStr('abc', '', 'X')", "abc"},
      {"ReplaceStr('abc', 'b', 'X', true, 10)", "abc"},
      {"ReplaceStr('äxÄ', 'ä', '-', false, 0, 1)", "-x-"},
      {"ReplaceStr('äöüü', 'ü', 'u', true, 3, 1)", "äöüu"},
      {"ReplaceStr('äöüü', 'ü', 'u', true, 3, 0)", "äöuu"},
      {"StartsWith('Hello', 'He')", "1"},
      {"StartsWith('Hello', 'he')", "0"},
      {"StartsWith('Hello', 'he', false)", "1"},
      {"StartsWith('He', 'Hello')", "0"},
      {"StartsWith('Hello', '')", "0"},
      {"StartsWith('Äpfel', 'äp', false, 1)", "1"},
      {"StartsWith('Äpfel', 'äp', false, 0)", "0"},
      {"EndsWith('Hello.TXT', '.txt', false, 1)", "1"},
      {"EndsWith('Hello.TXT', '.txt', false, 0)", "1"},
      {"EndsWith('Hello.TXT', '.txt')", "0"},
      {"EndsWith('lo', 'Hello')", "0"},
      {"EndsWith('abc', '')", "0"},
      {"EndsWith('xÖ', 'ö', false, 1)", "1"},
      {"EndsWith('xÖ', 'ö', false, 0)", "0"},
      {"CompareStr('a', 'b')", "-1"},
      {"CompareStr('b', 'a')", "1"},
      {"CompareStr('abc', 'abc')", "0"},
      {"CompareStr('abc', 'ABC', false)", "0"},
  });
}

// Asc of an empty string is 0, but any other position at or behind the end is an error, and
// ByteAsc rejects the empty string too. ValidateStr returns a flag and the byte offset of the
// first bad sequence, or -1 for valid text: in the surrogate row a takes byte 0 and ä bytes 1 and
// 2, hence 3.
TEST_F(StringLibrary, CodesAndOffsets)
{
  // StrToArray ends its table with a 0, and ArrayToStr stops at a 0 or at the first entry that is
  // not a number. In byte mode it keeps the low eight bits, so 328 becomes 72, an H. CharOffset
  // maps a byte inside a character to that character, so byte 1 of äbc gives 0. Ⱥ has two bytes
  // and ⱥ three, so a case change may lengthen the text. The literal before "bc" is split because
  // b and c are hex digits and would join the \x84 escape.
  expect_outputs({
      {"Asc('A')", "65"},
      {"Asc('abc', 2)", "99"},
      {"Asc('')", "0"},
      {"Asc('ä', 0, 1)", "228"},
      {"Asc('ä', 0, 0)", "195"},
      {"Asc('ä', 1, 0)", "164"},
      {"Asc('x€', 1, 1)", "8364"},
      {"Chr(65)", "A"},
      {"Chr(0, 0) .. '|'", "|"},
      {"Chr(228, 1)", "ä"},
      {"Chr(228, 0)", "\xE4"},
      {"Chr(128512, 1)", "😀"},
      {"ByteAsc('ä', 1)", "164"},
      {"ByteAsc('abc')", "97"},
      {"ByteChr(65)", "A"},
      {"ByteChr(0) .. '|'", "|"},
      {"StrToArray('aä', 1)[1], StrToArray('aä', 1)[2]", "228 0"},
      {"StrToArray('aä', 0)[1], StrToArray('aä', 0)[2], StrToArray('aä', 0)[3]", "195 164 0"},
      {"ArrayToStr({72, 105, 0, 33})", "Hi"},
      {"ArrayToStr({228, 8364}, 1)", "ä€"},
      {"ArrayToStr({72, 'x', 105})", "H"},
      {"ArrayToStr({328}, 0)", "H"},
      {"ArrayToStr({}) .. '|'", "|"},
      {"StrLen('äb', 1), StrLen('äb', 0), ByteLen('äb')", "2 3 3"},
      {"StrLen('\\255', 0)", "1"},
      {"ByteOffset('äbc', 1, 1), ByteOffset('äbc', 1, 0)", "2 1"},
      {"CharOffset('äbc', 1, 1), CharOffset('äbc', 2, 1), CharOffset('äbc', 2, 0)", "0 1 2"},
      {"CharWidth('a€', 1, 1), CharWidth('a€', 1, 0), CharWidth('😀', 0, 1), CharWidth('', 0)", "3 1 4 0"},
      {"ValidateStr('abc', 1)", "1 -1"},
      {"ValidateStr('ab\\255', 1)", "0 2"},
      {"ValidateStr('\\192\\128', 1)", "0 0"},            // overlong
      {"ValidateStr('aä\\237\\160\\128', 1)", "0 3"},     // a surrogate
      {"ValidateStr('\\244\\144\\128\\128', 1)", "0 0"},  // above U+10FFFF
      {"ValidateStr('x\\226\\130', 1)", "0 1"},           // cut short
      {"ValidateStr('\\240\\159\\152\\128', 1)", "1 -1"},
      {"ValidateStr('\\255', 0)", "1 -1"},
      {"ConvertStr('ä', 1, 0)", "\xE4"},
      {"ConvertStr('\\228', 0, 1)", "ä"},
      {"ConvertStr('x', 1, 1)", "x"},
      {"ConvertStr('a€', 1, 0)", "a?"},
      {"ByteLen(ConvertStr('a\\0b\\228', 0, 1)), Asc(ConvertStr('a\\0b', 0, 1), 1)", "5 0"},
      {"ByteLen(ConvertStr(RepeatStr('\\228', 3000), 0, 1))", "6000"},
      {"ConvertStr(ConvertStr(RepeatStr('ä€', 700), 1, 0), 0, 1) == RepeatStr('ä?', 700)", "1"},
      {"LowerStr('ÄBC', 1), UpperStr('straße', 1)", "äbc STRAßE"},
      {"UpperStr('ⱥ', 1), LowerStr('Ⱥ', 1)", "Ⱥ ⱥ"},
      {"UpperStr('äbc', 0)", "äBC"},
      {"LowerStr('ÄBC', 0)", "\xE3\x84" "bc"},
      {"UpperStr('\\254', 0) == '\\254', LowerStr('\\222', 0) == '\\222'", "1 1"},
      {"ByteLen(UpperStr('a\\0b')), Asc(UpperStr('a\\0b'), 2)", "3 66"},
  });
}

// The second argument is a position counted from 0, the third the encoding. The two modes classify
// by different tables, so the same character may get different answers, and one must not be used
// to predict the other.
TEST_F(StringLibrary, CharacterClassesInBothModes)
{
  // Doubled backslashes leave the decimal escapes to the script, which can so build single bytes
  // that are not UTF-8. The no-break space is \194\160 in UTF-8 and counts as space there, while
  // its ISO 8859-1 byte \160 does not. In the same way byte 161 is graphic but not punctuation,
  // although ¡ is punctuation as a character. Byte 217 is only the first half of the Arabic digit
  // and so no digit.
  expect_outputs({
      {"IsDigit('a5', 1), IsDigit('a5', 0)", "1 0"},
      {"IsDigit('٣', 0, 1), IsDigit('\\217', 0, 0)", "1 0"},
      {"IsAlpha('ä', 0, 1), IsAlpha('\\228', 0, 0), IsAlpha('\\247', 0, 0)", "1 1 0"},
      {"IsUpper('Ä', 0, 1), IsUpper('\\196', 0, 0), IsUpper('ä', 0, 1)", "1 1 0"},
      {"IsLower('ä', 0, 1), IsLower('\\223', 0, 0), IsLower('A')", "1 1 0"},
      {"IsPunct('!'), IsPunct('¡', 0, 1), IsPunct('\\161', 0, 0)", "1 1 0"},
      {"IsSpace(' '), IsSpace('\\194\\160', 0, 1), IsSpace('\\160', 0, 0)", "1 1 0"},
      {"IsXDigit('f'), IsXDigit('g'), IsXDigit('Ｆ', 0, 1)", "1 0 1"},
      {"IsCntrl('\\127'), IsCntrl('\\128', 0, 0), IsCntrl('\\194\\128', 0, 1)", "1 0 1"},
      {"IsGraph(' '), IsGraph('\\161', 0, 0), IsGraph('x')", "0 1 1"},
      {"IsPrint(' '), IsPrint('\\10'), IsPrint('\\161', 0, 0)", "1 0 1"},
      {"IsAlNum('_'), IsAlNum('7'), IsAlNum('²', 0, 1), IsAlNum('\\178', 0, 0)", "0 1 1 0"},
  });
}

// Val reads the longest number at the start and also returns how many characters it used, 0 0 if
// there is none. ToNumber wants the whole text to be a number, spaces around it aside: 102 in base
// 2 gives 0, not the 2 that its leading digits would make.
TEST_F(StringLibrary, NumbersAndTheirText)
{
  // Lua keeps only the first result of a call that is not last in a list, so Val('$'), Val('0x')
  // prints three values, not four. An unfinished exponent is left unread: 1e uses one character.
  // Hexadecimal and binary input stops at 4294967295, whereas HexStr wraps: 4294967300 is 2^32 + 4
  // and prints $4, and -255.9 is first cut to -255. A double cannot hold 2^64 - 1, so the pointer
  // made from -1 compares equal to 2^64.
  expect_outputs({
      {"Val('$ff')", "255 3"},
      {"Val('12abc')", "12 2"},
      {"Val('abc')", "0 0"},
      {"Val('-$ff')", "-255 4"},
      {"Val('$-10')", "-16 4"},
      {"Val('%101')", "5 4"},
      {"Val('0x1F')", "31 4"},
      {"Val('-.5')", "-0.5 3"},
      {"Val('1.5e3x')", "1500 5"},
      {"Val('1e')", "1 1"},
      {"Val('12.')", "12 3"},
      {"Val('$'), Val('0x')", "0 0 0"},
      {"Val(' 5')", "0 0"},
      {"Val('$123456789')", "4294967295 10"},
      {"Val('%111111111111111111111111111111111')", "4294967295 34"},
      {"Val('0.1') == 0.1, Val('3.14159265358979') == 3.14159265358979", "1 1"},
      {"Val('1e400')", "inf 5"},
      {"ToNumber('ff', 16), ToNumber('12 ', 10), ToNumber('zz')", "255 12 0"},
      {"ToNumber('zz', 36), ToNumber('101', 2), ToNumber('102', 2)", "1295 5 0"},
      {"ToNumber(' 7 ', 8), ToNumber('', 16), ToNumber('0x1f', 16)", "7 0 31"},
      {"ToNumber('ffffffffff', 16), ToNumber('-1', 16)", "4294967295 4294967295"},
      {"ToNumber(3.5), ToNumber('$ff'), ToNumber({})", "3.5 255 0"},
      {"ToNumber(ToUserData(4096)), ToNumber(ToUserData(-1)) == 2 ^ 64", "4096 1"},
      {"ToNumber(ToUserData(2 ^ 63)) == 2 ^ 63", "1"},
      {"ToString(nil), ToString(12), ToString('x')", "Nil 12 x"},
      {"LeftStr(ToString({}), 7), LeftStr(ToString(DebugPrint), 10)", "Table:  Function: "},
      {"ToString(ToUserData(255))", "UserData: 0xff"},
      {"StrStr(3.14159), StrStr(2), StrStr(3.14159, 0), StrStr(3.5, 4)", "3.14 2 3 3.5"},
      {"StrStr(3.14159, -1), StrStr(-2.675, 1), StrStr(0.000012345, 3)", "3. -2.6 1.234"},
      {"HexStr(255), HexStr(-1), HexStr(4294967296), HexStr(0)", "$FF $FFFFFFFF $0 $0"},
      {"HexStr(4294967295), HexStr(4294967300), HexStr(255.9), HexStr(-255.9)", "$FFFFFFFF $4 $FF $FFFFFF01"},
      {"BinStr(5)", "00000000000000000000000000000101"},
      {"BinStr(5, 7), BinStr(-1, 6), BinStr(256, 7)", "00000101 1111111111111111 00000000"},
      {"BinStr(5, 2) .. '|'", "|"},
      {"PadNum(7, 3), PadNum(1234, 2), PadNum(0, 1)", "007 1234 0"},
  });
}

// SplitStr returns the table and the number of parts, and an empty text still has one empty part.
// With true a run of separators counts as one: ',,a,,' gives an empty part on either side of a,
// three in all, where single separators would give five.
TEST_F(StringLibrary, SplittingTrimmingAndDigests)
{
  // The Lua helper goes in as second argument because the rows call parts, which takes both
  // results of SplitStr. TrimStr trims the start for 0 and the end for 1. The Base64 row checks
  // that long output has no line breaks: 100 bytes make 34 groups of four characters, 136.
  expect_outputs(
      {
          {"parts(SplitStr('a,,b', ','))", "[a][][b]3"},
          {"parts(SplitStr('a,,b', ',', true))", "[a][b]2"},
          {"parts(SplitStr('', ','))", "[]1"},
          {"parts(SplitStr(',a,', ','))", "[][a][]3"},
          {"parts(SplitStr(',,a,,', ',', true))", "[][a][]3"},
          {"parts(SplitStr('ä b', ' '))", "[ä][b]2"},
          {"TrimStr('xxabcxx', 'x', 0), TrimStr('xxabcxx', 'x', 1)", "abcxx xxabc"},
          {"TrimStr('ääbä', 'ä', 0, 1), TrimStr('ää', 'ä', 1, 1) .. '|'", "bä |"},
          {"StripStr(' \\t a b \\r\\n'), StripStr('   ') .. '|'", "a b |"},
          {"EmptyStr(''), EmptyStr(' \\t\\n'), EmptyStr(' a ')", "1 1 0"},
          // RFC 1321's and the CRC family's own check values.
          {"MD5Str('abc')", "900150983cd24fb0d6963f7d28e17f72"},
          {"MD5Str('message digest')", "f96b697d7cb7938d525a2f31aaf161d0"},
          {"CRC32Str('123456789')", "3421780262"},
          {"Base64Str('hello', 0), Base64Str('aGVsbG8=', 1)", "aGVsbG8= hello"},
          {"Base64Str('\\0\\1\\2\\255', 0)", "AAEC/w=="},
          {"ByteLen(Base64Str(RepeatStr('x', 100), 0)), FindStr(Base64Str(RepeatStr('x', 100), 0), '\\n')",
           "136 -1"},
          {"Base64Str('', 0) .. '|'", "|"},
      },
      kParts);
}

// Without an encoding argument the run's text mode decides.
TEST_F(StringLibrary, DefaultEncodingFollowsTheTextMode)
{
  // In the default text mode ä is one character, so the length is 2 and x stands at 1.
  expect_outputs({{"StrLen('äb'), FindStr('äx', 'x')", "2 1"}});
  // With the option ä counts as its two bytes, which moves both results up by one. The middle
  // argument is the place where a row's Lua helpers go.
  expect_outputs({{"StrLen('äb'), FindStr('äx', 'x')", "3 2"}}, "", "-ENCODING iso8859_1");
}

// Many rows sit just outside a limit that the output tests use from within, so a bound moved by
// one shows up here or there.
TEST_F(StringLibrary, UsageErrors)
{
  // Asc and the offset commands need a position before the end: 0 to 2 for abc, so 3 fails. Byte
  // codes end at 255, and 1114112 is one above U+10FFFF. Bases run from 2 to 36. Separators and
  // trim characters must be a single character, which ä is not in byte mode. The last row fails
  // only for its missing padding sign.
  expect_errors({
      {"MidStr('abc', -1)", ERR_WRONGUSAGE},
      {"UnleftStr('abc', -1)", ERR_WRONGUSAGE},
      {"UnrightStr('abc', -1)", ERR_WRONGUSAGE},
      {"UnmidStr('abc', -1, 1)", ERR_WRONGUSAGE},
      {"UnmidStr('abc', 0, -1)", ERR_WRONGUSAGE},
      {"InsertStr('abc', 'x', -1)", ERR_WRONGUSAGE},
      {"RepeatStr('a', -1)", ERR_WRONGUSAGE},
      {"FindStr('abc', 'a', true, -1)", ERR_WRONGUSAGE},
      {"CountStr('abc', 'a', true, -1)", ERR_WRONGUSAGE},
      {"ReplaceStr('abc', 'a', 'b', true, -1)", ERR_WRONGUSAGE},
      {"Asc('abc', 3)", ERR_WRONGUSAGE},
      {"Asc('abc', -1)", ERR_WRONGUSAGE},
      {"Chr(0, 1)", ERR_WRONGUSAGE},
      {"Chr(256, 0)", ERR_WRONGUSAGE},
      {"Chr(1114112, 1)", ERR_WRONGUSAGE},
      {"ByteAsc('', 0)", ERR_WRONGUSAGE},
      {"ByteAsc('abc', 3)", ERR_WRONGUSAGE},
      {"ByteChr(256)", ERR_WRONGUSAGE},
      {"ByteChr(-1)", ERR_WRONGUSAGE},
      {"ArrayToStr({1114112}, 1)", ERR_WRONGUSAGE},
      {"ByteOffset('abc', 3)", ERR_WRONGUSAGE},
      {"CharOffset('abc', 3)", ERR_WRONGUSAGE},
      {"CharOffset('abc', -1)", ERR_WRONGUSAGE},
      {"IsDigit('', 0)", ERR_WRONGUSAGE},
      {"IsAlpha('ab', 2)", ERR_WRONGUSAGE},
      {"ToNumber('1', 1)", ERR_WRONGUSAGE},
      {"ToNumber('1', 37)", ERR_WRONGUSAGE},
      {"PadNum(-1, 3)", ERR_WRONGUSAGE},
      {"PadNum(7, 0)", ERR_WRONGUSAGE},
      {"SplitStr('a,b', ', ')", ERR_WRONGUSAGE},
      {"SplitStr('a', '')", ERR_WRONGUSAGE},
      {"TrimStr('abc', 'xy', 0)", ERR_WRONGUSAGE},
      {"TrimStr('abc', 'ä', 0, 0)", ERR_WRONGUSAGE},
      {"MD5Str('')", ERR_WRONGUSAGE},
      {"CRC32Str('')", ERR_WRONGUSAGE},
      {"ConvertStr('x', 0, 2)", ERR_TEXTCONVERT},
      {"ConvertStr('\\255', 1, 0)", ERR_TEXTCONVERT},
      // Bad text is an error, not a partial result.
      {"Base64Str('a*b=', 1)", ERR_BADBASE64},
      {"Base64Str('aGVsbG8', 1)", ERR_BADBASE64},
  });
}

// Bad UTF-8 is an error only in UTF-8 mode; in byte mode StrLen('\\255', 0) is simply 1.
TEST_F(StringLibrary, ArgumentErrorsNameTheArgument)
{
  // The third value is the argument's index, counted from 1. Rows for a wrong number of arguments
  // have none, since no single argument is at fault.
  expect_errors({
      {"StrLen('\\255', 1)", ERR_INVALIDUTF8ARG, 1},
      {"FindStr('abc', '\\255', true, 0, 1)", ERR_INVALIDUTF8ARG, 2},
      {"ReplaceStr('abc', 'b', '\\255', true, 0, 1)", ERR_INVALIDUTF8ARG, 3},
      {"InsertStr('abc', '\\255', 1, false, 1)", ERR_INVALIDUTF8ARG, 2},
      {"CompareStr('a', 'b\\192', true, 1)", ERR_INVALIDUTF8ARG, 2},
      {"LeftStr({}, 1)", ERR_STREXPECTED, 1},
      {"LeftStr('a', 'x')", ERR_NUMEXPECTED, 2},
      {"ArrayToStr('x')", ERR_TABEXPECTED, 1},
      {"LeftStr('a')", ERR_MISSINGPARAMTR},
      {"LeftStr('a', 1, 1, 1)", ERR_TOOMANYARGS},
      {"StrLen()", ERR_MISSINGPARAMTR},
  });
}

}  // namespace
