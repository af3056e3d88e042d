// The draw library's drawing commands through the real player, headless:
// one scene of boxes, frames, transparent boxes, plots, lines and a polygon
// drawn onto a display (SaveSnapshot) and into a selected brush (SaveBrush),
// both read by PIL and compared with the Python model of what each leaves
// (tests/e2e/draw/draw_model.py); curves and rounded boxes onto the
// display against the same drawn into a brush that is then blitted there;
// the refused arguments; ReadPixel by output; Cls of the display and of
// selected targets; the layers case.
#include <sstream>
#include <string>
#include <vector>

#include "e2e/brush_support.h"

namespace {

using brush_test::Argb;
using brush_test::message;

constexpr const char* kPrelude = R"(
function C(n) return GetConstant('#' .. n) end
function snap(file) SaveSnapshot(file, C('SNAPDISPLAY'), C('IMGFMT_PNG')) end
function shot(id, file) SaveBrush(id, file, -1, C('IMGFMT_PNG')) end
-- a display of its own picture, w x h of one colour
function display(id, w, h, colour, options)
  CreateBGPic(id, w, h, colour)
  local o = options or {}
  o.bgpic = id
  CreateDisplay(id, o)
  SelectDisplay(id)
end
)";

// One step of a scene: its script line, and what the model draws for it on
// the display and in a selected brush ("" for nothing).
struct Step {
  std::string script, on_display, in_brush;
};

class DrawCommands : public brush_test::BrushTest {
 protected:
  std::string printed(const std::string& source) { return ok(kPrelude + source); }
  Argb picture(const std::string& file) { return pil(file, "opaque"); }
  Argb model(const std::string& ops)
  {
    pm_test::spit(dir_ / "model.txt", ops);
    const std::string script = pm_test::source_dir() + "/tests/e2e/draw/draw_model.py";
    return parse(tool("/usr/bin/python3 " + pm_test::quote(script) + " model.txt"));
  }
  // How many pixels differ, and the first of them, for the message.
  static std::string differences(const Argb& got, const Argb& want)
  {
    if (got.width != want.width || got.height != want.height)
      return "size " + std::to_string(got.width) + "x" + std::to_string(got.height);
    int n = 0;
    std::ostringstream first;
    for (int y = 0; y < got.height; y++)
      for (int x = 0; x < got.width; x++)
        if (got.at(x, y) != want.at(x, y) && n++ == 0)
          first << " first at " << x << "," << y << ": " << std::hex << got.at(x, y) << " for " << want.at(x, y);
    return std::to_string(n) + " differ" + first.str();
  }
};

