// What the system library's player tests share: every run gets a home and
// a configuration folder of its own inside the test folder (so preferences,
// the registry store and created folders never reach the real ones), a
// fixed time zone, and the helpers of the dos tests.
#pragma once

#include <filesystem>
#include <string>

#include "e2e/dos_test_support.h"

namespace system_test {

using dos_test::message;

class SystemTest : public dos_test::DosTest {
 protected:
  void SetUp() override
  {
    DosTest::SetUp();
    std::filesystem::create_directories(dir_ / "home");
  }
  std::string home() const { return (dir_ / "home").string(); }
  std::string config() const { return (dir_ / "config").string(); }

  // The variables of every run, then `extra` ("NAME=value ...", quoted).
  std::string env(const std::string& extra = "") const
  {
    return "HOME=" + pm_test::quote(home()) + " XDG_CONFIG_HOME=" + pm_test::quote(config()) + " TZ=UTC " + extra + " ";
  }

  // Plays an applet file of the test folder with the debug device.
  pm_test::RunResult play_applet(const std::string& applet, const std::string& extra_env = "",
                                 const std::string& options = "", const std::string& after = "")
  {
    std::filesystem::remove(dir_ / "debug.txt");
    return run(env(extra_env) + pm_test::quote(pm_test::player_path()) + " " + device() + " -QUIET " + options +
               " " + pm_test::quote(applet) + (after.empty() ? "" : " " + after));
  }

  // Runs source and returns what it printed; an error fails the test.
  std::string ok_env(const std::string& source, const std::string& extra_env = "", const std::string& options = "")
  {
    pm_test::RunResult r = play_applet(compile_tl(source), extra_env, options);
    EXPECT_EQ(r.status, 0) << r.err << debug_text();
    std::string text = debug_text();
    EXPECT_EQ(text.find("@_pmerror"), std::string::npos) << text;
    return text;
  }
  std::string ok(const std::string& source) { return ok_env(source); }

  // The first line of the reported error's message ("" when none).
  std::string error_env(const std::string& source, const std::string& extra_env = "", const std::string& options = "")
  {
    play_applet(compile_tl(source), extra_env, options);
    return pm_test::reported_error(debug_text());
  }
  std::string error(const std::string& source) { return error_env(source); }

  // Compiles source into an applet that carries an identifier (and a title).
  std::string applet_with_identifier(const std::string& source, const std::string& identifier,
                                     const std::string& name = "id")
  {
    put(name + ".tl", source);
    pm_test::RunResult c = run(pm_test::quote(pm_test::pmtlc_path()) + " --chunk -o " + name + ".pmc " + name + ".tl");
    EXPECT_EQ(c.status, 0) << c.err;
    pm_test::RunResult a = run(pm_test::quote(pm_test::binary_dir() + "/tools/pmapplet") +
                               " --version 7.1 --encoding utf8 --title 'Applet Title' --identifier " +
                               pm_test::quote(identifier) + " " + name + ".pmc -o " + name + ".pma");
    EXPECT_EQ(a.status, 0) << a.err;
    return name + ".pma";
  }
};

}  // namespace system_test
