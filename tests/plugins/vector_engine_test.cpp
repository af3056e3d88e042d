// Vector engines from plug-ins through the real player: the stream and the
// requests an engine sees, the engine's choice and failures, and where its
// coverage lands (vector_engine_support.h).
#include "plugins/vector_engine_support.h"

namespace {

using namespace vector_test;

// The script restarts path 1 for each measured shape, so each shape gives one logged request, and
// the stream is read back as text with the byte size of each record after its colon. The recorder
// walks the stream by those same sizes, so one wrong size would shift the records after it.
TEST_F(VectorEngines, RecordsReachTheEngineLaidOutAsTheStreamSays)
{
  // The C() helper comes from the prelude that run_engine puts before the source, along with
  // loading and selecting the engine. The last argument picks the log lines by prefix, and without
  // it the returned list would be empty.
  const auto lines = run_engine(R"(
SetFont(C('SANS'), 20)
local function measure(fill) StartPath(1) fill() GetPathExtents(1) end
measure(function() AddTextToPath(1, 'abc') end)
measure(function() AddTextToPath(1, 'abcd') end)
measure(function() AddTextToPath(1, '\233', {encoding = 0}) end)
measure(function() CurveTo(1, 1, 2, 3, 4, 5, 6) end)
measure(function() AddBoxToPath(1, 1, 2, 3, 4, {roundlevel = 10, cornerb = 20}) end)
measure(function() AddArcToPath(1, 1, 2, 3, 4, 5, 6, 0) end)
measure(function() MoveTo(1, 1, 2) RelLineTo(1, 3, 4) StartSubPath(1) ClosePath(1) end)
measure(function() AddCircleToPath(1, 5, 6, 7) AddEllipseToPath(1, 1, 2, 3, 4) end)
)", "vecrec", {"GetPathExtents"});
  // A text record has 16 bytes before its text: 4 for the opcode, 8 for the font handle and 4 for
  // the size. For 'abc' the text area is ((3 + 1) & ~3) + 4 = 8 bytes, giving 24; the single byte
  // \233 arrives as two bytes of UTF-8, so its area is 0 + 4 and the record is 20. The box shows
  // cornerb replacing roundlevel for the second corner alone.
  const std::vector<std::string> want = {
      "text 20 'abc':24",
      "text 20 'abcd':24",  // 1 to 4 NUL bytes follow the text
      "text 20 '\xC3\xA9':20",
      "curve 0 1 2 3 4 5 6:56",
      "box 1 2 3 4 10 20 10 10:52",
      "arc 1 2 3 4 5 6 0:56",
      "move 0 1 2:24|line 1 3 4:24|subpath:4|close:4",
      "arc 5 6 7 7 0 360 1:56|arc 1 2 3 4 0 360 1:56",
  };
  // The size is asserted first because the loop below indexes lines by the length of want.
  ASSERT_EQ(lines.size(), want.size());
  for (size_t i = 0; i < want.size(); i++) EXPECT_EQ(records(lines[i]), want[i]) << lines[i];
  // Three text paths are measured but one vector font is made, so texts with the same font share
  // it. The recorder's first handle is 0x100 + 1, logged in hex, hence 101 in the next check.
  EXPECT_EQ(count_of("CreateVectorFont face"), 1);
  EXPECT_EQ(count_of("FreeVectorFont 101"), 1);  // at the library's close
}

// Path 1 is started before any setter runs, so the changes seen here show that the style is taken
// when the request is made, not when the path was started.
TEST_F(VectorEngines, StyleParamsFollowEachSetter)
{
  const auto lines = run_engine(R"(
StartPath(1) MoveTo(1, 0, 0)
local function ask() GetCurrentPoint(1) end
ask()
SetLineJoin(C('JOINROUND')) ask()
SetLineCap(C('CAPSQUARE')) ask()
SetFillRule(C('FILLRULEEVENODD')) ask()
SetDash(1.5, 2, 3) ask()
SetMiterLimit(4) ask()
SetFormStyle(C('ANTIALIAS')) ask()
SetDash(0, -1) ask()
)", "vecrec", {"GetCurrentPoint"});
  // The fields are join, cap, fill rule, antialias, dash offset, dash count and miter limit, then
  // the dashes themselves. SetDash(1.5, 2, 3) therefore adds values in two places: "1.5,2" before
  // the miter limit and "2,3" after it. A dash of -1 brings the count back to 0 and the trailing
  // values vanish.
  const std::vector<std::string> want = {
      "style=0,0,0,0,0,0,10", "style=1,0,0,0,0,0,10", "style=1,2,0,0,0,0,10",
      "style=1,2,1,0,0,0,10", "style=1,2,1,0,1.5,2,10,2,3", "style=1,2,1,0,1.5,2,4,2,3",
      "style=1,2,1,1,1.5,2,4,2,3", "style=1,2,1,1,0,0,4",
  };
  ASSERT_EQ(lines.size(), want.size());
  for (size_t i = 0; i < want.size(); i++) EXPECT_EQ(lines[i], "GetCurrentPoint " + want[i] + " -> 0 0");
}

// Normalizing has no engine call of its own: the host asks for the extents and then translates by
// the negated corner. Script output and engine log are both checked, so the results and the
// requests behind them must agree.
TEST_F(VectorEngines, ExtentsTranslateAndNormalizeRequests)
{
  run_engine(R"(
StartPath(1) MoveTo(1, 2, 3) LineTo(1, 12, 8)
DebugPrint(GetPathExtents(1))
SetFillStyle(C('FILLNONE'), 4)
DebugPrint(GetPathExtents(1))
TranslatePath(1, 0, 0)
TranslatePath(1, 1, -1)
NormalizePath(1)
for r in PathItems(1) do DebugPrint(r.type, r.x, r.y) end
local x, y = GetCurrentPoint(1) DebugPrint(x, y)
)");
  // The points span 2..12 by 3..8. A stroke of width 1 adds 0.5 on each side and one of width 4
  // adds 2, which gives the first two lines. After the move by (1, -1) the corner is (3, 2), and
  // normalizing brings it to (0, 0) with the far point at (10, 5).
  EXPECT_EQ(printed(), "1.5 2.5 12.5 8.5\n0 1 14 10\nMoveTo 0 0\nLineTo 10 5\n10 5\n");
  // The translation by (0, 0) has no entry here: the host does not pass it on. The request made
  // for normalizing has fill=1 although the style is still a stroke of 4, so the box is not grown
  // and the path's own points land on the origin.
  const std::vector<std::string> calls = {"GetPathExtents fill=0 width=1 dx=0 dy=0 matrix=1,0,0,1",
                                          "GetPathExtents fill=0 width=4 dx=0 dy=0 matrix=1,0,0,1",
                                          "TranslatePath dx=1 dy=-1",
                                          "GetPathExtents fill=1 width=1 dx=0 dy=0 matrix=1,0,0,1",
                                          "TranslatePath dx=-3 dy=-2"};
  std::vector<std::string> got;
  // A TranslatePath line has no " style", so find gives npos and substr keeps the whole line.
  for (const std::string& l : call_lines())
    if (l.rfind("Translate", 0) == 0 || l.rfind("GetPathExtents", 0) == 0) got.push_back(l.substr(0, l.find(" style")));
  EXPECT_EQ(got, calls);
}

// One DrawPath of the script can become several engine calls. The order of the list matters: the
// edge is stroked before the fill, so the fill covers the inner half of the stroke.
TEST_F(VectorEngines, PassesFollowTheFillStyle)
{
  struct Case {
    const char* style;
    std::vector<std::string> draws;  // "fill width WxH" of each DrawPath
  };
  // The buffer size comes from the grown box rounded outwards. For width 3, x runs from -1.5 to
  // 11.5, so floor -2 and ceil 12 give 14; y runs from -1.5 to 7.5 and gives 10. An edge of 2 is
  // asked for as a stroke of 4, since half of it lies inside the shape. A shadow adds no further
  // engine call.
  const Case cases[] = {
      // Strokes grow by half their width on each side (-1.5 .. 11.5).
      {"SetFillStyle(C('FILLNONE'), 3)", {"fill=0 width=3 size=14x10"}},
      {"SetFillStyle(C('FILLCOLOR'))", {"fill=1 width=1 size=10x6"}},
      {"SetFillStyle(C('FILLCOLOR')) SetFormStyle(C('EDGE'), 0xFF, 2)",
       {"fill=0 width=4 size=14x10", "fill=1 width=1 size=10x6"}},
      {"SetFillStyle(C('FILLCOLOR')) SetFormStyle(C('SHADOW'), 0xFF, 3)", {"fill=1 width=1 size=10x6"}},
      // A stroke without fill has no edge pass.
      {"SetFillStyle(C('FILLNONE')) SetFormStyle(C('EDGE'), 0xFF, 2)", {"fill=0 width=1 size=12x8"}},
  };
  for (const Case& c : cases) {
    // run_engine removes the log before it runs the script, so each case sees just its own calls.
    run_engine(std::string(c.style) + "\nStartPath(1) AddBoxToPath(1, 0, 0, 10, 6)\nCreateBrush(2, 40, 40)\n"
                                      "SelectBrush(2)\nDrawPath(1, 5, 5, 0xFF0000)\nEndSelect()\n");
    std::vector<std::string> got;
    for (const std::string& l : call_lines())
      if (l.rfind("DrawPath", 0) == 0) {
        // This c is an offset into the line and hides the case of the same name until the block
        // closes; the check after the loop uses the case again.
        const size_t a = l.find("fill="), b = l.find(" reserved="), c = l.find("size="), d = l.find(" row=");
        got.push_back(l.substr(a, b - a) + " " + l.substr(c, d - c));
      }
    EXPECT_EQ(got, c.draws) << c.style;
  }
}

// The same triangle is drawn plain and turned by 90 degrees with two builds of the recorder. They
// differ in whether the engine claims to apply the matrix, and that claim decides how the host
// computes size, destination and offset.
TEST_F(VectorEngines, BothSizeRules)
{
  const std::string draw =
      "StartPath(1) MoveTo(1, 0.5, 0.5) LineTo(1, 3.7, 2.2) LineTo(1, 0.5, 2.2) ClosePath(1)\nSetFillStyle(1)\n"
      "CreateBrush(2, 20, 20)\nSelectBrush(2)\nDrawPath(1, 0, 0)\nDrawPath(1, 0, 0, 0, {rotate = 90})\nEndSelect()\n";
  // The points span 0.5..3.7 by 0.5..2.2. The first rule gives 4 - 0 = 4 by 3 - 0 = 3; the second
  // gives trunc(3.2 + 0.5) = 3 by trunc(1.7 + 0.5) = 2. Rows take 4 bytes even for widths 2 and 3,
  // so code that fills the buffer must step by the row size and not by the width.
  const std::pair<const char*, std::vector<std::string>> variants[] = {
      // ceil(x2) - floor(x1): the engine applies the matrix itself.
      {"vecrec", {"size=4x3 row=4 dest=0,0 offset=0,0 matrix=1,0,0,1", "size=3x4 row=4 dest=0,0 offset=0,0"}},
      // trunc(|x2 - x1| + 0.5): the host turns the box; the corner is the offset.
      {"vecrec_flags0",
       {"size=3x2 row=4 dest=0,0 offset=0.5,0.5 matrix=1,0,0,1", "size=2x3 row=4 dest=0.5,1.5 offset=0.5,0.5"}},
  };
  for (const auto& [variant, want] : variants) {
    run_engine(draw, variant);
    std::vector<std::string> got;
    for (const std::string& l : call_lines())
      if (l.rfind("DrawPath", 0) == 0) {
        // The matrix is compared only when it is the plain one. For the turned drawing the text is
        // cut before it, so the check does not depend on how tiny rounding remainders are printed.
        const size_t a = l.find("size="), b = l.find(l.find("matrix=1,0") != std::string::npos ? " style" : " matrix");
        got.push_back(l.substr(a, b - a));
      }
    EXPECT_EQ(got, want) << variant;
  }
}

// With path use forced, ordinary shape commands must reach the engine as streams. The position (1,
// 1) does not show in the records, which are laid out from the shape's own corner.
TEST_F(VectorEngines, ShapesThroughPathsWithForcePathUse)
{
  run_engine(R"(
SetFillStyle(1)
ForcePathUse(1)
CreateBrush(2, 60, 60)
SelectBrush(2)
Box(1, 1, 5, 6, 0xFF00, {roundlevel = 30})
Circle(1, 1, 5, 0xFF00)
Ellipse(1, 1, 5, 3, 0xFF00)
Polygon(1, 1, {0, 0, 10, 0, 5, 8}, 3, 0xFF00)
Arc(1, 1, 6, 4, 10, 80, 0xFF00)
EndSelect()
DebugPrint(GetAttribute(C('VECTORPATH'), 0, C('ATTRCOUNT')))
)");
  std::vector<std::string> got;
  std::string last;
  // A shape may be measured more than once, so a stream equal to the one before it is skipped. Two
  // equal shapes in a row would merge into one entry, so neighbouring shapes in the script have to
  // differ.
  for (const std::string& l : call_lines())
    if (l.rfind("GetPathExtents", 0) == 0 && records(l) != last) got.push_back(last = records(l));
  // The polygon returns to its first point with a line of its own before the close record. The
  // pie-shaped arc starts with a move to its centre (6, 4), so that closing it joins both ends of
  // the curve to the centre.
  const std::vector<std::string> want = {
      "box 0 0 5 6 30 30 30 30:52|close:4",
      "arc 5 5 5 5 0 360 1:56|close:4",
      "arc 5 3 5 3 0 360 1:56|close:4",
      "move 0 0 0:24|line 0 10 0:24|line 0 5 8:24|line 0 0 0:24|close:4",
      "move 0 6 4:24|arc 6 4 6 4 10 80 1:56|close:4",
  };
  EXPECT_EQ(got, want);
  EXPECT_EQ(count_of("DrawPath"), 5);
  EXPECT_EQ(printed(), "0\n");  // no temporary path is left
}

// The engine is installed by hand here because run_engine would already select it in its prelude.
// Whether an engine was chosen is read from the number of DrawPath calls in its log.
TEST_F(VectorEngines, ChoosingEnginesByName)
{
  put("vecrec", "vecrec.pmp");
  const std::string draw = "StartPath(1) AddBoxToPath(1, 0, 0, 4, 4)\nCreateBrush(2, 9, 9)\nSelectBrush(2)\n";
  struct Case {
    std::string source;
    int draws;  // DrawPath calls the engine saw
  };
  // A name works with its extension or without it and in another letter case. After 'DEFAULT' the
  // recorder must see no call at all. ExitOnError(False) lets a script go on past an error, so the
  // exit status stays 0.
  const Case cases[] = {
      {"SetVectorEngine('vecrec.pmp')\n" + draw + "DrawPath(1, 0, 0)", 1},
      {"SetVectorEngine('VECREC')\n" + draw + "DrawPath(1, 0, 0)", 1},
      {"SetVectorEngine('vecrec')\nSetVectorEngine('DEFAULT')\n" + draw +
           "ExitOnError(False)\nDrawPath(1, 0, 0)\nDebugPrint(GetLastError())",
       0},
      // A failed choice keeps the engine before it.
      {"SetVectorEngine('vecrec')\nExitOnError(False)\nSetVectorEngine('nosuch')\nDebugPrint(GetLastError())\n" +
           draw + "DrawPath(1, 0, 0)",
       1},
  };
  for (const Case& c : cases) {
    // Both files are removed for each case, or the calls logged by the case before would be
    // counted again.
    fs::remove(log_path());
    fs::remove(debug_path());
    pm_test::RunResult r = run_tl("LoadPlugin('vecrec.pmp')\nSetFillStyle(1)\n" + c.source, device() + " -QUIET");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(count_of("DrawPath"), c.draws) << c.source;
  }
  // Back on the inbuilt engine the box draws.
  EXPECT_EQ(error_of("SetVectorEngine('default')\n" + draw + "DrawPath(1, 0, 0)", device()), "");
}

// Each script stops at its first error and that message is compared. The foreign build gets an
// empty script, so its error has to come from the two lines error_with puts first, which load and
// select the engine.
TEST_F(VectorEngines, EngineFailures)
{
  const std::string box = "SetFillStyle(1)\nStartPath(1) AddBoxToPath(1, 0, 0, 4, 4)\nDrawPath(1, 0, 0)";
  // This build returns 0 from DrawPath, and the host must turn that into a script error instead of
  // drawing nothing silently.
  EXPECT_EQ(error_with(box, "vecrec_drawfails"), message(ERR_DRAWPATH));
  EXPECT_EQ(error_with("SetFont(GetConstant('#SANS'), 20)\nStartPath(1)\nAddTextToPath(1, 'a')", "vecrec_nofont"),
            message(ERR_VFONT));
  // A foreign engine could never be called.
  EXPECT_EQ(error_with("", "vecrec_foreign"), message(ERR_FINDPLUGIN, "vecrec.pmp"));
  // Text made under one engine is rebound to the drawing engine's vector
  // font (the inbuilt one's is the font's face).
  EXPECT_EQ(error_with("SetFont(GetConstant('#SANS'), 20)\nStartPath(1)\nAddTextToPath(1, 'a')\n"
                       "SetVectorEngine('default')\nGetPathExtents(1)",
                       "vecrec"),
            "");
}

// The pixels of brush 2 (w x h) as one line per row: X where it is 0xFF0000.
const char* const kShow = R"(
function show(w, h)
  local t = BrushToRGBArray(2)
  local out = ''
  for y = 0, h - 1 do
    for x = 0, w - 1 do out = out .. ((t[y * w + x] & 0xFFFFFF) == 0xFF0000 and 'X' or '.') end
    out = out .. '\n'
  end
  DebugPrint(out)
end
)";

