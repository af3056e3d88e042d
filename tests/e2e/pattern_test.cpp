// The pattern commands through the real player: indexes and captures of the
// first match, the iterator, replacement by string and by function, every
// pattern error, and the results of Debian's lua5.1 (string.find, gmatch and
// gsub) for the pattern syntax both share.
#include <cstdio>
#include <sstream>

#include "e2e/script_cases.h"

namespace {

using pm_test::ErrorCase;
using pm_test::OutputCase;

// Runs small scripts through the player and compares what they print, or the error they raise,
// with expected values. The table tests hand rows of script text and expected result to
// expect_outputs or expect_errors. The last test instead builds two scripts from kLuaCases, one
// for lua5.1 and one for the player, and compares their output line by line. That only works while
// both scripts print the same lines in the same order. The script helpers in kIterate serve both
// the iterator test and that comparison.
class Patterns : public pm_test::ScriptCases {};

// Joins the captures of every match: "a,1|b,2".
const char* kIterate = R"(
function all(s, p, captures, enc)
  local out, sep = "", ""
  local k = captures
  if k == 0 then k = 1 end
  for a, b, c, d in PatternFindStr(s, p, enc) do
    local caps = {a, b, c, d}
    local m = ""
    for i = 0, k - 1 do
      if i > 0 then m = m .. "," end
      m = m .. caps[i]
    end
    out = out .. sep .. m
    sep = "|"
  end
  return out
end
function count(s, p, enc)
  local n = 0
  for m in PatternFindStr(s, p, enc) do n = n + 1 end
  return n
end
)";

// Start and end count from 0 and the end is inclusive, so 'o w' in 'hello world' gives "4 6". An
// empty match ends one below its start: "0 -1", or "3 2" at the end of 'abc'. Position captures
// count from 1, so '()b()' in 'abc' prints indexes 1 1 but captures 2 3.
TEST_F(Patterns, FirstMatchIndexesAndCaptures)
{
  // The anchor binds to the start of the search, not of the string: '^b' fails in 'abc' from 0 but
  // matches from 1. A '$' is special only as the last character of the pattern, so '$c' finds a
  // literal dollar sign. The row with 32 captures is the largest count accepted; 33 is an error in
  // PatternErrors. Its concatenation keeps only the first returned capture, hence "a|".
  expect_outputs({
      {"PatternFindStrDirect('hello world', 'o w')", "4 6"},
      {"PatternFindStrDirect('abc', 'x')", "-1"},
      {"PatternFindStrDirect('abc', '')", "0 -1"},
      {"PatternFindStrDirect('abc', '', 3)", "3 2"},
      {"PatternFindStrDirect('abcabc', 'b', 2)", "4 4"},
      {"PatternFindStrDirect('abc', '^b')", "-1"},
      {"PatternFindStrDirect('abc', '^b', 1)", "1 1"},
      {"PatternFindStrDirect('abc', 'c$')", "2 2"},
      {"PatternFindStrDirect('abc', 'b$')", "-1"},
      {"PatternFindStrDirect('a$c', '$c')", "1 2"},
      {"PatternFindStrDirect('key=val', '(%w+)=(%w+)')", "0 6 key val"},
      {"PatternFindStrDirect('abc', '()b()')", "1 1 2 3"},
      {"PatternFindStrDirect('f(a(b)c) d', '%b()')", "1 7"},
      {"PatternFindStrDirect('THE (quick) fox', '%f[%a]%a+', 4)", "5 9"},
      {"PatternFindStrDirect('aXbXc', '(X).-%1')", "1 3 X"},
      {"PatternFindStrDirect('hello', 'l-o')", "2 4"},
      {"PatternFindStrDirect('[x]', '[]]')", "2 2"},
      {"PatternFindStrDirect('-', '[a-]')", "0 0"},
      {"PatternFindStrDirect('x5', '[%d]')", "1 1"},
      {"PatternFindStrDirect('ab', '[^a]')", "1 1"},
      {"PatternFindStrDirect('a\\0b', '%z')", "1 1"},
      {"PatternFindStrDirect('ab', '%Z+')", "0 1"},
      {"PatternFindStrDirect('12ab', '%A+')", "0 1"},
      {"PatternFindStrShort('key=val', '(%w+)=(%w+)')", "key val"},
      {"PatternFindStrShort('abc', '()b()')", "2 3"},
      {"PatternFindStrShort('abc', 'b')", "b"},
      {"PatternFindStrShort('abc', 'x')", "-1"},
      {"PatternFindStrShort(RepeatStr('ab', 32), RepeatStr('(a)b', 32)) .. '|'", "a|"},
      // 199 optional items nest 200 match levels, the most the budget allows.
      {"PatternFindStrDirect(RepeatStr('a', 199), RepeatStr('a?', 199))", "0 198"},
      // A back reference to a position capture never matches.
      {"PatternFindStrDirect('aa', '()a%1')", "-1"},
  });
}

