// What the dos library's player tests share: a folder with files put in and
// read back, a run that must end without an error, and the first line of a
// code's message (the error line of the debug device holds only that).
#pragma once

#include <string>

#include "support/applet_run.h"

namespace dos_test {

inline std::string message(ErrorCode code)
{
  std::string m = pm_test::error_message(code);
  return m.substr(0, m.find('\n'));
}

class DosTest : public pm_test::AppletTest {
 protected:
  void put(const std::string& name, const std::string& bytes) const { pm_test::spit(dir_ / name, bytes); }
  std::string file(const std::string& name) const { return pm_test::slurp(dir_ / name); }
  // Runs source quietly and returns what it printed; a failure fails the test.
  std::string ok(const std::string& source)
  {
    pm_test::RunResult r = run_tl(source, device() + " -QUIET");
    EXPECT_EQ(r.status, 0) << r.err;
    std::string text = debug_text();
    EXPECT_EQ(text.find("@_pmerror"), std::string::npos) << text;
    return text;
  }
};

}  // namespace dos_test