TEST_F(DrawCommands, AScenePaintsTheDisplayAndABrushAsTheModelSays)
{
  const std::vector<Step> scene = {
      {"SetFillStyle(C('FILLCOLOR'))", "", ""},
      {"Box(C('CENTER'), C('CENTER'), 100, 50, 0xFF0000)", "fill 270 215 100 50 0xFF0000", "="},
      {"Box(400, 20, 60, 40, 0xFFFFFF)", "fill 400 20 60 40 0xFFFFFF", "="},
      // Transparent over white: old + floor(127 (0 - 255) / 256) = 0x80.
      {"Box(410, 30, 20, 10, 0x80000000)", "tint 410 30 20 10 0 128", "="},
      {"Box(630, 470, 30, 30, 0x4080FF)", "fill 630 470 30 30 0x4080FF", "="},
      {"Box(2147483637, 5, 100, 10, 0xFF0000)", "", ""},
      {"Box(-2147483647, 5, 100, 10, 0xFF0000)", "", ""},
      {"SetFillStyle(C('FILLNONE'))", "", ""},
      {"Box(10, 10, 5, 4, 0xFFFFFF)", "frame 10 10 5 4 0xFFFFFF", "="},
      {"Box(600, 440, 100, 100, 0x00FF00)", "frame 600 440 100 100 0x00FF00", "="},
      {"Box(-5, 60, 20, 1, 0xFFFF00)", "fill -5 60 20 1 0xFFFF00", "="},
      {"Plot(500, 300, 0x80FF0000)", "plot 500 300 0xFF0000 128", "="},
      {"Plot(420, 50, 0x80000000)", "plot 420 50 0 128", "="},
      {"Plot(501, 300, 0x00FF00)", "plot 501 300 0x00FF00 0", "="},
      {"Plot(700, 10, 0xFFFFFF)", "", ""},
      {"Line(0, 0, 639, 0, 0x00FFFF)", "penline 0 0 639 0 0x00FFFF", "thinline 0 0 639 0 0x00FFFF"},
      {"Line(-100, 100, 100, 100, 0xFFFF00)", "penline 0 100 100 100 0xFFFF00", "thinline -100 100 100 100 0xFFFF00"},
      {"Line(700, 5, 800, 5, 0xFFFFFF)", "", ""},
      {"Line(20, 150, 200, 210, 0xFF8000)", "penline 20 150 200 210 0xFF8000", "thinline 20 150 200 210 0xFF8000"},
      {"Line(300, 470, 250, 300, 0x8080FF)", "penline 300 470 250 300 0x8080FF",
       "thinline 300 470 250 300 0x8080FF"},
      {"Line(120, 380, 120, 380, 0xFFFFFF)", "penline 120 380 120 380 0xFFFFFF", "thinline 120 380 120 380 0xFFFFFF"},
      {"SetFillStyle(C('FILLCOLOR'))", "", ""},
      {"Polygon(50, 300, {0, 0, 10, 0, 10, 10}, 3, 0xFF00FF)", "polygon 0xFF00FF 50 300 60 300 60 310", "="},
      {"Polygon(100, 300, {5, 5, 15, 5, 5, 15, 5, 5}, 4, 0x00FF80)", "polygon 0x00FF80 105 305 115 305 105 315",
       "="},
  };
  std::string draw = "function scene()\n", display_ops = "picture 640 480 0\n", brush_ops = display_ops;
  for (const Step& s : scene) {
    draw += s.script + "\n";
    if (!s.on_display.empty()) display_ops += s.on_display + "\n";
    const std::string& b = s.in_brush == "=" ? s.on_display : s.in_brush;
    if (!b.empty()) brush_ops += b + "\n";
  }
  draw += "DebugPrint('read', ReadPixel(500, 300), ReadPixel(420, 50), ReadPixel(415, 35))\nend\n";
  const std::string text = printed(draw + "display(2, 640, 480, 0)\nscene()\nsnap('display.png')\n"
                                          "CreateBrush(5, 640, 480, 0)\nSelectBrush(5)\nscene()\nEndSelect()\n"
                                          "shot(5, 'brush.png')\n");
  // 0x7E0000: the floor of a negative step rounds down, where truncation
  // would give 0x818181 over white.
  EXPECT_EQ(text, "read 8257536 8421504 8421504\nread 8257536 8421504 8421504\n");
  const Argb on_display = picture("display.png"), in_brush = picture("brush.png");
  EXPECT_EQ(differences(on_display, model(display_ops)), "0 differ");
  EXPECT_EQ(differences(in_brush, model(brush_ops)), "0 differ");
  // The centred box lands exactly at (270, 215).
  EXPECT_EQ(on_display.at(270, 215), 0xFFFF0000u);
  EXPECT_EQ(on_display.at(369, 264), 0xFFFF0000u);
  EXPECT_EQ(on_display.at(269, 215), 0xFF000000u);
  EXPECT_EQ(on_display.at(370, 264), 0xFF000000u);
}

TEST_F(DrawCommands, ThicknessesOutsideTheirRangeDrawAsTheirLimits)
{
  // On the display a thickness of 100 draws as 64, one of 0 (and -3) as 1.
  const std::string lines = "Line(20, 30, 200, 90, 0xFF0000, THICK)\nLine(5, 200, 300, 150, 0x00FF00, THIN)\n"
                            "Line(10, 220, 10, 300, 0x0000FF, {thickness = MINUS})\n";
  auto with = [&](const std::string& thick, const std::string& thin, const std::string& minus) {
    std::string s = lines;
    s.replace(s.find("THICK"), 5, thick);
    s.replace(s.find("THIN"), 4, thin);
    s.replace(s.find("MINUS"), 5, minus);
    return s;
  };
  printed("display(2, 320, 320, 0x202020)\n" + with("100", "0", "-3") + "snap('clamped.png')\n" +
          "display(3, 320, 320, 0x202020)\n" + with("64", "1", "1") + "snap('limits.png')\n");
  const Argb clamped = picture("clamped.png");
  EXPECT_EQ(differences(clamped, picture("limits.png")), "0 differ");
  EXPECT_EQ(clamped.at(110, 60), 0xFFFF0000u);
}

