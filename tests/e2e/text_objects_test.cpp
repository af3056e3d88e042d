// Text objects and text layers through the real player, headless: the six
// text-object commands with their attributes, errors and offsets; objects
// displayed and scaled against the FreeType model of the text renderer
// (tests/text/text_reference.py); text drawn on a display with layers
// against the same drawing without them and against a model of the edge
// border (tests/e2e/text/edge_model.py); objects replaced or changed while a
// layer shows them.
#include <string>
#include <vector>

#include "e2e/brush_support.h"

namespace {

using brush_test::Argb;

constexpr const char* kPrelude = R"(
function C(n) return GetConstant('#' .. n) end
function GA(id, a) return GetAttribute(C('TEXTOBJECT'), id, C('ATTR' .. a)) end
-- A brush of w x h whose alpha plane is cleared, selected so that what is
-- drawn into it keeps its own planes.
function planes_brush(id, w, h)
  CreateBrush(id, w, h, 0) CreateBrush(99, w, h, 0)
  SetAlphaIntensity(0) SelectAlphaChannel(id) DisplayBrush(99, 0, 0) EndSelect() SetAlphaIntensity(-1)
  SelectBrush(id, 1, 0)
end
function save(id, file) EndSelect() SaveBrush(id, file, -1, 1) end
function snap(file) SaveSnapshot(file, C('SNAPDISPLAY'), C('IMGFMT_PNG')) end
function vera(size) SetFont(':::default_sans', size, {engine = 4}) end
)";

const std::string kTools = pm_test::source_dir() + "/tests/";

class TextObjects : public brush_test::BrushTest {
 protected:
  std::string printed(const std::string& source) { return ok(kPrelude + source); }
  std::string error(const std::string& source) { return error_of(kPrelude + source); }
  Argb picture(const std::string& file, const std::string& mode = "alpha") { return pil(file, mode); }
};

TEST_F(TextObjects, BothArgumentFormsAndTheAttributes)
{
  const std::string out = printed(
      "CreateTextObject(1, 'Hello')\n"
      "DebugPrint(GA(1, 'WIDTH'), GA(1, 'HEIGHT'), GA(1, 'FONTNAME'), GA(1, 'TEXT'), GA(1, 'FONTSCALABLE'))\n"
      "SetFontStyle(C('EDGE'), 0xFF0000, 2)\n"
      "CreateTextObject(2, 'Hello', {align = C('CENTER'), wordwrap = 0, encoding = 0, color = 0x00FF00})\n"
      "DebugPrint(GA(2, 'WIDTH'), GA(2, 'HEIGHT'))\n"
      "SetFontStyle(C('NORMAL'))\n"
      "local h = CreateTextObject(nil, 'Two words', C('LEFT'), 20, 0)\n"
      "DebugPrint(GA(h, 'WIDTH'), GA(h, 'HEIGHT'), GA(h, 'TEXT'))\n"
      "ScaleTextObject(1, '200%', '200%')\n"
      "DebugPrint(GA(1, 'WIDTH'), GA(1, 'HEIGHT'))\n"
      "ScaleTextObject(1, 60, C('KEEPASPRAT'))\n"
      "DebugPrint(GA(1, 'WIDTH'), GA(1, 'HEIGHT'))\n"
      "RotateTextObject(1, 90)\n"
      "DebugPrint(GA(1, 'WIDTH'), GA(1, 'HEIGHT'))\n"
      "local c = CopyTextObject(1, nil)\n"
      "ScaleTextObject(c, '100%', '100%') ScaleTextObject(1, '100%', '100%')\n"
      "DebugPrint(GA(c, 'WIDTH'), GA(c, 'HEIGHT'), GA(1, 'WIDTH'), GA(1, 'HEIGHT'))\n");
  EXPECT_EQ(out,
            "40 9 topaz Hello 0\n"
            "44 13\n"
            "20 17 Two words\n"
            "80 18\n"
            "60 14\n"
            "14 60\n"
            "9 40 9 40\n");
}

