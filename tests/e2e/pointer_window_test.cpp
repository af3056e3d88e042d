// Pointer objects and MovePointer through the real player on a real X
// server: the cursor the server shows over the window, read with the XFixes
// extension (tests/tools/cursor_image.c), and where the pointer is, read by
// xdotool.
#include <functional>
#include <sstream>

#include "support/window_session.h"

namespace {

using pm_test::quote;
using pm_test::spit;

// The server's cursor image: size, hot spot, premultiplied ARGB pixels.
struct Cursor {
  int width = 0, height = 0, hot_x = 0, hot_y = 0;
  std::vector<uint32_t> pixels;
  uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  bool operator==(const Cursor& o) const
  {
    return width == o.width && height == o.height && hot_x == o.hot_x && hot_y == o.hot_y && pixels == o.pixels;
  }
};

std::ostream& operator<<(std::ostream& os, const Cursor& c)
{
  return os << c.width << "x" << c.height << " hot " << c.hot_x << "," << c.hot_y;
}

std::string k(const std::string& name) { return "GetConstant('#" + name + "')"; }

// Steps the test asks for by writing "stepN": each runs once and prints "did N".
std::string stepped_applet(const std::string& setup, const std::vector<std::string>& steps)
{
  std::string s = pm_test::WindowTest::prelude() + "ExitOnError(0)\n" + setup + "local steps = {}\n";
  for (size_t i = 0; i < steps.size(); i++)
    s += "steps[" + std::to_string(i + 1) + "] = function()\n" + steps[i] + "\nend\n";
  s += "SetInterval(9003, function()\n"
       "  for i = 1, " + std::to_string(steps.size()) + " do\n"
       "    if Exists('step' .. i) then DeleteFile('step' .. i) steps[i]() DebugPrint('did', i) end\n"
       "  end\n"
       "end, 20)\n"
       "DebugPrint('ready')\n" + pm_test::WindowTest::wait_loop();
  return s;
}

class PointerWindow : public pm_test::WindowTest {
 protected:
  void SetUp() override
  {
    pm_test::WindowTest::SetUp();
    reader_ = pm_test::binary_dir() + "/tests/tools/pm_cursor_image";
    if (!std::filesystem::exists(reader_)) GTEST_SKIP() << "no cursor reader (libxfixes-dev)";
  }
  void show(const std::string& applet)
  {
    start_player(applet, "", pm_test::player_path());
    ASSERT_TRUE(wait_for("^ready$")) << debug_text();
  }
  void step(int n)
  {
    spit(dir_ / ("step" + std::to_string(n)), "");
    ASSERT_TRUE(wait_for("^did " + std::to_string(n) + "$")) << debug_text();
  }
  Cursor cursor()
  {
    Cursor c;
    pm_test::RunResult r = x(quote(reader_));
    std::istringstream in(r.out);
    in >> c.width >> c.height >> c.hot_x >> c.hot_y;
    for (uint32_t p; in >> p;) c.pixels.push_back(p);
    EXPECT_EQ(c.pixels.size(), static_cast<size_t>(c.width) * c.height) << r.err;
    return c;
  }
  // The cursor once it is what the test waits for (the window sets it when
  // the pointer's entry reaches it); the last one read when it never is.
  Cursor cursor_when(const std::function<bool(const Cursor&)>& wanted)
  {
    Cursor c;
    for (int i = 0; i < 250; i++) {
      if (wanted(c = cursor())) return c;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ADD_FAILURE() << "the cursor stayed " << c;
    return c;
  }
  std::string reader_;
};

bool red_brush(const Cursor& c, int hot)
{
  if (c.width != 16 || c.height != 16 || c.hot_x != hot || c.hot_y != hot) return false;
  for (int y = 0; y < 16; y++)
    for (int x = 0; x < 16; x++)
      if (c.at(x, y) != (x == 0 && y == 0 ? 0u : 0xFFFF0000u)) return false;
  return true;
}

TEST_F(PointerWindow, BrushAndStandardPointersHiddenShownAndFreed)
{
  PM_NEED_X();
  // A red 16 x 16 brush whose top left pixel is masked out.
  const std::string setup = "local px = {}\nfor i = 0, 255 do px[i] = 0xFFFF0000 end\npx[0] = 0\n"
                            "RGBArrayToBrush(1, px, 16, 16, " + k("MASK") + ")\n"
                            "CreatePointer(1, " + k("BRUSH") + ", 1)\n"
                            "CreatePointer(2, " + k("BRUSH") + ", 1, 20, 20)\n"
                            "CreatePointer(3, " + k("POINTER") + ", " + k("STDPTR_BUSY") + ")\n"
                            "CreatePointer(4, " + k("POINTER") + ", " + k("STDPTR_SYSTEM") + ")\n";
  const std::string width = "GetAttribute(" + k("POINTER") + ", 1, " + k("ATTRWIDTH") + ")";
  show(stepped_applet(setup, {
      "SetPointer(1)",
      "SetPointer(4)",
      "SetPointer(3)",
      "HidePointer()",
      "ShowPointer()",
      "SetPointer(1)\nDebugPrint('pointer', " + width + ", GetAttribute(" + k("POINTER") + ", 1, " + k("ATTRTYPE") +
          "), GetAttribute(" + k("DISPLAY") + ", 0, " + k("ATTRPOINTER") + "))\n"
          "FreePointer(1)\n" + width + "\nDebugPrint('freed', GetLastError())",
      "SetPointer(2)\nDebugPrint('now', GetAttribute(" + k("DISPLAY") + ", 0, " + k("ATTRPOINTER") + "))",
  }));
  x("xdotool mousemove --sync 400 400");  // over display 1 (320, 272, 640 x 480)

  step(1);
  Cursor brush = cursor_when([](const Cursor& c) { return red_brush(c, 8); });
  EXPECT_TRUE(red_brush(brush, 8)) << brush;
  // While a standard cursor comes in, the server may report a blank 1 x 1
  // image for a moment: the new one is the first that is neither.
  step(2);
  Cursor arrow = cursor_when([&](const Cursor& c) { return !(c == brush) && c.width > 1; });
  step(3);
  Cursor busy = cursor_when([&](const Cursor& c) { return !(c == arrow) && c.width > 1; });
  EXPECT_FALSE(busy == arrow) << arrow;
  step(4);
  cursor_when([](const Cursor& c) { return c.width == 1 && c.height == 1; });
  for (int i = 0; i < 3; i++) EXPECT_EQ(cursor().width, 1) << "not hidden for good";
  step(5);
  EXPECT_EQ(cursor_when([&](const Cursor& c) { return c == busy; }), busy);

  step(6);
  EXPECT_EQ(lines("^pointer ").size(), 1u);
  EXPECT_TRUE(wait_for("^pointer 16 2 1$")) << debug_text();
  EXPECT_TRUE(wait_for("^freed 1320$")) << debug_text();
  // Freed while shown: the display keeps showing it.
  Cursor kept = cursor_when([](const Cursor& c) { return red_brush(c, 8); });
  EXPECT_TRUE(red_brush(kept, 8)) << kept;
  step(7);
  Cursor second = cursor_when([](const Cursor& c) { return red_brush(c, 15); });
  EXPECT_TRUE(red_brush(second, 15)) << second;
  EXPECT_TRUE(wait_for("^now 2$")) << debug_text();
  EXPECT_EQ(stop_player(), 0);
}

class MovePointer : public pm_test::WindowTest {
 protected:
  // Where xdotool sees the pointer: "x y".
  std::string location()
  {
    std::string out = x("xdotool getmouselocation").out;
    int px = -1, py = -1;
    std::sscanf(out.c_str(), "x:%d y:%d", &px, &py);
    return std::to_string(px) + " " + std::to_string(py);
  }
  std::string location_when(const std::string& wanted)
  {
    std::string at;
    for (int i = 0; i < 250 && (at = location()) != wanted; i++)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return at;
  }
};

// Positions are the display's picture coordinates: special positions resolve
// against the picture and the pointer's size, then scale and the letterbox
// bars carry them into the window.
TEST_F(MovePointer, PlacesThePointerInPictureCoordinates)
{
  PM_NEED_X();
  const std::string setup =
      "CreateDisplay(2, {x = 0, y = 0, width = 400, height = 400, title = 'scaled', scalemode = 1, "
      "scalewidth = 800, scaleheight = 600, keepproportions = true})\n";
  start_player(stepped_applet(setup, {"MovePointer(" + k("CENTER") + ", " + k("CENTER") + ")",
                                      "OpenDisplay(2)\nSelectDisplay(2)\nMovePointer(100, 50)"}),
               "", pm_test::player_path());
  ASSERT_TRUE(wait_for("^ready$")) << debug_text();
  spit(dir_ / "step1", "");
  ASSERT_TRUE(wait_for("^did 1$"));
  // The default display is centred at (320, 272); a standard pointer is 32 x 32.
  EXPECT_EQ(location_when("624 496"), "624 496");
  spit(dir_ / "step2", "");
  ASSERT_TRUE(wait_for("^did 2$"));
  // 1.5 times as large, behind a bar of 100 pixels on the left.
  EXPECT_EQ(location_when("250 75"), "250 75");
  EXPECT_EQ(stop_player(), 0);
}

}  // namespace
