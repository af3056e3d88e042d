// The native-call trace and the error position through the real player.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/run_in_folder.h"

namespace fs = std::filesystem;

namespace {

const std::string kBin = PM_BINARY_DIR;

using pm_test::quote;
using pm_test::slurp;

class TracePlayer : public pm_test::FolderTest {
 protected:
  TracePlayer() : FolderTest("pm_trace") {}

  // Assembles a listing into an applet whose source map gives the lines of
  // the chunk named "@app" as lines of app.pms.
  void make_applet(const std::string& listing) {
    std::ofstream(dir_ / "app.pmasm") << listing;
    pm_test::RunResult r = run(quote(kBin + "/tools/pmasm") + " -o app.pmb app.pmasm");
    ASSERT_EQ(r.status, 0) << r.err;
    r = run(quote(kBin + "/tools/pmapplet") + " --version 7.1 --source-map-chunk 1,50,0,app.pms,@app app.pmb -o app.pma");
    ASSERT_EQ(r.status, 0) << r.err;
  }

  // Plays the applet with the debug output in a file; returns that file.
  std::string play(const std::string& options) {
    status_ = run(quote(kBin + "/pantomime") + " " + options + " -DEBUGDEVICE " + quote("::file" + (dir_ / "debug.txt").string()) +
                  " app.pma").status;
    return slurp(dir_ / "debug.txt");
  }

  int status_ = -1;
};

const char* kPrinting = R"(
.line 1
  GET_GLOBAL r0, "debugprint"
  LOAD_CONST r1, "text"
  LOAD_CONST r2, 2.5
  LOAD_NIL   r3, r3
  CALL       r0, 4, 1
  RETURN     r0, 1
)";

TEST_F(TracePlayer, DebugOutputTracesEveryNativeCall) {
  make_applet(kPrinting);
  std::string out = play("-DEBUGOUTPUT");
  EXPECT_EQ(status_, 0);
  EXPECT_NE(out.find("Now calling debugprint() with arguments #1=(STRING)\"text\" #2=(NUMBER)2.5 #3=(NIL) \n"),
            std::string::npos)
      << out;
  // The command still received its arguments as they were: a number prints
  // as a number, not as a converted copy.
  EXPECT_NE(out.find("text 2.5"), std::string::npos) << out;
}

TEST_F(TracePlayer, NoDebugSilencesTheTrace) {
  make_applet(kPrinting);
  std::string out = play("-DEBUGOUTPUT -NODEBUG");
  EXPECT_EQ(status_, 0);
  EXPECT_EQ(out.find("Now calling"), std::string::npos) << out;
}

TEST_F(TracePlayer, FailureDeepInsideReportsItsLine) {
  make_applet(R"(
.source "@app"
.line 2
  CLOSURE r0, outer
  CALL r0, 1, 1
  RETURN r0, 1
.function outer
  .source "@app"
  .linedefined 4
.line 5
  CLOSURE r0, inner
  CALL r0, 1, 1
  RETURN r0, 1
  .function inner
    .source "@app"
    .linedefined 7
.line 8
    GET_GLOBAL r0, "nosuchcommand"
.line 9
    CALL r0, 1, 1
    RETURN r0, 1
  .end
.end
)");
  std::string out = play("");
  // Calling a missing command fails on line 9 of app.pms.
  EXPECT_NE(out.find("@_pmerror9:app.pms*"), std::string::npos) << out;
  EXPECT_EQ(status_, 1);
}

}  // namespace
