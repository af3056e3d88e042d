// Kind keys of layer styles through the real player, headless: a TextOut
// or Print layer changed by SetLayerStyle (text, colour, style bits, font,
// alignment, margins, cursor, tab stops, a conversion) shows what TextOut
// or Print draw with the style the table asks for, and a shape's gradient
// keys what the draw library draws with that gradient; the keys'
// refusals; GetLayerStyle's keys given back change nothing.
#include <sstream>
#include <string>
#include <vector>

#include "e2e/brush_support.h"

namespace {

using brush_test::Argb;

// Each script is run behind this text. ExitOnError(0) lets a script go on after a refused command,
// so that DebugPrint can show the code GetLastError answers. The helper try changes layer 1 and no
// other, so a script has to draw the layer it means first. The display is 200 x 80 over a plain
// colour, and both pictures of a comparison are taken on it.
constexpr const char* kPrelude = R"(
function C(n) return GetConstant('#' .. n) end
function snap(file) SaveSnapshot(file, C('SNAPDISPLAY'), C('IMGFMT_PNG')) end
function vera(size) SetFont(':::default_sans', size, {engine = 4}) end
function try(label, t) SetLayerStyle(1, t) DebugPrint(label, GetLastError()) end
ExitOnError(0)
CreateBGPic(5, 200, 80, 0x204060)
CreateDisplay(2, {bgpic = 5, layers = 1})
SelectDisplay(2)
)";

// A layer changed by a table against the same drawn at once with the
// style the table leaves.
struct Change {
  const char* name;
  const char* changed;  // draws a layer and changes it
  const char* direct;   // draws what it should show
};

// Pictures are compared in two ways: expect_changes sets a changed layer against one drawn
// directly, in two scripts, while the refusal and read-back tests take their snapshots before and
// after within one script.
class LayerKindStyles : public brush_test::BrushTest {
 protected:
  // The two halves write different file names because both pictures are read only after the second
  // script has run. One shared name would compare a picture with itself.
  void expect_changes(const std::vector<Change>& cases)
  {
    for (const Change& c : cases) {
      SCOPED_TRACE(c.name);
      // The code is read before snap, so that it answers for the change and not for the snapshot.
      // Expecting 0 also stops a refused change from passing where the two pictures would agree
      // anyway, as in the case with the cursor outside the margins.
      const std::string changed = printed(std::string(c.changed) + "\nDebugPrint('code', GetLastError())\n"
                                                                   "snap('changed.png')\n");
      has(changed, "code 0");
      printed(std::string(c.direct) + "\nsnap('direct.png')\n");
      EXPECT_EQ(snapshot("changed.png"), snapshot("direct.png"));
    }
  }
  std::string printed(const std::string& source) { return ok(kPrelude + source); }
  Argb snapshot(const std::string& file) { return pil(file, "opaque"); }
  // The newline in the search ties the match to the end of a printed line: "code 1" is not found
  // in a line ending in "code 12". The start is not tied, so a label must not be the tail of
  // another label with the same answer.
  static void has(const std::string& text, const std::string& line)
  {
    EXPECT_NE(text.find(line + "\n"), std::string::npos) << "missing \"" << line << "\" in\n" << text;
  }
  // Gives the line that try prints: the label, a space and the code in decimal, without the
  // newline, which has() adds.
  static std::string code(const std::string& label, ErrorCode c) { return label + " " + std::to_string(c); }
};


