/*
 * Checks how an error gets its source position and how it is then reported: as one line on the
 * debug output, through a window requester or as text on standard error. The fixture installs
 * hooks that answer from file-level globals, so a test changes a global, calls the error function
 * and reads back the debug file or the captured stderr. The position is state shared by all these
 * calls and stays as the last one left it, so the order of the calls inside a test matters.
 */
#include <cstring>
#include <stdexcept>
#include <string>

#include "error_test_util.h"

namespace {

// A stand-in for the machine's unwinding.
struct Unwound {
  ErrorCode code;
};

int g_positions_valid = 1;
int g_handler_depth = 0;
int g_exit_on_error = 1;
int g_captures = 0;
std::string g_requested_chunk;

void capture(VmState*, int) {
  g_captures++;
  err_set_source_name("@main");
  err_set_command_name("DisplayBrush");
  err_set_raw_line(40);
}
int positions_valid(VmState*) { return g_positions_valid; }
int handler_depth(VmState*) { return g_handler_depth; }
int exit_on_error(VmState*) { return g_exit_on_error; }
// A source map with one included file covering raw lines 30..50 of "@main".
int map_line(VmState*, const char* chunk, int raw, const char** file, int* line) {
  g_requested_chunk = chunk;
  if (std::strcmp(chunk, "@main") != 0 || raw < 30 || raw > 50) return 0;
  *file = "src/incl/second.pms";
  *line = raw - 30 + 1;
  return 1;
}
void throw_error(VmState*, ErrorCode code) { throw Unwound{code}; }

ErrorHooks test_hooks() {
  ErrorHooks h{};
  h.capture_position = capture;
  h.positions_valid = positions_valid;
  h.error_handler_depth = handler_depth;
  h.exit_on_error = exit_on_error;
  h.map_source_line = map_line;
  h.throw_error = throw_error;
  return h;
}

}  // namespace

class ErrorReport : public ErrorStateTest {
 protected:
  void SetUp() override {
    // The base SetUp has to run first: it installs empty hooks and would wipe out the test hooks
    // set below.
    ErrorStateTest::SetUp();
    g_positions_valid = 1;
    g_handler_depth = 0;
    g_exit_on_error = 1;
    g_captures = 0;
    set_error_hooks(test_hooks());
  }
};

TEST_F(ErrorReport, PositionDefaultsAndClearing) {
  set_error_hooks(ErrorHooks{});
  EXPECT_STREQ(err_source_name(), "?");
  EXPECT_STREQ(err_command_name(), "----");
  EXPECT_EQ(err_raw_line(), -1);
  err_capture_position(nullptr);  // no debug interface yet: nothing happens
  EXPECT_EQ(err_current_line(nullptr), -1);
  EXPECT_STREQ(err_current_file(nullptr), "---");
  set_error_hooks(test_hooks());
  err_capture_position(nullptr);
  EXPECT_EQ(err_current_line(nullptr), 11);
  EXPECT_STREQ(err_current_file(nullptr), "src/incl/second.pms");
  err_clear_position();
  EXPECT_STREQ(err_command_name(), "----");
  EXPECT_EQ(err_raw_line(), -1);
  EXPECT_STREQ(err_source_name(), "@main");  // the source stays
  err_set_source_name("?stdin");
  // Called only so that map_line records the chunk name. The earlier lookups left "@main" there,
  // so the changed value proves that the hook is asked even after the raw line was cleared to -1.
  err_current_line(nullptr);
  EXPECT_EQ(g_requested_chunk, "");  // '?' sources look up the empty chunk name
  std::string long_name(300, 'c');
  err_set_command_name(long_name.c_str());
  EXPECT_EQ(std::strlen(err_command_name()), 127u);
}

TEST_F(ErrorReport, TextWithPosition) {
  err_capture_position(nullptr);
  // Start values that no lookup here would give, so the checks below show that both outputs were
  // really written.
  const char* file = "x";
  int line = -5;
  char buf[256];
  error_text_with_pos(nullptr, ERR_MEM, buf, sizeof buf, &file, &line);
  EXPECT_STREQ(buf, "Out of memory!");
  EXPECT_STREQ(file, "src/incl/second.pms");
  EXPECT_EQ(line, 11);
  // With positions off the outputs are reset to null and 0, not left at the file and line of the
  // call before.
  g_positions_valid = 0;
  error_text_with_pos(nullptr, ERR_MEM, buf, sizeof buf, &file, &line);
  EXPECT_EQ(file, nullptr);
  EXPECT_EQ(line, 0);
  // Both position outputs are optional; the text is written without them.
  error_text_with_pos(nullptr, ERR_MEM, buf, sizeof buf, nullptr, nullptr);
  EXPECT_STREQ(buf, "Out of memory!");
}