// The encoding argument decides the unit of every index: 1 counts UTF-8 characters, 0 counts
// bytes. In 'äöü' the last letter is character 2, but bytes 4 to 5.
TEST_F(Patterns, Utf8CharactersAndClasses)
{
  // Classes depend on the mode too. The first byte of '€' is 226, a letter in ISO 8859-1, so '%a'
  // matches at 0 in byte mode, while in character mode the sign is no letter and 'x' at 1 is
  // found. Bytes 194 160 form one no-break space, which '%s' accepts only as a whole character.
  // 'éa' has no frontier before 'a' because 'é' already counts as a letter.
  expect_outputs({
      {"PatternFindStrDirect('äöü', 'ü', 0, 1)", "2 2"},
      {"PatternFindStrDirect('äöü', 'ü', 0, 0)", "4 5"},
      {"PatternFindStrDirect('xäy', 'ä.', 0, 1)", "1 2"},
      {"PatternFindStrDirect('xäy', 'ä.', 0, 0)", "1 3"},
      {"PatternFindStrDirect('äöü', 'ö', 1, 1)", "1 1"},
      {"PatternFindStrShort('äbc', '()b', 0, 1), PatternFindStrShort('äbc', '()b', 0, 0)", "2 3"},
      {"PatternFindStrShort('aéz', '[à-ü]', 0, 1)", "é"},
      {"PatternFindStrShort('x€y', '[^%w]', 0, 1)", "€"},
      {"PatternFindStrDirect('€x', '%a', 0, 1)", "1 1"},
      {"PatternFindStrDirect('€x', '%a', 0, 0)", "0 0"},
      {"PatternFindStrDirect('a\\194\\160b', '%s', 0, 1)", "1 1"},
      {"PatternFindStrDirect('a\\194\\160b', '%s', 0, 0)", "-1"},
      {"PatternFindStrShort('xÄÖy', '%u+', 0, 1)", "ÄÖ"},
      {"PatternFindStrShort('(ä(ö)ü)x', '%b()', 0, 1)", "(ä(ö)ü)"},
      {"PatternFindStrShort('«ä»', '%b«»', 0, 1)", "«ä»"},
      {"PatternFindStrDirect('ääb', 'ä*b', 0, 1)", "0 2"},
      {"PatternFindStrDirect('ääb', 'ä-b', 0, 1)", "0 2"},
      {"PatternFindStrDirect('ääb', '.+', 0, 1)", "0 2"},
      {"PatternFindStrDirect('éa', '%f[%a]a', 0, 1)", "-1"},
      {"PatternFindStrDirect('1a', '%f[%a]a', 0, 1)", "1 1"},
  });
}

