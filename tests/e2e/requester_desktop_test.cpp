// The requesters on a real X server (Xvfb, no window manager): SDL's message
// box and the yad dialogs, driven with xdotool the way a user would, the
// answers read from what the applet prints to its debug device.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/system_test_support.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

bool have(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0; }

// A child in a process group of its own, killed with its group at the end.
class Child {
 public:
  ~Child() { stop(); }
  bool start(const std::string& command, int keep_fd = -1)
  {
    pid_ = fork();
    if (pid_ < 0) return false;
    if (pid_ == 0) {
      setpgid(0, 0);
      int null = open("/dev/null", O_RDONLY);
      dup2(null, 0);
      if (keep_fd >= 0) dup2(keep_fd, 3);
      execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    setpgid(pid_, pid_);
    return true;
  }
  // The exit status, or -1 when it did not end in time (it is killed then).
  int wait(int timeout_ms)
  {
    auto until = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (pid_ > 0 && Clock::now() < until) {
      int raw = 0;
      if (waitpid(pid_, &raw, WNOHANG) == pid_) {
        pid_ = 0;
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    stop();
    return -1;
  }
  void stop()
  {
    if (pid_ <= 0) return;
    kill(-pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = 0;
  }

 private:
  pid_t pid_ = 0;
};

struct Window {
  std::string id, title;
  int x = 0, y = 0, width = 0, height = 0;
};

class RequesterDesktop : public system_test::SystemTest {
 protected:
  void SetUp() override
  {
    SystemTest::SetUp();
    for (const char* tool : {"Xvfb", "xdotool", "xwininfo", "yad", "import"})
      if (!have(tool)) GTEST_SKIP() << tool << " is not installed";
    // Xvfb picks a free display and names it on descriptor 3.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_TRUE(server_.start("exec Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 2>" +
                                  pm_test::quote((dir_ / "xvfb.txt").string()),
                              fds[1]));
    close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    ASSERT_FALSE(number.empty()) << file("xvfb.txt");
    display_ = ":" + number;
  }
  void TearDown() override
  {
    player_.stop();
    server_.stop();
    SystemTest::TearDown();
  }

  std::string x_env() const { return "DISPLAY=" + display_ + " LC_ALL=C.UTF-8 "; }
  pm_test::RunResult x(const std::string& command) { return run(x_env() + command); }

  void start(const std::string& source, const std::string& options = "")
  {
    std::string applet = compile_tl(source);
    std::string line = "cd " + pm_test::quote(dir_.string()) + " && exec env CI=1 LC_ALL=C " +
                       env(x_env() + "SDL_VIDEODRIVER=x11") + pm_test::quote(pm_test::player_path()) + " " +
                       device() + " -QUIET " + options + " " + applet + " >" +
                       pm_test::quote((dir_ / "player-out.txt").string()) + " 2>" +
                       pm_test::quote((dir_ / "player-err.txt").string());
    ASSERT_TRUE(player_.start(line));
  }
  // The player's debug lines once it has ended.
  std::string finish()
  {
    EXPECT_EQ(player_.wait(20000), 0) << file("player-err.txt");
    return debug_text();
  }

  // Waits until the window is no longer viewable. The next dialog may get
  // the same id (and title): its own window counts as new once the old one
  // went.
  void gone(const Window& w)
  {
    auto until = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < until) {
      std::string info = x("xwininfo -id " + w.id).out;
      if (info.find("IsViewable") == std::string::npos || info.find("\"" + w.title + "\"") == std::string::npos) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  // The viewable top-level window of that title, focused.
  Window window(const std::string& title)
  {
    auto until = Clock::now() + std::chrono::seconds(20);
    do {
      std::istringstream tree(x("xwininfo -root -tree").out);
      for (std::string line; std::getline(tree, line);) {
        size_t quote = line.find(" \"" + title + "\": ");
        if (quote == std::string::npos) continue;
        Window w;
        w.title = title;
        std::istringstream head(line);
        head >> w.id;
        if (x("xwininfo -id " + w.id).out.find("IsViewable") == std::string::npos) continue;
        size_t geometry = line.find(')', quote);
        int rx = 0, ry = 0;
        if (std::sscanf(line.c_str() + geometry + 1, " %dx%d+%d+%d +%d+%d", &w.width, &w.height, &rx, &ry, &w.x,
                        &w.y) == 6) {
          x("xdotool windowfocus --sync " + w.id);
          return w;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (Clock::now() < until);
    ADD_FAILURE() << "no window " << title << "\n" << file("player-err.txt") << debug_text();
    return {};
  }
  void key(const std::string& keys) { x("xdotool key --delay 30 " + keys); }
  void type(const std::string& text) { x("xdotool type --delay 40 -- " + pm_test::quote(text)); }
  void click(const Window& w, int at_x, int at_y)
  {
    x("xdotool mousemove --window " + w.id + " " + std::to_string(at_x) + " " + std::to_string(at_y) + " click 1");
  }
  // GTK dialogs keep OK in their bottom right corner.
  void click_ok(const Window& w) { click(w, w.width - 47, w.height - 22); }

  // The buttons of SDL's box, left to right: the long runs of the border
  // colour along the row that has most of it (the buttons' top edges).
  std::vector<int> box_buttons(const Window& w)
  {
    fs::path shot = dir_ / "box.ppm";
    x("import -window " + w.id + " -depth 8 ppm:" + pm_test::quote(shot.string()));
    std::string data = file("box.ppm");
    int width = 0, height = 0, maxval = 0, used = 0;
    if (std::sscanf(data.c_str(), "P6 %d %d %d%n", &width, &height, &maxval, &used) != 3) return {};
    if (data.size() < static_cast<size_t>(used) + 1 + static_cast<size_t>(width) * height * 3) return {};
    const unsigned char* px = reinterpret_cast<const unsigned char*>(data.data()) + used + 1;
    auto is_border = [&](int col, int row) {
      const unsigned char* p = px + (static_cast<size_t>(row) * width + col) * 3;
      return p[0] == 140 && p[1] == 135 && p[2] == 129;
    };
    int best_row = 0, best = 0;
    for (int row = 0; row < height; row++) {
      int n = 0;
      for (int col = 0; col < width; col++) n += is_border(col, row);
      if (n > best) best = n, best_row = row;
    }
    std::vector<int> centres;
    for (int col = 0; col < width;) {
      int start = col;
      while (col < width && is_border(col, best_row)) col++;
      if (col - start >= 10) centres.push_back((start + col) / 2);
      if (col == start) col++;
    }
    box_row_ = best_row + 8;
    return centres;
  }

  Child server_, player_;
  std::string display_;
  int box_row_ = 0;
};

// The four standard sets in SDL's box: Enter takes the first button, Escape
// Cancel, No or OK; the buttons answer what their set says.
TEST_F(RequesterDesktop, StandardSetsInTheMessageBox)
{
  start("DebugPrint(SystemRequest('S1', 'one', 'OK'))\n"
        "DebugPrint(SystemRequest('S2', 'two', 'OK|Cancel', 1))\n"
        "DebugPrint(SystemRequest('S3', 'three', 'ok|cancel'))\n"
        "DebugPrint(SystemRequest('S4', 'four', 'Yes|No', 3))\n"
        "DebugPrint(SystemRequest('S5', 'five', 'Yes|No'))\n"
        "DebugPrint(SystemRequest('S6', 'six', 'Yes|No|Cancel', 2))\n"
        "DebugPrint(SystemRequest('S7', 'seven', 'YES|NO|CANCEL'))\n");
  window("S1");
  key("Return");
  window("S2");
  key("Return");
  window("S3");
  key("Escape");
  window("S4");
  key("Escape");
  Window w = window("S5");
  std::vector<int> b = box_buttons(w);
  ASSERT_EQ(b.size(), 2u);
  click(w, b[0], box_row_);
  w = window("S6");
  b = box_buttons(w);
  ASSERT_EQ(b.size(), 3u);
  click(w, b[1], box_row_);
  window("S7");
  key("Escape");
  EXPECT_EQ(finish(), "0\n1\n0\n0\n1\n2\n0\n");
  EXPECT_EQ(file("player-err.txt"), "");
}

// Custom labels: positions from 1, the rightmost (and Enter and Escape) 0.
TEST_F(RequesterDesktop, CustomButtonsInTheMessageBox)
{
  start("for i = 1, 5 do DebugPrint(SystemRequest('C' .. i, 'Gr\\xc3\\xbc\\xc3\\x9fe \\xe2\\x82\\xac\\nline two', "
        "'First|Second|Third')) end\n");
  for (int i = 0; i < 3; i++) {
    Window w = window("C" + std::to_string(i + 1));
    std::vector<int> b = box_buttons(w);
    ASSERT_EQ(b.size(), 3u);
    click(w, b[static_cast<size_t>(i)], box_row_);
    gone(w);
  }
  window("C4");
  key("Return");
  window("C5");
  key("Escape");
  EXPECT_EQ(finish(), "1\n2\n0\n0\n0\n");
}

// More labels than SDL's box takes: yad's list of them.
TEST_F(RequesterDesktop, NineLabelsBecomeAList)
{
  start("DebugPrint(SystemRequest('Nine', 'Pick', '1|2|3|4|5|6|7|8|9'))\n"
        "DebugPrint(SystemRequest('Nine', 'Pick', '1|2|3|4|5|6|7|8|9'))\n"
        "DebugPrint(SystemRequest('Nine', 'Pick', '1|2|3|4|5|6|7|8|9'))\n");
  Window w = window("Nine");
  key("Home Down Down Down Return");
  gone(w);
  w = window("Nine");
  key("End Return");
  gone(w);
  window("Nine");
  key("Escape");
  EXPECT_EQ(finish(), "4\n0\n0\n");
}

TEST_F(RequesterDesktop, TextInBothTextModes)
{
  start("DebugPrint(StringRequest('Gr\\xc3\\xbc\\xc3\\x9fe \\xe2\\x82\\xac', 'Gr\\xc3\\xbc\\xc3\\x9fe', "
        "'Gr\\xc3\\xbc\\xc3\\x9fe'))\n");
  window("Gr\xc3\xbc\xc3\x9f" "e \xe2\x82\xac");
  key("End");
  type(" \xe2\x82\xac");
  key("Return");
  EXPECT_EQ(finish(), "Gr\xc3\xbc\xc3\x9f" "e \xe2\x82\xac 1\n");
  // ISO 8859-1: the euro sign has no place there, the requester asks again
  // with the text as it was typed.
  start("local s, ok = StringRequest('Gr\\xfc\\xdfe', 'Gr\\xfc\\xdfe', 'Gr\\xfc\\xdfe')\n"
        "DebugPrint(s == 'Gr\\xfc\\xdfe \\xfc!', ok)\n",
        "-ENCODING iso8859_1");
  Window w = window("Gr\xc3\xbc\xc3\x9f" "e");
  key("End");
  type(" \xe2\x82\xac");
  key("Return");
  gone(w);
  window("Gr\xc3\xbc\xc3\x9f" "e");
  key("End BackSpace");
  type("\xc3\xbc!");
  key("Return");
  EXPECT_EQ(finish(), "1 1\n");
}

TEST_F(RequesterDesktop, PasswordsAndNumbers)
{
  start("DebugPrint(StringRequest('Pw', 'Password:', '', 0, 0, 1))\n"
        "DebugPrint(StringRequest('Num', 'A number:', '', 3))\n");
  window("Pw");
  type("s3cret word");
  key("Return");
  Window w = window("Num");
  type("1.2.3");
  key("Return");
  gone(w);
  window("Num");
  type("-7.5");
  key("Return");
  EXPECT_EQ(finish(), "s3cret word 1\n-7.5 1\n");
}

TEST_F(RequesterDesktop, FilesAndFoldersWithBlanks)
{
  fs::create_directories(dir_ / "sub dir");
  put("sub dir/a b.txt", "x");
  put("sub dir/c.png", "x");
  std::string sub = (dir_ / "sub dir").string();
  start("DebugPrint(FileRequest('Open', 'txt', 0, '" + sub + "'))\n"
        "DebugPrint(FileRequest('Save', '', 2, '" + sub + "', 'new name.txt'))\n"
        "DebugPrint(PathRequest('Folder', 0, '" + sub + "'))\n");
  Window w = window("Open");
  key("ctrl+l");
  type("a b.txt");
  click_ok(w);
  w = window("Save");
  click_ok(w);
  w = window("Folder");
  click_ok(w);
  EXPECT_EQ(finish(), sub + "/a b.txt\n" + sub + "/new name.txt\n" + sub + "\n");
}

TEST_F(RequesterDesktop, ColourAndFont)
{
  start("DebugPrint(ColorRequest('Colour', 0x12AB34))\n"
        "local f = FontRequest('Font', 'DejaVu Sans Bold Oblique', 17)\n"
        "DebugPrint(f.family, f.size, f.weight, f.slant, f.bold, f.italic)\n");
  Window w = window("Colour");
  click(w, 360, 187);  // the colour's name
  key("ctrl+a");
  type("#C80A0B");
  key("Tab");
  click_ok(w);
  w = window("Font");
  click_ok(w);
  EXPECT_EQ(finish(), "13109771\nDejaVu Sans 17 200 100 1 1\n");
}

}  // namespace
