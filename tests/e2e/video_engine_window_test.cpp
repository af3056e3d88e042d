// The video engine's pictures on a window under Xvfb: the player's window
// snapshots (SaveSnapshot SNAPWINDOW, read by PIL) against the pictures
// tests/media/make_cdxl.py says its files hold: a video placed partly off a
// small display after its end, and a paused one sought, resized (as the
// plain scaler enlarges) and back after its window was hidden.
#include <sstream>
#include <string>
#include <vector>

#include "e2e/brush_support.h"
#include "e2e/cdxl_support.h"
#include "support/window_session.h"

namespace {

using brush_test::Argb;
using brush_test::crop;

class VideoEngineWindow : public pm_test::WindowTest, public cdxl_test::CdxlFiles {
 protected:
  VideoEngineWindow() : CdxlFiles(dir_) {}
  void show(const std::string& lines)
  {
    env_ += "SDL_AUDIODRIVER=dummy ";
    start_player(prelude() + cdxl_test::kPrelude +
                     "function snap(name) SaveSnapshot(name, C('SNAPWINDOW'), C('IMGFMT_PNG')) end\n" + lines +
                     "DebugPrint('done')\n" + wait_loop(),
                 "", pm_test::player_path());
    ASSERT_TRUE(wait_for("^done$", 20000)) << debug_text();
  }
  Argb snapshot(const std::string& file)
  {
    pm_test::RunResult r = run("/usr/bin/python3 " +
                               pm_test::quote(pm_test::source_dir() + "/tests/e2e/brush/pictures.py") + " argb " +
                               pm_test::quote(file) + " opaque");
    EXPECT_EQ(r.status, 0) << r.err;
    std::istringstream in(r.out);
    Argb a;
    in >> a.width >> a.height;
    for (uint64_t v; in >> v;) a.words.push_back(static_cast<uint32_t>(v));
    return a;
  }
  // The plain scaler's enlargement by f: columns in 16.16 steps of
  // trunc(65536 * 1 / f) taken as a float, rows from a float accumulator.
  static Argb enlarged(const Argb& a, int f)
  {
    Argb out{a.width * f, a.height * f, {}};
    const auto step = static_cast<uint32_t>(65536.0f * static_cast<float>(1.0 / f));
    float row = 0;
    for (int y = 0; y < out.height; y++, row += static_cast<float>(1.0 / f))
      for (int x = 0; x < out.width; x++) out.words.push_back(a.at(int((uint32_t(x) * step) >> 16), int(row)));
    return out;
  }
};

TEST_F(VideoEngineWindow, APictureOffTheEdgesShowsItsVisibleRegionAfterTheEnd)
{
  PM_NEED_X();
  make("v.cdxl", "--frames 25 --width 160 --height 120 --planes 4 --chunk 13000 --still --expect want");
  show(R"(
ends = 0
InstallEventHandler({OnVideoEnd = function(m) ends = ends + 1 end})
CreateDisplay(2, {width = 100, height = 80, color = 0x336699, title = 'video'})
OpenDisplay(2)
SelectDisplay(2)
OpenVideo(1, 'v.cdxl')
StartTimer(1)
PlayVideo(1, -30, -20)
while ends == 0 do WaitEvent() end
DebugPrint('ended', GetTimer(1))
snap('ended.png')
Wait(20)
CheckEvents()
DebugPrint('ends', ends)
)");
  const std::vector<std::string> ended = lines("^ended ");
  ASSERT_EQ(ended.size(), 1u);
  EXPECT_GE(std::stoi(ended[0].substr(6)), 2000);
  EXPECT_EQ(lines("^ends "), std::vector<std::string>{"ends 1"});
  const Argb got = snapshot("ended.png");
  ASSERT_EQ(got.width, 100);
  EXPECT_EQ(got, crop(expected("want", 24, 160, 120), 30, 20, 100, 80));
}

TEST_F(VideoEngineWindow, APausedVideoShowsASoughtFrameAtOnceAndANewSize)
{
  PM_NEED_X();
  make("v.cdxl", "--frames 40 --width 64 --height 48 --chunk 13000 --expect want");
  show(R"(
CreateDisplay(2, {width = 320, height = 240, color = 0x336699, title = 'video'})
OpenDisplay(2)
SelectDisplay(2)
OpenVideo(1, 'v.cdxl')
PlayVideo(1, 0, 0)
PauseVideo(1)
SeekVideo(1, 1000)
snap('sought.png')
DebugPrint('position', A(1, 'POSITION'), A(1, 'PAUSED'))
SetVideoSize(1, 320, 240)
snap('big.png')
HideDisplay()
ShowDisplay()
DebugPrint('shown', A(1, 'PAUSED'))
snap('back.png')
StopVideo(1)
)");
  EXPECT_EQ(lines("^shown "), std::vector<std::string>{"shown 1"});
  EXPECT_EQ(lines("^position "), std::vector<std::string>{"position 1000 1"});
  EXPECT_EQ(crop(snapshot("sought.png"), 0, 0, 64, 48), expected("want", 11, 64, 48));
  EXPECT_EQ(snapshot("big.png"), enlarged(expected("want", 11, 64, 48), 5));
  // The window went and came back: the paused picture is drawn again.
  EXPECT_EQ(snapshot("back.png"), snapshot("big.png"));
}

}  // namespace
