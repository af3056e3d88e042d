// PlayAnim and PlayAnimDisk through the real player, headless: GIF anims
// ImageMagick made (solid frames with a hole of the transparent colour at a
// place of their own) played on a display filled with 0x336699, the display
// read back with SaveSnapshot and PIL and compared with the frames as
// ImageMagick extracts and scales them; run times through the script's
// timer (lower bounds only), the errors in their order, asynchronous runs,
// the temporary anims of PlayAnimDisk, and Ctrl+C during an endless run.
// One test plays on a window under Xvfb.
#include <string>
#include <vector>

#include "e2e/brush_support.h"
#include "support/window_session.h"

namespace {

using brush_test::Argb;
using brush_test::crop;
using brush_test::message;
using brush_test::message_with;

constexpr uint32_t kBackground = 0xFF336699;
constexpr uint32_t kHole = 0xFFFF00FF;

constexpr const char* kPrelude = R"(
function C(n) return GetConstant('#' .. n) end
function A(kind, id, attr) return GetAttribute(C(kind), id, C(attr)) end
function snap(name) SaveSnapshot(name, C('SNAPDISPLAY'), C('IMGFMT_PNG')) end
CreateBGPic(50, 640, 480, 0x336699)
DisplayBGPic(50)
LoadAnim(1, 'f4.gif', 0xFF00FF)
)";

// Four 32 x 24 frames, red, lime, blue and yellow, each with a 4 x 4 hole
// of 0xFF00FF at x = 2 + 6 k, y = 2; f3.gif has the first three; a.gif
// three 4 x 2 frames of 70 ms.
std::string fixture_commands()
{
  std::string frames;
  const char* colours[] = {"red", "lime", "blue", "yellow"};
  for (int k = 0; k < 4; k++)
    frames += "\\( -size 32x24 xc:" + std::string(colours[k]) + " -fill '#FF00FF' -draw 'rectangle " +
              std::to_string(2 + 6 * k) + ",2 " + std::to_string(5 + 6 * k) + ",5' \\) ";
  return "/usr/bin/convert -delay 10 " + frames + "-loop 0 f4.gif && /usr/bin/convert f4.gif'[0-2]' f3.gif && " +
         "/usr/bin/convert -delay 7 -size 4x2 xc:red xc:lime xc:blue -loop 0 a.gif";
}

// The frame as it shows over the background: its hole shows the background.
Argb over_background(Argb a)
{
  for (uint32_t& w : a.words)
    if (w == kHole) w = kBackground;
  return a;
}

// Pixels of the rectangle's one-pixel ring that are not the background.
int ring_not_background(const Argb& a, int x, int y, int w, int h)
{
  int n = 0;
  for (int i = x - 1; i <= x + w; i++) n += (a.at(i, y - 1) != kBackground) + (a.at(i, y + h) != kBackground);
  for (int j = y; j < y + h; j++) n += (a.at(x - 1, j) != kBackground) + (a.at(x + w, j) != kBackground);
  return n;
}

class PlayAnim : public brush_test::BrushTest {
 protected:
  void SetUp() override
  {
    BrushTest::SetUp();
    tool(fixture_commands());
  }
  std::string printed(const std::string& source) { return ok(std::string(kPrelude) + source); }
  std::string fails(const std::string& source) { return failure(std::string(kPrelude) + source); }
  // Frame k (1-based) of a file as ImageMagick extracts it, optionally scaled.
  Argb frame(const std::string& file, int k, const std::string& scale = "")
  {
    magick(file + "'[" + std::to_string(k - 1) + "]' " + (scale.empty() ? "" : "-scale " + scale + " ") +
           "PNG24:frame.png");
    return pil("frame.png", "opaque");
  }
  Argb snapshot(const std::string& file) { return pil(file, "opaque"); }
  // The number after "label " in the debug text (-1 when none).
  static long number_after(const std::string& text, const std::string& label)
  {
    const size_t at = text.find(label + " ");
    return at == std::string::npos ? -1 : std::stol(text.substr(at + label.size() + 1));
  }
};

