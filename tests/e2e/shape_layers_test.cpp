// Shapes and lines as layers through the real player, headless, on
// displays made with {layers = 1}: a table of shapes, turned or not, with
// and without anti-aliasing, drawn with layers on gives SaveSnapshot's
// bytes of the same drawn without layers (both read by PIL); the layer
// records the shapes make (GetAttribute's layer answers); the draw style's
// border, shadow, thick outline and transparency drawn as layer effects;
// Cls freeing the layers; a picture selected in layer mode; a transform no
// bitmap holds.
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/brush_support.h"

namespace {

using brush_test::Argb;

constexpr const char* kPrelude = R"(
function C(n) return GetConstant('#' .. n) end
function snap(file) SaveSnapshot(file, C('SNAPDISPLAY'), C('IMGFMT_PNG')) end
function attr(id, a) return GetAttribute(C('LAYER'), id, C('ATTR' .. a)) end
-- a display of its own picture, w x h of one colour
function display(id, w, h, colour, options)
  CreateBGPic(id, w, h, colour)
  local o = options or {}
  o.bgpic = id
  CreateDisplay(id, o)
  SelectDisplay(id)
end
)";

class ShapeLayers : public brush_test::BrushTest {
 protected:
  std::string printed(const std::string& source) { return ok(kPrelude + source); }
  Argb snapshot(const std::string& file) { return pil(file, "opaque"); }
  Argb draw_model(const std::string& ops)
  {
    pm_test::spit(dir_ / "model.txt", ops);
    const std::string script = pm_test::source_dir() + "/tests/e2e/draw/draw_model.py";
    return parse(tool("/usr/bin/python3 " + pm_test::quote(script) + " model.txt"));
  }
  static void has(const std::string& text, const std::string& line)
  {
    EXPECT_NE(text.find(line + "\n"), std::string::npos) << "missing \"" << line << "\" in\n" << text;
  }
};

// The table's cells: one shape in each, 80 pixels apart.
constexpr int kCell = 80;

struct Shape {
  const char* name;
  const char* call;  // X, Y the cell's corner; OPTIONS the options table's fields
};
const Shape kShapes[] = {
    {"box", "Box(X, Y, 40, 26, 0x30A0F0, {OPTIONS})"},
    {"rounded box", "Box(X, Y, 40, 26, 0x40B0FF, {roundlevel = 40, OPTIONS})"},
    {"circle", "Circle(X, Y, 15, 0x50C010, {OPTIONS})"},
    {"ellipse", "Ellipse(X, Y, 20, 11, 0x60D020, {OPTIONS})"},
    {"arc", "Arc(X, Y, 20, 14, 30, 250, 0x70E030, {OPTIONS})"},
    {"polygon", "Polygon(X, Y, {0, 0, 30, 5, 18, 30, 4, 20}, 4, 0x80F040, {OPTIONS})"},
    {"line 1", "Line(X, Y, X + 35, Y + 20, 0x9000FF, {OPTIONS})"},
    {"line 5", "Line(X, Y, X + 35, Y + 20, 0xA010FF, {thickness = 5, OPTIONS})"},
};
const char* const kTransforms[] = {"", "rotate = 30", "rotate = 90", "scalex = 2"};

std::string replaced(std::string s, const std::string& what, const std::string& with)
{
  for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + with.size()))
    s.replace(at, what.size(), with);
  return s;
}

