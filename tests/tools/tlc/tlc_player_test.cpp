// Programs compiled by pmtlc and run by the real player: their output, and
// error reports that name the source file and its own line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/error/error.h"
#include "support/run_in_folder.h"
#include "tlc_programs.h"

namespace fs = std::filesystem;

namespace {

// Wrapped in single quotes where commands are built, so that the shell takes the path as one word.
const std::string kBin = PM_BINARY_DIR;

using pm_test::slurp;
using Result = pm_test::RunResult;

// A test first calls compile, which leaves the applet in the folder, and then play with that
// applet's file name. Tests of error reports also pass device(), and read the result with
// debug_text() once the player has ended.
class PlayerRunsCompiledPrograms : public pm_test::FolderTest {
 protected:
  PlayerRunsCompiledPrograms() : FolderTest("pm_tlc") {}

  // Compiles `name`.tl (written with `source`) to `name`.pma in the test folder.
  void compile(const std::string& name, const std::string& source) {
    // The stream is a temporary and closes at the semicolon, so the compiler finds the complete
    // file.
    std::ofstream(dir_ / (name + ".tl"), std::ios::binary) << source;
    Result r = run("'" + kBin + "/tools/pmtlc' " + name + ".tl");
    // An assertion in a helper returns from the helper only: the failure is recorded, but the
    // calling test goes on to play.
    ASSERT_EQ(r.status, 0) << r.err;
  }
  // The arguments reach the shell as written, so callers can mix options with file names and do
  // their own quoting.
  Result play(const std::string& args) { return run("'" + kBin + "/pantomime' " + args); }
  // Must name the same file as debug_text() reads.
  std::string device() const { return "-DEBUGDEVICE '::file" + (dir_ / "debug.txt").string() + "'"; }
  std::string debug_text() const { return slurp(dir_ / "debug.txt"); }

  // Takes the wording from the error table, so the tests need no copy of it.
  static std::string message(ErrorCode code) {
    char buf[1024];
    error_text(code, buf, sizeof buf);
    return buf;
  }
};

TEST_F(PlayerRunsCompiledPrograms, EveryConstructPrintsThroughTheLibrary) {
  compile("constructs",
          "-- Global names are lower case in the chunk: DEBUGPRINT is DebugPrint.\n"
          "local print = DEBUGPRINT\n"
          "local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end\n"
          "print('fib', fib(15))\n"
          "print(7 // 2, -7 % 2, 1 << 4, 5 & 3, 5 | 2, 5 ~ 1, ~0, 2 ^ 10, 7 / 2)\n"
          "print(1 < 2, 1 == 2, not 0, nil or 'x', 0 and 1)\n"
          "local t = {10, 20, 30, name = 'tab'}\n"
          "print(t[0], t[2], t.name)\n"
          "local s = ''\n"
          "for i = 1, 3 do s = s .. i end\n"
          "for i = 3, 1, -1 do s = s .. i end\n"
          "local j = 0\n"
          "while true do j = j + 1 if j == 3 then break end end\n"
          "repeat j = j - 1 until j == 0\n"
          "print(s, j)\n"
          "local function range(n) return function(_, i) if i < n then return i + 1 end end, 0, 0 end\n"
          "local sum = 0\n"
          "for i in range(4) do sum = sum + i end\n"
          "print('sum', sum)\n"
          "local function counter() local c = 0 return function() c = c + 1 return c end end\n"
          "local c1 = counter() c1() print('counter', c1())\n"
          "local obj = {v = 1}\n"
          "function obj:add(n) self.v = self.v + n return self end\n"
          "obj:add(2):add(3)\n"
          "print('method', obj.v)\n"
          "local function va(first, ...) return first, arg.n, arg[0] end\n"
          "print(va('a', 'b', 'c'))\n"
          "local a, b = 1, 2\n"
          "a, b = b, a\n"
          "print(a, b)\n"
          "if a > b then print('gt') elseif a == b then print('eq') else print('lt') end\n");
  Result r = play("constructs.pma");
  EXPECT_EQ(r.status, 0) << r.err;
  // Some values are particular to this language. Tables count from 0, so t[0] is 10, and va('a',
  // 'b', 'c') gives a 2 b because arg holds only the two extra arguments. Comparisons yield 1 or
  // 0, -7 % 2 keeps the sign of -7, and ~0 shows that bit operators work on 32 unsigned bits.
  // range(4) yields 1 to 4, hence the sum 10.
  EXPECT_EQ(r.out,
            "fib 610\n"
            "3 -1 16 1 7 4 4294967295 1024 3.5\n"
            "1 0 1 x 0\n"
            "10 30 tab\n"
            "123321 0\n"
            "sum 10\n"
            "counter 2\n"
            "method 6\n"
            "a 2 b\n"
            "2 1\n"
            "gt\n");
}

// The player's DebugPrint writes nil as "Nil".
std::string as_debug_print(const std::string& expected) {
  std::string out, word;
  // The added newline ends the last word even if the text has no newline of its own; it is removed
  // again after the loop.
  for (char c : expected + '\n') {
    if (c == ' ' || c == '\n') {
      // Only a whole word is replaced: "1 nil\n" becomes "1 Nil\n", while a longer word that
      // contains nil stays as it is.
      out += word == "nil" ? "Nil" : word;
      out += c;
      word.clear();
    } else {
      word += c;
    }
  }
  out.pop_back();
  return out;
}

// The construct table of the in-process runs, through the player, with
// DebugPrint as print. Left out: programs that need the globals pairs and
// next, which the player does not offer yet, and a print without arguments,
// which DebugPrint refuses.
TEST_F(PlayerRunsCompiledPrograms, ConstructTableRunsInThePlayer) {
  for (const ProgramCase& c : program_cases()) {
    // The filter works on plain text. It drops generic_for and closures_capture_each_round for
    // pairs, and multiple_results for the empty line in its output. A new program that merely
    // mentions pairs, even in a string, would be left out too.
    if (c.source.find("pairs") != std::string::npos || c.source.find(" in t do") != std::string::npos ||
        c.expected.find("\n\n") != std::string::npos)
      continue;
    SCOPED_TRACE(c.name);
    // A local named print hides any global of that name, so the programs run unchanged. The extra
    // line moves their code down by one.
    compile(c.name, "local print = DebugPrint\n" + c.source);
    Result r = play(std::string(c.name) + ".pma");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, as_debug_print(c.expected));
  }
}

