// Displays with layers through the real player, headless: brushes drawn on
// a display made with {layers = 1} become layers, and what SaveSnapshot
// writes of the display is the compositor's picture. Compared pixel by
// pixel with the Python model (tests/e2e/brush/blit_model.py: the
// background, then the layers from the back by mask, alpha or the mix
// kernel at 255 - t) and with the same drawing on a display without layers;
// insert positions, hidden layers, a brush freed while two layers show it,
// layer names and the LAYERS attributes.
#include <sstream>
#include <string>
#include <vector>

#include "e2e/brush_support.h"

namespace {

using brush_test::ALPHA;
using brush_test::Argb;
using brush_test::Brush;
using brush_test::json_brush;
using brush_test::make_brush;
using brush_test::MASK;
using brush_test::message;
using brush_test::NONE;
using brush_test::random_brush;

constexpr const char* kPrelude = R"(
function C(n) return GetConstant('#' .. n) end
function snap(file) SaveSnapshot(file, C('SNAPDISPLAY'), C('IMGFMT_PNG')) end
)";

struct Placed {
  int id;
  int x, y;
  int transparency = 0;
  int hidden = 0;
  int insert = 0;  // "insertpos", 0 for none
};

class Layers : public brush_test::BrushTest {
 protected:
  // The drawing commands of the placed brushes, in order.
  static std::string draw(const std::vector<Placed>& placed)
  {
    std::ostringstream s;
    for (const Placed& p : placed) {
      s << "DisplayBrush(" << p.id << ", " << p.x << ", " << p.y << ", {transparency = " << p.transparency
        << ", hidden = " << p.hidden;
      if (p.insert) s << ", insertpos = " << p.insert;
      s << "})\n";
    }
    return s.str();
  }
  // The model's picture of the background with the layers in stacking order.
  Argb model(const Brush& background, const std::vector<std::pair<const Brush*, Placed>>& stack)
  {
    std::ostringstream j;
    j << "[{\"compose\": {\"background\": " << json_brush(background) << ", \"layers\": [";
    for (size_t i = 0; i < stack.size(); i++)
      j << (i ? ", " : "") << "{\"brush\": " << json_brush(*stack[i].first) << ", \"x\": " << stack[i].second.x
        << ", \"y\": " << stack[i].second.y << ", \"transparency\": " << stack[i].second.transparency
        << ", \"hidden\": " << stack[i].second.hidden << "}";
    pm_test::spit(dir_ / "compose.json", j.str() + "]}}]");
    const std::string script = pm_test::source_dir() + "/tests/e2e/brush/blit_model.py";
    return parse(tool("/usr/bin/python3 " + pm_test::quote(script) + " compose.json"));
  }
  Argb snapshot(const std::string& file) { return pil(file, "opaque"); }
  std::string printed(const std::string& source) { return ok(kPrelude + source); }
};

TEST_F(Layers, OverlappingBrushesAreComposedAsWithoutLayers)
{
  magick("-seed 7 -size 24x18 plasma: PNG24:bg.png");
  const Argb bg = pil("bg.png", "opaque");
  Brush background{bg.width, bg.height, NONE, {}, {}};
  for (uint32_t w : bg.words) background.rgb.push_back(w & 0xFFFFFF);
  const Brush plain = random_brush(8, 6, NONE, 1), masked = random_brush(9, 7, MASK, 2),
              alpha = random_brush(7, 8, ALPHA, 3), faded = random_brush(6, 5, ALPHA, 4),
              edge = random_brush(7, 8, ALPHA, 5), mixed = random_brush(5, 5, NONE, 6),
              mixed_mask = random_brush(5, 4, MASK, 7);
  const std::vector<std::pair<const Brush*, Placed>> stack = {
      {&plain, {1, 2, 3}},       {&masked, {2, 6, 5}},      {&alpha, {3, 10, 2}},
      {&faded, {4, 4, 8, 128}}, {&edge, {5, 20, 14}},     {&plain, {1, -3, -2}},
  };
  std::vector<Placed> placed;
  for (const auto& s : stack) placed.push_back(s.second);
  const std::vector<Placed> mixing = {{6, 15, 9, 128}, {7, 1, 12, 200}};
  const std::string text = printed(
      make_brush(1, plain) + make_brush(2, masked) + make_brush(3, alpha) + make_brush(4, faded) +
      make_brush(5, edge) + make_brush(6, mixed) + make_brush(7, mixed_mask) +
      "LoadBGPic(10, 'bg.png')\nLoadBGPic(11, 'bg.png')\n"
      "CreateDisplay(2, {bgpic = 10, layers = 1})\nCreateDisplay(3, {bgpic = 11})\n"
      "SelectDisplay(2)\n" + draw(placed) + "snap('on.png')\n" + draw(mixing) + "snap('mixed.png')\n"
      "SelectDisplay(3)\n" + draw(placed) + "snap('off.png')\n"
      "DebugPrint('layers', GetAttribute(C('DISPLAY'), 2, C('ATTRLAYERS')), "
      "GetAttribute(C('BGPIC'), 10, C('ATTRLAYERS')), GetAttribute(C('DISPLAY'), 3, C('ATTRLAYERS')), "
      "GetAttribute(C('DISPLAY'), 2, C('ATTRLAYERSON')))\n");
  EXPECT_NE(text.find("layers 8 8 0 1"), std::string::npos) << text;
  const Argb on = snapshot("on.png");
  EXPECT_EQ(on, model(background, stack));
  EXPECT_EQ(on, snapshot("off.png"));
  // The mix kernel of a transparent layer without alpha plane rounds
  // towards the source: (s (t + 1) + d (255 - t)) >> 8 at level 255 - t,
  // where the level plane without layers rounds towards the old pixel.
  std::vector<std::pair<const Brush*, Placed>> all = stack;
  all.push_back({&mixed, mixing[0]});
  all.push_back({&mixed_mask, mixing[1]});
  EXPECT_EQ(snapshot("mixed.png"), model(background, all));
}