TEST_F(PlayAnim, FramesAreComposedOverTheSavedBackground)
{
  printed("PlayAnim(1, -10, 100, C('FASTSPEED'))\n"
          "PlayAnim(1, 200, 200, {anchorx = 0.5, anchory = 1, speed = C('FASTSPEED')})\n"
          "PlayAnim(1, 300, 300, {scalex = 2})\n"
          "PlayAnim(1, 500, 360, {scalex = 2, anchorx = 0.5, speed = C('FASTSPEED')})\n"
          "PlayAnim(1, 620, 460, C('FASTSPEED'))\n"
          "snap('snap.png')\n");
  const Argb shot = snapshot("snap.png");
  ASSERT_EQ(shot.width, 640);
  const Argb last = over_background(frame("f4.gif", 4));
  const Argb wide = over_background(frame("f4.gif", 4, "200%x100%"));
  // Left of the display: the columns that are inside.
  EXPECT_EQ(crop(shot, 0, 100, 22, 24), crop(last, 10, 0, 22, 24));
  EXPECT_EQ(shot.at(22, 100), kBackground);
  // Anchored at its bottom centre.
  EXPECT_EQ(crop(shot, 184, 176, 32, 24), last);
  EXPECT_EQ(ring_not_background(shot, 184, 176, 32, 24), 0);
  // Twice as wide, from its left edge and about its centre.
  EXPECT_EQ(crop(shot, 300, 300, 64, 24), wide);
  EXPECT_EQ(ring_not_background(shot, 300, 300, 64, 24), 0);
  EXPECT_EQ(crop(shot, 468, 360, 64, 24), wide);
  EXPECT_EQ(ring_not_background(shot, 468, 360, 64, 24), 0);
  // Cut at the right and bottom edges.
  EXPECT_EQ(crop(shot, 620, 460, 20, 20), crop(last, 0, 0, 20, 20));
}

TEST_F(PlayAnim, RunsLastAtLeastTheirFrameTimes)
{
  const std::string text = printed(
      "function timed(label, run) StartTimer(1) run() DebugPrint(label, GetTimer(1)) end\n"
      "timed('slow', function() PlayAnim(1, 10, 20, C('SLOWSPEED')) end)\n"
      "snap('slow.png')\n"
      "timed('normal', function() PlayAnim(1, 0, 0, C('NORMALSPEED')) end)\n"
      "timed('five', function() PlayAnim(1, 0, 0, 5) end)\n"
      "timed('twice', function() PlayAnim(1, 0, 0, {speed = C('SLOWSPEED'), times = 2}) end)\n"
      "LoadAnim(2, 'a.gif')\n"
      "timed('delays', function() PlayAnim(2, 100, 0, C('DEFAULTSPEED')) end)\n");
  const struct {
    const char* label;
    long at_least;
  } bounds[] = {{"slow", 640}, {"normal", 240}, {"five", 400}, {"twice", 1280}, {"delays", 210}};
  for (const auto& b : bounds) EXPECT_GE(number_after(text, b.label), b.at_least) << b.label << "\n" << text;
  // The last frame stays, its hole showing the background saved before the
  // first frame, not the frame before it.
  const Argb shot = snapshot("slow.png");
  EXPECT_EQ(crop(shot, 10, 20, 32, 24), over_background(frame("f4.gif", 4)));
  EXPECT_EQ(shot.at(10 + 20, 20 + 2), kBackground);
  EXPECT_EQ(frame("f4.gif", 3).at(20, 2), 0xFF0000FFu) << "frame 3 is blue where frame 4 has its hole";
}

