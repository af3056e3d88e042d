// The pure parts of the dialog helper's use: filters from script patterns,
// the session's display addresses, the helper's environment and the
// conversions between the TextModes and UTF-8.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/requester/dialog_env.h"
#include "platform/requester/display_address.h"
#include "platform/requester/file_filters.h"
#include "platform/requester/requester_text.h"

namespace {

using Strings = std::vector<std::string>;

// Letters turn into a bracket with both cases while digits and dots stay as they are: mp3 becomes
// [mM][pP]3. The label before the bar shows the extensions as written.
TEST(FileFilters, ExtensionsBecomeCaselessGlobs)
{
  // Stands last in each list, and alone when the pattern is empty or matches everything anyway.
  const std::string all = "All files | *";
  struct Case {
    const char* pattern;
    Strings filters;
  } cases[] = {
      {"", {all}},
      {"*", {all}},
      {"#?", {all}},
      {"*.*", {all}},
      {"png", {"Files (*.png) | *.[pP][nN][gG]", all}},
      // One dot each, whether the extension brings its own or not.
      {"png|.jpg", {"Files (*.png;*.jpg) | *.[pP][nN][gG] *.[jJ][pP][gG]", all}},
      {"*.txt", {"Files (*.txt) | *.[tT][xX][tT]", all}},
      {"tar.gz|mp3", {"Files (*.tar.gz;*.mp3) | *.[tT][aA][rR].[gG][zZ] *.[mM][pP]3", all}},
      {"png||", {"Files (*.png) | *.[pP][nN][gG]", all}},
      // A blank would split the globs: it matches any one character.
      {"my ext", {"Files (*.my ext) | *.[mM][yY]?[eE][xX][tT]", all}},
  };
  for (const Case& c : cases) EXPECT_EQ(file_filters(c.pattern), c.filters) << c.pattern;
}

// A TCP port is 6000 plus the display number, so localhost:10.0 gives 6010 and the screen after
// the dot is dropped. Display 99999 is refused, as 105999 is beyond the highest port, 65535. A
// name that starts with a slash is itself the socket's path, ":0" included.
TEST(DisplayAddress, X11DisplayNames)
{
  struct Case {
    const char* display;
    bool ok;
    DisplayAddress::Kind kind;
    const char* where;  // path, or host:port
  } cases[] = {
      {":0", true, DisplayAddress::Local, "/tmp/.X11-unix/X0"},
      {":99.0", true, DisplayAddress::Local, "/tmp/.X11-unix/X99"},
      {"unix:3", true, DisplayAddress::Local, "/tmp/.X11-unix/X3"},
      {"unix/:4.1", true, DisplayAddress::Local, "/tmp/.X11-unix/X4"},
      {"localhost:10.0", true, DisplayAddress::Tcp, "localhost:6010"},
      {"tcp/example.org:1", true, DisplayAddress::Tcp, "example.org:6001"},
      {"[::1]:2", true, DisplayAddress::Tcp, "::1:6002"},
      {"/tmp/launch/org.x:0", true, DisplayAddress::Local, "/tmp/launch/org.x:0"},
      {"", false, DisplayAddress::Local, ""},
      {"nodisplay", false, DisplayAddress::Local, ""},
      {":", false, DisplayAddress::Local, ""},
      {":x", false, DisplayAddress::Local, ""},
      {":1x", false, DisplayAddress::Local, ""},
      {"host::0", false, DisplayAddress::Local, ""},
      {"host:99999", false, DisplayAddress::Local, ""},
  };
  for (const Case& c : cases) {
    DisplayAddress a;
    ASSERT_EQ(x11_display_address(c.display, &a), c.ok) << c.display;
    if (!c.ok) continue;
    EXPECT_EQ(a.kind, c.kind) << c.display;
    // Folds both kinds into one text so that the table needs a single column for them.
    std::string where = a.kind == DisplayAddress::Local ? a.path : a.host + ":" + std::to_string(a.port);
    EXPECT_EQ(where, c.where) << c.display;
  }
}

// A relative name needs the runtime folder, so an empty folder is refused; an absolute path does
// without it. An empty name fails even with a folder.
TEST(DisplayAddress, WaylandNamesLiveInTheRuntimeFolder)
{
  DisplayAddress a;
  ASSERT_TRUE(wayland_display_address("wayland-0", "/run/user/7", &a));
  EXPECT_EQ(a.path, "/run/user/7/wayland-0");
  ASSERT_TRUE(wayland_display_address("/abs/socket", "", &a));
  EXPECT_EQ(a.path, "/abs/socket");
  EXPECT_FALSE(wayland_display_address("wayland-0", "", &a));
  EXPECT_FALSE(wayland_display_address("", "/run/user/7", &a));
}

// The first non-empty one of LC_ALL, LC_CTYPE and LANG decides. If it names UTF-8, also spelled
// utf8, the list is returned unchanged. Otherwise LC_ALL=C.UTF-8 is appended and an LC_ALL already
// there is removed, so that the name doesn't occur twice.
TEST(DialogEnvironment, ANonUtf8CharacterTypeBecomesCUtf8)
{
  struct Case {
    Strings env;
    Strings out;
  } cases[] = {
      {{"PATH=/bin", "LANG=de_DE.UTF-8"}, {"PATH=/bin", "LANG=de_DE.UTF-8"}},
      {{"LC_CTYPE=en_US.utf8", "LANG=C"}, {"LC_CTYPE=en_US.utf8", "LANG=C"}},
      {{"LC_ALL=C.UTF-8"}, {"LC_ALL=C.UTF-8"}},
      {{"PATH=/bin"}, {"PATH=/bin", "LC_ALL=C.UTF-8"}},
      {{"LANG=C"}, {"LANG=C", "LC_ALL=C.UTF-8"}},
      // LC_ALL wins over a UTF-8 LANG, and is replaced.
      {{"LC_ALL=POSIX", "LANG=en_US.UTF-8"}, {"LANG=en_US.UTF-8", "LC_ALL=C.UTF-8"}},
      {{"LC_CTYPE=de_DE.ISO-8859-1", "LANG=de_DE.UTF-8"}, {"LC_CTYPE=de_DE.ISO-8859-1", "LANG=de_DE.UTF-8", "LC_ALL=C.UTF-8"}},
      // An empty LC_ALL does not count.
      {{"LC_ALL=", "LANG=fr_FR.UTF-8"}, {"LC_ALL=", "LANG=fr_FR.UTF-8"}},
  };
  // back() needs at least one entry, so no case may have an empty environment.
  for (const Case& c : cases) EXPECT_EQ(dialog_environment(c.env), c.out) << c.env.back();
}

TEST(RequesterText, TextModesAndUtf8)
{
  // The literal is split before the "e" because a hex escape takes in every hex digit that
  // follows: \x9fe would be read as one number.
  const std::string utf8 = "Gr\xc3\xbc\xc3\x9f" "e \xe2\x82\xac";  // "Grüße €"
  // One byte per character, and no euro sign, which Latin-1 doesn't have.
  const std::string latin = "Gr\xfc\xdf" "e";
  std::string out;
  // To the dialog.
  ASSERT_TRUE(text_to_dialog(utf8, false, &out));
  EXPECT_EQ(out, utf8);
  // Invalid UTF-8 is refused on the way to the dialog, though the same byte is let through on the
  // way back.
  EXPECT_FALSE(text_to_dialog("bad \xff", false, &out));
  // The flag marks the script's side as Latin-1: the single byte fc goes out as c3 bc.
  ASSERT_TRUE(text_to_dialog(latin, true, &out));
  EXPECT_EQ(out, "Gr\xc3\xbc\xc3\x9f" "e");
  // From the dialog: UTF-8 mode keeps every byte, Latin-1 mode only what fits.
  ASSERT_TRUE(text_from_dialog("raw \xff name", false, &out));
  EXPECT_EQ(out, "raw \xff name");
  ASSERT_TRUE(text_from_dialog("Gr\xc3\xbc\xc3\x9f" "e", true, &out));
  EXPECT_EQ(out, latin);
  // Fails because of the euro sign alone; the rest of the text would fit.
  EXPECT_FALSE(text_from_dialog(utf8, true, &out));
  // A lone fc is the Latin-1 form of ü but not valid UTF-8, which the dialog's side has to be in
  // either mode.
  EXPECT_FALSE(text_from_dialog("\xfc", true, &out));
  // Cuts by character and by bytes at a character's end.
  EXPECT_EQ(cut_characters(utf8, 3, false), "Gr\xc3\xbc");
  EXPECT_EQ(cut_characters(utf8, 99, false), utf8);
  EXPECT_EQ(cut_characters(latin, 3, true), "Gr\xfc");
  // A byte that isn't valid UTF-8 counts as one character.
  EXPECT_EQ(cut_characters("a\xff" "bc", 2, false), "a\xff");
  // ü takes bytes 3 and 4, so a limit of 3 falls inside it and the cut moves back to 2.
  EXPECT_EQ(cut_bytes(utf8, 3, false), "Gr");
  EXPECT_EQ(cut_bytes(utf8, 4, false), "Gr\xc3\xbc");
  // Eight bytes reach up to the blank and the ninth is the first of the euro sign's three, so it
  // is left out.
  EXPECT_EQ(cut_bytes(utf8, 9, false), "Gr\xc3\xbc\xc3\x9f" "e ");
  // In Latin-1 each byte is a whole character, so the cut is exactly at the limit.
  EXPECT_EQ(cut_bytes(latin, 3, true), "Gr\xfc");
}

}  // namespace
