// The inbuilt vector engine through the real player: DrawPath into brushes
// against vector_model.py, which builds the same outlines with the same
// FreeType stroker calls and rasterises them (python3-freetype); and the
// values the engine answers exactly.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/script_cases.h"

namespace {

// Turns short case texts into test-language applets, runs them in the player and hands the same
// texts to the model with the saved pictures. applet_of writes the script for one case,
// shape_applet takes over when the case names a draw-library shape, and both end in into_brush,
// which saves the picture. expect_model joins the scripts of all its cases into a single applet,
// so settings made by one case are still in force when the next begins unless that case sets them
// again.
class InbuiltEngine : public pm_test::ScriptCases {
 protected:
  // One case: the model's "style | commands" text (vector_model.py).
  static std::string applet_of(const std::string& text, int id)
  {
    std::istringstream parts(text);
    // The text before the first bar holds the settings and each later part is one path command. In
    // "fill=0 width=2 | M 2 2 | L 12 2" the head gives SetFillStyle(0) and a width of 2, and the
    // two parts give MoveTo and LineTo.
    std::string head, part;
    std::getline(parts, head, '|');
    std::string tl, width = "1", font;
    std::map<std::string, std::string> key;
    std::istringstream keys(head);
    for (std::string kv; keys >> kv;) {
      // Splits at the first equals sign, so every setting must be written as key=value without
      // blanks inside.
      const std::string k = kv.substr(0, kv.find('=')), v = kv.substr(kv.find('=') + 1);
      key[k] = v;
      if (k == "fill") tl += v == "1" ? "SetFillStyle(1)\n" : "SetFillStyle(0)\n";
      if (k == "aa") tl += std::string("SetFormStyle(GetConstant('#") + (v == "1" ? "ANTIALIAS" : "NORMAL") + "'))\n";
      if (k == "rule") tl += "SetFillRule(" + v + ")\n";
      if (k == "join") tl += "SetLineJoin(" + v + ")\n";
      if (k == "cap") tl += "SetLineCap(" + v + ")\n";
      if (k == "miter") tl += "SetMiterLimit(" + v + ")\n";
      if (k == "width") width = v;
      if (k == "font") font = v;
    }
    // Written for every case, with 1 as the default, so a width set by an earlier case in the same
    // applet does not carry over.
    tl += "SetLineWidth(" + width + ")\n";
    const std::string p = std::to_string(id);
    // A shape case has no path commands. It leaves here with the settings gathered so far, and its
    // remaining keys are read from the map.
    if (key.count("shape")) return tl + shape_applet(key, p);
    if (!font.empty()) tl += "SetFont('" + font + "', 40, {engine = GetConstant('#FONTENGINE_INBUILT')})\n";
    tl += "StartPath(" + p + ")\n";
    // Commands whose arguments go through unchanged after the path id. Case matters: in case 19,
    // "l 20 -40" becomes RelLineTo(19, 20, -40), while "L" would give LineTo.
    static const char* const kNames[][2] = {{"M", "MoveTo"}, {"m", "RelMoveTo"}, {"L", "LineTo"},
                                            {"l", "RelLineTo"}, {"C", "CurveTo"}, {"c", "RelCurveTo"},
                                            {"A", "AddArcToPath"}, {"O", "AddCircleToPath"},
                                            {"E", "AddEllipseToPath"}};
    while (std::getline(parts, part, '|')) {
      // Drops the blank after the bar. A part must hold at least one other character, since substr
      // throws when the search finds none.
      part = part.substr(part.find_first_not_of(' '));
      // The command is one character and its arguments start after the blank that follows. A lone
      // Z at the end of the text has no third character to start from, hence the size test.
      const std::string op = part.substr(0, 1), rest = part.size() > 1 ? part.substr(2) : "";
      std::vector<std::string> args;
      std::istringstream words(rest);
      for (std::string w; words >> w;) args.push_back(w);
      // Puts a comma before each argument, so the result can directly follow the path id and is
      // empty when there are no arguments.
      auto joined = [&](size_t from, size_t to) {
        std::string out;
        for (size_t i = from; i < to && i < args.size(); i++) out += ", " + args[i];
        return out;
      };
      if (op == "Z") tl += "ClosePath(" + p + ")\n";
      if (op == "N") tl += "StartSubPath(" + p + ")\n";
      // Uses the raw rest and not the split words, so inner blanks and undecodable bytes reach the
      // engine; only the blanks before the next bar are trimmed. The text stands in single quotes
      // in the script, so it must not contain one itself.
      if (op == "T") tl += "AddTextToPath(" + p + ", '" + rest.substr(0, rest.find_last_not_of(' ') + 1) + "')\n";
      // A box needs all eight numbers: x, y, width and height, then the four corners, which are
      // read without a bounds check.
      if (op == "B")
        tl += "AddBoxToPath(" + p + joined(0, 4) + ", {cornera = " + args[4] + ", cornerb = " + args[5] +
              ", cornerc = " + args[6] + ", cornerd = " + args[7] + "})\n";
      for (const auto& n : kNames)
        if (op == n[0]) tl += std::string(n[1]) + "(" + p + joined(0, args.size()) + ")\n";
    }
    return tl + into_brush(p, "DrawPath(" + p + ", 0, 0, 0xFFFFFF)");
  }

