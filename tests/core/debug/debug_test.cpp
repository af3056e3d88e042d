// The debug interface on real script frames: stack levels and their names,
// the line hook, the native-call trace, and the script position of an error
// raised three calls deep.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "assembler.h"
#include "support/chunk_input.h"
#include "core/auxlib/auxlib.h"
#include "core/debug/debug.h"
#include "core/error/error.h"
#include "core/runtime/library_registry.h"
#include "core/runtime/run_records.h"
#include "core/runtime/runtime_tags.h"
#include "platform/console.h"

namespace {

using pm_test::ChunkInput;
using pm_test::read_once;

// Gives each test its own machine. The library registry, the runtime tags and the trace flag live
// outside the machine, so closing it does not clear them and TearDown() has to, or one test would
// leak into the next.
class DebugTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vm = vm_open();
    ASSERT_NE(vm, nullptr);
    runtime_tags_reset();
  }
  void TearDown() override {
    vm_close(vm);
    library_registry_free();
    runtime_tags_reset();
    vm_trace_native_calls = 0;
  }

  // Assembles and loads a listing; leaves the main function on the stack.
  void load(const std::string& listing, const char* name = "=test") {
    ChunkInput in;
    std::string error;
    ASSERT_TRUE(asm_assemble(listing, in.bytes, error)) << error;
    ASSERT_EQ(vm_load(vm, read_once, &in, name), 0);
  }

  void set_global(const char* name, VmNativeFunction fn) {
    // Key first, then value, as vm_raw_set() expects them. The name is stored as given, so a
    // listing must spell it the same way.
    vm_push_string(vm, name);
    vm_push_native_closure(vm, fn, 0);
    vm_raw_set(vm, VM_GLOBALS_INDEX);
  }

  VmState* vm = nullptr;
};

