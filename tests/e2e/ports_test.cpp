// Message ports between two real players: one creates a port and prints the
// messages it receives to its ::file debug device, the other sends. Each
// test has its own XDG_RUNTIME_DIR (or, without one, its own TEMPDIR), so
// parallel tests never meet each other's ports.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

#include "support/applet_run.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using pm_test::quote;

// A test-language string literal for any bytes.
std::string literal(const std::string& text)
{
  std::string out = "\"";
  for (unsigned char c : text) out += "\\" + std::to_string(c);
  return out + "\"";
}

class Ports : public pm_test::AppletTest {
 protected:
  Ports() : AppletTest("pm_ports") {}
  void TearDown() override
  {
    for (pid_t pid : running_) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    AppletTest::TearDown();
  }

  // The environment of a player: its own runtime folder, or none.
  std::string env() const
  {
    if (no_runtime_dir_) return "env -u XDG_RUNTIME_DIR CI=1 ";
    return "env CI=1 XDG_RUNTIME_DIR=" + quote(dir_.string()) + " ";
  }
  std::string options(const std::string& device) const
  {
    std::string o = "-DEBUGDEVICE " + quote("::file" + (dir_ / device).string());
    if (no_runtime_dir_) o += " -TEMPDIR " + quote(dir_.string());
    return o;
  }

