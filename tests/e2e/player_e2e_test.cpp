// Runs the real player on applets made by the test tools.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/error/error.h"
#include "support/run_in_folder.h"

namespace fs = std::filesystem;

namespace {

const std::string kBin = PM_BINARY_DIR;
const std::string kPlayer = kBin + "/pantomime";
const std::string kAsm = kBin + "/tools/pmasm";
const std::string kApplet = kBin + "/tools/pmapplet";

using pm_test::quote;
using pm_test::slurp;
using pm_test::spit;
using Result = pm_test::RunResult;

class Player : public pm_test::FolderTest {
protected:
  Player() : FolderTest("pm_e2e") {}

  Result play(const std::string& args) { return run(quote(kPlayer) + " " + args); }

  // An applet from a chunk built at build time, with pmapplet's options.
  fs::path applet(const std::string& chunk, const std::string& options, const std::string& name)
  {
    fs::path out = dir_ / name;
    std::string pmb = kBin + "/tests/applets/" + chunk + ".pmb";
    Result r = run(quote(kApplet) + " " + options + " " + quote(pmb) + " -o " + quote(out.string()));
    EXPECT_EQ(r.status, 0) << r.err;
    return out;
  }
  // The debug file of a run with -DEBUGDEVICE ::file<path>.
  std::string debug_file() const { return (dir_ / "debug.txt").string(); }
  std::string device() const { return "-DEBUGDEVICE " + quote("::file" + debug_file()); }

  static std::string message(ErrorCode code)
  {
    char buf[1024];
    error_text(code, buf, sizeof buf);
    return buf;
  }
};

TEST_F(Player, GreetingRunsAndEndsWithZero)
{
  fs::path hello = applet("hello", "--version 7.1 --encoding utf8 --title Hello --source-map 1,3,1,hello.pmasm",
                          "hello.pma");
  Result r = play(quote(hello.string()));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Hello from the Pantomime player!\nSix times seven is 42\n");
}

TEST_F(Player, ExitStatusFollowsEndAndErrors)
{
  fs::path end = applet("end_value", "--version 7.1", "end.pma");
  fs::path normal = applet("print_args", "--version 7.1", "print.pma");
  fs::path fail = applet("fail_line", "--version 7.1", "fail.pma");
  EXPECT_EQ(play(quote(end.string())).status, 7);
  EXPECT_EQ(play(quote(normal.string())).status, 0);
  Result f = play(quote(fail.string()));
  EXPECT_EQ(f.status, 1);  // an error report is a failure
  // Without a window system the report goes to standard error.
  EXPECT_NE(f.err.find(message(ERR_MISSINGPARAMTR)), std::string::npos) << f.err;
  Result e = play(quote(end.string()));
  EXPECT_EQ(e.out.find("not reached"), std::string::npos);
}

TEST_F(Player, DebugPrintOnTheConsoleAndInADebugFile)
{
  fs::path a = applet("print_args", "--version 7.1", "print.pma");
  Result console = play(quote(a.string()));
  EXPECT_EQ(console.out, "text 2.5 Nil\n100%");
  Result file = play(device() + " " + quote(a.string()));
  EXPECT_EQ(file.status, 0);
  std::string text = slurp(debug_file());
  // With a debug device the banner comes first, then the status line.
  EXPECT_EQ(text.rfind("PantomimePlayer 7.1 [Linux] [64-bit]", 0), 0u) << text;
  EXPECT_NE(text.find("text 2.5 Nil\n100%"), std::string::npos) << text;
  Result quiet = play("-QUIET " + device() + " " + quote(a.string()));
  EXPECT_EQ(slurp(debug_file()), "text 2.5 Nil\n100%");
}

TEST_F(Player, ErrorLineNamesFileAndLineFromTheSourceMap)
{
  fs::path a = applet("fail_line",
                      "--version 7.1 --source-map-chunk 1,10,1,main.pms, "
                      "--source-map-chunk 11,20,5,lib.pms,",
                      "fail.pma");
  Result r = play(device() + " -QUIET " + quote(a.string()));
  EXPECT_EQ(r.status, 1);
  std::string text = slurp(debug_file());
  std::string want = "@_pmerror9:lib.pms*" + message(ERR_MISSINGPARAMTR);
  EXPECT_NE(text.find(want), std::string::npos) << text;
  EXPECT_NE(text.find("before\n"), std::string::npos);
}

TEST_F(Player, PackedAppletRuns)
{
  fs::path a = applet("print_args", "--version 7.1 --pack", "packed.pma");
  EXPECT_EQ(slurp(a).substr(0, 4), std::string("PMZ\0", 4));
  fs::create_directory(dir_ / "tmp");
  Result r = play("-TEMPDIR " + quote((dir_ / "tmp").string()) + " " + quote(a.string()));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "text 2.5 Nil\n100%");
  EXPECT_TRUE(fs::is_empty(dir_ / "tmp"));  // the unpacked applet is deleted at the end
}

