// Scrolls, rolls and strange pushes through the real player: a scrolled
// layer's places step by step (ShowLayerFX and HideLayerFX, "async", one
// AsyncDrawFrame a step) against the move engine's own model
// (move/move_model.py), a scrolled brush on a display without layers
// snapshot after every step against the pictures PIL reads, and the rolls'
// and pushes' frames against tests/fx/model/rolls.py.
#include <algorithm>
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
function display(layers)
  LoadBGPic(2, 'back.png')
  CreateDisplay(2, {bgpic = 2, layers = layers})
  OpenDisplay(2)
  SelectDisplay(2)
  LoadBrush(1, 'brush.png', {transparency = 0xFF00FF})
end
-- steps an asynchronous transition to its end, printing layer 1's place after each step
function places(h)
  local line = 'pos'
  for i = 1, 100000 do
    if AsyncDrawFrame(h) then break end
    local st = GetLayerStyle(1)
    line = line .. ' ' .. st.x .. ',' .. st.y
  end
  DebugPrint(line)
end
-- steps it to its end with a snapshot prefix .. k .. '.png' after step k
function snaps(h, prefix)
  for k = 1, 100000 do
    if AsyncDrawFrame(h) then break end
    snap(prefix .. k .. '.png')
  end
end
)";

constexpr int kW = 64, kH = 48, kBrushW = 10, kBrushH = 8, kX = 20, kY = 14;

class ScrollRollEffects : public brush_test::BrushTest {
 protected:
  void SetUp() override
  {
    brush_test::BrushTest::SetUp();
    magick("-size 48x64 gradient:'#20A0FF-#FF4000' -rotate 90 PNG24:back.png");
    // A 10 x 8 brush with a hole in the key colour.
    magick("-size 10x8 gradient:'#00FF00-#FFFF00' -fill '#FF00FF' -draw 'rectangle 3,2 5,4' PNG24:brush.png");
  }
  std::string printed(const std::string& source) { return ok(kPrelude + source); }
  // The move engine's places for a move from (x1, y1) to (x2, y2).
  std::string model(int x1, int y1, int x2, int y2, int speed, int fx)
  {
    std::ostringstream args;
    args << x1 << ' ' << y1 << ' ' << x2 << ' ' << y2 << ' ' << speed << ' ' << fx;
    const std::string script = pm_test::source_dir() + "/tests/e2e/move/move_model.py";
    std::string out = tool("/usr/bin/python3 " + pm_test::quote(script) + " " + args.str());
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }
  // The places printed on the applet's "pos" line number n.
  static std::string line(const std::string& text, int n)
  {
    size_t at = 0;
    for (int i = 0; i <= n; i++) {
      at = text.find("pos", at);
      if (at == std::string::npos) return "";
      at += 3;
    }
    std::string l = text.substr(at, text.find('\n', at) - at);
    while (!l.empty() && l.front() == ' ') l.erase(0, 1);
    return l;
  }
  // Where a type starts: LEFTOUT -w, RIGHTOUT the display's width, TOPOUT
  // -h, BOTTOMOUT its height.
  static std::pair<int, int> outside(int type)
  {
    const int left = -kBrushW, right = kW, top = -kBrushH, bottom = kH;
    switch (type) {
      case 47: return {left, kY};
      case 48: return {right, kY};
      case 49: return {kX, top};
      case 50: return {kX, bottom};
      case 51: return {right, top};
      case 52: return {right, bottom};
      case 53: return {left, bottom};
      default: return {left, top};
    }
  }
  static int pixels_of(int speed) { return speed == -1 ? 10 : speed == -2 ? 15 : speed == -3 ? 5 : speed; }
};