  // A player that makes the port and prints every message until "quit".
  pid_t start_receiver(const std::string& port, const std::string& name,
                       const std::string& print = "DebugPrint('got ' .. m.command .. ' ' .. m.rawargs)")
  {
    std::string applet = compile_tl("CreatePort(" + literal(port) + ")\n"
                                    "DebugPrint('ready')\n"
                                    "InstallEventHandler({OnUserMessage = function(m)\n"
                                    "  " + print + "\n"
                                    "  if m.command == 'quit' then End() end\n"
                                    "end})\n"
                                    "while 1 do WaitEvent() end\n",
                                    name);
    std::string command = "cd " + quote(dir_.string()) + " && exec " + env() + quote(pm_test::player_path()) +
                          " " + options(name + ".txt") + " " + quote(applet) + " >" + quote(name + ".out") +
                          " 2>&1 </dev/null";
    pid_t pid = fork();
    if (pid == 0) {
      execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    running_.insert(pid);
    return pid;
  }

  // Waits until the debug text of name holds text; false after 10 s.
  bool wait_for(const std::string& name, const std::string& text)
  {
    for (auto end = Clock::now() + std::chrono::seconds(10); Clock::now() < end;) {
      if (output(name).find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  std::string output(const std::string& name) const { return pm_test::slurp(dir_ / (name + ".txt")); }

  // The exit status of a started player, -1 when it had not ended after 10 s.
  int finish(pid_t pid)
  {
    for (auto end = Clock::now() + std::chrono::seconds(10); Clock::now() < end;) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) {
        running_.erase(pid);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
  }

  // Runs a source to its end; its debug text (the error line "" when none).
  std::string run_script(const std::string& source, const std::string& name = "script")
  {
    std::string applet = compile_tl(source, name);
    fs::remove(dir_ / (name + ".txt"));
    run(env() + quote(pm_test::player_path()) + " " + options(name + ".txt") + " " + quote(applet));
    return output(name);
  }
  static std::string error_in(const std::string& debug_text)
  {
    size_t at = debug_text.find("@_pmerror");
    if (at == std::string::npos) return "";
    size_t star = debug_text.find('*', at);
    return debug_text.substr(star + 1, debug_text.find('\n', star) - star - 1);
  }
  std::string send(const std::string& port, const std::string& command, const std::string& arg = "a b")
  {
    return error_in(run_script("SendMessage(" + literal(port) + ", " + literal(command) + ", " + literal(arg) +
                               ")\nDebugPrint('sent')\n",
                               "sender"));
  }
  fs::path ports_folder() const
  {
    return no_runtime_dir_ ? dir_ / ("pantomime-ports-" + std::to_string(geteuid())) : dir_ / "pantomime-ports";
  }

  bool no_runtime_dir_ = false;
  std::set<pid_t> running_;
};

TEST_F(Ports, AMessageReachesTheOwnerOfThePort)
{
  pid_t receiver = start_receiver("inbox", "receiver");
  ASSERT_TRUE(wait_for("receiver", "ready")) << output("receiver");
  EXPECT_EQ(send("inbox", "hello", "a b"), "");
  ASSERT_TRUE(wait_for("receiver", "got hello \"a b\"")) << output("receiver");
  EXPECT_EQ(send("inbox", "quit"), "");
  EXPECT_EQ(finish(receiver), 0);
  // The socket goes with its owner.
  for (const auto& e : fs::directory_iterator(ports_folder()))
    EXPECT_EQ(e.path().filename(), "claim.lock") << "left behind";
  struct stat st;
  ASSERT_EQ(lstat(ports_folder().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// A message longer than the receiver takes is cut between characters: half a
// character at the cut made every string command on it fail.
TEST_F(Ports, ALongMessageIsCutBetweenCharacters)
{
  pid_t receiver = start_receiver("inbox", "receiver", "DebugPrint('got', m.command, StrLen(m.rawargs))");
  ASSERT_TRUE(wait_for("receiver", "ready")) << output("receiver");
  // 'says "' and 600 two-byte characters: the cut after 1023 bytes falls inside one.
  EXPECT_EQ(error_in(run_script("SendMessage('inbox', 'says', RepeatStr('\\xc3\\xa9', 600))\n", "sender")), "");
  ASSERT_TRUE(wait_for("receiver", "got says 509")) << output("receiver");
  EXPECT_EQ(send("inbox", "quit"), "");
  EXPECT_EQ(finish(receiver), 0);
  EXPECT_EQ(error_in(output("receiver")), "");
}

TEST_F(Ports, WithoutARuntimeFolderTheTemporaryFolderServes)
{
  no_runtime_dir_ = true;
  pid_t receiver = start_receiver("inbox", "receiver");
  ASSERT_TRUE(wait_for("receiver", "ready")) << output("receiver");
  EXPECT_TRUE(fs::is_directory(ports_folder()));
  EXPECT_EQ(send("inbox", "quit"), "");
  EXPECT_EQ(finish(receiver), 0);
}

TEST_F(Ports, ANameInUseIsNotAvailable)
{
  pid_t receiver = start_receiver("taken", "receiver");
  ASSERT_TRUE(wait_for("receiver", "ready")) << output("receiver");
  EXPECT_EQ(error_in(run_script("CreatePort('taken')\n")), "Message port taken is not available!");
  // Another name is free, and a second port of one program replaces its first.
  EXPECT_EQ(error_in(run_script("CreatePort('free')\nCreatePort('other')\nDebugPrint('ok')\n")), "");
  EXPECT_EQ(send("taken", "quit"), "");
  EXPECT_EQ(finish(receiver), 0);
}

TEST_F(Ports, SendingErrors)
{
  EXPECT_EQ(send("nobody", "hello"), "Could not find message port nobody!");
  // To its own port a program cannot send.
  EXPECT_EQ(error_in(run_script("CreatePort('self')\nSendMessage('self', 'hello')\n")),
            "Wrong usage/parameters for this command!");
}

TEST_F(Ports, AKilledPlayersSocketIsTakenOver)
{
  pid_t first = start_receiver("again", "first");
  ASSERT_TRUE(wait_for("first", "ready")) << output("first");
  kill(first, SIGKILL);
  waitpid(first, nullptr, 0);
  running_.erase(first);
  EXPECT_FALSE(fs::is_empty(ports_folder())) << "the dead player's socket is still there";
  pid_t second = start_receiver("again", "second");
  ASSERT_TRUE(wait_for("second", "ready")) << output("second");
  EXPECT_EQ(error_in(output("second")), "");
  EXPECT_EQ(send("again", "quit"), "");
  EXPECT_EQ(finish(second), 0);
}

TEST_F(Ports, ALongNameWithSlashesStaysInsideTheFolder)
{
  std::string name = "../../x/";
  while (name.size() < 127) name += "../";
  name.resize(127);
  pid_t receiver = start_receiver(name, "receiver");
  ASSERT_TRUE(wait_for("receiver", "ready")) << output("receiver");
  EXPECT_EQ(error_in(output("receiver")), "");
  std::set<std::string> entries;
  for (const auto& e : fs::directory_iterator(ports_folder())) entries.insert(e.path().filename().string());
  ASSERT_EQ(entries.size(), 2u);
  for (const std::string& e : entries) {
    if (e == "claim.lock") continue;
    EXPECT_EQ(e.find_first_not_of("0123456789abcdef"), std::string::npos) << e;
  }
  EXPECT_FALSE(fs::exists(dir_ / "x")) << "nothing was made where the name points";
  EXPECT_EQ(send(name, "quit"), "");
  EXPECT_EQ(finish(receiver), 0);
}

TEST_F(Ports, AFolderThatIsNotPrivateIsRefused)
{
  struct Case {
    const char* name;
    void (*make)(const fs::path& folder);
  };
  const Case cases[] = {
      {"readable by others", [](const fs::path& f) {
         fs::create_directory(f);
         chmod(f.c_str(), 0755);
       }},
      {"a link to a private folder", [](const fs::path& f) {
         fs::path real = f.parent_path() / "real";
         fs::create_directory(real);
         chmod(real.c_str(), 0700);
         fs::create_directory_symlink(real, f);
       }},
  };
  for (const Case& c : cases) {
    fs::remove_all(ports_folder());
    fs::remove_all(dir_ / "real");
    c.make(ports_folder());
    EXPECT_EQ(error_in(run_script("CreatePort('mine')\n")), "Cannot create message port mine!") << c.name;
    EXPECT_EQ(send("mine", "hello"), "Could not find message port mine!") << c.name;
  }
}

TEST_F(Ports, AnOwnerThatStaysSilentIsNotFoundAfterFiveSeconds)
{
  // A listener that never accepts: the kernel takes the connection and the
  // frame, and nobody answers. The hash is computed here on its own.
  fs::create_directory(ports_folder());
  chmod(ports_folder().c_str(), 0700);
  std::string script =
      "import socket, sys, time\n"
      "h = 0xcbf29ce484222325\n"
      "for b in b'quiet':\n"
      "    h = ((h ^ b) * 0x100000001b3) & 0xffffffffffffffff\n"
      "s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)\n"
      "s.bind(sys.argv[1] + '/%016x' % h)\n"
      "s.listen(4)\n"
      "open(sys.argv[1] + '/../listening', 'w').close()\n"
      "time.sleep(30)\n";
  pm_test::spit(dir_ / "silent.py", script);
  std::string command = "exec /usr/bin/python3 " + quote((dir_ / "silent.py").string()) + " " +
                        quote(ports_folder().string());
  pid_t listener = fork();
  if (listener == 0) {
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  running_.insert(listener);
  for (int i = 0; i < 500 && !fs::exists(dir_ / "listening"); i++)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(fs::exists(dir_ / "listening"));
  auto start = Clock::now();
  EXPECT_EQ(send("quiet", "hello"), "Could not find message port quiet!");
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  EXPECT_GE(seconds, 4.5);
  EXPECT_LT(seconds, 9.0);
  // CreatePort sees a program that holds the name.
  EXPECT_EQ(error_in(run_script("CreatePort('quiet')\n")), "Message port quiet is not available!");
}

}  // namespace
