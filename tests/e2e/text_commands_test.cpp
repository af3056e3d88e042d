// The text library's style, measure, cursor, tab and encoding commands
// through the real player, headless: what they answer and the errors of
// their arguments and of the inline tags. Outline fonts are measured
// against the numpy model over FreeType's Python binding
// (tests/text/text_reference.py).
#include <sstream>

#include "e2e/script_cases.h"

namespace {

using pm_test::ErrorCase;
using pm_test::OutputCase;

// Helpers of the applets: constants, display attributes, a TextExtent as
// one line, and measures taken in a style that is dropped again.
const char* kPrelude = R"(
function C(n) return GetConstant('#' .. n) end
function A(n) return GetAttribute(C('DISPLAY'), 0, C('ATTR' .. n)) end
function ext(t, e)
  local x = TextExtent(t, e)
  return x.minx .. ' ' .. x.maxx .. ' ' .. x.miny .. ' ' .. x.maxy .. ' ' .. x.width .. ' ' .. x.height
end
function styled(flags, t)
  SetFontStyle(C('NORMAL'))
  SetFontStyle(flags)
  local r = ext(t)
  SetFontStyle(C('NORMAL'))
  return r
end
-- SetFontStyle(style, ...) with the arguments given.
function set_style(style, ...)
  if arg.n == 1 then SetFontStyle(style, arg[0])
  elseif arg.n == 2 then SetFontStyle(style, arg[0], arg[1])
  else SetFontStyle(style, arg[0], arg[1], arg[2]) end
end
function shadow_of(...)
  SetFontStyle(C('NORMAL'))
  set_style(C('SHADOW'), arg[0], arg[1], arg[2])
  local f, t = GetFontStyle()
  return f .. ' ' .. t.shadowcolor .. ' ' .. t.shadowsize .. ' ' .. t.shadowdir
end
function edge_of(...)
  SetFontStyle(C('NORMAL'))
  if arg.n == 1 then set_style(C('EDGE'), arg[0])
  elseif arg.n == 2 then set_style(C('EDGE'), arg[0], arg[1])
  else set_style(C('EDGE'), arg[0], arg[1], arg[2]) end
  local f, t = GetFontStyle()
  return f .. ' ' .. t.bordercolor .. ' ' .. t.bordersize
end
function styles(a, b)
  SetFontStyle(C('NORMAL'))
  SetFontStyle(a)
  SetFontStyle(b)
  return GetFontStyle()
end
function both()
  SetFontStyle(C('NORMAL'))
  SetFontStyle(C('SHADOW'), 0x102030, 7, 1)
  SetFontStyle(C('EDGE'), 0x405060, 5)
  local f, t = GetFontStyle()
  return f .. ' ' .. t.shadowcolor .. ' ' .. t.shadowsize .. ' ' .. t.shadowdir .. ' ' .. t.bordercolor .. ' ' .. t.bordersize
end
function cursor() return A('CURSORX') .. ' ' .. A('CURSORY') end
function margins(l, r) SetMargins(l, r) return A('MARGINLEFT') .. ' ' .. A('MARGINRIGHT') .. ' ' .. cursor() end
function located(l, r, x, y) SetMargins(l, r) Locate(x, y) return cursor() end
function printed(l, r, text, n) SetMargins(l, r) for i = 1, n do Print(text) end return cursor() end
function nprinted(l, r, n) SetMargins(l, r) for i = 1, n do NPrint('a') end return cursor() end
function tabs(text, ...)
  ResetTabs()
  ExitOnError(0)
  for i = 0, arg.n - 1 do AddTab(arg[i]) end
  local e = GetLastError()
  ExitOnError(1)
  SetMargins(0, 639)
  Print(text)
  return e .. ' ' .. cursor()
end
function tab_run(n)
  local t = ''
  for i = 1, n do t = t .. '\t' end
  return t
end
function one_call(text)
  ResetTabs()
  ExitOnError(0)
  AddTab(50, -1, 20)
  local e = GetLastError()
  ExitOnError(1)
  SetMargins(0, 639)
  Print(text)
  return e .. ' ' .. cursor()
end
function thirty_three(n)
  ResetTabs()
  ExitOnError(0)
  for i = 1, 33 do AddTab(i * 10) end
  local e = GetLastError()
  ExitOnError(1)
  SetMargins(0, 639)
  Print(tab_run(n))
  return e .. ' ' .. cursor()
end
function encodings(a, ...)
  if arg.n > 0 then SetDefaultEncoding(a, arg[0]) else SetDefaultEncoding(a) end
  local t, s = GetDefaultEncoding()
  return t .. ' ' .. s
end
function joined() SetMargins(0, 639) Print(1, 'a', nil) return cursor() end
)";