TEST_F(PlayAnim, ErrorsComeInTheirOrder)
{
  set_error_arg_string("speed");
  const std::string bad_speed = message(ERR_NUMTABLEARG);
  set_error_arg_string("missing.gif");
  const std::string missing = message(ERR_READFILE);
  const struct {
    const char* source;
    std::string want;
  } cases[] = {
      // The output comes before the anim is looked up.
      {"CreateBrush(2, 8, 8)\nSelectBrush(2)\nPlayAnim(9)", message(ERR_SELECTBRUSH)},
      {"LoadAnim(3, 'f4.gif')\nSelectAnim(3, 1)\nPlayAnim(1)", message(ERR_SELECTANIM)},
      {"CreateBrush(2, 8, 8, 0, {mask = 1})\nSelectMask(2)\nPlayAnim(1)", message(ERR_SELECTMASK)},
      {"CreateBrush(2, 8, 8, 0, {alphachannel = 1})\nSelectAlphaChannel(2)\nPlayAnim(1)",
       message(ERR_SELECTALPHACHANNEL)},
      {"BeginRefresh(1)\nCreateBrush(2, 8, 8)\nSelectBrush(2)\nPlayAnim(1)", message(ERR_SELECTBRUSH)},
      {"BeginRefresh(1)\nPlayAnim(9)", message(ERR_BEGINREFRESH)},
      {"BeginRefresh(1)\nPlayAnimDisk('missing.gif')", message(ERR_BEGINREFRESH)},
      {"PlayAnim(9)", message_with(ERR_FINDANIM, 9)},
      {"PlayAnim(1, 0, 0, {speed = 'x'})", bad_speed},
      {"PlayAnim(1, 640, 0)", message(ERR_WRONGUSAGE)},
      {"PlayAnim(1, 0, 480)", message(ERR_WRONGUSAGE)},
      {"PlayAnim(1, -32, 0)", message(ERR_WRONGUSAGE)},
      {"PlayAnim(1, 0, 0, {scalex = 0})", message(ERR_WRONGUSAGE)},
      {"PlayAnim(1, 0, 0, {anchorx = 2})", message(ERR_WRONGUSAGE)},
      {"PlayAnimDisk('missing.gif')", missing},
      {"local h = PlayAnim(1, 0, 0, {async = 1})\nFreeAnim(1)", message(ERR_LOCKEDOBJ)},
      {"local h = PlayAnim(1, 0, 0, {async = 1})\nScaleAnim(1, 8, 8)", message(ERR_LOCKEDOBJ)},
  };
  for (const auto& c : cases) EXPECT_EQ(fails(c.source), c.want) << c.source;
  // A failed run leaves the anim free and the display without a layer.
  const std::string text =
      printed("CreateDisplay(2, {layers = 1})\nSelectDisplay(2)\nExitOnError(0)\n"
              "PlayAnim(1, 0, 0, {scalex = 0})\nPlayAnimDisk('missing.gif')\nExitOnError(1)\n"
              "DebugPrint('layers', A('DISPLAY', 2, 'ATTRLAYERS'), A('ANIM', 0, 'ATTRCOUNT'))\n"
              "FreeAnim(1)\nDebugPrint('count', A('ANIM', 0, 'ATTRCOUNT'))\n");
  EXPECT_NE(text.find("layers 0 1\n"), std::string::npos) << text;
  EXPECT_NE(text.find("count 0\n"), std::string::npos) << text;
}

// On a display with layers the run is one layer whose frame it steps: the
// last frame stays shown, as DisplayAnimFrame shows it.
TEST_F(PlayAnim, OnLayersTheRunStepsItsLayersFrame)
{
  const std::string display = "CreateDisplay(2, {layers = 1, width = 640, height = 480})\nSelectDisplay(2)\n";
  const std::string text = printed(display + "PlayAnim(1, 10, 20, C('FASTSPEED'))\nsnap('snap.png')\n"
                                   "DebugPrint('layers', A('DISPLAY', 2, 'ATTRLAYERS'))\n");
  EXPECT_NE(text.find("layers 1\n"), std::string::npos) << text;
  printed(display + "DisplayAnimFrame(1, 10, 20, 4)\nsnap('last.png')\n");
  printed(display + "DisplayAnimFrame(1, 10, 20, 1)\nsnap('first.png')\n");
  EXPECT_EQ(snapshot("snap.png"), snapshot("last.png"));
  EXPECT_NE(snapshot("snap.png"), snapshot("first.png"));
}