TEST_F(ShapeLayers, ShapesOnLayersAreTheShapesDrawnWithoutLayers)
{
  // Rows: each transform without and then with anti-aliasing; columns: the
  // shapes. A one-pixel line without anti-aliasing (also the thick line
  // turned by 90 degrees, which becomes one pixel thin) is left out of the
  // table: without layers it takes the display's fast road, whose back
  // buffer gets the pen's line, where a layer holds the stepped line (below).
  std::string scene = "function scene()\n";
  std::vector<std::string> labels;
  int row = 0;
  for (int antialias = 0; antialias < 2; antialias++) {
    for (const char* t : kTransforms) {
      scene += std::string("SetFormStyle(C('") + (antialias ? "ANTIALIAS" : "NORMAL") + "'))\n";
      for (size_t i = 0; i < std::size(kShapes); i++) {
        const std::string label = std::string(kShapes[i].name) + " {" + t + "}" + (antialias ? " anti-aliased" : "");
        labels.push_back(label);
        if (!antialias && (i == 6 || (i == 7 && row == 2))) continue;
        std::string call = replaced(kShapes[i].call, "OPTIONS", t);
        call = replaced(call, ", {, ", ", {");
        call = replaced(call, ", }", "}");
        call = replaced(call, "X", std::to_string(10 + kCell * static_cast<int>(i)));
        scene += replaced(call, "Y", std::to_string(10 + kCell * row)) + "\n";
      }
      row++;
    }
  }
  scene += "end\n";
  const std::string both = scene +
                           "function table(fill, name, id)\n"
                           "  display(id, 660, 660, 0x102030, {layers = 1})\nSetFillStyle(fill)\nscene()\n"
                           "  snap(name .. '_on.png')\n"
                           "  display(id + 1, 660, 660, 0x102030)\nSetFillStyle(fill)\nscene()\n"
                           "  snap(name .. '_off.png')\n"
                           "end\n"
                           "table(C('FILLCOLOR'), 'filled', 2)\ntable(C('FILLNONE'), 'outlined', 4)\n";
  printed(both);
  for (const char* fill : {"filled", "outlined"}) {
    const Argb on = snapshot(std::string(fill) + "_on.png"), off = snapshot(std::string(fill) + "_off.png");
    ASSERT_EQ(on.width, off.width);
    std::vector<int> differ(labels.size(), 0);
    for (int y = 0; y < on.height; y++)
      for (int x = 0; x < on.width; x++)
        if (on.at(x, y) != off.at(x, y)) differ[std::min((y - 10) / kCell, 7) * 8 + std::min((x - 10) / kCell, 7)]++;
    for (size_t i = 0; i < labels.size(); i++) EXPECT_EQ(differ[i], 0) << fill << " " << labels[i];
    int drawn = 0;
    for (uint32_t w : on.words) drawn += w != 0xFF102030u;
    EXPECT_GT(drawn, 60 * 200) << fill;
  }

  // The left-out line: the stepped line of a layer's picture.
  printed("display(2, 64, 48, 0x102030, {layers = 1})\nLine(5, 6, 40, 26, 0x9000FF)\nLine(50, 40, 10, 30, 0xFFFFFF)\n"
          "snap('line.png')\n");
  EXPECT_EQ(snapshot("line.png"),
            draw_model("picture 64 48 0x102030\nthinline 5 6 40 26 0x9000FF\nthinline 50 40 10 30 0xFFFFFF\n"));
}

TEST_F(ShapeLayers, EachShapeIsALayerOfItsKindKeepingItsOwnStyle)
{
  const std::string text = printed(
      "display(2, 120, 80, 0, {layers = 1})\nSetFillStyle(C('FILLCOLOR'))\nBox(10, 10, 50, 30, 0xFF0000)\n"
      "DebugPrint('box', attr(1, 'TYPE'), attr(1, 'WIDTH'), attr(1, 'HEIGHT'), attr(1, 'XPOS'), attr(1, 'YPOS'))\n"
      "snap('box.png')\nSetFillStyle(C('FILLNONE'))\nHideLayer(1)\nShowLayer(1)\nsnap('kept.png')\n"
      "Circle(90, 20, 5, 0xFF)\nEllipse(90, 40, 6, 3, 0xFF)\nArc(90, 60, 5, 5, 0, 90, 0xFF)\n"
      "Polygon(70, 60, {0, 0, 5, 0, 5, 5}, 3, 0xFF)\nSetFormStyle(C('ANTIALIAS'))\n"
      "Line(10, 10, 20, 10, 0xFFFFFF, 5)\n"
      "DebugPrint('kinds', attr(2, 'TYPE'), attr(3, 'TYPE'), attr(4, 'TYPE'), attr(5, 'TYPE'), attr(6, 'TYPE'))\n"
      "DebugPrint('line', attr(6, 'RAWXPOS'), attr(6, 'RAWYPOS'), attr(6, 'RAWWIDTH'), attr(6, 'RAWHEIGHT'))\n"
      "DebugPrint('layers', GetAttribute(C('DISPLAY'), 2, C('ATTRLAYERS')))\n");
  has(text, "box 14 50 30 10 10");
  has(text, "kinds 15 16 31 27 17");
  // A 5-pixel anti-aliased line: its box grown by 5 and by the thickness.
  has(text, "line 6 6 21 11");
  has(text, "layers 6");
  const Argb box = snapshot("box.png");
  EXPECT_EQ(box.at(10, 10), 0xFFFF0000u);
  EXPECT_EQ(box.at(59, 39), 0xFFFF0000u);
  EXPECT_EQ(box.at(60, 39), 0xFF000000u);
  EXPECT_EQ(snapshot("kept.png"), box) << "a later fill style leaves the layer alone";
}