TEST_F(TextObjects, Refusals)
{
  struct Case {
    const char* source;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"CreateTextObject(1, 'a') CopyTextObject(1, 1)", "Wrong usage/parameters for this command!"},
      {"CreateTextObject(1, 'a') FreeTextObject(1) DebugPrint(GA(1, 'WIDTH'))", "Could not find text object 1!"},
      {"CreateTextObject(1, 'a') ScaleTextObject(1, 0, 10)", "Width/height values must be greater than 0!"},
      {"CreateTextObject(1, 'a') ScaleTextObject(1, C('KEEPASPRAT'), 0)", "Width/height values must be greater than 0!"},
      {"CreateTextObject(1, 'a', C('LEFT'), -1)", "Wrong usage/parameters for this command!"},
      {"CreateTextObject(1, 'a', {encoding = 2})", "Wrong usage/parameters for this command!"},
      {"RotateTextObject(3, 10)", "Could not find text object 3!"},
      {"DisplayTextObject(3, 0, 0)", "Could not find text object 3!"},
      {"FreeTextObject(3)", "Could not find text object 3!"},
      {"CopyTextObject(3, nil)", "Could not find text object 3!"},
      {"ConvertToBrush(C('TEXTOBJECT'), 3, 1)", "Could not find text object 3!"},
      {"CreateTextObject(1, '[x]')", "Text format tag after square bracket not recognized!"},
  };
  for (const Case& c : cases) EXPECT_EQ(error(c.source), c.message) << c.source;
}

// DisplayTextObject draws what TextOut of the same text draws at the same
// place, special positions with an anchor too; a scaling option without
// layers draws the stored size.
TEST_F(TextObjects, DisplayEqualsTextOut)
{
  const std::string style = "vera(20) SetFontStyle(C('ANTIALIAS')) SetFontStyle(C('EDGE'), 0xFF2000, 2)\n"
                            "SetFontStyle(C('ITALIC')) SetFontColor(0x40C0FF)\n";
  struct Place {
    const char* x;
    const char* y;
    const char* options;
  };
  const std::vector<Place> places = {
      {"7", "5", "{}"},
      {"C('CENTER')", "C('CENTER')", "{anchorx = 0.5, anchory = 0.5}"},
      {"C('RIGHT')", "C('BOTTOM')", "{anchorx = 1, anchory = 1}"},
      {"60", "30", "{anchorx = 0.5, anchory = 1}"},
  };
  std::string source = style + "CreateTextObject(1, 'Text AV')\n";
  for (size_t i = 0; i < places.size(); i++) {
    const Place& p = places[i];
    const std::string n = std::to_string(i);
    source += std::string("planes_brush(1, 160, 60) TextOut(") + p.x + ", " + p.y + ", 'Text AV', " + p.options +
              ") save(1, 'out" + n + ".png')\n";
    source += std::string("planes_brush(1, 160, 60) DisplayTextObject(1, ") + p.x + ", " + p.y + ", " + p.options +
              ") save(1, 'obj" + n + ".png')\n";
  }
  source += "planes_brush(1, 160, 60) DisplayTextObject(1, 7, 5, {scalex = 2, scaley = 3}) save(1, 'scaled.png')\n";
  printed(source);
  for (size_t i = 0; i < places.size(); i++) {
    const std::string n = std::to_string(i);
    const Argb want = picture("out" + n + ".png");
    EXPECT_EQ(picture("obj" + n + ".png"), want) << "place " << i;
    EXPECT_NE(want, Argb{}) << i;
  }
  EXPECT_EQ(picture("scaled.png"), picture("out0.png"));
}

