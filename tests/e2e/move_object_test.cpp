// Moving objects through the real player, headless: positions of
// asynchronous moves the script steps frame by frame (GetLayerStyle with
// layers, SNAPDISPLAY without) against an independent model of the steps
// (move/move_model.py), blocking moves over PIL-made noise, frames of
// sprites and anims, the refusals, and move lists performed by DoMove.
#include <sstream>
#include <string>
#include <vector>

#include "e2e/brush_support.h"

namespace {

using brush_test::Argb;
using brush_test::message;
using brush_test::message_with;

// The script helpers put before each source. display() makes a black display 2 of the given size,
// with layers when the third argument is 1. positions() stops at the first true result of
// AsyncDrawFrame without printing, so that call adds no point; the move's end is printed by the
// call before it. It reads layer 1 only, so the moved object must be that layer. The bound on the
// loop ends it even if a move never reports its end.
constexpr const char* kPrelude = R"(
function C(n) return GetConstant('#' .. n) end
function snap(file) SaveSnapshot(file, C('SNAPDISPLAY'), C('IMGFMT_PNG')) end
function display(w, h, layers)
  CreateBGPic(2, w, h, 0)
  CreateDisplay(2, {bgpic = 2, layers = layers})
  OpenDisplay(2)
  SelectDisplay(2)
end
-- steps an asynchronous move to its end, printing layer 1's place after each frame
function positions(h)
  local line = 'pos'
  for i = 1, 100000 do
    if AsyncDrawFrame(h) then break end
    local st = GetLayerStyle(1)
    line = line .. ' ' .. st.x .. ',' .. st.y
  end
  DebugPrint(line)
end
)";

// Scripts print lines starting with "pos", line() picks one of them and points() turns it into
// numbers. The expected values come from model(), which computes the steps apart from the player,
// or are written out in the tests.
class MoveObjectTest : public brush_test::BrushTest {
 protected:
  // For scripts that should run through; refusal() below is for those that should end with an
  // error, and returns its message.
  std::string printed(const std::string& source) { return ok(kPrelude + source); }
  std::string refusal(const std::string& source) { return failure(kPrelude + source); }
  // The model's positions of a move.
  std::string model(const std::string& args)
  {
    // The trailing newlines go, so that the result can be compared directly with what line()
    // returns, which ends before the newline.
    std::string out = tool("/usr/bin/python3 " +
                           pm_test::quote(pm_test::source_dir() + "/tests/e2e/move/move_model.py") + " " + args);
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }
  // The positions the applet printed on its "pos" line number n.
  static std::string line(const std::string& text, int n = 0)
  {
    // Counts occurrences of "pos" anywhere in the text, not only at the start of a line, so a
    // script must not print it elsewhere. For "pos 1,2\npos 3,4\n" and n = 1 the second one is
    // found and "3,4" returned. With too few of them the result is empty.
    size_t at = 0;
    for (int i = 0; i <= n; i++) {
      at = text.find("pos", at);
      if (at == std::string::npos) return "";
      at += 3;
    }
    // Without a newline at the end, the rest of the text is taken.
    const size_t end = text.find('\n', at);
    std::string l = text.substr(at, end - at);
    while (!l.empty() && l.front() == ' ') l.erase(0, 1);
    return l;
  }
  static std::vector<std::pair<int, int>> points(const std::string& l)
  {
    // Splits at white space, then at the comma: "5,24 10,38" gives (5, 24) and (10, 38). Text that
    // is not a number makes std::stoi throw, and an empty line gives no points.
    std::vector<std::pair<int, int>> out;
    std::istringstream in(l);
    for (std::string p; in >> p;) {
      const size_t comma = p.find(',');
      out.emplace_back(std::stoi(p.substr(0, comma)), std::stoi(p.substr(comma + 1)));
    }
    return out;
  }
};