// Base of the tests below. A case in expect_outputs pairs a script expression with the text it
// must answer, with kPrelude supplying the helper functions; a case in expect_errors pairs a whole
// script with the error that must end it. Only the outline font test needs expected values
// computed at run time, which model_measures supplies.
class TextCommands : public pm_test::ScriptCases {
 protected:
  // FreeType lets this environment variable override settings of its modules, which can change
  // glyph measures. model_measures drops it for Python too, so a value set in the caller's shell
  // can't make the two sides differ.
  TextCommands() { env_ = "env -u FREETYPE_PROPERTIES "; }

  // The model's measures of a text in Vera Sans: TextExtent as ext()
  // prints it, TextWidth, and the kerning of its first two characters.
  struct Measure {
    // Six numbers parted by single blanks, in the order minx maxx miny maxy width height, so it
    // can be compared with ext() as a string.
    std::string extent;
    int width, kerning;
  };
  // Gives one Measure per text, in the order of the texts. A failed run of the model only records
  // a test failure and still returns, with a list that may be short or empty, so callers must
  // check the size before they index it.
  std::vector<Measure> model_measures(int size, const std::vector<std::string>& texts)
  {
    std::string args;
    // Quoted one by one, because a text may consist of blanks alone: unquoted, the shell would
    // drop it and later results would shift to the wrong texts.
    for (const std::string& t : texts) args += " " + pm_test::quote(t);
    pm_test::RunResult r =
        run("env -u FREETYPE_PROPERTIES /usr/bin/python3 " +
            pm_test::quote(pm_test::source_dir() + "/tests/text/text_reference.py") +
            " measure 'Bitstream Vera Sans' " + std::to_string(size) + args);
    // EXPECT rather than ASSERT: googletest's ASSERT macros return without a value and can't be
    // used in a function that returns one.
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<Measure> out;
    std::istringstream in(r.out);
    int left, right, top, bottom, advance, height, kerning;
    // Seven integers make one record. Reading stops at the end or at the first word that isn't a
    // number, and an incomplete last record is dropped.
    while (in >> left >> right >> top >> bottom >> advance >> height >> kerning) {
      std::ostringstream line;
      line << left << ' ' << right << ' ' << top << ' ' << bottom << ' ' << advance << ' ' << height;
      // The advance is used twice: as the width inside the extent and as the answer expected from
      // TextWidth.
      out.push_back({line.str(), advance, kerning});
    }
    return out;
  }
};

TEST_F(TextCommands, TheBuiltInFontMeasures)
{
  // Characters are 8 pixels wide, so 'Hello' is 5 * 8 = 40, and the extents include their last
  // pixel: 0 to 39, and -6 to 1 for 8 rows. Styles widen the box but leave width and height alone:
  // the shadow adds 4 to the right and below, the edge 2 on each side. '[b]ab' measures 40 because
  // the tag counts as three ordinary characters here.
  expect_outputs({
      {"TextWidth('Hello')", "40"},
      {"TextHeight('Hello')", "8"},
      {"ext('Hello')", "0 39 -6 1 40 8"},
      {"styled(C('BOLD') | C('ITALIC'), 'Hello')", "-1 43 -6 1 40 8"},
      {"styled(C('SHADOW'), 'Hello')", "0 43 -6 5 40 8"},
      {"styled(C('EDGE'), 'Hello')", "-2 41 -8 3 40 8"},
      {"TextWidth('[b]ab')", "40"},
      {"ext('')", "0 0 0 0 0 0"},
      {"TextWidth('')", "0"},
      // UTF-8 e with acute: one character, or two bytes.
      {"TextWidth('\\195\\169', 1)", "8"},
      {"TextWidth('\\195\\169', 0)", "16"},
      {"GetKerningPair('A', 'V')", "0"},
  }, kPrelude);
}