// ScaleTextObject renders the text again at the scale: the model re-renders
// FreeType's outlines at 2.0, not the 100% bitmap scaled up.
TEST_F(TextObjects, ScaledObjectsAreRenderedAgainAtTheScale)
{
  pm_test::RunResult r = pm_test::run_in(dir_, "/usr/bin/python3 " + pm_test::quote(kTools + "text/bitmap_fonts.py") +
                                                   " write .");
  ASSERT_EQ(r.status, 0) << r.err;
  r = pm_test::run_in(dir_, "/usr/bin/python3 " + pm_test::quote(kTools + "text/text_reference.py") +
                                " write objects . 96");
  ASSERT_EQ(r.status, 0) << r.err;
  const int cases = std::atoi(r.out.c_str());
  ASSERT_GT(cases, 0);
  ok(pm_test::slurp(dir_ / "t.tl"));
  r = pm_test::run_in(dir_, "/usr/bin/python3 " + pm_test::quote(kTools + "text/text_reference.py") + " check .");
  EXPECT_EQ(r.out, "ok " + std::to_string(cases) + "\n") << r.err;
}

// Rotations keep the offsets only at multiples of 360; a scaled paragraph
// keeps the line breaks of its first rescale; a copy scales like its source.
TEST_F(TextObjects, OffsetsLineBreaksAndCopies)
{
  printed("vera(20) SetFontStyle(C('ANTIALIAS')) SetFontStyle(C('EDGE'), 0xFF2000, 3)\n"
          "CreateTextObject(1, 'Turn')\n"
          "planes_brush(1, 120, 120) DisplayTextObject(1, 20, 20) save(1, 'plain.png')\n"
          "for _, a in ipairs({360, -360, 720}) do RotateTextObject(1, a) end\n"
          "planes_brush(1, 120, 120) DisplayTextObject(1, 20, 20) save(1, 'full.png')\n"
          "RotateTextObject(1, 90)\n"
          "planes_brush(1, 120, 120) DisplayTextObject(1, 20, 20) save(1, 'quarter.png')\n"
          "ConvertToBrush(C('TEXTOBJECT'), 1, 7) planes_brush(1, 120, 120) DisplayBrush(7, 20, 20) save(1, 'turned.png')\n"
          "local c = CopyTextObject(1, nil)\n"
          "ScaleTextObject(1, '150%', '150%') ScaleTextObject(c, '150%', '150%')\n"
          "planes_brush(1, 160, 160) DisplayTextObject(1, 5, 5) save(1, 'source.png')\n"
          "planes_brush(1, 160, 160) DisplayTextObject(c, 5, 5) save(1, 'copy.png')\n");
  EXPECT_EQ(picture("full.png"), picture("plain.png"));
  // A quarter turn leaves no offsets: the picture starts at the position.
  EXPECT_EQ(picture("quarter.png"), picture("turned.png"));
  EXPECT_EQ(picture("copy.png"), picture("source.png"));

  // Back at 100% a paragraph keeps the lines it had at 200%; one that was
  // never rescaled lays itself out again.
  const std::string lines = printed(
      "vera(13) SetFontStyle(C('ANTIALIAS'))\n"
      "local text = 'A paragraph of words wrapped, which breaks at other words when twice as large'\n"
      "CreateTextObject(1, text, C('LEFT'), 101)\n"
      "local h1 = GA(1, 'HEIGHT')\n"
      "ScaleTextObject(1, '200%', '200%') local h2 = GA(1, 'HEIGHT')\n"
      "ScaleTextObject(1, '100%', '100%')\n"
      "DebugPrint(h1, h2, GA(1, 'HEIGHT'), TextHeight('x'))\n");
  int h1 = 0, h2 = 0, back = 0, line = 0;
  ASSERT_EQ(std::sscanf(lines.c_str(), "%d %d %d %d", &h1, &h2, &back, &line), 4) << lines;
  EXPECT_EQ((back - 1) % line, 0) << lines;
  const int lines200 = (h2 - 1) / (2 * line), lines_back = (back - 1) / line;
  EXPECT_EQ(lines_back, lines200) << lines;
}