  static std::string into_brush(const std::string& p, const std::string& draw)
  {
    // The id serves as brush number and in the file name, so case 3 is saved as case3.png, the
    // name expect_model passes to the model. The brush is 220 by 140, and a case must fit in it to
    // be compared as a whole.
    return "CreateBrush(" + p + ", 220, 140)\nSelectBrush(" + p + ")\n" + draw + "\nEndSelect()\nSaveBrush(" + p +
           ", 'case" + p + ".png', 0, 1)\n";
  }

  // A draw-library shape at x, y (vector_model.py's shape keys).
  static std::string shape_applet(std::map<std::string, std::string>& k, const std::string& p)
  {
    // Reading through operator[] adds an empty string for a missing key, which is why the map is
    // not const. A shape must therefore name every key its branch uses, or the script gets an
    // empty argument.
    const std::string at = k["x"] + ", " + k["y"] + ", ", colour = "0xFFFFFF";
    const std::string& kind = k["shape"];
    std::string draw;
    if (kind == "circle") draw = "Circle(" + at + k["rx"] + ", " + colour + ")";
    if (kind == "ellipse") draw = "Ellipse(" + at + k["rx"] + ", " + k["ry"] + ", " + colour + ")";
    if (kind == "arc")
      draw = "Arc(" + at + k["rx"] + ", " + k["ry"] + ", " + k["start"] + ", " + k["end"] + ", " + colour + ", " +
             k["cw"] + ")";
    if (kind == "box")
      draw = "Box(" + at + k["w"] + ", " + k["h"] + ", " + colour + ", {cornera = " + k["a"] + ", cornerb = " + k["b"] +
             ", cornerc = " + k["c"] + ", cornerd = " + k["d"] + "})";
    return into_brush(p, draw);
  }