TEST_F(TextCommands, OutlineFontsMeasureAsTheModel)
{
  // 'AV' comes first because the kerning checks below use model[0]; the two blanks test a text
  // with nothing to draw.
  const std::vector<std::string> texts = {"AV", "Hello", "Hamburgefonstiv", "  "};
  const auto model = model_measures(20, texts);
  // Must stop the test here, since the loop and the kerning cases index model without a further
  // check.
  ASSERT_EQ(model.size(), texts.size());
  std::vector<OutputCase> cases;
  for (size_t i = 0; i < texts.size(); i++) {
    cases.push_back({"ext('" + texts[i] + "')", model[i].extent});
    cases.push_back({"TextWidth('" + texts[i] + "')", std::to_string(model[i].width)});
  }
  // With a kerning of 0 the GetKerningPair case would also pass for a command that ignores
  // kerning.
  EXPECT_NE(model[0].kerning, 0);  // A and V kern in Vera
  cases.push_back({"GetKerningPair('A', 'V')", std::to_string(model[0].kerning)});
  // An argument that isn't exactly one character answers 0 instead of raising an error; the empty
  // string in the next case does the same.
  cases.push_back({"GetKerningPair('AV', 'A')", "0"});
  cases.push_back({"GetKerningPair('', 'V')", "0"});
  // The size must equal the one given to model_measures above. SetFont follows the prelude because
  // it calls C(), which is defined there.
  expect_outputs(cases, std::string(kPrelude) + "SetFont(C('SANS'), 20)\n");
}

TEST_F(TextCommands, StyleFormsAndClamps)
{
  // The order of the cases matters, as style settings carry over from one to the next:
  // edge_of(0x112233) gives no size and answers the 64 left by the case before, where 70 was
  // clamped, and the following case still reports 1122867, which is 0x112233. NORMAL clears the
  // flags but not these values. Flags combine as bits, so BOLD 2 and ITALIC 4 give 6, UNDERLINED
  // twice stays 8, and shadow 32 with edge 64 gives 96.
  expect_outputs({
      {"shadow_of(0xFF0000, 0, 9)", "32 16711680 1 3"},
      {"shadow_of(0x00FF00, 70, -1)", "32 65280 64 3"},
      {"(function() set_style(C('SHADOW'), 0x0000FF) local f, t = GetFontStyle() return t.shadowsize end)()", "64"},
      {"edge_of(0x00FF00, 70)", "64 65280 64"},
      {"edge_of(0x112233)", "64 1122867 64"},
      // A fourth argument leaves the edge's colour and size alone.
      {"edge_of(0x445566, 5, 1)", "64 1122867 64"},
      {"styles(C('BOLD'), C('ITALIC'))", "6"},
      {"styles(C('BOLD'), C('NORMAL'))", "1"},
      {"styles(C('UNDERLINED'), C('UNDERLINED'))", "8"},
      {"both()", "96 1056816 7 1 4214880 5"},
      {"GetFontColor()", "16777215"},
      {"(function() SetFontColor(0x80FF0000) return GetFontColor() end)()", "2164195328"},
  }, kPrelude);
}

