// What the transitionfx tests share: applets run in the test player
// headless with a prelude (constants, error capture, no frame limit), the
// debug text they print, and the Python model of the effects.
#pragma once

#include <filesystem>
#include <string>

#include "e2e/brush_support.h"

namespace transition_test {

constexpr const char* kPrelude = R"(
function C(n) return GetConstant('#' .. n) end
function E(f) ExitOnError(0) f() local e = GetLastError() ExitOnError(1) return e end
function snap(f) SaveSnapshot(f, C('SNAPDISPLAY'), C('IMGFMT_PNG')) end
SetFPSLimit(1000)
)";

class TransitionTest : public brush_test::BrushTest {
 protected:
  // Runs source in the test player; the debug text before the error report.
  std::string log(const std::string& source, std::string* error = nullptr)
  {
    std::filesystem::remove(dir_ / "debug.txt");
    const std::string applet = compile_tl(kPrelude + source);
    pm_test::RunResult r = run("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " +
                               pm_test::quote(pm_test::binary_dir() + "/pantomime_testplayer") + " " + device() +
                               " -QUIET " + pm_test::quote(applet));
    const std::string text = debug_text();
    const std::string reported = pm_test::reported_error(text);
    if (error) *error = reported;
    else EXPECT_EQ(reported, "") << text;
    EXPECT_NE(r.status, 99) << r.err;
    return text.substr(0, text.find("@_pmerror"));
  }
  std::string model(const std::string& args)
  {
    return run("/usr/bin/python3 " + pm_test::quote(pm_test::source_dir() + "/tests/fx/model/fx_model.py") + " " +
               args)
        .out;
  }
  static std::string code(ErrorCode c) { return std::to_string(c); }
};

}  // namespace transition_test
