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
    return test_player(kPrelude + source, error);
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