TEST_F(TextCommands, TheCursorMarginsAndTabStops)
{
  // An x outside the margins, on either side, goes to the left margin: 5 and 500 both become 10.
  // Tab stops are taken in ascending order and a tab moves to the next stop strictly right of the
  // cursor. With stops 8 and 16, 'ab' ends at 16, so its tab starts a new line and 'c' ends at 8
  // 8, while 'a' ends at 8, tabs to 16 and 'b' ends at 24. In one_call the stop at 50 before the
  // bad argument is kept and the 20 after it isn't added. joined() prints '1 a nil', 7 * 8 = 56.
  expect_outputs({
      {"located(10, 100, 5, 20)", "10 20"},
      {"located(10, 100, 500, 3)", "10 3"},
      {"located(10, 100, 60, 7)", "60 7"},
      {"margins(-5, 5000)", "0 639 0 0"},
      {"printed(10, 100, 'x', 1)", "18 0"},
      {"nprinted(10, 100, 2)", "10 16"},
      {"printed(0, 639, 'a\\nbc', 1)", "16 8"},
      {"joined()", "56 0"},
      // Stops after equal ones, a tab past the last one is a new line.
      {"tabs('\\t\\t', 30, 10, 30)", "0 30 0"},
      {"tabs('\\t\\t\\t', 30, 10, 30)", "0 0 8"},
      {"tabs('\\t\\t\\t\\t', 30, 10, 30)", "0 10 8"},
      {"tabs('ab\\tc', 16, 8)", "0 8 8"},
      {"tabs('a\\tb', 16, 8)", "0 24 0"},
      {"one_call('\\t\\t')", "1154 0 8"},
      {"thirty_three(32)", "1066 320 0"},
      {"thirty_three(33)", "1066 0 8"},
      {"tabs('\\t')", "0 0 8"},
  }, kPrelude);
}

TEST_F(TextCommands, DefaultEncodings)
{
  // These cases also build on each other. A second argument that is omitted or -1 keeps the
  // current string encoding, so encodings(0, -1) answers the 0 set just before. In the last case
  // the refused 7 leaves that encoding at 1, which the following -1 then shows.
  expect_outputs({
      {"encodings(0)", "0 1"},
      {"encodings(1, 0)", "1 0"},
      {"encodings(0, -1)", "0 0"},
      {"encodings(1, 1)", "1 1"},
      {"(function() ExitOnError(0) SetDefaultEncoding(0, 7) return GetLastError() .. ' ' .. encodings(1, -1) end)()",
       "1055 1 1"},
  }, kPrelude);
}

TEST_F(TextCommands, ArgumentAndTagErrors)
{
  const std::string topaz = std::string(kPrelude);  // in the built-in font
  // The text is pasted into a single-quoted script string, so it must not contain a single quote;
  // backslashes are read by the script as escapes.
  auto text_out = [&](const std::string& text) { return topaz + "TextOut(0, 0, '" + text + "')\n"; };
  EXPECT_EQ(error_of(text_out("a]b")), "Syntax error in text format specification!");
  // Keys 0 to 32767 make 32768 entries, one more than TheLongestWordWrapTable draws with.
  std::string huge = topaz + "local t = {}\nfor i = 0, 32767 do t[i] = i end\nTextOut(0, 0, 'x', {wordwraptable = t})\n";
  // Inline tags refuse sizes that SetFontStyle would clamp, such as an edge of 0. '[edge=$FF]'
  // without a size takes the one of the current style, so the 20 set before it is refused as well.
  expect_errors({
      {text_out("a]b"), ERR_TEXTSYNTAX},
      {text_out("[/color]"), ERR_TEXTSYNTAX},
      {text_out("[color=$FF]a[/color][/color]"), ERR_TEXTSYNTAX},
      {text_out("[edge=$FF,9]x"), ERR_WRONGUSAGE},
      {text_out("[edge=$FF,0]x"), ERR_WRONGUSAGE},
      {text_out("[shadow=0,65]x"), ERR_WRONGUSAGE},
      {topaz + "SetFontStyle(C('EDGE'), 0xFF, 20)\nTextOut(0, 0, '[edge=$FF]x')\n", ERR_WRONGUSAGE},
      {text_out("[color]"), ERR_TEXTARG},
      {text_out("[x]"), ERR_UNKTEXTFMT},
      {text_out("[b=1]x"), ERR_UNKTEXTFMT},
      {text_out("[]"), ERR_UNKTEXTFMT},
      {text_out("[b"), ERR_SQBRACKETCLOSE},
      {text_out("[color=$FF,2]x"), ERR_SQBRACKETCLOSE},
      {text_out("[color=\"1\"]x"), ERR_VALUEEXPECTED},
      {text_out("[color=#SANS]x"), ERR_VALUEEXPECTED},
      {text_out("[color=]x"), ERR_VALUEEXPECTED},
      {topaz + "Print('[u]ok[/u] [i')\n", ERR_SQBRACKETCLOSE},
      {topaz + "SetFontStyle(C('ANTIALIAS'))\nTextOut(0, 0, 'x')\n", ERR_ANTIALIAS},
      {topaz + "TextOut(0, 0, '\\255x')\n", ERR_INVALIDUTF8},
      {topaz + "NPrint('a\\192')\n", ERR_INVALIDUTF8},
      {huge, ERR_INTERNAL},
      {topaz + "TextOut(0, 0, 'x', {wordwraptable = {1, 'x'}})\n", ERR_NUMTABLEARG, 0, "wordwraptable"},
      {topaz + "Locate(C('CENTER'), 0)\n", ERR_NOCOORDCST},
      {topaz + "Locate(0, C('BOTTOM') + 4)\n", ERR_NOCOORDCST},
      {topaz + "Locate(C('RIGHT') - 10, 0)\n", ERR_NOCOORDCST},
      {topaz + "SetFontStyle(C('BOLD'), 1)\n", ERR_TOOMANYARGS},
      {topaz + "for i = 1, 33 do AddTab(i) end\n", ERR_INTERNAL},
      {topaz + "AddTab(-1)\n", ERR_NEGCOORDS},
      {topaz + "SetMargins(50, 50)\n", ERR_WRONGUSAGE},
      {topaz + "TextWidth('x', 2)\n", ERR_WRONGUSAGE},
      {topaz + "TextExtent('x', -1)\n", ERR_WRONGUSAGE},
      {topaz + "GetKerningPair('A', 'V', 2)\n", ERR_WRONGUSAGE},
      {topaz + "TextOut(0, 0, 'x', {encoding = 2})\n", ERR_WRONGUSAGE},
      {topaz + "TextOut(0, 0, 'x', C('LEFT'), -1)\n", ERR_WRONGUSAGE},
      {topaz + "SetDefaultEncoding(2)\n", ERR_WRONGUSAGE},
  });
}

