// The system library's services through the real player: the registry
// store, requesters without windows, the clipboard store, shortcuts,
// opening URLs, folders, locale, program information and plug-ins.
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "e2e/system_test_support.h"

namespace fs = std::filesystem;

namespace {

using system_test::message;

// Runs small scripts in the player as separate processes and checks what they print, which error
// they report and which files they leave. Scripts that must succeed go through ok or ok_env, those
// that must fail through error or error_env; both set the home and configuration folders to places
// inside the test folder. The debug text is deleted before such a run, so a check on it has to
// come before the next one. State passes from run to run through files alone, which is how the
// registry tests write in one run and read in another.
class Services : public system_test::SystemTest {
 protected:
  // Has to name the place the player derives from XDG_CONFIG_HOME, which env() sets to config();
  // tests read, damage and stat the store through this path.
  fs::path store() const { return fs::path(config()) / "CorvaneWorks" / "Pantomime" / "registry"; }
  // The parent folder is made first because a name may contain one, as in bin/xdg-open. The
  // permissions call replaces the mode with 0700; without the execute bit the file could not be
  // started as a program.
  void script(const std::string& name, const std::string& body)
  {
    fs::create_directories(fs::path(dir_ / name).parent_path());
    pm_test::spit(dir_ / name, "#!/bin/sh\n" + body);
    fs::permissions(dir_ / name, fs::perms::owner_all);
  }
};

TEST_F(Services, RegistryValuesRoundTripAcrossRuns)
{
  // Slash and backslash both separate the parts of a key, and reading ignores case, so the 5 comes
  // back under both spellings. Four backslashes here are two in the script and one in the key.
  EXPECT_EQ(ok("WriteRegistryKey(4, 'Software/A/B/val', 5)\n"
               "WriteRegistryKey(4, 'Software\\\\A\\\\text', 'gr\\xc3\\xbc\\xc3\\x9fe')\n"
               "WriteRegistryKey(4, 'Software/A/bytes', 'a\\0b\\n')\n"
               "WriteRegistryKey(4, 'Software/A/neg', -1)\n"
               "WriteRegistryKey(2, 'Software/A/B/val', 'machine')\n"
               "WriteRegistryKey(99, 'Top', 'user root')\n"
               "DebugPrint(ReadRegistryKey(4, 'Software\\\\A\\\\B\\\\val'), ReadRegistryKey(4, 'software/a/b/VAL'))\n"),
            "5 5\n");
  // A second process reads the values, so they must have come from the store file. The text with a
  // zero byte is compared inside the script and shows as 1. Root 2 keeps its own value under the
  // path that root 4 also uses, while 'Top', written under root 99, is found under root 4. In the
  // expected text the literal is split before the e, which would otherwise be read as a further
  // digit of the hex escape.
  EXPECT_EQ(ok("DebugPrint(ReadRegistryKey(4, 'Software/A/B/val'), ReadRegistryKey(4, 'Software/A/text'), ReadRegistryKey(4, 'Software/A/neg'))\n"
               "DebugPrint(ReadRegistryKey(4, 'Software/A/bytes') == 'a\\0b\\n', ReadRegistryKey(2, 'Software/A/B/val'))\n"
               "DebugPrint(ReadRegistryKey(4, 'Top'))\n"
               "WriteRegistryKey(4, 'Software/A/B/val', 'now a text')\nDebugPrint(ReadRegistryKey(4, 'Software/A/B/val'))\n"),
            "5 gr\xc3\xbc\xc3\x9f" "e -1\n1 machine\nuser root\nnow a text\n");
  // When the key is missing, a read error names the key without the value: Software\Nope for
  // Software/Nope/x. When the key exists and the value is missing, both are named. A write with an
  // empty part in the path is refused.
  struct Case {
    const char* source;
    const char* reported;
  } cases[] = {
      {"ReadRegistryKey(4, 'Software/Nope/x')", "Error reading from registry key Software\\Nope!"},
      {"ReadRegistryKey(4, 'Software/A/missing')", "Error reading from registry key Software\\A\\missing!"},
      {"ReadRegistryKey(3, 'Software/A/B/val')", "Error reading from registry key Software\\A\\B!"},
      {"WriteRegistryKey(4, 'Software//x', 1)", "Error writing to registry key Software\\!"},
      {"WriteRegistryKey(4, 'Software/A/', 1)", "Error writing to registry key Software\\A\\!"},
  };
  // These cases lean on the store filled above: Software/A must exist for its missing value to be
  // reported with the full name.
  for (const Case& c : cases) EXPECT_EQ(error(c.source), c.reported) << c.source;
  // Key texts are data: nothing but the store file is written.
  EXPECT_EQ(ok("WriteRegistryKey(4, '../../../escape/x', 1)\nDebugPrint(ReadRegistryKey(4, '../../../escape/x'))\n"), "1\n");
  // Three steps up from the folder that holds the store lead to the test folder, and three up from
  // the path of the store itself lead to the configuration folder, so a key taken as a path would
  // show up in one of these two places.
  EXPECT_FALSE(fs::exists(dir_ / "escape"));
  EXPECT_FALSE(fs::exists(fs::path(config()) / "escape"));
  std::string text = pm_test::slurp(store());
  // The header is seven characters and a line feed, hence the eight bytes compared.
  EXPECT_EQ(text.substr(0, 8), "PMREG 1\n");
  struct stat st;
  ASSERT_EQ(stat(store().c_str(), &st), 0);
  // The mask drops the file type bits that st_mode also carries. What remains must be read and
  // write for the owner and nothing for anyone else.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(Services, AValueTooLargeForTheStoreIsRefused)
{
  // The store is read only up to 64 MiB: a write past that fails and
  // leaves the values already stored readable.
  EXPECT_EQ(ok("WriteRegistryKey(4, 'A/small', 7)\nDebugPrint('ok')\n"), "ok\n");
  // 65 * 1048576 is 68157440 bytes, one MiB over the limit of 67108864 by the value alone.
  EXPECT_EQ(error("WriteRegistryKey(4, 'A/big', RepeatStr('x', 65 * 1048576))"), "Error writing to registry key A\\big!");
  EXPECT_EQ(ok("DebugPrint(ReadRegistryKey(4, 'A/small'))\n"), "7\n");
}

TEST_F(Services, ADamagedStoreIsNeitherReadNorOverwritten)
{
  fs::create_directories(store().parent_path());
  // The entry for A/x stands before the bad line, yet the read below must still fail: one bad line
  // makes the whole store unreadable, not just what follows it.
  pm_test::spit(store(), "PMREG 1\nV\t4\tA\tx\tn\t5\nnot a line\n");
  std::string before = pm_test::slurp(store());
  EXPECT_EQ(error("ReadRegistryKey(4, 'A/x')"), "Error reading from registry key A!");
  EXPECT_EQ(error("WriteRegistryKey(4, 'A/y', 1)"), "Error writing to registry key A!");
  // A write that started afresh after the failed load would lose what could still be rescued by
  // hand, so the bytes must be unchanged.
  EXPECT_EQ(pm_test::slurp(store()), before);
}

// Two players write at the same time; the lock keeps every value.
TEST_F(Services, ConcurrentWritersLoseNothing)
{
  std::string a = compile_tl("for i = 0, 39 do WriteRegistryKey(4, 'Par/a' .. i, i) end\n", "a");
  std::string b = compile_tl("for i = 0, 39 do WriteRegistryKey(4, 'Par/b' .. i, i) end\n", "b");
  // The variables are part of this prefix because a shell assignment holds for the one command it
  // precedes; each of the two players needs them.
  std::string player = env() + pm_test::quote(pm_test::player_path()) + " -QUIET ";
  // The first & puts one player in the background while the next starts, and wait holds the shell
  // until both have ended. Without operands wait returns zero whatever the players returned, so
  // the sum read back below is what shows that both did their work.
  pm_test::RunResult r = run("sh -c " + pm_test::quote(player + a + " & " + player + b + " & wait"));
  EXPECT_EQ(r.status, 0) << r.err;
  // Each writer stores 0 to 39, which add up to 780, so both give 1560. A value lost to the other
  // writer would make its read fail, and ok reports that as well.
  EXPECT_EQ(ok("local n = 0\nfor i = 0, 39 do n = n + ReadRegistryKey(4, 'Par/a' .. i) + ReadRegistryKey(4, 'Par/b' .. i) end\n"
               "DebugPrint(n)\n"),
            "1560\n");
}

TEST_F(Services, RequestersWithoutWindowsAnswerAsCancelled)
{
  // A cancelled requester does not hand back the default it was given: the list answers -1 despite
  // the preset 99, and the colour -1 despite 0xFF0000. The font requester differs and returns the
  // font it was passed.
  std::string out = ok("DebugPrint(SystemRequest('Title', 'Line one\\nline two', 'Yes|No', 4))\n"
                       "DebugPrint(FileRequest('t') == '', FileRequest('t', '*.txt', 65538) == '')\n"
                       "local l = FileRequest('t', '', 1)\nDebugPrint(ListItems(l), l[0] == '')\n"
                       "DebugPrint(PathRequest('t') == '', StringRequest('t', 'b', 'abcdef', 0, 3))\n"
                       "DebugPrint(ListRequest('t', 'b', {'a', '', 'c'}, 99), ColorRequest('t', 0xFF0000))\n"
                       "local f = FontRequest('t', 'Sans', 12)\n"
                       "DebugPrint(f.name, f.family, f.size, f.weight, f.slant, f.bold, f.italic, f.underline)\n");
  // With the third argument 1 the file requester answers with a table, which on cancel holds one
  // empty string. StringRequest returns an empty text and a 0, hence the two spaces in the fifth
  // line.
  EXPECT_EQ(out, "0\n1 1\n1 1\n1  0\n-1 -1\nSans Sans 12 80 0 0 0 0\n");
  // Each requester says what it missed.
  std::string missed;
  // One entry for each call after SystemRequest, in the order of the script; FileRequest is called
  // three times.
  for (const char* command : {"FileRequest", "FileRequest", "FileRequest", "PathRequest", "StringRequest",
                              "ListRequest", "ColorRequest", "FontRequest"})
    missed += std::string("pantomime: ") + command + ": no DISPLAY or WAYLAND_DISPLAY\n";
  // SystemRequest also prints its title, body and buttons, with the line break in the body turned
  // into a space so that the message stays on one line.
  EXPECT_EQ(file("stderr.txt"),
            "pantomime: SystemRequest: no DISPLAY or WAYLAND_DISPLAY\nTitle: Line one line two [Yes|No]\n" + missed);
  // An empty title is the applet's.
  play_applet(applet_with_identifier("SystemRequest('', 'Body', 'OK')\n", "id"));
  EXPECT_EQ(file("stderr.txt"), "pantomime: SystemRequest: no DISPLAY or WAYLAND_DISPLAY\nApplet Title: Body [OK]\n");
  struct Case {
    const char* source;
  } bad[] = {{"FileRequest('t', '', 3)"},          {"FileRequest('t', '', -1)"},
             {"PathRequest('t', 1)"},              {"StringRequest('t', 'b', '12a', 3)"},
             {"StringRequest('t', 'b', '', 1)"},   {"StringRequest('t', 'b', '', 0, -1)"},
             {"ListRequest('t', 'b', {})"}};
  // Arguments are checked before the lack of a window counts as a cancel, so a wrong call fails
  // here too. With type 3 the preset '12a' is refused, while '-12.5' below passes and is answered
  // as cancelled.
  for (const Case& c : bad) EXPECT_EQ(error(c.source), message(ERR_WRONGUSAGE)) << c.source;
  EXPECT_EQ(ok("DebugPrint(StringRequest('t', 'b', '-12.5', 3))\n"), " 0\n");
}

TEST_F(Services, ClipboardHoldsText)
{
  // With nothing stored GetClipboard returns just the 0; with text it returns the 1 and the text,
  // which is why the second line has three fields.
  EXPECT_EQ(ok("DebugPrint(PeekClipboard(), GetClipboard())\n"
               "SetClipboard(1, 'copied text')\nDebugPrint(PeekClipboard(), GetClipboard())\n"
               "ClearClipboard()\nDebugPrint(PeekClipboard())\n"),
            "0 0\n1 1 copied text\n0\n");
  EXPECT_EQ(error("SetClipboard(2, 1)"), "Could not find brush 1!");
  EXPECT_EQ(error("SetClipboard(3, 'x')"), message(ERR_WRONGUSAGE));
  EXPECT_EQ(error("SetTrayIcon(-1)"), message(ERR_WRONGUSAGE));
  EXPECT_EQ(error("SetTrayIcon(2)"), "Could not find brush 2!");
  // Brush 2 does not exist here either, but the text of 128 characters is refused before the brush
  // is looked up, so the error differs from the one above.
  EXPECT_EQ(error("SetTrayIcon(2, '" + std::string(128, 't') + "')"), message(ERR_WRONGUSAGE));
}

TEST_F(Services, ShortcutsAreDesktopEntries)
{
  put("doc with space $x%.txt", "x");
  script("tool.sh", "exit 0\n");
  // The targets are given relative to the test folder and come back as full paths, so an entry
  // works from any folder.
  EXPECT_EQ(ok("CreateShortcut('doc with space $x%.txt', 'doc.desktop', 'The document')\n"
               "CreateShortcut('tool.sh', 'tool.desktop', 'Runs\\nthe tool')\n"
               "DebugPrint(GetShortcutPath('doc.desktop'))\nDebugPrint(GetShortcutPath('tool.desktop'))\n"),
            (dir_ / "doc with space $x%.txt").string() + " The document\n" + (dir_ / "tool.sh").string() +
                " Runs\nthe tool\n");
  // The plain document becomes a link with a file URL, in which space, $ and % are written as %20,
  // %24 and %25. Name comes from the shortcut file, not from the target.
  EXPECT_EQ(file("doc.desktop"), "[Desktop Entry]\nType=Link\nName=doc\nComment=The document\nURL=file://" +
                                     dir_.string() + "/doc%20with%20space%20%24x%25.txt\n");
  // The executable script becomes an application with a quoted Exec path. The line break in its
  // comment is stored as a backslash and n, since a real one would end the entry's line, and
  // reading turns it back.
  EXPECT_EQ(file("tool.desktop"), "[Desktop Entry]\nType=Application\nName=tool\nComment=Runs\\nthe tool\nExec=\"" +
                                      dir_.string() + "/tool.sh\"\n");
  // An entry written by someone else.
  put("other.desktop", "# made by hand\n[Desktop Entry]\nName=Other\nComment[de]=Anders\nComment=Plain\n"
                       "Type=Application\nExec=\"/opt/my app/run\" %U\n[Desktop Action x]\nExec=/bin/false\n");
  // The quotes and the %U placeholder are dropped from Exec, the comment without a language is
  // taken rather than the German one, and the Exec of the later group does not replace the first.
  EXPECT_EQ(ok("DebugPrint(GetShortcutPath('other.desktop'))\n"), "/opt/my app/run Plain\n");
  put("not.desktop", "just text\n");
  for (const char* bad : {"GetShortcutPath('not.desktop')", "GetShortcutPath('missing.desktop')"})
    EXPECT_EQ(error(bad), "Error retrieving full path from shortcut file!") << bad;
  EXPECT_EQ(error("CreateShortcut('x', 'no/such/folder/x.desktop', '')"), "Error creating shortcut!");
}

TEST_F(Services, OpenURLHandsTheTextToTheOpenerAsOneArgument)
{
  script("bin/xdg-open", "for a in \"$@\"; do echo \"[$a]\"; done > \"$PM_OUT.tmp\"; mv \"$PM_OUT.tmp\" \"$PM_OUT\"\n");
  std::string out = (dir_ / "opened.txt").string();
  std::string path_env = "PATH=" + pm_test::quote((dir_ / "bin").string() + ":/usr/bin:/bin") + " PM_OUT=" + pm_test::quote(out);
  // The URL holds a semicolon and a command substitution; if a shell parsed it, touch would create
  // the file pwned.
  ok_env("OpenURL('https://example.org/?a=1&b=2; touch pwned $(id)')\n", path_env);
  // The opener may still be at work when the player has ended, so this polls for up to 200 times
  // 10 ms, about two seconds.
  for (int i = 0; i < 200 && !fs::exists(out); i++) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(pm_test::slurp(out), "[https://example.org/?a=1&b=2; touch pwned $(id)]\n");
  EXPECT_FALSE(fs::exists(dir_ / "pwned"));
  fs::create_directories(dir_ / "empty");
  EXPECT_EQ(error_env("OpenURL('https://example.org')", "PATH=" + pm_test::quote((dir_ / "empty").string())),
            "Error executing program xdg-open!");
  // The byte C3 starts a two-byte UTF-8 sequence and must be followed by a byte from 80 to BF; the
  // bracket is 28, so the text is invalid.
  EXPECT_EQ(error("OpenURL('\\xc3(')"), message(ERR_TEXTCONVERT));
}

TEST_F(Services, FoldersOfTheUser)
{
  // Of the folders in XDG_CONFIG_DIRS the first is reported. Without a user-dirs.dirs file the
  // documents folder is the home folder, and an unknown number gives an empty text instead of an
  // error.
  std::string out = ok_env("local i = GetSystemInfo()\n"
                           "DebugPrint(i.windows == '', i.programfiles, i.appdata, i.commonappdata)\n"
                           "DebugPrint(i.mydocuments, i.userhome, i.tempfiles, i.username ~= '')\n"
                           "DebugPrint(GetSystemInfo(5), GetSystemInfo(40), GetSystemInfo(999) == '')\n",
                           "TMPDIR=" + pm_test::quote(dir_.string()) + " XDG_CONFIG_DIRS=/etc/mine:/etc/xdg");
  EXPECT_EQ(out, "1 /opt " + config() + " /etc/mine\n" + home() + " " + home() + " " + dir_.string() + " 1\n" + home() +
                     " " + home() + " 1\n");
  // SetUp makes the home folder but not this one, and the file below needs it.
  fs::create_directories(fs::path(config()));
  pm_test::spit(fs::path(config()) / "user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n");
  EXPECT_EQ(ok("DebugPrint(GetSystemInfo().mydocuments)\n"), home() + "/Papers\n");
}

TEST_F(Services, LanguageCountryAndMemory)
{
  EXPECT_EQ(ok_env("DebugPrint(GetSystemLanguage(), GetSystemCountry())\n", "LC_ALL=de_AT.UTF-8"), "1 34\n");
  // By the POSIX rules an empty LC_ALL counts as unset and LC_MESSAGES goes before LANG, so pt_BR
  // is in force here.
  EXPECT_EQ(ok_env("DebugPrint(GetSystemLanguage(), GetSystemCountry())\n", "LC_ALL= LC_MESSAGES=pt_BR LANG=en_GB"), "6 5\n");
  // Numbers 1 and 34, the answer for de_AT above, lead back to German and Austria. Unknown numbers
  // yield placeholder names rather than an error.
  EXPECT_EQ(ok("DebugPrint(GetSystemLanguage(), GetSystemCountry(), IsUnicode())\n"
               "local l, c = GetLanguageInfo(1), GetCountryInfo(34)\nDebugPrint(l.code, l.name, c.alpha2, c.alpha3)\n"
               "l, c = GetLanguageInfo(999), GetCountryInfo(-1)\nDebugPrint(l.code, l.name, c.alpha2, c.alpha3)\n"
               "DebugPrint(GetMemoryInfo(0) > 1000000, GetMemoryInfo(1) > 1000000)\n"),
            "18 38 1\nde german AT AUT\n?? unknown ?? ???\n1 1\n");
  EXPECT_EQ(error("GetMemoryInfo(2)"), message(ERR_WRONGUSAGE));
}

TEST_F(Services, ProgramAndAppletInformation)
{
  std::string applet = applet_with_identifier("local v = GetVersion()\n"
                                              "DebugPrint(v.application, v.version, v.platform, v.cpu, v.bigendian, ListItems(v.plugins))\n"
                                              "local args, n, zero = GetCommandLine()\n"
                                              "DebugPrint(n, zero, args[0].arg, args[0].param, args[1].arg, args[1].param)\n"
                                              "local kind, script = GetProgramInfo()\nDebugPrint(kind, FilePart(script), GetFileArgument())\n"
                                              "local a = GetApplicationInfo()\nDebugPrint(a.title, a.identifier, a.author == '')\n",
                                              "org.example.info");
  // The last argument is placed after the applet on the command line, and just those words count
  // as the applet's own: two, although the player gets options too. The 3 becomes the parameter of
  // level; fast has none, which leaves the space at the end of that line.
  play_applet(applet, "", "", "-level 3 -fast");
  EXPECT_EQ(debug_text(), "PantomimePlayer 7.1 Linux x64 0 0\n2 0 level 3 fast \n1 id.pma id.pma\nApplet Title org.example.info 1\n");
}

TEST_F(Services, PluginsCatalogsAndSwitches)
{
  // The last HavePlugin call gives two values, so three calls print four zeros. Opening a catalog
  // that does not exist is no error, and the default strings stay in use.
  EXPECT_EQ(ok("DebugPrint(ListItems(GetPlugins()), HavePlugin('x'), HavePlugin('x.pmp', 2, 1))\n"
               "DebugPrint(GetCatalogString(3, 'Default'))\nOpenCatalog('none')\nDebugPrint(GetCatalogString(3, 'Still'))\n"
               "CloseCatalog()\nLegacyControl('SINGLEMUSIC', 0)\nLegacyControl('linebasedshapes', 1)\n"),
            "0 0 0 0\nDefault\nStill\n");
  struct Case {
    const char* source;
    std::string reported;
  } cases[] = {
      {"LegacyControl('other', 1)", "Unknown tag \"other\"!"},
      {"EnablePlugin('x')", "Cannot find plugin x!"},
      {"DisablePlugin('x.pmp')", "Cannot find plugin x.pmp!"},
      {"LoadPlugin('codec')", "Error loading plugin \"codec.pmp\"!"},
      {"LoadPlugin('codec', {option = {}})", message(ERR_WRONGUSAGE)},
      {"LoadPlugin('codec', {[1] = 'x'})", message(ERR_WRONGUSAGE)},
  };
  // The option table is checked before the plug-in is searched for: the same missing codec gives a
  // load error without options and a usage error with bad ones.
  for (const Case& c : cases) EXPECT_EQ(error(c.source), c.reported) << c.source;
}

TEST_F(Services, DebugPromptReadsALine)
{
  put("input.txt", "typed text\r\nsecond\n");
  std::string applet = compile_tl("DebugPrint('[' .. DebugPrompt('Name? ') .. ']', '[' .. DebugPrompt('') .. ']', '[' .. DebugPrompt('') .. ']')\n");
  // The player is started by hand since play_applet has no way to redirect the input. No debug
  // device is given, so prompt and output both arrive on the standard output.
  pm_test::RunResult r = run("sh -c " + pm_test::quote(env() + pm_test::quote(pm_test::player_path()) + " -QUIET " + applet +
                                                       " < input.txt"));
  EXPECT_EQ(r.status, 0) << r.err;
  // The carriage return is removed along with the line feed, and the third prompt, at the end of
  // the input, gives an empty text.
  EXPECT_EQ(r.out, "Name? [typed text] [second] []\n");
}

}  // namespace
