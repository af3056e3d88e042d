// Plug-in hooks, command hooks and the event slots through the real player
// with the testhook plug-in: which kinds run and when, removal while a run
// walks the list, a hook's code stopping a long operation, the TextMode
// hook of an old applet, the drop hook under a display adapter, and
// CommandHooks standing in for StrLen, also one inside another's run.
#include "plugins/plugin_test_support.h"

namespace {

using namespace plugin_test;
using pm_test::quote;

class Hooks : public PluginTest {
 protected:
  // Runs body after loading testhook; the debug lines.
  std::string run_hooked(const std::string& body)
  {
    put("testhook", "testhook.pmp");
    fs::remove(log_path());
    fs::remove(debug_path());
    pm_test::RunResult r = run_tl("LoadPlugin('testhook.pmp')\n" + body, device() + " -QUIET");
    EXPECT_EQ(r.status, 0) << r.err << debug_text();
    return debug_text();
  }
  // The same for a body that ends with an error.
  std::string run_hooked_failing(const std::string& body)
  {
    put("testhook", "testhook.pmp");
    fs::remove(log_path());
    fs::remove(debug_path());
    pm_test::RunResult r = run_tl("LoadPlugin('testhook.pmp')\n" + body, device() + " -QUIET");
    EXPECT_NE(r.status, 0) << debug_text();
    return debug_text();
  }
  // The kind-1 hooks that ran, in order.
  std::string polled()
  {
    std::string out;
    for (const std::string& line : call_lines())
      if (line.find(" kind1 ") != std::string::npos) out += (out.empty() ? "" : " ") + line.substr(line.rfind(' ') + 1);
    return out;
  }
};

TEST_F(Hooks, KindsZeroAndTwoAreKeptButNeverRunAndFiveIsRefused)
{
  EXPECT_EQ(run_hooked("DebugPrint(TestHookAdd(5), TestHookAdd(0), TestHookAdd(2))\n"
                       "TestHookAdd(1)\nTestCheckEvents(1)\nWait(2)\nCheckEvent()\n"),
            "-1 0 1\n");
  EXPECT_EQ(count_of("kind0"), 0) << calls();
  EXPECT_EQ(count_of("kind2"), 0) << calls();
  EXPECT_EQ(polled(), "2");
}

TEST_F(Hooks, RemovalKeepsTheOthersInOrder)
{
  const struct {
    const char* body;
    const char* polled;
  } cases[] = {
      {"TestHookRemove(0)", "1 2"},
      {"TestHookRemove(2)", "0 1"},
      {"TestHookRemove(1)", "0 2"},
      {"TestHookDisable(0, 1)", "1 2"},
      {"TestHookDisable(0, 1) TestHookDisable(0, 0)", "0 1 2"},
  };
  for (const auto& c : cases) {
    run_hooked(std::string("TestHookAdd(1) TestHookAdd(1) TestHookAdd(1)\n") + c.body + "\nTestCheckEvents(1)\n");
    EXPECT_EQ(polled(), c.polled) << c.body;
  }
}

// A hook removed during a run (by itself or by the one before it) is taken
// out when the run ends: the run goes on, the next one misses it.
TEST_F(Hooks, AHookRemovedWhileTheListRunsGoesWhenTheRunEnds)
{
  run_hooked("TestHookAdd(1, 1) TestHookAdd(1)\nTestCheckEvents(1)\nTestCheckEvents(1)\n");
  EXPECT_EQ(polled(), "0 1 1");
  run_hooked("TestHookAdd(1, 3) TestHookAdd(1) TestHookAdd(1)\nTestCheckEvents(1)\nTestCheckEvents(1)\n");
  EXPECT_EQ(polled(), "0 1 2 0 2");
}

TEST_F(Hooks, AHooksCodeStopsALongOperation)
{
  // TestCheckEvents hands the code out; a network wait ends with it.
  EXPECT_EQ(run_hooked("SetNetworkTimeout(5000)\nCreateServer(1, 0, '127.0.0.1')\n"
                       "OpenConnection(2, '127.0.0.1', GetLocalPort(1, 115))\n"
                       "TestHookAdd(1, 2)\nDebugPrint(TestCheckEvents(1))\n"
                       "ExitOnError(False)\nReceiveData(2, 0, 10)\nDebugPrint(GetLastError())\n"),
            "1055 1\n1055\n");
}

TEST_F(Hooks, TheTextModeHookRunsOnceAfterAnOldAppletsLatinSwitch)
{
  put("testhook", "testhook.pmp", dir_ / "Plugins");
  for (const char* version : {"6.1", "7.1"}) {
    fs::remove(log_path());
    pm_test::spit(dir_ / "t.tl", "DebugPrint('ran')\n");
    ASSERT_EQ(run(quote(pm_test::pmtlc_path()) + " --chunk -o t.pmc t.tl").status, 0);
    ASSERT_EQ(run(quote(pm_test::binary_dir() + "/tools/pmapplet") + " --version " + version + " t.pmc -o t.pma").status,
              0);
    pm_test::RunResult r = run_scanning("t.pma");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(count_of("kind3 0 103"), std::string(version) == "6.1" ? 1 : 0) << version << calls();
  }
}

TEST_F(Hooks, TheHandleEventsSlotRunsPendingHandlers)
{
  EXPECT_EQ(run_hooked("SetTimeout(nil, function() DebugPrint('due') end, 1)\nWait(2)\n"
                       "DebugPrint(TestHandleEvents(0))\nDebugPrint(TestHandleEvents(1))\n"),
            "0\ndue\n0\n");
}

TEST_F(Hooks, ACommandHookStandsInForItsCommand)
{
  // The error raised inside the run reaches the hook's error callback and
  // then the script, which it ends.
  const std::string out = run_hooked_failing("DebugPrint(StrLen('abc'))\n"
                                             "TestCommandHook(StrLen)\nDebugPrint(StrLen('abc'), Chr(65))\n"
                                             "TestCommandHookDisable(1)\nDebugPrint(StrLen('abc'))\n"
                                             "TestCommandHookDisable(0)\nDebugPrint(StrLen('abcd'))\n"
                                             "StrLen('fail')\nDebugPrint('not reached')\n");
  EXPECT_EQ(out.substr(0, out.find('@')), "3\n300 A\n3\n400\n");
  EXPECT_NE(out.find("Wrong usage"), std::string::npos) << out;
  EXPECT_EQ(count_of("command run"), 3) << calls();
  EXPECT_EQ(count_of("command error 1055"), 1) << calls();
}

// Kind 4 hears of the current display's "ondropfile" handler coming and
// going, with the display's adapter handle, only under a display adapter
// (the test player's fake one); other handlers do not concern it.
TEST_F(Hooks, TheDropHookHearsOfTheDropHandlerUnderADisplayAdapter)
{
  put("testhook", "testhook.pmp");
  const std::string applet = compile_tl("LoadPlugin('testhook.pmp')\nTestHookAdd(4)\n"
                                        "InstallEventHandler({OnDropFile = function() end})\n"
                                        "InstallEventHandler({OnMouseDown = function() end})\n"
                                        "InstallEventHandler({OnDropFile = 0})\n");
  for (const bool adapter : {true, false}) {
    fs::remove(log_path());
    const std::string player =
        adapter ? "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=dummy PM_FAKE_DISPLAY_ADAPTER=0 " +
                      quote(pm_test::binary_dir() + "/pantomime_testplayer")
                : quote(pm_test::player_path());
    pm_test::RunResult r = run(env_ + player + " " + device() + " -QUIET " + quote(applet));
    EXPECT_EQ(r.status, 0) << r.err << debug_text();
    EXPECT_EQ(count_of("kind4"), adapter ? 2 : 0) << calls();
    if (adapter) {
      const std::vector<std::string> lines = call_lines();
      ASSERT_EQ(lines.size(), 2u) << calls();
      EXPECT_EQ(lines[0], "testhook kind4 handle 1 0");
      EXPECT_EQ(lines[1], "testhook kind4 handle 0 0");
    }
  }
}

// A hooked command run inside another hook's run: the inner hook runs and
// passes its command on, and the error the outer run raises afterwards
// still reaches the outer hook's error callback.
TEST_F(Hooks, ACommandHookInsideAnotherKeepsTheOuterOneRunning)
{
  const std::string out = run_hooked_failing("TestCommandHook(StrLen)\nTestInnerHook(Chr)\n"
                                             "StrLen('nest', function() DebugPrint(Chr(66)) end)\n");
  EXPECT_EQ(out.substr(0, out.find('@')), "B\n");
  EXPECT_EQ(count_of("inner run"), 1) << calls();
  EXPECT_EQ(count_of("command error 1055"), 1) << calls();
  EXPECT_EQ(count_of("inner error"), 0) << calls();
}

}  // namespace