TEST_F(Layers, AnInsertPositionPutsTheLayerWhereAsked)
{
  // Three overlapping layers and a fourth inserted among them.
  const Brush a = random_brush(6, 6, NONE, 11), b = random_brush(6, 6, NONE, 12), c = random_brush(6, 6, NONE, 13),
              d = random_brush(6, 6, MASK, 14);
  const Brush background{12, 12, NONE, std::vector<uint32_t>(144, 0x203040), {}};
  struct Case {
    int insert;
    size_t at;  // its index in the stack from the back
  } cases[] = {{1, 0}, {2, 1}, {3, 2}, {9, 3}, {0, 3}};
  std::string source = make_brush(1, a) + make_brush(2, b) + make_brush(3, c) + make_brush(4, d);
  for (size_t n = 0; n < std::size(cases); n++) {
    const std::string id = std::to_string(20 + n);
    source += "CreateBGPic(" + id + ", 12, 12, 0x203040)\nCreateDisplay(" + id + ", {bgpic = " + id +
              ", layers = 1})\nSelectDisplay(" + id + ")\n" +
              draw({{1, 0, 0}, {2, 2, 2}, {3, 4, 4}, {4, 1, 3, 0, 0, cases[n].insert}}) + "snap('insert" + id +
              ".png')\nDebugPrint('count" + id + "', GetAttribute(C('BGPIC'), " + id + ", C('ATTRLAYERS')))\n";
  }
  source += "ExitOnError(0)\nDisplayBrush(1, 0, 0, {insertpos = -1})\nDebugPrint('negative', GetLastError())\n";
  const std::string text = printed(source);
  for (size_t n = 0; n < std::size(cases); n++) {
    std::vector<std::pair<const Brush*, Placed>> stack = {{&a, {1, 0, 0}}, {&b, {2, 2, 2}}, {&c, {3, 4, 4}}};
    stack.insert(stack.begin() + static_cast<long>(cases[n].at), {&d, {4, 1, 3}});
    const std::string id = std::to_string(20 + n);
    EXPECT_EQ(snapshot("insert" + id + ".png"), model(background, stack)) << "insertpos " << cases[n].insert;
    EXPECT_NE(text.find("count" + id + " 4"), std::string::npos) << text;
  }
  EXPECT_NE(text.find("negative " + std::to_string(ERR_INVINSERT)), std::string::npos) << text;
}

TEST_F(Layers, AHiddenLayerIsCountedButNotShown)
{
  const std::string text = printed(
      "CreateBrush(1, 4, 4, 0xFF0000)\nCreateBGPic(5, 10, 8, 0x0000FF)\n"
      "CreateDisplay(2, {bgpic = 5, layers = 1})\nSelectDisplay(2)\n"
      "DisplayBrush(1, 2, 2, {hidden = 1})\nsnap('hidden.png')\n"
      "DebugPrint('count', GetAttribute(C('DISPLAY'), 2, C('ATTRLAYERS')))\n");
  EXPECT_EQ(snapshot("hidden.png"), (Argb{10, 8, std::vector<uint32_t>(80, 0xFF0000FFu)}));
  EXPECT_NE(text.find("count 1"), std::string::npos) << text;
}