TEST_F(MoveObjectTest, AsyncPositionsFollowTheModel)
{
  // The call is the tail of a MoveBrush on brush 1, closed by the code that builds the script. The
  // model's string must describe the same move in plain numbers.
  struct Case {
    const char* call;   // the move's arguments after the brush
    const char* model;  // x1 y1 x2 y2 speed fx
  };
  // The checks further down pick their moves by position in this list, so a new case belongs at
  // the end. The pairs also pin the defaults and names: a move without a speed runs at 10 like
  // NORMALSPEED, SLOWSPEED is 5 and FASTSPEED 15, and a move without an fx is 0 in the model.
  const std::vector<Case> cases = {
      {"0, 10, 200, 10, {speed = 5, fx = C('LOWERCURVE'), async = 1}", "0 10 200 10 5 6"},
      {"0, 10, 200, 10, {speed = 5, fx = C('UPPERCURVE'), async = 1}", "0 10 200 10 5 7"},
      {"100, 0, 0, 0, {speed = 7, async = 1}", "100 0 0 0 7 0"},
      {"0, 0, 100, 50, {speed = 10, async = 1}", "0 0 100 50 10 0"},
      {"0, 0, 100, 0, {speed = C('NORMALSPEED'), fx = C('BOUNCE'), async = 1}", "0 0 100 0 10 1"},
      {"0, 0, 100, 0, {fx = C('DAMPED'), async = 1}", "0 0 100 0 10 3"},
      {"0, 0, 100, 0, {fx = C('SMOOTHOUT'), async = 1}", "0 0 100 0 10 2"},
      {"0, 100, 790, 100, {speed = 10, fx = C('SINE'), async = 1}", "0 100 790 100 10 4"},
      {"20, 10, 0, 300, {speed = C('SLOWSPEED'), async = 1}", "20 10 0 300 5 0"},
      {"0, 100, 500, 100, {speed = C('FASTSPEED'), fx = C('BIGSINE'), async = 1}", "0 100 500 100 15 5 480"},
  };
  // All moves run in one script on the same display with the same brush. Each prints one line, so
  // line n belongs to case n.
  std::string source = "display(640, 480, 1)\nCreateBrush(1, 10, 10, 0xFF0000)\n";
  for (const Case& c : cases) source += std::string("positions(MoveBrush(1, ") + c.call + "))\n";
  const std::string text = printed(source);
  for (size_t i = 0; i < cases.size(); i++) EXPECT_EQ(line(text, static_cast<int>(i)), model(cases[i].model)) << cases[i].call;

  // The fixed points of the moves.
  const auto lower = points(line(text, 0));
  // Ends the test when the count is wrong, since front() and back() need at least one point. 200
  // pixels at 5 a step are 40 frames; the start itself is not printed, so the first x is 5.
  ASSERT_EQ(lower.size(), 40u);
  EXPECT_EQ(lower.front(), std::make_pair(5, 24));
  EXPECT_EQ(lower.back(), std::make_pair(200, 10));
  // y grows downwards, so the lower curve has its extreme in the maximum and the upper one in the
  // minimum. They mirror each other about the line y = 10: 10 + 149 = 159 and 10 - 149 = -139.
  int deepest = 0;
  for (const auto& p : lower) deepest = std::max(deepest, p.second);
  EXPECT_EQ(deepest, 159);
  int highest = 0;
  for (const auto& p : points(line(text, 1))) highest = std::min(highest, p.second);
  EXPECT_EQ(highest, -139);
  // Fourteen steps of 7 lead from 100 to 2. The next would pass the target and give -5, so the
  // move stops at exactly 0.
  EXPECT_EQ(line(text, 2), "93,0 86,0 79,0 72,0 65,0 58,0 51,0 44,0 37,0 30,0 23,0 16,0 9,0 2,0 0,0");
  // BOUNCE's turning points and DAMPED's.
  auto turns = [](const std::vector<std::pair<int, int>>& ps) {
    // A turn is a point where the step before and the step after have opposite signs, so their
    // product is negative: for 10, 20, 10 it is 10 * -10 and 20 is kept. A step of zero makes no
    // turn. The last point is always added, so the list must not be empty.
    std::string out;
    for (size_t i = 1; i + 1 < ps.size(); i++)
      if ((ps[i].first - ps[i - 1].first) * (ps[i + 1].first - ps[i].first) < 0) out += std::to_string(ps[i].first) + " ";
    return out + std::to_string(ps.back().first);
  };
  // The brush swings about the target 100 by 160, 80, 40, 20 and 10 pixels, half as far each time,
  // before it rests there.
  EXPECT_EQ(turns(points(line(text, 4))), "260 20 140 80 110 100");
  // One overshoot to 180, then straight back to the target.
  EXPECT_EQ(turns(points(line(text, 5))), "180 100");
  // Each step moves at least one pixel forward and none passes the target, so the slowing move
  // can't stall before it arrives.
  const auto smooth = points(line(text, 6));
  for (size_t i = 1; i < smooth.size(); i++) {
    EXPECT_LE(smooth[i].first, 100);
    EXPECT_GE(smooth[i].first - smooth[i - 1].first, 1);
  }
  EXPECT_EQ(smooth.back().first, 100);
  // The wave stays within 50 pixels of the straight line at y = 100 and still ends on the exact
  // target.
  const auto sine = points(line(text, 7));
  for (const auto& p : sine) {
    EXPECT_GE(p.second, 50);
    EXPECT_LE(p.second, 150);
  }
  EXPECT_EQ(sine.back(), std::make_pair(790, 100));
}