TEST_F(ErrorReport, CommandFailure) {
  // The first column decides whether the failure unwinds. The handler depth decides the rest: the
  // stop flag is raised only for an unwinding failure at depth 0, and a recorded failure clears
  // the position only at depth 0.
  struct Case {
    int exit_on_error, handler_depth;
    bool unwinds, stop_flag, position_kept;
  } cases[] = {
      {0, 0, false, false, false},  // recorded only; the position is cleared
      {0, 1, false, false, true},   // inside the error handler the position stays
      {1, 0, true, true, true},
      {1, 2, true, false, true},    // unwinds out of the handler without stopping
  };
  for (const Case& c : cases) {
    g_exit_on_error = c.exit_on_error;
    g_handler_depth = c.handler_depth;
    // The third row raises the flag and the fourth expects it down, so it is lowered before each
    // case.
    err_set_stop_flag(0);
    // A name that tells the three outcomes apart: "Before" means untouched, "----" cleared and
    // "DisplayBrush" freshly captured.
    err_set_command_name("Before");
    err_set_raw_line(7);
    bool unwound = false;
    try {
      command_failure(nullptr, ERR_FINDBRUSH);
    } catch (const Unwound& u) {
      unwound = true;
      EXPECT_EQ(u.code, ERR_FINDBRUSH);
    }
    EXPECT_EQ(err_last_error(), ERR_FINDBRUSH);
    EXPECT_EQ(unwound, c.unwinds) << c.exit_on_error << c.handler_depth;
    EXPECT_EQ(err_stop_flag() != 0, c.stop_flag) << c.exit_on_error << c.handler_depth;
    if (c.unwinds) {
      EXPECT_STREQ(err_command_name(), "DisplayBrush");  // captured before unwinding
    } else {
      EXPECT_STREQ(err_command_name(), c.position_kept ? "Before" : "----");
    }
  }
}

TEST_F(ErrorReport, DebugDeviceLine) {
  err_set_source_name("@main");
  err_set_raw_line(12 + 29);  // line 12 of the included file
  char text[2048];
  // A device name in the options selects the one-line form, while empty options lead to the
  // requester. The line is still read back from the debug output file that the base fixture
  // opened.
  ErrorReportOptions opts{"::file/dev/null", text, sizeof text};
  report_error_with(nullptr, opts, ERR_MEM);
  EXPECT_EQ(console(), "@_pmerror12:src/incl/second.pms*Out of memory!");
  EXPECT_STREQ(text, "Out of memory!");
}

TEST_F(ErrorReport, DebugDeviceLineWithoutFile) {
  g_positions_valid = 0;
  ErrorReportOptions opts{"::file/dev/null", nullptr, 0};
  // The argument is the whole message of this code, so its percent signs must come out as text.
  // Used as a printf format, "%n" would write to memory.
  set_error_arg_string("%s%n");
  report_error_with(nullptr, opts, ERR_ERRORCALLED);
  EXPECT_EQ(console(), "@_pmerror0:\"\"*%s%n");
}

TEST_F(ErrorReport, NothingForSuccessAndUserAbort) {
  ErrorReportOptions opts{"::file/dev/null", nullptr, 0};
  testing::internal::CaptureStderr();
  report_error_with(nullptr, opts, ERR_NONE);
  report_error_with(nullptr, opts, ERR_USERABORT);
  // Without a device this call would go to the requester, so the silence is checked on that path
  // too.
  report_error_with(nullptr, ErrorReportOptions{}, ERR_USERABORT);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(console(), "");
}

TEST_F(ErrorReport, NegativeCodeIsReportedNotDropped) {
  ErrorReportOptions opts{"::file/dev/null", nullptr, 0};
  g_positions_valid = 0;
  report_error_with(nullptr, opts, -7);
  EXPECT_EQ(console(), "@_pmerror0:\"\"*Unknown error code!");
}

