// The demo (demo/demo.tl, built into build/demo with its media) through the
// real player: headless with "-snapshot" it saves every screen, which PIL
// compares pixel for pixel with the pictures committed in demo/snapshots;
// under Xvfb its window opens, a key plays the chime (heard on SDL's disk
// driver) and Escape ends it with status 0.
#include <algorithm>

#include "support/window_session.h"

namespace {

namespace fs = std::filesystem;
using pm_test::quote;

const std::string kDemo = pm_test::binary_dir() + "/demo/demo.pma";
const fs::path kReferences = fs::path(pm_test::source_dir()) / "demo" / "snapshots";

// The PNG files of a folder, by name.
std::vector<std::string> pictures_in(const fs::path& folder)
{
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().extension() == ".png") names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Two pictures as PIL reads them: "same", or their sizes, or the box that
// holds the pixels that differ and how many do.
constexpr const char* kCompare = R"(
import sys
from PIL import Image, ImageChops
a, b = (Image.open(name).convert('RGB') for name in sys.argv[1:3])
if a.size != b.size: sys.exit('sizes %r and %r' % (a.size, b.size))
diff = ImageChops.difference(a, b)
box = diff.getbbox()
if box is None: print('same')
else: print('differ in %r, %d pixels' % (box, sum(1 for p in diff.getdata() if p != (0, 0, 0))))
)";

class Demo : public pm_test::WindowTest {};

TEST_F(Demo, HeadlessSnapshotsMatchTheReferences)
{
  env_ = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy ";
  // A relative folder is the caller's, not the applet's.
  pm_test::RunResult r = run("cd " + quote(dir_.string()) + " && PWD=" + quote(dir_.string()) + " " + env_ +
                             quote(pm_test::player_path()) + " " + quote(kDemo) + " -snapshot shots");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("No window system: the demo runs headless"), std::string::npos) << r.out;
  const std::vector<std::string> saved = pictures_in(dir_ / "shots"), wanted = pictures_in(kReferences);
  // Every screen, a transition, the moving layer and the anim at their fixed frames.
  EXPECT_EQ(saved, wanted);
  EXPECT_EQ(wanted.size(), 8u);
  pm_test::spit(dir_ / "compare.py", kCompare);
  for (const std::string& name : wanted) {
    pm_test::RunResult c = run("/usr/bin/python3 compare.py " + quote((dir_ / "shots" / name).string()) + " " +
                               quote((kReferences / name).string()));
    EXPECT_EQ(c.out + c.err, "same\n") << name;
  }
}

TEST_F(Demo, OpensItsWindowPlaysTheChimeOnAKeyAndEndsOnEscape)
{
  PM_NEED_X();
  const fs::path audio = dir_ / "audio.raw";
  const std::string line = "cd " + quote(dir_.string()) + " && exec env ASAN_OPTIONS=exitcode=99 " + env_ +
                           "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + quote(audio.string()) + " " +
                           quote(pm_test::player_path()) + " " + device() + " -QUIET " + quote(kDemo) + " >" +
                           quote((dir_ / "player-out.txt").string()) + " 2>" +
                           quote((dir_ / "player-err.txt").string());
  ASSERT_TRUE(player_.start(line));
  const std::string id = window_id("Pantomime demo");
  ASSERT_NE(id, "");
  const Geometry g = geometry(id);
  EXPECT_EQ(g.width, 640);
  EXPECT_EQ(g.height, 480);
  x("xdotool key s");
  ASSERT_TRUE(wait_for("^The chime plays \\(key S\\)\\.$")) << debug_text();
  EXPECT_TRUE(eventually([&] {
    const std::string pcm = pm_test::slurp(audio);
    return std::any_of(pcm.begin(), pcm.end(), [](char c) { return c != 0; });
  }));
  x("xdotool key Escape");
  EXPECT_EQ(wait_player(), 0);
}

}  // namespace