TEST_F(MoveObjectTest, WithoutLayersTheDisplayShowsTheBrushOnlyWhereTheStepPutIt)
{
  // There is no layer whose position could be asked for, so the picture itself is checked.
  // Snapshots follow the first, third and fourth frame.
  printed("display(64, 48, 0)\nCreateBrush(1, 4, 4, 0xFF0000)\n"
          "local h = MoveBrush(1, 0, 10, 40, 30, {speed = 10, async = 1})\n"
          "AsyncDrawFrame(h)\nsnap('s1.png')\nAsyncDrawFrame(h)\nAsyncDrawFrame(h)\nsnap('s3.png')\n"
          "AsyncDrawFrame(h)\nsnap('s4.png')\n");
  // Element i is the place after frame i + 1, so s3.png goes with steps[2].
  const auto steps = points(model("0 10 40 30 10 0"));
  auto expect_at = [&](const std::string& file, std::pair<int, int> p) {
    const Argb shot = pil(file, "opaque");
    // The width is checked first because the pixels are indexed with rows of 64. A failed ASSERT
    // leaves only this lambda, so the other snapshots are still compared.
    ASSERT_EQ(shot.width, 64);
    for (int y = 0; y < 48; y++)
      for (int x = 0; x < 64; x++) {
        // The brush covers 4 by 4 pixels from its top left corner. All others must be black, which
        // also shows that the brush was removed from its earlier places.
        const bool in = x >= p.first && x < p.first + 4 && y >= p.second && y < p.second + 4;
        ASSERT_EQ(shot.words[y * 64 + x], in ? 0xFFFF0000u : 0xFF000000u) << file << " " << x << "," << y;
      }
  };
  expect_at("s1.png", steps[0]);
  expect_at("s3.png", steps[2]);
  expect_at("s4.png", steps[3]);
}