TEST_F(ScrollRollEffects, ALayerScrollsInAndOutAlongTheMoveModel)
{
  struct Case {
    int type, speed, fx;
  } cases[] = {{47, -1, -1}, {48, -2, 0}, {49, -3, -1}, {50, 7, -1},
               {51, -1, -1}, {52, 4, -1}, {53, -1, 1}, {54, -1, -1}, {49, 2147483647, -1}};
  std::string source = "display(1)\nDisplayBrush(1, " + std::to_string(kX) + ", " + std::to_string(kY) + ")\n";
  for (const Case& c : cases) {
    const std::string options = "{type = " + std::to_string(c.type) + ", speed = " + std::to_string(c.speed) +
                                ", parameter = " + std::to_string(c.fx) + ", async = 1}";
    source += "HideLayer(1)\nplaces(ShowLayerFX(1, " + options + "))\nplaces(HideLayerFX(1, " + options + "))\n"
              "local st = GetLayerStyle(1)\nDebugPrint('after', st.x, st.y, st.hidden)\n";
  }
  const std::string text = printed(source);
  int n = 0;
  for (const Case& c : cases) {
    const auto [ox, oy] = outside(c.type);
    const int fx = c.fx < 0 ? 0 : c.fx;
    EXPECT_EQ(line(text, n++), model(ox, oy, kX, kY, pixels_of(c.speed), fx)) << c.type << " in";
    EXPECT_EQ(line(text, n++), model(kX, kY, ox, oy, pixels_of(c.speed), fx)) << c.type << " out";
  }
  // Scrolled out in reverse, each layer is back at its place, hidden.
  size_t at = 0, afters = 0;
  while ((at = text.find("after", at)) != std::string::npos) {
    EXPECT_EQ(text.substr(at, text.find('\n', at) - at), "after 20 14 1");
    at += 5;
    afters++;
  }
  EXPECT_EQ(afters, std::size(cases));
}

TEST_F(ScrollRollEffects, ABrushScrollsOverTheDisplayWithoutLayers)
{
  // Each type in turn brings the masked brush to (20, 14) over what the
  // last one left there.
  const struct {
    int type, speed;
  } cases[] = {{47, -1}, {48, -2}, {49, -3}, {50, 9}, {51, -1}, {52, 6}, {53, -2}, {54, -1}};
  std::string source = "display(0)\nsnap('old.png')\n";
  for (const auto& c : cases)
    source += "snaps(DisplayBrushFX(1, 20, 14, {type = " + std::to_string(c.type) + ", speed = " +
              std::to_string(c.speed) + ", async = 1}), 's" + std::to_string(c.type) + "_')\n";
  printed(source);
  const Argb brush = pil("brush.png", "FF00FF");
  Argb shown = pil("old.png", "opaque");
  for (const auto& c : cases) {
    const auto [ox, oy] = outside(c.type);
    std::istringstream places(model(ox, oy, kX, kY, pixels_of(c.speed), 0));
    int k = 0;
    for (std::string p; places >> p;) {
      k++;
      const int px = std::stoi(p.substr(0, p.find(','))), py = std::stoi(p.substr(p.find(',') + 1));
      // The display without the brush but where this step puts it.
      Argb want = shown;
      for (int y = 0; y < kBrushH; y++)
        for (int x = 0; x < kBrushW; x++) {
          const int dx = px + x, dy = py + y;
          if (dx >= 0 && dy >= 0 && dx < kW && dy < kH && brush.at(x, y) >> 24)
            want.words[size_t(dy) * kW + dx] = brush.at(x, y) | 0xFF000000u;
        }
      ASSERT_EQ(pil("s" + std::to_string(c.type) + "_" + std::to_string(k) + ".png", "opaque"), want)
          << c.type << " step " << k;
      if (px == kX && py == kY) shown = want;
    }
    EXPECT_GT(k, 1) << c.type;
  }
}

TEST_F(ScrollRollEffects, AWholePictureScrollsInOverTheOldOne)
{
  // Picture 3 comes in from the top (30 high: from -30), with and without
  // layers, every step recorded by the test player.
  magick("-size 41x30 gradient:'#00FFFF-#FF00FF' PNG24:new.png");
  for (int layers : {0, 1}) {
    const std::string l = std::to_string(layers);
    test_player(kPrelude + std::string("CreateBGPic(2, 41, 30, 0xFF0000)\nLoadBGPic(3, 'new.png')\n") +
                "CreateDisplay(2, {bgpic = 2, layers = " + l + "})\nSelectDisplay(2)\nBox(5, 4, 20, 9, 0x0000FF)\n" +
                "snap('old" + l + ".png')\nFxTestFrames('w" + l +
                "_')\nDisplayTransitionFX(3, {type = C('SCROLLTOP'), speed = 4})\n");
    const Argb old = pil("old" + l + ".png", "opaque"), fresh = pil("new.png", "opaque");
    std::istringstream places(model(0, -30, 0, 0, 4, 0));
    int k = 0;
    for (std::string p; places >> p;) {
      const int py = std::stoi(p.substr(p.find(',') + 1));
      Argb want = old;
      for (int y = std::max(0, py); y < std::min(30, py + 30); y++)
        for (int x = 0; x < 41; x++) want.words[size_t(y) * 41 + x] = fresh.at(x, y - py);
      const Argb got = pil("w" + l + "_" + std::to_string(++k) + ".png", "opaque");
      ASSERT_EQ(got.words.size(), want.words.size());
      const auto at = std::mismatch(got.words.begin(), got.words.end(), want.words.begin()).first - got.words.begin();
      ASSERT_EQ(at, std::ssize(got.words)) << "layers " << l << " step " << k << " differs at (" << at % 41 << ", "
                                          << at / 41 << "): " << std::hex << got.words[at] << " not " << want.words[at];
    }
    EXPECT_EQ(k, 8);
  }
}

