// Transitions of layers through the test player, headless: asynchronous
// runs frame by frame against the synchronous ones and the probe's model
// (tests/fx/model/fx_model.py), seeking, finishing, cancelling and a layer
// resized halfway; when a layer is drawn in real-time mode; hiding in
// real-time mode; the fade of a layer's border while it appears; BGPic
// emulation on a display that scales its layers.
#include <sstream>
#include <string>

#include "e2e/transition_support.h"

namespace {

// A 48 x 32 picture behind a 20 x 12 brush (brush 1) shown hidden at (7, 5),
// a 20 x 20 one (brush 3) and a 20 x 12 one with an alpha plane (brush 4).
constexpr const char* kScene = R"(
LoadBGPic(2, 'back.png')
CreateDisplay(2, {bgpic = 2, layers = 1})
SelectDisplay(2)
LoadBrush(1, 'brush.png')
LoadBrush(3, 'tall.png')
LoadBrush(4, 'rgba.png', {loadalpha = 1})
snap('back_snap.png')
DisplayBrush(1, 7, 5)
HideLayer(1)
)";

class LayerTransitions : public transition_test::TransitionTest {
 protected:
  void SetUp() override
  {
    TransitionTest::SetUp();
    tool("/usr/bin/python3 -c \"from PIL import Image\n"
         "a = Image.new('RGB', (48, 32))\n"
         "a.putdata([((x * 5) % 256, (y * 7) % 256, 40) for y in range(32) for x in range(48)])\n"
         "a.save('" + path("back.png") + "')\n"
         "a.crop((7, 5, 27, 17)).save('" + path("under.png") + "')\n"
         "b = Image.new('RGB', (20, 12))\n"
         "b.putdata([(200, (x * 11) % 256, (y * 19) % 256) for y in range(12) for x in range(20)])\n"
         "b.save('" + path("brush.png") + "')\n"
         "c = Image.new('RGB', (20, 20))\n"
         "c.putdata([(30, (x * 13) % 256, 255 - (y * 9) % 256) for y in range(20) for x in range(20)])\n"
         "c.save('" + path("tall.png") + "')\n"
         "d = Image.new('RGBA', (20, 12))\n"
         "d.putdata([(90, (x * 7) % 256, 20, (x * 13 + y * 29) % 256) for y in range(12) for x in range(20)])\n"
         "d.save('" + path("rgba.png") + "')\"");
  }
  std::string path(const std::string& file) const { return (dir_ / file).string(); }
  // The probe's frames prefix<1..n>.png: band k of new over old at (7, 5).
  std::string bands(int n, const std::string& old, const std::string& fresh, const std::string& prefix)
  {
    return model("check 0 " + std::to_string(n) + " " + path(old) + " " + path(fresh) + " 7 5 " + path(prefix));
  }
  bool same(const std::string& a, const std::string& b) { return pil(a, "opaque") == pil(b, "opaque"); }
  // The script's own lines: without the step records.
  static std::string script_lines(const std::string& text)
  {
    std::istringstream in(text);
    std::string out;
    for (std::string line; std::getline(in, line);)
      if (line.rfind("frame ", 0) && line.rfind("probe ", 0)) out += line + "\n";
    return out;
  }
};