  // Every case drawn by one applet run, then judged by one model run; with
  // counts, each case's "ok" line also names its covered pixels.
  void expect_model(const std::vector<std::string>& cases, const std::string& tolerance,
                    const std::vector<int>& counts = {})
  {
    std::string source;
    // Ids start at 1, so the loop below that builds the model's command line has to add the same 1
    // to find the pictures.
    for (size_t i = 0; i < cases.size(); i++) source += applet_of(cases[i], int(i) + 1);
    pm_test::RunResult r = run_tl(source, device() + " -QUIET");
    ASSERT_EQ(r.status, 0) << debug_text() << r.err;
    std::string cmd = "/usr/bin/python3 " + pm_test::quote(pm_test::source_dir() + "/tests/vector/vector_model.py") +
                      " " + tolerance;
    // The model gets pairs of case text and picture file, in case order, and its answers are read
    // back in that order, one line for each case.
    for (size_t i = 0; i < cases.size(); i++)
      cmd += " " + pm_test::quote(cases[i]) + " " + pm_test::quote("case" + std::to_string(i + 1) + ".png");
    pm_test::RunResult m = run(cmd);
    ASSERT_EQ(m.status, 0) << m.err;
    std::istringstream lines(m.out);
    std::string line;
    for (size_t i = 0; i < cases.size(); i++) {
      // With too few lines the remaining cases fail under their own names instead of repeating the
      // last line read.
      if (!std::getline(lines, line)) line = "<no line>";
      // rfind with position 0 tests only the start of the line, so the pixel count after "ok" does
      // not matter unless counts holds one for this case.
      EXPECT_EQ(line.rfind("ok", 0), 0u) << cases[i] << ": " << line;
      if (i < counts.size()) EXPECT_EQ(line, "ok " + std::to_string(counts[i])) << cases[i];
    }
  }
};

const char* const kVera = "/usr/share/fonts/truetype/ttf-bitstream-vera/Vera.ttf";

// Lists the cases shared by the coverage tests, in either mode. The nested loops at the end add 45
// strokes: for each of the nine pairs of cap and join, miter 4 is drawn in all three widths, while
// miters 1 and 10 are drawn only in width 7.
std::vector<std::string> model_cases(bool antialias)
{
  const std::string aa = antialias ? "aa=1 " : "aa=0 ";
  std::vector<std::string> cases = {
      // The edge cases: open and closed triangles filled and stroked, a
      // path that begins with a line.
      "fill=1 | M 0 0 | L 10 0 | L 10 10",
      "fill=1 | M 0 0 | L 10 0 | L 10 10 | Z",
      "fill=0 width=2 | M 2 2 | L 12 2 | L 12 12",
      "fill=0 width=2 | M 2 2 | L 12 2 | L 12 12 | Z",
      "fill=0 width=3 | L 5 5 | L 20 5 | L 20 20",
      // Circles, ellipses and arcs both ways, start above end.
      "fill=1 | O 50 50 50 | Z",
      "fill=1 | E 100 60 50 20 | Z",
      "fill=1 | M 60 60 | A 60 60 50 30 200 45 1 | Z",
      "fill=1 | M 60 60 | A 60 60 50 30 200 45 0 | Z",
      "fill=0 width=2 | A 60 60 40 40 30 300 1",
      "fill=0 width=2 | A 60 60 40 40 300 30 0",
      // Rounded boxes.
      "fill=1 | B 5 5 120 80 0 0 0 0",
      "fill=1 | B 5 5 120 80 1 1 1 1",
      "fill=1 | B 5 5 120 80 50 50 50 50",
      "fill=1 | B 5 5 100 100 100 100 100 100",
      "fill=1 | B 5 5 120 80 150 0 50 100",
      "fill=0 width=3 | B 5 5 120 80 50 0 100 1",
      // Curves absolute and relative; a box after an open line.
      "fill=1 | M 5 5 | C 100 0 0 100 100 100 | Z",
      "fill=0 width=2 | M 5 5 | c 90 -5 -5 90 90 90 | l 20 -40",
      "fill=0 width=2 | M 5 60 | L 60 60 | B 80 10 40 40 0 0 0 0",
      // A self-crossing star with both fill rules.
      "fill=1 rule=0 | M 60 5 | L 95 110 | L 5 45 | L 115 45 | L 25 110 | Z",
      "fill=1 rule=1 | M 60 5 | L 95 110 | L 5 45 | L 115 45 | L 25 110 | Z",
      // Text.
      std::string("fill=1 font=") + kVera + " | M 5 60 | T AV\xC3\xA9\xC2\xA9",
      std::string("fill=0 width=1 font=") + kVera + " | M 5 60 | T AV\xC3\xA9\xC2\xA9",
      // A sequence the reader does not decode is one missing glyph, and a
      // lead byte before the end takes nothing after it.
      std::string("fill=1 font=") + kVera + " | M 5 60 | T a\xE2\x82\xAC\x62",
      std::string("fill=1 font=") + kVera + " | M 5 60 | T a\xA9\xA9z\xC3",
  };
  // Each cap with each join, miter limits and widths.
  for (int cap = 0; cap < 3; cap++)
    for (int join = 0; join < 3; join++)
      for (const char* miter : {"1", "4", "10"})
        for (const char* width : {"1", "2", "7"})
          if (std::string(miter) == "4" || std::string(width) == "7")
            cases.push_back("fill=0 cap=" + std::to_string(cap) + " join=" + std::to_string(join) + " miter=" + miter +
                            " width=" + width + " | M 10 10 | L 80 20 | L 20 40 | L 90 90");
  // Each case carries its own mode at the front, as in "aa=1 fill=1 | M 0 0", so it holds whatever
  // the case before it has set.
  for (std::string& c : cases) c = aa + c;
  return cases;
}

// Two-level pixels are compared with a tolerance of 0, while the anti-aliased run below is given
// 4.
TEST_F(InbuiltEngine, TwoLevelCoverageEqualsTheModel) { expect_model(model_cases(false), "0"); }

TEST_F(InbuiltEngine, AntiAliasedCoverageEqualsTheModel) { expect_model(model_cases(true), "4"); }

TEST_F(InbuiltEngine, FillsAgreeWithCairoOnTheSameSegments)
{
  // Keeps the filled outlines without text; strokes and font cases are left out of this
  // comparison. The word cairo goes to the model in the place of a tolerance.
  std::vector<std::string> fills;
  for (const std::string& c : model_cases(true))
    if (c.find("fill=1") != std::string::npos && c.find("font=") == std::string::npos) fills.push_back(c);
  expect_model(fills, "cairo");
}

TEST_F(InbuiltEngine, SmoothShapesOfTheDrawLibraryEqualTheModel)
{
  // These texts have no bar, so the whole text is read as settings. The first one becomes
  // Circle(5, 5, 10, 0xFFFFFF) in a brush of its own.
  expect_model(
      {
          "aa=1 fill=1 shape=circle x=5 y=5 rx=10",
          "aa=1 fill=0 width=3 shape=circle x=5 y=5 rx=10",
          "aa=1 fill=1 shape=ellipse x=5 y=5 rx=40 ry=15",
          // Partial arcs lie where they lie in their whole ellipse's box.
          "aa=1 fill=1 shape=arc x=5 y=5 rx=40 ry=30 start=0 end=90 cw=1",
          "aa=1 fill=1 shape=arc x=5 y=5 rx=40 ry=30 start=200 end=45 cw=1",
          "aa=1 fill=1 shape=arc x=5 y=5 rx=40 ry=30 start=45 end=200 cw=0",
          "aa=1 fill=0 width=2 shape=arc x=5 y=5 rx=40 ry=30 start=30 end=300 cw=1",
          "aa=1 fill=1 shape=box x=5 y=5 w=120 h=80 a=50 b=0 c=100 d=20",
          "aa=1 fill=0 width=4 shape=box x=5 y=5 w=120 h=80 a=50 b=50 c=50 d=50",
      },
      "4");
}

TEST_F(InbuiltEngine, PixelCountsOfTheEdgeCases)
{
  // An open triangle encloses nothing in either mode; closed, 55 pixels
  // (anti-aliased: 45 full and 10 on the diagonal); the box is its square.
  const std::vector<std::string> cases = {"fill=1 | M 0 0 | L 10 0 | L 10 10", "fill=1 | M 0 0 | L 10 0 | L 10 10 | Z",
                                          "fill=1 | B 0 0 100 100 0 0 0 0"};
  // The fourth character of the prefix is the mode digit, which picks the tolerance below. The
  // counts are the same in both modes: the closed triangle covers 1 + 2 + ... + 10 = 55 pixels and
  // the box 100 * 100 = 10000.
  for (const char* aa : {"aa=0 ", "aa=1 "}) {
    std::vector<std::string> these;
    for (const std::string& c : cases) these.push_back(aa + c);
    expect_model(these, aa[3] == '0' ? "0" : "4", {0, 55, 10000});
  }
  // A dash pattern changes nothing the engine draws.
  const std::string path = "SetLineWidth(3)\nStartPath(1)\nMoveTo(1, 5, 5)\nLineTo(1, 90, 40)\nLineTo(1, 20, 80)\n"
                           "CreateBrush(1, 100, 100)\nSelectBrush(1)\nDrawPath(1, 0, 0, 0xFFFFFF)\nEndSelect()\n";
  // The two scripts differ only in the SetDash call and the file name, so equal picture files mean
  // that the dash had no effect.
  ASSERT_EQ(run_tl(path + "SaveBrush(1, 'solid.png', 0, 1)").status, 0);
  ASSERT_EQ(run_tl("SetDash(0, 4, 2)\n" + path + "SaveBrush(1, 'dashed.png', 0, 1)").status, 0);
  EXPECT_EQ(pm_test::slurp(dir_ / "solid.png"), pm_test::slurp(dir_ / "dashed.png"));
}

TEST_F(InbuiltEngine, PathToBrushKeepsTheCoverageAsItsAlpha)
{
  // The path brush's alpha plane is the coverage DrawPath gives in a black
  // brush (which rounds a blend down by up to 4 levels), its colour the path's.
  for (const char* aa : {"NORMAL", "ANTIALIAS"}) {
    // Two closed figures in one path, which overlap slightly: a circle of radius 18 around 30, 20
    // and a box of 25 by 12.
    const std::string path = std::string("SetFormStyle(GetConstant('#") + aa + "'))\nSetFillStyle(1)\nStartPath(1)\n" +
                             "AddCircleToPath(1, 30, 20, 18)\nClosePath(1)\nAddBoxToPath(1, 40, 30, 25, 12)\nClosePath(1)\n";
    ASSERT_EQ(run_tl(path + "PathToBrush(2, {{id = 1, color = 0xFFFFFF}})\nSaveBrush(2, 'brush.png', 0, 1)\n"
                              "CreateBrush(3, 100, 60)\nSelectBrush(3)\nDrawPath(1, 0, 0, 0xFFFFFF)\nEndSelect()\n"
                              "SaveBrush(3, 'drawn.png', 0, 1)\n")
                  .status,
              0)
        << debug_text();
    // Compares the path brush's alpha with the red channel of the drawn brush, pixel by pixel.
    // Positions beyond the path brush count as transparent, so its smaller size is no error. Alpha
    // may exceed the drawn value by the tolerance but never fall below it. The floor of 1000 full
    // pixels stops two empty pictures from passing: the circle covers about 1018 and the box 300,
    // less the small overlap.
    const std::string check = R"(
import sys
from PIL import Image
b = Image.open('brush.png').convert('RGBA'); d = Image.open('drawn.png').convert('RGB')
tol = int(sys.argv[1]); worst = 0; covered = 0
for y in range(d.size[1]):
    for x in range(d.size[0]):
        want = d.getpixel((x, y))[0]
        r, g, bl, a = b.getpixel((x, y)) if x < b.size[0] and y < b.size[1] else (0, 0, 0, 0)
        if a and (r, g, bl) != (255, 255, 255): print('colour', x, y, (r, g, bl)); sys.exit(1)
        if a < want or a - want > tol: print('alpha', x, y, a, want); sys.exit(1)
        covered += a == 255
print('ok' if covered > 1000 else 'only %d covered' % covered)
)";
    pm_test::spit(dir_ / "check.py", check);
    // Without anti-aliasing no partial coverage is blended, so nothing is rounded and the
    // tolerance is 0.
    pm_test::RunResult m = run(std::string("/usr/bin/python3 check.py ") + (aa[0] == 'N' ? "0" : "4"));
    EXPECT_EQ(m.out, "ok\n") << aa << m.err;
  }
  // ConvertToBrush and GetBrushLink make the same brush, the path table in
  // the frame's place.
  const std::string path = "SetFillStyle(1)\nStartPath(1)\nAddCircleToPath(1, 30, 20, 18)\nClosePath(1)\n"
                           "items = {{id = 1, x = 3, color = 0xFF00}}\n";
  // All three calls get the same items table within one applet, so the brushes can differ only
  // through the call that made them.
  ASSERT_EQ(run_tl(path + "PathToBrush(2, items)\nSaveBrush(2, 'path.png', 0, 1)\n"
                          "ConvertToBrush(49, 0, 3, items)\nSaveBrush(3, 'convert.png', 0, 1)\n"
                          "GetBrushLink(4, 49, 0, items)\nSaveBrush(4, 'link.png', 0, 1)\n")
                .status,
            0)
      << debug_text();
  EXPECT_EQ(pm_test::slurp(dir_ / "convert.png"), pm_test::slurp(dir_ / "path.png"));
  EXPECT_EQ(pm_test::slurp(dir_ / "link.png"), pm_test::slurp(dir_ / "path.png"));
}