TEST_F(ScrollRollEffects, RollsAndPushesShowAndHideLayers)
{
  // Real-time runs through the player: each shows the brush whole at its
  // place and hides it again, the display back to what it was.
  for (int type : {84, 85, 86, 87, 99, 100}) {
    const std::string t = std::to_string(type);
    printed("display(1)\nsnap('before" + t + ".png')\nDisplayBrush(1, 20, 14)\nsnap('shown" + t + ".png')\n"
            "HideLayer(1)\nShowLayerFX(1, {type = " + t + ", speed = 7})\nsnap('in" + t + ".png')\n"
            "HideLayerFX(1, {type = " + t + ", speed = 7})\nsnap('out" + t + ".png')\n");
    EXPECT_EQ(pil("in" + t + ".png", "opaque"), pil("shown" + t + ".png", "opaque")) << type;
    EXPECT_EQ(pil("out" + t + ".png", "opaque"), pil("before" + t + ".png", "opaque")) << type;
  }
}

TEST_F(ScrollRollEffects, ScrollRefusalsAndABorderedLayer)
{
  for (const char* speed : {"0", "-4"}) {
    const std::string text =
        failure(kPrelude + std::string("display(0)\nDisplayBrushFX(1, 20, 14, {type = 47, speed = ") + speed + "})\n");
    EXPECT_NE(text.find(message(ERR_WRONGUSAGE)), std::string::npos) << speed << ": " << text;
  }
  // A layer with a border scrolls in and out and keeps its place.
  const std::string text = printed("display(1)\nDisplayBrush(1, 20, 14)\nSetLayerBorder(1, 1, 0x0000FF, 2)\n"
                                   "HideLayer(1)\nShowLayerFX(1, {type = 52, speed = 20})\n"
                                   "HideLayerFX(1, {type = 54, speed = 20})\n"
                                   "local st = GetLayerStyle(1)\nDebugPrint('after', st.x, st.y, st.hidden)\n"
                                   "DisplayBrushFX(1, 30, 5, {type = C('SCROLLEAST')})\n"
                                   "st = GetLayerStyle(2)\nDebugPrint('brush', st.x, st.y, st.hidden)\n"
                                   "CreateBGPic(3, 64, 48, 0x4080C0)\nHideLayer(2)\n"
                                   "ShowLayerFX(2, {type = C('SCROLLSOUTHWEST'), bgpicemu = 1, bgpic = 3})\n"
                                   "st = GetLayerStyle(2)\nDebugPrint('emulating', st.x, st.y, st.hidden)\n");
  EXPECT_NE(text.find("after 20 14 1"), std::string::npos) << text;
  // A brush shown on a layered display becomes a layer that scrolls in.
  EXPECT_NE(text.find("brush 30 5 0"), std::string::npos) << text;
  // And on a layer that shows as if the display changed its picture.
  EXPECT_NE(text.find("emulating 30 5 0"), std::string::npos) << text;
}

TEST_F(ScrollRollEffects, RollAndPushFramesEqualTheModel)
{
  // On a display without layers, an opaque brush (the key colour only on a
  // brush without transparency): every step's snapshot against the model.
  magick("-size 23x17 gradient:'#00FF00-#0000FF' PNG24:plain.png");
  const struct {
    int type, speed;
  } cases[] = {{84, -1}, {85, 7}, {86, -2}, {87, 40}, {99, -1}, {100, 5}};
  for (const auto& c : cases) {
    const std::string t = std::to_string(c.type), s = std::to_string(c.speed);
    printed("display(0)\nLoadBrush(3, 'plain.png')\nsnap('old" + t + ".png')\n"
            "snaps(DisplayBrushFX(3, 9, 7, {type = " + t + ", speed = " + s + ", async = 1}), 'r" + t + "_')\n");
    const std::string out =
        tool("/usr/bin/python3 " + pm_test::quote(pm_test::source_dir() + "/tests/fx/model/fx_model.py") +
             " check " + t + " 0 old" + t + ".png plain.png 9 7 r" + t + "_ " + s + " -1 0");
    EXPECT_EQ(out.rfind("frames ", 0), 0u) << t << ": " << out;
  }
}

}  // namespace