// For a probe replayed from frame 0 (type 0) and one that seeks by itself
// (type 55): AsyncDrawFrame k draws the frame the synchronous run (in
// real-time mode too, so that the snapshots show its frames) drew at step k;
// seeking to k draws it too; FinishAsyncDraw shows the layer whole
// and CancelAsyncDraw leaves it hidden.
TEST_F(LayerTransitions, AsyncFramesAreTheSynchronousFrames)
{
  for (int type : {0, 55}) {
    const std::string t = std::to_string(type);
    SCOPED_TRACE("type " + t);
    const std::string text = log(std::string(kScene) + "T = " + t + R"(
FxTestProbe(T, 6, 0)
FxTestFrames('s')
ShowLayerFX(1, {type = T, forcerealtimelayers = 1})
FxTestFrames('')
HideLayer(1)
a = ShowLayerFX(1, {type = T, async = 1})
DebugPrint('count', GetAttribute(C('ASYNCDRAW'), a, C('ATTRNUMFRAMES')))
for k = 1, 6 do
  AsyncDrawFrame(a)
  snap('a' .. k .. '.png')
  DebugPrint('at', GetAttribute(C('ASYNCDRAW'), a, C('ATTRCURFRAME')))
end
DebugPrint('last', AsyncDrawFrame(a), GetLayerStyle(1).hidden)
HideLayer(1)
b = ShowLayerFX(1, {type = T, async = 1})
AsyncDrawFrame(b)
AsyncDrawFrame(b, 4)
snap('seek4.png')
if T == 0 then AsyncDrawFrame(b, 2) snap('seek2.png') end
FinishAsyncDraw(b)
snap('finished.png')
DebugPrint('finished', GetLayerStyle(1).hidden)
HideLayer(1)
z = ShowLayerFX(1, {type = T, async = 1})
AsyncDrawFrame(z)
AsyncDrawFrame(z)
CancelAsyncDraw(z)
snap('cancelled.png')
DebugPrint('cancelled', GetLayerStyle(1).hidden)
)");
    EXPECT_EQ(bands(6, "back.png", "brush.png", "s"), "frames 6\n");
    EXPECT_EQ(bands(6, "back.png", "brush.png", "a"), "frames 6\n");
    EXPECT_EQ(script_lines(text), "count 6\nat 1\nat 2\nat 3\nat 4\nat 5\nat 6\nlast 1 0\nfinished 0\ncancelled 1\n");
    EXPECT_TRUE(same("seek4.png", "s4.png"));
    if (type == 0) EXPECT_TRUE(same("seek2.png", "s2.png"));
    EXPECT_TRUE(same("finished.png", "s6.png"));
    EXPECT_TRUE(same("cancelled.png", "back_snap.png"));
  }
}

// The layer's brush replaced by a taller one after 4 of 6 steps: the effect
// is set up again for 20 rows (10 bands of 2) and goes on at
// round(10 x 4 / 6) = 7, not at the 6 a truncation gives.
TEST_F(LayerTransitions, AsyncRunGoesOnAtTheSameShareAfterAResize)
{
  const std::string text = log(std::string(kScene) + R"(
FxTestProbe(0, 2, 2)
a = ShowLayerFX(1, {type = 0, async = 1})
for k = 1, 4 do AsyncDrawFrame(a) end
SetLayerStyle(1, {id = 3})
DebugPrint('resized', GetAttribute(C('ASYNCDRAW'), a, C('ATTRNUMFRAMES')), GetAttribute(C('ASYNCDRAW'), a, C('ATTRCURFRAME')))
snap('r7.png')
for k = 8, 10 do AsyncDrawFrame(a) snap('r' .. k .. '.png') end
DebugPrint('last', AsyncDrawFrame(a))
)");
  EXPECT_NE(text.find("resized 10 7\n"), std::string::npos) << text;
  EXPECT_NE(text.find("last 1\n"), std::string::npos) << text;
  for (int k = 7; k <= 10; k++)
    EXPECT_EQ(model("frame " + path("back.png") + " " + path("tall.png") + " 7 5 10 " + std::to_string(k) + " " +
                    path("r" + std::to_string(k) + ".png")),
              "same\n")
        << k;
}