TEST_F(InbuiltEngine, VectorTextLeavesTheTrueTypeRunAlone)
{
  const std::string font = std::string("SetFont('") + kVera + "', 20, {engine = GetConstant('#FONTENGINE_INBUILT')})\n";
  const std::string run = "CreateBrush(1, 200, 40)\nSelectBrush(1)\nTextOut(0, 0, 'Quickly')\nEndSelect()\n";
  const std::string vector = "SetFillStyle(1)\nStartPath(2)\nMoveTo(2, 0, 30)\nAddTextToPath(2, 'Quickly')\n"
                             "CreateBrush(2, 200, 60)\nSelectBrush(2)\nDrawPath(2, 0, 0)\nEndSelect()\n";
  // The plain run is the reference. The second applet draws the same word as a path first, with
  // the same font, so anything the outline work left changed in the font would show in the TextOut
  // that follows.
  ASSERT_EQ(run_tl(font + run + "SaveBrush(1, 'plain.png', 0, 1)\n").status, 0);
  ASSERT_EQ(run_tl(font + vector + run + "SaveBrush(1, 'after.png', 0, 1)\n").status, 0);
  EXPECT_EQ(pm_test::slurp(dir_ / "plain.png"), pm_test::slurp(dir_ / "after.png"));
}

TEST_F(InbuiltEngine, HostileValuesEndQuickly)
{
  // Far angles, negative radii and far coordinates: measured, drawn where
  // they fit, never a hang (the sanitizer build makes a float cast that
  // overflows fatal).
  const std::string draw = "\nCreateBrush(9, 40, 40)\nSelectBrush(9)\nExitOnError(False)\nDrawPath(1, 0, 0)\n"
                           "EndSelect()\nDebugPrint(GetPathExtents(1))\nDebugPrint(GetCurrentPoint(1))\n";
  for (const char* path : {"AddArcToPath(1, 20, 20, 10, 10, 1e300, 10)", "AddArcToPath(1, 20, 20, 10, 10, 10, 1e300, 0)",
                           "AddArcToPath(1, 20, 20, -10, -5, 0, 270)", "AddCircleToPath(1, 1e12, -1e12, 1e12)",
                           "MoveTo(1, 1e12, 5) LineTo(1, -1e12, 1e300) CurveTo(1, 1e300, 1, 1, -1e300, 0, 0)",
                           "AddBoxToPath(1, -1e12, 0, 2e12, 10, {roundlevel = 100})"}) {
    // Each path is both filled and stroked, since the stroke builds a further outline from the
    // same extreme numbers.
    for (const char* fill : {"SetFillStyle(1)\n", "SetFillStyle(0)\nSetLineWidth(7)\n"}) {
      pm_test::RunResult r = run_tl(std::string(fill) + "StartPath(1)\n" + path + draw, device() + " -QUIET");
      EXPECT_EQ(r.status, 0) << path << r.err;
      // Asks only that something was printed; the values themselves are not checked.
      EXPECT_NE(debug_text().find('\n'), std::string::npos) << path;
    }
  }
}