TEST_F(ShapeLayers, TheDrawStylesEffectsBecomeTheLayersEffects)
{
  // A thick outline is a one-pixel outline with a border of half its width
  // in its colour; a transparent colour is the layer's transparency: the
  // compositor's mix s + floor(128 (d - s) / 256) gives 0x7F over black,
  // where without layers the shape's alpha of 127 gives d + floor(127 (s - d)
  // / 256) = 0x7E.
  printed("display(2, 100, 60, 0x000000, {layers = 1})\nSetFillStyle(C('FILLNONE'), 5)\n"
          "Box(10, 10, 40, 30, 0xFFFFFF)\nSetFillStyle(C('FILLCOLOR'))\nBox(60, 10, 20, 20, 0x80FF0000)\n"
          "DebugPrint('transparency', GetAttribute(C('LAYER'), 2, C('ATTRVISIBLE')))\nsnap('on.png')\n"
          "display(3, 100, 60, 0x000000)\nSetFillStyle(C('FILLCOLOR'))\nBox(60, 10, 20, 20, 0x80FF0000)\n"
          "snap('off.png')\n");
  const Argb on = snapshot("on.png");
  for (int d = -2; d <= 2; d++) {
    EXPECT_EQ(on.at(10 + d, 25), 0xFFFFFFFFu) << d << ": the outline and its border";
    EXPECT_EQ(on.at(30, 10 + d), 0xFFFFFFFFu) << d;
    EXPECT_EQ(on.at(49 + d, 25), 0xFFFFFFFFu) << d;
  }
  for (int x : {7, 13, 30, 46, 52}) EXPECT_EQ(on.at(x, 25), 0xFF000000u) << x << ": outside and inside";
  EXPECT_EQ(on.at(70, 20), 0xFF7F0000u);
  EXPECT_EQ(snapshot("off.png").at(70, 20), 0xFF7E0000u);
}

TEST_F(ShapeLayers, AnEllipseWithShadowAndBorderAndAPolygonOverIt)
{
  // From the bottom: the shadow 6 pixels south-east, the border of 4, the
  // ellipse; a polygon of 200 points with its own border drawn over it
  // (its render draws the ellipse's border again) leaves both outlines.
  std::ostringstream points;
  for (int i = 0; i < 200; i++) {
    const double a = i * 2 * 3.14159265358979 / 200;
    points << (i ? ", " : "") << static_cast<int>(15 + 15 * std::cos(a)) << ", "
           << static_cast<int>(15 + 15 * std::sin(a));
  }
  const std::string ellipse =
      "display(2, 140, 100, 0x000000, {layers = 1})\nSetFillStyle(C('FILLCOLOR'))\n"
      "SetFormStyle(C('SHADOW'), 0x00FF00, 6, C('SHDWSOUTHEAST'))\nSetFormStyle(C('EDGE'), 0x0000FF, 4)\n"
      "Ellipse(20, 20, 30, 20, 0xFF0000)\nsnap('ellipse.png')\n";
  printed(ellipse + "Polygon(65, 40, {" + points.str() + "}, 200, 0xFFFF00)\nsnap('both.png')\n");
  // The ellipse covers 20..80 x 20..60.
  const Argb e = snapshot("ellipse.png");
  for (const auto& [x, y] : {std::pair{20, 40}, {50, 40}, {80, 40}, {50, 20}, {50, 60}})
    EXPECT_EQ(e.at(x, y), 0xFFFF0000u) << x << "," << y << ": the ellipse";
  for (const auto& [x, y] : {std::pair{16, 40}, {19, 40}, {81, 40}, {84, 40}, {50, 16}, {50, 64}})
    EXPECT_EQ(e.at(x, y), 0xFF0000FFu) << x << "," << y << ": its border";
  for (const auto& [x, y] : {std::pair{15, 40}, {50, 15}, {10, 10}})
    EXPECT_EQ(e.at(x, y), 0xFF000000u) << x << "," << y << ": nothing north-west";
  // The shadow: the border's outline 6 pixels south-east, fading outwards.
  int last = 256;
  for (int x = 85; x < 96; x++) {
    const uint32_t c = e.at(x, 40);
    EXPECT_EQ(c & 0xFF00FF, 0u) << x;
    EXPECT_LE(static_cast<int>(c >> 8 & 0xFF), last) << x;
    last = static_cast<int>(c >> 8 & 0xFF);
  }
  EXPECT_GT(e.at(85, 40) & 0xFF00, 0xE000u);
  EXPECT_EQ(e.at(96, 40), 0xFF000000u);
  // The polygon (a circle of 80, 55 and radius 15) with its own border and
  // shadow over the ellipse, whose outline stays where nothing covers it.
  const Argb both = snapshot("both.png");
  EXPECT_EQ(both.at(80, 55), 0xFFFFFF00u) << "the polygon";
  EXPECT_EQ(both.at(97, 55), 0xFF0000FFu) << "the polygon's border";
  EXPECT_NE(both.at(102, 62) & 0xFF00, 0u) << "the polygon's shadow";
  for (const auto& [x, y] : {std::pair{16, 40}, {19, 40}, {50, 16}, {50, 19}})
    EXPECT_EQ(both.at(x, y), 0xFF0000FFu) << x << "," << y << ": the ellipse's border";
  EXPECT_EQ(both.at(30, 40), 0xFFFF0000u);
}