TEST_F(Layers, ABrushFreedWhileShownLivesUntilItsLayersGo)
{
  const std::string text = printed(
      "CreateBrush(1, 4, 4, 0xFF0000)\nCreateDisplay(2, {width = 20, height = 6, layers = 1})\nSelectDisplay(2)\n"
      "DisplayBrush(1, 0, 1)\nDisplayBrush(1, 6, 1)\nFreeBrush(1)\n"
      "CreateBrush(1, 4, 4, 0x00FF00)\nDisplayBrush(1, 12, 1)\nsnap('freed.png')\n"
      "DebugPrint('brushes', GetAttribute(C('BRUSH'), 0, C('ATTRCOUNT')))\n"
      // The display's own picture goes with it, and its layers with that.
      "SelectDisplay(1)\nFreeDisplay(2)\n"
      "DebugPrint('after', GetAttribute(C('BRUSH'), 0, C('ATTRCOUNT')))\n");
  const Argb got = snapshot("freed.png");
  ASSERT_EQ(got.width, 20);
  EXPECT_EQ(got.at(1, 2), 0xFFFF0000u);
  EXPECT_EQ(got.at(8, 3), 0xFFFF0000u);
  EXPECT_EQ(got.at(13, 2), 0xFF00FF00u);
  EXPECT_EQ(got.at(5, 2), got.at(0, 0)) << "the background between them";
  EXPECT_NE(text.find("brushes 2"), std::string::npos) << text;
  EXPECT_NE(text.find("after 1"), std::string::npos) << text;
}

TEST_F(Layers, ObjectsChangedWhileShownLeaveTheirLayersTheOldPixels)
{
  // A brush inverted and a picture scaled after their layers were made: the
  // layers keep private copies; a part of the display's own picture taken
  // with its layers composed in holds what was there.
  magick("-seed 9 -size 12x10 plasma: PNG24:part.png");
  const Argb part = pil("part.png", "opaque");
  const std::string text = printed(
      "CreateBrush(1, 4, 4, 0xFF0000)\nLoadBGPic(6, 'part.png')\nCreateBGPic(5, 30, 12, 0x0000FF)\n"
      "CreateDisplay(2, {bgpic = 5, layers = 1})\nSelectDisplay(2)\n"
      "DisplayBrush(1, 0, 0)\nDisplayBGPicPart(6, 2, 3, 8, 5, 5, 4)\n"
      "InvertBrush(1)\nScaleBGPic(6, 24, 20)\n"
      "DisplayBGPicPart(-1, 0, 0, 4, 4, 20, 0, {layers = 1})\n"
      "snap('changed.png')\n"
      "DebugPrint('layers', GetAttribute(C('BGPIC'), 5, C('ATTRLAYERS')), GetAttribute(C('BGPIC'), 6, "
      "C('ATTRWIDTH')))\n");
  EXPECT_NE(text.find("layers 3 24"), std::string::npos) << text;
  const Argb got = snapshot("changed.png");
  ASSERT_EQ(got.width, 30);
  EXPECT_EQ(got.at(1, 1), 0xFFFF0000u) << "the brush as it was shown";
  for (int y = 0; y < 5; y++)
    for (int x = 0; x < 8; x++) EXPECT_EQ(got.at(5 + x, 4 + y), part.at(2 + x, 3 + y)) << x << "," << y;
  // The composed part at (20, 0): the display's picture at (0, 0) with the
  // brush's layer over it.
  EXPECT_EQ(got.at(20, 0), 0xFFFF0000u);
  EXPECT_EQ(got.at(23, 3), 0xFFFF0000u);
  EXPECT_EQ(got.at(24, 0), 0xFF0000FFu);
}

TEST_F(Layers, LayerNamesAreUniqueAndShort)
{
  const std::string base = std::string(kPrelude) +
                           "CreateBrush(1, 4, 4, 0xFF0000)\nCreateDisplay(2, {layers = 1})\nSelectDisplay(2)\n"
                           "DisplayBrush(1, 0, 0, {name = 'a'})\n";
  EXPECT_EQ(failure(base + "DisplayBrush(1, 5, 0, {name = 'A'})\n"), message(ERR_NAMEUSED));
  EXPECT_EQ(message(ERR_NAMEUSED), "Layer name was already assigned!");
  EXPECT_EQ(failure(base + "DisplayBrush(1, 5, 0, {name = '" + std::string(256, 'n') + "'})\n"),
            message(ERR_NAMETOOLONG));
  const std::string text = printed(base.substr(std::string(kPrelude).size()) + "DisplayBrush(1, 5, 0, {name = '" +
                                   std::string(255, 'n') + "'})\n"
                                   "DebugPrint('named', GetAttribute(C('DISPLAY'), 2, C('ATTRLAYERS')))\n");
  EXPECT_NE(text.find("named 2"), std::string::npos) << text;
}

}  // namespace