TEST_F(PlayerRunsCompiledPrograms, ExampleAppletRuns) {
  // The source lies outside the test folder, so -o names the applet that play then opens.
  Result c = run("'" + kBin + "/tools/pmtlc' -o hello.pma '" + std::string(PM_SOURCE_DIR) +
                 "/tools/tlc/examples/hello.tl'");
  ASSERT_EQ(c.status, 0) << c.err;
  Result r = play("hello.pma");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Hello from the Pantomime player!\nSix times seven is 42\n");
}

// A program that must stop with an error, the line to be reported and the error's code.
struct ErrorLineCase {
  const char* name;
  const char* source;
  int line;
  ErrorCode code;
};

const ErrorLineCase kErrorLines[] = {
    {"missing_field", "local t = {}\n\n-- a comment\nlocal x = 1\n\n\nlocal y = t.missing\n", 7, ERR_FIELDINIT},
    {"inside_a_function",
     "local function f(d)\n  local q = 1\n  return q / d\nend\n\nDebugPrint('before')\nf(0)\n", 3, ERR_ZERODIVISION},
    {"failing_command", "DebugPrint('ok')\n\n\nDebugPrint()\n", 4, ERR_MISSINGPARAMTR},
};

TEST_F(PlayerRunsCompiledPrograms, ErrorReportNamesTheSourceFileAndLine) {
  for (const ErrorLineCase& c : kErrorLines) {
    SCOPED_TRACE(c.name);
    compile(c.name, c.source);
    // The cases share one debug file. Removing it keeps a report from the previous case from
    // satisfying the searches below.
    fs::remove(dir_ / "debug.txt");
    Result r = play(device() + " -QUIET " + c.name + ".pma");
    EXPECT_EQ(r.status, 1);
    // For the first row this gives @_pmerror7:missing_field.tl*, so line and file name are checked
    // together and the star rules out a longer name.
    std::string want = "@_pmerror" + std::to_string(c.line) + ":" + c.name + ".tl*";
    std::string text = debug_text();
    EXPECT_NE(text.find(want), std::string::npos) << text;
    // The first 12 characters are enough to recognise the message, so the rest of its wording is
    // not tied to the report.
    EXPECT_NE(text.find(message(c.code).substr(0, 12)), std::string::npos) << text;
  }
}

}  // namespace