TEST_F(PlayAnim, TheSelectedAnimIsPlayedOnTheDisplay)
{
  const std::string text = printed("SelectAnim(1, 2)\nPlayAnim(1, 10, 20, C('FASTSPEED'))\nsnap('snap.png')\n"
                                   "ExitOnError(0)\nEndSelect()\nDebugPrint('ended', GetLastError())\n");
  EXPECT_NE(text.find("ended " + std::to_string(ERR_WRONGUSAGE) + "\n"), std::string::npos) << text;
  EXPECT_EQ(crop(snapshot("snap.png"), 10, 20, 32, 24), over_background(frame("f4.gif", 4)));
}

TEST_F(PlayAnim, AsynchronousRunsAreSteppedByTheScript)
{
  const std::string text = printed(
      "LoadAnim(1, 'f3.gif', 0xFF00FF)\n"
      "local h = PlayAnim(1, 10, 20, {speed = 1, async = 1})\n"
      "ExitOnError(0)\nFreeAnim(1)\nDebugPrint('locked', GetLastError())\nExitOnError(1)\n"
      "for i = 1, 4 do Wait(3) DebugPrint('frame', AsyncDrawFrame(h)) end\n"
      "ExitOnError(0)\nAsyncDrawFrame(h)\nDebugPrint('gone', GetLastError())\nExitOnError(1)\n"
      "snap('done.png')\nFreeAnim(1)\n"
      // A frame not due yet is not drawn; cancelling releases the anim.
      "LoadAnim(1, 'f3.gif', 0xFF00FF)\n"
      "h = PlayAnim(1, 10, 60, {speed = 2 ^ 30, async = 1})\n"
      "Wait(2)\nDebugPrint('first', AsyncDrawFrame(h), AsyncDrawFrame(h))\nsnap('early.png')\n"
      "CancelAsyncDraw(h)\nFreeAnim(1)\nDebugPrint('count', A('ANIM', 0, 'ATTRCOUNT'))\n");
  EXPECT_NE(text.find("locked " + std::to_string(ERR_LOCKEDOBJ) + "\n"), std::string::npos) << text;
  EXPECT_NE(text.find("frame 0\nframe 0\nframe 0\nframe 1\n"), std::string::npos) << text;
  EXPECT_NE(text.find("gone " + std::to_string(ERR_FINDARRAY) + "\n"), std::string::npos) << text;
  EXPECT_NE(text.find("first 0 0\n"), std::string::npos) << text;
  EXPECT_NE(text.find("count 0\n"), std::string::npos) << text;
  EXPECT_EQ(crop(snapshot("done.png"), 10, 20, 32, 24), over_background(frame("f4.gif", 3)));
  EXPECT_EQ(crop(snapshot("early.png"), 10, 60, 32, 24), over_background(frame("f4.gif", 1)));
}

TEST_F(PlayAnim, PlayAnimDiskLeavesNoAnim)
{
  const std::string text = printed("PlayAnimDisk('f4.gif', 10, 20)\n"
                                   "PlayAnimDisk('f4.gif', 100, 20, Nil, C('FASTSPEED'), 0xFF00FF)\n"
                                   "PlayAnimDisk('f4.gif', 200, 20, {scalex = 2})\n"
                                   // Not the last argument: no options.
                                   "PlayAnimDisk('f4.gif', 300, 100, {scalex = 2}, C('FASTSPEED'))\n"
                                   "PlayAnimDisk('a.gif', 400, 100, 0, C('DEFAULTSPEED'))\n"
                                   "snap('snap.png')\n"
                                   "DebugPrint('count', A('ANIM', 0, 'ATTRCOUNT'))\n"
                                   "ExitOnError(0)\nPlayAnimDisk('missing.gif')\n"
                                   "DebugPrint('missing', GetLastError(), A('ANIM', 0, 'ATTRCOUNT'))\n");
  EXPECT_NE(text.find("count 1\n"), std::string::npos) << text;  // anim 1 of the prelude
  EXPECT_NE(text.find("missing " + std::to_string(ERR_READFILE) + " 1\n"), std::string::npos) << text;
  const Argb shot = snapshot("snap.png");
  EXPECT_EQ(crop(shot, 10, 20, 32, 24), frame("f4.gif", 4));
  EXPECT_EQ(crop(shot, 100, 20, 32, 24), over_background(frame("f4.gif", 4)));
  EXPECT_EQ(crop(shot, 200, 20, 64, 24), frame("f4.gif", 4, "200%x100%"));
  EXPECT_EQ(crop(shot, 300, 100, 32, 24), frame("f4.gif", 4));
  EXPECT_EQ(shot.at(332, 100), kBackground);
  EXPECT_EQ(crop(shot, 400, 100, 4, 2), frame("a.gif", 3));
}