TEST_F(ErrorReport, HeadlessRequesterWritesToStderr) {
  err_capture_position(nullptr);  // "DisplayBrush" at raw line 40
  testing::internal::CaptureStderr();
  report_error_with(nullptr, ErrorReportOptions{}, ERR_MEM);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Out of memory!\nFile: second.pms (current line: 11 - In function: DisplayBrush)\n");

  err_clear_position();
  err_set_raw_line(31);
  testing::internal::CaptureStderr();
  show_error_requester(nullptr, "Boom", 0, 2);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Boom\nFile: second.pms (current line: 2)\n");

  testing::internal::CaptureStderr();
  // A third argument of 1 prints the text alone although a position is known; the call after it
  // gets the same result by turning positions off.
  show_error_requester(nullptr, "As is", 1, 2);
  g_positions_valid = 0;
  show_error_requester(nullptr, "Positions off", 0, 2);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "As is\nPositions off\n");
}

namespace {
int g_requester_calls = 0;
int g_requester_result = 1;
std::string g_requester_text;
int requester(const char* title, const char* text, int icon) {
  g_requester_calls++;
  // Joins all three arguments into one string, so a single comparison checks title, text and icon.
  g_requester_text = std::string(title) + "|" + text + "|" + std::to_string(icon);
  return g_requester_result;
}
}  // namespace

TEST_F(ErrorReport, WindowRequesterWhenADisplayExists) {
  ErrorHooks h = test_hooks();
  h.system_requester = requester;
  h.positions_valid = nullptr;
  set_error_hooks(h);
  // The base SetUp sets CI, which would keep the window requester from being tried at all.
  unsetenv("CI");
  setenv("DISPLAY", ":99", 1);
  g_requester_calls = 0;
  g_requester_result = 1;
  testing::internal::CaptureStderr();
  show_error_requester(nullptr, "Shown", 0, 2);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(g_requester_text, "PantomimePlayer|Shown|2");
  // A requester that cannot be shown falls back to standard error.
  g_requester_result = 0;
  testing::internal::CaptureStderr();
  show_error_requester(nullptr, "Fallback", 0, 2);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Fallback\n");
  // Under CI the window requester is never tried.
  setenv("CI", "true", 1);
  testing::internal::CaptureStderr();
  show_error_requester(nullptr, "CI", 0, 2);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "CI\n");
  // Only "Shown" and "Fallback" reached the requester; the failed attempt counts as well.
  EXPECT_EQ(g_requester_calls, 2);
}

namespace {
// Lives outside the hook because the returned options only point to it and are used after the hook
// has returned.
char g_options_buffer[2048];
ErrorReportOptions options_from(RunOptions*) { return {"console", g_options_buffer, sizeof g_options_buffer}; }
}  // namespace

TEST_F(ErrorReport, ReportThroughTheRunOptionsHook) {
  set_report_options_hook(options_from);
  g_positions_valid = 0;
  // Only supplies a non-null address for the options pointer; options_from never looks at it.
  int dummy = 0;
  report_error(nullptr, reinterpret_cast<RunOptions*>(&dummy), ERR_ZERODIVISION);
  EXPECT_EQ(console(), "@_pmerror0:\"\"*Division by zero!");
  EXPECT_STREQ(g_options_buffer, "Division by zero!");
}

TEST_F(ErrorReport, ConsoleHelpers) {
  // The name is cut to its file part, and the last argument decides whether "..." follows. Only
  // the first "%s" is filled, so "a/b" in the hostile text below gives "b" and leaves the second
  // "%s" standing.
  console_status("Loading brush %s", "data/pics/brush.png", 1);
  print_done();
  console_status("Preparing display", nullptr, 0);
  console_status("Literal %s without a name", nullptr, 0);
  print_failed();
  console_status("Hostile %n %x %s %s", "a/b", 0);
  EXPECT_EQ(console(),
            "Loading brush brush.png...done\nPreparing displayLiteral %s without a namefailed\n"
            "Hostile %n %x b %s");
  console_set_quiet(1);
  console_status("Loading %s", "x", 1);
  print_done();
  print_failed();
  console_printf("still printed %d", 5);
  EXPECT_EQ(console().substr(console().size() - 15), "still printed 5");
}