// An empty match is possible before every unit and at the end, so 'x*' matches 4 times in 'abc';
// 'äb' gives 3 in characters and 4 in bytes. A pattern without captures yields the whole match,
// which is why the helper raises a capture count of 0 to 1.
TEST_F(Patterns, Iterator)
{
  // In the iterator '^' is an ordinary character and not an anchor: it is found twice in 'a^b^',
  // and '^a' finds nothing in 'ab'.
  expect_outputs(
      {
          {"count('abc', 'x*', 0)", "4"},
          {"count('äb', 'x*', 1), count('äb', 'x*', 0)", "3 4"},
          {"all('THE (quick) fox', '%f[%w]%w+', 0)", "THE|quick|fox"},
          {"all('a=1, b=2', '(%w+)=(%w+)', 2)", "a,1|b,2"},
          {"all('abc', '()', 1)", "1|2|3|4"},
          {"all('äöü', '.', 0, 1)", "ä|ö|ü"},
          {"count('äöü', '.', 0)", "6"},
          {"all('äöü', '()ö', 1, 1)", "2"},
          {"all('a^b^', '^', 0), count('ab', '^a', 0)", "^|^ 0"},
          {"all('abab', 'ab*', 0)", "ab|ab"},
          {"all('', 'x*', 0) .. '|'", "|"},
      },
      kIterate);
  // Past its last match the iterator returns nothing, also on later calls.
  expect_outputs({{"a, b, c", "a Nil Nil"}},
                 "local f = PatternFindStr('a', 'a')\nlocal a = f()\nlocal b = f()\nlocal c = f()\n");
}

// The command returns the new string and the number of matches handled. A match kept because the
// function returned a false value still counts, so the row that changes only 'b' reports 3. A
// limit of 0 or below replaces nothing.
TEST_F(Patterns, Replacement)
{
  // In the replacement '%0' is the whole match, and '%1' means the same when the pattern has no
  // captures. The encoding is the fifth argument, so rows that set it must pass a limit first; 10
  // is more than they need. The parentheses around the byte mode call drop the count, and the
  // comparison then prints "1" for true.
  expect_outputs({
      {"PatternReplaceStr('hello', 'l', 'L')", "heLLo 2"},
      {"PatternReplaceStr('hello', 'l', 'L', 1)", "heLlo 1"},
      {"PatternReplaceStr('abc', '%w', '%0%0')", "aabbcc 3"},
      {"PatternReplaceStr('abc', '', '-')", "-a-b-c- 4"},
      {"PatternReplaceStr('hello world', '(%w+)', '<%1>')", "<hello> <world> 2"},
      {"PatternReplaceStr('abc', '%w', '%1')", "abc 3"},
      {"PatternReplaceStr('abc', '()', '%1')", "1a2b3c4 4"},
      {"PatternReplaceStr('x', 'x', '%%')", "% 1"},
      {"PatternReplaceStr('abc', 'b', 'x', 0)", "abc 0"},
      {"PatternReplaceStr('abc', 'b', 'x', -1)", "abc 0"},
      {"PatternReplaceStr('aaa', '^a', 'b')", "baa 1"},
      {"PatternReplaceStr('a1', '%d', 7)", "a7 1"},
      {"PatternReplaceStr('hello world', '%w+', UpperStr)", "HELLO WORLD 2"},
      {"PatternReplaceStr('abc', '%w', function(c) if c == 'b' then return 'B' end end)", "aBc 3"},
      // Every false value keeps the match: nil, 0 and "".
      {"PatternReplaceStr('abc', '%w', function(c) return 0 end)", "abc 3"},
      {"PatternReplaceStr('abc', '%w', function(c) return '' end)", "abc 3"},
      {"PatternReplaceStr('a b', '%w', function(c) return 7 end)", "7 7 2"},
      {"PatternReplaceStr('k=v', '(%w)=(%w)', function(k, v) return v .. '=' .. k end)", "v=k 1"},
      {"PatternReplaceStr('äöü', '.', '[%0]', 10, 1)", "[ä][ö][ü] 3"},
      {"PatternReplaceStr('äb', '', '-', 10, 1)", "-ä-b- 3"},
      {"(PatternReplaceStr('äöü', '.', '[%0]', 10, 0)) == '[\\195][\\164][\\195][\\182][\\195][\\188]'", "1"},
      {"PatternReplaceStr(RepeatStr('ab', 2000), 'b', '')  == RepeatStr('a', 2000)", "1"},
  });
}

