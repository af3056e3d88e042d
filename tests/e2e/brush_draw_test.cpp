// Drawing brushes into brushes through the real player: SelectBrush,
// SelectMask and SelectAlphaChannel with DisplayBrush(Part), every plane a
// source and a target may have, the combo mode with its alpha modes, each
// mask mode, the alpha intensity and the transparency option, clipped at
// every edge; the targets compared with a Python model of the documented
// sums (tests/e2e/brush/blit_model.py).
#include <sstream>
#include <string>
#include <vector>

#include "e2e/brush_support.h"

namespace {

using brush_test::Argb;
using brush_test::Brush;
using brush_test::message;
using brush_test::Planes;
using brush_test::random_brush;
using brush_test::make_brush;
using brush_test::json_brush;
using brush_test::NONE;
using brush_test::MASK;
using brush_test::ALPHA;

struct Case {
  const char* output;  // "brush", "mask", "alpha"
  int combo, combo_alpha;
  Planes source, target;
  int x, y;
  int rect[4];  // sx, sy, w, h; w 0 for the whole brush
  int transparency;
  int mask_mode = 0, intensity = 128;
};

class BrushDraw : public brush_test::BrushTest {
 protected:
  // Runs every case in one applet and checks each target with the model.
  void check(const std::vector<Case>& cases)
  {
    std::string source, json = "[";
    for (size_t n = 0; n < cases.size(); n++) {
      const Case& c = cases[n];
      Brush s = random_brush(5, 4, c.source, 100 + static_cast<unsigned>(n));
      Brush t = random_brush(7, 6, c.target, 900 + static_cast<unsigned>(n));
      source += make_brush(1, s) + make_brush(2, t);
      source += "SetMaskMode(" + std::to_string(c.mask_mode) + ")\nSetAlphaIntensity(" +
                std::to_string(c.intensity) + ")\n";
      const std::string out = c.output;
      if (out == "brush")
        source += "SelectBrush(2, " + std::to_string(c.combo) + ", " + std::to_string(c.combo_alpha) + ")\n";
      else
        source += out == "mask" ? "SelectMask(2)\n" : "SelectAlphaChannel(2)\n";
      const std::string options = "{transparency = " + std::to_string(c.transparency) + "}";
      if (c.rect[2])
        source += "DisplayBrushPart(1, " + std::to_string(c.rect[0]) + ", " + std::to_string(c.rect[1]) + ", " +
                  std::to_string(c.x) + ", " + std::to_string(c.y) + ", " + std::to_string(c.rect[2]) + ", " +
                  std::to_string(c.rect[3]) + ", " + options + ")\n";
      else
        source += "DisplayBrush(1, " + std::to_string(c.x) + ", " + std::to_string(c.y) + ", " + options + ")\n";
      source += "EndSelect()\ndump(2, 7, 6)\n";
      std::ostringstream j;
      j << (n ? ", " : "") << "{\"source\": " << json_brush(s) << ", \"target\": " << json_brush(t)
        << ", \"output\": \"" << out << "\", \"combo\": " << c.combo << ", \"combo_alpha\": " << c.combo_alpha
        << ", \"mask_mode\": " << c.mask_mode << ", \"intensity\": " << c.intensity << ", \"x\": " << c.x
        << ", \"y\": " << c.y << ", \"transparency\": " << c.transparency << ", \"rect\": ";
      if (c.rect[2])
        j << "[" << c.rect[0] << ", " << c.rect[1] << ", " << c.rect[2] << ", " << c.rect[3] << "]";
      else
        j << "null";
      json += j.str() + "}";
    }
    pm_test::spit(dir_ / "cases.json", json + "]");
    std::vector<Argb> got = dumps(source);
    const std::string model = pm_test::source_dir() + "/tests/e2e/brush/blit_model.py";
    std::istringstream want(tool("/usr/bin/python3 " + pm_test::quote(model) + " cases.json"));
    ASSERT_EQ(got.size(), cases.size());
    size_t n = 0;
    for (std::string line; std::getline(want, line); n++) {
      const Case& c = cases[n];
      EXPECT_EQ(got[n], parse(line)) << "case " << n << ": " << c.output << " combo " << c.combo << "/"
                                     << c.combo_alpha << " source " << c.source << " target " << c.target
                                     << " at " << c.x << "," << c.y << " t " << c.transparency << " mode "
                                     << c.mask_mode << " intensity " << c.intensity;
    }
    EXPECT_EQ(n, cases.size());
  }
};

TEST_F(BrushDraw, IntoTheColourOfABrush)
{
  std::vector<Case> cases;
  // Every source plane onto every target plane, inside and across each edge.
  const int positions[][2] = {{1, 1}, {-2, -1}, {4, 3}, {6, 5}, {-4, 2}};
  for (Planes s : {NONE, MASK, ALPHA})
    for (Planes t : {NONE, MASK, ALPHA})
      for (const auto& p : positions) cases.push_back({"brush", 0, 0, s, t, p[0], p[1], {0, 0, 0, 0}, 0});
  // Transparency over each source plane, and brush parts clipped to the source.
  for (Planes s : {NONE, MASK, ALPHA}) {
    cases.push_back({"brush", 0, 0, s, NONE, 1, 2, {0, 0, 0, 0}, 100});
    cases.push_back({"brush", 0, 0, s, ALPHA, 0, 0, {0, 0, 0, 0}, 255});
    cases.push_back({"brush", 0, 0, s, NONE, 2, 1, {1, 2, 3, 2}, 0});
    cases.push_back({"brush", 0, 0, s, MASK, -1, 0, {2, 1, 9, 9}, 60});
  }
  check(cases);
}

TEST_F(BrushDraw, ComboModeWritesTheTargetsPlanes)
{
  std::vector<Case> cases;
  for (int alpha_mode : {0, 1, 2})
    for (Planes s : {NONE, MASK, ALPHA})
      for (Planes t : {MASK, ALPHA}) {
        cases.push_back({"brush", 1, alpha_mode, s, t, 1, 1, {0, 0, 0, 0}, 0});
        cases.push_back({"brush", 1, alpha_mode, s, t, 4, -2, {0, 0, 0, 0}, 0});
      }
  cases.push_back({"brush", 1, 2, ALPHA, ALPHA, 2, 2, {0, 0, 0, 0}, 90});
  check(cases);
}

TEST_F(BrushDraw, IntoMasksByEachMaskMode)
{
  std::vector<Case> cases;
  // Mode 7 is stored but changes nothing, as do negative modes.
  for (int mode : {0, 1, 2, 3, 4, 5, 7, -3})
    for (Planes s : {NONE, MASK, ALPHA})
      for (Planes t : {NONE, MASK, ALPHA}) {
        Case c{"mask", 0, 0, s, t, 2, 1, {0, 0, 0, 0}, 0};
        c.mask_mode = mode;
        cases.push_back(c);
      }
  check(cases);
}

TEST_F(BrushDraw, IntoAlphaPlanesByTheIntensity)
{
  std::vector<Case> cases;
  for (int intensity : {-1, 0, 77, 255})
    for (Planes s : {NONE, MASK, ALPHA})
      for (Planes t : {NONE, MASK, ALPHA}) {
        Case c{"alpha", 0, 0, s, t, 3, -1, {0, 0, 0, 0}, 0};
        c.intensity = intensity;
        cases.push_back(c);
      }
  check(cases);
}

TEST_F(BrushDraw, OptionsPastEveryNumber)
{
  // A transparency that is no number draws as none; scales that are no
  // number or past any size draw nothing or fail as an unmakeable bitmap.
  const std::string prelude = "inf = 1e308 * 10\nnan = inf - inf\nCreateBrush(1, 3, 2, 0xFF0000)\n"
                              "CreateBrush(2, 4, 4, 0x0000FF)\nSelectBrush(2)\n";
  Argb plain = dump_one(prelude + "DisplayBrush(1, 0, 0)\nEndSelect()\ndump(2, 4, 4)\n");
  EXPECT_EQ(dump_one(prelude + "DisplayBrush(1, 0, 0, {transparency = nan})\nEndSelect()\ndump(2, 4, 4)\n"), plain);
  EXPECT_EQ(plain.at(2, 1), 0xFFFF0000u);
  ok(prelude + "DisplayBrush(1, 0, 0, {scalex = nan, scaley = nan})\nDisplayBrush(1, 0, 0, {scalex = 1e-300})\n");
  EXPECT_EQ(failure(prelude + "DisplayBrush(1, 0, 0, {scalex = 1e9, scaley = 1e9})"), message(ERR_BITMAP));
  EXPECT_EQ(failure(prelude + "DisplayBrush(1, 0, 0, {scalex = nan, scaley = inf})"), message(ERR_BITMAP));
  // Positions at the ends of the int range, moved by the anchor or a turn,
  // land off the target: nothing is drawn.
  Argb none = dump_one(prelude + "EndSelect()\ndump(2, 4, 4)\n");
  struct Place {
    const char *at, *options;
  } places[] = {{"-2147483648, -2147483648", "{anchorx = 1, anchory = 1}"},
                {"-2147483648, 0", "{rotate = 45, anchorx = 1, anchory = 1}"},
                {"2147483647, 2147483647", "{rotate = 30}"}};
  for (const Place& p : places) {
    const std::string at = std::string(p.at) + ", ", options = p.options;
    EXPECT_EQ(dump_one(prelude + "DisplayBrush(1, " + at + options + ")\nEndSelect()\ndump(2, 4, 4)\n"), none) << p.at;
    EXPECT_EQ(dump_one(prelude + "DisplayBrushPart(1, 1, 0, " + at + "2, 2, " + options + ")\nEndSelect()\ndump(2, 4, 4)\n"),
              none)
        << p.at;
  }
}

TEST_F(BrushDraw, SelectionRulesAndErrors)
{
  // Drawing the selected brush ends the selection: the brush then goes to
  // the (windowless) display, and the brush itself is unchanged.
  Argb a = dump_one(make_brush(1, random_brush(3, 2, NONE, 1)) + make_brush(2, random_brush(3, 2, NONE, 2)) +
                    "SelectBrush(1)\nSelectBrush(1)\nDisplayBrush(1, 0, 0)\nDisplayBrush(2, 0, 0)\ndump(1, 3, 2)\n");
  Brush one = random_brush(3, 2, NONE, 1);
  for (size_t i = 0; i < one.rgb.size(); i++) EXPECT_EQ(a.words[i], 0xFF000000u | one.rgb[i]);

  struct Err {
    const char* source;
    std::string text;
  } errors[] = {
      {"CreateBrush(1, 2, 2)\nSelectBrush(1)\nFreeBrush(1)", message(ERR_MODIFYABR)},
      {"CreateBrush(1, 2, 2)\nSelectMask(1)\nInvertMask(1)", message(ERR_MODIFYABR)},
      {"CreateBrush(1, 2, 2)\nSelectAlphaChannel(1)\nDeleteMask(1)", message(ERR_MODIFYABR)},
      {"EndSelect()", message(ERR_WRONGUSAGE)},
      {"SelectBrush(4)", brush_test::message_with(ERR_FINDBRUSH, 4)},
      {"SelectMask(1, 4)", message(ERR_MISSINGPARAMTR)},
      {"SelectMask(1, 22, 1)", message(ERR_LAYERRANGE)},
      {"SelectBrush(1, 0, 0, 9)", message(ERR_TOOMANYARGS)},
      {"SetAlphaIntensity(256)", message(ERR_WRONGUSAGE)},
      {"SetAlphaIntensity(-2)", message(ERR_WRONGUSAGE)},
      {"CreateBrush(1, 4, 4)\nDisplayBrushPart(1, 4, 0, 0, 0, 1, 1)", message(ERR_COORDSRANGE)},
      {"CreateBrush(1, 4, 4)\nDisplayBrushPart(1, -1, 0, 0, 0, 1, 1)", message(ERR_NEGCOORDS)},
      {"CreateBrush(1, 4, 4)\nDisplayBrushPart(1, 0, 0, 0, 0, 0, 1)", message(ERR_BADDIMENSIONS)},
      {"CreateBrush(1, 4, 4)\nDisplayBrush(1, 0, 0, {anchorx = 2})", message(ERR_WRONGUSAGE)},
      {"CreateBrush(1, 4, 4)\nDisplayBrush(1, 0, 0, 5)", message(ERR_TABEXPECTED)},
  };
  for (const Err& e : errors) EXPECT_EQ(failure(e.source), e.text) << e.source;
  // Accepted: the whole range of intensities, any mask mode, and an EndSelect
  // after any selection.
  ok("SetAlphaIntensity(-1)\nSetAlphaIntensity(255)\nSetAlphaIntensity('50%')\nSetMaskMode(99)\n"
     "CreateBrush(1, 2, 2)\nSelectAlphaChannel(1)\nEndSelect()\nSelectMask(1)\nSelectBrush(1, 1, 2)\nEndSelect()");
}

}  // namespace
