// What the display code gets from the videos drawn straight into a display,
// through the test player: its hooks see the rectangles the videos cover
// (clipped to the picture), and under its fake display adapter a video on a
// display whose layers are scaled follows a new scale with its sprite-list
// entry; a script waiting for events sees them play. Headless, on an
// ffmpeg-made H.264 file and a CDXL file.
#include <algorithm>
#include <string>

#include "e2e/brush_support.h"
#include "e2e/cdxl_support.h"
#include "support/video_fixtures.h"

namespace {

using brush_test::Argb;

// A 320 x 240 display whose hook a prints what it sees; video 1 the H.264
// file, video 3 the CDXL one.
constexpr const char* kTwoVideos = R"(
CreateDisplay(2, {width = 320, height = 240})
OpenDisplay(2)
SelectDisplay(2)
TestAddHook(2, {name = 'a'})
OpenVideo(1, 'h264.mp4')
OpenVideo(3, 'v.cdxl')
)";

class VideoDisplaySeams : public brush_test::BrushTest, public cdxl_test::CdxlFiles {
 protected:
  VideoDisplaySeams() : CdxlFiles(dir_) {}
  void SetUp() override
  {
    BrushTest::SetUp();
    pm_test::VideoFixtures(dir_).make("h264.mp4");
    // 25 pictures of 16 x 8, 2.115 s.
    make("v.cdxl", "--frames 25 --width 16 --height 8 --planes 4 --chunk 13000 --expect want");
  }
  // The debug text of source run in the test player (env before it).
  std::string played(const std::string& source, const std::string& env)
  {
    const std::string applet = compile_tl(std::string(cdxl_test::kPrelude) + source);
    std::filesystem::remove(dir_ / "debug.txt");
    pm_test::RunResult r = run("env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + env +
                               " " + pm_test::quote(pm_test::binary_dir() + "/pantomime_testplayer") + " " +
                               device() + " -QUIET " + pm_test::quote(applet));
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string text = debug_text();
    EXPECT_EQ(pm_test::reported_error(text), "") << text;
    return text;
  }
  // The lines of text between the marks.
  static std::string between(const std::string& text, const std::string& from, const std::string& to)
  {
    const size_t a = text.find(from + "\n"), b = text.find(to + "\n");
    EXPECT_TRUE(a != std::string::npos && b != std::string::npos && a < b) << text;
    return a == std::string::npos || b == std::string::npos ? "" : text.substr(a, b - a);
  }
  static int count(const std::string& text, const std::string& what)
  {
    int n = 0;
    for (size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += what.size()) n++;
    return n;
  }
};

// The hook prints the box of the blit's video mask. A box, a refresh and
// the videos' own frames: the mask clips the H.264 video at (-30, 200) on
// the left and at the bottom, the CDXL one at (310, -3) on the right and at
// the top; paused videos count, stopped ones do not, and frames carry none.
TEST_F(VideoDisplaySeams, HooksGetTheRectanglesOfThePlayingAndPausedVideos)
{
  const std::string text = played(std::string(kTwoVideos) + R"(
PlayVideo(1, -30, 200)
DebugPrint('one')
Box(0, 0, 4, 4, 0xFF0000)
PlayVideo(3, 310, -3)
PauseVideo(3)
DebugPrint('two')
StopVideo(1)
DebugPrint('three')
StopVideo(3)
DebugPrint('none')
)",
                                  "");
  const std::string one = between(text, "one", "two");
  EXPECT_NE(one.find("a blit kind 1 320x240 format 10 0,0 -> 0,0 4x4 videos 0,200 130x40\n"), std::string::npos)
      << one;
  // Stopping video 1 refreshes the display: video 3, paused, is left.
  const std::string two = between(text, "two", "three");
  EXPECT_NE(two.find("-> 0,0 320x240 videos 310,0 10x5\n"), std::string::npos) << two;
  const std::string three = between(text, "three", "none");
  EXPECT_NE(three.find("-> 0,0 320x240\n"), std::string::npos) << three;
  EXPECT_EQ(count(three, "videos"), 0) << three;
  // The frames: the H.264 one's visible part, the CDXL one's, neither with a mask.
  EXPECT_GE(count(text, "a blit kind 1 160x120 format 10 30,0 -> 0,200 130x40\n"), 1) << text;
  EXPECT_GE(count(text, "a blit kind 1 10x5 format 10 0,0 -> 310,0 10x5\n") +
                count(text, "a blit kind 1 16x8 format 10 0,3 -> 310,0 10x5\n"),
            1)
      << text;
}

