// The transitionfx library through the test player (pantomime_testplayer),
// headless: refusals, random picks against the model's generator, the
// constants, and the probe effect's frames (FxTestFrames) against
// tests/fx/model/fx_model.py on pictures PIL reads.
#include <sstream>
#include <string>

#include "e2e/transition_support.h"

namespace {

using brush_test::message;

// Nothing is added to the shared fixture; the name only groups the tests. Their applets can call
// C() and E() without defining them because log() puts the prelude before each source.
class Transitions : public transition_test::TransitionTest {};

// Each call must end its applet with exactly the error listed beside it.
TEST_F(Transitions, Refusals)
{
  // The objects the calls name exist beforehand, so that a call fails for the rule under test and
  // not for a missing picture or brush. It is put before each source again, since each one is an
  // applet of its own.
  const std::string setup =
      "CreateBGPic(3, 40, 30, 0xFF)\nCreateBrush(1, 10, 10, 0xFF00)\nCreateBrush(2, 10, 10, 0xFF00)\n"
      "FxTestProbe(0, 2, 0)\n";
  // Some cases differ only in the state before the call: UndoFX gives ERR_NOLAYERS while layers
  // are off, but ERR_FINDARRAY once they are on and hold nothing to undo. DisplayBrushFX(2, 0, 0,
  // 0) is refused only because a brush or a mask is selected as the output.
  const std::pair<const char*, ErrorCode> cases[] = {
      {"DisplayBrushFX(1, 0)", ERR_MISSINGPARAMTR},
      {"ShowLayerFX(1, 0, 0, 0, 0)", ERR_TOOMANYARGS},
      {"DisplayTransitionFX(3, {async = 1})", ERR_WRONGUSAGE},
      {"ClearScreen(0, 0, {async = 1})", ERR_WRONGUSAGE},
      {"DisplayBGPicPartFX(3, 0, 0, 5, 5, {layers = 1})", ERR_WRONGUSAGE},
      {"UndoFX(C('BRUSH'), 1)", ERR_NOLAYERS},
      {"DisplayTransitionFX(3, {speed = 'x'})", ERR_NUMTABLEARG},
      {"DisplayTransitionFX(3, 500)", ERR_WRONGUSAGE},
      {"SelectBrush(1)\nDisplayBrushFX(2, 0, 0, 0)", ERR_SELECTBRUSH},
      {"SelectMask(1)\nDisplayBrushFX(2, 0, 0, 0)", ERR_SELECTMASK},
      {"EnableLayers()\nUndoFX(C('BRUSH'), 1)", ERR_FINDARRAY},
      {"EnableLayers()\nDisplayBrushFX(1, 0, 0, 0)\nShowLayerFX(1, {bgpicemu = 1})", ERR_MISSINGPARAMTR},
      {"EnableLayers()\nSelectBGPic(nil)\nDisplayTransitionFX(3, 0)", ERR_SELECTBG},
  };
  for (const auto& [source, c] : cases) {
    std::string error;
    log(setup + source + "\n", &error);
    // This text names the offending table field, so it is spelled out here; the other codes are
    // compared with what message() gives for them.
    const std::string want = c == ERR_NUMTABLEARG ? "Number expected in table argument \"speed\"!" : message(c);
    EXPECT_EQ(error, want) << source;
  }
}

// With the same seed the player and the model must give the same 10,000 picks in the same order,
// so one extra or missing draw from the generator shifts the rest and fails the test.
TEST_F(Transitions, RandomPicksAndConstants)
{
  // The generator is seeded again for each of the two options, so neither list depends on how many
  // numbers the other one took. Each list stands between a "picks" line and "end", which lets it
  // be cut out of the debug text.
  const std::string text = log(R"(
for _, o in ipairs({0, 1}) do
  FxTestSeed(4242)
  local s = ''
  for i = 1, 10000 do s = s .. GetRandomFX(o) .. '\n' end
  DebugPrint('picks' .. o .. '\n' .. s .. 'end')
end
local n = 0
for _, name in ipairs({'HSTRIPES', 'SCROLLWEST', 'SUN', 'RANDOMEFFECT', 'RANDOMPARAMETER', 'WALLPAPERLEFT'}) do
  DebugPrint(name, C(name))
end
)");
  for (int objects : {0, 1}) {
    const std::string head = "picks" + std::to_string(objects) + "\n";
    const size_t at = text.find(head);
    ASSERT_NE(at, std::string::npos) << text.substr(0, 300);
    const size_t end = text.find("end", at);
    // The cut starts behind the head line and stops before "end". It keeps the newline after the
    // last pick, so the model's output has to end with one too.
    EXPECT_EQ(text.substr(at + head.size(), end - at - head.size()),
              model("picks 4242 " + std::to_string(objects) + " 10000"));
  }
  // The newline belongs to the search: without it "SCROLLWEST 47" would also be found in a line
  // that says 470.
  for (const char* line : {"HSTRIPES 0\n", "SCROLLWEST 47\n", "SUN 114\n", "RANDOMEFFECT 140\n",
                           "RANDOMPARAMETER -1\n", "WALLPAPERLEFT 87\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line;
}

// The probe takes the place of type 0, so the picture change and ClearScreen both run it with 5
// steps. The prefix changes from p to c in between, which keeps the second run from writing over
// the first one's frames, and new.png serves as the end of one run and the start of the other.
TEST_F(Transitions, ProbeFramesAreBandsOfTheNewPicture)
{
  // The whole picture, a plain colour, and a brush without layers.
  log(R"(
CreateBGPic(2, 40, 30, 0xFF0000)
CreateBGPic(3, 40, 30, 0x0000FF)
CreateDisplay(2, {bgpic = 2})
SelectDisplay(2)
SaveSnapshot('old.png', C('SNAPDISPLAY'), C('IMGFMT_PNG'))
FxTestProbe(0, 5, 0)
FxTestFrames('p')
DisplayTransitionFX(3, {type = 0})
SaveSnapshot('new.png', C('SNAPDISPLAY'), C('IMGFMT_PNG'))
FxTestFrames('c')
ClearScreen(0, 0x00FF00)
SaveSnapshot('green.png', C('SNAPDISPLAY'), C('IMGFMT_PNG'))
)");
  EXPECT_EQ(model("check 0 5 old.png new.png 0 0 p"), "frames 5\n");
  EXPECT_EQ(model("check 0 5 new.png green.png 0 0 c"), "frames 5\n");
  brush_test::Argb green = pil("green.png", "opaque");
  // (39, 29) is the last pixel of the 40 x 30 display, so the clearing has reached the far corner.
  EXPECT_EQ(green.at(39, 29), 0xFF00FF00u);
}

// The first brush is drawn before EnableLayers and becomes part of the picture; only the second
// one counts as a layer. That is why the count is 1 and not 2, and 0 after the undo. E() returns
// the last error code, so "undo 0" means UndoFX raised none.
TEST_F(Transitions, BrushesWithAndWithoutLayers)
{
  const std::string text = log(R"(
CreateBGPic(2, 40, 30, 0xFF0000)
CreateDisplay(2, {bgpic = 2})
SelectDisplay(2)
CreateBrush(1, 10, 8, 0x00FF00)
FxTestProbe(0, 4, 0)
DisplayBrushFX(1, 5, 6, 0)
SaveSnapshot('plain.png', C('SNAPDISPLAY'), C('IMGFMT_PNG'))
EnableLayers()
DisplayBrushFX(1, 20, 10, 0)
DebugPrint('layers', GetAttribute(C('DISPLAY'), 2, C('ATTRLAYERS')))
SaveSnapshot('layered.png', C('SNAPDISPLAY'), C('IMGFMT_PNG'))
DebugPrint('undo', E(function() UndoFX(C('BRUSH'), 1, 0) end))
DebugPrint('after', GetAttribute(C('DISPLAY'), 2, C('ATTRLAYERS')))
)");
  EXPECT_NE(text.find("layers 1\n"), std::string::npos) << text;
  EXPECT_NE(text.find("undo 0\n"), std::string::npos) << text;
  EXPECT_NE(text.find("after 0\n"), std::string::npos) << text;
  brush_test::Argb plain = pil("plain.png", "opaque");
  // The 10 x 8 brush at (5, 6) covers columns 5 to 14 and rows 6 to 13: (14, 13) is its last
  // pixel, and (15, 13) beside it must still be the red background.
  EXPECT_EQ(plain.at(5, 6), 0xFF00FF00u);
  EXPECT_EQ(plain.at(14, 13), 0xFF00FF00u);
  EXPECT_EQ(plain.at(15, 13), 0xFFFF0000u);
  brush_test::Argb layered = pil("layered.png", "opaque");
  EXPECT_EQ(layered.at(20, 10), 0xFF00FF00u);
  // Turning layers on and drawing the second brush must leave the one drawn earlier in place.
  EXPECT_EQ(layered.at(5, 6), 0xFF00FF00u);
}

TEST_F(Transitions, AFailingStepEndsTheRunWithItsCode)
{
  // Passing error lets the test look at both results: the message that ended the applet, and the
  // debug text printed before it.
  std::string error;
  const std::string text = log(R"(
CreateBGPic(2, 40, 30, 0xFF0000)
CreateBGPic(3, 40, 30, 0x0000FF)
CreateDisplay(2, {bgpic = 2})
SelectDisplay(2)
FxTestProbe(0, 5, 1, 3, 1066)
DisplayTransitionFX(3, 0)
)",
                               &error);
  EXPECT_EQ(error, message(ERR_INTERNAL));
  // Steps 1 and 2 ran, the third failed and nothing after it.
  EXPECT_NE(text.find("probe phase 1 frame 2"), std::string::npos) << text;
  // A failing step leaves no record of its own, so the record of step 2 has to be the last one.
  EXPECT_EQ(text.find("probe phase 1 frame 3"), std::string::npos) << text;
}

// The band effects through the test player, each frame against the
// model on PIL-made pictures: brushes onto a display picture, and the
// whole-display effects through DisplayTransitionFX.
TEST_F(Transitions, BandEffectFramesFollowTheModel)
{
  // The factors keep each channel below 256 (22 x 11 = 242 and 16 x 15 = 240 in the brush), so no
  // value wraps and no colour occurs twice within a picture. A row or column that is off by one
  // therefore shows. The brush is 23 x 17, which bands 2, 3, 4 or 5 pixels wide do not divide
  // evenly.
  tool("/usr/bin/python3 -c \"from PIL import Image\n"
       "a = Image.new('RGB', (60, 40))\n"
       "a.putdata([((x * 4) % 256, (y * 6) % 256, 40) for y in range(40) for x in range(60)])\n"
       "a.save('" + (dir_ / "back.png").string() + "')\n"
       "b = Image.new('RGB', (23, 17))\n"
       "b.putdata([(200, (x * 11) % 256, (y * 15) % 256) for y in range(17) for x in range(23)])\n"
       "b.save('" + (dir_ / "brush.png").string() + "')\n"
       "c = Image.new('RGB', (60, 40))\n"
       "c.putdata([(90, (x * 3) % 256, (y * 5) % 256) for y in range(40) for x in range(60)])\n"
       "c.save('" + (dir_ / "next.png").string() + "')\"");
  const struct {
    int type, speed, parameter;
  } brushes[] = {{0, 3, 4},  {4, -1, -1}, {7, 2, -1}, {14, -1, -1}, {24, -1, -1}, {25, 3, -1}, {28, -1, -1},
                 {29, -1, -1}, {30, 5, -1}, {31, 5, -1}, {34, -1, -1}, {37, -1, -1}, {38, -1, -1}, {42, 3, -1},
                 {70, -1, -1}, {73, 4, -1}, {82, 5, -1}, {83, 2, -1}, {88, -1, -1}, {96, 3, -1}};
  // Speed, parameter and the seed 77 go to the applet and the model alike, so -1 has to mean the
  // same to both. The underscore in the prefix keeps the files apart: without it frame 31 of type
  // 7 and frame 1 of type 73 would both be b731.png.
  for (const auto& c : brushes) {
    const std::string t = std::to_string(c.type), sp = std::to_string(c.speed), pa = std::to_string(c.parameter);
    log("LoadBGPic(2, 'back.png')\nCreateDisplay(2, {bgpic = 2})\nSelectDisplay(2)\nLoadBrush(1, 'brush.png')\n"
        "FxTestSeed(77)\nFxTestFrames('b" + t + "_')\n"
        "DisplayBrushFX(1, 9, 7, {type = " + t + ", speed = " + sp + ", parameter = " + pa + "})\n");
    const std::string out = model("check " + t + " 0 " + (dir_ / "back.png").string() + " " +
                                  (dir_ / "brush.png").string() + " 9 7 " + (dir_ / ("b" + t + "_")).string() + " " +
                                  sp + " " + pa + " 77");
    // Only the start of the answer is compared, so the number of frames is not fixed here, unlike
    // in the probe tests.
    EXPECT_EQ(out.rfind("frames ", 0), 0u) << "type " << t << ": " << out;
  }
  for (int type : {74, 78}) {
    const std::string t = std::to_string(type);
    log("LoadBGPic(2, 'back.png')\nLoadBGPic(3, 'next.png')\nCreateDisplay(2, {bgpic = 2})\nSelectDisplay(2)\n"
        "FxTestFrames('w" + t + "_')\nDisplayTransitionFX(3, {type = " + t + ", speed = 3})\n");
    // The effect covers the display, hence the position 0 0. The applet names no parameter while
    // the model is given -1, so leaving it out must amount to the same.
    const std::string out =
        model("check " + t + " 0 " + (dir_ / "back.png").string() + " " + (dir_ / "next.png").string() + " 0 0 " +
              (dir_ / ("w" + t + "_")).string() + " 3 -1 0");
    EXPECT_EQ(out.rfind("frames ", 0), 0u) << "type " << t << ": " << out;
  }
  // PUSHLEFT on a brush runs as HSTRIPES: 100 frames on 100 columns, not 50.
  const std::string text = log("CreateBGPic(2, 120, 20, 0xFF)\nCreateDisplay(2, {bgpic = 2})\nSelectDisplay(2)\n"
                               "CreateBrush(1, 100, 10, 0xFF00)\nFxTestFrames('')\nDisplayBrushFX(1, 0, 0, 78)\n");
  EXPECT_NE(text.find("frame 100 100 1\n"), std::string::npos) << text.substr(0, 200);
  // Together the two searches fix the count from both sides: step 100 was logged and no step 101
  // followed.
  EXPECT_EQ(text.find("frame 101 "), std::string::npos);
}

// While a screen record is installed the slides, zoom-in and coin flips
// draw into the visible buffer and refresh what changed (the probe sees
// draw_visible); other types and runs without a record do not. The frames
// stay those of the models.
TEST_F(Transitions, AScreenRecordTurnsOnTheAdapterPathOfSlides)
{
  // The picture has the display's size of 41 x 30, and PNG24 keeps ImageMagick from writing a
  // palette or an alpha channel.
  ASSERT_EQ(run("convert -size 41x30 gradient:'#00FFFF-#FF00FF' PNG24:new.png").status, 0);
  // The order matters: old2.png is taken before the probes replace types 0 and 118, when the red
  // picture is back after the slide, and is the old picture for the p frames. The record is
  // switched off only before the last run, so the same type is seen with it and without it.
  const std::string text = log(R"(
CreateBGPic(2, 41, 30, 0xFF0000)
LoadBGPic(3, 'new.png')
LoadBGPic(4, 'new.png')
CreateDisplay(2, {bgpic = 2})
SelectDisplay(2)
SaveSnapshot('old.png', C('SNAPDISPLAY'), C('IMGFMT_PNG'))
FxTestScreenRecord(1)
FxTestFrames('s')
DisplayTransitionFX(3, {type = 101, speed = 5, parameter = 0xFF})
FxTestFrames('')
DisplayTransitionFX(2, 0)
SaveSnapshot('old2.png', C('SNAPDISPLAY'), C('IMGFMT_PNG'))
FxTestProbe(0, 3, 1)
FxTestProbe(118, 3, 1)
FxTestFrames('p')
DebugPrint('zoom in, record')
DisplayTransitionFX(4, 118)
FxTestFrames('')
DebugPrint('stripes, record')
DisplayTransitionFX(2, 0)
FxTestScreenRecord(0)
DebugPrint('zoom in')
DisplayTransitionFX(4, 118)
)");
  EXPECT_EQ(model("check 101 0 old.png new.png 0 0 s 5 255 0"), "frames 17\n");
  // Reads the flag from the first set-up record behind the label; "visible " and one digit make
  // the 9 characters. The newline after the label matters, as "zoom in" alone would already match
  // "zoom in, record".
  auto visible = [&](const std::string& label) {
    const size_t at = text.find(label + "\n");
    const size_t probe = text.find("probe phase 0 ", at);
    return at == std::string::npos || probe == std::string::npos
               ? std::string("none")
               : text.substr(text.find("visible ", probe), 9);
  };
  EXPECT_EQ(visible("zoom in, record"), "visible 1");
  EXPECT_EQ(visible("stripes, record"), "visible 0");
  EXPECT_EQ(visible("zoom in"), "visible 0");
  // The model is asked for type 0 although the run was type 118, because the probe draws the same
  // bands whichever type it stands in for.
  EXPECT_EQ(model("check 0 3 old2.png new.png 0 0 p"), "frames 3\n");
}

}  // namespace
