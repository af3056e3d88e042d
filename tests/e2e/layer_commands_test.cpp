// The layers library through the real player, headless, on displays made
// with {layers = 1}: what SaveSnapshot writes of the display after
// InsertLayer, ShowLayer, HideLayer, SwapLayers, Undo, FreeLayers,
// SelectLayer and SelectBGPic's layer mode is compared pixel by pixel with
// the Python model of a layered display (tests/e2e/brush/blit_model.py's
// compose: the picture, then the visible layers from the back); the
// queries, names, collisions, guards and GetAttribute answers by what the
// script prints.
#include <sstream>
#include <string>
#include <vector>

#include "e2e/brush_support.h"

namespace {

using brush_test::Argb;
using brush_test::Brush;
using brush_test::json_brush;
using brush_test::make_brush;
using brush_test::MASK;
using brush_test::message;
using brush_test::NONE;
using brush_test::random_brush;

// Prepended by printed(). ExitOnError(0) lets a failing command return to the script, so that
// GetLastError() can be printed; a script run without it stops at its first error, which the
// InsertLayer test uses to read the full message.
constexpr const char* kPrelude = R"(
function C(n) return GetConstant('#' .. n) end
function snap(file) SaveSnapshot(file, C('SNAPDISPLAY'), C('IMGFMT_PNG')) end
function attr(id, a) return GetAttribute(C('LAYER'), id, C('ATTR' .. a)) end
ExitOnError(0)
)";

// A layer of the model: a brush at (x, y).
struct Shown {
  // Not owned: the brush has to outlive the call to model() that reads it.
  const Brush* brush;
  // The top-left corner as it lands on the display, after anchors, constants and scaling are
  // worked out: the 4 x 4 brush centred on 24 x 18 is given as (10, 7).
  int x, y;
};

// The picture every test draws on: 24 x 18 of one colour.
constexpr int kWidth = 24, kHeight = 18;
// The size and this colour are repeated as literals in kDisplay, so a change here needs the same
// change there.
constexpr uint32_t kBackground = 0x203040;

// The display every test draws on.
const std::string kDisplay =
    "CreateBGPic(5, 24, 18, 0x203040)\nCreateDisplay(2, {bgpic = 5, layers = 1})\nSelectDisplay(2)\n";

// The call, then its label and the last error.
std::string tried(const std::string& label, const std::string& call)
{
  // GetLastError() has to come straight after the call, before another command can replace the
  // error. The printed line is the label, a space and the number, the form code() builds.
  return call + "\nDebugPrint('" + label + "', GetLastError())\n";
}

// A test builds one script, runs it through printed(), then checks two outputs: the printed lines
// with has() and the PNG files with snapshot() against model(). The script finishes before the
// first check, so a picture of an intermediate state needs its own snap() with its own file name.
class LayerCommands : public brush_test::BrushTest {
 protected:
  // The scripts refer to these brushes by the ids 1, 2 and 3. Red and green are opaque, so
  // whatever lies under them is covered; speckled has a mask and lets what is behind show through
  // its clear bits.
  LayerCommands()
      : red{4, 4, NONE, std::vector<uint32_t>(16, 0xFF0000), {}},
        green{5, 3, NONE, std::vector<uint32_t>(15, 0x00FF00), {}},
        speckled(random_brush(6, 5, MASK, 3)),
        brushes(make_brush(1, red) + make_brush(2, green) + make_brush(3, speckled))
  {
  }
  // The stack is listed from the back to the front, as layers are numbered from 1. An empty stack
  // gives the background alone. Hidden layers are left out by the caller, since each entry is
  // written with hidden 0.
  Argb model(const std::vector<Shown>& stack)
  {
    const Brush background{kWidth, kHeight, NONE, std::vector<uint32_t>(kWidth * kHeight, kBackground), {}};
    std::ostringstream j;
    j << "[{\"compose\": {\"background\": " << json_brush(background) << ", \"layers\": [";
    for (size_t i = 0; i < stack.size(); i++)
      j << (i ? ", " : "") << "{\"brush\": " << json_brush(*stack[i].brush) << ", \"x\": " << stack[i].x
        << ", \"y\": " << stack[i].y << ", \"transparency\": 0, \"hidden\": 0}";
    // Each call overwrites the same file, which works because the tool's answer is parsed before
    // the function returns.
    pm_test::spit(dir_ / "compose.json", j.str() + "]}}]");
    const std::string script = pm_test::source_dir() + "/tests/e2e/brush/blit_model.py";
    return parse(tool("/usr/bin/python3 " + pm_test::quote(script) + " compose.json"));
  }
  Argb snapshot(const std::string& file) { return pil(file, "opaque"); }
  // The brushes are created before the source runs, so every script starts with exactly three of
  // them; the brush counts in the CreateLayer test depend on that.
  std::string printed(const std::string& source) { return ok(kPrelude + brushes + source); }
  // The added newline pins the end of the line, so "count 4" is not found in "count 40". The start
  // is not pinned, so a label should not be the tail of another label in the same script.
  static void has(const std::string& text, const std::string& line)
  {
    EXPECT_NE(text.find(line + "\n"), std::string::npos) << "missing \"" << line << "\" in\n" << text;
  }
  static std::string code(const std::string& label, ErrorCode c) { return label + " " + std::to_string(c); }