TEST_F(TextObjects, ConvertToBrushCopiesThePlanes)
{
  printed("vera(20) SetFontStyle(C('ANTIALIAS')) SetFontColor(0x80FF8000)\n"
          "CreateTextObject(1, 'Planes')\n"
          "ConvertToBrush(C('TEXTOBJECT'), 1, 2) SaveBrush(2, 'brush.png', -1, 1)\n"
          "local h = GetBrushLink(nil, C('TEXTOBJECT'), 1) SaveBrush(h, 'link.png', -1, 1)\n"
          "planes_brush(1, GA(1, 'WIDTH'), GA(1, 'HEIGHT')) TextOut(0, 0, 'Planes') save(1, 'text.png')\n");
  const Argb want = picture("text.png");
  EXPECT_EQ(picture("brush.png"), want);
  EXPECT_EQ(picture("link.png"), want);
}

// ---- Layers ---------------------------------------------------------------------------------------

constexpr const char* kLayered = "CreateBGPic(5, 200, 120, 0x204060)\nCreateDisplay(2, {bgpic = 5, layers = %d})\n"
                                 "SelectDisplay(2)\n";

// The drawing with its snapshot's name in place of "%s".
std::string named(std::string drawing, const char* name)
{
  drawing.replace(drawing.find("%s"), 2, name);
  return drawing;
}

std::string display(int layers)
{
  char text[200];
  std::snprintf(text, sizeof text, kLayered, layers);
  return text;
}

// Print and TextOut composed as layers give the pixels they draw without
// layers: plain and anti-aliased, transparent, with tags, and with edges
// below 8 (the layer's border from the text's own edge) on mask text.
TEST_F(TextObjects, TextLayersComposeAsTheyDrawWithout)
{
  const std::string drawing =
      "vera(20) SetFontStyle(C('ANTIALIAS')) SetFontColor(0xFFC000)\n"
      "TextOut(5, 5, 'Layer [color=#RED]AV[/color]')\n"
      "SetFontColor(0x60FFFFFF) TextOut(C('RIGHT'), 5, 'Half')\n"
      "SetFontStyle(C('NORMAL')) SetFontColor(0x00FF00) SetFontStyle(C('EDGE'), 0xFF00FF, 3)\n"
      "TextOut(10, 40, 'Edged mask text')\n"
      "SetFont('topaz', 8) SetFontStyle(C('NORMAL')) Locate(20, 80) Print('A print', 'line')\n"
      "NPrint(' more') Print('next line')\n"
      "snap('%s.png')\n";
  printed(display(0) + named(drawing, "off"));
  printed(display(1) + named(drawing, "on") + "DebugPrint(GetAttribute(C('DISPLAY'), 2, C('ATTRLAYERS')))\n");
  const Argb off = picture("off.png", "opaque");
  EXPECT_EQ(picture("on.png", "opaque"), off);
  EXPECT_EQ(debug_text().substr(debug_text().rfind('\n', debug_text().size() - 2) + 1), "6\n");
}

// InsertLayer puts a text object where DisplayTextObject shows it (special
// positions against its size, from its drawing offsets); the font and text
// of Print and TextOut layers are theirs to answer, other layers have none.
TEST_F(TextObjects, TextObjectsInsertedAsLayersAndTheTextOfLayers)
{
  const std::string object = "vera(20) SetFontStyle(C('EDGE'), 0xFF2000, 2) SetFontColor(0x40C0FF)\n"
                             "CreateTextObject(1, 'Text AV') SetFontStyle(C('NORMAL'))\n";
  printed(display(1) + object + "DisplayTextObject(1, C('CENTER'), 30) snap('shown.png')\n");
  const std::string out = printed(
      display(1) + object + "InsertLayer(0, C('TEXTOBJECT'), 1, C('CENTER'), 30) snap('inserted.png')\n"
      "SetFont('topaz', 8) TextOut(4, 100, 'Hi there') Locate(0, 0) Print('printed')\n"
      "local function L(id, a) return GetAttribute(C('LAYER'), id, C('ATTR' .. a)) end\n"
      "DebugPrint(L(1, 'TYPE') == C('TEXTOBJECT'), L(2, 'TEXT'), L(2, 'FONTNAME'), L(3, 'TEXT'))\n"
      "ExitOnError(0) L(1, 'TEXT') DebugPrint(GetLastError())\n"
      "InsertLayer(0, C('TEXTOBJECT'), 7, 0, 0) DebugPrint(GetLastError())\n");
  EXPECT_EQ(picture("inserted.png", "opaque"), picture("shown.png", "opaque"));
  EXPECT_EQ(out, "1 Hi there topaz printed\n" + std::to_string(ERR_NOTXTLAYER) + "\n" +
                     std::to_string(ERR_FINDTEXTOBJECT) + "\n");
}