// The capture and nesting limits are tested from both sides: 199 optional items succeed in
// FirstMatchIndexesAndCaptures, 200 fail here. Change both places together if a limit moves.
TEST_F(Patterns, PatternErrors)
{
  // A back reference needs a capture that exists and is already closed: '(a)%2' names a missing
  // one, and '(a%1)' names one that is still open. The search, replacement and iterator commands
  // all have to report the nesting error.
  expect_errors({
      {"PatternFindStrDirect(RepeatStr('a', 33), RepeatStr('(a)', 33))", ERR_TOOMANYCAPTURES},
      {"PatternFindStrDirect('a', '[a')", ERR_MALFORMPAT2},
      {"PatternFindStrDirect('a', '[]')", ERR_MALFORMPAT2},
      {"PatternFindStrDirect('a', '%')", ERR_MALFORMPAT1},
      {"PatternFindStrDirect('a', '%b(')", ERR_UNBALANCEDPAT},
      {"PatternFindStrDirect('a', '%b')", ERR_UNBALANCEDPAT},
      {"PatternFindStrDirect('a', '%f')", ERR_MISSINGOPBRACK},
      {"PatternFindStrDirect('a', '%fx')", ERR_MISSINGOPBRACK},
      {"PatternFindStrDirect('a', 'a)')", ERR_INVPATCAP},
      {"PatternFindStrDirect('aa', '(a)%2')", ERR_INVCAPIDX},
      {"PatternFindStrDirect('a', '%1')", ERR_INVCAPIDX},
      {"PatternFindStrDirect('aa', '(a%1)')", ERR_INVCAPIDX},
      {"PatternFindStrDirect('a', '%0')", ERR_INVCAPIDX},
      {"PatternFindStrShort('ab', '(a')", ERR_UNFINISHEDCAPTURE},
      {"PatternFindStrDirect('ab', '(a')", ERR_UNFINISHEDCAPTURE},
      {"PatternFindStrDirect(RepeatStr('a', 250), RepeatStr('a?', 250))", ERR_COMPLEXPATTERN},
      {"PatternFindStrDirect(RepeatStr('a', 200), RepeatStr('a?', 200))", ERR_COMPLEXPATTERN},
      {"PatternReplaceStr(RepeatStr('a', 250), RepeatStr('a?', 250), '')", ERR_COMPLEXPATTERN},
      {"for m in PatternFindStr(RepeatStr('a', 250), RepeatStr('a?', 250)) do end", ERR_COMPLEXPATTERN},
      {"PatternReplaceStr('a', 'a', '100%')", ERR_ESCREPLACE},
      {"PatternReplaceStr('a', 'a', '%x')", ERR_ESCREPLACE},
      {"PatternReplaceStr('a', '(a)', '%2')", ERR_INVCAPIDX},
      {"PatternReplaceStr('a', 'a', function(c) return {} end)", ERR_INVREPLACE},
      // An error inside the replacement function ends the command with it.
      {"PatternReplaceStr('a', 'a', function(c) return MidStr(c, -1) end)", ERR_WRONGUSAGE},
  });
}

// The start may equal the length, which permits an empty match at the end, but not exceed it: 3 is
// valid for 'abc', 4 is not. The limit follows the encoding, so 3 is too large for the two
// characters of 'äb', although it has three bytes.
TEST_F(Patterns, ArgumentErrors)
{
  // The number after an error code is the position of the offending argument: 1 for the subject, 2
  // for the pattern, 3 for the replacement. Byte 255 can never occur in UTF-8.
  expect_errors({
      {"PatternReplaceStr('a', 'a', {})", ERR_WRONGUSAGE},
      {"PatternFindStrDirect('abc', 'a', -1)", ERR_WRONGUSAGE},
      {"PatternFindStrDirect('abc', 'a', 4)", ERR_WRONGUSAGE},
      {"PatternFindStrShort('äb', 'a', 3, 1)", ERR_WRONGUSAGE},
      {"PatternFindStr('\\255', 'a', 1)", ERR_INVALIDUTF8ARG, 1},
      {"PatternFindStrDirect('a', 'a\\255', 0, 1)", ERR_INVALIDUTF8ARG, 2},
      {"PatternReplaceStr('a', 'a', '\\255', 10, 1)", ERR_INVALIDUTF8ARG, 3},
      {"PatternFindStr({}, 'a')", ERR_STREXPECTED, 1},
  });
}