  const Brush red, green, speckled;
  // Has to stay below the three brushes: members are initialised in the order of their
  // declaration, and this text is made from them.
  const std::string brushes;
};

TEST_F(LayerCommands, InsertLayerPutsTheLayerAtItsPosition)
{
  const std::string text = printed(
      kDisplay + tried("front", "InsertLayer(0, C('BRUSH'), 1, 10, 10)") + "snap('one.png')\n" +
      tried("negative", "InsertLayer(-1, C('BRUSH'), 1, 10, 10)") +
      "InsertLayer(0, C('BRUSH'), 2, 0, 0)\nInsertLayer(1, C('BRUSH'), 3, 12, 8)\n" +
      tried("nine", "InsertLayer(9, C('BRUSH'), 2, 8, 9)") + "snap('four.png')\n"
      "DebugPrint('count', GetAttribute(C('DISPLAY'), 2, C('ATTRLAYERS')), attr(4, 'ID'), attr(1, 'ID'))\n"
      "InsertLayer(0, C('BRUSH'), 1, C('RIGHT'), C('BOTTOM'), 1)\nsnap('hidden.png')\n"
      "DebugPrint('hidden', attr(5, 'XPOS'), attr(5, 'YPOS'), attr(5, 'VISIBLE'))\n" +
      tried("kind", "InsertLayer(0, C('BOX'), 1, 0, 0)"));
  has(text, "front 0");
  EXPECT_EQ(snapshot("one.png"), model({{&red, 10, 10}}));
  // A refused insert leaves the stack as it was; the count of 4 further down includes nothing from
  // this call.
  has(text, code("negative", ERR_INVINSERT));
  has(text, "nine 0");
  has(text, "count 4 2 3");
  // Red starts alone; position 0 puts green in front of it, position 1 puts speckled behind both,
  // and 9, past the end, puts the second green in front. From the back that is speckled, red,
  // green, green, hence ids 2 for layer 4 and 3 for layer 1.
  EXPECT_EQ(snapshot("four.png"), model({{&speckled, 12, 8}, {&red, 10, 10}, {&green, 0, 0}, {&green, 8, 9}}));
  // The constants are resolved against the brush's size even for a layer inserted hidden: 24 - 4 =
  // 20 and 18 - 4 = 14.
  has(text, "hidden 20 14 0");
  EXPECT_EQ(snapshot("hidden.png"), snapshot("four.png"));
  has(text, code("kind", ERR_WRONGUSAGE));
  // Run without the prelude, so the error stops the script and its message is reported. C() does
  // not exist here either, hence GetConstant spelled out.
  const std::string report = failure(kDisplay + brushes + "InsertLayer(-1, GetConstant('#BRUSH'), 1, 10, 10)\n");
  EXPECT_NE(report.find("Invalid insert position specified!"), std::string::npos) << report;
}

