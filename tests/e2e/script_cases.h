// Tables of script cases for the command tests: each output case is one
// expression printed on a line of its own by one applet run; each error case
// is a source of its own whose error report is compared with the message of
// the expected code. Header-only.
#pragma once

#include <cstdio>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/error/error.h"
#include "support/applet_run.h"

namespace pm_test {

struct OutputCase {
  std::string expr;      // printed with DebugPrint(expr)
  std::string expected;  // the printed line
};

struct ErrorCase {
  ErrorCase(std::string source_, ErrorCode code_, int index_ = 0, std::string text_ = "")
      : source(std::move(source_)), code(code_), index(index_), text(std::move(text_))
  {
  }
  std::string source;
  ErrorCode code;
  int index;         // the argument number the message names, where it names one
  std::string text;  // the field name it names, where it names one
};

// The message text of code with index put in for "%d" and text for "%s".
inline std::string error_message_at(ErrorCode code, int index, const std::string& text = "")
{
  set_error_arg_index(index);
  set_error_arg_string(text.c_str());
  return error_message(code);
}

// "%.14g" of value, the machine's number form, from the C library.
inline std::string g14(double value)
{
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.14g", value);
  return buf;
}

class ScriptCases : public AppletTest {
 protected:
  // Runs prelude, then prints every case's expression; compares line by line.
  void expect_outputs(const std::vector<OutputCase>& cases, const std::string& prelude = "",
                      const std::string& options = "")
  {
    std::string source = prelude + "\n";
    for (const OutputCase& c : cases) source += "DebugPrint(" + c.expr + ")\n";
    RunResult r = run_tl(source, options);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    std::istringstream lines(r.out);
    std::string line;
    for (const OutputCase& c : cases) {
      if (!std::getline(lines, line)) line = "<no line>";
      EXPECT_EQ(line, c.expected) << c.expr;
    }
  }

  // The report line holds the message up to its first line break.
  void expect_errors(const std::vector<ErrorCase>& cases, const std::string& options = "")
  {
    for (const ErrorCase& c : cases) {
      std::string message = error_message_at(c.code, c.index, c.text);
      EXPECT_EQ(error_of(c.source, options), message.substr(0, message.find('\n'))) << c.source;
    }
  }
};

}  // namespace pm_test
