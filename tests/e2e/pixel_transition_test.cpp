// The per-pixel and shape transitions through the test player: each step's
// display (FxTestFrames) against tests/fx/model on pictures PIL reads, and
// asynchronous runs shown step by step (AsyncDrawFrame, SaveSnapshot).
#include <sstream>
#include <string>

#include "e2e/brush_support.h"

namespace {

constexpr const char* kPrelude = R"(
function C(n) return GetConstant('#' .. n) end
SetFPSLimit(1000)
function snap(name) SaveSnapshot(name, C('SNAPDISPLAY'), C('IMGFMT_PNG')) end
)";

class PixelTransitions : public brush_test::BrushTest {
 protected:
  std::string log(const std::string& source) { return test_player(kPrelude + source); }
  // fx_model.py check of the frames prefix<k>.png of a brush drawn at (x, y).
  std::string check(int type, const std::string& prefix, int x, int y, int speed, int parameter, int seed = 0)
  {
    return run("/usr/bin/python3 " + pm_test::quote(pm_test::source_dir() + "/tests/fx/model/fx_model.py") +
               " check " + std::to_string(type) + " 0 old.png brush.png " + std::to_string(x) + " " +
               std::to_string(y) + " " + prefix + " " + std::to_string(speed) + " " + std::to_string(parameter) +
               " " + std::to_string(seed))
        .out;
  }
  // A display of 48 x 36 with a random picture, a random brush 1 of w x h
  // (saved as brush.png) and the display saved as old.png.
  std::string scene(int w, int h)
  {
    const brush_test::Brush back = brush_test::random_brush(48, 36, brush_test::NONE, 5);
    const brush_test::Brush front = brush_test::random_brush(w, h, brush_test::NONE, 6);
    return brush_test::make_brush(9, back) + brush_test::make_brush(1, front) +
           "CreateBGPic(2, 48, 36)\nCreateDisplay(2, {bgpic = 2})\nSelectDisplay(2)\n"
           "DisplayBrush(9, 0, 0)\nSaveBrush(1, 'brush.png', 0, 1)\nsnap('old.png')\n";
  }
};

TEST_F(PixelTransitions, ObjectTypesFrameByFrame)
{
  struct Case {
    int type, speed, parameter;
  } cases[] = {{115, -1, 0}, {115, 120, 0}, {116, 37, 0x3060C0}, {117, 100, -1}, {116, 255, -1}};
  for (const Case& c : cases) {
    const std::string prefix = "f" + std::to_string(c.type) + "_" + std::to_string(c.speed) + "_";
    log(scene(13, 9) + "FxTestSeed(31)\nFxTestFrames('" + prefix + "')\nDisplayBrushFX(1, 7, 5, {type = " +
        std::to_string(c.type) + ", speed = " + std::to_string(c.speed) + ", parameter = " +
        std::to_string(c.parameter) + "})\n");
    const std::string verdict = check(c.type, prefix, 7, 5, c.speed, c.parameter, 31);
    ASSERT_EQ(verdict.substr(0, 7), "frames ") << c.type << ": " << verdict;
    EXPECT_FALSE(std::filesystem::exists(dir_ / (prefix + std::to_string(std::stoi(verdict.substr(7)) + 1) + ".png")))
        << c.type << ": more steps than the model";
  }
}

TEST_F(PixelTransitions, WholeDisplayTypesFrameByFrame)
{
  struct Case {
    int type, speed, parameter;
  } cases[] = {{120, 7, 0}, {121, -1, 0}, {122, 5, 0}, {123, -3, 0}, {124, 4, 0x208040},
               {125, -2, -1}, {126, 9, 0xFF}, {127, 11, 0}, {133, 0, 0}};
  const brush_test::Brush next = brush_test::random_brush(48, 36, brush_test::NONE, 8);
  for (const Case& c : cases) {
    const std::string prefix = "w" + std::to_string(c.type) + "_";
    log(scene(1, 1) + brush_test::make_brush(8, next) +
        "SaveBrush(8, 'brush.png', 0, 1)\nBrushToBGPic(8, 3)\n"
        "FxTestFrames('" + prefix + "')\nDisplayTransitionFX(3, {type = " + std::to_string(c.type) +
        ", speed = " + std::to_string(c.speed) + ", parameter = " + std::to_string(c.parameter) + "})\n");
    const std::string verdict = check(c.type, prefix, 0, 0, c.speed, c.parameter);
    ASSERT_EQ(verdict.substr(0, 7), "frames ") << c.type << ": " << verdict;
    EXPECT_FALSE(std::filesystem::exists(dir_ / (prefix + std::to_string(std::stoi(verdict.substr(7)) + 1) + ".png")))
        << c.type;
  }
}