TEST_F(LayerCommands, ShowHideAndTheLayerAtAPoint)
{
  const std::string text = printed(
      kDisplay + "DisplayBrush(2, 0, 0)\nDisplayBrush(1, 1, 0, {name = 'lid'})\n"
      "ShowLayer(2, C('CENTER'), C('CENTER'))\nsnap('centred.png')\n"
      "HideLayer('LID')\nsnap('hidden.png')\n"
      "function at(label, x, y) local n, name = GetLayerAtPos(x, y) DebugPrint(label, n, '[' .. name .. ']') end\n"
      "at('at', 11, 8)\nat('under', 1, 1)\nat('outside', 23, 17)\n"
      "ShowLayer(2)\nsnap('shown.png')\n" +
      tried("missing", "ShowLayer(7)") + tried("unnamed", "HideLayer('nobody')"));
  // ShowLayer with coordinates also moves the layer: (24 - 4) / 2 = 10 and (18 - 4) / 2 = 7. It
  // was created at (1, 0).
  EXPECT_EQ(snapshot("centred.png"), model({{&green, 0, 0}, {&red, 10, 7}}));
  EXPECT_EQ(snapshot("hidden.png"), model({{&green, 0, 0}}));
  // The hidden front layer is found, where it is.
  has(text, "at 2 [lid]");
  // A layer without a name answers an empty string, and so does a point outside every layer. A nil
  // would raise a Lua error in the concatenation in at().
  has(text, "under 1 []");
  has(text, "outside 0 []");
  // ShowLayer without coordinates brings the layer back where it was hidden.
  EXPECT_EQ(snapshot("shown.png"), snapshot("centred.png"));
  // An unknown number and an unknown name fail with different errors.
  has(text, code("missing", ERR_LAYERRANGE));
  has(text, code("unnamed", ERR_FINDLAYER));
}

TEST_F(LayerCommands, SwapLayersExchangesNeighboursEitherWay)
{
  const std::string three = "DisplayBrush(1, 0, 0)\nDisplayBrush(2, 2, 2)\nDisplayBrush(3, 3, 1)\n";
  const std::string text = printed(kDisplay + three + tried("swap", "SwapLayers(2, 3)") + "snap('a.png')\n" +
                                   "SwapLayers(2, 3)\nSwapLayers(3, 2)\nsnap('b.png')\n" +
                                   tried("same", "SwapLayers(2, 2)") + tried("range", "SwapLayers(2, 9)"));
  has(text, "swap 0");
  // Only the order changes; each layer keeps its own position. Green and speckled overlap, so the
  // picture shows which of them is in front.
  EXPECT_EQ(snapshot("a.png"), model({{&red, 0, 0}, {&speckled, 3, 1}, {&green, 2, 2}}));
  // The second script line undoes the first swap and the third, with its arguments reversed,
  // repeats it. If the reversed form did nothing, b.png would show the original order.
  EXPECT_EQ(snapshot("b.png"), snapshot("a.png"));
  has(text, code("same", ERR_WRONGUSAGE));
  has(text, code("range", ERR_LAYERRANGE));
}

TEST_F(LayerCommands, UndoRemovesTheLevelthNewestLayerOfTheObject)
{
  const std::string text = printed(
      kDisplay + "DisplayBrush(1, 0, 0)\nDisplayBrush(2, 4, 4)\nDisplayBrush(1, 8, 8)\n"
      "Undo(C('BRUSH'), 1, 2)\nsnap('older.png')\n"
      "Undo(C('BRUSH'), 2, 2)\nDebugPrint('kept', GetAttribute(C('DISPLAY'), 2, C('ATTRLAYERS')))\n"
      "Undo(C('BRUSH'), 1, 0)\nsnap('level0.png')\n"
      "DebugPrint('left', GetAttribute(C('DISPLAY'), 2, C('ATTRLAYERS')))\n");
  // Level 2 counts back among the layers of brush 1 only: the newest is at (8, 8), the second
  // newest at (0, 0), and the latter goes. The green layer between them is not counted.
  EXPECT_EQ(snapshot("older.png"), model({{&green, 4, 4}, {&red, 8, 8}}));
  // Brush 2 has one layer, so level 2 finds nothing and removes nothing.
  has(text, "kept 2");
  // Level 0 removes the newest layer of the object, here the one at (8, 8).
  EXPECT_EQ(snapshot("level0.png"), model({{&green, 4, 4}}));
  has(text, "left 1");
}

