// The band and tile effects through the test player against
// tests/fx/model/bands.py on PIL-made pictures: asynchronous brushes
// snapshot after every AsyncDrawFrame, layers hidden by the swapped types
// (REVEALLEFT by REVEALRIGHT, RECTNORTH by RECTBACKNORTH, ...), PUZZLE's
// order from the script's own generator as RndF() left it, and the gates
// and pushes on a layer under BGPic emulation, also with the emulation
// picture changed halfway.
#include <string>

#include "e2e/transition_support.h"

namespace {

// A 60 x 40 picture, a 23 x 17 brush at (9, 7) and a 60 x 40 emulation
// picture; under.png is the picture's part below the brush, emu_part.png the
// emulation picture's top-left 23 x 17 (what the emulated layer shows).
constexpr int kX = 9, kY = 7;

// Every AsyncDrawFrame of handle h followed by a snapshot prefix .. k .. '.png';
// prints "steps <prefix> <k>".
constexpr const char* kSnaps = R"(
function snaps(h, prefix)
  local k = 0
  while not AsyncDrawFrame(h) do
    k = k + 1
    snap(prefix .. k .. '.png')
  end
  DebugPrint('steps', prefix, k)
end
)";

class BandEffects : public transition_test::TransitionTest {
 protected:
  void SetUp() override
  {
    TransitionTest::SetUp();
    tool("/usr/bin/python3 -c \"from PIL import Image\n"
         "a = Image.new('RGB', (60, 40))\n"
         "a.putdata([((x * 4) % 256, (y * 6) % 256, 40) for y in range(40) for x in range(60)])\n"
         "a.save('" + path("back.png") + "')\n"
         "a.crop((9, 7, 32, 24)).save('" + path("under.png") + "')\n"
         "b = Image.new('RGB', (23, 17))\n"
         "b.putdata([(200, (x * 11) % 256, (y * 15) % 256) for y in range(17) for x in range(23)])\n"
         "b.save('" + path("brush.png") + "')\n"
         "c = Image.new('RGB', (60, 40))\n"
         "c.putdata([(90, (x * 3) % 256, (y * 5) % 256) for y in range(40) for x in range(60)])\n"
         "c.save('" + path("next.png") + "')\n"
         "c.crop((0, 0, 23, 17)).save('" + path("emu_part.png") + "')\"");
  }
  std::string path(const std::string& file) const { return (dir_ / file).string(); }
  // The model's check of prefix<k>.png: fresh drawn at (kX, kY) over old by
  // type, "frames N" when every frame matches.
  std::string check(int type, const std::string& old, const std::string& fresh, const std::string& prefix, int speed,
                    int parameter = -1, int seed = 0)
  {
    return model("check " + std::to_string(type) + " 0 " + path(old) + " " + path(fresh) + " " + std::to_string(kX) +
                 " " + std::to_string(kY) + " " + path(prefix) + " " + std::to_string(speed) + " " +
                 std::to_string(parameter) + " " + std::to_string(seed));
  }
  // The "steps <prefix> <k>" line's k.
  static std::string steps(const std::string& text, const std::string& prefix)
  {
    const size_t at = text.find("steps " + prefix + " ");
    if (at == std::string::npos) return "none";
    const size_t from = at + 7 + prefix.size();
    return text.substr(from, text.find('\n', from) - from);
  }
};

