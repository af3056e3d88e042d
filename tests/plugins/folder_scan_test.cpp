// The plug-ins a player finds at start-up: the "Plugins" folder beside a
// link of the player (or beside a linked executable, whose own linked
// plug-ins come first), the skip list, listed '_' files, activation, the
// applet's requirements and shutdown.
#include <cstring>

#include "plugins/plugin_test_support.h"

namespace {

using namespace plugin_test;
using pm_test::quote;

// A REQUIRE declaration: the plug-in, its lowest version and its tags
// (name=number, or name='text' for a text).
struct Require {
  std::string name;
  int version = 0, revision = 0;
  std::vector<std::pair<std::string, std::string>> tags = {};
};

class FolderScan : public PluginTest {
 protected:
  void SetUp() override
  {
    PluginTest::SetUp();
    player_ = dir_ / "pantomime";
    std::error_code ec;
    fs::create_hard_link(pm_test::player_path(), player_, ec);
    if (ec) fs::copy_file(pm_test::player_path(), player_);
    plugins_ = dir_ / "Plugins";
    fs::create_directory(plugins_);
  }

  // Runs an applet with the player beside Plugins/, with the debug device
  // (status lines on) and options; the debug text.
  std::string start(const std::string& applet, const std::string& options = "", int status = 0)
  {
    fs::remove(debug_path());
    pm_test::RunResult r = run(env_ + quote(player_.string()) + " " + device() + " " + options + " " + applet);
    EXPECT_EQ(r.status, status) << r.err << debug_text();
    return debug_text();
  }
  std::string start_tl(const std::string& source, const std::string& options = "", int status = 0)
  {
    return start(compile_tl(source), options, status);
  }

  // Compiles source into t.pma with REQUIRE declarations; their names are
  // the applet's title strings.
  std::string require_applet(const std::string& source, const std::vector<Require>& needs)
  {
    pm_test::spit(dir_ / "t.tl", source);
    EXPECT_EQ(run(quote(pm_test::pmtlc_path()) + " --chunk -o t.pmc t.tl").status, 0);
    static const char* const kStrings[] = {"--title", "--version-string", "--copyright"};
    std::string records, strings;
    uint32_t at = 4 + 3;  // magic, version section
    for (size_t i = 0; i < needs.size() && i < 3; i++) {
      const Require& q = needs[i];
      strings += std::string(" ") + kStrings[i] + " " + quote(q.name);
      std::string kind = be32(static_cast<uint32_t>(q.tags.size()));
      for (const auto& [name, value] : q.tags) {
        std::string entry = name + std::string(1, '\0');
        if (value[0] == '\'') {
          entry += std::string(1, '\1') + value.substr(1, value.size() - 2) + std::string(1, '\0');
        } else {
          double d = std::stod(value);
          uint64_t bits;
          std::memcpy(&bits, &d, 8);
          entry += std::string(1, '\0') + be32(static_cast<uint32_t>(bits >> 32)) + be32(static_cast<uint32_t>(bits));
        }
        kind += be32(static_cast<uint32_t>(entry.size())) + entry;
      }
      records += std::string(1, '\x0c') + be32(0) + be32(at + 1) + be32(static_cast<uint32_t>(q.name.size())) +
                 be32(0) + be32(0) + be32(static_cast<uint32_t>(q.version)) + be32(static_cast<uint32_t>(q.revision)) +
                 be32(0) + std::string(4, '\0') + kind;
      at += 1 + static_cast<uint32_t>(q.name.size()) + 1;
    }
    pm_test::spit(dir_ / "declared.bin", be32(static_cast<uint32_t>(needs.size())) + records);
    pm_test::RunResult made = run(quote(pm_test::binary_dir() + "/tools/pmapplet") + " --version 7.1" + strings +
                                  " --declared declared.bin t.pmc -o t.pma");
    EXPECT_EQ(made.status, 0) << made.err;
    return "t.pma";
  }

  // A copy of the player that carries the plug-ins {name, variant} and the
  // applet compiled from source, in folder.
  fs::path linked_player(const fs::path& folder, const std::vector<std::pair<std::string, std::string>>& plugins,
                         const std::string& source)
  {
    std::string exe = pm_test::slurp(pm_test::player_path());
    const size_t marker = exe.find(std::string("Corvane Works Studios", 21));
    EXPECT_NE(marker, std::string::npos);
    const uint32_t offset = static_cast<uint32_t>(exe.size());
    exe.replace(marker + 32, 4, be32(offset));
    std::string block = "PMP!" + be32(0);
    for (const auto& [name, variant] : plugins) {
      std::string bytes = pm_test::slurp(built(variant));
      block += name + std::string(1, '\0') + be32(static_cast<uint32_t>(bytes.size())) + bytes;
    }
    block += std::string(1, '\0');
    fs::path out = folder / "linked";
    pm_test::spit(out, exe + block + pm_test::slurp(dir_ / compile_tl(source)));
    fs::permissions(out, fs::perms::owner_all);
    return out;
  }