// The recorder fills its buffer with full coverage, so each X marks a pixel of that buffer and the
// picture shows exactly where the host placed it.
TEST_F(VectorEngines, PixelsLandWhereThePathSays)
{
  run_engine(std::string(kShow) + R"(
SetFillStyle(1)
StartPath(1) AddBoxToPath(1, 0, 0, 4, 2)
StartPath(3) AddBoxToPath(3, 1, 1, 2, 1)
CreateBrush(2, 8, 6, 0)
SelectBrush(2)
DrawPath(1, C('CENTER'), C('CENTER'), 0xFF0000)
EndSelect()
show(8, 6)
CreateBrush(2, 8, 6, 0)
SelectBrush(2)
DrawPath(3, 2, 2, 0xFF0000)
EndSelect()
show(8, 6)
)");
  // Centring the 4x2 box in 8x6 gives (8 - 4) / 2 = 2 and (6 - 2) / 2 = 2, so columns 2 to 5 of
  // rows 2 and 3 are set. The second box has its own corner at (1, 1) and is drawn at (2, 2), so
  // it starts at (3, 3). The blank line after each picture is DebugPrint's newline following the
  // one that ends the last row.
  EXPECT_EQ(printed(),
            "........\n........\n..XXXX..\n..XXXX..\n........\n........\n\n"
            "........\n........\n........\n...XX...\n........\n........\n\n");
}