// ---- Against lua5.1 ----------------------------------------------------------

struct LuaCase {
  // These are built from C literals, so a zero byte would cut the string short. A hex escape also
  // swallows any hex digits that follow it, hence the split literal in "a\xFF" "b9".
  std::string subject, pattern, replacement;
  // At most 4, because the helpers in both languages receive only a, b, c and d from the iterator.
  int captures;  // the pattern's captures
  // Used by the find line alone; the gmatch and gsub lines start at the beginning of the subject.
  int init = 0;  // where the search starts (from 0)
};

// Subjects with bytes above 127 use only the classes that are ASCII in both
// (byte mode takes letters from the ISO 8859-1 tables, lua5.1 from the C locale).
const LuaCase kLuaCases[] = {
    {"hello world", "o w", "_", 0},
    {"hello world", "(%w+) (%w+)", "%2 %1", 2},
    {"key=val; k2=v2", "(%w+)=(%w+)", "%1:%2", 2},
    {"THE (quick) fox", "%f[%a]%a+", "<%0>", 0},
    {"f(a(b)c) d (e)", "%b()", "[]", 0},
    {"aaa", "a-", "x", 0},
    {"aaa", "a*", "x", 0},
    {"abc", "", "-", 0},
    {"abc", "x*", "-", 0},
    {"  trim me  ", "^%s*(.-)%s*$", "%1", 1},
    {"a,b,,c", "[^,]*", "<%0>", 0},
    {"2024-01-15", "(%d+)-(%d+)-(%d+)", "%3/%2/%1", 3},
    {"abcabc", "()b()", "%1%2", 2},
    {"aXbXc", "(X).-%1", "#", 1},
    {"[x]", "[]]", "!", 0},
    {"a-b_c", "[a-]", "+", 0},
    {"x^y^", "^", "!", 0},
    {"hello", "l+", "L", 0},
    {"hello", "l?l", "L", 0},
    {"one two  three", "%s+", " ", 0},
    {"CamelCaseWord", "%u%l*", "_%0", 0},
    {"0x1F 077 12", "%x+", "#", 0},
    {"tab\there\x0B", "%c", "^", 0},
    {"punct!?.,", "%p", "", 0},
    {"a.b.c", "%.", "/", 0},
    {"abc", "[%a%d]", ".", 0},
    {"12ab34", "%D+", "-", 0},
    {"end$", "d%$", "D", 0},
    {"x$y", "$y", "Y", 0},
    {"abc", "c$", "C", 0},
    {"aaa", "^a", "b", 0},
    {"the cat sat", "%f[%w]%w", "W", 0},
    {"THE END", "%f[%W]", "|", 0},
    {"((a))", "%b()", "x", 0},
    {"abab", "(ab)%1", "=", 1},
    {"a1b2c3", "%a(%d)", "%1", 1},
    {"hello", ".-l", "_", 0},
    {"mississippi", "s+i", "$", 0},
    {"mississippi", "(ss)(i)", "%2%1", 2},
    {"abc", "b*", "-", 0},
    {"a(b)c", "%((%w)%)", "%1", 1},
    {"x = 1 + 22", "%s*([%+%-%*/=])%s*", "%1", 1},
    {"AbCd", "[A-Z][a-z]", "%0.", 0},
    {"abcabc", "b", "B", 0, 2},
    {"abcabc", "^c", "C", 0, 2},
    {"hello world", "o", "0", 0, 5},
    {"caf\xE9 na\xEFve", "[\xC8-\xFF]", "?", 0},
    {"\xC8\xC9 x", ".", ".", 0},
    {"a\xFF" "b9", "%d*", "#", 0},
    {"\xB4 \xB5\t", "%s", "_", 0},
    {"x\x80\x81y", "[^x]+", "#", 0},
    {"\xF0\x9F\x98\x80!", ".-!", "?", 0},
    {"\x80-\x90 \xA0", "[\x80-\x90]+", "<%0>", 0},
    {"\x01\x1F\x7F\x80", "%c+", "C", 0},
    {"\xA1!\xBF?", "%p", "P", 0},
};

