// Preferences across runs of the real player, in a configuration folder
// inside the test folder.
#include <filesystem>
#include <string>

#include "e2e/system_test_support.h"

namespace fs = std::filesystem;

namespace {

using system_test::message;

class Prefs : public system_test::SystemTest {
 protected:
  fs::path folder() const { return fs::path(config()) / "CorvaneWorks" / "Pantomime" / "Preferences"; }
  // Runs source in an applet with that identifier; "" or the error.
  std::string run_as(const std::string& identifier, const std::string& source, const std::string& extra_env = "")
  {
    play_applet(applet_with_identifier(source, identifier), extra_env);
    std::string text = debug_text();
    return text.find("@_pmerror") == std::string::npos ? text : pm_test::reported_error(text);
  }
};

TEST_F(Prefs, KeptBetweenRuns)
{
  EXPECT_EQ(run_as("com.example.game", "local t = {volume = 1}\nLoadPrefs(t)\nDebugPrint(t.volume)\n"
                                       "DeletePrefs()\nSavePrefs({volume = 5, name = 'x', nested = {a = 1, [3] = 'three'}})\n"),
            "1\n");
  std::string stored = pm_test::slurp(folder() / "com.example.game");
  EXPECT_EQ(stored.substr(0, 4), "PRFS");
  EXPECT_EQ(run_as("com.example.game", "local t = {volume = 1, other = 2}\nLoadPrefs(t)\n"
                                       "DebugPrint(t.volume, t.name, t.other, t.nested.a, t.nested[3])\n"),
            "5 x 2 1 three\n");
  // Another applet has preferences of its own.
  EXPECT_EQ(run_as("com.example.other", "local t = {}\nLoadPrefs(t)\nDebugPrint(IsTableEmpty(t))\n"), "1\n");
  EXPECT_EQ(run_as("com.example.game", "DeletePrefs()\nDeletePrefs()\nlocal t = {}\nLoadPrefs(t)\nDebugPrint(IsTableEmpty(t))\n"),
            "1\n");
  EXPECT_FALSE(fs::exists(folder() / "com.example.game"));
}

TEST_F(Prefs, TheFolderFollowsTheConfigurationHome)
{
  EXPECT_EQ(run_as("app", "SavePrefs({k = 1})\nDebugPrint(GetSystemInfo().preferences)\n", "XDG_CONFIG_HOME="),
            home() + "/.config/CorvaneWorks/Pantomime/Preferences\n");
  EXPECT_TRUE(fs::exists(fs::path(home()) / ".config/CorvaneWorks/Pantomime/Preferences/app"));
  EXPECT_EQ(run_as("app", "DebugPrint(GetSystemInfo().preferences)\n"), folder().string() + "\n");
  EXPECT_TRUE(fs::is_directory(folder())) << "made when asked for";
}

// The preferences file is named whole: in a configuration folder whose path
// is longer than 1023 bytes (once refused as too long) it is written and
// read back; past what the system opens, saving fails with the file's name.
TEST_F(Prefs, LongFolderNamesAreTakenWhole)
{
  fs::path deep = dir_;
  for (int i = 0; i < 12; i++) deep /= std::string(100, static_cast<char>('a' + i));
  fs::create_directories(deep);
  const std::string env = "XDG_CONFIG_HOME=" + pm_test::quote(deep.string());
  EXPECT_EQ(run_as("app", "SavePrefs({k = 7})\nlocal t = {}\nLoadPrefs(t)\nDebugPrint(t.k)\n", env), "7\n");
  EXPECT_TRUE(fs::exists(deep / "CorvaneWorks/Pantomime/Preferences/app"));
  fs::path deeper = deep;
  for (int i = 0; i < 30; i++) deeper /= std::string(100, 'z');
  std::string id(200, 'q');
  std::string out = run_as(id, "ExitOnError(0)\nSavePrefs({k = 1})\nDebugPrint(GetLastError())\n",
                           "XDG_CONFIG_HOME=" + pm_test::quote(deeper.string()));
  EXPECT_EQ(out, std::to_string(ERR_WRITEFILE) + "\n");
}

TEST_F(Prefs, BadFilesAndIdentifiers)
{
  fs::create_directories(folder());
  pm_test::spit(folder() / "bad", "PRFX\x02\0\0");
  pm_test::spit(folder() / "short", "PR");
  EXPECT_EQ(run_as("bad", "LoadPrefs({})"), message(ERR_FILEFORMAT));
  EXPECT_EQ(run_as("short", "LoadPrefs({})"), message(ERR_READ));
  // An identifier that is no plain file name reaches nothing outside the folder.
  for (const char* id : {"../x", "..", ".", "a/b", "a\\b", "/tmp/x"}) {
    for (const char* command : {"LoadPrefs({})", "SavePrefs({k = 1})", "DeletePrefs()"})
      EXPECT_EQ(run_as(id, command), message(ERR_WRONGUSAGE)) << id << " " << command;
  }
  EXPECT_FALSE(fs::exists(fs::path(config()) / "CorvaneWorks" / "Pantomime" / "x"));
  EXPECT_FALSE(fs::exists(folder() / "a"));
  // Applets without an identifier have no preferences.
  for (const char* command : {"LoadPrefs({})", "SavePrefs({k = 1})", "DeletePrefs()"})
    EXPECT_EQ(error(command), message(ERR_WRONGUSAGE)) << command;
}

TEST_F(Prefs, AFailedSaveKeepsTheOldPreferences)
{
  EXPECT_EQ(run_as("keep", "SavePrefs({level = 3})\n"), "");
  std::string before = pm_test::slurp(folder() / "keep");
  // A native function cannot be stored: the save fails half-way.
  EXPECT_EQ(run_as("keep", "SavePrefs({level = 4, f = DebugPrint})\n"), message(ERR_NOPMFUNC));
  EXPECT_EQ(pm_test::slurp(folder() / "keep"), before);
  int files = 0;
  for (const auto& entry : fs::directory_iterator(folder())) files += entry.is_regular_file();
  EXPECT_EQ(files, 1) << "no temporary file stays behind";
  EXPECT_EQ(run_as("keep", "local t = {}\nLoadPrefs(t)\nDebugPrint(t.level)\n"), "3\n");
}

}  // namespace
