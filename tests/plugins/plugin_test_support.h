// What the plug-in host's tests share: the test plug-ins built from
// testlib.c and testsave.c (build/tests/plugins/pmp/<variant>.pmp), put into
// a test's folder under the names a case needs, and the log of the calls
// the plug-ins saw (PM_PLUGIN_LOG, one line "<modulename> <call>" each).
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/applet_run.h"

namespace plugin_test {

namespace fs = std::filesystem;

inline fs::path built(const std::string& variant) { return fs::path(PM_TEST_PLUGIN_DIR) / (variant + ".pmp"); }

class PluginTest : public pm_test::AppletTest {
 protected:
  PluginTest() : AppletTest("pm_plugins") {}
  void SetUp() override
  {
    AppletTest::SetUp();
    env_ = "PM_PLUGIN_LOG=" + pm_test::quote(log_path().string()) + " ";
  }

  // Copies a built variant to folder/name (the test folder by default).
  fs::path put(const std::string& variant, const std::string& name, const fs::path& folder = {})
  {
    fs::path target = (folder.empty() ? dir_ : folder) / name;
    fs::create_directories(target.parent_path());
    fs::copy_file(built(variant), target, fs::copy_options::overwrite_existing);
    return target;
  }

  // A hard link (or copy) of the player in the test folder: it scans the
  // "Plugins" folder beside it at start-up.
  fs::path scanning_player()
  {
    fs::path player = dir_ / "pantomime";
    std::error_code ec;
    if (fs::exists(player)) return player;
    fs::create_hard_link(pm_test::player_path(), player, ec);
    if (ec) fs::copy_file(pm_test::player_path(), player);
    fs::create_directories(dir_ / "Plugins");
    return player;
  }
  // Runs the applet with that player, the debug device and options.
  pm_test::RunResult run_scanning(const std::string& applet, const std::string& options = "")
  {
    return run(env_ + pm_test::quote(scanning_player().string()) + " " + device() + " " + options + " " +
               pm_test::quote(applet));
  }

  // The rows of a picture file's rectangle as PIL reads them, a letter a
  // pixel: R, G, B, W, M for the pure colours, r for 0x7E0000 (red blended
  // at 128 through a coverage of 255), . for black, ? else.
  std::string rows(const std::string& file, int x, int y, int w, int h)
  {
    const std::string script =
        "import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1]).convert('RGB')\n"
        "x, y, w, h = map(int, sys.argv[2:])\n"
        "k = {(255, 0, 0): 'R', (0, 255, 0): 'G', (0, 0, 255): 'B', (255, 255, 255): 'W', (126, 0, 0): 'r',"
        " (255, 0, 255): 'M', (0, 0, 0): '.'}\n"
        "for j in range(y, y + h): print(''.join(k.get(im.getpixel((i, j)), '?') for i in range(x, x + w)))\n";
    pm_test::spit(dir_ / "rows.py", script);
    pm_test::RunResult r = run("/usr/bin/python3 rows.py " + file + " " + std::to_string(x) + " " +
                               std::to_string(y) + " " + std::to_string(w) + " " + std::to_string(h));
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
  }

  fs::path log_path() const { return dir_ / "calls.log"; }
  // The calls in order, "" when none was made.
  std::string calls() const { return pm_test::slurp(log_path()); }
  std::vector<std::string> call_lines() const
  {
    std::vector<std::string> lines;
    std::istringstream in(calls());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  int count_of(const std::string& call) const
  {
    int n = 0;
    for (const std::string& line : call_lines()) n += line.find(call) != std::string::npos;
    return n;
  }
};

// Big-endian fields of applet records.
inline std::string be32(uint32_t v)
{
  std::string s(4, '\0');
  for (int i = 0; i < 4; i++) s[i] = static_cast<char>(v >> (24 - 8 * i));
  return s;
}

}  // namespace plugin_test