// Places and tab stops are worked out by the layer, so the direct scripts hold the sums: a print
// at 10, 10 moved by 20, 5 must equal Locate(30, 15), whether the move comes first or in the same
// table as the new text. Tab stops may come unsorted, {90, 40} equalling AddTab(40) and
// AddTab(90). A cursorx of 160 beyond the right margin 150 gives no error and leaves the picture
// alone.
TEST_F(LayerKindStyles, AChangedTextLayerShowsWhatTheTextCommandsDraw)
{
  // The conversion rows pin what comes from the layer and what from the current settings. A brush
  // made a text stays at its place 50, 20 and takes the current font colour. A brush or a text
  // made a print goes to the cursor, 12, 34, instead, and the text keeps its own colour 0x80FF80
  // although white has been set since.
  const std::vector<Change> cases = {
      {"text, colour and bold",
       "TextOut(5, 5, 'First') SetLayerStyle(1, {text = 'Second line', color = 0xFF8000, fontstyle = C('BOLD')})",
       "SetFontColor(0xFF8000) SetFontStyle(C('BOLD')) TextOut(5, 5, 'Second line')"},
      {"style bits cleared",
       "SetFontStyle(C('BOLD')) SetFontStyle(C('UNDERLINED')) TextOut(5, 5, 'Styled') "
       "SetLayerStyle(1, {fontstyleclear = C('BOLD')})",
       "SetFontStyle(C('UNDERLINED')) TextOut(5, 5, 'Styled')"},
      {"font, size and anti-aliasing",
       "TextOut(5, 5, 'Vera AV') SetLayerStyle(1, {font = ':::default_sans', fontsize = 20, fontengine = 4, "
       "fontstyle = C('ANTIALIAS')})",
       "vera(20) SetFontStyle(C('ANTIALIAS')) TextOut(5, 5, 'Vera AV')"},
      {"a new size of the font in use",
       "vera(12) TextOut(5, 5, 'Grown') SetLayerStyle(1, {fontsize = 24})", "vera(24) TextOut(5, 5, 'Grown')"},
      {"edge and shadow bits",
       "TextOut(5, 5, 'Edged') SetLayerStyle(1, {fontstyle = C('EDGE'), bordercolor = 0x00FF00, bordersize = 2})",
       "SetFontStyle(C('EDGE'), 0x00FF00, 2) TextOut(5, 5, 'Edged')"},
      {"edge bit cleared", "SetFontStyle(C('EDGE'), 0x00FF00, 2) TextOut(5, 5, 'Plain') "
                           "SetLayerStyle(1, {fontstyleclear = C('EDGE')})",
       "TextOut(5, 5, 'Plain')"},
      {"alignment and wrap",
       "TextOut(5, 5, 'one two three four five six') SetLayerStyle(1, {align = C('RIGHT'), rightmargin = 60})",
       "TextOut(5, 5, 'one two three four five six', C('RIGHT'), 60)"},
      {"moved, then a new text", "TextOut(5, 5, 'Here') SetLayerStyle(1, {x = 40, y = 30}) "
                                 "SetLayerStyle(1, {text = 'There'})",
       "TextOut(40, 30, 'There')"},
      {"print cursor", "Locate(10, 10) Print('Hello') SetLayerStyle(1, {cursorx = 30, cursory = 40})",
       "Locate(30, 40) Print('Hello')"},
      {"print cursor outside the margins", "SetMargins(20, 150) Print('Left') SetLayerStyle(1, {cursorx = 160})",
       "SetMargins(20, 150) Print('Left')"},
      {"print margins", "Locate(0, 10) Print('aaa bbb ccc ddd eee fff') "
                        "SetLayerStyle(1, {leftmargin = 30, rightmargin = 90, cursorx = 30})",
       "SetMargins(30, 90) Locate(30, 10) Print('aaa bbb ccc ddd eee fff')"},
      {"print tabs", "Locate(0, 10) Print('a\\tb\\tc') SetLayerStyle(1, {tabs = {90, 40}})",
       "AddTab(40) AddTab(90) Locate(0, 10) Print('a\\tb\\tc')"},
      {"print moved, then a new text",
       "Locate(10, 10) Print('Hi') TranslateLayer(1, 20, 5) SetLayerStyle(1, {text = 'Ho'})",
       "Locate(30, 15) Print('Ho')"},
      {"print moved by the table that changes it",
       "Locate(10, 10) Print('Hi') SetLayerStyle(1, {text = 'Ho', translatex = 20, translatey = 5})",
       "Locate(30, 15) Print('Ho')"},
      {"a brush made a text",
       "CreateBrush(1, 10, 10, 0xFF0000) DisplayBrush(1, 50, 20) SetFontColor(0xFFFF00) "
       "SetLayerStyle(1, {type = C('TEXTOUT'), text = 'Made'})",
       "SetFontColor(0xFFFF00) TextOut(50, 20, 'Made')"},
      {"a brush made a print", "CreateBrush(1, 10, 10, 0xFF0000) DisplayBrush(1, 50, 20) Locate(12, 34) "
                               "SetLayerStyle(1, {type = C('PRINT'), text = 'Printed'})",
       "Locate(12, 34) Print('Printed')"},
      {"a text out made a print", "SetFontColor(0x80FF80) TextOut(50, 20, 'Was') SetFontColor(0xFFFFFF) "
                                  "Locate(12, 34) SetLayerStyle(1, {type = C('PRINT'), text = 'Now'})",
       "SetFontColor(0x80FF80) Locate(12, 34) Print('Now')"},
  };
  expect_changes(cases);
}

