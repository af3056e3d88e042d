// Stretches, zooms, zoom in and zoom out through the test player: every
// step's display (FxTestFrames, or SaveSnapshot after each AsyncDrawFrame
// of an asynchronous run on a layer) against tests/fx/model/stretch.py on
// pictures PIL reads; a layer hidden by a zoom and one shown as if the
// display changed to another picture.
#include <string>

#include "e2e/fx_support.h"

namespace {

class StretchEffectRuns : public fx_e2e::TransitionRuns {
 protected:
  // The model's verdict and no frame beyond its last.
  void expect_model(int type, const std::string& prefix, int x, int y, int speed, int parameter)
  {
    const std::string verdict = check(type, prefix, x, y, speed, parameter);
    ASSERT_EQ(verdict.substr(0, 7), "frames ") << type << " at " << speed << ": " << verdict;
    EXPECT_FALSE(std::filesystem::exists(dir_ / (prefix + std::to_string(std::stoi(verdict.substr(7)) + 1) + ".png")))
        << type << " at " << speed << ": more steps than the model";
  }
  // The Lua loop of an asynchronous run in a: one AsyncDrawFrame and a
  // snapshot prefix<k>.png a step, then the number of calls in k.
  static std::string async_steps(const std::string& prefix)
  {
    return "local k = 0\nrepeat\n  local done = AsyncDrawFrame(a)\n  k = k + 1\n  if done == 0 then snap('" + prefix +
           "' .. k .. '.png') end\nuntil done == 1\n";
  }
  // Seeks of the asynchronous run in a to every step, in the order last,
  // first, last but one, second, ...: back and forth, a snapshot
  // prefix<k>.png of each.
  static std::string seek_every_step(const std::string& prefix)
  {
    return "local lo, hi = 1, GetAttribute(C('ASYNCDRAW'), a, C('ATTRNUMFRAMES'))\n"
           "while lo <= hi do\n"
           "  AsyncDrawFrame(a, hi)\n  snap('" + prefix + "' .. hi .. '.png')\n"
           "  if lo < hi then AsyncDrawFrame(a, lo) snap('" + prefix + "' .. lo .. '.png') end\n"
           "  lo, hi = lo + 1, hi - 1\n"
           "end\n";
  }
};

TEST_F(StretchEffectRuns, ObjectTypesFrameByFrame)
{
  struct Case {
    int type, speed;
  } cases[] = {{55, -1}, {56, 3}, {57, -2}, {58, 1000}, {59, 2}, {60, -3}, {61, -1}, {62, 2}, {63, 3},
               {64, 1}, {65, -2}, {66, 4}, {67, 2}, {68, 5}, {69, -1}};
  for (const Case& c : cases) {
    const std::string prefix = "f" + std::to_string(c.type) + "_" + std::to_string(c.speed) + "_";
    log(scene(13, 9) + "FxTestFrames('" + prefix + "')\nDisplayBrushFX(1, 7, 5, {type = " + std::to_string(c.type) +
        ", speed = " + std::to_string(c.speed) + "})\n");
    expect_model(c.type, prefix, 7, 5, c.speed, -1);
  }
}

TEST_F(StretchEffectRuns, AsynchronousRunsOnALayerStepByStep)
{
  // Each AsyncDrawFrame draws one step into the brush's layer; the display
  // shows what the display path would have drawn.
  for (int type : {57, 61, 67}) {
    const std::string t = std::to_string(type), prefix = "a" + t + "_";
    log(scene(13, 9, true) + "a = DisplayBrushFX(1, 7, 5, {type = " + t + ", speed = 2, async = 1})\n" +
        async_steps(prefix));
    expect_model(type, prefix, 7, 5, 2, -1);
  }
}

TEST_F(StretchEffectRuns, SeeksShowWhatTheStepsShow)
{
  for (int type : {56, 59, 65}) {
    const std::string t = std::to_string(type), prefix = "s" + t + "_";
    log(scene(13, 9, true) + "a = DisplayBrushFX(1, 7, 5, {type = " + t + ", speed = 2, async = 1})\n" +
        seek_every_step(prefix));
    expect_model(type, prefix, 7, 5, 2, -1);
  }
}

TEST_F(StretchEffectRuns, ZoomInAndOutOnTheWholeDisplay)
{
  struct Case {
    int type, speed, parameter;
  } cases[] = {{118, 3, 0x208040}, {118, -1, -1}, {119, 2, 0}, {119, -3, 0}};
  const brush_test::Brush next = brush_test::random_brush(48, 36, brush_test::NONE, 8);
  for (const Case& c : cases) {
    const std::string prefix = "w" + std::to_string(c.type) + "_" + std::to_string(c.speed) + "_";
    log(scene(1, 1) + brush_test::make_brush(8, next) + "SaveBrush(8, 'brush.png', 0, 1)\nBrushToBGPic(8, 3)\n" +
        "FxTestFrames('" + prefix + "')\nDisplayTransitionFX(3, {type = " + std::to_string(c.type) + ", speed = " +
        std::to_string(c.speed) + ", parameter = " + std::to_string(c.parameter) + "})\n");
    expect_model(c.type, prefix, 0, 0, c.speed, c.parameter);
  }
}

TEST_F(StretchEffectRuns, ZoomInAndOutOnAnEmulatingLayer)
{
  // The layer's box changes step by step as if the display changed to
  // picture 3, one step each AsyncDrawFrame. The new picture is picture 3
  // recomposed from its top-left corner at the layer's size.
  const brush_test::Brush next = brush_test::random_brush(48, 36, brush_test::NONE, 8);
  for (int type : {118, 119}) {
    const std::string t = std::to_string(type), prefix = "e" + t + "_";
    const std::string text = log(scene(13, 9) + brush_test::make_brush(8, next) +
                                 "SaveBrush(8, 'next.png', 0, 1)\nBrushToBGPic(8, 3)\nEnableLayers()\n"
                                 "DisplayBrush(1, 7, 5)\nHideLayer(1)\n"
                                 "a = ShowLayerFX(1, {type = " + t +
                                 ", speed = 5, bgpicemu = 1, bgpic = 3, async = 1})\n" + async_steps(prefix) +
                                 "DebugPrint('steps', k)\n");
    // M = 13 at 5: 6 steps, and the call after the last ends the run.
    EXPECT_NE(text.find("steps 7\n"), std::string::npos) << type << text;
    ASSERT_EQ(run("/usr/bin/python3 -c \"from PIL import Image; "
                  "Image.open('next.png').convert('RGB').crop((0, 0, 13, 9)).save('brush.png')\"")
                  .status,
              0);
    expect_model(type, prefix, 7, 5, 5, -1);
  }
}

TEST_F(StretchEffectRuns, AZoomHidesALayer)
{
  // Reversed, the brush shrinks to nothing: the display shows its picture
  // again.
  const std::string text = log(scene(13, 9) + R"(EnableLayers()
DisplayBrush(1, 7, 5)
HideLayerFX(1, {type = C('ZOOMCENTER'), speed = 2})
snap('end.png')
)");
  EXPECT_EQ(pil("end.png", "opaque"), pil("old.png", "opaque")) << text;
}

}  // namespace