// DisplayBrushFX with "async" onto a display without layers: the snapshot
// after every AsyncDrawFrame is the model's frame composed on the picture,
// and the run takes as many frames as the model.
TEST_F(BandEffects, AsyncBrushFramesFollowTheModel)
{
  const struct {
    int type, speed, parameter;
  } cases[] = {{0, 3, 4},    {7, -1, -1},  {16, -2, -1}, {26, -1, -1}, {27, 4, -1}, {28, 8, -1},  {29, -3, -1},
               {32, -1, -1}, {33, 3, -1},  {35, -1, -1}, {36, -1, -1}, {40, 2, -1}, {45, -1, -1}, {71, -1, -1},
               {72, 3, -1},  {82, 6, -1},  {83, -2, -1}, {90, 2, -1},  {93, -1, -1}};
  std::string source = std::string(kSnaps) +
                       "LoadBGPic(2, 'back.png')\nCreateDisplay(2, {bgpic = 2})\nSelectDisplay(2)\n"
                       "LoadBrush(1, 'brush.png')\n";
  for (const auto& c : cases) {
    const std::string t = std::to_string(c.type);
    source += "snap('o" + t + ".png')\nFxTestSeed(77)\nsnaps(DisplayBrushFX(1, 9, 7, {type = " + t +
              ", speed = " + std::to_string(c.speed) + ", parameter = " + std::to_string(c.parameter) +
              ", async = 1}), 'a" + t + "_')\n";
  }
  const std::string text = log(source);
  for (const auto& c : cases) {
    const std::string t = std::to_string(c.type);
    const std::string out = check(c.type, "o" + t + ".png", "brush.png", "a" + t + "_", c.speed, c.parameter, 77);
    EXPECT_EQ(out, "frames " + steps(text, "a" + t + "_") + "\n") << "type " << t;
  }
}

// HideLayerFX runs the type of the other direction with clearing: each
// frame is that type bringing back the picture under the layer, in
// real-time mode and asynchronously. Drawn straight onto the display (the
// plain mode) the frames go to the window only, not to the composed picture
// FxTestFrames saves: there the run takes the model's count of steps and
// leaves the layer hidden.
TEST_F(BandEffects, HidingALayerRunsTheSwappedType)
{
  const struct {
    int type, runs, speed;
  } cases[] = {{30, 31, 5},  {31, 30, -1}, {32, 33, 3}, {24, 25, -1},
               {39, 89, -1}, {39, 89, 3},  {46, 96, 2}, {89, 39, 4}};
  const char* modes[] = {", forcerealtimelayers = 1", ", async = 1", ""};
  auto prefix = [](int type, int speed, int m) {
    return "h" + std::to_string(type) + "_" + std::to_string(speed) + "_" + std::to_string(m) + "_";
  };
  std::string source = std::string(kSnaps) +
                       "LoadBGPic(2, 'back.png')\nCreateDisplay(2, {bgpic = 2, layers = 1})\nSelectDisplay(2)\n"
                       "LoadBrush(1, 'brush.png')\nDisplayBrush(1, 9, 7)\nsnap('shown.png')\n"
                       "HideLayer(1)\nsnap('bare.png')\nShowLayer(1)\n";
  for (const auto& c : cases)
    for (int m = 0; m < 3; m++) {
      const std::string p = prefix(c.type, c.speed, m);
      const std::string call = "HideLayerFX(1, {type = " + std::to_string(c.type) + ", speed = " +
                               std::to_string(c.speed) + modes[m] + "})";
      source += "DebugPrint('run " + p + "')\n" +
                (m == 1 ? "snaps(" + call + ", '" + p + "')\n"
                        : "FxTestFrames('" + p + "')\n" + call + "\nFxTestFrames('')\n") +
                "snap('" + p + "end.png')\nDebugPrint('hidden', GetLayerStyle(1).hidden)\nShowLayer(1)\n";
    }
  const std::string text = log(source);
  const brush_test::Argb bare = pil("bare.png", "opaque");
  for (const auto& c : cases) {
    SCOPED_TRACE("type " + std::to_string(c.type) + " speed " + std::to_string(c.speed));
    const std::string out = check(c.runs, "shown.png", "under.png", prefix(c.type, c.speed, 0), c.speed);
    ASSERT_EQ(out.rfind("frames ", 0), 0u) << out;
    EXPECT_EQ(check(c.runs, "shown.png", "under.png", prefix(c.type, c.speed, 1), c.speed), out) << "async";
    EXPECT_EQ("frames " + steps(text, prefix(c.type, c.speed, 1)) + "\n", out) << "async";
    // The plain run's step records up to its "hidden" line.
    const size_t at = text.find("run " + prefix(c.type, c.speed, 2) + "\n"), end = text.find("hidden", at);
    int records = 0;
    for (size_t f = text.find("\nframe ", at); f < end; f = text.find("\nframe ", f + 1)) records++;
    EXPECT_EQ("frames " + std::to_string(records) + "\n", out) << "plain";
    EXPECT_EQ(text.substr(end, 9), "hidden 1\n") << "plain";
    for (int m = 0; m < 3; m++)
      EXPECT_EQ(pil(prefix(c.type, c.speed, m) + "end.png", "opaque"), bare) << "mode " << m;
  }
}

