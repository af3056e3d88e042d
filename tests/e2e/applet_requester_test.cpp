// The player started without an applet: with a window system it asks for
// one with the file requester (a fake zenity answers with a path here),
// without one it prints its usage and ends as if the requester was
// cancelled.
#include <filesystem>

#include "support/window_session.h"

namespace fs = std::filesystem;

namespace {

using pm_test::quote;

class AppletRequester : public pm_test::WindowTest {};

TEST_F(AppletRequester, WithoutAWindowSystemTheUsageIsPrinted)
{
  pm_test::RunResult r = run("env -u DISPLAY -u WAYLAND_DISPLAY " + quote(pm_test::player_path()) + " -QUIET");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "Select Pantomime applet to run\nUsage: pantomime [options] applet.pma [arguments]\n");
}

TEST_F(AppletRequester, TheChosenAppletRuns)
{
  PM_NEED_X();
  compile_tl("DebugPrint('ran', GetAttribute(GetConstant('#DISPLAY'), 0, GetConstant('#ATTRSTATE')))\n", "chosen");
  fs::create_directories(dir_ / "bin");
  // The fake keeps its arguments, one a line, and answers with the path.
  pm_test::spit(dir_ / "bin" / "zenity", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args\"\necho " +
                                             quote((dir_ / "chosen.pma").string()) + "\n");
  fs::permissions(dir_ / "bin" / "zenity", fs::perms::owner_all);
  pm_test::RunResult r = run(x_env_ + "CI= SDL_VIDEODRIVER=dummy PATH=" + quote((dir_ / "bin").string()) + " " +
                             quote(pm_test::player_path()) + " " + device() + " -QUIET");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(debug_text(), "ran 1\n");
  std::string args = pm_test::slurp(dir_ / "bin" / "zenity.args");
  EXPECT_NE(args.find("--file-selection\n"), std::string::npos) << args;
  EXPECT_NE(args.find("--title=Select Pantomime applet to run\n"), std::string::npos) << args;
  EXPECT_NE(args.find("pma"), std::string::npos) << args;
}

// Cancelled (the helper prints nothing): the run ends at once, exit 0.
TEST_F(AppletRequester, ACancelEndsTheRun)
{
  PM_NEED_X();
  fs::create_directories(dir_ / "bin");
  pm_test::spit(dir_ / "bin" / "zenity", "#!/bin/sh\nexit 1\n");
  fs::permissions(dir_ / "bin" / "zenity", fs::perms::owner_all);
  pm_test::RunResult r = run(x_env_ + "CI= PATH=" + quote((dir_ / "bin").string()) + " " +
                             quote(pm_test::player_path()) + " -QUIET");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
}

}  // namespace
