// Displays of the real player on a real X server (Xvfb with a white root and
// no window manager, so a window sits exactly where the player puts it) and
// on the headless back end (SDL's dummy driver): where windows open, what
// they show against the white around them, titles, moving, raising,
// closing and reopening, the monitors, and the errors of the display
// commands, which both back ends report alike.
#include <functional>

#include "support/window_session.h"

namespace {

using pm_test::Picture;
using pm_test::quote;
using pm_test::slurp;
using pm_test::spit;

constexpr uint32_t kWhite = 0xFFFFFF;

// An applet that prints what it was asked and then waits for the test.
std::string waiting_applet(const std::string& lines)
{
  return pm_test::WindowTest::prelude() + lines + "DebugPrint('ready')\n" + pm_test::WindowTest::wait_loop();
}

// Compiles source into an applet whose icon block holds the given entries
// ("WxH[:FLAGS]=FILE" each), the pictures made by ImageMagick beforehand.
std::string applet_with_icons(const std::filesystem::path& dir, const std::string& source,
                              const std::vector<std::string>& icons)
{
  pm_test::spit(dir / "icons.tl", source);
  pm_test::RunResult c = pm_test::run_in(dir, quote(pm_test::pmtlc_path()) + " --chunk -o icons.pmc icons.tl");
  EXPECT_EQ(c.status, 0) << c.err;
  std::string line = quote(pm_test::binary_dir() + "/tools/pmapplet") + " --version 7.1 --encoding utf8";
  for (const std::string& icon : icons) line += " --icon " + quote(icon);
  pm_test::RunResult a = pm_test::run_in(dir, line + " icons.pmc -o icons.pma");
  EXPECT_EQ(a.status, 0) << a.err;
  return "icons.pma";
}

class DisplayWindows : public pm_test::WindowTest {
 protected:
  // Runs the real player on the applet lines and waits for its "ready".
  void show(const std::string& lines)
  {
    start_player(waiting_applet(lines), "", pm_test::player_path());
    ASSERT_TRUE(wait_for("^ready$")) << debug_text();
  }
  // The one mapped window of that title.
  std::string only_window(const std::string& title)
  {
    std::string id = window_id(title);
    EXPECT_EQ(windows_named(title).size(), 1u) << title;
    return id;
  }
  void expect_geometry(const std::string& id, int x, int y, int w, int h)
  {
    Geometry g = geometry(id);
    ASSERT_TRUE(g.found) << id;
    EXPECT_EQ(g.x, x);
    EXPECT_EQ(g.y, y);
    EXPECT_EQ(g.width, w);
    EXPECT_EQ(g.height, h);
  }
  // Every pixel of the rectangle is colour, every pixel of the ring just
  // around it (where it is on the screen) white.
  static void expect_rect(const Picture& p, int x0, int y0, int w, int h, uint32_t colour)
  {
    ASSERT_EQ(p.width, 1280);
    int wrong = 0;
    for (int y = y0 - 1; y <= y0 + h; y++) {
      for (int x = x0 - 1; x <= x0 + w; x++) {
        if (x < 0 || y < 0 || x >= p.width || y >= p.height) continue;
        const bool inside = x >= x0 && x < x0 + w && y >= y0 && y < y0 + h;
        const uint32_t want = inside ? colour : kWhite;
        if (p.at(x, y) != want && wrong++ < 5)
          ADD_FAILURE() << "at " << x << "," << y << ": " << std::hex << p.at(x, y) << " want " << want;
      }
    }
    EXPECT_EQ(wrong, 0) << "rectangle " << x0 << "," << y0 << " " << w << "x" << h;
  }
};

TEST_F(DisplayWindows, WithoutDisplayCodeOneBlackWindowIsCentred)
{
  PM_NEED_X_WHITE_ROOT();
  show("");
  std::string id = only_window("Pantomime");
  expect_geometry(id, 320, 272, 640, 480);
  expect_rect(root_picture(), 320, 272, 640, 480, 0x000000);
  EXPECT_EQ(interrupt_player(), 0) << slurp(dir_ / "player-err.txt");
}

TEST_F(DisplayWindows, DisplaysApartShowTheirColoursExactly)
{
  PM_NEED_X_WHITE_ROOT();
  show("CreateDisplay(2, {x = 10, y = 20, width = 320, height = 200, color = 0x336699, title = 'blue'})\n"
       "CreateDisplay(3, {x = 1100, y = 100, width = 1, height = 1, color = 0xFF0000, title = 'red'})\n"
       "CreateDisplay(4, {x = 0, y = 900, width = 641, height = 3, color = 0x00FF00, title = 'green'})\n"
       "OpenDisplay(2) OpenDisplay(3) OpenDisplay(4)\n");
  expect_geometry(only_window("blue"), 10, 20, 320, 200);
  expect_geometry(only_window("red"), 1100, 100, 1, 1);
  expect_geometry(only_window("green"), 0, 900, 641, 3);
  Picture p = root_picture();
  expect_rect(p, 320, 272, 640, 480, 0x000000);
  expect_rect(p, 10, 20, 320, 200, 0x336699);
  expect_rect(p, 1100, 100, 1, 1, 0xFF0000);
  expect_rect(p, 0, 900, 641, 3, 0x00FF00);
  EXPECT_EQ(interrupt_player(), 0);
}

TEST_F(DisplayWindows, MoveDisplayResolvesSpecialPositionsOnTheMonitor)
{
  PM_NEED_X_WHITE_ROOT();
  show("MoveDisplay(GetConstant('#CENTER'), GetConstant('#TOP'))\n");
  std::string id = only_window("Pantomime");
  eventually([&] { return geometry(id).y == 0; });
  expect_geometry(id, 320, 0, 640, 480);
  expect_rect(root_picture(), 320, 0, 640, 480, 0x000000);
  EXPECT_EQ(interrupt_player(), 0);
}

TEST_F(DisplayWindows, ActivateDisplayRaisesTheLowerOfTwoWindows)
{
  PM_NEED_X_WHITE_ROOT();
  // Display 2 opens later, over display 1's top left corner.
  show("CreateDisplay(2, {x = 300, y = 250, width = 100, height = 100, color = 0xFFFF00, title = 'over'})\n"
       "OpenDisplay(2)\n"
       "SetInterval(9003, function() if Exists('raise') then ActivateDisplay(1) DebugPrint('raised') "
       "ClearInterval(9003) end end, 20)\n");
  only_window("over");
  Picture before = root_picture();
  EXPECT_EQ(before.at(350, 300), 0xFFFF00u);
  spit(dir_ / "raise", "");
  ASSERT_TRUE(wait_for("^raised$"));
  EXPECT_TRUE(eventually([&] { return root_picture().at(350, 300) == 0; })) << "display 1 is not in front";
  EXPECT_EQ(root_picture().at(310, 260), 0xFFFF00u);  // outside display 1, display 2 still shows
  EXPECT_EQ(interrupt_player(), 0);
}

TEST_F(DisplayWindows, CloseDisplayAndOpenDisplayRestoreWindowAndPicture)
{
  PM_NEED_X_WHITE_ROOT();
  show("CreateDisplay(2, {x = 40, y = 60, width = 120, height = 90, color = 0x804020, title = 'again'})\n"
       "OpenDisplay(2)\n"
       "SetInterval(9003, function()\n"
       "  if Exists('close') then DeleteFile('close') CloseDisplay(2) DebugPrint('closed') end\n"
       "  if Exists('open') then DeleteFile('open') OpenDisplay(2) DebugPrint('opened') end\n"
       "end, 20)\n");
  expect_geometry(only_window("again"), 40, 60, 120, 90);
  expect_rect(root_picture(), 40, 60, 120, 90, 0x804020);
  spit(dir_ / "close", "");
  ASSERT_TRUE(wait_for("^closed$"));
  EXPECT_TRUE(windows_named("again").empty());
  expect_rect(root_picture(), 40, 60, 120, 90, kWhite);
  spit(dir_ / "open", "");
  ASSERT_TRUE(wait_for("^opened$"));
  expect_geometry(only_window("again"), 40, 60, 120, 90);
  expect_rect(root_picture(), 40, 60, 120, 90, 0x804020);
  EXPECT_EQ(interrupt_player(), 0);
}

TEST_F(DisplayWindows, TitlesStayValidUtf8)
{
  PM_NEED_X_WHITE_ROOT();
  show("CreateDisplay(2, {x = 10, y = 10, width = 50, height = 50})\n"
       "SetTitle('Gr\\xC3\\xBC\\xC3\\x9Fe')\n"
       "SelectDisplay(2)\n"
       "SetTitle(RepeatStr('a', 254) .. '\\xC3\\xA9x')\n"
       "OpenDisplay(2)\n");
  // xdotool matches titles in the C locale: the ASCII part finds the window.
  std::string id = window_id("Gr.*");
  EXPECT_EQ(window_title(id), "Grüße");
  // 255 bytes would split the e-acute: the cut backs up to the a's.
  const std::string a254(254, 'a');
  EXPECT_EQ(window_title(only_window(a254)), a254);
  EXPECT_EQ(interrupt_player(), 0);
}

TEST_F(DisplayWindows, MonitorsAndModesOfTheScreen)
{
  PM_NEED_X_WHITE_ROOT();
  show("local m = GetMonitors()\n"
       "DebugPrint('monitors', ListItems(m), m[0].x, m[0].y, m[0].width, m[0].height)\n"
       "local modes = GetDisplayModes(1)\n"
       "for i = 0, ListItems(modes) - 1 do DebugPrint('mode', modes[i].width, modes[i].height) end\n");
  EXPECT_EQ(lines("^monitors").size(), 1u);
  EXPECT_TRUE(wait_for("^monitors 1 0 0 1280 1024$")) << debug_text();
  EXPECT_TRUE(wait_for("^mode 1280 1024$")) << debug_text();
  EXPECT_EQ(interrupt_player(), 0);
}

TEST_F(DisplayWindows, TheWindowShowsTheApplicationIcon)
{
  PM_NEED_X_WHITE_ROOT();
  ASSERT_EQ(x("convert -size 16x16 xc:'#102030' icon16.png").status, 0);
  ASSERT_EQ(x("convert -size 32x32 xc:'#405060' icon32.png").status, 0);
  std::string applet = applet_with_icons(dir_, waiting_applet(""), {"16x16=icon16.png", "32x32=icon32.png"});
  std::string line = "cd " + quote(dir_.string()) + " && exec env CI=1 LC_ALL=C " + env_ +
                     quote(pm_test::player_path()) + " " + device() + " -QUIET " + applet + " >player-out.txt 2>" +
                     quote((dir_ / "player-err.txt").string());
  ASSERT_TRUE(player_.start(line));
  ASSERT_TRUE(wait_for("^ready$")) << slurp(dir_ / "player-err.txt");
  // The largest icon that is no selected variant: 32 x 32, opaque.
  std::string out =
      x("xprop -id " + window_id("Pantomime") + " -notype -f _NET_WM_ICON 32x ' $0 $1 $2 $1025' _NET_WM_ICON").out;
  EXPECT_EQ(out, "_NET_WM_ICON 0x20 0x20 0xff405060 0xff405060");
  EXPECT_EQ(interrupt_player(), 0);
}

// ---- Errors, on both back ends --------------------------------------------------------

struct ErrorCase {
  const char* name;
  const char* lines;
  ErrorCode code;
  const char* text;  // the message, when it carries an argument
};

const ErrorCase kErrors[] = {
    {"free_current", "FreeDisplay(1)\n", ERR_FREEADISPLAY, nullptr},
    {"free_missing", "FreeDisplay(7)\n", ERR_FINDDISPLAY, "Could not find display 7!"},
    {"create_current", "CreateDisplay(1, {width = 100, height = 100})\n", ERR_FREEADISPLAY, nullptr},
    {"open_twice", "OpenDisplay(1)\n", ERR_WRONGUSAGE, nullptr},
    {"hide_closed", "CreateDisplay(2) SelectDisplay(2) HideDisplay()\n", ERR_WRONGUSAGE, nullptr},
    {"show_open", "ShowDisplay()\n", ERR_WRONGUSAGE, nullptr},
    {"close_closed", "CreateDisplay(2) CloseDisplay(2)\n", ERR_WRONGUSAGE, nullptr},
    {"width_zero", "CreateDisplay(2, {width = 0})\n", ERR_WRONGUSAGE, nullptr},
    {"scale_under_a_pixel", "CreateDisplay(2, {width = 64, scalemode = 1, scalewidth = '0.1%', scaleheight = 10})\n",
     ERR_WRONGUSAGE, nullptr},
    {"regions_65",
     "local r = {}\nfor i = 0, 64 do r[i] = {x = 0, y = 0, width = 1, height = 1} end\n"
     "CreateDisplay(2, {dragregion = r})\n",
     ERR_WRONGUSAGE, nullptr},
    {"region_width_zero", "CreateDisplay(2, {sizeregion = {{x = 0, y = 0, width = 0, height = 5}}})\n",
     ERR_WRONGUSAGE, nullptr},
    {"region_without_height", "CreateDisplay(2, {sizeregion = {{x = 0, y = 0, width = 5}}})\n", ERR_MISSINGPARAMTR,
     nullptr},
    {"monitor_2", "CreateDisplay(2, {monitor = 2})\n", ERR_MONITORRANGE, nullptr},
    {"monitor_0", "CreateDisplay(2, {monitor = 0})\n", ERR_MONITORRANGE, nullptr},
    {"open_on_monitor_2", "CreateDisplay(2) OpenDisplay(2, {monitor = 2})\n", ERR_MONITORRANGE, nullptr},
    {"modes_of_monitor_0", "GetDisplayModes(0)\n", ERR_MONITORRANGE, nullptr},
    {"modes_of_monitor_2", "GetDisplayModes(2)\n", ERR_MONITORRANGE, nullptr},
    {"activate_closed", "CreateDisplay(2) ActivateDisplay(2)\n", ERR_CLOSEDDISPLAY, nullptr},
    {"bgpic_missing", "CreateDisplay(2, {bgpic = 5})\n", ERR_FINDBGPIC, "Could not find BGPic 5!"},
    {"huge", "CreateDisplay(2, {width = 70000, height = 70000})\n", ERR_BITMAP, nullptr},
    // Raised while the options are read: the record made for them goes too.
    {"bad_percentage", "CreateDisplay(2, {width = 64, scalemode = 1, scalewidth = '-5%', scaleheight = 10})\n",
     0, "Invalid percentage format"},
    {"title_not_text", "CreateDisplay(2, {width = 64, title = {}})\n", 0, "String expected in table argument \"title\"!"},
    // A title the window system cannot take: kept, it failed every later opening.
    {"title_invalid_utf8", "SetTitle('ok\\xff\\xfe')\n", 0, "Invalid UTF-8 string in argument 1!"},
    {"title_option_invalid_utf8", "CreateDisplay(2, {title = 'ok\\xff'})\n", ERR_TEXTCONVERT, nullptr},
};

// Plays every error applet: exit 1 and the message on standard error.
void expect_errors(pm_test::AppletTest& t, const std::function<pm_test::RunResult(const std::string&)>& play)
{
  for (const ErrorCase& c : kErrors) {
    pm_test::RunResult r = play(c.lines);
    EXPECT_EQ(r.status, 1) << c.name << ": " << r.err;
    const std::string text = c.text ? c.text : pm_test::error_message(c.code);
    EXPECT_NE(r.err.find(text), std::string::npos) << c.name << ": " << r.err;
    // Nothing leaks on the way out (the sanitized build reports it here).
    EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << c.name << ": " << r.err;
  }
  (void)t;
}

TEST_F(DisplayWindows, ErrorsOfTheDisplayCommands)
{
  PM_NEED_X_WHITE_ROOT();
  expect_errors(*this, [&](const std::string& lines) { return run_tl(lines); });
}

TEST_F(DisplayWindows, ACreateDisplayOfTheCurrentIdLeavesItsWindow)
{
  PM_NEED_X_WHITE_ROOT();
  show("ExitOnError(0)\n"
       "CreateDisplay(1, {width = 100, height = 100, color = 0xFF00FF})\n"
       "DebugPrint('code', GetLastError())\n");
  EXPECT_EQ(lines("^code ").size(), 1u);
  EXPECT_TRUE(wait_for("^code 1346$")) << debug_text();
  expect_geometry(only_window("Pantomime"), 320, 272, 640, 480);
  expect_rect(root_picture(), 320, 272, 640, 480, 0x000000);
  EXPECT_EQ(interrupt_player(), 0);
}

// ---- Headless -------------------------------------------------------------------------

class DisplayHeadless : public pm_test::AppletTest {
 protected:
  DisplayHeadless() : AppletTest("pm_headless") {}
  // No window system named at all: the player picks the headless back end.
  pm_test::RunResult play_headless(const std::string& lines, const std::string& env = "")
  {
    env_ = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " + env;
    spit(dir_ / "stop", "");  // the prelude's interval ends the applet at once
    return run_tl(waiting_applet(lines), device() + " -QUIET");
  }
};

TEST_F(DisplayHeadless, TheSameApplets)
{
  struct Case {
    const char* lines;
    const char* output;  // the debug text before "ready"
  } cases[] = {
      {"", ""},
      {"CreateDisplay(2, {x = 10, y = 20, width = 320, height = 200, color = 0x336699})\nOpenDisplay(2)\n"
       "CloseDisplay(2)\nOpenDisplay(2, {noselect = 1})\nMoveDisplay(GetConstant('#CENTER'), GetConstant('#TOP'))\n"
       "ActivateDisplay(2)\nSelectDisplay(2)\nHideDisplay()\nShowDisplay()\nSetTitle('Gr\\xC3\\xBC\\xC3\\x9Fe')\n"
       "SelectDisplay(1)\nFreeDisplay(2)\nDebugPrint('done')\n",
       "done\n"},
      {"local h = CreateDisplay(nil, {width = 8, height = 8})\nOpenDisplay(h)\nDebugPrint(h == nil)\n"
       "SelectDisplay(1)\nFreeDisplay(h)\n",
       "0\n"},
      {"local m = GetMonitors()\nDebugPrint(ListItems(m), ListItems(GetDisplayModes()) > 0)\n", "1 1\n"},
      // A monitor beyond the last is refused as in CreateDisplay and leaves
      // the display as it was, so that it opens afterwards.
      {"ExitOnError(0)\nCreateDisplay(2, {width = 8, height = 8})\nOpenDisplay(2, {monitor = 2})\n"
       "DebugPrint(GetLastError())\nOpenDisplay(2)\nDebugPrint(GetLastError())\nSelectDisplay(1)\n",
       "1557\n0\n"},
  };
  for (const Case& c : cases) {
    pm_test::RunResult r = play_headless(c.lines);
    EXPECT_EQ(r.status, 0) << c.lines << r.err;
    EXPECT_EQ(debug_text(), std::string(c.output) + "ready\n") << c.lines;
  }
}

TEST_F(DisplayHeadless, ErrorsOfTheDisplayCommands)
{
  env_ = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ";
  expect_errors(*this, [&](const std::string& lines) { return run_tl(lines); });
}

TEST_F(DisplayHeadless, AnIconOfTheWrongSizeStopsTheStart)
{
  ASSERT_EQ(run("convert -size 32x32 xc:red icon32.png").status, 0);
  env_ = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ";
  pm_test::RunResult r = play(applet_with_icons(dir_, "DebugPrint('ran')\n", {"48x48=icon32.png"}));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Specified image does not match required icon dimensions (48x48)!"), std::string::npos)
      << r.err;
  EXPECT_EQ(r.out.find("ran"), std::string::npos);
}

TEST_F(DisplayHeadless, AWindowSystemThatCannotBeReachedFailsTheStart)
{
  env_ = "env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=:9873 ";
  pm_test::RunResult r = run_tl("DebugPrint('ran')\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Unable to open window!"), std::string::npos) << r.err;
  EXPECT_EQ(r.out.find("ran"), std::string::npos);
}

}  // namespace
