// The requesters on a real X server (Xvfb, no window manager): SDL's message
// box and the yad dialogs, driven with xdotool the way a user would, the
// answers read from what the applet prints to its debug device.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/message_box.h"
#include "support/window_session.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

struct Window {
  std::string id, title;
  int width = 0, height = 0;
};

class RequesterDesktop : public pm_test::WindowTest {
 protected:
  void SetUp() override
  {
    WindowTest::SetUp();
    for (const char* tool : {"yad", "xdotool", "xwininfo", "xprop", "import"})
      if (!pm_test::tool_exists(tool)) GTEST_SKIP() << tool << " is not installed";
  }

  // An X command that reads and writes UTF-8 (titles, typed text).
  pm_test::RunResult xu(const std::string& command) { return x("LC_ALL=C.UTF-8 " + command); }

  // The applet's debug lines once the player has ended by itself.
  std::string finish()
  {
    if (!missed_.empty()) {
      stop_player(0);
      return "no window " + missed_;
    }
    EXPECT_EQ(wait_player(20000), 0) << pm_test::slurp(dir_ / "player-err.txt");
    return debug_text();
  }

  // The viewable top-level window of that title, focused (xdotool cannot
  // find SDL's box by name: the tree can).
  Window window(const std::string& title)
  {
    if (!missed_.empty()) return {};
    auto until = Clock::now() + std::chrono::seconds(20);
    do {
      std::istringstream tree(xu("xwininfo -root -tree").out);
      for (std::string line; std::getline(tree, line);) {
        size_t quote = line.find(" \"" + title + "\": ");
        if (quote == std::string::npos) continue;
        Window w;
        w.title = title;
        std::istringstream head(line);
        head >> w.id;
        if (x("xwininfo -id " + w.id).out.find("IsViewable") == std::string::npos) continue;
        if (std::sscanf(line.c_str() + line.find(')', quote) + 1, " %dx%d", &w.width, &w.height) == 2) {
          // The pointer left where the last click was could raise a
          // tooltip over this dialog's buttons while it settles.
          x("xdotool mousemove 0 0");
          settle(w);
          x("xdotool windowfocus --sync " + w.id);
          return w;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (Clock::now() < until);
    // Inside a run the miss ends that attempt (the rest of it types into
    // nothing); the tree is kept for the report should every attempt miss.
    tree_ = xu("xwininfo -root -tree").out;
    if (in_run_) missed_ = title;
    else ADD_FAILURE() << "no window " << title << "\n" << tree_;
    return {};
  }
  // A dialog is viewable before its toolkit takes keys: keys typed then are
  // lost on a loaded machine. Once two grabs of it in a row agree, it has
  // drawn itself and reads its input.
  void settle(const Window& w)
  {
    fs::path shot = dir_ / "settle.ppm";
    std::string last;
    auto until = Clock::now() + std::chrono::seconds(5);
    while (Clock::now() < until) {
      fs::remove(shot);
      x("import -window " + w.id + " -depth 8 ppm:" + pm_test::quote(shot.string()));
      std::string now = pm_test::slurp(shot);
      if (!now.empty() && now == last) return;
      last = now;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  // Drives one run of the player through its dialogs. Synthetic keys can
  // still go astray when the machine is loaded, so a run whose answers are
  // not the expected ones is tried again, twice at most.
  void expect_run(const std::string& expected, const std::function<std::string()>& run)
  {
    std::string got;
    in_run_ = true;
    for (int attempt = 0; attempt < 3; attempt++) {
      missed_.clear();
      got = run();
      if (got == expected) break;
      // What a failed run left open (a dialog of a killed player) must not
      // stand in for the next run's.
      x("xdotool search --onlyvisible --name . windowkill %@");
    }
    in_run_ = false;
    EXPECT_EQ(got, expected) << (missed_.empty() ? "" : "the windows then:\n" + tree_);
    missed_.clear();
  }
  // Waits until the window is no longer viewable. The next dialog may get
  // the same id (and title): its own window counts as new once the old one
  // went.
  void gone(const Window& w)
  {
    auto until = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < until) {
      std::string info = xu("xwininfo -id " + w.id).out;
      if (info.find("IsViewable") == std::string::npos || info.find("\"" + w.title + "\"") == std::string::npos) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  void key(const std::string& keys)
  {
    if (missed_.empty()) x("xdotool key --delay 30 " + keys);
  }
  void type(const std::string& text)
  {
    if (missed_.empty()) xu("xdotool type --delay 40 -- " + pm_test::quote(text));
  }
  void click(const Window& w, int at_x, int at_y)
  {
    if (missed_.empty()) x("xdotool mousemove --window " + w.id + " " + std::to_string(at_x) + " " + std::to_string(at_y) + " click 1");
  }
  // GTK dialogs keep OK in their bottom right corner. What was typed last
  // may still open a completion popup, which would take the click for
  // itself: the dialog settles first.
  void click_ok(const Window& w)
  {
    if (!missed_.empty()) return;
    settle(w);
    click(w, w.width - 47, w.height - 22);
  }

  // The buttons of SDL's box, left to right.
  std::vector<int> box_buttons(const Window& w)
  {
    fs::path shot = dir_ / "box.ppm";
    fs::remove(shot);
    x("import -window " + w.id + " -depth 8 ppm:" + pm_test::quote(shot.string()));
    return pm_test::message_box_buttons(pm_test::read_ppm(shot), &box_row_);
  }

  int box_row_ = 0;
  bool in_run_ = false;
  std::string missed_;  // the title of the window this attempt did not find
  std::string tree_;    // the window tree when it was missed
};

// The four standard sets in SDL's box: Enter takes the first button, Escape
// Cancel, No or OK; the buttons answer what their set says.
TEST_F(RequesterDesktop, StandardSetsInTheMessageBox)
{
  PM_NEED_X();
  expect_run("0\n1\n0\n0\n1\n2\n0\n", [&] {
    start_player("DebugPrint(SystemRequest('S1', 'one', 'OK'))\n"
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
    if (b.size() != 2u) return "buttons found: " + std::to_string(b.size());
    click(w, b[0], box_row_);
    w = window("S6");
    b = box_buttons(w);
    if (b.size() != 3u) return "buttons found: " + std::to_string(b.size());
    click(w, b[1], box_row_);
    window("S7");
    key("Escape");
    return finish();
  });
  EXPECT_EQ(pm_test::slurp(dir_ / "player-err.txt"), "");
}

// With a display window open, the box is its transient.
TEST_F(RequesterDesktop, TheBoxBelongsToTheDisplaysWindow)
{
  PM_NEED_X();
  start_player("TestOpenWindow(1, {title = 'display', x = 10, y = 10, width = 120, height = 80})\n"
               "DebugPrint(SystemRequest('Owned', 'body', 'OK'))\n");
  std::string display = window_id("display");
  ASSERT_NE(display, "");
  Window box = window("Owned");
  std::string hint = x("xprop -id " + box.id + " WM_TRANSIENT_FOR").out;
  key("Return");
  EXPECT_EQ(finish(), "0\n");
  char id[32];
  std::snprintf(id, sizeof id, "0x%lx", std::stoul(display));
  EXPECT_NE(hint.find(std::string("window id # ") + id), std::string::npos) << hint << " " << id;
}

// Custom labels: positions from 1, the rightmost (and Enter and Escape) 0.
TEST_F(RequesterDesktop, CustomButtonsInTheMessageBox)
{
  PM_NEED_X();
  expect_run("1\n2\n0\n0\n0\n", [&] {
    start_player("for i = 1, 5 do DebugPrint(SystemRequest('C' .. i, 'Gr\\xc3\\xbc\\xc3\\x9fe \\xe2\\x82\\xac\\nline two', "
          "'First|Second|Third')) end\n");
    for (int i = 0; i < 3; i++) {
      Window w = window("C" + std::to_string(i + 1));
      std::vector<int> b = box_buttons(w);
      if (b.size() != 3u) return "buttons found: " + std::to_string(b.size());
      click(w, b[static_cast<size_t>(i)], box_row_);
      gone(w);
    }
    window("C4");
    key("Return");
    window("C5");
    key("Escape");
    return finish();
  });
}

// More labels than SDL's box takes: yad's list of them.
TEST_F(RequesterDesktop, NineLabelsBecomeAList)
{
  PM_NEED_X();
  expect_run("4\n0\n0\n", [&] {
    start_player("DebugPrint(SystemRequest('Nine', 'Pick', '1|2|3|4|5|6|7|8|9'))\n"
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
    return finish();
  });
}

TEST_F(RequesterDesktop, TextInBothTextModes)
{
  PM_NEED_X();
  expect_run("Gr\xc3\xbc\xc3\x9f" "e \xe2\x82\xac 1\n", [&] {
    start_player("DebugPrint(StringRequest('Gr\\xc3\\xbc\\xc3\\x9fe \\xe2\\x82\\xac', 'Gr\\xc3\\xbc\\xc3\\x9fe', "
          "'Gr\\xc3\\xbc\\xc3\\x9fe'))\n");
    window("Gr\xc3\xbc\xc3\x9f" "e \xe2\x82\xac");
    key("End");
    type(" \xe2\x82\xac");
    key("Return");
    return finish();
  });
  // ISO 8859-1: the euro sign has no place there, the requester asks again
  // with the text as it was typed.
  expect_run("1 1\n", [&] {
    start_player("local s, ok = StringRequest('Gr\\xfc\\xdfe', 'Gr\\xfc\\xdfe', 'Gr\\xfc\\xdfe')\n"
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
    return finish();
  });
}

TEST_F(RequesterDesktop, PasswordsAndNumbers)
{
  PM_NEED_X();
  expect_run("s3cret word 1\n-7.5 1\n", [&] {
    start_player("DebugPrint(StringRequest('Pw', 'Password:', '', 0, 0, 1))\n"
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
    return finish();
  });
}

TEST_F(RequesterDesktop, FilesAndFoldersWithBlanks)
{
  PM_NEED_X();
  // One folder down: the folder dialog shows the chosen folder's parent,
  // and the test's own folder changes with every command the test runs
  // (a dialog that sees its list change can lose its selection).
  const fs::path folder = dir_ / "tree" / "sub dir";
  fs::create_directories(folder);
  pm_test::spit(folder / "a b.txt", "x");
  pm_test::spit(folder / "c.png", "x");
  std::string sub = folder.string();
  expect_run(sub + "/a b.txt\n" + sub + "/new name.txt\n" + sub + "\n", [&] {
    start_player("DebugPrint(FileRequest('Open', 'txt', 0, '" + sub + "'))\n"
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
    return finish();
  });
}

TEST_F(RequesterDesktop, ColourAndFont)
{
  PM_NEED_X();
  expect_run("13109771\nDejaVu Sans 17 200 100 1 1\n", [&] {
    start_player("DebugPrint(ColorRequest('Colour', 0x12AB34))\n"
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
    return finish();
  });
}

// A failing applet, run outside CI and without a debug device: the report
// is SDL's box titled "PantomimePlayer", and closing it ends the run with 1.
TEST_F(RequesterDesktop, TheErrorReportIsABox)
{
  PM_NEED_X();
  std::string applet = compile_tl("DebugPrint('before')\nOpenFile(1, '')\n");
  expect_run("box shown 1", [&] {
    std::string line = "cd " + pm_test::quote(dir_.string()) + " && exec env LC_ALL=C ASAN_OPTIONS=exitcode=99 " + env_ +
                       "CI= " + pm_test::quote(pm_test::player_path()) + " -QUIET " + applet + " 2>" +
                       pm_test::quote((dir_ / "player-err.txt").string());
    if (!player_.start(line)) return std::string("no start");
    Window w = window("PantomimePlayer");
    if (!missed_.empty()) {
      stop_player(0);
      return "no window " + missed_;
    }
    key("Return");
    return "box shown " + std::to_string(wait_player(20000));
  });
  EXPECT_EQ(pm_test::slurp(dir_ / "player-err.txt"), "");
}

}  // namespace