TEST_F(LayerCommands, FreeLayersKeepsThePictureOrShowsThePlainOne)
{
  // Used twice in the script, so with.png is written twice and the comparisons below see the
  // second one. The layers are set up again because the first FreeLayers() has removed them.
  const std::string layers = "DisplayBrush(1, 3, 3)\nDisplayBrush(3, 6, 5)\nsnap('with.png')\n";
  const std::string text = printed(kDisplay + layers + "FreeLayers()\nsnap('kept.png')\n" +
                                   "DebugPrint('after', GetAttribute(C('DISPLAY'), 2, C('ATTRLAYERS')))\n" +
                                   layers + "FreeLayers(0)\nsnap('plain.png')\n");
  EXPECT_EQ(snapshot("with.png"), model({{&red, 3, 3}, {&speckled, 6, 5}}));
  EXPECT_EQ(snapshot("kept.png"), snapshot("with.png"));
  has(text, "after 0");
  // The picture kept by the first FreeLayers() is not part of the background: after the second
  // round nothing of either set of layers is left.
  EXPECT_EQ(snapshot("plain.png"), model({}));
}

TEST_F(LayerCommands, LayerNamesAreUniqueWithoutRegardToCase)
{
  const std::string text = printed(
      kDisplay + "DisplayBrush(1, 0, 0)\nDisplayBrush(2, 0, 0)\nSetLayerName(1, 'Alpha')\n" +
      tried("long", "SetLayerName(2, '" + std::string(256, 'n') + "')") + tried("taken", "SetLayerName(2, 'ALPHA')") +
      tried("own", "SetLayerName(1, 'alpha')") +
      "DebugPrint('exists', LayerExists('ALPHA'), LayerExists('beta'))\n"
      "SetLayerName(0, 'front')\nDebugPrint('front', attr('FRONT', 'ZPOS'))\n" +
      tried("range", "SetLayerName(5, 'x')"));
  has(text, code("long", ERR_NAMETOOLONG));
  has(text, code("taken", ERR_NAMEUSED));
  // A layer's own name does not count as taken, so changing only its case succeeds.
  has(text, "own 0");
  has(text, "exists 1 0");
  // Number 0 stands for the front layer, which is layer 2 of two; the lookup by 'FRONT' ignores
  // case as well.
  has(text, "front 2");
  has(text, code("range", ERR_LAYERRANGE));
}

