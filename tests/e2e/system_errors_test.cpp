// The error mechanisms of the system library through the real player: the
// RaiseOnError handler, ExitOnError and GetLastError, Error and Assert,
// which errors bypass them, and the value and metatable commands.
#include <string>

#include "e2e/system_test_support.h"

namespace {

using system_test::message;

// Through the inherited helpers ok yields what a script printed, error the message it failed with,
// and debug_text the output of the latest run.
class SystemErrors : public system_test::SystemTest {};

// Once the handler returns, the script goes on and the failed command yields Nil.
TEST_F(SystemErrors, HandlerGetsCodeMessageCommandAndLineOnce)
{
  EXPECT_EQ(ok("RaiseOnError(function(code, text, command, line) DebugPrint('handler', code, text, command, line) end)\n"
               "local r = FreeMem(7)\n"
               "DebugPrint('after', r)\n"
               "StopTimer(3)\n"
               "RaiseOnError(Nil)\n"
               "DebugPrint('removed')\n"),
            "handler 1180 Could not find memory block 7! FreeMem 2\nafter Nil\n"
            "handler 1181 Could not find timer 3! StopTimer 4\nremoved\n");
  // With the handler removed the same kind of failure ends the script again.
  EXPECT_EQ(error("RaiseOnError(function() end)\nRaiseOnError(Nil)\nFreeMem(9)\n"), "Could not find memory block 9!");
}

TEST_F(SystemErrors, ErrorsInsideTheHandler)
{
  // Both bodies must replace the error of FreeMem(1), which called the handler, with their own.
  struct Case {
    const char* handler_body;
    const char* reported;
  } cases[] = {
      // An error the handler raises becomes the failing command's error.
      {"Error('from the handler')", "from the handler"},
      // A command failing inside the handler is not handed to it again.
      {"FreeMem(8)", "Could not find memory block 8!"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(error(std::string("RaiseOnError(function() DebugPrint('in') ") + c.handler_body +
                    " end)\nFreeMem(1)\nDebugPrint('not reached')\n"),
              c.reported);
    // The output shows that the handler really ran before the error was reported.
    EXPECT_EQ(debug_text().substr(0, 3), "in\n") << c.handler_body;
    EXPECT_EQ(debug_text().find("not reached"), std::string::npos);
  }
  // End inside the handler ends the script with its exit value.
  pm_test::RunResult r = play_applet(compile_tl("RaiseOnError(function() End(4) end)\nFreeMem(1)\nDebugPrint('no')\n"));
  // The status is End's argument, not that of a failed run.
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(debug_text(), "");
}

// ExitOnError(0) wins over an installed handler, which is why 'never' must not appear.
TEST_F(SystemErrors, ExitOnErrorOffKeepsTheCodeForGetLastError)
{
  // Reading the code does not clear it, so 1180 prints twice. The timer commands then succeed and
  // leave 0.
  EXPECT_EQ(ok("RaiseOnError(function() DebugPrint('never') end)\n"
               "ExitOnError(0)\n"
               "local r = FreeMem(5)\n"
               "DebugPrint(r, GetLastError(), GetLastError())\n"
               "local t = GetTimer(StartTimer(Nil))\n"
               "DebugPrint(GetLastError())\n"
               "ExitOnError(1)\n"
               "DebugPrint(GetLastError())\n"),
            "Nil 1180 1180\n0\n0\n");
}

// A missing memory block goes through the handler, but a wrong type or number of arguments does
// not, even for the same FreeMem.
TEST_F(SystemErrors, RaisedErrorsPassBothMechanisms)
{
  // Argument checks raise at once: no handler, no GetLastError, no ExitOnError.
  struct Case {
    // Script line that switches on one of the two mechanisms before the bad call.
    const char* setup;
  } cases[] = {{"RaiseOnError(function() DebugPrint('handler') end)"}, {"ExitOnError(0)"}};
  for (const Case& c : cases) {
    EXPECT_EQ(error(std::string(c.setup) + "\nAllocMem({}, 4)\nDebugPrint('went on')\n"), "Number expected in argument 1!")
        << c.setup;
    // The word could only come from the handler's own DebugPrint.
    EXPECT_EQ(debug_text().find("handler"), std::string::npos);
    EXPECT_EQ(debug_text().find("went on"), std::string::npos);
    EXPECT_EQ(error(std::string(c.setup) + "\nFreeMem(1, 2)\n"), message(ERR_TOOMANYARGS)) << c.setup;
  }
}

// Assert hands its argument back when it passes.
TEST_F(SystemErrors, ErrorAndAssert)
{
  // The text is the message itself, never a format.
  EXPECT_EQ(error("Error('100% sure: %s %d')"), "100% sure: %s %d");
  // An empty string passes Assert, although IIf takes it as false in ValuesAndConstants.
  EXPECT_EQ(ok("DebugPrint(Assert(''), Assert('x'), Assert(3))\nDebugPrint(GetErrorName(1493))\n"),
            " x 3\nAssertion failed!\n");
  for (const char* value : {"0", "Nil"}) EXPECT_EQ(error(std::string("Assert(") + value + ")"), "Assertion failed!");
  // NODEBUG turns Assert (and the debug output) off: the script reaches End.
  pm_test::RunResult r = play_applet(compile_tl("Assert(0)\nDebugPrint('quiet')\nEnd(6)\n"), "", "-NODEBUG");
  // Status 6 proves that Assert(0) let the script run on to End.
  EXPECT_EQ(r.status, 6);
  EXPECT_EQ(debug_text(), "");
}

// IIf counts 0, the empty string and Nil as false, unlike plain Lua, where only nil and false are.
TEST_F(SystemErrors, ValuesAndConstants)
{
  // The block is allocated first so that GetMemPointer(1) has something to point to. The
  // lower-case #ticks shows that case does not matter in constant names.
  EXPECT_EQ(ok("AllocMem(1, 4)\n"
               "DebugPrint(GetType(Nil), GetType(1), GetType('s'), GetType({}), GetType(DebugPrint), GetType(GetMemPointer(1)))\n"
               "DebugPrint(IsNil(Nil), IsNil(0), IIf(0, 'a', 'b'), IIf('', 1, 2), IIf('x', 1, 2), IIf(Nil, 1, 2), IIf(-1, 1, 2))\n"
               "DebugPrint(GetConstant('#SECONDS'), GetConstant('#ticks'), GetConstant('#AMIGAICON_SHOW'), GetConstant('#PM_LINUX'))\n"
               "DebugPrint(GetConstant('#LANGUAGE_ZULU'), GetConstant('#COUNTRY_ZAMBIA'), GetConstant('#ERR_RANDOMIZE'))\n"),
            "0 2 3 4 5 9\n1 0 b 2 1 2 1\n0 2 ::show 1\n183 232 1602\n");
  struct Case {
    const char* source;
    std::string reported;
  } cases[] = {
      {"IIf({}, 1, 2)", message(ERR_WRONGDTYPE)},
      {"IIf(1, 2)", message(ERR_MISSINGPARAMTR)},
      {"GetConstant('SECONDS')", message(ERR_WRONGUSAGE)},
      {"GetConstant('#1x')", message(ERR_SYNTAXERROR)},
      {"GetConstant('#PM_WINDOWS')", "Constant #PM_WINDOWS not found!"},
  };
  // GetConstant tells three failures apart: a missing #, a malformed name and a well-formed but
  // unknown one.
  for (const Case& c : cases) EXPECT_EQ(error(c.source), c.reported) << c.source;
}

// __index is asked only while the key is absent: t.x gives 'meta x' until RawSet stores 5, and
// RawGet never asks it.
TEST_F(SystemErrors, MetatablesAndRawAccess)
{
  // The locked metatable must come last, because a __metatable field makes any later SetMetaTable
  // on t fail.
  EXPECT_EQ(ok("local t = {}\n"
               "DebugPrint(GetMetaTable(t))\n"
               "local mt = {__index = function(t, k) return 'meta ' .. k end}\n"
               "DebugPrint(SetMetaTable(t, mt) == t, GetMetaTable(t) == mt, t.x, RawGet(t, 'x'))\n"
               "RawSet(t, 'x', 5)\nDebugPrint(t.x, RawEqual(t, t), RawEqual(t, {}))\n"
               "SetMetaTable(t, {__metatable = 'locked'})\nDebugPrint(GetMetaTable(t))\n"
               "local used, limit = GCInfo()\nDebugPrint(used > 0, limit > 0)\nCollectGarbage()\n"),
            "Nil\n1 1 meta x Nil\n5 1 0\nlocked\n1 1\n");
  // The second call is the one that fails; the first only sets the lock.
  EXPECT_EQ(error("local t = {}\nSetMetaTable(t, {__metatable = 1})\nSetMetaTable(t, {})"), message(ERR_PROTMETATABLE));
  EXPECT_EQ(error("SetMetaTable({}, 5)"), message(ERR_TABLEORNIL));
  EXPECT_EQ(error("SetMetaTable(5, {})"), "Table expected in argument 1!");
}

}  // namespace