TEST(ShortSource, Forms) {
  std::string long_file = "@" + std::string(27, 'd') + "/" + std::string(52, 'f');  // 80 characters after '@'
  // A "=" name is cut at its end, here to 59 characters, while a long "@" name keeps its last 52
  // behind three dots, which preserves the end of the path. Other sources are program text: the
  // first line, at most 43 characters of it, with dots when anything was left out.
  struct Case {
    std::string source;
    std::string expected;
  } cases[] = {
      {"=[C]", "[C]"},
      {"=" + std::string(70, 'x'), std::string(59, 'x')},
      {"@main.pms", "main.pms"},
      {long_file, "..." + std::string(52, 'f')},
      {"@" + std::string(52, 'g'), std::string(52, 'g')},
      {"print(1)", "[string \"print(1)\"]"},
      {"line one\nline two", "[string \"line one...\"]"},
      {std::string(50, 'y'), "[string \"" + std::string(43, 'y') + "...\"]"},
      {std::string(43, 'z'), "[string \"" + std::string(43, 'z') + "\"]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    // vm_short_source() is given no size, so the buffer must have VM_SHORT_SOURCE bytes.
    char out[VM_SHORT_SOURCE];
    vm_short_source(out, c.source.c_str());
    EXPECT_EQ(out, c.expected);
  }
}

// ---- Levels and names -----------------------------------------------------------

struct LevelSeen {
  // Copies of what VmDebugInfo holds. inspect() reuses one VmDebugInfo for all levels and the test
  // reads the results after the script has ended, so plain pointers would not do.
  std::string what, source, name, namewhat;
  int line, line_defined;
};
std::vector<LevelSeen> g_levels;
int g_unknown_status = -1;

// Called by the listings as a native command; walks the stack outwards from level 0, its own
// frame, until vm_get_stack() finds no further level, and leaves the findings in globals for the
// test.
int inspect(VmState* s) {
  g_levels.clear();
  VmDebugInfo ar{};
  for (int level = 0; vm_get_stack(s, level, &ar); ++level) {
    vm_get_info(s, "Snl", &ar);
    g_levels.push_back({ar.what, ar.source, ar.name ? ar.name : "", ar.namewhat ? ar.namewhat : "",
                        ar.current_line, ar.line_defined});
  }
  // Selects level 0 again, since the loop ended on a failed vm_get_stack(). The letter x is not
  // known, so the status is 0 even though S is.
  vm_get_stack(s, 0, &ar);
  g_unknown_status = vm_get_info(s, "Sx", &ar);
  return 0;
}

TEST_F(DebugTest, LevelsNameTheirFunctions) {
  set_global("inspect", inspect);
  // In these listings the second operand of CALL is the number of arguments plus one and the third
  // the number of results plus one; RETURN counts its values the same way. "probe" names r0 only
  // between here and done, which is just the CALL.
  load(R"(
    .source "@levels.pms"
    .line 3
      CLOSURE r0, helper
      SET_GLOBAL r0, "helper"
    .line 4
      GET_GLOBAL r0, "helper"
      CALL r0, 1, 1
      RETURN r0, 1
    .function helper
      .source "@levels.pms"
      .linedefined 7
      .local "probe" here done
    .line 8
      GET_GLOBAL r0, "inspect"
    here:
    .line 9
      CALL r0, 1, 1
    done:
      RETURN r0, 1
    .end
  )");
  ASSERT_EQ(vm_pcall(vm, 0, 0, 0), 0);
  ASSERT_EQ(g_levels.size(), 3u);
  // The command, called through the local register that holds it.
  EXPECT_EQ(g_levels[0].what, "C");
  EXPECT_EQ(g_levels[0].source, "=[C]");
  EXPECT_EQ(g_levels[0].line_defined, -1);
  EXPECT_EQ(g_levels[0].line, -1);
  EXPECT_EQ(g_levels[0].namewhat, "local");
  EXPECT_EQ(g_levels[0].name, "probe");
  // The script function, called through a global.
  EXPECT_EQ(g_levels[1].what, "Pantomime");
  EXPECT_EQ(g_levels[1].source, "@levels.pms");
  // The line of the CALL being executed, not 8, where the command was fetched, nor 7, where helper
  // is defined.
  EXPECT_EQ(g_levels[1].line, 9);
  EXPECT_EQ(g_levels[1].line_defined, 7);
  EXPECT_EQ(g_levels[1].namewhat, "global");
  EXPECT_EQ(g_levels[1].name, "helper");
  // The main function.
  EXPECT_EQ(g_levels[2].what, "main");
  EXPECT_EQ(g_levels[2].line, 4);
  EXPECT_EQ(g_unknown_status, 0);
}

TEST_F(DebugTest, FieldAndMethodNames) {
  set_global("inspect", inspect);
  load(R"(
      NEW_TABLE r0, 0, 1
      GET_GLOBAL r1, "inspect"
      SET_TABLE r0, "probe", r1
      GET_TABLE r1, r0, "probe"
      CALL r1, 1, 1
      SELF r1, r0, "probe"
      CALL r1, 2, 1
      RETURN r0, 1
  )");
  ASSERT_EQ(vm_pcall(vm, 0, 0, 0), 0);
  ASSERT_FALSE(g_levels.empty());
  // inspect() ran twice and cleared its list each time, so these are the levels of the second
  // call, made through SELF.
  EXPECT_EQ(g_levels[0].namewhat, "method");
  EXPECT_EQ(g_levels[0].name, "probe");
}

// ---- Line hook --------------------------------------------------------------------

std::vector<int> g_lines;
// A hook answers through *error: 0 lets the script run on, another value ends it with that code,
// as failing_hook() does.
void count_lines(VmState*, VmDebugInfo* ar, int* error) {
  if (ar->event == VM_HOOK_LINE) g_lines.push_back(ar->current_line);
  *error = 0;
}

TEST_F(DebugTest, LoopOnOneLineRunsTheHookEachIteration) {
  load(R"(
    .line 1
      LOAD_CONST r0, 0
      LOAD_CONST r1, 1
      LOAD_CONST r2, 4
      LOAD_CONST r3, 1
    .line 2
      JUMP check
    loop:
      ADD r0, r0, r1
    check:
      FOR_STEP r1, loop
    .line 3
      RETURN r0, 2
  )");
  g_lines.clear();
  vm_set_hook(vm, count_lines, VM_MASK_LINE, 0);
  ASSERT_EQ(vm_pcall(vm, 0, 1, 0), 0);
  // The first jump goes to the step, so r1 is already 2 at the first ADD; the loop adds 2, 3 and
  // 4, and 5 exceeds the limit in r2.
  EXPECT_EQ(vm_to_number(vm, -1), 2 + 3 + 4);
  // The first instruction after the hook is set only starts tracing, so line
  // 1 goes unreported; line 2 is entered once and re-entered by each of the
  // three backward jumps.
  std::vector<int> expected = {2, 2, 2, 2, 3};
  EXPECT_EQ(g_lines, expected);
  vm_set_hook(vm, nullptr, 0, 0);
  EXPECT_EQ(vm_get_hook_mask(vm), 0);
}

TEST_F(DebugTest, ReturningToTheLineOfTheCallIsNoNewLine) {
  load(R"(
    .line 1
      CLOSURE r0, twice
    .line 2
      MOVE r1, r0
      LOAD_CONST r2, 5
      CALL r1, 2, 2
      MOVE r2, r0
      MOVE r3, r1
      CALL r2, 2, 2
    .line 3
      RETURN r2, 2
    .function twice
      .linedefined 5
      .params 1
    .line 6
      ADD r0, r0, r0
    .line 7
      RETURN r0, 2
    .end
  )");
  g_lines.clear();
  vm_set_hook(vm, count_lines, VM_MASK_LINE, 0);
  ASSERT_EQ(vm_pcall(vm, 0, 1, 0), 0);
  EXPECT_EQ(vm_to_number(vm, -1), 20);
  // Line 2 holds both calls: each return lands on it again without a new
  // report; every entry of the function starts at its first line.
  std::vector<int> expected = {2, 6, 7, 6, 7, 3};
  EXPECT_EQ(g_lines, expected);
  vm_set_hook(vm, nullptr, 0, 0);
}

// Differs from plain ERR_USERABORT, the code the stop flag gives, so the test can tell that the
// hook's own value was returned.
void failing_hook(VmState*, VmDebugInfo* ar, int* error) { *error = ar->current_line == 2 ? ERR_USERABORT + 100 : 0; }

TEST_F(DebugTest, HookErrorEndsTheScript) {
  load(R"(
    .line 1
      LOAD_CONST r0, 1
    .line 2
      LOAD_CONST r0, 2
      RETURN r0, 2
  )");
  vm_set_hook(vm, failing_hook, VM_MASK_LINE, 0);
  EXPECT_EQ(vm_pcall(vm, 0, 1, 0), ERR_USERABORT + 100);
}

// ---- Call trace ---------------------------------------------------------------------

double g_second_arg_type = -1;
// Records the type of the second argument as the callee sees it, to show that printing a number in
// the trace did not turn it into a string in place.
int traced(VmState* s) {
  g_second_arg_type = vm_type(s, 2);
  return 0;
}

std::string read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

TEST_F(DebugTest, TraceLineNamesTheCommandAndItsArguments) {
  set_global("mycommand", traced);
  load(R"(
      GET_GLOBAL r0, "mycommand"
      LOAD_NIL r1, r1
      LOAD_CONST r2, 1.5
      LOAD_CONST r3, "text"
      NEW_TABLE r4, 0, 0
      CALL r0, 5, 1
      RETURN r0, 1
  )");
  std::string path = std::string(PM_BINARY_DIR) + "/trace_test.txt";
  set_debug_output(("::file" + path).c_str());
  debug_set_call_trace(1, 0);
  ASSERT_EQ(vm_pcall(vm, 0, 0, 0), 0);
  // A call from native code with no name and two arguments looks for a
  // metamethod; the number argument reaches the callee still a number.
  vm_push_native_closure(vm, traced, 0);
  vm_push_nil(vm);
  vm_push_number(vm, 42);
  ASSERT_EQ(vm_pcall(vm, 2, 0, 0), 0);
  EXPECT_EQ(g_second_arg_type, VM_TNUMBER);
  // No name, two arguments, the second no string or number.
  vm_push_native_closure(vm, traced, 0);
  vm_push_number(vm, 1);
  vm_push_boolean(vm, 1);
  ASSERT_EQ(vm_pcall(vm, 2, 0, 0), 0);
  // No name and another count.
  vm_push_native_closure(vm, traced, 0);
  ASSERT_EQ(vm_pcall(vm, 0, 0, 0), 0);
  // NODEBUG silences the trace.
  debug_set_call_trace(1, 1);
  vm_push_native_closure(vm, traced, 0);
  ASSERT_EQ(vm_pcall(vm, 0, 0, 0), 0);
  debug_output_close();
  std::string out = read_file(path);
  std::remove(path.c_str());
  std::string first = out.substr(0, out.find('\n'));
  EXPECT_EQ(first.rfind("Now calling mycommand() with arguments #1=(NIL) #2=(NUMBER)1.5 #3=(STRING)\"text\" #4=(TABLE)", 0), 0u)
      << out;
  std::string second = out.substr(first.size() + 1);
  // Compares all the rest of the file, so a line from the call made under NODEBUG would fail here.
  // Each argument is followed by a space, and a call without arguments has no list.
  EXPECT_EQ(second,
            "Now trying to find metamethod 42() with arguments #1=(NIL) #2=(NUMBER)42 \n"
            "Now calling <unknown>() with arguments #1=(NUMBER)1 #2=(INTERNAL)1 \n"
            "Now calling <unknown>()\n");
}

// ---- Error position ------------------------------------------------------------------

int fail_cmd(VmState* s) {
  arg_check_number(s, 1);  // raises: the argument is a table
  return 0;
}

TEST_F(DebugTest, ErrorThreeCallsDeepReportsLineAndCommand) {
  // The null pair ends the table. The script calls the command as "failcmd", but the error must
  // name it "FailCmd", as spelled here.
  static const CommandTable commands[] = {{"FailCmd", fail_cmd}, {nullptr, nullptr}};
  ASSERT_EQ(register_library(commands, "test"), 0);
  vm_push_value(vm, VM_GLOBALS_INDEX);
  register_commands(vm, nullptr, commands, 0);
  vm_set_top(vm, 0);
  runtime_install_error_hooks();

  AppletRecord applet{};
  RunOptions options{};
  SourceMapEntry entry{};
  entry.first_line = 1;
  entry.last_line = 100;
  entry.file_start_line = 0;
  std::snprintf(entry.file_name, sizeof entry.file_name, "%s", "scripts/deep.pms");
  std::snprintf(entry.chunk_name, sizeof entry.chunk_name, "%s", "@deep");
  applet.source_map = &entry;
  runtime_publish_records(vm, &options, &applet);

  load(R"(
    .source "@deep"
    .line 10
      CLOSURE r0, outer
      SET_GLOBAL r0, "outer"
      CLOSURE r0, inner
      SET_GLOBAL r0, "inner"
      GET_GLOBAL r0, "outer"
      CALL r0, 1, 1
      RETURN r0, 1
    .function outer
      .source "@deep"
      .linedefined 19
    .line 20
      GET_GLOBAL r0, "inner"
      CALL r0, 1, 1
      RETURN r0, 1
    .end
    .function inner
      .source "@deep"
      .linedefined 29
    .line 30
      GET_GLOBAL r0, "failcmd"
      NEW_TABLE r1, 0, 0
      CALL r0, 2, 1
      RETURN r0, 1
    .end
  )", "@deep");
  ASSERT_EQ(vm_pcall(vm, 0, 0, 0), ERR_NUMEXPECTED);
  EXPECT_STREQ(err_command_name(), "FailCmd");
  EXPECT_EQ(err_raw_line(), 30);
  EXPECT_STREQ(err_source_name(), "@deep");

  runtime_set_attr(vm, RTTAG_POSITIONS_VALID, 1);
  char text[512];
  const char* file = nullptr;
  int line = 0;
  error_text_with_pos(vm, ERR_NUMEXPECTED, text, sizeof text, &file, &line);
  ASSERT_NE(file, nullptr);
  EXPECT_STREQ(file, "scripts/deep.pms");
  EXPECT_EQ(line, 30);
  char expected[512];
  error_text(ERR_NUMEXPECTED, expected, sizeof expected);
  EXPECT_STREQ(text, expected);
  EXPECT_EQ(error_arg_index(), 1);

  runtime_set_attr(vm, RTTAG_POSITIONS_VALID, 0);
  // file and line still hold the earlier answer, so null and 0 show that the call resets them.
  error_text_with_pos(vm, ERR_NUMEXPECTED, text, sizeof text, &file, &line);
  EXPECT_EQ(file, nullptr);
  EXPECT_EQ(line, 0);
}

}  // namespace

