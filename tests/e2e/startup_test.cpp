// Start-up through the real player: options and ".ini" files, the temporary
// folder, applets read from pipes and packed applets, and what the console
// shows while an applet opens.
#include <filesystem>
#include <string>

#include "support/applet_run.h"

namespace fs = std::filesystem;

namespace {

using pm_test::quote;
using pm_test::slurp;
using pm_test::spit;
using Result = pm_test::RunResult;

class Startup : public pm_test::AppletTest {
 protected:
  Startup() : AppletTest("pm_startup") {}

  // A plain applet that prints one line.
  std::string hello() { return compile_tl("DebugPrint('hello')\n", "hello"); }

  // The packed form of a file: "PMZ", a zero byte, four reserved bytes and a
  // zlib stream, made by Python's zlib.
  void pack(const std::string& from, const std::string& to)
  {
    Result r = run("/usr/bin/python3 -c " +
                   quote("import sys, zlib; d = open(sys.argv[1], 'rb').read(); "
                         "open(sys.argv[2], 'wb').write(b'PMZ\\0' + bytes(4) + zlib.compress(d))") +
                   " " + quote(from) + " " + quote(to));
    ASSERT_EQ(r.status, 0) << r.err;
  }

  std::string message_with(ErrorCode code, const std::string& arg)
  {
    set_error_arg_string(arg.c_str());
    return pm_test::error_message(code);
  }
};

TEST_F(Startup, NumbersBeyondTheirFieldAreRefusedWithTheOptionsError)
{
  std::string applet = hello();
  struct Case {
    std::string options;
    ErrorCode code;
  } cases[] = {
      {"-SCRWIDTH 99999999999", ERR_CONSOLEARG},
      {"-WINWIDTH 1e400%", ERR_CONSOLEARG},
      {"-NUMCHANNELS 1e300", ERR_CONSOLEARG},
      {"-BACKFILL color -STARTCOLOR 1e30", ERR_BACKFILL},
      {"-MONITOR 1e10", ERR_MONITORRANGE},
      {"-MONITOR 0.5", ERR_MONITORRANGE},
  };
  for (const Case& c : cases) {
    Result r = play(c.options + " " + quote(applet));
    EXPECT_EQ(r.status, 1) << c.options << ": " << r.err;
    EXPECT_NE(r.err.find(pm_test::error_message(c.code)), std::string::npos) << c.options << ": " << r.err;
    EXPECT_EQ(r.out, "") << c.options;
  }
  // The largest values that fit run.
  Result fits = play("-SCRWIDTH 2147483647 -MONITOR 1 -BACKFILL color -STARTCOLOR '$FFFFFFFF' " + quote(applet));
  EXPECT_EQ(fits.status, 0) << fits.err;
  EXPECT_EQ(fits.out, "hello\n");
  // The largest monitor number is read; display 1 then has no such monitor.
  Result far = play("-MONITOR 2147483647 " + quote(applet));
  EXPECT_EQ(far.status, 1);
  EXPECT_NE(far.err.find(pm_test::error_message(ERR_MONITORRANGE)), std::string::npos) << far.err;
  EXPECT_EQ(far.err.find(pm_test::error_message(ERR_CONSOLEARG)), std::string::npos) << far.err;
}

TEST_F(Startup, IniFileNumbersAndLineEnds)
{
  std::string applet = hello();
  spit(dir_ / "hello.ini", "NUMCHANNELS = 4294967296\n");
  Result big = play(quote(applet));
  EXPECT_EQ(big.status, 1);
  EXPECT_NE(big.err.find(pm_test::error_message(ERR_CONSOLEARG)), std::string::npos) << big.err;
  // Lines that end in a lone CR: every entry counts, the comment is one line.
  spit(dir_ / "hello.ini", "# options\rDEBUGDEVICE = \"::file" + debug_path() + "\"\rQUIET = yes\r");
  Result cr = play(quote(applet));
  EXPECT_EQ(cr.status, 0) << cr.err;
  EXPECT_EQ(cr.out, "");
  EXPECT_EQ(debug_text(), "hello\n");
}

TEST_F(Startup, RelativeTempDirMeansTheFolderOfTheStart)
{
  // The applet lies in another folder, which becomes the current directory.
  fs::create_directory(dir_ / "apps");
  fs::create_directory(dir_ / "tmp");
  pack(hello(), "apps/packed.pma");
  Result r = play("-TEMPDIR tmp apps/packed.pma");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "hello\n");
  EXPECT_TRUE(fs::is_empty(dir_ / "tmp"));  // the unpacked applet went there and is gone
}

