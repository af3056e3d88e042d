// Display modes of the real player on an X server with four video modes:
// ChangeDisplayMode into full screen and back (the screen's mode, the
// backfill around the display, where the window goes), its errors, the
// backfills, fake and scaled full screen, Alt+Enter, the start-up mode
// requesters, ChangeDisplaySize, SetDisplayAttributes and "desktop"
// displays. Screens are read by ImageMagick at the size xdpyinfo tells.
#include <functional>
#include <sstream>

#include "support/message_box.h"
#include "support/window_modes.h"

namespace {

using pm_test::Picture;
using pm_test::quote;
using pm_test::slurp;
using pm_test::spit;

// The colour expected of the bare desktop around a windowed display.
constexpr uint32_t kWhite = 0xFFFFFF;

// step(name) waits for the test's file of that name; attr(id, NAME) is
// GetAttribute of display id.
constexpr const char* kHelpers =
    "function step(name) while not Exists(name) do Wait(1) end DeleteFile(name) end\n"
    "function attr(id, name) return GetAttribute(GetConstant('#DISPLAY'), id, GetConstant('#ATTR' .. name)) end\n";

struct Rect {
  int x, y, w, h;
  // Right and bottom edges are excluded: a width of 700 from x = 50 covers columns 50 to 749. A
  // rectangle of size 0 contains no pixel, which serves to ask for a screen of one colour.
  bool contains(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

// Script and test take turns: the script prints a line and blocks in step(), the test reads the
// line with line(), checks the windows while nothing moves, and lets the script go on with next().
class DisplayModes : public pm_test::ModeWindowTest {
 protected:
  // The real player on the lines, then "ready" and the event loop.
  void play(const std::string& lines, const std::string& options = "")
  {
    // "ready" is printed after the given lines, so a script that blocks in step() prints it only
    // once its last step has been released.
    start_player(prelude() + kHelpers + lines + "DebugPrint('ready')\n" + wait_loop(), options,
                 pm_test::player_path());
  }
  // The file's existence is the whole signal, so it is empty; the script deletes it on seeing it,
  // which lets a name be used again.
  void next(const std::string& step) { spit(dir_ / step, ""); }
  // The one debug line that starts with the word.
  std::string line(const std::string& word)
  {
    // The word must be followed by a space or the line's end, so "full" does not match a line
    // starting with a longer word.
    EXPECT_TRUE(wait_for("^" + word + "( |$)")) << debug_text();
    std::vector<std::string> found = lines("^" + word + "( |$)");
    // With several matches the newest counts, which the Alt+Enter test needs for its second
    // "modeswitch" line. With none, the empty string makes the caller's comparison fail too.
    return found.empty() ? "" : found.back();
  }
  // The pixels of the screen that differ from what paint says, at most five
  // reported; the screen is read until it shows that (the windows are drawn
  // a little after they map).
  int wrong_pixels(const std::function<uint32_t(int, int)>& paint, int width, int height)
  {
    int wrong = 0;
    // A screen that never matches costs 100 readings with 50 ms pauses, at least five seconds,
    // before the test fails.
    for (int attempt = 0; attempt < 100; attempt++) {
      Picture p = whole_screen();
      // A picture of the wrong size gives -1 and skips the pixel loop, so a screen still in
      // another mode is read again and cannot pass as 0 wrong pixels.
      wrong = p.width == width && p.height == height ? 0 : -1;
      for (int y = 0; wrong >= 0 && y < p.height; y++)
        for (int x = 0; x < p.width; x++)
          if (p.at(x, y) != paint(x, y)) wrong++;
      if (wrong == 0) return 0;
      last_ = p;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Reached only when no attempt matched. Each ADD_FAILURE fails the test by itself; the comma
    // expression at its end counts the report and prints nothing. The pixels come from the last
    // reading, even when its size was wrong.
    for (int y = 0, shown = 0; y < last_.height && shown < 5; y++)
      for (int x = 0; x < last_.width && shown < 5; x++)
        if (last_.at(x, y) != paint(x, y))
          ADD_FAILURE() << "at " << x << "," << y << ": " << std::hex << last_.at(x, y) << " want " << paint(x, y)
                        << std::dec << (shown++, "");
    return wrong;
  }
  // The screen is colour inside the rectangle and around everywhere else.
  int wrong_pixels(Rect r, uint32_t inside, uint32_t around, int width, int height)
  {
    return wrong_pixels([&](int x, int y) { return r.contains(x, y) ? inside : around; }, width, height);
  }
  void expect_geometry(const std::string& title, Rect r)
  {
    Geometry g = geometry(window_id(title));
    EXPECT_TRUE(g.found) << title;
    EXPECT_EQ(g.x, r.x) << title;
    EXPECT_EQ(g.y, r.y) << title;
    EXPECT_EQ(g.width, r.w) << title;
    EXPECT_EQ(g.height, r.h) << title;
  }
  // A picture file of the test's folder as ImageMagick reads it.
  Picture picture_file(const std::string& name)
  {
    // The suffix is added to the full name, so red.bmp becomes red.bmp.ppm and the source file is
    // kept.
    std::filesystem::path ppm = dir_ / (name + ".ppm");
    x("convert " + quote((dir_ / name).string()) + " -depth 8 ppm:" + quote(ppm.string()));
    return pm_test::read_ppm(ppm);
  }
  // Waits until the debug text has count lines matching the pattern.
  bool wait_lines(const std::string& pattern, size_t count)
  {
    for (int i = 0; i < 500 && lines(pattern).size() < count; i++)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The log is read once more after the wait, so a line that arrives during the last pause still
    // counts. More than count lines are accepted as well.
    return lines(pattern).size() >= count;
  }
  // The latest screen that did not match, kept by wrong_pixels for its failure report.
  Picture last_;
};

TEST_F(DisplayModes, ChangeDisplayModeTakesTheSmallestModeAndComesBack)
{
  PM_NEED_X_MODES();
  // Display 1 is freed so that only the green window is left. 700 x 500 does not fit into 640 x
  // 480, so the smallest mode that holds it is 800 x 600.
  play("CreateDisplay(2, {width = 700, height = 500, color = 0x00FF00, title = 'green'})\n"
       "OpenDisplay(2) SelectDisplay(2) FreeDisplay(1)\n"
       "ChangeDisplayMode(2)\n"
       "DebugPrint('full', attr(2, 'MODE'), attr(2, 'XPOS'), attr(2, 'YPOS'), attr(2, 'STATE'))\n"
       "step('windowed')\n"
       "ChangeDisplayMode(1)\n"
       "DebugPrint('windowed', attr(2, 'MODE'), attr(2, 'XPOS'), attr(2, 'YPOS'))\n");
  // The display is centred in the new mode: (800 - 700) / 2 = 50 and (600 - 500) / 2 = 50.
  EXPECT_EQ(line("full"), "full 2 50 50 1");
  ASSERT_TRUE(wait_screen(800, 600));
  EXPECT_EQ(wrong_pixels(Rect{50, 50, 700, 500}, 0x00FF00, 0x000000, 800, 600), 0);
  next("windowed");
  // Back on the 1280 x 1024 desktop the window is centred again: (1280 - 700) / 2 = 290 and (1024
  // - 500) / 2 = 262.
  EXPECT_EQ(line("windowed"), "windowed 1 290 262");
  ASSERT_TRUE(wait_screen(1280, 1024));
  // A switch back that opened a new window without closing the old one would show two here.
  EXPECT_EQ(windows_named("green").size(), 1u);
  expect_geometry("green", Rect{290, 262, 700, 500});
  EXPECT_EQ(wrong_pixels(Rect{290, 262, 700, 500}, 0x00FF00, kWhite, 1280, 1024), 0);
  EXPECT_EQ(stop_player(), 0);
}

TEST_F(DisplayModes, RefusedSwitchesLeaveTheDisplayAsItWas)
{
  PM_NEED_X_MODES();
  // ExitOnError(0) keeps the script running after a failed command, so that each error can be read
  // with GetLastError.
  play("ExitOnError(0)\n"
       "CreateDisplay(2, {width = 700, height = 500, title = 'two'}) OpenDisplay(2) SelectDisplay(2)\n"
       "ChangeDisplayMode(2, 2000, 2000)\n"
       "DebugPrint('huge', GetLastError(), attr(2, 'STATE'), attr(2, 'MODE'))\n"
       "SelectDisplay(1)\n"
       "ChangeDisplayMode(2, 320, 200) DebugPrint('small', GetLastError())\n"
       "ChangeDisplayMode(3) DebugPrint('three', GetLastError())\n"
       "CreateDisplay(3) SelectDisplay(3) ChangeDisplayMode(2) DebugPrint('closed', GetLastError())\n"
       "SelectDisplay(1) ChangeDisplayMode(2, 640, 480) DebugPrint('first', GetLastError(), attr(1, 'MODE'))\n"
       "SelectDisplay(2) ChangeDisplayMode(2)\n"
       "DebugPrint('taken', GetLastError(), GetErrorName(GetLastError()), attr(2, 'MODE'), attr(2, 'HOSTWIDTH'))\n");
  // None of the server's modes holds 2000 x 2000; the display must still be open and windowed
  // after the refusal.
  EXPECT_EQ(line("huge"), "huge 1004 1 1");
  EXPECT_EQ(line("small"), "small 1055");
  EXPECT_EQ(line("three"), "three 1055");
  EXPECT_EQ(line("closed"), "closed 1347");
  // This switch succeeds and is needed for the next line: display 1 now holds the monitor, so
  // display 2 is refused.
  EXPECT_EQ(line("first"), "first 0 2");
  // Display 2 stays in mode 1, while its host width is already 640, the width of the mode that
  // display 1 has set.
  EXPECT_EQ(line("taken"), "taken 1556 Monitor 1 is already in fullscreen mode! 1 640");
  EXPECT_TRUE(wait_screen(640, 480));
  EXPECT_EQ(windows_named("two").size(), 1u);
  EXPECT_EQ(stop_player(), 0);
}

TEST_F(DisplayModes, AColourBackfillFillsTheModeAroundTheDisplay)
{
  PM_NEED_X_MODES();
  play("CreateDisplay(2, {width = 320, height = 200, color = 0xFF0000, title = 'small'})\n"
       "OpenDisplay(2) SelectDisplay(2) FreeDisplay(1)\n"
       "ChangeDisplayMode(2, 640, 480, {backfill = {type = 'color', color = 0x123456}})\n"
       "DebugPrint('full', attr(2, 'XPOS'), attr(2, 'YPOS'))\n");
  // (640 - 320) / 2 = 160 and (480 - 200) / 2 = 140; everything outside that rectangle must have
  // the backfill's colour.
  EXPECT_EQ(line("full"), "full 160 140");
  ASSERT_TRUE(wait_screen(640, 480));
  EXPECT_EQ(wrong_pixels(Rect{160, 140, 320, 200}, 0xFF0000, 0x123456, 640, 480), 0);
  EXPECT_EQ(stop_player(), 0);
}

// A 100 x 100 picture: its top half one colour, its bottom half another.
uint32_t picture_pixel(int, int y) { return y < 50 ? 0xAA5500 : 0x0055AA; }

// Fake full screen over a picture backfill at the monitor's centre; the
// backfill's objects are the player's own, whatever the script's globals.
TEST_F(DisplayModes, FakeFullScreenShowsAPictureBackfill)
{
  PM_NEED_X_MODES();
  ASSERT_EQ(x("convert -size 100x50 xc:'#AA5500' -size 100x50 xc:'#0055AA' -append " +
              quote((dir_ / "pic.png").string()))
                .status,
            0);
  // The display sits in the corner, away from the centred picture, so both can be seen whole.
  const std::string display =
      "CreateDisplay(2, {x = 0, y = 0, width = 100, height = 100, color = 0x0000FF, title = 'fake'})\n"
      "SelectDisplay(2) FreeDisplay(1)\n";
  // The first variant hands over a loaded brush, the second a file name. The second also replaces
  // or clears the script's global commands beforehand: if the backfill code called them, a
  // "script" line would be logged, which the end of the loop checks for.
  const std::string variants[] = {
      display + "LoadBrush(7, 'pic.png')\n"
                "OpenDisplay(2, {mode = 'fakefullscreen', backfill = {type = 'picture', brush = 7}})\n",
      display + "function LoadBrush() DebugPrint('script LoadBrush') nosuchcommand() end\n"
                "function CopyBrush() DebugPrint('script CopyBrush') nosuchcommand() end\n"
                "FreeDisplay = nil FreeBGPic = nil FreeBrush = nil\n"
                "OpenDisplay(2, {mode = 'fakefullscreen', backfill = {type = 'picture', brushfile = 'pic.png'}})\n",
  };
  // The picture is centred on the monitor: (1280 - 100) / 2 = 590 and (1024 - 100) / 2 = 462.
  const Rect shown{0, 0, 100, 100}, picture{590, 462, 100, 100};
  for (const std::string& v : variants) {
    // Without this, line("fake") could be satisfied by the first variant's output.
    std::filesystem::remove(dir_ / "debug.txt");
    play(v + "DebugPrint('fake', attr(2, 'MODE'), attr(2, 'XPOS'), attr(2, 'YPOS'))\n"
             "step('close') CloseDisplay(2) DebugPrint('closed')\n");
    // The mode stays 1 and the screen keeps its width: fake full screen covers the desktop without
    // switching the video mode.
    EXPECT_EQ(line("fake"), "fake 1 0 0");
    EXPECT_EQ(screen_size().width, 1280);
    EXPECT_EQ(wrong_pixels(
                  [&](int x, int y) -> uint32_t {
                    // The display is tested first because it lies above the backfill.
                    if (shown.contains(x, y)) return 0x0000FF;
                    return picture.contains(x, y) ? picture_pixel(x - picture.x, y - picture.y) : 0x000000;
                  },
                  1280, 1024),
              0);
    next("close");
    // Called only for its wait: the windows may be counted once CloseDisplay has returned.
    line("closed");
    EXPECT_TRUE(windows_named("Pantomime").empty()) << "the backfill is gone";
    // The empty rectangle contains no pixel, so the whole screen must be desktop white again.
    EXPECT_EQ(wrong_pixels(Rect{0, 0, 0, 0}, 0, kWhite, 1280, 1024), 0);
    EXPECT_EQ(stop_player(), 0) << slurp(dir_ / "player-err.txt");
    EXPECT_TRUE(lines("^script").empty());
  }
}

TEST_F(DisplayModes, ScaledFullScreenCoversTheMonitor)
{
  PM_NEED_X_MODES();
  // Declared at start-up from the options.
  play("DebugPrint('scaled', attr(1, 'SCALEWIDTH'), attr(1, 'SCALEHEIGHT'), attr(1, 'WIDTH'), attr(1, 'MODE'))\n",
       "-FULLSCREENSCALE -WINWIDTH 320 -WINHEIGHT 240");
  // The script still sees a width of 320 and mode 1; only the scaled size is the monitor's.
  EXPECT_EQ(line("scaled"), "scaled 1280 1024 320 1");
  expect_geometry("Pantomime", Rect{0, 0, 1280, 1024});
  EXPECT_EQ(stop_player(), 0);
  // Kept proportions: the bars above and below are black.
  std::filesystem::remove(dir_ / "debug.txt");
  play("CreateDisplay(2, {width = 320, height = 240, color = 0x00FF00, mode = 'fullscreenscale', keepproportions = 1,"
       " title = 'kept'})\nSelectDisplay(2) FreeDisplay(1) OpenDisplay(2)\n");
  ASSERT_TRUE(wait_for("^ready$"));
  expect_geometry("kept", Rect{0, 0, 1280, 1024});
  // 320 x 240 grows by 4 to 1280 x 960, which leaves (1024 - 960) / 2 = 32 rows above and below.
  EXPECT_EQ(wrong_pixels(Rect{0, 32, 1280, 960}, 0x00FF00, 0x000000, 1280, 1024), 0);
  EXPECT_EQ(stop_player(), 0);
  // Without the scale engine the display itself takes the monitor's size.
  std::filesystem::remove(dir_ / "debug.txt");
  play("CreateDisplay(2, {width = 320, height = 240, mode = 'fullscreenscale', noscaleengine = 1, title = 'raw'})\n"
       "SelectDisplay(2) FreeDisplay(1)\n"
       "InstallEventHandler({SizeWindow = function(m) DebugPrint('sizewindow', m.width, m.height) end})\n"
       "OpenDisplay(2)\n"
       "DebugPrint('raw', attr(2, 'RAWWIDTH'), attr(2, 'RAWHEIGHT'), attr(2, 'SCALEMODE'))\n"
       "CheckEvents() CheckEvents()\nDebugPrint('events')\n");
  EXPECT_EQ(line("raw"), "raw 1280 1024 0");
  ASSERT_TRUE(wait_for("^events$"));
  // Exactly one size event may come from opening at another size. The handler is installed before
  // OpenDisplay, and "events" is logged after two CheckEvents calls, so a second event would have
  // had its chance to appear.
  EXPECT_EQ(lines("^sizewindow"), std::vector<std::string>{"sizewindow 1280 1024"});
  EXPECT_EQ(stop_player(), 0);
}

TEST_F(DisplayModes, AltEnterSwitchesAndSwitchesBack)
{
  PM_NEED_X_MODES();
  const std::string handler =
      "InstallEventHandler({ModeSwitch = function(m) DebugPrint('modeswitch', m.mode, m.width, m.height) end,\n"
      "  OnKeyDown = function(m) DebugPrint('key', m.key) end,\n"
      "  ActiveWindow = function(m) DebugPrint('active') end})\n";
  play(handler);
  ASSERT_TRUE(wait_for("^ready$"));
  ASSERT_NE(window_id("Pantomime"), "");
  x("xdotool key alt+Return");
  // The default display is 640 x 480, so the smallest mode fits it exactly.
  EXPECT_EQ(line("modeswitch"), "modeswitch 2 640 480");
  EXPECT_TRUE(wait_screen(640, 480));
  // The window opened again over its backfill takes the keys once active.
  ASSERT_TRUE(wait_lines("^active$", 2));
  x("xdotool key alt+Return");
  // line() alone would return at once with the "modeswitch 2" line already in the log, so the new
  // line is awaited by its mode number first.
  ASSERT_TRUE(wait_for("^modeswitch 1"));
  EXPECT_EQ(line("modeswitch"), "modeswitch 1 640 480");
  EXPECT_TRUE(wait_screen(1280, 1024));
  EXPECT_EQ(stop_player(), 0);
  // "nomodeswitch": the keys reach the display, the mode stays.
  std::filesystem::remove(dir_ / "debug.txt");
  play(handler, "-NOMODESWITCH");
  ASSERT_TRUE(wait_for("^ready$"));
  ASSERT_NE(window_id("Pantomime"), "");
  // The z is a marker: it is sent after Alt+Enter, so once it is logged the earlier keys have been
  // dealt with and a missing "modeswitch" line means that none was sent.
  x("xdotool key alt+Return z");
  ASSERT_TRUE(wait_for("^key z$"));
  EXPECT_TRUE(lines("^modeswitch").empty());
  EXPECT_EQ(screen_size().width, 1280);
  EXPECT_EQ(stop_player(), 0);
}

TEST_F(DisplayModes, ChangeDisplaySizeResizesPictureAndWindow)
{
  PM_NEED_X_MODES();
  // size() prints the result and then blocks, unless a display id is given. The calls back to 640
  // x 480 in between make sure that a change that does nothing cannot pass with the size left by
  // the case before.
  play("ExitOnError(0)\n"
       "function size(name, id) DebugPrint(name, GetLastError(), attr(id or 1, 'WIDTH'), attr(id or 1, 'HEIGHT'))\n"
       "  if not id then step(name) end end\n"
       "ChangeDisplaySize(320, 240) size('plain')\n"
       "ChangeDisplaySize(640, 480) ChangeDisplaySize('50%', '50%') size('percent')\n"
       "ChangeDisplaySize(640, 480) ChangeDisplaySize(GetConstant('#KEEPASPRAT'), 240) size('aspect')\n"
       "ChangeDisplaySize(GetConstant('#KEEPASPRAT'), GetConstant('#KEEPASPRAT')) size('both')\n"
       "ChangeDisplaySize(0, 100) size('zero')\n"
       "ChangeDisplaySize(640, 480) ChangeDisplaySize(70000, 70000) size('huge')\n"
       "local keep = GetConstant('#KEEPPOSITION')\n"
       "ChangeDisplaySize(320, 240, {x = keep, y = keep}) size('kept')\n"
       "CreateDisplay(2, {title = 'closed'}) SelectDisplay(2) ChangeDisplaySize(200, 100) OpenDisplay(2)\n"
       "size('closed', 2)\n");
  // Unless the position is kept, windows are centred: 320 x 240 lands at 480,392 and 640 x 480 at
  // 320,272. "kept" starts from the 640 x 480 window and so stays at 320,272. "both", "zero" and
  // "huge" fail and must leave the previous size and place alone.
  struct Case {
    const char* step;
    const char* line;
    Rect window;
  } cases[] = {
      {"plain", "plain 0 320 240", {480, 392, 320, 240}},   {"percent", "percent 0 320 240", {480, 392, 320, 240}},
      {"aspect", "aspect 0 320 240", {480, 392, 320, 240}}, {"both", "both 1055 320 240", {480, 392, 320, 240}},
      {"zero", "zero 1055 320 240", {480, 392, 320, 240}},  {"huge", "huge 1522 640 480", {320, 272, 640, 480}},
      {"kept", "kept 0 320 240", {320, 272, 320, 240}},
  };
  for (const Case& c : cases) {
    // Waiting for the line comes first, as it shows that the change is done; next() comes last,
    // because the script would otherwise resize the window while it is being measured.
    EXPECT_EQ(line(c.step), c.line);
    expect_geometry("Pantomime", c.window);
    next(c.step);
  }
  EXPECT_EQ(line("closed"), "closed 0 200 100");
  // The size was set while the display was closed, and the window opens with it, centred: (1280 -
  // 200) / 2 = 540 and (1024 - 100) / 2 = 462.
  expect_geometry("closed", Rect{540, 462, 200, 100});
  EXPECT_EQ(stop_player(), 0);
}

TEST_F(DisplayModes, SetDisplayAttributesChangesTheOpenWindow)
{
  PM_NEED_X_MODES();
  // Every report prints the same five values and then blocks, so each change is checked on the
  // window before the next one, and values that should not have moved are checked along with it.
  play("ExitOnError(0)\n"
       "CreateMenu(1, {{'File', {{'Quit', id = 'quit'}}}})\n"
       "function report(name) DebugPrint(name, GetLastError(), attr(1, 'WIDTH'), attr(1, 'HEIGHT'),\n"
       "  attr(1, 'SCALEMODE'), attr(1, 'BORDERLESS')) step(name) end\n"
       "function set(name, options) SetDisplayAttributes(options) report(name) end\n"
       "set('size', {width = 320, height = 200})\n"
       "set('title', {title = 'renamed'})\n"
       "set('place', {x = 10, y = 20})\n"
       "set('borderless', {borderless = 1})\n"
       "set('scaled', {scalemode = 1, scalewidth = 640, scaleheight = 400})\n"
       "set('unscaled', {scalemode = 0})\n"
       "SetDisplayAttributes({color = 0xFF0000}) SaveSnapshot('red.bmp', GetConstant('#SNAPDISPLAY'))\n"
       "report('colour')\n"
       "set('menu', {menu = 1})\n"
       "set('nomenu', {menu = -1})\n"
       "SetDisplayAttributes({monitor = 2}) DebugPrint('monitor', GetLastError())\n");
  EXPECT_EQ(line("size"), "size 0 320 200 0 0");
  expect_geometry("Pantomime", Rect{480, 412, 320, 200});
  next("size");
  EXPECT_EQ(line("title"), "title 0 320 200 0 0");
  // The window is looked up by its new title from here on, as the old one no longer finds it.
  EXPECT_EQ(window_title(window_id("renamed")), "renamed");
  next("title");
  EXPECT_EQ(line("place"), "place 0 320 200 0 0");
  expect_geometry("renamed", Rect{10, 20, 320, 200});
  next("place");
  EXPECT_EQ(line("borderless"), "borderless 0 320 200 0 1");
  expect_geometry("renamed", Rect{10, 20, 320, 200});
  next("borderless");
  EXPECT_EQ(line("scaled"), "scaled 0 320 200 1 1");
  // Scaling changes the window but not the size the script sees, which stays 320 x 200. The window
  // also leaves 10,20 and is centred for its new size: (1280 - 640) / 2 = 320 and (1024 - 400) / 2
  // = 312.
  expect_geometry("renamed", Rect{320, 312, 640, 400});
  next("scaled");
  EXPECT_EQ(line("unscaled"), "unscaled 0 320 200 0 1");
  expect_geometry("renamed", Rect{480, 412, 320, 200});
  next("unscaled");
  EXPECT_EQ(line("colour"), "colour 0 320 200 0 1");
  Picture red = picture_file("red.bmp");
  ASSERT_EQ(red.width, 320);
  ASSERT_EQ(red.height, 200);
  // Two opposite corners are read, so a fill that stops short of the far edge is noticed.
  EXPECT_EQ(red.at(0, 0), 0xFF0000u);
  EXPECT_EQ(red.at(319, 199), 0xFF0000u);
  next("colour");
  EXPECT_EQ(line("menu"), "menu 0 320 200 0 1");
  Geometry with_menu = geometry(window_id("renamed"));
  // The menu bar is added to the window's height while the display still reports 200. Only a lower
  // bound is tested, so the bar's own height does not matter.
  EXPECT_GT(with_menu.height, 200);
  next("menu");
  EXPECT_EQ(line("nomenu"), "nomenu 0 320 200 0 1");
  EXPECT_EQ(geometry(window_id("renamed")).height, 200);
  next("nomenu");
  EXPECT_EQ(line("monitor"), "monitor 1557");
  EXPECT_EQ(stop_player(), 0);
}

// Without CI the player asks its questions in the desktop's requesters.
TEST_F(DisplayModes, TheModeQuestionCancelledEndsTheRun)
{
  PM_NEED_X_MODES();
  env_ += "CI= ";
  play("DebugPrint('ran')\n", "-ASKDISPLAYMODE");
  // The box, titled as the display, before the display's window opens.
  std::string id;
  // The window tree is searched for up to 500 rounds with 20 ms pauses. Each of its lines starts
  // with the window's id, so extracting the first word of the matching line is enough.
  for (int i = 0; i < 500 && id.empty(); i++) {
    std::istringstream tree(x("xwininfo -root -tree").out);
    for (std::string l; id.empty() && std::getline(tree, l);)
      if (l.find(" \"Pantomime\": ") != std::string::npos) std::istringstream(l) >> id;
    if (id.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_FALSE(id.empty()) << x("xwininfo -root -tree").out;
  std::filesystem::path shot = dir_ / "box.ppm";
  std::vector<int> buttons;
  int row = 0;
  // The box can be in the tree before its buttons are drawn, so it is photographed again until
  // four buttons are found; row receives their height in the box.
  for (int i = 0; i < 100 && buttons.size() != 4u; i++) {
    x("import -window " + id + " -depth 8 ppm:" + quote(shot.string()));
    buttons = pm_test::message_box_buttons(pm_test::read_ppm(shot), &row);
  }
  ASSERT_EQ(buttons.size(), 4u);
  // The coordinates are relative to the box, as they were found in its own picture; index 3 is the
  // last of the four buttons.
  x("xdotool mousemove --window " + id + " " + std::to_string(buttons[3]) + " " + std::to_string(row) + " click 1");
  EXPECT_EQ(wait_player(20000), 0);
  // An empty log shows that the script's first line did not run: the question comes before the
  // script.
  EXPECT_EQ(debug_text(), "");
  EXPECT_EQ(slurp(dir_ / "player-err.txt"), "");
}

TEST_F(DisplayModes, TheModeRequesterListsTheModesInOrder)
{
  PM_NEED_X_MODES();
  std::filesystem::create_directories(dir_ / "bin");
  // The fake keeps what it was given and picks the row of 800x600.
  spit(dir_ / "bin" / "zenity",
       "#!/bin/sh\ncat > \"$0.in\"\n"
       "while read -r index && read -r item; do [ \"$item\" = 800x600 ] && echo \"$index\"; done < \"$0.in\"\n"
       "exit 0\n");
  // Without the execute permission the shell's search through PATH would not run the fake.
  std::filesystem::permissions(dir_ / "bin" / "zenity", std::filesystem::perms::owner_all);
  // The fake's folder comes first in PATH, ahead of an installed zenity. $PATH stays outside
  // quote(), in double quotes, so that the shell still expands it.
  env_ += "CI= PANTOMIME_DIALOG=zenity PATH=" + quote((dir_ / "bin").string()) + ":\"$PATH\" ";
  play("DebugPrint('full', attr(1, 'MODE'), attr(1, 'HOSTWIDTH'))\n", "-MODEREQUESTER");
  // The fake reads pairs of index and name and prints the index of 800x600, which is 1; the player
  // must turn that row back into the right mode.
  EXPECT_EQ(line("full"), "full 2 800");
  EXPECT_TRUE(wait_screen(800, 600));
  // This is what the fake got on its input: rows counted from 0, modes from small to large, none
  // twice.
  EXPECT_EQ(slurp(dir_ / "bin" / "zenity.in"), "0\n640x480\n1\n800x600\n2\n1024x768\n3\n1280x1024\n");
  EXPECT_EQ(stop_player(), 0);
}

TEST_F(DisplayModes, ADesktopDisplayShowsTheDesktop)
{
  PM_NEED_X_MODES();
  ASSERT_EQ(x("xsetroot -solid '#336699'").status, 0);
  play("ExitOnError(0)\n"
       "CreateDisplay(2, {desktop = 1, title = 'desk'}) SelectDisplay(2) FreeDisplay(1) OpenDisplay(2)\n"
       "SaveSnapshot('desk.bmp', GetConstant('#SNAPDISPLAY'))\n"
       "DebugPrint('desk', GetLastError(), attr(2, 'WIDTH'), attr(2, 'HEIGHT'))\n"
       "CreateDisplay(3, {desktop = 1, scalemode = 1, scalewidth = 640, scaleheight = 512}) OpenDisplay(3)\n"
       "DebugPrint('scaled', GetLastError())\n");
  // No size was given: the display takes that of the monitor.
  EXPECT_EQ(line("desk"), "desk 0 1280 1024");
  EXPECT_EQ(line("scaled"), "scaled 1312");
  Picture desk = picture_file("desk.bmp");
  ASSERT_EQ(desk.width, 1280);
  ASSERT_EQ(desk.height, 1024);
  int wrong = 0;
  // The comparison adds 0 or 1 for each pixel, so a single one that differs from the root window's
  // colour fails the test.
  for (uint32_t pixel : desk.pixels) wrong += pixel != 0x336699u;
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(stop_player(), 0);
}

}  // namespace