// A filter switched on after 2 of 6 steps: the run goes on with the
// layer's own (filtered) picture, step by step, and FinishAsyncDraw shows it
// whole. (The pictures fetched after the change were once the half-drawn
// prepared ones, so no later band appeared, and the filtered copy made from
// them outlived the run.)
TEST_F(LayerTransitions, AsyncRunGoesOnWhenTheLayerGetsAFilter)
{
  tool("/usr/bin/python3 -c \"from PIL import Image, ImageOps\n"
       "ImageOps.invert(Image.open('" + path("brush.png") + "').convert('RGB')).save('" + path("inverted.png") +
       "')\"");
  log(std::string(kScene) + R"(
FxTestProbe(0, 6, 0)
a = ShowLayerFX(1, {type = 0, async = 1})
AsyncDrawFrame(a)
AsyncDrawFrame(a)
SetLayerStyle(1, {filters = {{name = 'invert'}}})
snap('f2.png')
AsyncDrawFrame(a)
snap('f3.png')
FinishAsyncDraw(a)
snap('f6.png')
)");
  for (int k : {2, 3, 6})
    EXPECT_EQ(model("frame " + path("back.png") + " " + path("inverted.png") + " 7 5 6 " + std::to_string(k) + " " +
                    path("f" + std::to_string(k) + ".png")),
              "same\n")
        << k;
}

// Whether a layer is drawn into its own prepared pictures (real-time) or
// straight onto the display, as the probe's set-up sees it.
TEST_F(LayerTransitions, RealTimeModeWhereTheLayerIsNotPlain)
{
  const struct {
    const char* name;
    const char* before;
    const char* run;
    int realtime;
  } cases[] = {
      {"plain", "", "ShowLayerFX(1, 0)", 0},
      {"transparency", "SetLayerStyle(1, {transparency = 100})", "ShowLayerFX(1, 0)", 1},
      {"shadow", "SetLayerShadow(1, 1)", "ShowLayerFX(1, 0)", 1},
      {"border", "SetLayerBorder(1, 1, 0xFF, 2)", "ShowLayerFX(1, 0)", 1},
      {"filter", "SetLayerStyle(1, {filters = {{name = 'invert'}}})", "ShowLayerFX(1, 0)", 1},
      {"clip region", "CreateClipRegion(1, C('BOX'), 0, 0, 12, 12)\nSetLayerStyle(1, {clipregion = 1})",
       "ShowLayerFX(1, 0)", 1},
      {"front layer over it", "DisplayBrush(3, 20, 10)", "ShowLayerFX(1, 0)", 1},
      {"front layer beside it", "DisplayBrush(3, 28, 10)", "ShowLayerFX(1, 0)", 0},
      {"forced", "", "ShowLayerFX(1, {type = 0, forcerealtimelayers = 1})", 1},
      {"async", "", "a = ShowLayerFX(1, {type = 0, async = 1})\nFinishAsyncDraw(a)", 1},
      {"hidden plainly", "ShowLayer(1)", "HideLayerFX(1, 0)", 0},
      {"hidden by a stretch", "ShowLayer(1)", "HideLayerFX(1, 55)", 1},
      {"shown by a stretch", "", "ShowLayerFX(1, 55)", 0},
      {"scaled display",
       "LoadBGPic(5, 'back.png')\nCreateDisplay(3, {bgpic = 5, layers = 1, scalemode = 1, scalewidth = 96, scaleheight = 64})\n"
       "SelectDisplay(3)\nDisplayBrush(1, 7, 5)\nHideLayer(1)",
       "ShowLayerFX(1, 0)", 1},
  };
  for (const auto& c : cases) {
    const std::string text = log(std::string(kScene) + c.before + "\nFxTestProbe(0, 3, 1)\nFxTestProbe(55, 3, 1)\n" +
                                 c.run + "\n");
    const std::string want = "probe phase 0 frame 0 seeking 0 realtime " + std::to_string(c.realtime) + " ";
    EXPECT_NE(text.find(want), std::string::npos) << c.name << "\n" << text;
  }
}

