// For tests that run the real player or the tools as programs: a fresh
// folder per test, shell quoting, whole-file reads and writes, and a run
// that captures the exit status, stdout and stderr. Header-only: this folder
// is no test program of its own.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace pm_test {

// One shell word, whatever the text holds.
inline std::string quote(const std::string& s)
{
  std::string q = "'";
  for (char c : s) {
    if (c == '\'') q += "'\\''";
    else q += c;
  }
  return q + "'";
}

inline std::string slurp(const std::filesystem::path& p)
{
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

inline void spit(const std::filesystem::path& p, const std::string& data)
{
  std::ofstream f(p, std::ios::binary);
  f << data;
}

struct RunResult {
  int status;  // exit status; -1 when the program did not exit
  std::string out, err;
};

// Runs a shell command line inside dir, its output kept in dir's stdout.txt
// and stderr.txt. CI is set so that no window system is tried; a sanitizer
// finding exits with 99, never with a status the program gives itself.
inline RunResult run_in(const std::filesystem::path& dir, const std::string& command)
{
  std::filesystem::path out = dir / "stdout.txt", err = dir / "stderr.txt";
  std::string line = "cd " + quote(dir.string()) +
                     " && CI=1 LC_ALL=C ASAN_OPTIONS=exitcode=99 UBSAN_OPTIONS=exitcode=99 " + command +
                     " >" + quote(out.string()) + " 2>" + quote(err.string()) + " </dev/null";
  int raw = std::system(line.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(out), slurp(err)};
}

// A test with a private folder of its own under /tmp (ctest runs the cases
// of one program in parallel), removed after the test.
class FolderTest : public ::testing::Test {
 protected:
  explicit FolderTest(const char* prefix = "pm_test") : prefix_(prefix) {}
  void SetUp() override
  {
    std::string tmpl = "/tmp/" + prefix_ + "_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override
  {
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  RunResult run(const std::string& command) const { return run_in(dir_, command); }

  std::filesystem::path dir_;

 private:
  std::string prefix_;
};

}  // namespace pm_test