// Ctrl+C in the terminal during an endless run: the player ends, cleanly.
class PlayAnimStopped : public pm_test::WindowTest {};

TEST_F(PlayAnimStopped, CtrlCEndsAnEndlessRun)
{
  ASSERT_EQ(run(fixture_commands()).status, 0);
  start_player(std::string(kPrelude) + "DebugPrint('playing')\nPlayAnim(1, 0, 0, C('NORMALSPEED'), 0)\n"
                                       "DebugPrint('returned')\n",
               "", pm_test::player_path());
  ASSERT_TRUE(wait_for("^playing$")) << debug_text();
  EXPECT_EQ(interrupt_player(), 0);
  const std::string err = pm_test::slurp(dir_ / "player-err.txt");
  EXPECT_EQ(err.find("Sanitizer"), std::string::npos) << err;
  EXPECT_EQ(err.find("runtime error"), std::string::npos) << err;
  EXPECT_EQ(debug_text().find("returned"), std::string::npos) << debug_text();
}

// On a window: what the screen shows is the display's snapshot.
TEST_F(PlayAnimStopped, TheWindowShowsTheLastFrames)
{
  PM_NEED_X_WHITE_ROOT();
  ASSERT_EQ(run(fixture_commands()).status, 0);
  start_player(prelude() +
                   "function C(n) return GetConstant('#' .. n) end\n"
                   "CreateBGPic(5, 160, 120, 0x336699)\n"
                   "CreateDisplay(2, {x = 10, y = 20, bgpic = 5, title = 'anim'})\nOpenDisplay(2)\nSelectDisplay(2)\n"
                   "LoadAnim(1, 'f4.gif', 0xFF00FF)\n"
                   "PlayAnim(1, 20, 30, C('NORMALSPEED'))\n"
                   "PlayAnim(1, -10, 80, {scalex = 2, speed = C('FASTSPEED')})\n"
                   "SaveSnapshot('snap.bmp', C('SNAPDISPLAY'))\nDebugPrint('ready')\n" +
                   wait_loop(),
               "", pm_test::player_path());
  ASSERT_TRUE(wait_for("^ready$")) << debug_text();
  ASSERT_NE(window_id("anim"), "");
  ASSERT_EQ(run("/usr/bin/convert snap.bmp -depth 8 snap.ppm").status, 0);
  const pm_test::Picture snap = pm_test::read_ppm(dir_ / "snap.ppm");
  ASSERT_EQ(snap.width * 1000 + snap.height, 160120);
  EXPECT_EQ(snap.at(20, 30), 0xFFFF00u);          // frame 4
  EXPECT_EQ(snap.at(20 + 20, 30 + 2), 0x336699u);  // its hole
  EXPECT_EQ(snap.at(0, 80), 0xFFFF00u);
  // The main thread presents what the script drew: wait for it to arrive.
  pm_test::Picture seen;
  for (int i = 0; i < 100; i++) {
    seen = screen(10, 20, 160, 120);
    if (seen.pixels == snap.pixels) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(seen.pixels, snap.pixels);
}

}  // namespace