TEST_F(LayerKindStyles, RefusedKeysLeaveTheLayerAsItWas)
{
  // Both tables come from one loop. At i = 31 the string holds the 31 stops 5 to 155, which is
  // when tabs31 is closed; the same pass then adds 160 as the 32nd stop. The comma left before the
  // closing brace is allowed in a Lua table.
  std::string tabs32 = "{", tabs31;
  for (int i = 0; i < 32; i++) {
    if (i == 31) tabs31 = tabs32 + "}";
    tabs32 += std::to_string(5 * i + 5) + ", ";
  }
  tabs32 += "}";
  // The order matters. Twelve refused tables stand between the two snapshots; the one with 31 tabs
  // is accepted and so comes after the second. The brush drawn later is layer 2, which try cannot
  // reach, so its commands are written out.
  const std::string text = printed(
      "Locate(10, 10) Print('Kept')\nsnap('before.png')\n"
      "try('encoding', {encoding = 2})\n"
      "try('left margin', {leftmargin = -1})\n"
      "try('right margin', {rightmargin = -1})\n"
      "try('cursor constant', {cursorx = C('CENTER')})\n"
      "try('cursor and x', {cursorx = 5, x = 3})\n"
      "try('cursor and anchor', {cursory = 5, anchorx = 0.5})\n"
      "try('tab type', {tabs = {'x'}})\n"
      "try('tabs type', {tabs = 4})\n"
      "try('32 tabs', {tabs = " + tabs32 + "})\n"
      "try('font', {font = 'no such font', fontsize = 12})\n"
      "try('anti-aliased topaz', {fontstyle = C('ANTIALIAS')})\n"
      "try('utf-8', {encoding = 1, text = '\\255\\254'})\n"
      "snap('after.png')\n"
      "try('31 tabs', {tabs = " + tabs31 + "})\n"
      "DebugPrint('kept', GetLayerStyle(1).text)\n"
      "try('no text', {type = C('PRINT')})\n"
      "CreateBrush(1, 4, 4) DisplayBrush(1, 0, 0) SetLayerStyle(2, {type = C('PRINT')})\n"
      "DebugPrint('brush to print', GetLastError())\n"
      "SetLayerStyle(2, {type = C('CIRCLE'), radius = 200000000})\n"
      "DebugPrint('huge circle', GetLastError(), GetLayerStyle(2).type)\n");
  has(text, code("encoding", ERR_WRONGUSAGE));
  has(text, code("left margin", ERR_WRONGUSAGE));
  has(text, code("right margin", ERR_WRONGUSAGE));
  // A position constant is refused for the cursor with a code of its own, not with the general
  // ERR_WRONGUSAGE.
  has(text, code("cursor constant", ERR_NOCOORDCST));
  // It is the pair that is refused here: x alone is a good key for a Print layer, as the read-back
  // test shows.
  has(text, code("cursor and x", ERR_WRONGUSAGE));
  has(text, code("cursor and anchor", ERR_WRONGUSAGE));
  has(text, code("tab type", ERR_NUMTABLEARG));
  has(text, code("tabs type", ERR_NUMTABLEARG));
  // The limit lies between the two tables: 32 stops are refused and, further down, 31 are taken.
  has(text, code("32 tabs", ERR_INTERNAL));
  has(text, code("font", ERR_OPENFONT));
  has(text, code("anti-aliased topaz", ERR_ANTIALIAS));
  // Lua reads \255\254 as two bytes given in decimal, and neither value can occur in UTF-8. The
  // new text is dropped with the refusal, so the layer still answers Kept.
  has(text, code("utf-8", ERR_INVALIDUTF8));
  has(text, code("31 tabs", ERR_NONE));
  has(text, "kept Kept");
  has(text, code("no text", ERR_NONE));  // its own kind: no conversion
  // A brush layer has no text to hand over, so a change to PRINT must bring one. Layer 1 already
  // is a print and needs nothing more.
  has(text, code("brush to print", ERR_MISSINGPARAMTR));
  // The script prints the code and then the layer's type on one line, hence the 3 behind the code.
  has(text, code("huge circle", ERR_BITMAP) + " 3");  // still a brush layer
  EXPECT_EQ(snapshot("after.png"), snapshot("before.png"));
}