// A copy of the player with the marker patched and an applet appended.
fs::path link_player(const fs::path& dir, const std::string& appended)
{
  std::string exe = slurp(kPlayer);
  const std::string marker("Corvane Works Studios", 21);
  size_t at = exe.find(marker);
  EXPECT_NE(at, std::string::npos);
  uint32_t offset = static_cast<uint32_t>(exe.size());
  for (int i = 0; i < 4; i++) exe[at + 32 + i] = static_cast<char>(offset >> (24 - 8 * i));
  fs::path out = dir / "linked";
  spit(out, exe + appended);
  fs::permissions(out, fs::perms::owner_all);
  return out;
}

std::string be32(uint32_t v)
{
  std::string s(4, '\0');
  for (int i = 0; i < 4; i++) s[i] = static_cast<char>(v >> (24 - 8 * i));
  return s;
}

TEST_F(Player, LinkedExecutableRunsItsOwnApplet)
{
  std::string end = slurp(applet("end_value", "--version 7.1", "end.pma"));
  fs::path print = applet("print_args", "--version 7.1", "print.pma");
  fs::path exe = link_player(dir_, end);
  EXPECT_EQ(run(quote(exe.string())).status, 7);
  // A script named on the command line does not replace the linked applet.
  EXPECT_EQ(run(quote(exe.string()) + " " + quote(print.string())).status, 7);
}

TEST_F(Player, LinkedPluginsBlockIsSkippedAndNamesArePlain)
{
  std::string end = slurp(applet("end_value", "--version 7.1", "end.pma"));
  std::string block = "PMP!" + be32(0) + std::string("first\0", 6) + be32(3) + "abc" +
                      std::string("first\0", 6) + be32(2) + "xy" + std::string(1, '\0');
  fs::create_directory(dir_ / "tmp");
  std::string tmp = "TMPDIR=" + quote((dir_ / "tmp").string()) + " ";
  EXPECT_EQ(run(tmp + quote(link_player(dir_, block + end).string())).status, 7);
  // The private plug-in folder is gone with the run.
  EXPECT_TRUE(fs::is_empty(dir_ / "tmp"));
  std::string evil = "PMP!" + be32(0) + std::string("../escape\0", 10) + be32(1) + "z" +
                     std::string(1, '\0');
  Result r = run(quote(link_player(dir_, evil + end).string()));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("../escape"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(dir_.parent_path() / "escape.pmp"));
}

TEST_F(Player, IniFileBesideTheScriptSetsOptions)
{
  fs::path a = applet("print_args", "--version 7.1", "withini.pma");
  spit(dir_ / "withini.ini", "# options\nDEBUGDEVICE = \"::file" + debug_file() + "\"\nQUIET = yes\n");
  Result r = play(quote(a.string()));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(slurp(debug_file()), "text 2.5 Nil\n100%");
  spit(dir_ / "withini.ini", "1BAD = x\n");
  Result bad = play(quote(a.string()));
  EXPECT_EQ(bad.status, 1);
  // Before any debug device exists the report goes to standard error.
  EXPECT_NE(bad.err.find(message(ERR_INISYNTAX)), std::string::npos) << bad.err;
}

TEST_F(Player, UserArgumentsAndOptionErrors)
{
  fs::path a = applet("print_args", "--version 7.1", "print.pma");
  EXPECT_EQ(play("-level 3 " + quote(a.string()) + " -mode fast -flag").status, 0);
  Result two = play("-FULLSCREEN -WINDOW " + quote(a.string()));
  EXPECT_EQ(two.status, 1);
  EXPECT_NE(two.err.find(message(ERR_CONSOLEARG)), std::string::npos) << two.err;
  Result missing = play("-SCRWIDTH");
  EXPECT_EQ(missing.status, 1);
}