TEST_F(DrawCommands, CurvesOnTheDisplayEqualTheSameDrawnIntoABrushShownThere)
{
  // The display takes a curve's picture through the central blit; a brush
  // of the display's colour takes the same picture, and shown at (0, 0) it
  // must leave the same pixels.
  const std::string shapes =
      "SetFillStyle(C('FILLCOLOR'))\n"
      "Circle(40, 40, 25, 0xFF0000)\nEllipse(120, 40, 35, 15, 0x00FF00, 30)\n"
      "Arc(200, 40, 30, 20, 0, 120, 0x0000FF)\nArc(280, 40, 30, 30, 300, 60, 0xFFFF00, 0)\n"
      "Box(20, 100, 80, 50, 0xFF00FF, 40)\nBox(120, 100, 80, 50, 0x00FFFF, {cornera = 100, cornerc = 30})\n"
      "Box(220, 100, 60, 40, 0x80FF8000, 0, 20)\n"
      "SetFormStyle(C('ANTIALIAS'))\nCircle(40, 200, 20, 0xFFFFFF)\nEllipse(120, 200, 30, 12, 0x80FF0000)\n"
      "SetFormStyle(C('SHADOW'), 0x40000000, 5, 3)\nSetFormStyle(C('EDGE'), 0xFFFF00, 3)\n"
      "Arc(200, 200, 25, 25, 45, 270, 0x00FF00)\nBox(260, 180, 40, 40, 0x0000FF, 25)\n"
      "SetFillStyle(C('FILLNONE'), 3)\nSetFormStyle(C('NORMAL'))\nCircle(40, 270, 20, 0xFFFFFF)\n"
      "Box(100, 250, 60, 40, 0xFF8080, 50)\nArc(220, 270, 25, 15, 90, 200, 0x80FFFF, 1, 30)\n";
  printed("display(2, 320, 320, 0x336699)\n" + shapes + "snap('direct.png')\n" +
          "CreateBrush(9, 320, 320, 0x336699)\nSelectBrush(9)\nSetFillStyle(C('FILLNONE'), 1)\n"
          "SetFormStyle(C('NORMAL'))\n" + shapes + "EndSelect()\n"
          "display(3, 320, 320, 0x336699)\nDisplayBrush(9, 0, 0)\nsnap('blitted.png')\n");
  const Argb direct = picture("direct.png");
  EXPECT_EQ(differences(direct, picture("blitted.png")), "0 differ");
  EXPECT_EQ(direct.at(65, 65), 0xFFFF0000u) << "the circle is drawn";
  EXPECT_EQ(direct.at(60, 125), 0xFFFF00FFu) << "the rounded box is drawn";
}

TEST_F(DrawCommands, RefusedArgumentsAndEmptyShapes)
{
  struct Case {
    std::string script, error;
  };
  const Case cases[] = {
      {"Box(0, 0, 0, 10)", message(ERR_WRONGUSAGE)},
      {"Box(0, 0, 10, -1)", message(ERR_WRONGUSAGE)},
      {"Arc(0, 0, 10, 10, -10, 30)", message(ERR_WRONGUSAGE)},
      {"Arc(0, 0, 10, 10, 10, -30)", message(ERR_WRONGUSAGE)},
      {"Arc(0, 0, 0, 10, 0, 30)", message(ERR_WRONGUSAGE)},
      {"Circle(5, 5, 0)", message(ERR_WRONGUSAGE)},
      {"Ellipse(5, 5, 3, 0)", message(ERR_WRONGUSAGE)},
      {"Polygon(0, 0, {0, 0, 1, 1}, 1)", message(ERR_WRONGUSAGE)},
      {"Polygon(0, 0, {0, 0, 1, 1}, 1000)", message(ERR_WRONGUSAGE)},
      {"Polygon(0, 0, 5, 3)", "Table expected in argument 3!"},
      {"Polygon(0, 0, {0, 0, 1, 1}, 3)", "Number expected in table argument \"polygon\"!"},
      {"Polygon(0, 0, {0, 0, 'a', 1}, 2)", "Number expected in table argument \"polygon\"!"},
      {"Polygon(0, 0, {0, 0, 1e12, 0, 5, 5}, 3)", message(ERR_BITMAP)},
      {"Circle(5, 5, 2 ^ 30)", message(ERR_BITMAP)},
      {"ReadPixel(700, 10)", "Specified pixel is out of range!"},
      {"ReadPixel(-1, 0)", "Specified pixel is out of range!"},
      {"Box(0, 0, 10, 10, 0, 0, 0, 1)", message(ERR_TOOMANYARGS)},
      {"Line(0, 0, 1)", message(ERR_MISSINGPARAMTR)},
      {"Box(0, 0, 10, 10, 0, {anchorx = 2})", message(ERR_WRONGUSAGE)},
  };
  for (const Case& c : cases) EXPECT_EQ(failure(c.script + "\n"), c.error) << c.script;
  // What draws nothing succeeds and leaves the display as it was.
  printed("display(2, 64, 48, 0x102030)\nArc(20, 20, 10, 10, 30, 30, 0xFFFFFF)\nPlot(700, 10, 0xFFFFFF)\n"
          "Line(700, 0, 900, 40, 0xFFFFFF)\nLine(-2e9, 0, -1, 47, 0xFFFFFF)\nBox(64, 0, 10, 10, 0xFFFFFF)\n"
          "SetFillStyle(C('FILLCOLOR'))\nCircle(-100, -100, 20, 0xFFFFFF)\nsnap('empty.png')\n");
  const Argb empty = picture("empty.png");
  EXPECT_EQ(empty, (Argb{64, 48, std::vector<uint32_t>(64 * 48, 0xFF102030u)}));
}

