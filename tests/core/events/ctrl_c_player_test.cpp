// Ctrl+C in the terminal through the real player: SIGINT is a quit request
// that stops a script in an endless loop or a wait at its next line, and the
// run ends with the End value (0 here) as after any quit. With CtrlCQuit off
// SIGINT does nothing; DisableLineHook keeps new lines from taking the
// request, and a second SIGINT then ends the player the default way.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "compiled_applet.h"
#include "support/run_in_folder.h"

namespace {

using Clock = std::chrono::steady_clock;

using pm_test::slurp;

struct Outcome {
  bool exited = false;
  int status = -1;  // exit status, or the signal that ended the player
  int sent = 0;     // SIGINTs sent while the player still ran
  std::string output;  // the debug text from "ready" on
};

// Runs the player on the compiled source with its debug text in a file
// (written through at once), waits for "ready", then sends one SIGINT per
// entry of gaps_ms, each after that many milliseconds.
Outcome run_with_sigint(const std::string& name, const std::string& source,
                        const std::vector<int>& gaps_ms)
{
  Outcome r;
  const std::string path = write_compiled_applet(name, source);
  const std::string debug = std::string(PM_BINARY_DIR) + "/tests/" + name + ".debug";
  std::remove(debug.c_str());
  const std::string player = std::string(PM_BINARY_DIR) + "/pantomime";
  const std::string device = "::file" + debug;
  // Everything the child needs is made before fork: it only execs.
  std::vector<std::string> env_text{"CI=1"};
  for (char** e = environ; *e; e++)
    if (std::strncmp(*e, "CI=", 3) != 0) env_text.emplace_back(*e);
  std::vector<char*> env, argv;
  for (auto& e : env_text) env.push_back(e.data());
  env.push_back(nullptr);
  std::string arg0 = player, arg1 = "-DEBUGDEVICE", arg2 = device, arg3 = path;
  argv = {arg0.data(), arg1.data(), arg2.data(), arg3.data(), nullptr};
  int null = open("/dev/null", O_RDWR | O_CLOEXEC);
  pid_t pid = fork();
  if (pid == 0) {
    // A player started by a shell in the background would inherit an
    // ignored SIGINT; this one gets the default, as from a terminal.
    signal(SIGINT, SIG_DFL);
    dup2(null, 0);
    dup2(null, 1);
    execve(player.c_str(), argv.data(), env.data());
    _exit(127);
  }
  close(null);
  EXPECT_GT(pid, 0);
  if (pid <= 0) return r;
  auto deadline = Clock::now() + std::chrono::seconds(20);
  int raw = 0;
  bool ended = false;
  auto wait_end = [&](Clock::time_point until) {
    while (!ended && Clock::now() < until) {
      if (waitpid(pid, &raw, WNOHANG) == pid) ended = true;
      else std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  };
  while (!ended && slurp(debug).find("ready\n") == std::string::npos && Clock::now() < deadline) {
    if (waitpid(pid, &raw, WNOHANG) == pid) ended = true;
    else std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_FALSE(ended) << "the player ended before it was ready";
  for (int gap : gaps_ms) {
    wait_end(Clock::now() + std::chrono::milliseconds(gap));
    if (ended) break;
    kill(pid, SIGINT);
    r.sent++;
  }
  wait_end(deadline);
  if (!ended) {
    ADD_FAILURE() << name << ": the player did not end";
    kill(pid, SIGKILL);
    waitpid(pid, &raw, 0);
    return r;
  }
  r.exited = WIFEXITED(raw);
  r.status = r.exited ? WEXITSTATUS(raw) : WIFSIGNALED(raw) ? WTERMSIG(raw) : -1;
  std::string text = slurp(debug);
  size_t at = text.find("ready\n");
  r.output = at == std::string::npos ? text : text.substr(at);
  std::remove(path.c_str());
  std::remove(debug.c_str());
  return r;
}

TEST(CtrlC, SigintStopsTheScriptAsAQuitRequest)
{
  struct Case {
    const char* name;
    const char* source;
    std::vector<int> gaps_ms;
    bool exited;  // else ended by the signal
    int status;
    const char* output;
  };
  const Case cases[] = {
      {"ctrlc_loop", R"(
        DebugPrint("ready")
        while 1 do end
        DebugPrint("not reached")
      )", {0}, true, 0, "ready\n"},
      {"ctrlc_deep", R"(
        function spin(n) while 1 do n = n + 1 end end
        function outer() spin(0) DebugPrint("not reached") end
        DebugPrint("ready")
        outer()
      )", {0}, true, 0, "ready\n"},
      {"ctrlc_wait", R"(
        DebugPrint("ready")
        WaitEvent()
        DebugPrint("not reached")
      )", {0}, true, 0, "ready\n"},
      // Both signals arrive while the timeout waits; the script goes on.
      {"ctrlc_off", R"(
        CtrlCQuit(0)
        function later() done = 1 end
        SetTimeout(nil, later, 1500)
        DebugPrint("ready")
        while done ~= 1 do CheckEvent() end
        DebugPrint("survived")
        End(3)
      )", {0, 300}, true, 3, "ready\nsurvived\n"},
      // The request waits while the switch is set and is taken once it is
      // cleared; the timeout gives the signal time to arrive meanwhile.
      {"ctrlc_switch", R"(
        DisableLineHook()
        function later() done = 1 end
        SetTimeout(nil, later, 1500)
        DebugPrint("ready")
        while done ~= 1 do CheckEvent() end
        DebugPrint("survived")
        EnableLineHook()
        while 1 do end
      )", {0}, true, 0, "ready\nsurvived\n"},
      {"ctrlc_twice", R"(
        DisableLineHook()
        DebugPrint("ready")
        while 1 do end
      )", {0, 300}, false, SIGINT, "ready\n"},
  };
  for (const Case& c : cases) {
    Outcome r = run_with_sigint(c.name, c.source, c.gaps_ms);
    EXPECT_EQ(r.sent, static_cast<int>(c.gaps_ms.size())) << c.name << ": " << r.output;
    EXPECT_EQ(r.exited, c.exited) << c.name << ": " << r.output;
    EXPECT_EQ(r.status, c.status) << c.name << ": " << r.output;
    EXPECT_EQ(r.output, c.output) << c.name;
  }
}

}  // namespace