namespace {

// first gives its frame to second by the tail call. The stack therefore holds three real frames,
// inspect, second and main, and a fourth level marked "tail" stands where first was.
TEST_F(DebugTest, LostTailCallsAreLevelsOfTheirOwn) {
  set_global("inspect", inspect);
  load(R"(
      CLOSURE r0, first
      SET_GLOBAL r0, "first"
      CLOSURE r0, second
      SET_GLOBAL r0, "second"
      GET_GLOBAL r0, "first"
      CALL r0, 1, 1
      RETURN r0, 1
    .function first
      .linedefined 5
      GET_GLOBAL r0, "second"
      TAIL_CALL r0, 1, 0
      RETURN r0, 0
    .end
    .function second
      .linedefined 9
      GET_GLOBAL r0, "inspect"
      CALL r0, 1, 1
      RETURN r0, 1
    .end
  )");
  ASSERT_EQ(vm_pcall(vm, 0, 0, 0), 0);
  std::vector<std::string> whats;
  for (const auto& l : g_levels) whats.push_back(l.what);
  EXPECT_EQ(whats, (std::vector<std::string>{"C", "Pantomime", "tail", "main"}));
  ASSERT_EQ(g_levels.size(), 4u);
  EXPECT_EQ(g_levels[1].line_defined, 9);
  // A frame that replaced its caller by a tail call has no call-site name;
  // only the search of the globals finds one.
  EXPECT_EQ(g_levels[1].namewhat, "global");
  EXPECT_EQ(g_levels[1].name, "second");
  EXPECT_EQ(g_levels[2].line, -1);
}

TEST_F(DebugTest, InfoOfTheFunctionOnTheTop) {
  vm_push_native_closure(vm, inspect, 0);
  VmDebugInfo ar{};
  // The ">" takes the function from the top of the stack instead of a running level. It is not
  // running, so there is no current line and -1 is given.
  EXPECT_EQ(vm_get_info(vm, ">Sluf", &ar), 1);
  EXPECT_STREQ(ar.what, "C");
  EXPECT_STREQ(ar.source, "=[C]");
  EXPECT_STREQ(ar.short_src, "[C]");
  EXPECT_EQ(ar.current_line, -1);
  EXPECT_EQ(ar.nups, 0);
  // Popped, and pushed again by "f".
  ASSERT_EQ(vm_get_top(vm), 1);
  EXPECT_EQ(vm_to_native_function(vm, 1), &inspect);
  // No function is running, so level 5 does not exist; a negative level is refused the same way.
  EXPECT_EQ(vm_get_stack(vm, 5, &ar), 0);
  EXPECT_EQ(vm_get_stack(vm, -1, &ar), 0);
}

int g_count_events = 0;
void count_hook(VmState*, VmDebugInfo* ar, int* error) {
  if (ar->event == VM_HOOK_COUNT) ++g_count_events;
  *error = 0;
}

TEST_F(DebugTest, CountHookEveryNInstructions) {
  load(R"(
      LOAD_CONST r0, 1
      LOAD_CONST r0, 2
      LOAD_CONST r0, 3
      LOAD_CONST r0, 4
      LOAD_CONST r0, 5
      LOAD_CONST r0, 6
      RETURN r0, 1
  )");
  g_count_events = 0;
  vm_set_hook(vm, count_hook, VM_MASK_COUNT, 3);
  EXPECT_EQ(vm_get_hook_count(vm), 3);
  ASSERT_EQ(vm_pcall(vm, 0, 0, 0), 0);
  // Instructions 3 and 6 each complete a group of three; the seventh is left over.
  EXPECT_EQ(g_count_events, 2);  // 7 instructions
}

// Ends the script the other way, by the process-wide stop flag: *error stays 0, and the machine
// returns ERR_USERABORT once it sees the flag.
void stopping_hook(VmState*, VmDebugInfo*, int* error) {
  *error = 0;
  err_set_stop_flag(1);
}

TEST_F(DebugTest, StopFlagSetInTheHookAbortsTheScript) {
  load(R"(
    .line 1
      LOAD_CONST r0, 1
    .line 2
      LOAD_CONST r0, 2
      RETURN r0, 1
  )");
  vm_set_hook(vm, stopping_hook, VM_MASK_LINE, 0);
  EXPECT_EQ(vm_pcall(vm, 0, 0, 0), ERR_USERABORT);
  // Must be cleared, or scripts run by later tests could be stopped by it.
  err_set_stop_flag(0);
}

// Returns its error instead of raising it; the machine takes this nonzero result as the error code
// of the call.
int fail_by_code(VmState*) { return ERR_FINDBRUSH; }

TEST_F(DebugTest, CommandThatReturnsItsCodeIsNamedInItsRegisteredSpelling) {
  static const CommandTable commands[] = {{"DisplayBrush", fail_by_code}, {nullptr, nullptr}};
  ASSERT_EQ(register_library(commands, "brush"), 0);
  vm_push_value(vm, VM_GLOBALS_INDEX);
  register_commands(vm, nullptr, commands, 0);
  vm_set_top(vm, 0);
  runtime_install_error_hooks();
  load(R"(
    .source "@code"
    .line 11
      CLOSURE r0, f
      CALL r0, 1, 1
      RETURN r0, 1
    .function f
      .source "@code"
      .linedefined 11
    .line 12
      GET_GLOBAL r0, "displaybrush"
      CALL r0, 1, 1
    .line 13
      RETURN r0, 1
    .end
  )", "@code");
  // The error position outlives a test, so an old one is cleared before it could pass for this
  // one's.
  err_clear_position();
  EXPECT_EQ(vm_pcall(vm, 0, 0, 0), ERR_FINDBRUSH);
  EXPECT_STREQ(err_command_name(), "DisplayBrush");
  // The error arises only once the command has returned, but the line is still that of the CALL,
  // 12, not 13.
  EXPECT_EQ(err_raw_line(), 12);
  EXPECT_EQ(err_last_error(), ERR_FINDBRUSH);
  err_set_stop_flag(0);
}

TEST_F(DebugTest, ScriptErrorInAnUnnamedFunction) {
  runtime_install_error_hooks();
  load(R"(
    .source "@anon"
    .line 3
      CLOSURE r0, f
      CALL r0, 1, 1
      RETURN r0, 1
    .function f
      .source "@anon"
      .linedefined 4
    .line 5
      NEW_TABLE r0, 0, 0
      GET_TABLE r1, r0, "missing"
      RETURN r0, 1
    .end
  )", "@anon");
  // Reading a field that was never set is an error here, not nil. f lives only in a register
  // without a local name and in no global, so neither the call site nor the search of the globals
  // can name it.
  EXPECT_EQ(vm_pcall(vm, 0, 0, 0), ERR_FIELDINIT);
  EXPECT_STREQ(err_command_name(), "<<unnamed>>");
  EXPECT_EQ(err_raw_line(), 5);
}

}  // namespace