// PUZZLE draws its order from the script's generator as RndF() left it (the
// math library seeds it from the clock): the last RndF() value, printed in
// two exact halves of its 48 bits, gives the model the state. Two runs in a
// row, then RndF() again: each run took exactly one draw a tile.
TEST_F(BandEffects, PuzzleOrderComesFromTheScriptsGenerator)
{
  const std::string text = log(R"(
LoadBGPic(2, 'back.png')
CreateDisplay(2, {bgpic = 2})
SelectDisplay(2)
LoadBrush(1, 'brush.png')
function state(v)
  local hi = Int(v * 16777216)
  DebugPrint('state', hi, v * 16777216 * 16777216 - hi * 16777216)
end
for i = 1, 3 do v = RndF() end
state(v)
snap('p1o.png')
FxTestFrames('p1_')
DisplayBrushFX(1, 9, 7, {type = 82, speed = 5})
snap('p2o.png')
FxTestFrames('p2_')
DisplayBrushFX(1, 9, 7, {type = 82, speed = 6})
FxTestFrames('')
state(RndF())
)");
  const size_t first = text.find("state "), second = text.find("state ", first + 1);
  ASSERT_NE(second, std::string::npos) << text.substr(0, 300);
  auto halves = [&](size_t at) { return text.substr(at + 6, text.find('\n', at) - at - 6); };
  pm_test::spit(dir_ / "puzzle.py",
                "import sys\nsys.path.insert(0, '" + pm_test::source_dir() + "/tests/fx/model')\n"
                "import fx_model, bands\nfrom PIL import Image\n"
                "hi, lo = (int(v) for v in sys.argv[1].split())\n"
                "gen = fx_model.Rand48(state=hi << 24 | lo)\n"
                "for run, speed in ((1, 5), (2, 6)):\n"
                "    old = Image.open('p%do.png' % run).convert('RGB')\n"
                "    new = Image.open('brush.png').convert('RGB')\n"
                "    want = bands.frames(82, old, new, 9, 7, speed, -1, rand48=gen.next)\n"
                "    for k, f in enumerate(want, 1):\n"
                "        if list(Image.open('p%d_%d.png' % (run, k)).convert('RGB').getdata()) != list(f.getdata()):\n"
                "            print('run %d frame %d differs' % (run, k))\n"
                "    print('run %d frames %d' % (run, len(want)))\n"
                "x = round(gen.next() * (1 << 48))\n"
                "print('next', x >> 24, x & 0xFFFFFF)\n");
  EXPECT_EQ(tool("cd " + pm_test::quote(dir_.string()) + " && /usr/bin/python3 puzzle.py " +
                 pm_test::quote(halves(first))),
            "run 1 frames 20\nrun 2 frames 12\nnext " + halves(second) + "\n");
}

// ShowLayerFX with "bgpicemu" lets the whole-display gates and pushes run on
// a layer: the layer's box goes from what the display showed there to the
// emulation picture's top-left part, frame by frame as the model, drawn
// synchronously and asynchronously.
TEST_F(BandEffects, GatesAndPushesRunOnAnEmulatedLayer)
{
  const struct {
    int type, speed;
  } cases[] = {{74, 3}, {75, -1}, {76, 4}, {77, 2}, {78, 5}, {79, -1}, {80, 3}, {81, -2}};
  std::string source = std::string(kSnaps) +
                       "LoadBGPic(2, 'back.png')\nLoadBGPic(3, 'next.png')\n"
                       "CreateDisplay(2, {bgpic = 2, layers = 1})\nSelectDisplay(2)\n"
                       "LoadBrush(1, 'brush.png')\nDisplayBrush(1, 9, 7)\nHideLayer(1)\nsnap('bare.png')\n";
  for (const auto& c : cases) {
    const std::string t = std::to_string(c.type), options = "{type = " + t + ", speed = " +
                                                            std::to_string(c.speed) + ", bgpicemu = 1, bgpic = 3";
    source += "FxTestFrames('e" + t + "_')\nShowLayerFX(1, " + options + "})\nFxTestFrames('')\nHideLayer(1)\n" +
              "snaps(ShowLayerFX(1, " + options + ", async = 1}), 'ea" + t + "_')\nHideLayer(1)\n";
  }
  const std::string text = log(source);
  for (const auto& c : cases) {
    const std::string t = std::to_string(c.type);
    const std::string out = check(c.type, "bare.png", "emu_part.png", "e" + t + "_", c.speed);
    EXPECT_EQ(out.rfind("frames ", 0), 0u) << "type " << t << ": " << out;
    EXPECT_EQ(check(c.type, "bare.png", "emu_part.png", "ea" + t + "_", c.speed), out) << "type " << t << " async";
    EXPECT_EQ("frames " + steps(text, "ea" + t + "_") + "\n", out) << "type " << t << " async";
  }
}