TEST_F(Player, SetConstants)
{
  fs::path a = applet("print_args", "--version 7.1 --constant level=1", "print.pma");
  EXPECT_EQ(play("-SETCONSTANTS " + quote("MAXLEVEL=10|NAME=[Bob]|DEBUG") + " " + quote(a.string())).status, 0);
  Result twice = play(device() + " -SETCONSTANTS " + quote("Level=2") + " " + quote(a.string()));
  EXPECT_EQ(twice.status, 1);
  set_error_arg_string("level");
  EXPECT_NE(slurp(debug_file()).find(message(ERR_CSTDOUBLEDEF)), std::string::npos);
  Result bad = play("-SETCONSTANTS " + quote("9x") + " " + quote(a.string()));
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.err.find(message(ERR_ARGS)), std::string::npos) << bad.err;
}

TEST_F(Player, Latin1AppletPrintsItsText)
{
  // An applet of version 6.1 runs in ISO-8859-1; the console shows UTF-8.
  std::string listing =
      ".line 1\n GET_GLOBAL r0, \"debugprint\"\n LOAD_CONST r1, \"Caf\\xE9\"\n CALL r0, 2, 1\n RETURN r0, 1\n";
  spit(dir_ / "latin1.pmasm", listing);
  ASSERT_EQ(run(quote(kAsm) + " -o latin1.pmb latin1.pmasm").status, 0);
  ASSERT_EQ(run(quote(kApplet) + " --version 6.1 latin1.pmb -o latin1.pma").status, 0);
  Result r = play("latin1.pma");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Caf\xC3\xA9\n");
  play(device() + " -QUIET latin1.pma");
  EXPECT_EQ(slurp(debug_file()), "Caf\xE9\n");  // a debug file gets the bytes as they are
}

TEST_F(Player, TruncatedAndCorruptAppletsGiveTheirCodes)
{
  std::string good = slurp(applet("print_args", "--version 7.1", "good.pma"));
  std::string packed = slurp(applet("print_args", "--version 7.1 --pack", "packed.pma"));
  struct Case {
    const char* name;
    std::string bytes;
    ErrorCode code;
  } cases[] = {
      {"empty file", "", ERR_READ},
      {"magic only", std::string("PMA\0", 4), ERR_NOAPPLET},
      {"not an applet", "#!/bin/sh\necho hi\n", ERR_NOAPPLET},
      {"cut before the code", good.substr(0, 7), ERR_UNEXPECTEDEOF},
      {"cut inside the code", good.substr(0, good.size() - 10), ERR_UNEXPECTEDEOF},
      {"unknown section", std::string("PMA\0", 4) + "\x24" + good.substr(4), ERR_UNKNOWNSEC},
      {"newer version", std::string("PMA\0", 4) + std::string("\x0A\x07\x02", 3) + good.substr(4),
       ERR_APPLETVERSION},
      {"code that is no chunk", std::string("PMA\0", 4) + std::string("\x01\0\0\0\x04", 5) + "junk",
       ERR_BADSIGNATURE},
      {"packed and cut", packed.substr(0, packed.size() / 2), ERR_ZLIBDATA},
      {"packed and corrupt", packed.substr(0, 8) + std::string(packed.size() - 8, '\x55'), ERR_ZLIBDATA},
  };
  set_error_arg_string("bad.pma");  // the "%s" of the expected texts
  for (const Case& c : cases) {
    spit(dir_ / "bad.pma", c.bytes);
    Result r = play(device() + " -QUIET bad.pma");
    EXPECT_EQ(r.status, 1) << c.name;
    std::string text = slurp(debug_file());
    EXPECT_EQ(text.rfind("@_pmerror", 0), 0u) << c.name << ": " << text;
    EXPECT_NE(text.find(message(c.code).substr(0, 20)), std::string::npos)
        << c.name << ": " << text << " / " << message(c.code);
  }
  Result missing = play(device() + " -QUIET nowhere.pma");
  EXPECT_EQ(missing.status, 1);
}

TEST_F(Player, NoScriptAndNoWindowEndsQuietly)
{
  Result r = play("");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.err.find("Usage"), std::string::npos);
}

}  // namespace
