// The menu strip of the real player on Xvfb (a white root, no window
// manager): the window holds the strip above the display, whose rows equal
// the display's snapshot; the titles are found in the screenshot and
// clicked; the pop-ups, the keys in them, the shortcuts, the toggle and a
// greyed item; F10. What the applet's handlers print tells what reached it.
#include <filesystem>
#include <sstream>

#include "support/window_session.h"

namespace fs = std::filesystem;

namespace {

using pm_test::Picture;
using pm_test::quote;

constexpr uint32_t kBackground = 0xF0F0F0;

// Display 2 at (0, 0) with the menu, showing a gradient picture; display 3
// has none. The handlers print each menu event (with the toggle's state),
// clicks, keys and a loss of the activation.
const char* const kApplet =
    "CreateMenu(1, {{'File', {{'Open', id = 'open'}, {''}, {'Quit', id = 'quit', hotkey = 'q'}}},\n"
    "  {'Edit', {{'Toggle', id = 'tog', flags = 1}, {'Greyed', id = 'grey', flags = 4}}}})\n"
    "CreateDisplay(2, {menu = 1, x = 0, y = 0, width = 640, height = 480, title = 'menu'})\n"
    "CreateDisplay(3, {x = 700, y = 0, width = 100, height = 100, title = 'plain'})\n"
    "OpenDisplay(3, 1)\n"
    "OpenDisplay(2)\n"
    "CloseDisplay(1)\n"
    "ActivateDisplay(2)\n"
    "LoadBrush(1, 'picture.png')\n"
    "DisplayBrush(1, 0, 0)\n"
    "SaveSnapshot('snap.bmp', GetConstant('#SNAPDISPLAY'))\n"
    "local D, Y = GetConstant('#DISPLAY'), GetConstant('#ATTRYPOS')\n"
    "DebugPrint('ypos', GetAttribute(D, 2, Y), GetAttribute(D, 3, Y))\n"
    "InstallEventHandler({OnMenuSelect = function(m)\n"
    "    if m.item == 'tog' then DebugPrint('menu', m.item, m.selected, IsMenuItemSelected(2, 'tog'))\n"
    "    else DebugPrint('menu', m.item, m.selected) end end,\n"
    "  OnMouseDown = function(m) DebugPrint('mouse down') end,\n"
    "  InactiveWindow = function(m) DebugPrint('inactive') end,\n"
    "  OnKeyDown = function(m) DebugPrint('key', m.key) end})\n";

struct Popup {
  std::string id;
  int x = 0, y = 0, width = 0, height = 0;
};

class MenuStripOnXvfb : public pm_test::WindowTest {
 protected:
  void SetUp() override
  {
    WindowTest::SetUp();
    for (const char* tool : {"xdotool", "xwininfo", "import", "convert"})
      if (!pm_test::tool_exists(tool)) GTEST_SKIP() << tool << " is not installed";
  }
  void start()
  {
    ASSERT_EQ(run("convert -size 640x480 gradient:'#ff0000-#0000ff' picture.png").status, 0);
    start_player(prelude() + kApplet + "DebugPrint('ready')\n" + wait_loop(), "", pm_test::player_path());
    ASSERT_TRUE(wait_for("^ready$")) << debug_text();
    std::istringstream line(lines("^ypos ").at(0));
    std::string word;
    line >> word >> strip_ >> plain_ypos_;
    window_ = window_id("menu");
  }
  // The unnamed windows of the player: its pop-ups.
  std::vector<Popup> popups()
  {
    std::vector<Popup> out;
    std::istringstream tree(x("xwininfo -root -tree").out);
    for (std::string row; std::getline(tree, row);) {
      if (row.find("(has no name): (\"pantomime\"") == std::string::npos) continue;
      Popup p;
      std::istringstream head(row);
      head >> p.id;
      if (std::sscanf(row.c_str() + row.find(')', row.find("pantomime")) + 1, " %dx%d+%d+%d", &p.width, &p.height,
                      &p.x, &p.y) == 4)
        out.push_back(p);
    }
    return out;
  }
  // Waits for that many pop-ups.
  std::vector<Popup> wait_popups(size_t count)
  {
    std::vector<Popup> p;
    for (int i = 0; i < 250; i++) {
      p = popups();
      if (p.size() == count) return p;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ADD_FAILURE() << "pop-ups: " << p.size() << ", not " << count;
    return p;
  }
  void xdo(const std::string& args)
  {
    pm_test::RunResult r = x("xdotool " + args);
    EXPECT_EQ(r.status, 0) << args << ": " << r.err;
  }
  // A click at (x, y) of the screen. xdotool's --sync waits for a motion,
  // which a move to where the pointer is never makes.
  void click(int x0, int y0)
  {
    if (x0 != pointer_x_ || y0 != pointer_y_) xdo("mousemove --sync " + std::to_string(x0) + " " + std::to_string(y0));
    pointer_x_ = x0, pointer_y_ = y0;
    xdo("click 1");
  }
  // The titles' labels in the screenshot of the strip: the runs of columns
  // holding a dark pixel, closer than 6 columns joined.
  std::vector<std::pair<int, int>> labels(const Picture& p)
  {
    std::vector<std::pair<int, int>> runs;
    for (int x0 = 0; x0 < 640; x0++) {
      bool dark = false;
      for (int y = 0; y < strip_; y++) dark = dark || (p.at(x0, y) & 0xFF) < 0x80;
      if (!dark) continue;
      if (!runs.empty() && x0 - runs.back().second < 6) runs.back().second = x0;
      else runs.push_back({x0, x0});
    }
    return runs;
  }
  // A round trip: the key z reaches the applet after all before it.
  void settle()
  {
    size_t before = lines("^key z$").size();
    xdo("key z");
    for (int i = 0; i < 500 && lines("^key z$").size() == before; i++)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_GT(lines("^key z$").size(), before);
  }

  int strip_ = 0, plain_ypos_ = -1;
  int pointer_x_ = -1, pointer_y_ = -1;
  std::string window_;
};

TEST_F(MenuStripOnXvfb, TheStripStandsAboveTheDisplay)
{
  PM_NEED_X_WHITE_ROOT();
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_GT(strip_, 6);
  EXPECT_EQ(plain_ypos_, 0);
  Geometry g = geometry(window_);
  EXPECT_EQ(g.x, 0);
  EXPECT_EQ(g.y, 0);
  EXPECT_EQ(g.width, 640);
  EXPECT_EQ(g.height, 480 + strip_);
  Geometry plain = geometry(window_id("plain"));
  EXPECT_EQ(plain.height, 100);
  // The display's rows equal its snapshot, as ImageMagick reads both.
  Picture shown = root_picture();
  ASSERT_EQ(run("convert snap.bmp -depth 8 snap.ppm").status, 0);
  Picture snap = pm_test::read_ppm(dir_ / "snap.ppm");
  ASSERT_EQ(snap.width, 640);
  ASSERT_EQ(snap.height, 480);
  int wrong = 0;
  for (int y = 0; y < 480; y++)
    for (int x0 = 0; x0 < 640; x0++) wrong += shown.at(x0, y + strip_) != snap.at(x0, y);
  EXPECT_EQ(wrong, 0);
  EXPECT_NE(snap.at(0, 0), snap.at(0, 479));  // the gradient is there
  // Above: the strip's grey, but for the two labels, the first 8 pixels in.
  std::vector<std::pair<int, int>> runs = labels(shown);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_GE(runs[0].first, 8);
  EXPECT_LE(runs[0].first, 10);
  EXPECT_GE(runs[1].first - runs[0].second, 16);
  int stray = 0;
  for (int y = 0; y < strip_; y++)
    for (int x0 = 0; x0 < 640; x0++) {
      // The labels' outer columns are lighter, their edges smoothed.
      bool in_label = (x0 >= runs[0].first - 2 && x0 <= runs[0].second + 2) ||
                      (x0 >= runs[1].first - 2 && x0 <= runs[1].second + 2);
      if (shown.at(x0, y) != kBackground && !in_label) stray++;
    }
  EXPECT_EQ(stray, 0);
  EXPECT_EQ(stop_player(), 0);
}

TEST_F(MenuStripOnXvfb, TitlesOpenMenusTheKeysAndThePointerChooseFrom)
{
  PM_NEED_X_WHITE_ROOT();
  ASSERT_NO_FATAL_FAILURE(start());
  Picture shown = root_picture();
  std::vector<std::pair<int, int>> runs = labels(shown);
  ASSERT_EQ(runs.size(), 2u);
  const int file_x = (runs[0].first + runs[0].second) / 2, edit_x = (runs[1].first + runs[1].second) / 2;
  const int title_y = strip_ / 2;

  // A click on File opens its menu below it; Down and Return choose Open.
  click(file_x, title_y);
  std::vector<Popup> p = wait_popups(1);
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0].x, 0);
  EXPECT_EQ(p[0].y, strip_);
  EXPECT_NE(x("xwininfo -id " + p[0].id).out.find("Override Redirect State: yes"), std::string::npos);
  xdo("key --delay 30 Down Return");
  ASSERT_TRUE(wait_for("^menu open 0$")) << debug_text();
  wait_popups(0);

