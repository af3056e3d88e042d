// LoadPlugin through the real player: every way a plug-in file is taken or
// refused, with the code, the message and, for files refused before any of
// their code runs, the cause under the status line.
#include <sys/stat.h>

#include <functional>

#include "plugins/plugin_test_support.h"

namespace {

using namespace plugin_test;

// Public access lets the setup functions in the case table, which are not members, place files:
// put is lifted out of the base class and folder() exposes the test folder.
class LoadPlugin : public PluginTest {
 public:
  using PluginTest::put;
  const fs::path& folder() const { return dir_; }

 protected:
  // Loads name and prints the error code and its message; the player goes
  // on whatever happened.
  std::string load(const std::string& name, const std::string& more = "")
  {
    // Both logs go before each run, because the table loads many files from one fixture. A call
    // left over from the previous case would satisfy calls_made or break calls_not_made.
    fs::remove(log_path());
    fs::remove(debug_path());
    // ExitOnError(False) keeps the script running after a refusal. The error code is read into e
    // straight after LoadPlugin, before another command can change it, and more runs later in the
    // same player.
    pm_test::RunResult r = run_tl("ExitOnError(False)\nLoadPlugin('" + name +
                                      "')\nlocal e = GetLastError()\nDebugPrint(e, GetErrorName(e))\n" + more,
                                  device());
    // A refused plug-in is still a normal run of the player, so status 0 is expected for every
    // file.
    EXPECT_EQ(r.status, 0) << r.err;
    return debug_text();
  }
};

// One row of the table. setup is stored as a function and runs only when its row is reached, so
// rows can reuse a file name: v.pmp is put three times, with a different variant each time.
struct Case {
  const char* label;
  // Puts the file into the folder; returns the name to load.
  std::function<std::string(LoadPlugin&)> setup;
  std::string result;  // the code and message DebugPrint shows
  // Compared as a part of that line, so a row may give just the telling words.
  std::string cause;   // the line under "failed", "" when none is printed
  // Each entry is searched for anywhere in the call log: "ClosePlugin" matches a call by whichever
  // module, "foo ClosePlugin" only one logged under foo.
  std::vector<std::string> calls_made, calls_not_made;
};

// file carries its suffix even when the script left it out: loading 'nothere' is reported as
// "nothere.pmp".
std::string refused(const std::string& file) { return "1459 Error loading plugin \"" + file + "\"!"; }

// The lambda copies both strings. References would dangle, since the temporaries made from the
// literals in the table are gone before setup runs.
std::function<std::string(LoadPlugin&)> as(const std::string& variant, const std::string& name)
{
  return [=](LoadPlugin& t) {
    t.put(variant, name);
    return name;
  };
}

TEST_F(LoadPlugin, TakesOrRefusesEachFile)
{
  const std::string ok = "0 No error occurred!";
  // GetExtensions is expected once for each capability bit, in hex: 2 and 400. The extension bit
  // 20000 only announces the function and is not asked about itself.
  const Case cases[] = {
      {"interface version left as preset", as("testlib", "lib.pmp"), ok, "",
       {"lib InitPlugin 7.1 tables", "lib GetExtensions 2 0", "lib GetExtensions 400 0", "lib InitLibrary",
        "lib RequirePlugin 0.0 0"},
       {"GetExtensions 20000", "GetLibraryCount"}},
      {"7.2 needed", as("testlib_v72", "v.pmp"), "1400 This plugin requires at least Pantomime 7.2!", "",
       {"v ClosePlugin"}, {"InitLibrary"}},
      {"8.0 needed", as("testlib_v80", "v.pmp"), "1400 This plugin requires at least Pantomime 8.0!", "", {}, {}},
      {"6.9 needed", as("testlib_v69", "v.pmp"), ok, "", {}, {}},
      {"module name in another case", as("testlib_foo", "Foo.pmp"), ok, "", {"foo InitLibrary"}, {}},
      {"module name of another file", as("testlib_foo", "bar.pmp"), refused("bar.pmp"), "its module name is \"foo\"",
       {"foo ClosePlugin"}, {}},
      {"underscore file of the module", as("testlib", "_foo.pmp"), ok, "", {"foo InitLibrary"}, {}},
      {"underscore lifts the reserved names", as("testlib", "_native.pmp"), ok, "", {}, {}},
      {"underscore module in an underscore file", as("testlib_keep", "_foo.pmp"), ok, "", {"_foo InitLibrary"}, {}},
      {"reserved native", as("testlib", "native.pmp"), refused("native.pmp"), "a reserved module name", {}, {}},
      {"reserved Default", as("testlib", "Default.pmp"), refused("Default.pmp"), "a reserved module name", {}, {}},
      {"reserved PANTOMIME", as("testlib", "PANTOMIME.pmp"), refused("PANTOMIME.pmp"), "", {}, {}},
      {"no module name", as("testlib_nullname", "nameless.pmp"), refused("nameless.pmp"), "no module name",
       {"ClosePlugin"}, {}},
      {"InitPlugin refuses", as("testlib_refuses", "no.pmp"), refused("no.pmp"), "its InitPlugin refused",
       {"no InitPlugin"}, {"ClosePlugin"}},
      {"no capability", as("testlib_nocaps", "none.pmp"), "1483 Plugin type not recognized! (0)", "",
       {"none ClosePlugin"}, {}},
      {"unknown capability", as("testlib_unknown", "odd.pmp"), "1483 Plugin type not recognized! (40000000)", "",
       {}, {}},
      {"extension bit alone", as("testlib_extonly", "ext.pmp"), "1483 Plugin type not recognized! (20000)", "", {},
       {}},
      {"extension bit without GetExtensions", as("testlib_noext", "noext.pmp"),
       "1521 Error loading plugin symbol: GetExtensions", "", {"noext ClosePlugin"}, {}},
      {"library without GetConstants", as("testlib_noconst", "noconst.pmp"),
       "1521 Error loading plugin symbol: GetConstants", "", {"noconst ClosePlugin"}, {"InitLibrary"}},
      // Only InitPlugin ever runs of a plug-in of the foreign code kind.
      {"foreign code kind", as("testlib_foreign", "foreign.pmp"), ok, "", {"foreign InitPlugin"},
       {"GetExtensions", "InitLibrary", "RequirePlugin", "_FreeLibrary", "ClosePlugin"}},
      {"unresolved symbol", as("testlib_unresolved", "unres.pmp"), refused("unres.pmp"),
       "undefined symbol: pm_symbol_nobody_defines", {}, {"InitPlugin"}},
      {"Windows library",
       [](LoadPlugin& t) {
         // The zero bytes come from the counted constructor, as a literal would end at its first
         // NUL. The file is 128 bytes long.
         pm_test::spit(t.folder() / "pe.pmp", "MZ" + std::string(126, '\0'));
         return std::string("pe.pmp");
       },
       refused("pe.pmp"), "a Windows library", {}, {}},
      {"another machine",
       [](LoadPlugin& t) {
         // Starts from a plug-in that loads and alters only the two-byte machine field of its ELF
         // header, low byte first: 183, then 0. The machine is then the sole ground for refusal.
         std::string elf = pm_test::slurp(built("testlib"));
         elf[18] = static_cast<char>(183);  // EM_AARCH64
         elf[19] = 0;
         pm_test::spit(t.folder() / "arm.pmp", elf);
         return std::string("arm.pmp");
       },
       refused("arm.pmp"), "built for aarch64", {}, {"InitPlugin"}},
      {"empty file",
       [](LoadPlugin& t) {
         pm_test::spit(t.folder() / "empty.pmp", "");
         return std::string("empty.pmp");
       },
       refused("empty.pmp"), "an empty file", {}, {}},
      {"pipe",
       [](LoadPlugin& t) {
         // Opening a pipe for reading blocks while nobody writes to it, so a player that opened
         // the file before checking its kind would hang here. Mode 0600 keeps the case apart from
         // the one about files writable by others.
         EXPECT_EQ(mkfifo((t.folder() / "fifo.pmp").c_str(), 0600), 0);
         return std::string("fifo.pmp");
       },
       refused("fifo.pmp"), "a pipe", {}, {}},
      {"folder",
       [](LoadPlugin& t) {
         fs::create_directory(t.folder() / "dir.pmp");
         return std::string("dir.pmp");
       },
       refused("dir.pmp"), "a folder", {}, {}},
      {"writable by others",
       [](LoadPlugin& t) {
         // add keeps the permissions the file already has; replacing them would leave it writable
         // by others and nothing else.
         fs::permissions(t.put("testlib", "open.pmp"), fs::perms::others_write, fs::perm_options::add);
         return std::string("open.pmp");
       },
       refused("open.pmp"), "writable by others", {}, {"InitPlugin"}},
      {"missing file", [](LoadPlugin&) { return std::string("nothere"); }, refused("nothere.pmp"),
       "No such file or directory", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::string name = c.setup(*this);
    std::string text = load(name);
    // The newlines on both sides demand a whole line, so a longer message that merely contains the
    // expected one does not pass.
    EXPECT_NE(text.find("\n" + c.result + "\n"), std::string::npos) << text;
    if (!c.cause.empty()) {
      // The searched text is 11 characters long, so the search for the line end starts just after
      // the bracket. Starting at line would find the newline after "failed" and cut the cause off.
      size_t line = text.find("...failed\n(");
      // Stops the whole test, later rows included, because substr with npos as its start would
      // throw.
      ASSERT_NE(line, std::string::npos) << text;
      EXPECT_NE(text.substr(line, text.find('\n', line + 11) - line).find(c.cause), std::string::npos) << text;
    }
    for (const std::string& call : c.calls_made) EXPECT_NE(calls().find(call), std::string::npos) << calls();
    for (const std::string& call : c.calls_not_made) EXPECT_EQ(calls().find(call), std::string::npos) << calls();
  }
}

TEST_F(LoadPlugin, LibraryCommandsConstantsAndTheListOfPlugins)
{
  put("testlib", "lib.pmp");
  // The extra script runs with ExitOnError still off, so the second LoadPlugin can fail and have
  // its code printed. DisablePlugin is given the plug-in's name here, while HavePlugin and
  // LoadPlugin use the module name.
  std::string text = load("lib",
                          "DebugPrint(TestHello(), TestAdd(2, 3), GetConstant('#TESTLIB_ANSWER'), "
                          "GetConstant('#TESTLIB_TEXT'))\n"
                          "local p = GetPlugins()[0]\n"
                          "DebugPrint(p.modulename, p.name, p.version, p.revision, p.capabilities, p.url, p.disabled)\n"
                          "DisablePlugin('Test library')\nDebugPrint(GetPlugins()[0].disabled, HavePlugin('lib', 1, 6))\n"
                          "LoadPlugin('lib.pmp')\nDebugPrint(GetLastError())\n");
  // 132098 is 0x20402: the capability bits 2 and 400 plus the extension bit 20000. In "1 0 1" the
  // first value is the disabled flag and the other two are what HavePlugin returns for 1.6, the
  // plug-in being 1.5.
  EXPECT_NE(text.find("\nhello from lib 5 42 forty-two\nlib Test library 1 5 132098  0\n1 0 1\n1532\n"),
            std::string::npos)
      << text;
  // One load, one requirement: the second LoadPlugin finds it required.
  EXPECT_EQ(count_of("InitPlugin"), 1) << calls();
  EXPECT_EQ(count_of("RequirePlugin"), 1) << calls();
}

}  // namespace
