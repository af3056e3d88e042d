// Window tests of the test player (pantomime_wintest, the player with the
// window test library): each test gets an X server of its own through
// xvfb-run (1280 x 1024 x 24, no window manager), runs the player in the
// background on an applet, waits for lines its handlers print to a ::file
// debug device, drives it with xdotool and reads the screen with ImageMagick's
// import. Header-only.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "support/applet_run.h"

namespace pm_test {

inline std::string wintest_path() { return binary_dir() + "/pantomime_wintest"; }

inline bool tool_exists(const char* name)
{
  std::string line = std::string("command -v ") + name + " >/dev/null 2>&1";
  return std::system(line.c_str()) == 0;
}

// A shell command line started in its own process group; it is killed with
// the group when still running at the end.
class Background {
 public:
  Background() = default;
  Background(const Background&) = delete;
  Background& operator=(const Background&) = delete;
  ~Background() { kill_now(); }

  bool start(const std::string& command)
  {
    kill_now();  // a run given up on must not outlive its successor's start
    pid_ = fork();
    if (pid_ < 0) return false;
    if (pid_ == 0) {
      setpgid(0, 0);
      int null = open("/dev/null", O_RDONLY);
      if (null >= 0) dup2(null, 0);
      execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    setpgid(pid_, pid_);
    return true;
  }
  // The exit status, -1 when it did not end in time (it is killed then) or
  // ended by a signal.
  int wait(int timeout_ms)
  {
    if (pid_ <= 0) return status_;
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < until) {
      int raw = 0;
      pid_t r = waitpid(pid_, &raw, WNOHANG);
      if (r == pid_) {
        pid_ = 0;
        status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        return status_;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill_now();
    return -1;
  }
  bool running() const { return pid_ > 0; }
  // Sends a signal to the whole process group.
  void signal(int sig)
  {
    if (pid_ > 0) ::kill(-pid_, sig);
  }

 private:
  void kill_now()
  {
    if (pid_ <= 0) return;
    ::kill(-pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = 0;
  }
  pid_t pid_ = 0;
  int status_ = -1;
};

struct Picture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // 0xRRGGBB
  uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// An 8-bit binary PPM.
inline Picture read_ppm(const std::filesystem::path& file)
{
  Picture p;
  std::string data = slurp(file);
  int maxval = 0, used = 0;
  if (std::sscanf(data.c_str(), "P6 %d %d %d%n", &p.width, &p.height, &maxval, &used) != 3 || maxval != 255) return {};
  size_t at = static_cast<size_t>(used) + 1;
  if (data.size() < at + static_cast<size_t>(p.width) * p.height * 3) return {};
  p.pixels.resize(static_cast<size_t>(p.width) * p.height);
  for (size_t i = 0; i < p.pixels.size(); i++, at += 3)
    p.pixels[i] = static_cast<uint32_t>(static_cast<unsigned char>(data[at])) << 16 |
                  static_cast<uint32_t>(static_cast<unsigned char>(data[at + 1])) << 8 |
                  static_cast<unsigned char>(data[at + 2]);
  return p;
}

class WindowTest : public AppletTest {
 protected:
  WindowTest() : AppletTest("pm_window") {}

  void TearDown() override
  {
    if (HasFailure())
      std::fprintf(stderr, "player's standard error:\n%s\ndebug text:\n%s\n", slurp(dir_ / "player-err.txt").c_str(),
                   debug_text().c_str());
    if (player_.running()) {
      spit(dir_ / "stop", "");
      player_.wait(5000);
    }
    if (server_.running()) {
      spit(dir_ / "x-stop", "");
      server_.wait(5000);
    }
    AppletTest::TearDown();
  }

  // An X server of this test's own (PM_NEED_X skips the test without
  // xvfb-run); server_args go after the screen's (-wr: a white root).
  // -noreset: by default the server starts over whenever its last client
  // leaves, and a client connecting meanwhile (the next dialog, the player)
  // is refused: "cannot open display" on a loaded machine.
  bool start_x(const std::string& server_args = "")
  {
    std::string info = (dir_ / "x-info").string(), stop = (dir_ / "x-stop").string();
    int first = 100 + static_cast<int>((getpid() * 7919L) % 800);
    std::string inner = "echo \"$DISPLAY $XAUTHORITY\" > " + quote(info + ".tmp") + " && mv " + quote(info + ".tmp") +
                        " " + quote(info) + " && while [ ! -e " + quote(stop) + " ]; do sleep 0.1; done";
    std::string line = "xvfb-run -n " + std::to_string(first) +  " -a -s '-screen 0 1280x1024x24 -nolisten tcp -noreset " + server_args + "' sh -c " +
                       quote(inner) + " >" + quote((dir_ / "x-log.txt").string()) + " 2>&1";
    if (!server_.start(line)) return false;
    for (int i = 0; i < 500 && !std::filesystem::exists(info); i++)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::string text = slurp(info);
    size_t blank = text.find(' ');
    if (blank == std::string::npos) return false;
    display_ = text.substr(0, blank);
    xauthority_ = text.substr(blank + 1);
    while (!xauthority_.empty() && (xauthority_.back() == '\n' || xauthority_.back() == ' ')) xauthority_.pop_back();
    x_env_ = "DISPLAY=" + quote(display_) + " XAUTHORITY=" + quote(xauthority_) + " ";
    env_ = x_env_ + "SDL_VIDEODRIVER=x11 ";
    return true;
  }

  // Compiles the applet and starts the test player (or the given player) on
  // it with the debug device. The player is the process group's leader, so
  // signals reach it directly.
  void start_player(const std::string& source, const std::string& options = "", const std::string& player = "")
  {
    std::filesystem::remove(dir_ / "debug.txt");
    std::filesystem::remove(dir_ / "stop");
    std::string applet = compile_tl(source);
    std::string line = "cd " + quote(dir_.string()) +
                       " && exec env CI=1 LC_ALL=C ASAN_OPTIONS=exitcode=99 UBSAN_OPTIONS=exitcode=99 " + env_ +
                       quote(player.empty() ? wintest_path() : player) + " " + device() + " -QUIET " + options + " " +
                       quote(applet) +
                       " >" + quote((dir_ / "player-out.txt").string()) + " 2>" +
                       quote((dir_ / "player-err.txt").string());
    ASSERT_TRUE(player_.start(line));
  }
  // Writes the stop file the applets' intervals look for; the exit status.
  int stop_player(int timeout_ms = 10000)
  {
    spit(dir_ / "stop", "");
    return player_.wait(timeout_ms);
  }
  int wait_player(int timeout_ms = 10000) { return player_.wait(timeout_ms); }

  // True once ready() holds, asked again every 20 ms: for what the window
  // system shows (a geometry, the screen's pixels), which no line announces.
  template <class F>
  static bool eventually(F ready, int timeout_ms = 10000)
  {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!ready()) {
      if (std::chrono::steady_clock::now() >= until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }
  // True once the debug text has a line matching the pattern.
  bool wait_for(const std::string& pattern, int timeout_ms = 10000)
  {
    std::regex re(pattern);
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    do {
      std::string text = debug_text();
      size_t start = 0;
      while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) break;
        if (std::regex_search(text.substr(start, end - start), re)) return true;
        start = end + 1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < until);
    return false;
  }
  // The lines of the debug text that match the pattern.
  std::vector<std::string> lines(const std::string& pattern)
  {
    std::regex re(pattern);
    std::vector<std::string> out;
    std::string text = debug_text();
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(start, end - start);
      if (std::regex_search(line, re)) out.push_back(line);
      start = end + 1;
    }
    return out;
  }

  // A command run against the test's X server.
  RunResult x(const std::string& command) { return run(x_env_ + command); }
  // The window of a title, once it is viewable; "" when none came.
  std::string window_id(const std::string& title)
  {
    std::string id;
    if (eventually([&] {
          id = x("xdotool search --onlyvisible --name " + quote("^" + title + "$")).out;
          return id.find('\n') != std::string::npos;
        }, 20000))
      return id.substr(0, id.find('\n'));
    ADD_FAILURE() << "no window " << title << ": " << slurp(dir_ / "player-err.txt");
    return "";
  }
  // The screen's pixels in a rectangle, read by ImageMagick.
  Picture screen(int x0, int y0, int w, int h)
  {
    std::filesystem::path file = dir_ / "screen.ppm";
    std::filesystem::remove(file);
    x("import -window root -crop " + std::to_string(w) + "x" + std::to_string(h) + "+" + std::to_string(x0) + "+" +
      std::to_string(y0) + " -depth 8 ppm:" + quote(file.string()));
    return read_ppm(file);
  }

  // The whole screen, read by ImageMagick; import is asked again until it
  // reads one (the server may be busy right after a window maps).
  Picture root_picture()
  {
    Picture p;
    if (eventually([&] {
          p = screen(0, 0, 1280, 1024);
          return p.width == 1280 && p.height == 1024;
        }))
      return p;
    ADD_FAILURE() << "import read no screen";
    return {};
  }

  struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
    bool found = false;
  };
  // Where xwininfo sees a window (absolute position of its upper left corner).
  Geometry geometry(const std::string& id)
  {
    Geometry g;
    std::string out = x("xwininfo -id " + quote(id)).out;
    auto field = [&](const char* name, int* v) {
      size_t at = out.find(name);
      if (at == std::string::npos) return false;
      *v = std::atoi(out.c_str() + at + std::strlen(name));
      return true;
    };
    g.found = field("Absolute upper-left X:", &g.x) && field("Absolute upper-left Y:", &g.y) &&
              field("Width:", &g.width) && field("Height:", &g.height);
    return g;
  }
  // The window's _NET_WM_NAME, its bytes as the window holds them.
  std::string window_title(const std::string& id)
  {
    std::string out = x("xprop -id " + quote(id) + " -notype _NET_WM_NAME").out;
    size_t open = out.find('"'), close = out.rfind('"');
    if (open == std::string::npos || close <= open) return "";
    std::string title;
    // In the C locale xprop writes the bytes outside ASCII as \ooo.
    auto octal = [](char c) { return c >= '0' && c <= '7'; };
    for (size_t i = open + 1; i < close; i++) {
      if (out[i] == '\\' && i + 3 < close && octal(out[i + 1]) && octal(out[i + 2]) && octal(out[i + 3])) {
        title += static_cast<char>((out[i + 1] - '0') * 64 + (out[i + 2] - '0') * 8 + (out[i + 3] - '0'));
        i += 3;
        continue;
      }
      if (out[i] == '\\' && i + 1 < close) i++;
      title += out[i];
    }
    return title;
  }
  // The ids of the mapped top-level windows with that exact name.
  std::vector<std::string> windows_named(const std::string& title)
  {
    std::string out = x("xdotool search --onlyvisible --name " + quote("^" + title + "$")).out;
    std::vector<std::string> ids;
    size_t start = 0;
    while (start < out.size()) {
      size_t end = out.find('\n', start);
      if (end == std::string::npos) end = out.size();
      if (end > start) ids.push_back(out.substr(start, end - start));
      start = end + 1;
    }
    return ids;
  }
  // Ctrl+C from the terminal: SIGINT to the player; its exit status.
  int interrupt_player(int timeout_ms = 10000)
  {
    player_.signal(SIGINT);
    return player_.wait(timeout_ms);
  }

 public:
  // The applet's part every window test shares: the stop file ends it, and
  // so does a time limit.
  static std::string prelude()
  {
    return "SetInterval(9001, function() if Exists('stop') then End() end end, 40)\n"
           "SetTimeout(9002, function() DebugPrint('time out') End() end, 30000)\n";
  }
  static std::string wait_loop() { return "while 1 do WaitEvent() end\n"; }

 protected:

  Background server_, player_;
  std::string display_, xauthority_, x_env_;
};

#define PM_NEED_X()                                                                         \
  do {                                                                                      \
    if (!pm_test::tool_exists("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";    \
    ASSERT_TRUE(start_x()) << pm_test::slurp(dir_ / "x-log.txt");                          \
  } while (0)

// The same with a white root (no window manager either), for tests that
// read the screen around the windows; import is needed too.
#define PM_NEED_X_WHITE_ROOT()                                                              \
  do {                                                                                      \
    if (!pm_test::tool_exists("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";    \
    if (!pm_test::tool_exists("import")) GTEST_SKIP() << "import is not installed";        \
    ASSERT_TRUE(start_x("-wr")) << pm_test::slurp(dir_ / "x-log.txt");                     \
  } while (0)

}  // namespace pm_test
