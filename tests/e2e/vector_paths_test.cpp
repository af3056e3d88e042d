// The vectorgraphics library through the real player with the inbuilt
// engine: what each command stores and returns, the records PathItems
// walks, and the code and message of every refusal. What the engine is
// handed and draws is tested with a recording engine (tests/plugins).
#include "e2e/script_cases.h"

namespace {

using pm_test::ErrorCase;
using pm_test::OutputCase;

// Runs script snippets from two tables through the player and compares what they print or how they
// fail. The output test puts one prelude before its cases, which builds paths 1 to 6 and a copy p,
// so its expectations rest on the state that prelude ends in. The error test has no prelude: each
// case creates the path it needs in its own source.
class VectorPaths : public pm_test::ScriptCases {};

// Prints every record of a path on one line: "type field=value ...".
const char* const kItems = R"(
function items(id)
  local line = ''
  for r in PathItems(id) do
    line = line .. '[' .. r.type
    if r.type == 'MoveTo' or r.type == 'LineTo' then line = line .. ' ' .. r.rel .. ' ' .. r.x .. ' ' .. r.y end
    if r.type == 'CurveTo' then
      line = line .. ' ' .. r.rel .. ' ' .. r.x1 .. ' ' .. r.y1 .. ' ' .. r.x2 .. ' ' .. r.y2 .. ' ' .. r.x3 .. ' ' .. r.y3
    end
    if r.type == 'Arc' then
      line = line .. ' ' .. r.xc .. ' ' .. r.yc .. ' ' .. r.ra .. ' ' .. r.rb .. ' ' .. r.start .. ' ' .. r['end'] .. ' ' .. r.clockwise
    end
    if r.type == 'Box' then
      line = line .. ' ' .. r.x .. ' ' .. r.y .. ' ' .. r.width .. ' ' .. r.height .. ' ' .. r.round[0] .. ' ' .. r.round[1] .. ' ' .. r.round[2] .. ' ' .. r.round[3]
    end
    line = line .. ']'
  end
  return line
end
function C(name) return GetConstant('#' .. name) end
function dash() local o, t = GetDash() if o == -1 then return -1 end return o .. ' {' .. t[0] .. ' ' .. t[1] .. '}' end
)";