// Hiding in real-time mode: the layer's pixels stay, its alpha goes band by
// band, and the layer ends hidden with its brush as it was.
TEST_F(LayerTransitions, HidingInRealTimeClearsTheAlphaNotThePixels)
{
  log(std::string(kScene) + R"(
HideLayer(1)
DisplayBrush(4, 7, 5)
snap('shown.png')
FxTestProbe(0, 4, 0)
FxTestFrames('h')
HideLayerFX(2, {type = 0, forcerealtimelayers = 1})
FxTestFrames('')
snap('hidden.png')
ShowLayer(2)
snap('again.png')
)");
  EXPECT_EQ(bands(4, "shown.png", "under.png", "h"), "frames 4\n");
  EXPECT_TRUE(same("hidden.png", "back_snap.png"));
  EXPECT_TRUE(same("again.png", "shown.png"));
}

// A bordered layer shown by the probe's 4 steps: border fade 1 at the first
// step, int(k / 4 x 255) + 1 at step k, the reverse when hiding, nothing
// with "noborderfade", and the border at full strength after the end.
TEST_F(LayerTransitions, BorderFadesInWithTheSteps)
{
  const std::string text = log(std::string(kScene) + R"(
SetLayerBorder(1, 1, 0xFF, 2)
FxTestProbe(0, 4, 1)
DebugPrint('show')
ShowLayerFX(1, 0)
snap('faded_in.png')
HideLayer(1)
ShowLayer(1)
snap('plain.png')
DebugPrint('hide')
HideLayerFX(1, 0)
DebugPrint('none')
ShowLayerFX(1, {type = 0, noborderfade = 1})
)");
  auto fades = [&](const std::string& from, const std::string& to) {
    std::string out;
    const size_t a = text.find(from + "\n"), b = to.empty() ? text.size() : text.find(to + "\n");
    for (size_t at = text.find("probe fade ", a); at < b; at = text.find("probe fade ", at + 1))
      out += text.substr(at + 11, text.find('\n', at) - at - 11) + ";";
    return out;
  };
  EXPECT_EQ(fades("show", "hide"), "1 0 1;2 0 64;3 0 128;4 0 192;");
  EXPECT_EQ(fades("hide", "none"), "1 0 256;2 0 193;3 0 129;4 0 65;");
  EXPECT_EQ(fades("none", ""), "1 0 0;2 0 0;3 0 0;4 0 0;");
  EXPECT_TRUE(same("faded_in.png", "plain.png"));
}

// BGPic emulation on a display that keeps its layers scaled (twice the
// picture's size): the emulation picture is first scaled to the display, so
// the layer shows its pixels doubled, from its top-left corner.
TEST_F(LayerTransitions, EmulationPictureIsScaledToTheDisplay)
{
  tool("/usr/bin/python3 -c \"from PIL import Image\n"
       "a = Image.new('RGB', (48, 32))\n"
       "a.putdata([(255 - x * 5, 100, y * 7) for y in range(32) for x in range(48)])\n"
       "a.save('" + path("emulated.png") + "')\"");
  log(R"(
LoadBGPic(2, 'back.png')
LoadBGPic(3, 'emulated.png')
CreateDisplay(2, {bgpic = 2, layers = 1, scalemode = 2, scalewidth = 96, scaleheight = 64})
SelectDisplay(2)
LoadBrush(1, 'brush.png')
DisplayBrush(1, 7, 5)
HideLayer(1)
FxTestProbe(0, 3, 0)
ShowLayerFX(1, {type = 0, bgpicemu = 1, bgpic = 3})
snap('emulating.png')
)");
  // The layer's 40 x 24 at (14, 10) of the scaled display; the snapshot
  // holds the scaled picture's first 48 x 32.
  pm_test::spit(dir_ / "doubled.py",
                "from PIL import Image\n"
                "shot = Image.open('emulating.png').convert('RGB')\n"
                "emu = Image.open('emulated.png').convert('RGB')\n"
                "bad = [(x, y) for y in range(10, 32) for x in range(14, 48)\n"
                "       if shot.getpixel((x, y)) != emu.getpixel(((x - 14) // 2, (y - 10) // 2))]\n"
                "print(len(bad), bad[:3])\n");
  EXPECT_EQ(tool("/usr/bin/python3 " + path("doubled.py")), "0 []\n");
}

}  // namespace