TEST_F(MoveObjectTest, ABlockingMoveLeavesTheBackgroundButForTheBrushAtItsEnd)
{
  // Over noise, a background restored at the wrong place or not at all differs from what was
  // there, which a single colour would hide. The fixed seed gives the same noise in each run. The
  // cross is green on magenta, and want.png is the noise with only the cross's own pixels pasted
  // at the end of the move, (61, 40).
  tool("/usr/bin/python3 -c \"from PIL import Image\nimport random\nrandom.seed(7)\n"
       "im = Image.new('RGB', (80, 60))\nim.putdata([tuple(random.randrange(256) for _ in range(3)) for _ in range(4800)])\n"
       "im.save('noise.png')\n"
       "b = Image.new('RGB', (9, 9), (0, 255, 0))\nm = Image.new('1', (9, 9), 0)\n"
       "for i in range(9): m.putpixel((i, i), 1); m.putpixel((8 - i, i), 1)\n"
       "k = Image.new('RGB', (9, 9), (255, 0, 255))\nk.paste(b, (0, 0), m)\nk.save('cross.png')\n"
       "out = im.copy()\nout.paste(b, (61, 40), m)\nout.save('want.png')\n\"");
  // The transparency is the magenta around the cross. Without async the move has ended when
  // MoveBrush returns, so the snapshot shows its last state.
  printed("LoadBGPic(2, 'noise.png')\nCreateDisplay(2, {bgpic = 2})\nOpenDisplay(2)\nSelectDisplay(2)\n"
          "LoadBrush(1, 'cross.png', {transparency = 0xFF00FF})\n"
          "MoveBrush(1, 3, 2, 61, 40, 3)\nsnap('moved.png')\n"
          "MoveBrush(1, 0, 0, 0, 0)\nsnap('still.png')\n");
  EXPECT_EQ(pil("moved.png", "opaque"), pil("want.png", "opaque"));
  // A move that starts where it ends leaves the display as it was: no second cross appears at (0,
  // 0), and the first one stays.
  EXPECT_EQ(pil("still.png", "opaque"), pil("want.png", "opaque"));
}

TEST_F(MoveObjectTest, FramesAdvanceAfterEveryStep)
{
  // The sheet holds two frames of 10 by 10 side by side, a red and a blue one.
  tool("/usr/bin/python3 -c \"from PIL import Image\n"
       "im = Image.new('RGB', (20, 10))\nim.paste((255, 0, 0), (0, 0, 10, 10))\nim.paste((0, 0, 255), (10, 0, 20, 10))\n"
       "im.save('sheet.png')\n\"");
  magick("-size 4x2 xc:red xc:lime xc:blue -loop 0 three.gif");
  // The first half runs without layers and reads the sprite's attributes; the second needs layers,
  // as it reads the anim's layer. The sprite's move is cancelled and the sprite removed before the
  // layers are turned on, so that the anim becomes layer 1.
  const std::string text = printed(
      "display(64, 48, 0)\nLoadBrush(1, 'sheet.png')\nCreateSprite(1, C('BRUSH'), 1, 10, 10, 2, 2, 0, 0)\n"
      "local h = MoveSprite(1, 0, 0, 40, 0, {speed = 10, animspeed = C('FASTSPEED'), async = 1})\n"
      "local line = 'pos'\n"
      "for i = 1, 4 do AsyncDrawFrame(h) line = line .. ' ' .. GetAttribute(C('SPRITE'), 1, C('ATTRCURFRAME')) .. ',' .. "
      "GetAttribute(C('SPRITE'), 1, C('ATTRXPOS')) end\nDebugPrint(line)\n"
      "CancelAsyncDraw(h)\nRemoveSprite(1)\n"
      "EnableLayers()\nLoadAnim(1, 'three.gif')\n"
      "local a = MoveAnim(1, 0, 0, 40, 0, {speed = 10, animspeed = C('FASTSPEED'), async = 1})\n"
      "line = 'pos'\n"
      "for i = 1, 4 do AsyncDrawFrame(a) local st = GetLayerStyle(1) line = line .. ' ' .. st.frame .. ',' .. st.x end\n"
      "DebugPrint(line)\n");
  // At FASTSPEED the frame changes with every step and wraps at the end. After the first step the
  // sprite shows frame 1, while the anim already shows 2, so its three frames go 2, 3, 1, 2.
  EXPECT_EQ(line(text, 0), "1,10 2,20 1,30 2,40");
  EXPECT_EQ(line(text, 1), "2,10 3,20 1,30 2,40");
}