// A script that waits in WaitEvent sees the videos play: each posted
// frame wakes the wait that draws it (the first one alone came before).
TEST_F(VideoDisplaySeams, FramesReachTheDisplayWhileTheScriptWaitsForEvents)
{
  const std::string text = played(std::string(kTwoVideos) + R"(
ends = 0
InstallEventHandler({OnVideoEnd = function(m) ends = ends + 1 end})
PlayVideo(1, 0, 0)
PlayVideo(3, 200, 0)
while ends < 2 do WaitEvent() end
)",
                                  "");
  EXPECT_GE(count(text, "a blit kind 1 160x120 format 10 0,0 -> 0,0 160x120\n"), 10) << text;
  EXPECT_GE(count(text, "a blit kind 1 16x8 format 10 0,0 -> 200,0 16x8\n"), 5) << text;
}

// A 40 x 20 picture shown at 80 x 40 with its layers scaled; the CDXL video
// at (2, 3) shows 32 x 16 at (4, 6). ChangeDisplaySize(120, 60) keeps the
// shown size, so the factors become two thirds: the video's frames come at
// (1, 2) in 10 x 5 from then on, and neither the display's refresh nor the
// picture after the end shows the old frame or the old box.
TEST_F(VideoDisplaySeams, UnderADisplayAdapterARescaledVideoMovesItsSpriteEntry)
{
  const std::string text = played(R"(
ends = 0
InstallEventHandler({OnVideoEnd = function(m) ends = ends + 1 end})
CreateBGPic(5, 40, 20, 0x203040)
CreateDisplay(2, {bgpic = 5, layers = 1, scalemode = C('SCALEMODE_LAYER'), scalewidth = 80, scaleheight = 40})
OpenDisplay(2)
SelectDisplay(2)
OpenVideo(1, 'v.cdxl')
DebugPrint('play')
PlayVideo(1, 2, 3)
Wait(300, C('MILLISECONDS'))
DebugPrint('resize')
ChangeDisplaySize(120, 60)
SaveSnapshot('resized.png', C('SNAPDISPLAY'), C('IMGFMT_PNG'))
while ends == 0 do WaitEvent() end
DebugPrint('ended')
SaveSnapshot('ended.png', C('SNAPDISPLAY'), C('IMGFMT_PNG'))
)",
                                  "PM_FAKE_DISPLAY_ADAPTER=0");
  EXPECT_GE(count(between(text, "play", "resize"), "BltBitMap(#2, 0,0 -> 4,6 32x16,"), 1) << text;
  // A size change no longer waits for the end: the frames go on.
  const std::string after = between(text, "resize", "ended");
  EXPECT_GE(count(after, "BltBitMap(#2, 0,0 -> 1,2 10x5,"), 3) << after;
  EXPECT_EQ(count(after, "32x16"), 0) << after;

  const uint32_t background = 0xFF203040u;
  // Whatever the picture holds of the video lies inside its new box.
  auto outside_new_box = [&](const Argb& a) {
    int n = 0;
    for (int y = 0; y < a.height; y++)
      for (int x = 0; x < a.width; x++)
        if (a.at(x, y) != background && (x < 1 || x >= 11 || y < 2 || y >= 7)) n++;
    return n;
  };
  const Argb resized = pil((dir_ / "resized.png").string(), "opaque");
  ASSERT_EQ(resized.width, 80);
  EXPECT_EQ(outside_new_box(resized), 0);
  const Argb ended = pil((dir_ / "ended.png").string(), "opaque");
  ASSERT_EQ(ended.width, 80);
  EXPECT_EQ(outside_new_box(ended), 0);
  // The last frame shrunk into the box: its corners are the picture's.
  const Argb last = expected("want", 24, 16, 8);
  EXPECT_EQ(ended.at(1, 2), last.at(0, 0));
  EXPECT_NE(std::count(ended.words.begin(), ended.words.end(), background), long(ended.words.size()));
}

}  // namespace
