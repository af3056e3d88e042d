// The real player: timers wake its main loop, handlers run on the script thread.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "compiled_applet.h"

namespace {

// Runs small scripts in the built pantomime program as a child process and judges them by exit
// status and printed text. run_player compiles a script to a file, starts the player on it and
// collects its output into a PlayerRun; the tests then compare that text and status.
struct PlayerRun {
  std::string output;
  int status;
};

PlayerRun run_player(const std::string& name, const std::string& source)
{
  std::string path = write_compiled_applet(name, source);
  // timeout ends a player that hangs after 20 seconds with a non-zero status, and 2>&1 puts error
  // messages into the same text the tests search.
  std::string command = "timeout 20 " + std::string(PM_BINARY_DIR) + "/pantomime " + path + " 2>&1";
  // The status stays -1 if popen fails, so a run that did not start cannot pass for exit code 0.
  PlayerRun r{"", -1};
  FILE* p = popen(command.c_str(), "r");
  if (!p) return r;
  char buf[512];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
  r.status = pclose(p);
  std::remove(path.c_str());
  return r;
}

TEST(PlayerEvents, IntervalsAndTimeoutsWakeTheWaitingScript)
{
  PlayerRun r = run_player("events_timers", R"(
    count = 0
    function tick(m) count = count + 1 end
    function done(m) DebugPrint("timeout " .. m.action) finished = 1 end
    SetInterval(1, tick, 10)
    SetTimeout(nil, done, 60)
    while finished ~= 1 do WaitEvent() end
    ClearInterval(1)
    if count > 0 then DebugPrint("ticked") end
    local r = CheckEvent()
    DebugPrint("end " .. r.triggered)
  )");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output, "timeout Timeout\nticked\nend 0\n");
}

TEST(PlayerEvents, WaitEventInsideAHandlerStopsTheScript)
{
  PlayerRun r = run_player("events_nested_wait", R"(
    function f(m) WaitEvent() end
    SetTimeout(1, f, 10)
    WaitEvent()
    DebugPrint("not reached")
  )");
  EXPECT_NE(r.status, 0);
  EXPECT_EQ(r.output.find("not reached"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("Wrong usage"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("WaitEvent"), std::string::npos) << r.output;
}

}  // namespace