TEST_F(LayerCommands, CollisionOfBoxesBrushesAndLayers)
{
  // Two masked brushes whose boxes meet where neither has a set bit: a
  // column of clear bits on the right of the first, on the left of the
  // second. One pixel closer their set bits meet.
  Brush left{3, 2, MASK, std::vector<uint32_t>(6, 0xFF), {1, 1, 0, 1, 1, 0}};
  Brush right{3, 2, MASK, std::vector<uint32_t>(6, 0xFF00), {0, 1, 1, 0, 1, 1}};
  // Calls ok() directly because the test brings its own brushes 7 and 8 in place of the fixture's
  // three.
  const std::string text = ok(
      kPrelude + make_brush(7, left) + make_brush(8, right) + kDisplay +
      "DebugPrint('box', Collision(C('BOX'), 0, 0, 10, 10, 10, 0, 5, 5), Collision(C('BOX'), 0, 0, 10, 10, 9, 0, 5, "
      "5), Collision(C('BOX'), 0, 0, 0, 10, 0, 0, 5, 5))\n"
      "DebugPrint('masks', Collision(C('BRUSH'), 7, 0, 0, 8, 1, 0), Collision(C('BRUSH'), 7, 0, 0, 8, 0, 0))\n"
      "DebugPrint('vsbox', Collision(C('BRUSH_VS_BOX'), 7, 0, 0, 2, 0, 1, 2), "
      "Collision(C('BRUSH_VS_BOX'), 7, 0, 0, 1, 0, 1, 2), Collision(C('BRUSH_VS_BOX'), 7, 0, 0, 1, 0, 1, 0))\n"
      "DisplayBrush(7, 0, 0)\nDisplayBrush(8, 1, 0)\nDisplayBrush(8, 0, 0)\n"
      "DebugPrint('layers', Collision(C('LAYER'), 1, 2), Collision(C('LAYER'), 1, 3), "
      "Collision(C('LAYER_VS_BOX'), 2, 1, 0, 1, 1))\n" +
      tried("range", "Collision(C('LAYER'), 1, 9)") + tried("sprite", "Collision(C('SPRITE'), 1, 2)") +
      tried("type", "Collision(99, 1, 2)") + "DisableLayers()\n" + tried("off", "Collision(C('LAYER'), 1, 2)"));
  // The first box covers columns 0 to 9. One starting at 10 only touches it, one starting at 9
  // shares a column, and a box of width 0 hits nothing although it starts inside the other.
  has(text, "box 0 1 0");
  // Brush 7 has bits set in columns 0 and 1. Brush 8 at x = 1 has them in columns 2 and 3, at x =
  // 0 in columns 1 and 2, so only then do both have column 1.
  has(text, "masks 0 1");
  has(text, "vsbox 0 1 0");
  // Layers are tested by their masks like the brushes they show. The box at (1, 0) covers only the
  // clear first column of layer 2, hence the last 0.
  has(text, "layers 0 1 0");
  has(text, code("range", ERR_LAYERRANGE));
  has(text, code("sprite", ERR_FINDSPRITE));
  has(text, code("type", ERR_WRONGUSAGE));
  has(text, code("off", ERR_NOLAYERS));
}

TEST_F(LayerCommands, TheCommonGuardAndTheLayerModeSwitch)
{
  // None of these may get as far as looking at its arguments: no layer exists, so a call that
  // passed the guard would answer something other than the error expected for its round.
  const std::vector<std::string> guarded = {
      "InsertLayer(0, C('BRUSH'), 1, 0, 0)", "ShowLayer(1)", "HideLayer(1)", "RemoveLayer(1)", "SwapLayers(1, 2)",
      "Undo(C('BRUSH'), 1)", "FreeLayers()", "SetLayerName(1, 'a')", "DumpLayers()", "GetLayerAtPos(0, 0)",
      "LayerExists('a')", "CreateLayer(0, 0, 2, 2)", "PlayLayer(1)"};
  std::string source = "CreateBGPic(5, 24, 18, 0x203040)\nCreateDisplay(2, {bgpic = 5})\nSelectDisplay(2)\n";
  const char* selections[] = {"", "SelectBrush(1)", "SelectMask(1)", "SelectAlphaChannel(1)"};
  for (int k = 0; k < 4; k++) {
    source += std::string(selections[k]) + "\n";
    for (size_t i = 0; i < guarded.size(); i++)
      source += tried("g" + std::to_string(k) + "_" + std::to_string(i), guarded[i]);
    // The first round runs on a display made without layers; enabling them here means that the
    // later rounds fail because of the selection alone. Enabling them again is harmless, as the
    // "twice" check shows.
    source += "EndSelect()\nEnableLayers()\n";
  }
  // Layers are turned off before the double buffer begins, so that EnableLayers() is refused for
  // the double buffer and not answered as already on.
  source += "DisableLayers()\nBeginDoubleBuffer()\n" + tried("dbuf", "EnableLayers()") + "EndDoubleBuffer()\n" +
            "EnableLayers()\n" + tried("twice", "EnableLayers()") + "SelectBrush(1)\n" +
            tried("selected", "EnableLayers()") + "EndSelect()\n" +
            "CreateDisplay(3, {width = 12, height = 9, layers = 1, scalemode = C('SCALEMODE_LAYER'), "
            "scalewidth = 24, scaleheight = 18})\nSelectDisplay(3)\n" + tried("scaled", "DisableLayers()");
  const std::string text = printed(source);
  // Indexed by k in step with selections: the empty entry belongs to ERR_NOLAYERS. With an active
  // selection the error names the selection, although layers are off then too.
  const ErrorCode expected[] = {ERR_NOLAYERS, ERR_SELECTBRUSH, ERR_SELECTMASK, ERR_SELECTALPHACHANNEL};
  for (int k = 0; k < 4; k++)
    for (size_t i = 0; i < guarded.size(); i++)
      has(text, code("g" + std::to_string(k) + "_" + std::to_string(i), expected[k]));
  has(text, code("dbuf", ERR_ENDDOUBLEBUFFER));
  has(text, "twice 0");
  // A selection turns layers off until it ends.
  has(text, code("selected", ERR_LAYERSON));
  has(text, code("scaled", ERR_NODISLAYERS));
}