// A direct drawing uses the join set at that moment, while a vector brush must keep rendering with
// a style of its own, even after RotateBrush, CopyBrush and ScaleBrush.
TEST_F(VectorEngines, StylesOfDrawingsAndOfBrushes)
{
  run_engine(R"(
SetFillStyle(1)
StartPath(1) AddBoxToPath(1, 0, 0, 4, 2)
CreateBrush(2, 9, 9)
SelectBrush(2)
SetLineJoin(C('JOINROUND'))
DrawPath(1, 0, 0)
SetLineJoin(C('JOINBEVEL'))
DrawPath(1, 0, 0)
EndSelect()
PathToBrush(5, {{id = 1, x = 0, y = 0, color = 0xFF}})
RotateBrush(5, 90)
DebugPrint(GetAttribute(C('BRUSH'), 5, C('ATTRWIDTH')), GetAttribute(C('BRUSH'), 5, C('ATTRHEIGHT')))
-- A copy shares the paths: it renders them after the original is gone.
CopyBrush(5, 6)
FreeBrush(5)
ScaleBrush(6, 8, 4)
DebugPrint(GetAttribute(C('BRUSH'), 6, C('ATTRWIDTH')), GetAttribute(C('BRUSH'), 6, C('ATTRHEIGHT')))
)");
  std::vector<std::string> draws;
  for (const std::string& l : call_lines())
    if (l.rfind("DrawPath", 0) == 0) draws.push_back(l.substr(l.find("size=")));
  // The join was changed to 1 and then 2 before the brush was made, so the 0 in the last two lines
  // cannot come from the current setting.
  const std::vector<std::string> want = {
      "size=4x2 row=4 dest=0,0 offset=0,0 matrix=1,0,0,1 style=1,0,0,0,0,0,10",
      "size=4x2 row=4 dest=0,0 offset=0,0 matrix=1,0,0,1 style=2,0,0,0,0,0,10",
      // The brush keeps the style of its path's StartPath, and is rendered
      // again when it is turned.
      "size=4x2 row=4 dest=0,0 offset=0,0 matrix=1,0,0,1 style=0,0,0,0,0,0,10",
      "size=2x4 row=4 dest=0,0 offset=0,0 matrix=-1.83697e-16,-1,1,-1.83697e-16 style=0,0,0,0,0,0,10",
  };
  // Later renderings, such as those of the copy, are cut off. Taking the minimum keeps resize from
  // padding a short list with empty strings.
  draws.resize(std::min<size_t>(draws.size(), want.size()));
  EXPECT_EQ(draws, want);
  EXPECT_EQ(printed(), "2 4\n8 4\n");
  // Scaling to 8x4 starts from the unturned 4x2 box: 8 / 4 = 2 and 4 / 2 = 2. Measured from the
  // turned 2x4 box the factors would be 4 and 1.
  EXPECT_NE(calls().find("matrix=2,0,0,2"), std::string::npos) << calls();
}

}  // namespace
