// GetAttribute of brushes, memory blocks, event handlers, intervals,
// timeouts, files, directories and the kinds that answer ATTRCOUNT alone,
// through the real player; GrabDesktop without a screen to read; and, under
// Xvfb, the task bar band that the desktop's work area leaves.
#include <string>

#include "e2e/system_test_support.h"
#include "support/window_session.h"

namespace {

using system_test::message;

// A(kind, id, attribute): GetAttribute by constant names; E(...) its error
// code (0 when it answered).
const char* const kHelpers =
    "function C(n) return GetConstant('#' .. n) end\n"
    "function A(kind, id, attr) return GetAttribute(C(kind), id, C(attr)) end\n"
    "function E(kind, id, attr) ExitOnError(0) GetAttribute(C(kind), id, C(attr)) local code = GetLastError() "
    "ExitOnError(1) return code end\n";

class AttributeRows : public system_test::SystemTest {};

TEST_F(AttributeRows, EachKindAnswersItsAttributes)
{
  // Every DebugPrint gives one expected line, in source order. The function is compared with tick
  // inside the script, so the expected text holds a plain 1 and does not depend on how a function
  // value prints. The interval is set without user data and answers 0, while the timeout gives
  // back its 'data'.
  EXPECT_EQ(ok(std::string(kHelpers) +
               "CreateBrush(1, 40, 30, 0xFF0000)\n"
               "DebugPrint('brush', A('BRUSH', 1, 'ATTRWIDTH'), A('BRUSH', 1, 'ATTRHEIGHT'), A('BRUSH', 1, 'ATTRHASMASK'), "
               "A('BRUSH', 1, 'ATTRHARDWARE'), A('BRUSH', 1, 'ATTRDISPLAY'), A('BRUSH', 1, 'ATTRLOADER'))\n"
               "AllocMem(2, 1000)\nDebugPrint('memory', A('MEMORY', 2, 'ATTRSIZE'))\n"
               "function tick() end\n"
               "SetInterval(3, tick, 250)\nSetTimeout(4, tick, 5000, 'data')\n"
               "DebugPrint('interval', A('INTERVAL', 3, 'ATTRDURATION'), A('INTERVAL', 3, 'ATTRFUNCTION') == tick, "
               "A('INTERVAL', 3, 'ATTRUSERDATA'))\n"
               "DebugPrint('timeout', A('TIMEOUT', 4, 'ATTRDURATION'), A('TIMEOUT', 4, 'ATTRUSERDATA'))\n"
               "OpenFile(5, 'f.txt', C('MODE_WRITE'))\nOpenDirectory(6, '.')\n"
               "DebugPrint('file', A('FILE', 5, 'ATTRMODE') == C('MODE_WRITE'), A('FILE', 5, 'ATTRADAPTER'), "
               "A('DIRECTORY', 6, 'ATTRADAPTER'))\n"),
            "brush 40 30 0 0 -1 inbuilt\nmemory 1000\ninterval 250 1 0\ntimeout 5000 data\nfile 1 inbuilt inbuilt\n");
}

TEST_F(AttributeRows, EventHandlersAreFoundByTheirNames)
{
  // Before anything is installed, a known handler name answers 0 for both its function and its
  // user data. After InstallEventHandler the same name gives the function and the 'user' value.
  // The last line separates two refusals: an unknown handler name is ERR_UNKNOWNTAG, a known one
  // asked for a width is ERR_UNKNOWNATTR.
  EXPECT_EQ(ok(std::string(kHelpers) +
               "function down() end\n"
               "DebugPrint(A('EVENTHANDLER', 'onkeydown', 'ATTRFUNCTION'), A('EVENTHANDLER', 'OnMusicEnd', 'ATTRUSERDATA'))\n"
               "InstallEventHandler({onkeydown = down}, 'user')\n"
               "DebugPrint(A('EVENTHANDLER', 'onkeydown', 'ATTRFUNCTION') == down, "
               "A('EVENTHANDLER', 'onkeydown', 'ATTRUSERDATA'))\n"
               "DebugPrint(E('EVENTHANDLER', 'bogus', 'ATTRFUNCTION'), E('EVENTHANDLER', 'onkeydown', 'ATTRWIDTH'))\n"),
            "0 0\n1 user\n" + std::to_string(ERR_UNKNOWNTAG) + " " + std::to_string(ERR_UNKNOWNATTR) + "\n");
  // Run without E, the refusal ends the script. Only the offending name is looked for in the
  // report, so its other wording may change.
  EXPECT_EQ(error(std::string(kHelpers) + "A('EVENTHANDLER', 'bogus', 'ATTRFUNCTION')\n").find("bogus") !=
                std::string::npos,
            true);
}

TEST_F(AttributeRows, KindsOfCountsAloneRefuseOtherAttributes)
{
  // Id 0 with ATTRCOUNT counts the objects of the kind, here the two menus. Menu 1 exists, so its
  // refusal is about the attribute; no sprite is created, and that query gives ERR_WRONGUSAGE
  // instead.
  EXPECT_EQ(ok(std::string(kHelpers) +
               "CreateMenu(1, {{'File', {{'Quit', id = 'quit'}}}})\nCreateMenu(2, {{'Edit', {{'Copy', id = 'copy'}}}})\n"
               "DebugPrint(A('MENU', 0, 'ATTRCOUNT'), E('MENU', 1, 'ATTRWIDTH'), E('SPRITE', 1, 'ATTRWIDTH'))\n"),
            "2 " + std::to_string(ERR_UNKNOWNATTR) + " " + std::to_string(ERR_WRONGUSAGE) + "\n");
}

TEST_F(AttributeRows, NotFoundObjectsGiveTheirKindsErrors)
{
  struct Case {
    const char* kind;
    // Id 9 is never created. One attribute serves all four kinds because the expected answer is
    // the kind's own not-found code, not ERR_UNKNOWNATTR.
    ErrorCode code;
  } cases[] = {{"BRUSH", ERR_FINDBRUSH}, {"MEMORY", ERR_FINDMEMBLK}, {"FILE", ERR_FINDFILE}, {"DIRECTORY", ERR_FINDDIR}};
  for (const Case& c : cases)
    EXPECT_EQ(ok(std::string(kHelpers) + "DebugPrint(E('" + c.kind + "', 9, 'ATTRADAPTER'))\n"),
              std::to_string(c.code) + "\n")
        << c.kind;
}

// Headless, no screen can be read: the grab's own error, as SaveSnapshot's.
TEST_F(AttributeRows, GrabDesktopWithoutAScreen)
{
  EXPECT_EQ(error(std::string(kHelpers) + "GrabDesktop(1)\n"), message(ERR_GRABSCREEN));
  // The negative x is reported even though no screen can be read, so the options must be checked
  // before the grab is tried.
  EXPECT_EQ(error(std::string(kHelpers) + "GrabDesktop(1, {x = -1})\n"), message(ERR_WRONGUSAGE));
}

class TaskBar : public pm_test::WindowTest {};

TEST_F(TaskBar, TheBandOutsideTheWorkAreaIsTheTaskBar)
{
  PM_NEED_X();
  if (!pm_test::tool_exists("xprop")) GTEST_SKIP() << "xprop is not installed";
  const std::string band = "DebugPrint('band', GetAttribute(C('DISPLAY'), 1, C('ATTRHOSTTASKBAR')))\n";
  start_player(pm_test::WindowTest::prelude() + kHelpers + band, "", pm_test::player_path());
  ASSERT_TRUE(wait_for("^band ")) << debug_text();
  // No work area has been set on the root window yet, so there is no band and all five values are
  // 0.
  EXPECT_EQ(lines("^band "), std::vector<std::string>{"band 0 0 0 0 0"});
  // The first player has to end before the property changes, so that the second run alone sees the
  // new work area and its log holds a single band line.
  wait_player();
  pm_test::RunResult r = x("xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA '0, 0, 1280, 984'");
  ASSERT_EQ(r.status, 0) << r.err;
  start_player(pm_test::WindowTest::prelude() + kHelpers + band, "", pm_test::player_path());
  ASSERT_TRUE(wait_for("^band ")) << debug_text();
  // The work area covers rows 0 to 983 at full width. The band starts where it ends, at y 984, and
  // its 40 rows reach the bottom of a 1280 x 1024 screen (984 + 40 = 1024).
  EXPECT_EQ(lines("^band "), std::vector<std::string>{"band 0 984 1280 40 0"});
}

}  // namespace