TEST_F(TextCommands, TheLongestWordWrapTable)
{
  // Keys 0 to 32766 make 32767 entries. 'drawn' is returned only if TextOut didn't end the script
  // with an error.
  expect_outputs({{"(function() local t = {} for i = 0, 32766 do t[i] = i end "
                   "TextOut(0, 0, 'a b', {wordwraptable = t}) return 'drawn' end)()",
                   "drawn"}},
                 kPrelude);
}

// InKeyStr reads only at the display's normal output: every other output
// is refused before anything waits for a key.
TEST_F(TextCommands, InKeyStrRefusesEveryOtherOutput)
{
  // The brush needs both a mask and an alpha channel, or SelectMask and SelectAlphaChannel would
  // have no plane to select and the error would not come from InKeyStr.
  const std::string brush = "CreateBrush(2, 8, 8, 0, {mask = 1, alphachannel = 1})\n";
  // Each script leaves its output selected or its drawing mode open when it calls InKeyStr, and
  // the error expected tells which one it was.
  expect_errors({
      {"EnableLayers()\nCreateBGPic(6, 8, 8)\nSelectBGPic(6)\nInKeyStr(0)\n", ERR_SELECTBG},
      {"BeginDoubleBuffer()\nInKeyStr(0)\n", ERR_ENDDOUBLEBUFFER},
      {"CreateBrush(9, 32, 16)\nCreateAnim(1, 9, 16, 16, 2, 2)\nSelectAnim(1, 1)\nInKeyStr(0)\n", ERR_SELECTANIM},
      {brush + "SelectBrush(2)\nInKeyStr(0)\n", ERR_SELECTBRUSH},
      {brush + "SelectMask(2)\nInKeyStr(0)\n", ERR_SELECTMASK},
      {brush + "SelectAlphaChannel(2)\nInKeyStr(0)\n", ERR_SELECTALPHACHANNEL},
      {"BeginRefresh(1)\nInKeyStr(0)\n", ERR_BEGINREFRESH},
  });
}

}  // namespace
