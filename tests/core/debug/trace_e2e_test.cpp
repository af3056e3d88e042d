// The native-call trace and the error position through the real player.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

const std::string kBin = PM_BINARY_DIR;

std::string quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

std::string slurp(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

class TracePlayer : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/pm_trace_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { fs::remove_all(dir_); }

  int run(const std::string& cmd) {
    std::string line = "cd " + quote(dir_.string()) + " && CI=1 LC_ALL=C ASAN_OPTIONS=exitcode=99 UBSAN_OPTIONS=exitcode=99 " +
                       cmd + " >out.txt 2>err.txt </dev/null";
    int raw = std::system(line.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }

  // Assembles a listing into an applet whose source map gives the lines of
  // the chunk named "@app" as lines of app.pms.
  void make_applet(const std::string& listing) {
    std::ofstream(dir_ / "app.pmasm") << listing;
    ASSERT_EQ(run(quote(kBin + "/tools/pmasm") + " -o app.pmb app.pmasm"), 0) << slurp(dir_ / "err.txt");
    ASSERT_EQ(run(quote(kBin + "/tools/pmapplet") + " --version 7.1 --source-map-chunk 1,50,0,app.pms,@app app.pmb -o app.pma"), 0)
        << slurp(dir_ / "err.txt");
  }

  // Plays the applet with the debug output in a file; returns that file.
  std::string play(const std::string& options) {
    status_ = run(quote(kBin + "/pantomime") + " " + options + " -DEBUGDEVICE " + quote("::file" + (dir_ / "debug.txt").string()) +
                  " app.pma");
    return slurp(dir_ / "debug.txt");
  }

  fs::path dir_;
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