TEST_F(MoveObjectTest, TheMovesRefuse)
{
  struct Case {
    const char* script;
    std::string want;
  };
  // An error ends the script, so each case runs as a script of its own on a fresh display. Some
  // refusals depend on whether the display has layers, hence the two beginnings.
  const std::string plain = "display(64, 48, 0)\nCreateBrush(1, 4, 4, 0xFF0000)\n";
  const std::string layered = "display(64, 48, 1)\nCreateBrush(1, 4, 4, 0xFF0000)\n";
  // A speed of zero or less is refused both as a plain number and in the table. A brush can't be
  // moved while it is selected as the output, nor freed while a move still holds it.
  const std::vector<Case> cases = {
      {"MoveBrush(1, 0, 0, 10, 0, 0)", message(ERR_WRONGUSAGE)},
      {"MoveBrush(1, 0, 0, 10, 0, {speed = 0})", message(ERR_WRONGUSAGE)},
      {"MoveBrush(1, 0, 0, 10, 0, -7)", message(ERR_WRONGUSAGE)},
      {"MoveLayer(1, 0, 0, 10, 0)", message(ERR_NOLAYERS)},
      {"MoveBrush(2, 0, 0, 10, 0)", message_with(ERR_FINDBRUSH, 2)},
      {"SelectBrush(1)\nMoveBrush(1, 0, 0, 10, 0)", message(ERR_SELECTBRUSH)},
      {"local h = MoveBrush(1, 0, 0, 40, 0, {async = 1})\nFreeBrush(1)", message(ERR_LOCKEDOBJ)},
  };
  for (const Case& c : cases) EXPECT_EQ(refusal(plain + c.script), c.want) << c.script;
  // With layers on the refusals differ: sprites can't be used, and a layer can't be removed while
  // a move works on it. The range error comes from a display that has no layer yet.
  const std::vector<Case> layer_cases = {
      {"CreateSprite(1, C('BRUSH'), 1)\nMoveSprite(1, 0, 0, 10, 0)", message(ERR_LAYERSOFF)},
      {"MoveLayer(3, 0, 0, 10, 0)", message(ERR_LAYERRANGE)},
      {"local h = MoveBrush(1, 0, 0, 40, 0, {async = 1})\nRemoveLayer(1)", message(ERR_REMADLAYER)},
  };
  for (const Case& c : layer_cases) EXPECT_EQ(refusal(layered + c.script), c.want) << c.script;
  // Both are fine once the move is cancelled.
  const std::string text = printed(layered + "local h = MoveBrush(1, 0, 0, 40, 0, {async = 1})\nAsyncDrawFrame(h)\n"
                                             "CancelAsyncDraw(h)\nRemoveLayer(1)\nFreeBrush(1)\nDebugPrint('freed')\n");
  EXPECT_NE(text.find("freed"), std::string::npos) << text;
}

TEST_F(MoveObjectTest, MoveListsRefuse)
{
  struct Case {
    const char* script;
    std::string want;
  };
  // A list takes 512 entries, so the 513th AddMove is the one refused. A handle from AddMove(nil,
  // ...) is dead once its list is cleared and can't be used to start a new one. The entries for
  // layers are added without trouble; what they name is checked when DoMove runs them.
  const std::vector<Case> cases = {
      {"ClearMove(9)", "Could not find move queue 9!"},
      {"for i = 1, 513 do AddMove(1, C('LAYER'), 1, i, 0) end", message(ERR_INTERNAL)},
      {"local h = AddMove(nil, C('LAYER'), 1, 0, 0)\nClearMove(h)\nAddMove(h, C('LAYER'), 1, 0, 0)",
       message(ERR_FINDARRAY)},
      {"AddMove(1, C('LAYER'), 1, 0, 0)\nDisableLayers()\nDoMove(1)", message(ERR_NOLAYERS)},
      {"DoMove(4)", "Could not find move queue 4!"},
      {"AddMove(1, C('LAYER'), 7, 0, 0)\nDoMove(1)", message(ERR_LAYERRANGE)},
  };
  for (const Case& c : cases) {
    const std::string got = refusal("display(64, 48, 1)\nCreateBrush(1, 4, 4, 0xFF0000)\n" + std::string(c.script));
    // The expected text is looked for inside the message, so other text around it does no harm.
    EXPECT_NE(got.find(c.want), std::string::npos) << c.script << "\n" << got;
  }
  // 512 entries fit; a list made by a number is found again.
  const std::string text = printed("display(64, 48, 1)\nfor i = 1, 512 do AddMove(1, C('HIDELAYER'), 1) end\n"
                                   "ClearMove(1)\nDebugPrint('cleared')\n");
  EXPECT_NE(text.find("cleared"), std::string::npos);
}

