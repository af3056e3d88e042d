// Display adapters through the test player (pantomime_testplayer): its fake
// display adapter, installed as a plug-in installs itself, prints every entry
// point the player calls on the debug device between the script's own lines,
// and the log is compared line by line. The fake requester adapter answers
// the system requester.
#include <sstream>
#include <string>
#include <vector>

#include "e2e/brush_support.h"

namespace {

using brush_test::message;
using Lines = std::vector<std::string>;

// The monitors and modes the fake adapter lists (AdapterFlags 0x400).
const char* const kMonitors = "PM_FAKE_ADAPTER_MONITORS='0,0,1280,1024;1280,0,800,600' ";

// Each test turns a script into a list of lines: log() runs it and returns the lines the debug
// device received, between() narrows them to the script's own stretch, and starting() keeps one
// entry point. The comparisons are exact, so an extra, absent or reordered call fails the test.
class DisplayAdapter : public pm_test::AppletTest {
 protected:
  DisplayAdapter() : AppletTest("pm_adapter") {}

  // Runs source in the test player with the fake adapter of these
  // AdapterFlags (and more environment): the debug device's lines before the
  // error report, without the monitor queries (every placement asks), and
  // the report's message in error_.
  Lines log(const std::string& source, uint32_t flags, const std::string& more_env = "")
  {
    // A test may run the player several times, so the lines of an earlier run must not be read as
    // this one's.
    std::filesystem::remove(dir_ / "debug.txt");
    const std::string applet = compile_tl("function C(n) return GetConstant('#' .. n) end\n" + source);
    // more_env is pasted directly before the player's path, so a non-empty one must end with a
    // space, as kMonitors does.
    pm_test::RunResult r = run("env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=dummy PM_FAKE_DISPLAY_ADAPTER=" +
                               std::to_string(flags) + " " + more_env +
                               pm_test::quote(pm_test::binary_dir() + "/pantomime_testplayer") + " " + device() +
                               " -QUIET " + pm_test::quote(applet));
    // Status 0 is not demanded, because a script may be meant to end in an error report.
    EXPECT_NE(r.status, 99) << r.err;  // a sanitizer finding
    const std::string text = debug_text();
    error_ = pm_test::reported_error(text);
    Lines out;
    // Without an error report find() gives npos, and substr() then keeps the whole text.
    std::istringstream in(text.substr(0, text.find("@_pmerror")));
    // Only queries whose first argument is 0 are dropped; GetMonitorInfo(1, ...) stays, and the
    // display mode checks rely on it.
    for (std::string line; std::getline(in, line);)
      if (line.rfind("GetMonitorInfo(0", 0) != 0 && line.rfind("FreeMonitorInfo(0", 0) != 0) out.push_back(line);
    return out;
  }
  // The lines between the script's "<<" and ">>".
  Lines between(const std::string& source, uint32_t flags, const std::string& more_env = "")
  {
    // The closing marker is appended directly, so the source must end with a newline.
    Lines all = log("DebugPrint('<<')\n" + source + "DebugPrint('>>')\n", flags, more_env);
    auto from = std::find(all.begin(), all.end(), "<<"), to = std::find(all.begin(), all.end(), ">>");
    // A lost marker usually means that the script stopped early, so the whole log is printed with
    // the failure.
    EXPECT_TRUE(from != all.end() && to != all.end()) << testing::PrintToString(all);
    return from != all.end() && to > from ? Lines(from + 1, to) : Lines{};
  }
  static Lines starting(const Lines& lines, const std::string& prefix)
  {
    Lines out;
    for (const std::string& l : lines)
      if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
  }
  // Overwritten by each log() call, so read it before the next run.
  std::string error_;
};

// The position centres a window of 644 x 502, the size the snapshot test grabs, on the 1280 x 1024
// monitor: (1280 - 644) / 2 = 318 and (1024 - 502) / 2 = 261.
TEST_F(DisplayAdapter, OpeningHandsTheAdapterTheDisplaysTags)
{
  // The options go between the braces of CreateDisplay(). The asterisks in the opening are literal
  // text of the log, not wildcards.
  struct Case {
    const char* name;
    const char* options;
    const char* opening;
  } cases[] = {
      {"windowed", "width = 640, height = 480, title = 'w'",
       "OpenDisplay(\"w\", 318, 261, 640, 480, 0x0) 1=640 2=480 3=* 4=* 5=* 6=0 12=0"},
      // Tags 7 to 9 in full screen.
      {"full screen", "width = 640, height = 480, title = 'f', mode = 'fullscreen'",
       "OpenDisplay(\"f\", 318, 261, 640, 480, 0x405) 1=640 2=480 3=* 4=* 5=* 6=0 7=1280 8=1024 9=0 12=0"},
      // Tags 10 and 11 when scaled; the picture keeps its size in 1 and 2.
      {"scaled", "width = 320, height = 240, scalemode = 1, scalewidth = 640, scaleheight = 480, smoothscale = 1, "
                 "sizeable = 1, title = 's'",
       "OpenDisplay(\"s\", 318, 261, 640, 480, 0x22) 1=320 2=240 3=* 4=* 5=* 6=0 10=640 11=480 12=1"},
  };
  for (const Case& c : cases) {
    Lines got = between(std::string("CreateDisplay(2, {") + c.options + "})\nOpenDisplay(2)\n", 0x400, kMonitors);
    // Comparing with a list of one also checks that the display is opened only once.
    EXPECT_EQ(starting(got, "OpenDisplay"), Lines{c.opening}) << c.name;
  }
}

TEST_F(DisplayAdapter, WindowAndPointerCommandsReachTheirEntryPoints)
{
  // SetPointer() accounts for the first ShowHidePointer(#1, 1), ahead of the hide and show the
  // script asks for. MouseX() and MouseY() each query the adapter, and both run before
  // DebugPrint() writes its line.
  EXPECT_EQ(between("SetTitle('new')\nMoveDisplay(10, 20)\nHideDisplay()\nShowDisplay()\nActivateDisplay(1)\n"
                    "CreateBrush(7, 8, 8, 0xFF0000)\nCreatePointer(1, C('BRUSH'), 7)\nSetPointer(1)\n"
                    "HidePointer()\nShowPointer()\nMovePointer(5, 6)\nDebugPrint('mouse', MouseX(), MouseY())\n",
                    0),
            (Lines{"SetDisplayTitle(#1, \"new\")", "SizeMoveDisplay(#1, 10, 20, 0, 0)", "ShowHideDisplay(#1, 0)",
                   "ShowHideDisplay(#1, 1)", "ActivateDisplay(#1, 1, 0)", "CreatePointer(8x8, 4, 4, 0xffff0000)",
                   "SetPointer(#1, 2, custom)", "ShowHidePointer(#1, 1)", "ShowHidePointer(#1, 0)",
                   "ShowHidePointer(#1, 1)", "MovePointer(#1, 5, 6)", "GetMousePos(#1)", "GetMousePos(#1)",
                   "mouse 12 34"}));
}

TEST_F(DisplayAdapter, LetterboxBarsAreFilledInTheAdaptersColours)
{
  // The height limits the scale: 400 / 240 makes the 320 wide picture 533 wide, leaving 107 of 640
  // for the bars, split 53 and 54. Their x counts from the picture's left edge, hence -53 and 533.
  const std::string source =
      "CreateDisplay(2, {width = 320, height = 240, scalemode = 1, scalewidth = 640, scaleheight = 400, "
      "keepproportions = 1})\nOpenDisplay(2)\n";
  // 0x80: the alpha byte inverted, black without alpha counting as opaque.
  for (uint32_t flags : {0x80u, 0u}) {
    const std::string black = flags ? "0xff000000" : "0x00000000";
    EXPECT_EQ(starting(between(source, flags), "RectFill"),
              (Lines{"RectFill(#2, -53, 0, 53, 400, " + black + ", 0)", "RectFill(#2, 533, 0, 54, 400, " + black + ", 0)"}))
        << flags;
  }
}

TEST_F(DisplayAdapter, ClosedDisplaysAreDrawnOnlyWhenTheAdapterTakesThem)
{
  const std::string source =
      "CreateBrush(7, 8, 8, 0xFF0000)\nCreateDisplay(2, {width = 100, height = 100})\nOpenDisplay(2)\n"
      "CloseDisplay(2)\nSelectDisplay(2)\nDebugPrint('closed')\nDisplayBrush(7, 1, 2)\n";
  // Drops the calls made by opening and closing the display, leaving those that follow the
  // script's "closed" line.
  auto after = [](const Lines& lines) {
    auto at = std::find(lines.begin(), lines.end(), "closed");
    return at == lines.end() ? Lines{} : Lines(at + 1, lines.end());
  };
  EXPECT_EQ(after(between(source, 0)), Lines{});
  // The closed display is logged as #0, no longer as #2.
  EXPECT_EQ(after(between(source, 0x1000)), Lines{"BltBitMap(#0, 1,2 -> 1,2 8x8, scaled 0x0, 0x0)"});
}

TEST_F(DisplayAdapter, MonitorsAndModesComeFromTheAdaptersArrays)
{
  // Deliberately out of order: the script must get them sorted by width, then by height, so
  // 640x400 comes before 640x480.
  const std::string modes = "PM_FAKE_ADAPTER_MODES='800x600x32;640x480x32;1024x768x32;640x400x32' ";
  EXPECT_EQ(between("local m = GetMonitors()\n"
                    "DebugPrint(m[0].x, m[0].y, m[0].width, m[0].height, m[1].x, m[1].width, m[1].height)\n"
                    "local d = GetDisplayModes(1)\n"
                    "for i = 0, 3 do DebugPrint(d[i].width, d[i].height) end\n",
                    0x400, kMonitors + modes),
            (Lines{"0 0 1280 1024 1280 800 600", "GetMonitorInfo(1, 0)", "FreeMonitorInfo(1, 4)", "640 400", "640 480",
                   "800 600", "1024 768"}));
  // With no modes listed the empty array is still freed, with a count of 0. ExitOnError(0) lets
  // the script go on to print the error code.
  EXPECT_EQ(between("ExitOnError(0)\nGetDisplayModes(1)\nDebugPrint('modes', GetLastError())\n", 0x400, kMonitors),
            (Lines{"GetMonitorInfo(1, 0)", "FreeMonitorInfo(1, 0)", "modes " + std::to_string(ERR_NODISPMODES)}));
}

TEST_F(DisplayAdapter, ScreenGrabsGoThroughGrabScreenPixels)
{
  // The window grab takes in the frame: 644 x 502 around a 640 x 480 picture. The desktop grab
  // covers the first monitor only, and each grab is freed before the next begins.
  EXPECT_EQ(between("SaveSnapshot('snap.png', C('SNAPWINDOW'), C('IMGFMT_PNG'))\n"
                    "GrabDesktop(5)\nDebugPrint(GetAttribute(C('BRUSH'), 5, C('ATTRWIDTH')), "
                    "GetAttribute(C('BRUSH'), 5, C('ATTRHEIGHT')))\n",
                    0xC00, kMonitors),
            (Lines{"GrabScreenPixels(#1, 316, 241, 644, 502)", "FreeGrabScreenPixels",
                   "GrabScreenPixels(#1, 0, 0, 1280, 1024)", "FreeGrabScreenPixels", "1280 1024"}));
  pm_test::RunResult size = run("/usr/bin/python3 -c \"from PIL import Image; print(Image.open('snap.png').size)\"");
  EXPECT_EQ(size.out, "(644, 502)\n") << size.err;
}

TEST_F(DisplayAdapter, WaitsGoToTheAdapterWhenItClaimsThem)
{
  const std::string source = "VWait()\nWait(5)\n";
  // Wait(5) arrives as 100, which is 20 for each unit of the script's argument.
  EXPECT_EQ(between(source, 0x300), (Lines{"VWait(#1) 1=0", "_Sleep(100)"}));
  EXPECT_EQ(between(source, 0), Lines{});
}

TEST_F(DisplayAdapter, AnAdapterThatOffersDoubleBufferingDoesItForTheDisplay)
{
  const std::string source = "BeginDoubleBuffer(1)\nCls(0x102030)\nFlip()\nFlip(0)\nEndDoubleBuffer()\n";
  // Flip() without an argument passes 1=1, and Flip(0) passes 1=0.
  EXPECT_EQ(between(source, 0x40),
            (Lines{"BeginDoubleBuffer(#1)", "Cls(#1, 0x00102030)", "Flip(#1) 1=1", "Flip(#1) 1=0", "EndDoubleBuffer(#1)"}));
  // Not offered: the player double-buffers, the adapter sees only what is shown.
  for (const std::string& l : between(source, 0))
    EXPECT_TRUE(l.rfind("BltBitMap", 0) == 0) << l;
}

TEST_F(DisplayAdapter, TheScriptRunsInsideAdapterMainLoop)
{
  // log() rather than between(), because the lines of interest lie outside the script's own
  // output.
  Lines got = log("DebugPrint('script')\n", 0);
  // Stops here on a short log, since end() - 4 would otherwise point before its beginning.
  ASSERT_GE(got.size(), 4u);
  EXPECT_EQ(Lines(got.end() - 4, got.end()),
            (Lines{"AdapterMainLoop begin", "script", "AdapterMainLoop end 0", "CloseDisplay(#1)"}));
  // The last four lines hold no opening, so the single one came before the main loop began.
  EXPECT_EQ(starting(got, "OpenDisplay").size(), 1u);
}

TEST_F(DisplayAdapter, AForeignAdapterIsNeverCalled)
{
  // Even the script's own line is absent: the player ends with the window error before running it.
  EXPECT_EQ(log("DebugPrint('script')\n", 0, "PM_FAKE_ADAPTER_FOREIGN=1 "), Lines{});
  EXPECT_EQ(error_, message(ERR_WINDOW));
}

TEST_F(DisplayAdapter, AdaptersAreSetOnlyWhilePlugInsInitialise)
{
  EXPECT_EQ(between("DebugPrint(TestSetDisplayAdapter(0))\n", 0), Lines{std::to_string(ERR_SETADAPTER)});
}

TEST_F(DisplayAdapter, ThePixelFormatAndTheNameAreTheAdapters)
{
  const std::string source = "DebugPrint(GetRealColor(0x123456), GetAttribute(C('DISPLAY'), 1, C('ATTRADAPTER')))\n";
  // Red and blue keep their top five bits and green its top six: 0x12 becomes 0x10, 0x34 stays,
  // 0x56 becomes 0x50. DebugPrint() writes the number in decimal, hence to_string().
  EXPECT_EQ(between(source, 0, "PM_FAKE_ADAPTER_FORMAT=4 "), Lines{std::to_string(0x103450) + " fakeadapter"});
}

TEST_F(DisplayAdapter, TheRequesterAdapterTakesTheSystemRequester)
{
  // The last "1" is printed by the script, showing that the adapter's answer comes back as the
  // result of SystemRequest().
  EXPECT_EQ(between("DebugPrint(SystemRequest('T', 'body', 'Retry|Skip'))\n", 0, "PM_FAKE_REQUESTER_ADAPTER=2 "),
            (Lines{"SystemRequest(window, \"T\", \"body\", buttons 16, icon 0x20) 1=1 2=Retry|Skip", "1"}));
}

}  // namespace
