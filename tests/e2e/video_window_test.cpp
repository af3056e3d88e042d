// Videos on a window under Xvfb: the player's window snapshots (SaveSnapshot
// SNAPWINDOW, read by PIL) against the pictures ffmpeg decodes of the same
// file: the last picture where the video ended, a video cut at the left
// edge, a new size after the end as ffmpeg's bicubic scaler makes it, the
// paused picture back after the window was hidden and shown, and the end
// event once per run.
#include <sstream>
#include <string>
#include <vector>

#include "e2e/brush_support.h"
#include "support/video_fixtures.h"
#include "support/window_session.h"

namespace {

using brush_test::Argb;
using brush_test::crop;

constexpr uint32_t kBackground = 0xFF336699;

constexpr const char* kPrelude = R"(
function C(n) return GetConstant('#' .. n) end
function A(id, attr) return GetAttribute(C('VIDEO'), id, C('ATTR' .. attr)) end
function snap(name) SaveSnapshot(name, C('SNAPWINDOW'), C('IMGFMT_PNG')) end
ends = 0
function ended(m) ends = ends + 1 DebugPrint('end', m.id, A(1, 'POSITION'), IsVideoPlaying(1)) end
InstallEventHandler({OnVideoEnd = ended})
CreateDisplay(2, {width = 320, height = 240, color = 0x336699, title = 'video'})
OpenDisplay(2)
SelectDisplay(2)
OpenVideo(1, 'h264.mp4')
)";

class VideoWindow : public pm_test::WindowTest {
 protected:
  void SetUp() override
  {
    WindowTest::SetUp();
    files_ = pm_test::VideoFixtures(dir_);
    files_.make("h264.mp4");
  }
  // Runs the lines to their end on the test's X server.
  void show(const std::string& lines)
  {
    env_ += "SDL_AUDIODRIVER=dummy ";
    start_player(prelude() + kPrelude + lines + "DebugPrint('done')\n" + wait_loop(), "", pm_test::player_path());
    ASSERT_TRUE(wait_for("^done$", 20000)) << debug_text();
  }
  Argb snapshot(const std::string& file)
  {
    pm_test::RunResult r = run("/usr/bin/python3 " + pm_test::quote(pm_test::source_dir() + "/tests/e2e/brush/pictures.py") +
                               " argb " + pm_test::quote(file) + " opaque");
    EXPECT_EQ(r.status, 0) << r.err;
    std::istringstream in(r.out);
    Argb a;
    in >> a.width >> a.height;
    for (uint64_t v; in >> v;) a.words.push_back(static_cast<uint32_t>(v));
    return a;
  }
  // Picture k of what ffmpeg decodes at w x h (with the options).
  Argb ffmpeg_frame(int k, int w, int h, const std::string& options)
  {
    const std::string raw = files_.decoded(files_.path("h264.mp4"), options + " -pix_fmt bgra");
    const size_t size = static_cast<size_t>(w) * h * 4;
    Argb a{w, h, {}};
    EXPECT_GE(raw.size(), (k + 1) * size);
    for (size_t i = k * size; i + 3 < (k + 1) * size && i + 3 < raw.size(); i += 4)
      a.words.push_back(0xFF000000u | uint32_t(uint8_t(raw[i + 2])) << 16 | uint32_t(uint8_t(raw[i + 1])) << 8 |
                        uint8_t(raw[i]));
    return a;
  }
  static int not_background(const Argb& a, int x0, int y0, int w, int h)
  {
    int n = 0;
    for (int y = y0; y < y0 + h; y++)
      for (int x = x0; x < x0 + w; x++) n += a.at(x, y) != kBackground;
    return n;
  }
  pm_test::VideoFixtures files_{""};
};

TEST_F(VideoWindow, TheLastPictureStaysWhereTheVideoEnded)
{
  PM_NEED_X();
  show(R"(
PlayVideo(1, 10, 20)
while ends == 0 do WaitEvent() end
snap('ended.png')
PlayVideo(1, -30, 0)
while ends == 1 do WaitEvent() end
snap('left.png')
SetVideoSize(1, 320, 240, true)
snap('scaled.png')
)");
  EXPECT_EQ(lines("^end "), (std::vector<std::string>{"end 1 2000 false", "end 1 2000 false"}));
  const Argb last = ffmpeg_frame(49, 160, 120, "");
  const Argb ended = snapshot("ended.png");
  ASSERT_EQ(ended.width, 320);
  EXPECT_EQ(crop(ended, 10, 20, 160, 120), last);
  EXPECT_EQ(not_background(ended, 0, 0, 320, 20) + not_background(ended, 170, 20, 150, 120), 0);
  // Played again after its end, cut at the left edge; the picture of the
  // first run is gone.
  const Argb left = snapshot("left.png");
  EXPECT_EQ(crop(left, 0, 0, 130, 120), crop(last, 30, 0, 130, 120));
  EXPECT_EQ(not_background(left, 130, 0, 190, 240) + not_background(left, 0, 120, 130, 120), 0);
  // A new size after the end shows the ended picture at that size.
  const Argb scaled = snapshot("scaled.png");
  const Argb big = ffmpeg_frame(49, 320, 240, "-sws_flags bicubic -s 320x240");
  EXPECT_EQ(crop(scaled, 0, 0, 290, 240), crop(big, 30, 0, 290, 240));
  EXPECT_EQ(not_background(scaled, 290, 0, 30, 240), 0);
}

TEST_F(VideoWindow, APausedPictureComesBackAfterTheWindowWasHidden)
{
  PM_NEED_X();
  show(R"(
PlayVideo(1, 10, 20)
while A(1, 'POSITION') < 1000 do Wait(1, 1) end
PauseVideo(1)
snap('paused.png')
HideDisplay()
ShowDisplay()
DebugPrint('shown', A(1, 'PAUSED'), IsVideoPlaying(1))
snap('back.png')
ResumeVideo(1)
while ends == 0 do WaitEvent() end
)");
  EXPECT_EQ(lines("^shown "), std::vector<std::string>{"shown 1 false"});
  const Argb paused = snapshot("paused.png"), back = snapshot("back.png");
  EXPECT_NE(not_background(paused, 10, 20, 160, 120), 0);
  EXPECT_EQ(back, paused);
  EXPECT_EQ(lines("^end ").size(), 1u);
}

}  // namespace
