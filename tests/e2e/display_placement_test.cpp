// The placement a "rememberposition" display keeps in the applet's
// preferences when its window closes, read back by the applet.
#include <string>

#include "e2e/system_test_support.h"

namespace {

class DisplayPlacement : public system_test::SystemTest {
 protected:
  std::string run_as(const std::string& source)
  {
    pm_test::RunResult r = play_applet(applet_with_identifier(source, "com.example.place"));
    EXPECT_EQ(r.status, 0) << r.err << debug_text();
    return debug_text();
  }
};

const char* kShowPlacement =
    "local t = {}\nLoadPrefs(t)\n"
    "if not HaveItem(t, '__placement') then DebugPrint('none') else\n"
    "  local p = t.__placement[5]\n"
    "  DebugPrint(p.active, p.x, p.y, p.width, p.height, p.scalewidth, p.scaleheight, p.autoscale,\n"
    "             p.layerscale, p.sizeable, ByteLen(p.osdata))\n"
    "end\n";

TEST_F(DisplayPlacement, ARememberingDisplaySavesWhereItWasWhenItCloses)
{
  EXPECT_EQ(run_as("CreateDisplay(5, {x = 30, y = 40, width = 200, height = 100, rememberposition = 1,\n"
                   "                  sizeable = 1})\n"
                   "OpenDisplay(5)\nCloseDisplay(5)\n" +
                   std::string(kShowPlacement)),
            "1 30 40 200 100 0 0 0 0 1 44\n");
  // The next run finds it; freeing the display later saves nothing new.
  EXPECT_EQ(run_as(kShowPlacement), "1 30 40 200 100 0 0 0 0 1 44\n");
}

TEST_F(DisplayPlacement, OthersSaveNothing)
{
  // Not remembering, and remembering under an automatic id.
  EXPECT_EQ(run_as("CreateDisplay(5, {x = 30, y = 40, width = 20, height = 10})\nOpenDisplay(5)\nCloseDisplay(5)\n"
                   "local h = CreateDisplay(nil, {width = 20, height = 10, rememberposition = 1})\n"
                   "OpenDisplay(h)\nCloseDisplay(h)\n" +
                   std::string(kShowPlacement)),
            "none\n");
}

}  // namespace