TEST_F(InbuiltEngine, AnswersExactly)
{
  // The helpers join several return values into one string, so each answer can be compared as
  // text. Path 1 is closed and path 6 is the same circle left open, and both must give the same
  // extents.
  const std::string prelude = R"(
SetFillStyle(1)
function ext(p) local a, b, c, d = GetPathExtents(p) return a .. ' ' .. b .. ' ' .. c .. ' ' .. d end
function pt(p) local x, y = GetCurrentPoint(p) return x .. ' ' .. y end
function items(id)
  local line = ''
  for r in PathItems(id) do
    line = line .. '[' .. r.type
    if r.type == 'MoveTo' or r.type == 'LineTo' then line = line .. ' ' .. r.rel .. ' ' .. r.x .. ' ' .. r.y end
    if r.type == 'Box' then line = line .. ' ' .. r.x .. ' ' .. r.y .. ' ' .. r.width .. ' ' .. r.height end
    line = line .. ']'
  end
  return line
end
StartPath(1) AddCircleToPath(1, 50, 50, 50) ClosePath(1)
StartPath(2) AddEllipseToPath(2, 100, 60, 50, 20) ClosePath(2)
StartPath(3) MoveTo(3, 0, 0) LineTo(3, 10, 0) LineTo(3, 10, 10)
StartPath(4) MoveTo(4, 0, 0) RelLineTo(4, 5, 0) TranslatePath(4, 10, 0)
StartPath(5) AddBoxToPath(5, 10, 20, 20, 20) NormalizePath(5)
StartPath(6) AddCircleToPath(6, 50, 50, 50)
)";
  // The odd fraction is 1/64 of a pixel, the unit of FreeType's outlines: 100 - 1/64 = 99.984375.
  // In path 4 the translation by 10 moves the absolute MoveTo from 0 to 10 but leaves the relative
  // step of 5 alone. Normalizing path 5 moves its box from 10, 20 to the origin. The row that
  // closes path 3 changes its current point, so the plain pt(3) stands before it.
  const std::vector<pm_test::OutputCase> cases = {
      {"ext(1)", "0 0 100 99.984375"},
      {"ext(2)", "50 39.984375 150 79.984375"},
      {"pt(3)", "10 10"},
      {"(function() ClosePath(3) return pt(3) end)()", "0 0"},
      {"items(4)", "[MoveTo 0 10 0][LineTo 1 5 0]"},
      {"items(5)", "[Box 0 0 20 20]"},
      // An open circle encloses nothing, yet measures as the circle.
      {"ext(6)", "0 0 100 99.984375"},
  };
  expect_outputs(cases, prelude);
}

}  // namespace
