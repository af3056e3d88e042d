// What the transition tests through the test player share: the applet
// prelude (C, snap), running an applet and keeping its debug text, the
// model's check of recorded frames (tests/fx/model/fx_model.py), and a
// scene of a random picture on a 48 x 36 display with a random brush 1.
// Header-only.
#pragma once

#include <string>

#include "e2e/brush_support.h"

namespace fx_e2e {

constexpr const char* kPrelude = R"(
function C(n) return GetConstant('#' .. n) end
SetFPSLimit(1000)
function snap(name) SaveSnapshot(name, C('SNAPDISPLAY'), C('IMGFMT_PNG')) end
)";

class TransitionRuns : public brush_test::BrushTest {
 protected:
  // Runs source in the test player; the debug text before the error report.
  std::string log(const std::string& source) { return test_player(kPrelude + source); }
  // fx_model.py check of the frames prefix<k>.png of brush.png drawn at
  // (x, y) over old.png.
  std::string check(int type, const std::string& prefix, int x, int y, int speed, int parameter, int seed = 0)
  {
    return run("/usr/bin/python3 " + pm_test::quote(pm_test::source_dir() + "/tests/fx/model/fx_model.py") +
               " check " + std::to_string(type) + " 0 old.png brush.png " + std::to_string(x) + " " +
               std::to_string(y) + " " + prefix + " " + std::to_string(speed) + " " + std::to_string(parameter) +
               " " + std::to_string(seed))
        .out;
  }
  // A display of 48 x 36 (with layers when asked) showing a random picture,
  // a random brush 1 of w x h (saved as brush.png) and the display saved as
  // old.png.
  std::string scene(int w, int h, bool layers = false)
  {
    const brush_test::Brush back = brush_test::random_brush(48, 36, brush_test::NONE, 5);
    const brush_test::Brush front = brush_test::random_brush(w, h, brush_test::NONE, 6);
    return brush_test::make_brush(9, back) + brush_test::make_brush(1, front) + "CreateBGPic(2, 48, 36)\n" +
           (layers ? "CreateDisplay(2, {bgpic = 2, layers = 1})\n" : "CreateDisplay(2, {bgpic = 2})\n") +
           "SelectDisplay(2)\nDisplayBrush(9, 0, 0)\nSaveBrush(1, 'brush.png', 0, 1)\nsnap('old.png')\n";
  }
};

}  // namespace fx_e2e