// Anti-aliased edges below 8 become borders grown from the text's coverage
// (the model sums it over the square), from 8 on the layer system's own.
TEST_F(TextObjects, EdgeBordersOfAntiAliasedText)
{
  for (int size : {1, 4, 7}) {
    const std::string n = std::to_string(size);
    printed("vera(20) SetFontStyle(C('ANTIALIAS')) SetFontColor(0xFFFFFF)\n"
            "planes_brush(1, 160, 40) TextOut(10, 8, 'Edge AV') save(1, 'planes" + n + ".png')\n" + display(1) +
            "SetFontStyle(C('EDGE'), 0x00FF00, " + n + ") TextOut(10, 8, 'Edge AV') snap('edge" + n + ".png')\n");
    const std::string model = tool("/usr/bin/python3 " + pm_test::quote(kTools + "e2e/text/edge_model.py") +
                                   " planes" + n + ".png 200 120 " + std::to_string(0x204060) + " " +
                                   std::to_string(0x00FF00) + " " + n);
    EXPECT_EQ(picture("edge" + n + ".png", "opaque"), parse(model)) << "edge " << size;
  }
  // From 8 on the border is the layer system's hardened outline, not the square.
  printed("vera(20) SetFontStyle(C('ANTIALIAS')) SetFontColor(0xFFFFFF)\n"
          "planes_brush(1, 160, 40) TextOut(10, 8, 'Edge AV') save(1, 'planes9.png')\n" +
          display(1) + "SetFontStyle(C('EDGE'), 0x00FF00, 9) TextOut(10, 8, 'Edge AV') snap('edge9.png')\n");
  const Argb square = parse(tool("/usr/bin/python3 " + pm_test::quote(kTools + "e2e/text/edge_model.py") +
                                 " planes9.png 200 120 " + std::to_string(0x204060) + " " +
                                 std::to_string(0x00FF00) + " 9"));
  const Argb wide = picture("edge9.png", "opaque");
  EXPECT_NE(wide, square);
  EXPECT_EQ(wide.at(14, 20) & 0xFFFFFF, 0x00FF00u) << "the border reaches 9 pixels left of the V";
}

// An object a layer shows stays shown when the script replaces or changes
// it: the layer keeps the old pixels (the orphan goes with the layer, which
// LSan checks at exit), and a new layer over it recomposes with them.
TEST_F(TextObjects, LayersKeepWhatTheyShowed)
{
  const std::string drawing = "vera(20) SetFontStyle(C('ANTIALIAS'))\n"
                              "CreateTextObject(1, 'First') DisplayTextObject(1, 10, 10)\n"
                              "CreateTextObject(1, 'Second') DisplayTextObject(1, 14, 12)\n"
                              "CreateTextObject(2, 'Scale') DisplayTextObject(2, 10, 60)\n"
                              "ScaleTextObject(2, '150%', '150%') DisplayTextObject(2, 16, 62)\n"
                              "FreeTextObject(2) CopyTextObject(1, 3) RotateTextObject(1, 45)\n"
                              "snap('%s.png')\n";
  printed(display(0) + named(drawing, "off"));
  printed(display(1) + named(drawing, "on"));
  EXPECT_EQ(picture("on.png", "opaque"), picture("off.png", "opaque"));
}

}  // namespace