TEST_F(LayerCommands, ASnapshotOfAScaledDisplayIsThePictureAsShown)
{
  // A 12 x 9 picture shown at 24 x 18 with its layers scaled: the snapshot
  // is all of it at the shown size, not its top-left quarter.
  printed("CreateBGPic(5, 12, 9, 0x203040)\nCreateDisplay(3, {bgpic = 5, layers = 1, "
          "scalemode = C('SCALEMODE_LAYER'), scalewidth = 24, scaleheight = 18})\nSelectDisplay(3)\n"
          "InsertLayer(0, C('BRUSH'), 1, 8, 5)\nsnap('scaled.png')\n");
  // The 4 x 4 brush at (8, 5) is doubled by the scaling from 12 x 9 to 24 x 18, giving 8 x 8 at
  // (16, 10).
  const Brush doubled{8, 8, NONE, std::vector<uint32_t>(64, 0xFF0000), {}};
  EXPECT_EQ(snapshot("scaled.png"), model({{&doubled, 16, 10}}));
}

TEST_F(LayerCommands, CreateLayerMakesABrushThatGoesWithItsLayer)
{
  const std::string count = "GetAttribute(C('BRUSH'), 0, C('ATTRCOUNT'))";
  const std::string text = printed(
      kDisplay + "DebugPrint('before', " + count + ")\n" +
      tried("made", "CreateLayer(2, 3, 4, 2, {color = 0xFF0000, mask = 1, clear = 1})") +
      "DebugPrint('with', " + count + ", attr(1, 'WIDTH'), attr(1, 'HEIGHT'))\nsnap('clear.png')\n"
      "CreateLayer(6, 5, 3, 3, {color = 0x00FF00})\nsnap('green.png')\n" +
      "RemoveLayer(1)\nDebugPrint('after', " + count + ")\n" +
      tried("both", "CreateLayer(0, 0, 2, 2, {mask = 1, alphachannel = 1})") +
      tried("frames", "CreateLayer(0, 0, 2, 2, {frames = -1})") +
      tried("anim", "CreateLayer(0, 0, 2, 2, {frames = 3, color = 0xFF})") +
      "DebugPrint('anim', attr(2, 'TYPE'), attr(2, 'NUMFRAMES'), attr(2, 'CURFRAME'))\n");
  has(text, "before 3");
  has(text, "made 0");
  has(text, "with 4 4 2");
  // With mask and clear set the layer exists at full size but shows nothing, despite its colour.
  EXPECT_EQ(snapshot("clear.png"), model({}));
  const Brush square{3, 3, NONE, std::vector<uint32_t>(9, 0x00FF00), {}};
  EXPECT_EQ(snapshot("green.png"), model({{&square, 6, 5}}));
  // Three fixture brushes and two made by CreateLayer, less the one that went with layer 1: 3 + 2
  // - 1 = 4.
  has(text, "after 4");
  has(text, code("both", ERR_WRONGUSAGE));
  has(text, code("frames", ERR_WRONGUSAGE));
  has(text, "anim 0");
  // With frames above 1 the layer is an anim, on frame 1 of 3. It is layer 2 because green moved
  // down to 1 when the first layer was removed, and the two refused calls added none.
  has(text, "anim 4 3 1");
}

