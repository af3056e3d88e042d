// The report of a failed script through the real player: the function it
// names, and the file and line of a failure while declared objects load.
#include <cstdint>
#include <string>

#include "support/applet_run.h"

namespace {

using pm_test::quote;
using pm_test::spit;
using Result = pm_test::RunResult;

class ErrorReport : public pm_test::AppletTest {
 protected:
  ErrorReport() : AppletTest("pm_report") {}
};

// Without a debug device and a window system the report's text goes to
// standard error: message, then "File: ... (current line: N - In function: F)".
TEST_F(ErrorReport, InFunctionNamesTheFunctionTheErrorHappenedIn)
{
  struct Case {
    const char* name;
    std::string source;
    std::string where;
  } cases[] = {
      // The script function itself fails: it is named, not the nil it called.
      {"own", "t = {}\nfunction t.f()\n  local q = nil\n  q()\nend\nt.f()\n",
       "(current line: 4 - In function: f)"},
      {"arith", "function g()\n  local x = {} + 1\nend\ng()\n", "(current line: 2 - In function: g)"},
      // A command that returned its code is named as registered.
      {"command", "t = {}\nfunction t.f()\n  debugprint()\nend\nt.f()\n",
       "(current line: 3 - In function: DebugPrint)"},
  };
  for (const Case& c : cases) {
    Result r = run_tl(c.source, "", "", c.name);
    EXPECT_EQ(r.status, 1) << c.name;
    EXPECT_NE(r.err.find(std::string("File: ") + c.name + ".tl " + c.where), std::string::npos)
        << c.name << ": " << r.err;
  }
}

std::string be32(uint32_t v)
{
  std::string s(4, '\0');
  for (int i = 0; i < 4; i++) s[i] = static_cast<char>(v >> (24 - 8 * i));
  return s;
}

TEST_F(ErrorReport, PreloadFailureKeepsFileAndLineWithChunkNames)
{
  // A file declaration (OpenFile on an empty name) at global line 3; the
  // source map names the chunk as the test-language compiler does.
  spit(dir_ / "t.tl", "-- one\n-- two\n-- three\nDebugPrint('not reached')\n");
  ASSERT_EQ(run(quote(pm_test::pmtlc_path()) + " --chunk -o t.pmc t.tl").status, 0);
  std::string declared = be32(1) + std::string(1, '\x08') + be32(1) + be32(0) + be32(0) + be32(0) +
                         be32(0) + be32(0xFFFFFFFF) + be32(0) + be32(3) + std::string(4, '\0');
  spit(dir_ / "declared.bin", declared);
  Result made = run(quote(pm_test::binary_dir() + "/tools/pmapplet") +
                    " --version 7.1 --source-map-chunk 1,4,0,t.tl,@t.tl --declared declared.bin t.pmc -o t.pma");
  ASSERT_EQ(made.status, 0) << made.err;
  Result r = play(device() + " -QUIET t.pma");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(debug_text().rfind("@_pmerror3:t.tl*", 0), 0u) << debug_text();
  Result shown = play("t.pma");
  EXPECT_NE(shown.err.find("File: t.tl (current line: 3 - In function: OpenFile)"), std::string::npos)
      << shown.err;
}

}  // namespace