// The emulation picture changing halfway through an asynchronous run (a
// layer added to it after two frames): from the next frame on the layer's
// box is the model's run to the changed picture, for a gate that redraws
// whole when its new picture changed, one that draws its halves whole every
// step, and a push.
TEST_F(BandEffects, EmulatedLayerFollowsAChangedEmulationPicture)
{
  std::string source = std::string(kSnaps) +
                       "LoadBGPic(2, 'back.png')\nLoadBGPic(3, 'next.png')\nCreateBrush(4, 10, 6, 0xFFFF00)\n"
                       "CreateDisplay(2, {bgpic = 2, layers = 1})\nSelectDisplay(2)\n"
                       "LoadBrush(1, 'brush.png')\nDisplayBrush(1, 9, 7)\nHideLayer(1)\nsnap('bare.png')\n";
  for (int type : {74, 75, 78}) {
    const std::string t = std::to_string(type);
    source += "a = ShowLayerFX(1, {type = " + t + ", speed = 2, bgpicemu = 1, bgpic = 3, async = 1})\n"
              "AsyncDrawFrame(a)\nsnap('c" + t + "_1.png')\nAsyncDrawFrame(a)\nsnap('c" + t + "_2.png')\n"
              "SelectBGPic(3)\nDisplayBrush(4, 0, 0)\nEndSelect()\n"
              "snaps(a, 'c" + t + "_later')\nHideLayer(1)\nSelectBGPic(3)\nRemoveLayer(1)\nEndSelect()\n";
  }
  const std::string text = log(source);
  pm_test::spit(dir_ / "changed.py",
                "import sys\nsys.path.insert(0, '" + pm_test::source_dir() + "/tests/fx/model')\n"
                "import bands\nfrom PIL import Image\n"
                "bare = Image.open('bare.png').convert('RGB')\n"
                "first = Image.open('emu_part.png').convert('RGB')\n"
                "changed = first.copy()\nchanged.paste((255, 255, 0), (0, 0, 10, 6))\n"
                "for t in (74, 75, 78):\n"
                "    before = bands.frames(t, bare, first, 9, 7, 2, -1)\n"
                "    after = bands.frames(t, bare, changed, 9, 7, 2, -1)\n"
                "    files = ['c%d_%d.png' % (t, k) for k in (1, 2)] + ['c%d_later%d.png' % (t, k) for k in\n"
                "             range(1, len(after) - 1)]\n"
                "    want = before[:2] + after[2:]\n"
                "    bad = [k + 1 for k, f in enumerate(files)\n"
                "           if list(Image.open(f).convert('RGB').getdata()) != list(want[k].getdata())]\n"
                "    print(t, len(files), bad)\n");
  // Frames checked and the ones differing; the model's counts less the two
  // drawn before the change are the frames drawn after it.
  EXPECT_EQ(tool("cd " + pm_test::quote(dir_.string()) + " && /usr/bin/python3 changed.py"),
            "74 5 []\n75 4 []\n78 12 []\n");
  EXPECT_EQ(steps(text, "c74_later") + " " + steps(text, "c75_later") + " " + steps(text, "c78_later"), "3 2 10");
}

}  // namespace