// The round trip is checked by picture and by a dump of the keys; the dump also catches a value
// that drifts without showing on the display.
TEST_F(LayerKindStyles, TheTextKeysReadBackChangeNothing)
{
  // The key list is indexed from 0 and the loop ends at the first index without an entry. The
  // values are joined with "..", which fails on nil, so a key may stand in the list only if both
  // the TextOut and the Print layer have it.
  const std::string text = printed(R"(
function dumpstyle(label, n)
  local t = GetLayerStyle(n)
  local line = label
  local keys = {'type', 'x', 'y', 'color', 'fontstyle', 'align', 'leftmargin', 'rightmargin', 'fontsize',
                'encoding', 'text', 'font', 'border', 'shadow', 'transparency'}
  local i = 0
  while RawGet(keys, i) ~= nil do line = line .. ' ' .. keys[i] .. '=' .. t[keys[i]] i = i + 1 end
  DebugPrint(line)
end
vera(16) SetFontStyle(C('ANTIALIAS')) SetFontColor(0xFFC000) TextOut(5, 5, 'Vera text', C('CENTER'))
SetFont('topaz', 8) SetFontStyle(C('NORMAL')) SetFontColor(0x60FFFFFF) SetMargins(10, 150) Locate(40, 40)
Print('printed text')
SetLayerStyle(2, {x = 20})
snap('before.png')
for n = 1, 2 do dumpstyle('before', n) SetLayerStyle(n, GetLayerStyle(n)) dumpstyle('after', n) end
snap('after.png')
)");
  EXPECT_EQ(snapshot("after.png"), snapshot("before.png"));
  std::istringstream lines(text);
  std::vector<std::string> before, after;
  for (std::string line; std::getline(lines, line);) {
    // rfind with position 0 tests for a prefix. Cutting 7 characters for "before " and 6 for
    // "after " leaves strings that can be compared directly.
    if (line.rfind("before ", 0) == 0) before.push_back(line.substr(7));
    if (line.rfind("after ", 0) == 0) after.push_back(line.substr(6));
  }
  // This has to be an ASSERT, since the lines below index before[0] and before[1].
  ASSERT_EQ(before.size(), 2u) << text;
  EXPECT_EQ(before, after);
  // The space in the pattern ends the number, so type=9 does not match type=90.
  EXPECT_NE(before[0].find("type=9 "), std::string::npos) << before[0];
  EXPECT_NE(before[0].find("fontsize=16 "), std::string::npos) << before[0];
  EXPECT_NE(before[0].find("color=" + std::to_string(0xFFC000) + " "), std::string::npos) << before[0];
  EXPECT_NE(before[0].find("text=Vera text "), std::string::npos) << before[0];
  EXPECT_NE(before[1].find("type=11 "), std::string::npos) << before[1];
  // Margins where the layer is now: moved from 40 to 20.
  EXPECT_NE(before[1].find("leftmargin=-10 rightmargin=130 "), std::string::npos) << before[1];
  EXPECT_NE(before[1].find("font=topaz "), std::string::npos) << before[1];
  // The top byte of the font colour 0x60FFFFFF comes back as the transparency, 0x60 being 96. It
  // is the last key of the dump, so no space follows.
  EXPECT_NE(before[1].find("transparency=96"), std::string::npos) << before[1];
}