TEST_F(ShapeLayers, ClsFreesTheLayersAndShowsThePicture)
{
  magick("-seed 5 -size 40x30 plasma: PNG24:bg.png");
  const std::string text = printed(
      "LoadBGPic(1, 'bg.png')\nCreateDisplay(2, {bgpic = 1, layers = 1})\nSelectDisplay(2)\n"
      "SetFillStyle(C('FILLCOLOR'))\nBox(0, 0, 20, 20, 0xFFFFFF)\nEllipse(25, 15, 8, 5, 0xFF0000, {rotate = 10})\n"
      "DebugPrint('before', GetAttribute(C('DISPLAY'), 2, C('ATTRLAYERS')))\nCls(C('RED'))\n"
      "DebugPrint('after', GetAttribute(C('DISPLAY'), 2, C('ATTRLAYERS')))\nsnap('cleared.png')\n"
      "Box(5, 5, 4, 4, 0xFFFFFF)\nDebugPrint('again', GetAttribute(C('DISPLAY'), 2, C('ATTRLAYERS')))\n");
  has(text, "before 2");
  has(text, "after 0");
  has(text, "again 1");
  EXPECT_EQ(snapshot("cleared.png"), snapshot("bg.png"));
}

TEST_F(ShapeLayers, APictureInLayerModeShowsItsShapesAtTheEnd)
{
  printed("display(2, 60, 40, 0x203040, {layers = 1})\nSetFillStyle(C('FILLCOLOR'))\nSelectBGPic(nil)\n"
          "Box(2, 2, 10, 10, 0xFF0000)\nBox(20, 5, 8, 8, 0x00FF00, {rotate = 45})\n"
          "SetFormStyle(C('EDGE'), 0xFFFFFF, 2)\nBox(40, 20, 10, 10, 0x0000FF)\nsnap('during.png')\n"
          "EndSelect()\nsnap('after.png')\n");
  EXPECT_EQ(snapshot("during.png"), draw_model("picture 60 40 0x203040\n"));
  const Argb after = snapshot("after.png");
  EXPECT_EQ(after.at(5, 5), 0xFFFF0000u);
  EXPECT_EQ(after.at(24, 9), 0xFF00FF00u);
  EXPECT_EQ(after.at(45, 25), 0xFF0000FFu);
  EXPECT_EQ(after.at(39, 19), 0xFFFFFFFFu) << "the border";
}

TEST_F(ShapeLayers, AShapeNoBitmapHoldsLeavesNoLayer)
{
  const std::string text = printed(
      "display(2, 60, 40, 0, {layers = 1})\nSetFillStyle(C('FILLCOLOR'))\nExitOnError(0)\n"
      "Box(0, 0, 50, 30, 0xFF0000, {scalex = 100000, scaley = 100000})\nDebugPrint('box', GetLastError())\n"
      "Line(0, 0, 50, 30, 0xFF0000, {thickness = 3, scalex = 100000, scaley = 100000})\n"
      "DebugPrint('line', GetLastError())\n"
      "DebugPrint('layers', GetAttribute(C('DISPLAY'), 2, C('ATTRLAYERS')))\nsnap('empty.png')\n");
  has(text, "box " + std::to_string(ERR_BITMAP));
  has(text, "line " + std::to_string(ERR_BITMAP));
  has(text, "layers 0");
  EXPECT_EQ(snapshot("empty.png"), draw_model("picture 60 40 0\n"));
}

}  // namespace