TEST_F(DrawCommands, FarLinesAreCutWithoutOverflow)
{
  // The clipped ends come from the slope in doubles: a line from two
  // billion pixels left ends on the two pixels it crosses.
  printed("display(2, 640, 480, 0)\nLine(-2e9, 0, 1, 479, 0xFFFF00)\nLine(5, -2e9, 6, 2e9, 0xFF0000)\n"
          "snap('far.png')\n");
  const Argb far = picture("far.png");
  int yellow = 0, red = 0;
  for (uint32_t w : far.words) yellow += w == 0xFFFFFF00u, red += w == 0xFFFF0000u;
  EXPECT_EQ(yellow, 2);
  EXPECT_EQ(far.at(0, 478), 0xFFFFFF00u);
  EXPECT_EQ(far.at(1, 479), 0xFFFFFF00u);
  EXPECT_EQ(red, 480);
}

TEST_F(DrawCommands, AClipRegionKeepsEveryCommandInside)
{
  // A box region: the direct box, the fast line and the plots keep to it;
  // a mask region (every other column of its box visible) sends boxes and
  // lines through the central blit, and plots and reads skip the hidden
  // pixels.
  std::string columns;
  for (int i = 0; i < 8 * 4; i++) columns += std::string(i ? ", " : "") + (i % 2 ? "0x00FFFFFF" : "0xFF000000");
  const std::string text = printed(
      "display(2, 40, 30, 0x102030)\nCreateClipRegion(1, 14, 5, 5, 20, 10)\nSetClipRegion(1)\n"
      "SetFillStyle(C('FILLCOLOR'))\nBox(0, 0, 40, 30, 0xFF0000)\nLine(0, 7, 39, 7, 0x00FF00)\n"
      "Plot(2, 2, 0xFFFFFF)\nPlot(24, 14, 0xFFFFFF)\nExitOnError(0)\nReadPixel(2, 2)\n"
      "DebugPrint('outside', GetLastError())\nExitOnError(1)\nDebugPrint('inside', ReadPixel(24, 14))\n"
      "RGBArrayToBrush(7, {" + columns + "}, 8, 4, 28)\nCreateClipRegion(2, 28, 7, 30, 20)\nSetClipRegion(2)\n"
      "Box(28, 20, 8, 4, 0x0000FF)\nLine(28, 23, 35, 23, 0xFFFF00)\nPlot(30, 22, 0xFFFFFF)\nPlot(31, 22, 0xFFFFFF)\n"
      "ExitOnError(0)\nReadPixel(31, 21)\nDebugPrint('hidden', GetLastError())\nExitOnError(1)\n"
      "DebugPrint('shown', ReadPixel(30, 22))\nsnap('clipped.png')\n");
  EXPECT_EQ(text, "outside 1168\ninside 16777215\nhidden 1168\nshown 16777215\n");
  std::string ops = "picture 40 30 0x102030\nfill 5 5 20 10 0xFF0000\nfill 5 7 20 1 0x00FF00\n"
                    "plot 24 14 0xFFFFFF 0\n";
  for (int x = 30; x < 36; x += 2)
    ops += "fill " + std::to_string(x) + " 20 1 4 0x0000FF\nplot " + std::to_string(x) + " 23 0xFFFF00 0\n";
  ops += "plot 30 22 0xFFFFFF 0\n";
  EXPECT_EQ(differences(picture("clipped.png"), model(ops)), "0 differ");
}