// The form style's gradient table: fractions and colour stops as
// SetFillStyle takes them, read back as they were given.
TEST_F(LayerKindStyles, GradientKeysOfAShape)
{
  // The first two boxes start with a plain fill, so their tables carry fillstyle too. The third
  // already has a gradient and gets only stops, a flat list of colour and position in turn: three
  // stops are six values.
  const std::vector<Change> cases = {
      {"radial fractions",
       "Box(10, 10, 80, 50, 0xFF0000) SetLayerStyle(1, {fillstyle = C('FILLGRADIENT'), gradientstyle = "
       "C('RADIAL'), gradientstartcolor = 0xFFFF00, gradientendcolor = 0x0000FF, gradientcenterx = 0.25, "
       "gradientcentery = 0.75, gradientborder = 0.2})",
       "SetFillStyle(C('FILLGRADIENT'), C('RADIAL'), 0xFFFF00, 0x0000FF, 0, {centerx = 0.25, centery = 0.75, "
       "border = 0.2}) Box(10, 10, 80, 50, 0xFF0000)"},
      {"conical balance",
       "Box(10, 10, 80, 50, 0xFF0000) SetLayerStyle(1, {fillstyle = C('FILLGRADIENT'), gradientstyle = "
       "C('CONICAL'), gradientangle = 30, gradientbalance = 0.3, gradientstartcolor = 0, gradientendcolor = 0xFFFFFF})",
       "SetFillStyle(C('FILLGRADIENT'), C('CONICAL'), 0x000000, 0xFFFFFF, 30, {balance = 0.3}) "
       "Box(10, 10, 80, 50, 0xFF0000)"},
      {"colour stops", "SetFillStyle(C('FILLGRADIENT'), C('LINEAR'), 0x000000, 0xFFFFFF, 0) "
                       "Box(10, 10, 80, 50, 0xFF0000) "
                       "SetLayerStyle(1, {gradientcolors = {0xFF0000, 0, 0x00FF00, 0.5, 0x0000FF, 1}})",
       "SetFillStyle(C('FILLGRADIENT'), C('LINEAR'), 0x000000, 0xFFFFFF, 0, "
       "{colors = {0xFF0000, 0, 0x00FF00, 0.5, 0x0000FF, 1}}) Box(10, 10, 80, 50, 0xFF0000)"},
  };
  expect_changes(cases);
  // The whole table read is given back before the second snapshot; the four refused tables come
  // after it and have a third snapshot of their own.
  const std::string text = printed(
      "SetFillStyle(C('FILLGRADIENT'), C('RADIAL'), 0x000000, 0xFFFFFF, 0, {centerx = 0.3, border = 0.1, "
      "colors = {0xFF0000, 0, 0x0000FF, 1}}) Box(10, 10, 80, 50, 0xFF0000)\nsnap('before.png')\n"
      "local t = GetLayerStyle(1)\n"
      "DebugPrint('read', t.gradientcenterx, t.gradientborder, t.gradientcolors[2], t.gradientcolors[3])\n"
      "SetLayerStyle(1, t) snap('after.png')\n"
      "try('fraction', {gradientcenterx = 2})\n"
      "try('one stop', {gradientcolors = {0xFF0000, 0}})\n"
      "try('no position', {gradientcolors = {0xFF0000, 0, 0x00FF00}})\n"
      "try('not a table', {gradientcolors = 3})\n"
      "snap('refused.png')\n");
  // Indexes run from 0, so [2] is the second colour, 0x0000FF or 255, and [3] is its position, 1.
  has(text, "read 0.3 0.1 255 1");
  has(text, code("fraction", ERR_WRONGUSAGE));
  // One colour with its position is too few stops. Three values fail differently, because the
  // second colour lacks its position.
  has(text, code("one stop", ERR_WRONGUSAGE));
  has(text, code("no position", ERR_MISSINGPARAMTR));
  has(text, code("not a table", ERR_TABEXPECTED));
  EXPECT_EQ(snapshot("after.png"), snapshot("before.png"));
  EXPECT_EQ(snapshot("refused.png"), snapshot("before.png"));
}

}  // namespace