TEST_F(MoveObjectTest, DoMovePerformsTheListInOneRefresh)
{
  magick("-size 4x2 xc:red xc:lime xc:blue -loop 0 three.gif");
  // Layers 1 and 2 both show brush 1. Four lists are performed one after the other, and each check
  // builds on the layers the earlier lists left.
  const std::string text = printed(
      "display(640, 480, 1)\nCreateBrush(1, 10, 10, 0xFF0000)\nCreateBrush(2, 100, 50, 0x00FF00)\n"
      "DisplayBrush(1, 0, 0)\nDisplayBrush(1, 50, 50)\n"
      "AddMove(1, C('BRUSH'), 1, 100, 100)\nAddMove(1, C('BRUSH'), 1, 200, 150)\n"
      "AddMove(1, C('BRUSH'), 2, C('CENTER'), C('CENTER'))\nDoMove(1)\n"
      "local a, b, c = GetLayerStyle(1), GetLayerStyle(2), GetLayerStyle(3)\n"
      "DebugPrint('pos', a.x .. ',' .. a.y, b.x .. ',' .. b.y, c.x .. ',' .. c.y)\n"
      "AddMove(2, C('LAYER'), 1, 5, 6, 1)\nDoMove(2)\n"
      "DebugPrint('pos', GetLayerStyle(1).x .. ',' .. GetLayerStyle(1).y, GetLayerStyle(1).hidden)\n"
      "AddMove(3, C('REMOVELAYER'), 3)\nAddMove(3, C('UNDO'), C('BRUSH'), 1)\nDoMove(3)\n"
      "DebugPrint('pos', GetAttribute(C('DISPLAY'), 2, C('ATTRLAYERS')))\n"
      "LoadAnim(1, 'three.gif')\nAddMove(4, C('NEXTFRAME'), 1, 7, 8)\nDoMove(4)\n"
      "DebugPrint('pos', GetLayerStyle(2).frame .. ',' .. GetLayerStyle(2).x .. ',' .. GetLayerStyle(2).y)\n");
  // An entry for a brush moves all layers showing it, and a later entry wins over an earlier one,
  // so both layers end at (200, 150). Brush 2 had no layer and gets the third, centred: (640 -
  // 100) / 2 = 270 and (480 - 50) / 2 = 215.
  EXPECT_EQ(line(text, 0), "200,150 200,150 270,215") << text;
  // The last argument of the LAYER entry hides the layer after it is placed.
  EXPECT_EQ(line(text, 1), "5,6 1") << text;
  // Of three layers, one goes by REMOVELAYER and one of brush 1's by UNDO, which leaves one.
  EXPECT_EQ(line(text, 2), "1") << text;
  // The anim has no layer yet, so NEXTFRAME adds one as layer 2 at (7, 8), already showing frame
  // 2.
  EXPECT_EQ(line(text, 3), "2,7,8") << text;
}