TEST_F(LayerCommands, DrawingIntoASelectedLayer)
{
  const Brush blue{4, 4, NONE, std::vector<uint32_t>(16, 0x0000FF), {}};
  const std::string text = printed(
      kDisplay + "DisplayBrush(1, 0, 0)\nDisplayBrush(1, 10, 6)\n" + tried("select", "SelectLayer(1)") +
      "Cls(0x0000FF)\nEndSelect()\nsnap('after.png')\n"
      "SetMaskMode(C('MASKINVISIBLE'))\nSelectMask(2, C('LAYER'))\nBox(0, 0, 2, 4, 0)\nEndSelect()\n"
      "snap('masked.png')\nConvertToBrush(C('LAYER'), 2, 9)\ndump(9, 4, 4)\n"
      "ConvertToBrush(C('LAYER'), 1, 10)\ndump(10, 4, 4)\n" +
      tried("frame", "SelectLayer(1, 0, 1)") + tried("range", "SelectLayer(7)"));
  has(text, "select 0");
  // Both layers show brush 1, yet only the selected one turns blue: drawing goes to the layer and
  // not to other layers of the same brush.
  EXPECT_EQ(snapshot("after.png"), model({{&blue, 0, 0}, {&red, 10, 6}}));
  Brush half = red;
  half.planes = MASK;
  // The box drawn into the mask is 2 wide and 4 high, so the two left columns of each row become
  // invisible.
  half.plane = {0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1};
  EXPECT_EQ(snapshot("masked.png"), model({{&blue, 0, 0}, {&half, 10, 6}}));
  const std::vector<Argb> d = parse_dumps(text);
  ASSERT_EQ(d.size(), 2u) << text;
  for (int i = 0; i < 16; i++) {
    // Converting keeps the red under the cleared mask bits; only the top byte tells the two halves
    // apart.
    EXPECT_EQ(d[0].words[i], (i % 4 < 2 ? 0x00FF0000u : 0xFFFF0000u)) << i;
    EXPECT_EQ(d[1].words[i], 0xFF0000FFu) << i;
  }
  has(text, code("frame", ERR_NOANMLAYER));
  has(text, code("range", ERR_LAYERRANGE));
}

TEST_F(LayerCommands, APictureInLayerModeShowsItsLayersAtTheEnd)
{
  const std::string text = printed(kDisplay + "SelectBGPic(nil)\nDisplayBrush(1, 0, 0)\nDisplayBrush(2, 6, 2)\n"
                                              "DisplayBrush(3, 12, 9)\nsnap('during.png')\n" +
                                   tried("again", "SelectBGPic(nil)") + tried("guard", "SwapLayers(1, 2)") +
                                   tried("end", "EndSelect()") + "snap('after.png')\n" +
                                   "DisableLayers()\n" + tried("off", "SelectBGPic(nil)"));
  // Layers added in this mode stay off the display until EndSelect(), so a snapshot taken before
  // it still shows the bare background.
  EXPECT_EQ(snapshot("during.png"), model({}));
  has(text, "again 0");
  // Layer commands work in this mode, unlike while a brush, mask or alpha channel is selected.
  has(text, "guard 0");
  has(text, "end 0");
  EXPECT_EQ(snapshot("after.png"), model({{&green, 6, 2}, {&red, 0, 0}, {&speckled, 12, 9}}));
  has(text, code("off", ERR_NOLAYERS));
}