TEST_F(PixelTransitions, ALayerDissolvesOnAFullDisplay)
{
  // 320 x 200 at speed 8: 32 steps from a seeded field, pixels of the new
  // picture only added.
  log(R"(
CreateBGPic(2, 320, 200, 0x102030)
CreateDisplay(2, {bgpic = 2})
SelectDisplay(2)
snap('old.png')
CreateBrush(1, 320, 200, 0xF0E0D0)
SaveBrush(1, 'brush.png', 0, 1)
FxTestSeed(5)
FxTestFrames('d')
DisplayBrushFX(1, 0, 0, {type = C('DISSOLVE'), speed = 8})
)");
  EXPECT_EQ(check(139, "d", 0, 0, 8, 0, 5), "frames 32\n");
}

TEST_F(PixelTransitions, ShapesEndOnTheBrush)
{
  // Clock wipe, star and sun: the brush in place at the end, the rest of
  // the display as it was, and as many frames as the run announced.
  for (int type : {97, 98, 114}) {
    const std::string t = std::to_string(type);
    const std::string text = log(scene(13, 9) + "FxTestFrames('s" + t + "_')\nDisplayBrushFX(1, 7, 5, {type = " + t +
                                 "})\nsnap('end" + t + ".png')\n");
    brush_test::Argb end = pil("end" + t + ".png", "opaque"), old = pil("old.png", "opaque");
    brush_test::Argb brush = pil("brush.png", "opaque");
    EXPECT_EQ(brush_test::crop(end, 7, 5, 13, 9), brush) << type;
    EXPECT_EQ(end.at(6, 5), old.at(6, 5)) << type;
    EXPECT_EQ(end.at(20, 14), old.at(20, 14)) << type;
    const size_t last = text.rfind("frame ");
    ASSERT_NE(last, std::string::npos) << text;
    std::istringstream line(text.substr(last + 6));
    int frame = 0, count = 0;
    line >> frame >> count;
    EXPECT_EQ(frame, count) << type;
  }
}

TEST_F(PixelTransitions, WholeDisplayTypesOnAnEmulatingLayer)
{
  // Crush, flip coin and PIXELZOOM2 on a layer that shows as if the display
  // changed to picture 3: every step runs (PIXELZOOM2 its 49), none fails.
  for (int type : {121, 125, 133}) {
    const std::string t = std::to_string(type);
    const std::string text = log(scene(13, 9) + "CreateBGPic(3, 48, 36, 0x4080C0)\nEnableLayers()\n"
                                 "DisplayBrush(1, 7, 5)\nHideLayer(1)\nFxTestFrames('e" + t + "_')\n"
                                 "ShowLayerFX(1, {type = " + t + ", speed = 5, bgpicemu = 1, bgpic = 3})\n");
    const size_t last = text.rfind("frame ");
    ASSERT_NE(last, std::string::npos) << type << text;
    std::istringstream line(text.substr(last + 6));
    int frame = 0, count = 0;
    line >> frame >> count;
    EXPECT_EQ(frame, count) << type;
    if (type == 133) EXPECT_EQ(count, 49) << text;
    EXPECT_GT(count, 1) << text;
  }
}

TEST_F(PixelTransitions, AWhiteBrushCrossfadesOverBlackOnALayer)
{
  const std::string text = log(R"(
CreateBGPic(2, 40, 30, 0)
CreateDisplay(2, {bgpic = 2, layers = 1})
SelectDisplay(2)
CreateBrush(1, 10, 8, 0xFFFFFF)
a = DisplayBrushFX(1, 5, 6, {type = C('CROSSFADE'), speed = -1, async = 1})
local k = 0
repeat
  local done = AsyncDrawFrame(a)
  k = k + 1
  snap('a' .. k .. '.png')
until done == 1
DebugPrint('steps', k)
)");
  // 26 steps, and the call after the last one ends the run.
  EXPECT_NE(text.find("steps 27\n"), std::string::npos) << text;
  EXPECT_EQ(pil("a13.png", "opaque").at(9, 9), 0xFF818181u);
  // Level 10: the layer's alpha 10 blends 255 x 10 >> 8 over black.
  EXPECT_EQ(pil("a1.png", "opaque").at(9, 9), 0xFF090909u);
  EXPECT_EQ(pil("a26.png", "opaque").at(14, 13), 0xFFFFFFFFu);
  EXPECT_EQ(pil("a26.png", "opaque").at(15, 13), 0xFF000000u);
}

}  // namespace
