// The moving effects through the test player: slides, cards, the spiral, swiss, quad
// rectangles, splits, up-and-down and the turn-downs on a whole
// picture (DisplayTransitionFX, every step recorded by FxTestFrames) against
// tests/fx/model/moves.py on pictures PIL reads.
#include <string>

#include "e2e/brush_support.h"

namespace {

class MoveEffectRuns : public brush_test::BrushTest {
 protected:
  std::string log(const std::string& source) { return test_player("SetFPSLimit(1000)\n" + source); }
  std::string model(const std::string& args)
  {
    return run("/usr/bin/python3 " + pm_test::quote(pm_test::source_dir() + "/tests/fx/model/fx_model.py") + " " +
               args)
        .out;
  }
};

TEST_F(MoveEffectRuns, WholePictureFramesEqualTheModel)
{
  struct Case {
    int type, speed, parameter, frames;
  } cases[] = {
      {101, -1, 0x00FF00, 82}, {102, 7, -1, 12}, {103, -2, 0x112233, 60}, {104, 5, 0, 12},
      {111, -1, -1, 30}, {112, 4, -1, 8}, {105, 3, -1, 80}, {106, -1, -1, 20}, {107, 3, -1, 14}, {108, -1, -1, 11},
      {109, 2, -1, 5}, {110, 7, -1, 19}, {128, -1, -1, 30}, {129, 4, -1, 8}, {130, -2, -1, 41},
      {131, 6, -1, 7},
  };
  // The new picture from an independent tool: a gradient, every row its own.
  ASSERT_EQ(run("convert -size 41x30 gradient:'#00FFFF-#FF00FF' PNG24:new.png").status, 0);
  for (const Case& c : cases) {
    const std::string t = std::to_string(c.type), s = std::to_string(c.speed), p = std::to_string(c.parameter);
    log(R"(
CreateBGPic(2, 41, 30, 0xFF0000)
LoadBGPic(3, 'new.png')
CreateDisplay(2, {bgpic = 2})
SelectDisplay(2)
Box(5, 4, 20, 9, 0x0000FF)
SaveSnapshot('old.png', GetConstant('#SNAPDISPLAY'), GetConstant('#IMGFMT_PNG'))
FxTestFrames('f')
DisplayTransitionFX(3, {type = )" + t + ", speed = " + s + ", parameter = " + p + R"(})
)");
    EXPECT_EQ(model("check " + t + " 0 old.png new.png 0 0 f " + s + " " + p + " 0"),
              "frames " + std::to_string(c.frames) + "\n")
        << t;
  }
}

}  // namespace