// Cases that change a path or a setting stand below those that read its earlier state: FreePath(p)
// comes after items(p), TranslatePath(3, 5, 5) after the extents and current point of path 3, and
// the Set calls after the line with the defaults. Keep that order when adding a case, as one
// prelude serves the whole table.
TEST_F(VectorPaths, CommandsStoreAndReturnWhatTheyShould)
{
  // The answers for an empty path are stored in variables at once, because path 1 is filled a few
  // lines later. CopyPath(1, Nil) hands back the new path in p, and the long run of commands goes
  // to p, so path 1 still has just its two records when CopyPath(1, 3) copies it. The last loop
  // clears path 1 while walking it: the walk must end after one record although there were two.
  const std::string prelude = std::string(kItems) + R"(
StartPath(1)
empty_new = IsPathEmpty(1)
extents_empty = {GetPathExtents(1)}
point_empty = {GetCurrentPoint(1)}
MoveTo(1, 1, 2)
LineTo(1, 3.5, -4)
p = CopyPath(1, Nil)
RelMoveTo(p, 5, 6) RelLineTo(p, 7, 8)
CurveTo(p, 1, 2, 3, 4, 5, 6) RelCurveTo(p, -1, -2, -3, -4, -5, -6)
StartSubPath(p) ClosePath(p)
AddArcToPath(p, 10, 20, 30, 40, 45, 90) AddArcToPath(p, 1, 2, 3, 4, 5, 6, 0)
AddCircleToPath(p, 5, 6, 7) AddEllipseToPath(p, 1, 2, 3, 4)
AddBoxToPath(p, 1, 2, 3, 4) AddBoxToPath(p, 0, 0, 9, 9, {roundlevel = 20, cornerc = 50})
StartPath(2) MoveTo(2, 0, 0)
CopyPath(1, 3)
AppendPath(3, 2)
FreePath(2)
StartPath(4) MoveTo(4, 1, 1) ClearPath(4)
StartPath(5) StartPath(6) AppendPath(5, 6)
walked = 0
for r in PathItems(1) do walked = walked + 1 ClearPath(1) end
)";
  // Some expected values are derived from the prelude. ATTRCOUNT is 6 because 1, p, 2, 3, 4, 5 and
  // 6 were created and 2 was freed. Path 3 draws from (1, 2) to (3.5, -4), so half the stroke
  // width on each side gives 0.5 -4.5 4 2.5; the trailing MoveTo to (0, 0) adds nothing.
  // Translated by 5, its points are (6, 7), (8.5, 1) and (5, 5), and normalizing subtracts (6, 1),
  // which leaves that last move at (-1, 4).
  const std::vector<OutputCase> cases = {
      {"empty_new", "1"},
      {"extents_empty[0], extents_empty[1], extents_empty[2], extents_empty[3]", "0 0 0 0"},
      {"point_empty[0], point_empty[1]", "0 0"},
      {"IsPathEmpty(p)", "0"},
      {"items(p)",
       "[MoveTo 0 1 2][LineTo 0 3.5 -4][MoveTo 1 5 6][LineTo 1 7 8][CurveTo 0 1 2 3 4 5 6][CurveTo 1 -1 -2 -3 -4 -5 -6]"
       "[NewSubPath][ClosePath][Arc 10 20 30 40 45 90 1][Arc 1 2 3 4 5 6 0][Arc 5 6 7 7 0 360 1][Arc 1 2 3 4 0 360 1]"
       "[Box 1 2 3 4 0 0 0 0][Box 0 0 9 9 20 20 50 20]"},
      {"items(3)", "[MoveTo 0 1 2][LineTo 0 3.5 -4][MoveTo 0 0 0]"},
      {"IsPathEmpty(4), items(4)", "1 "},
      {"IsPathEmpty(5)", "1"},
      {"walked, IsPathEmpty(1)", "1 1"},
      {"GetLineJoin(), GetLineCap(), GetFillRule(), GetMiterLimit(), dash()", "0 0 0 10 -1"},
      {"SetMiterLimit(4), GetMiterLimit()", "4 4"},
      {"(function() SetLineJoin(C('JOINBEVEL')) SetLineCap(C('CAPROUND')) SetFillRule(C('FILLRULEEVENODD')) "
       "return GetLineJoin() .. GetLineCap() .. GetFillRule() end)()",
       "211"},
      {"(function() SetDash(2, 3, 4) return dash() end)()", "2 {3 4}"},
      {"(function() SetDash(0, -1) return dash() end)()", "-1"},
      {"(function() SetDash(1, 5) local o, t = GetDash() return o .. ' ' .. t[0] end)()", "1 5"},
      {"C('JOINMITER'), C('JOINROUND'), C('JOINBEVEL'), C('CAPBUTT'), C('CAPROUND'), C('CAPSQUARE'), "
       "C('FILLRULEWINDING'), C('FILLRULEEVENODD')",
       "0 1 2 0 1 2 0 1"},
      {"GetAttribute(C('VECTORPATH'), 0, C('ATTRCOUNT'))", "6"},
      // The inbuilt engine measures the stroke of width 1 and moves the coordinates.
      {"GetPathExtents(3)", "0.5 -4.5 4 2.5"},
      {"(function() local x, y = GetCurrentPoint(3) return x .. ' ' .. y end)()", "0 0"},
      {"(function() TranslatePath(3, 5, 5) NormalizePath(3) return items(3) end)()",
       "[MoveTo 0 0 6][LineTo 0 2.5 0][MoveTo 0 -1 4]"},
      {"(function() local q = StartPath(Nil) FreePath(p) MoveTo(q, 1, 1) return IsPathEmpty(q) end)()", "0"},
      {"(function() SetVectorEngine('DEFAULT') SetVectorEngine('default') return 1 end)()", "1"},
      {"(function() ForcePathUse(1) ForcePathUse(0) return 1 end)()", "1"},
  };
  expect_outputs(cases, prelude);
}