// A string literal both languages read the same way.
std::string literal(const std::string& s)
{
  std::string out = "\"";
  // The unsigned type keeps bytes above 127 positive: 0xE9 becomes 233, where a signed char would
  // print as -23 and break the escape.
  for (unsigned char c : s) {
    if (c >= 32 && c < 127 && c != '"' && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char esc[8];
      // Three digits are always written so that a digit following in the text cannot join the
      // escape: a tab before '5' becomes \0095, not \95.
      std::snprintf(esc, sizeof esc, "\\%03d", c);
      out += esc;
    }
  }
  return out + "\"";
}

TEST_F(Patterns, AgreesWithLua51OnTheSharedSyntax)
{
  if (run("command -v lua5.1").status != 0) GTEST_SKIP() << "lua5.1 is not installed";
  // Lua counts from 1, so find adds 1 to the start and subtracts 1 from both returned indexes.
  // Position captures stay as they are, since both languages count those from 1.
  std::string lua = R"(
local function find(s, p, init)
  local r = {string.find(s, p, init + 1)}
  if r[1] == nil then return "-1" end
  r[1], r[2] = r[1] - 1, r[2] - 1
  local t = {}
  for i = 1, #r do t[i] = tostring(r[i]) end
  return table.concat(t, " ")
end
local function all(s, p, n)
  local out = {}
  for a, b, c, d in string.gmatch(s, p) do
    local caps, t = {a, b, c, d}, {}
    for i = 1, math.max(n, 1) do t[i] = tostring(caps[i]) end
    out[#out + 1] = table.concat(t, ",")
  end
  return table.concat(out, "|")
end
local function sub(s, p, r)
  local x, n = string.gsub(s, p, r)
  return x .. " " .. n
end
)";
  std::string ours = kIterate;
  // Byte mode matches how lua5.1 reads strings. The limit of length plus one cannot cut off a
  // replacement, as there is at most one match per byte and an empty one at the end: 'abc' with an
  // empty pattern gives 4.
  ours += R"(
function sub(s, p, r)
  local x, n = PatternReplaceStr(s, p, r, ByteLen(s) + 1, 0)
  return x .. " " .. n
end
)";
  // Each case adds three prints to both scripts, in the order find, gmatch, gsub, which the
  // comparison loop below relies on.
  for (const LuaCase& c : kLuaCases) {
    std::string s = literal(c.subject), p = literal(c.pattern), r = literal(c.replacement);
    std::string n = std::to_string(c.captures), init = std::to_string(c.init);
    lua += "print(find(" + s + ", " + p + ", " + init + "))\n";
    lua += "print(all(" + s + ", " + p + ", " + n + "))\n";
    lua += "print(sub(" + s + ", " + p + ", " + r + "))\n";
    ours += "DebugPrint(PatternFindStrDirect(" + s + ", " + p + ", " + init + ", 0))\n";
    ours += "DebugPrint(all(" + s + ", " + p + ", " + n + ", 0))\n";
    ours += "DebugPrint(sub(" + s + ", " + p + ", " + r + "))\n";
  }
  pm_test::spit(dir_ / "reference.lua", lua);
  pm_test::RunResult expected = run("lua5.1 reference.lua");
  // Stops here if the reference script fails, since a syntax error in one case would leave no
  // output to compare for the others.
  ASSERT_EQ(expected.status, 0) << expected.err;
  pm_test::RunResult got = run_tl(ours);
  ASSERT_EQ(got.status, 0) << got.out << got.err;
  // Results are matched purely by line number, so a case whose output contains a newline would
  // shift all the lines after it.
  std::istringstream want(expected.out), have(got.out);
  std::string a, b;
  for (const LuaCase& c : kLuaCases)
    for (const char* what : {"find", "gmatch", "gsub"}) {
      std::getline(want, a);
      // A failed read can leave b empty or still holding an earlier line, which might equal the
      // expected one; the marker makes missing output show up as a mismatch.
      if (!std::getline(have, b)) b = "<no line>";
      EXPECT_EQ(b, a) << what << " of " << literal(c.pattern) << " in " << literal(c.subject);
    }
}

}  // namespace
