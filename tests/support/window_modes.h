// Window tests that change the screen's video mode: the test's X server
// (white root, no window manager) gets the modes 640 x 480, 800 x 600 and
// 1024 x 768 beside its own 1280 x 1024 through xrandr, so that SDL lists
// and switches them; xdpyinfo tells the screen's size, import reads it
// whole at that size. Header-only.
#pragma once

#include <cstdio>
#include <string>

#include "support/window_session.h"

namespace pm_test {

class ModeWindowTest : public WindowTest {
 protected:
  struct ScreenSize {
    int width = 0, height = 0;
  };

  // The server (-noreset keeps modes added by clients that left) with the
  // three modes added; false with what xrandr said in *why.
  bool start_x_with_modes(std::string* why)
  {
    if (!start_x("-wr")) return false;
    struct Mode {
      const char* name;
      const char* timing;  // pixel clock (MHz), horizontal and vertical timings
    } modes[] = {
        {"640x480", "25.175 640 656 752 800 480 490 492 525"},
        {"800x600", "40 800 840 968 1056 600 601 605 628"},
        {"1024x768", "65 1024 1048 1184 1344 768 771 777 806"},
    };
    for (const Mode& m : modes) {
      RunResult a = x(std::string("xrandr --newmode ") + m.name + " " + m.timing);
      RunResult b = x(std::string("xrandr --addmode screen ") + m.name);
      if (a.status != 0 || b.status != 0) {
        *why = a.err + b.err;
        return false;
      }
    }
    return true;
  }

  ScreenSize screen_size()
  {
    ScreenSize s;
    std::string out = x("xdpyinfo").out;
    size_t at = out.find("dimensions:");
    if (at != std::string::npos) std::sscanf(out.c_str() + at, "dimensions: %dx%d", &s.width, &s.height);
    return s;
  }
  // Waits until the screen has that size (a mode switch takes effect when
  // its window maps); true when it came.
  bool wait_screen(int width, int height, int timeout_ms = 10000)
  {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    do {
      ScreenSize s = screen_size();
      if (s.width == width && s.height == height) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < until);
    return false;
  }
  // The whole screen at its size now.
  Picture whole_screen()
  {
    ScreenSize s = screen_size();
    return screen(0, 0, s.width, s.height);
  }
};

#define PM_NEED_X_MODES()                                                                                \
  do {                                                                                                   \
    for (const char* tool : {"xvfb-run", "xrandr", "xdpyinfo", "import"})                                \
      if (!pm_test::tool_exists(tool)) GTEST_SKIP() << tool << " is not installed";                     \
    std::string why;                                                                                     \
    ASSERT_TRUE(start_x_with_modes(&why)) << why << pm_test::slurp(dir_ / "x-log.txt");                  \
  } while (0)

}  // namespace pm_test