TEST_F(MoveObjectTest, DoMoveRedrawsWhatTheEntriesChanged)
{
  // The first entry is good and the second names a layer that does not exist. ExitOnError is off
  // only around DoMove, so a failure in any other step still ends the script.
  const std::string text = printed(
      "display(64, 48, 1)\nCreateBrush(1, 8, 8, 0xFF0000)\nDisplayBrush(1, 0, 0)\n"
      "AddMove(1, C('LAYER'), 1, 20, 20)\nAddMove(1, C('LAYER'), 9, 0, 0)\n"
      "ExitOnError(0)\nDoMove(1)\nDebugPrint('code', GetLastError())\nExitOnError(1)\nsnap('failed.png')\nDebugPrint('done')\n");
  EXPECT_NE(text.find("code 1081"), std::string::npos) << text;
  // The entry before the failing one is kept and also drawn: the square stands at (20, 20) and
  // nothing is left at (0, 0).
  const Argb shot = pil("failed.png", "opaque");
  ASSERT_EQ(shot.width, 64);
  for (int y = 0; y < 48; y++)
    for (int x = 0; x < 64; x++) {
      const bool in = x >= 20 && x < 28 && y >= 20 && y < 28;
      ASSERT_EQ(shot.words[y * 64 + x], in ? 0xFFFF0000u : 0xFF000000u) << x << "," << y;
    }
}

}  // namespace

// Text objects move like brushes: without layers through their planes and
// drawing offsets, with layers as a text layer the move finds or adds, locked
// meanwhile; DoMove's TEXTOBJECT entries move the layers showing the object
// and add one for an object no layer shows.
TEST_F(MoveObjectTest, TextObjectsMoveAndDoMoveTakesTheirEntries)
{
  // The wanted picture is drawn on a new display 3, so nothing of the move can be in it. Display 4
  // has layers, and the later moves of object 1 use the layer the first one added. FreeTextObject
  // is tried in the middle of a move, then again after CancelAsyncDraw.
  const std::string text = printed(
      "CreateTextObject(1, 'Hi', {color = 0x00FF00})\nCreateTextObject(2, 'Yo')\n"
      "display(64, 48, 0)\nMoveTextObject(1, 0, 0, 30, 20, 10)\nsnap('moved.png')\n"
      "CreateBGPic(3, 64, 48, 0)\nCreateDisplay(3, {bgpic = 3})\nOpenDisplay(3)\nSelectDisplay(3)\n"
      "DisplayTextObject(1, 30, 20)\nsnap('want.png')\n"
      "CreateBGPic(4, 640, 480, 0)\nCreateDisplay(4, {bgpic = 4, layers = 1})\nOpenDisplay(4)\nSelectDisplay(4)\n"
      "positions(MoveTextObject(1, 0, 0, 100, 50, {speed = 10, async = 1}))\n"
      "local h = MoveTextObject(1, 0, 0, 100, 0, {async = 1})\nAsyncDrawFrame(h)\n"
      "ExitOnError(0)\nFreeTextObject(1)\nDebugPrint('pos', GetLastError())\nExitOnError(1)\n"
      "CancelAsyncDraw(h)\n"
      "AddMove(1, C('TEXTOBJECT'), 1, 40, 30)\nAddMove(1, C('TEXTOBJECT'), 2, 5, 6)\nDoMove(1)\n"
      "DebugPrint('pos', GetAttribute(C('DISPLAY'), 4, C('ATTRLAYERS')), GetLayerStyle(1).x .. ',' .. "
      "GetLayerStyle(1).y, GetLayerStyle(2).x .. ',' .. GetLayerStyle(2).y)\n"
      "FreeTextObject(1)\nDebugPrint('pos freed')\n");
  const Argb moved = pil("moved.png", "opaque");
  EXPECT_EQ(moved, pil("want.png", "opaque"));
  // Two empty pictures would be equal too, so some pixels must have the text's full colour.
  // Smoothed edge pixels are not counted.
  int green = 0;
  for (uint32_t w : moved.words) green += w == 0xFF00FF00u;
  EXPECT_GT(green, 0) << "the text is in the picture";
  EXPECT_EQ(line(text, 0), model("0 0 100 50 10 0")) << text;
  EXPECT_EQ(line(text, 1), std::to_string(ERR_LOCKEDOBJ)) << text;
  // Two layers in all: object 1 kept its single layer through both moves and the list, and object
  // 2 got one from its entry.
  EXPECT_EQ(line(text, 2), "2 40,30 5,6") << text;
  // Once no move holds it, the object can be freed, even though a layer was showing it.
  EXPECT_EQ(line(text, 3), "freed") << text;
}