TEST_F(DrawCommands, ReadPixelReadsEachKindOfOutput)
{
  const std::string text = printed(
      "display(2, 32, 32, 0x123456)\nDebugPrint('display', ReadPixel(3, 3))\n"
      "CreateBrush(5, 8, 8, 0xABCDEF)\nSelectBrush(5)\nDebugPrint('brush', ReadPixel(C('RIGHT'), C('BOTTOM')))\n"
      "ExitOnError(0)\nReadPixel(8, 0)\nDebugPrint('outside', GetLastError())\nExitOnError(1)\n"
      "SelectMask(5)\nDebugPrint('no mask', ReadPixel(1, 1))\nPlot(1, 1)\n"
      "SetMaskMode(C('MASKINVISIBLE'))\nPlot(2, 1)\nDebugPrint('mask', ReadPixel(1, 1), ReadPixel(2, 1))\n"
      "SelectAlphaChannel(5)\nDebugPrint('no alpha', ReadPixel(1, 1))\nSetAlphaIntensity(77)\nPlot(1, 1)\n"
      "DebugPrint('alpha', ReadPixel(1, 1), ReadPixel(0, 0))\nEndSelect()\n");
  EXPECT_EQ(text, "display 1193046\nbrush 11259375\noutside 1168\nno mask 1\nmask 1 0\nno alpha 255\n"
                  "alpha 77 255\n");
}

TEST_F(DrawCommands, PlotsGoIntoEachKindOfTarget)
{
  // A brush without planes mixes a transparent plot over its pixel; one
  // selected with its alpha plane (SELMODE_COMBO) takes the colour whole
  // and 255 - t in the plane; a mask output sets the bit by the mask mode.
  const std::vector<Argb> d = dumps(
      "CreateBrush(1, 4, 1, 0xFFFFFF)\nSelectBrush(1)\nPlot(0, 0, 0x80000000)\nPlot(1, 0, 0xFF102030)\n"
      "Plot(2, 0, 0x00102030)\nEndSelect()\ndump(1, 4, 1, 0)\n"
      "RGBArrayToBrush(2, {0x10FFFFFF, 0x10FFFFFF, 0x10FFFFFF}, 3, 1, 30)\n"
      "SelectBrush(2, GetConstant('#SELMODE_COMBO'))\nPlot(0, 0, 0x80FF0000)\nPlot(1, 0, 0x0000FF00)\n"
      "EndSelect()\ndump(2, 3, 1, 0)\n"
      "CreateBrush(3, 3, 1, 0x445566)\nSelectMask(3)\nSetMaskMode(GetConstant('#MASKINVISIBLE'))\n"
      "Plot(0, 0)\nSetMaskMode(GetConstant('#MASKXOR'))\nPlot(1, 0)\nPlot(1, 0)\nPlot(2, 0)\nEndSelect()\n"
      "dump(3, 3, 1, 0)\n");
  ASSERT_EQ(d.size(), 3u);
  EXPECT_EQ(d[0], (Argb{4, 1, {0xFF808080u, 0xFFFFFFFFu, 0xFF102030u, 0xFFFFFFFFu}}));
  EXPECT_EQ(d[1], (Argb{3, 1, {0x7FFF0000u, 0xFF00FF00u, 0x10FFFFFFu}}));
  EXPECT_EQ(d[2], (Argb{3, 1, {0x00445566u, 0xFF445566u, 0x00445566u}}));
}