  fs::path player_, plugins_;
};

TEST_F(FolderScan, LoadsThePluginsFolderInByteOrderWithStatusLines)
{
  put("testlib", "b.pmp", plugins_);
  put("testlib", "a.pmp", plugins_);
  put("testlib", "_c.pmp", plugins_);
  put("testlib", "x.PMP", plugins_);
  pm_test::spit(plugins_ / "bad.pmp", "MZ" + std::string(62, '\0'));
  pm_test::spit(plugins_ / ".pmp", "");
  pm_test::spit(plugins_ / "notes.txt", "");
  fs::create_directory(plugins_ / "Dir.pmp");
  std::string text = start_tl("DebugPrint(TestHello())\n");
  EXPECT_NE(text.find("Loading plugin a.pmp...done\n"
                      "Loading plugin b.pmp...done\n"
                      "Loading plugin bad.pmp...failed\n"
                      "(Reason: Error loading plugin \"bad.pmp\"!)\n"
                      "(a Windows library)\n"
                      "Loading plugin x.PMP...done\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\nhello from x\n"), std::string::npos) << text;  // the last library registered wins
  // Each library starts once and ends once; the modules close last.
  EXPECT_EQ(call_lines().size(), 3u * 6) << calls();
  for (const char* m : {"a", "b", "x"}) {
    EXPECT_EQ(count_of(std::string(m) + " InitLibrary"), 1) << calls();
    EXPECT_EQ(count_of(std::string(m) + " _FreeLibrary"), 1) << calls();
  }
  EXPECT_EQ(count_of("c "), 0) << calls();
  const std::vector<std::string> lines = call_lines();
  ASSERT_GE(lines.size(), 6u);
  EXPECT_NE(lines[lines.size() - 4].find("x _FreeLibrary"), std::string::npos) << calls();
  EXPECT_EQ(lines[lines.size() - 3], "a ClosePlugin");
  EXPECT_EQ(lines[lines.size() - 1], "x ClosePlugin");
}

TEST_F(FolderScan, SkippedAndUnderscoreFilesLoadOnlyWhenRequired)
{
  put("testlib", "a.pmp", plugins_);
  put("testlib", "b.pmp", plugins_);
  put("testlib", "_bar.pmp", plugins_);
  // Everything listed; the declaration loads its own.
  std::string text = start(require_applet("DebugPrint(TestHello())\n", {{"a"}}), "-SKIPPLUGINS '*'");
  EXPECT_NE(text.find("...done\nLoading plugin a.pmp...done\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nhello from a\n"), std::string::npos) << text;
  EXPECT_EQ(count_of("InitPlugin"), 1) << calls();
  EXPECT_EQ(count_of("a RequirePlugin 0.0 0 result"), 1) << calls();

  fs::remove(log_path());
  start_tl("DebugPrint(TestHello())\n", "-SKIPPLUGINS B");
  EXPECT_EQ(count_of("a InitPlugin"), 1) << calls();
  EXPECT_EQ(count_of("InitPlugin"), 1) << calls();  // b skipped, _bar listed

  for (const char* name : {"bar", "bar.pmp", "BAR"}) {
    fs::remove(log_path());
    std::string loaded = start_tl("DebugPrint(TestHello())\n", std::string("-SKIPPLUGINS 'a|b' -REQUIREPLUGINS ") + name);
    EXPECT_NE(loaded.find("\nhello from bar\n"), std::string::npos) << loaded;
    EXPECT_EQ(count_of("bar RequirePlugin"), 1) << calls();
  }
}

TEST_F(FolderScan, RequirementsByVersionOnceEach)
{
  put("testlib_foo", "Foo.pmp", plugins_);  // version 1.5
  EXPECT_EQ(pm_test::reported_error(start(require_applet("", {{"Foo", 2, 0}}), "", 1)),
            "This program requires Foo.pmp 2.0!");
  EXPECT_EQ(pm_test::reported_error(start(require_applet("", {{"Foo", 1, 6}}), "", 1)),
            "This program requires Foo.pmp 1.6!");
  EXPECT_EQ(pm_test::reported_error(start_tl("", "-REQUIREPLUGINS nosuch", 1)), "This program requires nosuch.pmp!");

  // The option and two declarations name it: RequirePlugin runs once, for the first.
  fs::remove(log_path());
  start(require_applet("", {{"Foo", 1, 5, {{"size", "3"}, {"label", "'x y'"}}}, {"foo.pmp", 0, 0}}),
        "-REQUIREPLUGINS foo -REQUIRETAGS \"other[a=1] foo[hide=true, name='x y', n=\\$10, word=plain]\"");
  EXPECT_EQ(count_of("RequirePlugin"), 1) << calls();
  EXPECT_EQ(count_of("foo RequirePlugin 0.0 0 result hide=1 name='x y' n=16 word='plain'"), 1) << calls();

  fs::remove(log_path());
  start(require_applet("", {{"Foo", 1, 5, {{"size", "3"}, {"label", "'x y'"}}}}));
  EXPECT_EQ(count_of("foo RequirePlugin 1.5 0 result size=3 label='x y'"), 1) << calls();

  EXPECT_EQ(pm_test::reported_error(start_tl("", "-REQUIREPLUGINS foo -REQUIRETAGS \"foo[1=2]\"", 1)),
            "Invalid format of require tags!");
}

TEST_F(FolderScan, LibraryTablesAndSaverFormats)
{
  put("testlib", "plain.pmp", plugins_);
  put("testlib_base", "based.pmp", plugins_);
  put("testlib_methods", "meth.pmp", plugins_);
  put("testsave", "testsave.pmp", plugins_);
  std::string text = start_tl(
      "local o = NewTestObject()\n"
      "DebugPrint(TestHello(), foo.testhello(), o:testhello(), o:testupvalue(), GetConstant('#TESTLIB_ANSWER'))\n"
      "DebugPrint(GetConstant('#IMGFMT_PMX'), GetConstant('#IMGFMT_PMY'))\n");
  EXPECT_NE(text.find("\nhello from plain hello from based hello from meth 99 42\n7 9\n"), std::string::npos) << text;

  struct Case {
    const char* variant;
    std::string source, printed;
  } savers[] = {
      {"testsave_one", "DebugPrint(GetConstant('#IMGFMT_ONLY'))\n", "\n3\n"},
      // The copying pass stays within the count and the bytes of the first.
      {"testsave_lying",
       "ExitOnError(False)\nDebugPrint(GetConstant('#IMGFMT_A'))\nGetConstant('#IMGFMT_ALONGERNAMETHANCOUNTED')\n"
       "DebugPrint(GetLastError())\n",
       "\n100\n1042\n"},
  };
  for (const Case& c : savers) {
    put(c.variant, "testsave.pmp", plugins_);
    std::string out = start_tl(c.source);
    EXPECT_NE(out.find(c.printed), std::string::npos) << c.variant << "\n" << out;
  }
  put("testsave_endless", "testsave.pmp", plugins_);
  EXPECT_EQ(pm_test::reported_error(start_tl("", "", 1)), "Internal limit encountered! Contact the author...");
}

TEST_F(FolderScan, FailingInitLibraryStopsStartupAndStillFreesTheLibrary)
{
  put("testlib_initfails", "lib.pmp", plugins_);
  EXPECT_EQ(pm_test::reported_error(start_tl("DebugPrint('never')\n", "", 1)), "Wrong usage/parameters for this command!");
  EXPECT_EQ(count_of("lib _FreeLibrary"), 1) << calls();
  EXPECT_EQ(call_lines().back(), "lib ClosePlugin");
}

TEST_F(FolderScan, ALibraryWaitingForItsRequirement)
{
  put("testlib_onrequire", "late.pmp", plugins_);
  std::string none = start_tl("DebugPrint(IsNil(TestHello))\n");
  EXPECT_NE(none.find("\n1\n"), std::string::npos) << none;
  EXPECT_EQ(count_of("late InitLibrary"), 0) << calls();
  std::string required = start_tl("DebugPrint(TestHello())\n", "-REQUIREPLUGINS late");
  EXPECT_NE(required.find("\nhello from late\n"), std::string::npos) << required;
}

TEST_F(FolderScan, ALinkedExecutableLoadsItsOwnPluginsFirstAndNothingFromItsFolder)
{
  fs::path tmp = dir_ / "tmp";
  fs::create_directory(tmp);
  put("testlib_foo", "foo.pmp", plugins_);  // the same file name: never loaded
  put("testlib", "stray.pmp");              // beside the executable: never loaded
  put("testlib", "other.pmp", plugins_);
  fs::path exe = linked_player(dir_, {{"foo", "testlib_foo"}}, "DebugPrint(TestHello())\nEnd(3)\n");
  pm_test::RunResult r = run(env_ + "TMPDIR=" + quote(tmp.string()) + " " + quote(exe.string()));
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_EQ(r.out, "hello from other\n");  // registered after the linked one
  EXPECT_EQ(count_of("InitPlugin"), 2) << calls();
  EXPECT_EQ(count_of("foo InitPlugin 7.1 tables " + tmp.string() + "/pantomime"), 1) << calls();
  EXPECT_EQ(count_of("other InitPlugin"), 1) << calls();
  EXPECT_EQ(count_of("stray"), 0) << calls();
  EXPECT_TRUE(fs::is_empty(tmp));
}

}  // namespace