// Besides the source and the code, a case can give the number or the text that belongs to its
// message, such as the missing id 7 or the field name "id".
TEST_F(VectorPaths, RefusalsGiveTheirCodeAndMessage)
{
  // A path with one record, so that the refusal comes from the command under test and not from a
  // missing or empty path.
  const std::string one = "StartPath(1)\nMoveTo(1, 0, 0)\n";
  // The product exceeds the range of a double and becomes infinity; infinity minus infinity then
  // gives a NaN, so both kinds of non-finite number are covered. The parentheses keep the product
  // whole inside a larger expression.
  const std::string inf = "(1e308 * 10)";
  // An unknown numeric id gives ERR_FINDPATH, a freed automatic one ERR_FINDARRAY. The engine name
  // gets ".pmp" added unless it already ends so in either case, hence 'NoSuch.PMP' comes back
  // unchanged. In the argument count cases path 1 does not exist, yet the count is what gets
  // reported.
  const std::vector<ErrorCase> cases = {
      {"FreePath(7)", ERR_FINDPATH, 7},
      {"local p = StartPath(Nil)\nFreePath(p)\nFreePath(p)", ERR_FINDARRAY},
      {"local p = StartPath(Nil)\nFreePath(p)\nMoveTo(p, 1, 1)", ERR_FINDARRAY},
      {one + "CopyPath(1, 1)", ERR_WRONGUSAGE},
      {one + "AppendPath(1, 1)", ERR_WRONGUSAGE},
      {"StartPath(1)\nAppendPath(1, 2)", ERR_FINDPATH, 2},
      {"StartPath(1)\nDrawPath(1, 0, 0)", ERR_EMPTYPATH},
      {one + "ClearPath(1)\nDrawPath(1, 0, 0)", ERR_EMPTYPATH},
      {one + "AddTextToPath(1, 'abc')", ERR_VFONTTYPE},
      {one + "AddTextToPath(1, 'abc', {encoding = 5})", ERR_WRONGUSAGE},
      {one + "PathToBrush(1, {})", ERR_EMPTYTABLE},
      {one + "PathToBrush(1, {5})", ERR_TABEXPECTED3},
      {one + "PathToBrush(1, {{x = 1}})", ERR_MISSINGFIELD, 0, "id"},
      {one + "PathToBrush(1, {{id = 9}})", ERR_FINDPATH, 9},
      {"SetVectorEngine('nosuch')", ERR_FINDPLUGIN, 0, "nosuch.pmp"},
      {"SetVectorEngine('NoSuch.PMP')", ERR_FINDPLUGIN, 0, "NoSuch.PMP"},
      {one + "MoveTo(1, " + inf + " - " + inf + ", 0)", ERR_WRONGUSAGE},
      {one + "LineTo(1, 0, " + inf + ")", ERR_WRONGUSAGE},
      {one + "AddBoxToPath(1, 0, 0, " + inf + ", 1)", ERR_WRONGUSAGE},
      {"SetDash(0, " + inf + ")", ERR_WRONGUSAGE},
      {"SetMiterLimit(" + inf + ")", ERR_WRONGUSAGE},
      {one + "TranslatePath(1, " + inf + ", 0)", ERR_WRONGUSAGE},
      {"MoveTo(1, 0)", ERR_MISSINGPARAMTR},
      {"CurveTo(1, 0, 0, 0, 0, 0, 0, 0)", ERR_TOOMANYARGS},
      {"SetDash(1)", ERR_MISSINGPARAMTR},
      {"GetDash(1)", ERR_TOOMANYARGS},
  };
  expect_errors(cases);
}

}  // namespace