TEST_F(LayerCommands, TheAttributesOfALayer)
{
  const std::string text = printed(
      kDisplay + "DisplayBrush(1, 10, 6, {anchorx = 0.5, anchory = 0.5, name = 'r'})\n"
      "DisplayBrush(2, 1, 2, {scalex = 2, scaley = 2})\nDisplayBrushPart(3, 1, 1, 3, 3, 2, 2)\n"
      "DebugPrint('base', attr('r', 'XPOS'), attr('r', 'YPOS'), attr('r', 'WIDTH'), attr('r', 'HEIGHT'))\n"
      "DebugPrint('raw', attr('r', 'RAWXPOS'), attr('r', 'RAWYPOS'), attr(2, 'RAWWIDTH'), attr(2, 'RAWHEIGHT'))\n"
      "DebugPrint('kind', attr(1, 'TYPE'), attr(3, 'TYPE'), attr(2, 'VISIBLE'), attr(2, 'ZPOS'), attr(2, 'ID'), "
      "attr(2, 'LAYERS'))\n" +
      tried("frames", "attr(1, 'NUMFRAMES')") + tried("curframe", "attr(1, 'CURFRAME')") +
      tried("font", "attr(1, 'FONTNAME')") + tried("range", "attr(9, 'XPOS')") +
      tried("play", "PlayLayer(1)") + tried("play9", "PlayLayer(9)") +
      "ConvertToBrush(C('LAYER'), 3, 9)\ndump(9, 2, 2)\n");
  // The position is the one given to DisplayBrush, that of the anchor point, not the corner.
  has(text, "base 10 6 4 4");
  // The raw values include anchor and scale: 10 - 0.5 * 4 = 8 and 6 - 0.5 * 4 = 4, then 5 * 2 = 10
  // and 3 * 2 = 6.
  has(text, "raw 8 4 10 6");
  // A whole brush and a part of one are different layer types, 3 and 12. The last value is the
  // number of layers on the display, the same whichever layer is asked.
  has(text, "kind 3 12 1 2 2 3");
  has(text, code("frames", ERR_BADLAYERTYPE));
  has(text, code("curframe", ERR_NOANMLAYER));
  has(text, code("font", ERR_NOTXTLAYER));
  has(text, code("range", ERR_LAYERRANGE));
  has(text, code("play", ERR_BADLAYERTYPE));
  // The layer's number is checked before its type.
  has(text, code("play9", ERR_LAYERRANGE));
  // The part the layer shows.
  const std::vector<Argb> d = parse_dumps(text);
  ASSERT_EQ(d.size(), 1u) << text;
  for (int y = 0; y < 2; y++)
    for (int x = 0; x < 2; x++) {
      // The part starts at (1, 1) of a brush 6 pixels wide: its pixel (0, 0) is index 7 and its
      // pixel (1, 1) is index 14.
      const size_t k = static_cast<size_t>(y + 1) * 6 + x + 1;
      EXPECT_EQ(d[0].at(x, y), (speckled.plane[k] ? 0xFF000000u : 0u) | speckled.rgb[k]) << x << "," << y;
    }
}

TEST_F(LayerCommands, DumpLayersPrintsEveryLayerFromTheBack)
{
  const std::string text = printed(kDisplay + "DisplayBrush(1, 2, 3)\nDisplayBrush(2, 5, 6, {name = 'top', hidden = 1, "
                                              "anchorx = 1})\nDumpLayers()\nDumpLayers(2)\n");
  const std::string head = "sizeof(pmLayer): ";
  const size_t at = text.find(head);
  ASSERT_NE(at, std::string::npos) << text;
  // rfind looks back from the size line, and a result of 0 means the heading opens the output.
  EXPECT_EQ(text.rfind("LAYER SYSTEM INFO - BGPIC: 5 ((nil))\n", at), 0u) << text;
  // The rest of the size line is skipped, since the size of the structure depends on the build.
  const std::string layers = text.substr(text.find('\n', at) + 1);
  // The values in brackets are the raw ones: with anchorx = 1 the 5 wide brush at x = 5 starts at
  // 0. A hidden layer is listed too.
  const std::string one = "Layers: 2\n"
                          "(1) BRUSH #1 ((nil) / \"\") - X: 2 (2) - Y: 3 (3) - Width: 4 (4) - Height: 4 (4) - "
                          "Visible: 1\n"
                          "(2) BRUSH #2 ((nil) / \"top\") - X: 5 (0) - Y: 6 (6) - Width: 5 (5) - Height: 3 (3) - "
                          "Visible: 0\n";
  // Only the beginning is compared, so the output of DumpLayers(2), which follows, is not checked
  // here.
  EXPECT_EQ(layers.substr(0, one.size()), one) << text;
}

}  // namespace