TEST_F(DrawCommands, ClsBringsThePictureBackOrFillsTheTarget)
{
  magick("-seed 3 -size 40x30 plasma: PNG24:bg.png");
  const std::vector<Argb> d = dumps(std::string(kPrelude) +
      "LoadBGPic(1, 'bg.png')\nCreateDisplay(2, {bgpic = 1})\nSelectDisplay(2)\n"
      "SetFillStyle(C('FILLCOLOR'))\nBox(0, 0, 20, 20, 0xFFFFFF)\nPlot(30, 25, 0xFF0000)\nLine(0, 29, 39, 0, 0xFF)\n"
      "Cls(C('RED'))\nSaveSnapshot('cleared.png', C('SNAPDISPLAY'), C('IMGFMT_PNG'))\n"
      "RGBArrayToBrush(3, {0x10000000, 0x80FFFFFF, 0x00123456, 0xFF000000}, 2, 2, 30)\n"
      "SelectBrush(3, C('SELMODE_COMBO'))\nCls(C('RED'))\nEndSelect()\ndump(3, 2, 2, 0)\n"
      "RGBArrayToBrush(4, {0x10000000, 0x80FFFFFF, 0x00123456, 0xFF000000}, 2, 2, 30)\n"
      "SelectBrush(4)\nCls(0x80FF00)\nEndSelect()\ndump(4, 2, 2, 0)\n"
      "SelectAlphaChannel(4)\nSetAlphaIntensity(40)\nCls()\nEndSelect()\ndump(4, 2, 2, 0)\n"
      "RGBArrayToBrush(5, {0xFF000000, 0x00FFFFFF, 0xFF000000, 0x00FFFFFF, 0xFF000000, 0x00FFFFFF}, 3, 2, 28)\n"
      "SelectMask(5)\nSetMaskMode(C('MASKXOR'))\nBox(0, 0, 2, 2)\nBox(0, 0, 2, 2)\n"
      "SetFillStyle(C('FILLNONE'))\nBox(0, 0, 3, 2)\nBox(0, 0, 3, 2)\nEndSelect()\ndump(5, 3, 2, 0)\n");
  EXPECT_EQ(picture("cleared.png"), picture("bg.png"));
  ASSERT_EQ(d.size(), 4u);
  EXPECT_EQ(d[0], (Argb{2, 2, std::vector<uint32_t>(4, 0xFFFF0000u)}));
  // Without SELMODE_COMBO the alpha plane is not the target: it stays.
  EXPECT_EQ(d[1], (Argb{2, 2, {0x1080FF00u, 0x8080FF00u, 0x0080FF00u, 0xFF80FF00u}}));
  EXPECT_EQ(d[2], (Argb{2, 2, {0x2880FF00u, 0x2880FF00u, 0x2880FF00u, 0x2880FF00u}}));
  // XOR twice, filled and framed: the mask as it was.
  EXPECT_EQ(d[3], (Argb{3, 2, {0xFF000000u, 0x00FFFFFFu, 0xFF000000u, 0x00FFFFFFu, 0xFF000000u, 0x00FFFFFFu}}));
}

TEST_F(DrawCommands, ALayersDisplayRefusesPlotsButDrawsIntoSelectedBrushes)
{
  const std::string text = printed(
      "display(2, 64, 48, 0, {layers = 1})\nExitOnError(0)\nPlot(1, 1)\nDebugPrint('plot', GetLastError())\n"
      "ExitOnError(1)\nCreateBrush(4, 6, 5, 0x0000FF)\nSelectBrush(4)\nSetFillStyle(C('FILLCOLOR'))\n"
      "Box(1, 1, 3, 2, 0xFF0000)\nPlot(5, 4, 0x00FF00)\nLine(0, 4, 2, 4, 0xFFFFFF)\n"
      "DebugPrint('read', ReadPixel(2, 2), ReadPixel(5, 4))\nEndSelect()\nshot(4, 'drawn.png')\n"
      "DebugPrint('layers', GetAttribute(C('DISPLAY'), 2, C('ATTRLAYERS')))\n");
  EXPECT_EQ(text, "plot " + std::to_string(ERR_LAYERSUPPORT2) + "\nread 16711680 65280\nlayers 0\n");
  EXPECT_EQ(failure("CreateDisplay(2, {layers = 1})\nSelectDisplay(2)\nPlot(1, 1)\n"),
            "This function cannot be used with layers enabled!");
  const Argb drawn = picture("drawn.png");
  const uint32_t B = 0xFF0000FFu, R = 0xFFFF0000u, G = 0xFF00FF00u, W = 0xFFFFFFFFu;
  EXPECT_EQ(drawn, (Argb{6, 5, {B, B, B, B, B, B, B, R, R, R, B, B, B, R, R, R, B, B, B, B, B, B, B, B,
                                W, W, W, B, B, G}}));
}

}  // namespace