  // The shortcut; the toggle twice, by keys and by the pointer.
  xdo("key ctrl+q");
  ASSERT_TRUE(wait_for("^menu quit 0$"));
  click(edit_x, title_y);
  p = wait_popups(1);
  ASSERT_EQ(p.size(), 1u);
  EXPECT_GT(p[0].x, runs[0].second);
  EXPECT_LT(p[0].x, runs[1].first);
  xdo("key --delay 30 Down Return");
  ASSERT_TRUE(wait_for("^menu tog 1 1$")) << debug_text();
  wait_popups(0);
  click(edit_x, title_y);
  p = wait_popups(1);
  ASSERT_EQ(p.size(), 1u);
  // The first row, half a strip's height below the frame.
  click(p[0].x + 30, p[0].y + 1 + strip_ / 2);
  ASSERT_TRUE(wait_for("^menu tog 0 0$")) << debug_text();
  wait_popups(0);

  // The greyed item gives nothing, by keys or by the pointer; Escape closes.
  click(edit_x, title_y);
  p = wait_popups(1);
  ASSERT_EQ(p.size(), 1u);
  xdo("key --delay 30 Down Down Return");
  click(p[0].x + 30, p[0].y + 1 + strip_ * 3 / 2);
  EXPECT_EQ(popups().size(), 1u);
  xdo("key Escape");
  wait_popups(0);
  settle();
  EXPECT_TRUE(lines("^menu grey").empty());

  // F10 opens the first title.
  xdo("key F10");
  wait_popups(1);
  xdo("key --delay 30 Down Return");
  ASSERT_TRUE(wait_for("^menu open 0$"));
  EXPECT_EQ(lines("^menu open 0$").size(), 2u);

  // None of it was a click or a key of the display's, nor did the pop-ups
  // take the display's activation; a click on the display is a click.
  EXPECT_TRUE(lines("^mouse down$").empty());
  EXPECT_TRUE(lines("^inactive$").empty());
  EXPECT_EQ(lines("^key ").size(), 1u);  // the round trip's z
  click(300, 300);
  ASSERT_TRUE(wait_for("^mouse down$"));
  EXPECT_EQ(stop_player(), 0);
}

}  // namespace