TEST_F(Startup, TempFolderThatTakesNoFileIsNamedInTheReport)
{
  pack(hello(), "packed.pma");
  spit(dir_ / "plain", "a file, not a folder");
  struct Case {
    std::string folder;
    ErrorCode code;
  } cases[] = {
      {(dir_ / "nowhere").string(), ERR_NOTADIR},
      {(dir_ / "plain").string(), ERR_NOTADIR},
      {"/proc", ERR_WRITEFILE},  // a folder where no one, root included, makes files
  };
  for (const Case& c : cases) {
    Result r = play("-TEMPDIR " + quote(c.folder) + " packed.pma");
    EXPECT_EQ(r.status, 1) << c.folder;
    EXPECT_NE(r.err.find(message_with(c.code, c.folder)), std::string::npos) << c.folder << ": " << r.err;
    EXPECT_EQ(r.err.find(pm_test::error_message(ERR_MEM)), std::string::npos) << r.err;
  }
}

TEST_F(Startup, AppletFromAPipeIsReadThroughOneOpen)
{
  std::string applet = hello();
  Result piped = run("timeout 20 sh -c " + quote("cat " + applet + " | " + quote(pm_test::player_path()) +
                                                 " /dev/stdin"));
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.out, "hello\n");
  ASSERT_EQ(run("mkfifo fifo").status, 0);
  Result fifo = run("timeout 20 sh -c " +
                    quote("cat " + applet + " > fifo & " + quote(pm_test::player_path()) + " fifo"));
  EXPECT_EQ(fifo.status, 0) << fifo.err;
  EXPECT_EQ(fifo.out, "hello\n");
  // A packed applet through a pipe, and the status line names what the user gave.
  pack(applet, "packed.pma");
  Result status = run("timeout 20 sh -c " + quote("cat packed.pma | " + quote(pm_test::player_path()) + " " +
                                                  device() + " /dev/stdin"));
  EXPECT_EQ(status.status, 0) << status.err;
  EXPECT_NE(debug_text().find("Opening script stdin..."), std::string::npos) << debug_text();
}

TEST_F(Startup, PackedAppletWithoutAnAppletInsideIsReportedUnderItsOwnName)
{
  spit(dir_ / "junk.bin", "this is no applet at all");
  pack("junk.bin", "junk.pma");
  Result r = play(device() + " -QUIET junk.pma");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(debug_text().find("*" + message_with(ERR_NOAPPLET, "junk.pma")), std::string::npos)
      << debug_text();
}

TEST_F(Startup, NothingFollowsTheStatusLineWhenReadingFails)
{
  std::string good = slurp(dir_ / hello());
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"cut.pma", good.substr(0, good.size() - 10)},      // reading the sections fails
      {"magic.pma", std::string("PMA\0", 4)},            // the magic alone
  };
  for (const Case& c : cases) {
    spit(dir_ / c.name, c.bytes);
    Result r = play(device() + " " + c.name);
    EXPECT_EQ(r.status, 1) << c.name;
    std::string text = debug_text();
    std::string status = std::string("Loading applet ") + c.name + "...";
    size_t at = text.find(status);
    ASSERT_NE(at, std::string::npos) << text;
    EXPECT_EQ(text.compare(at + status.size(), 9, "@_pmerror"), 0) << c.name << ": " << text;
  }
}

TEST_F(Startup, UsageWithoutAScriptEndsItsLine)
{
  Result r = play("");
  EXPECT_EQ(r.status, 0);
  ASSERT_FALSE(r.err.empty());
  EXPECT_NE(r.err.find("Usage"), std::string::npos);
  EXPECT_EQ(r.err.back(), '\n');
}

}  // namespace
