// End-to-end tests of script commands: a test-language source is compiled by
// pmtlc into the test's own folder and run by the real player. Header-only.
//
//   class DosFiles : public pm_test::AppletTest {};
//   TEST_F(DosFiles, WritesALine) {
//     auto r = run_tl("DebugPrint(FileSize('x'))");
//     EXPECT_EQ(r.out, "0\n");
//   }
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/error/error.h"
#include "support/run_in_folder.h"

namespace pm_test {

inline const std::string& binary_dir()
{
  static const std::string dir = PM_BINARY_DIR;
  return dir;
}
inline std::string player_path() { return binary_dir() + "/pantomime"; }
inline std::string pmtlc_path() { return binary_dir() + "/tools/pmtlc"; }
inline std::string source_dir() { return PM_SOURCE_DIR; }

// The message text of an error code, as the player's report holds it.
inline std::string error_message(ErrorCode code)
{
  char buf[1024];
  error_text(code, buf, sizeof buf);
  return buf;
}

// The first line of the message of the error line in a debug device's text
// ("" when there is none).
inline std::string reported_error(const std::string& text)
{
  size_t at = text.find("@_pmerror");
  if (at == std::string::npos) return "";
  size_t star = text.find('*', at);
  size_t end = text.find('\n', star);
  return text.substr(star + 1, end == std::string::npos ? std::string::npos : end - star - 1);
}

class AppletTest : public FolderTest {
 protected:
  explicit AppletTest(const char* prefix = "pm_applet") : FolderTest(prefix) {}

  // Writes `source` as `name`.tl in the test folder and compiles it to
  // `name`.pma; a compile error fails the test.
  std::string compile_tl(const std::string& source, const std::string& name = "t")
  {
    spit(dir_ / (name + ".tl"), source);
    RunResult c = run(quote(pmtlc_path()) + " " + quote(name + ".tl"));
    EXPECT_EQ(c.status, 0) << c.err;
    return name + ".pma";
  }

  // Compiles and plays `source`; `options` go before the applet's name,
  // `after` after it (user arguments, "-name value"). The working folder is the test folder.
  RunResult run_tl(const std::string& source, const std::string& options = "", const std::string& after = "",
                   const std::string& name = "t")
  {
    std::string applet = compile_tl(source, name);
    return play(options + " " + quote(applet) + (after.empty() ? "" : " " + after));
  }

  // Runs the player with a raw argument text (already quoted as needed).
  RunResult play(const std::string& args) { return run(env_ + quote(player_path()) + " " + args); }

  // Environment assignments ("NAME=value ", shell-quoted) put before every
  // player run of this test.
  std::string env_;

  // A ::file debug device in the test folder: error reports land there as
  // "@_pmerror<line>:<file>*<message>" and DebugPrint writes there too.
  std::string device() const { return "-DEBUGDEVICE " + quote("::file" + debug_path()); }
  std::string debug_path() const { return (dir_ / "debug.txt").string(); }
  std::string debug_text() const { return slurp(dir_ / "debug.txt"); }

  // Runs source in the test player (pantomime_testplayer, with its test
  // commands) without a window; the debug text before any error report. A
  // reported error fails the test unless error is given to receive it.
  std::string test_player(const std::string& source, std::string* error = nullptr)
  {
    std::filesystem::remove(dir_ / "debug.txt");
    const std::string applet = compile_tl(source);
    RunResult r = run("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " +
                      quote(binary_dir() + "/pantomime_testplayer") + " " + device() + " -QUIET " + quote(applet));
    const std::string text = debug_text();
    const std::string reported = reported_error(text);
    if (error) *error = reported;
    else EXPECT_EQ(reported, "") << text;
    EXPECT_NE(r.status, 99) << r.err;
    return text.substr(0, text.find("@_pmerror"));
  }

  // Runs `source` with the debug device and returns the error line's message
  // part ("" when the run reported no error).
  std::string error_of(const std::string& source, const std::string& options = "")
  {
    std::filesystem::remove(dir_ / "debug.txt");
    run_tl(source, device() + " -QUIET " + options);
    return reported_error(debug_text());
  }
};

}  // namespace pm_test
