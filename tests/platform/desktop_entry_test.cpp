// Desktop entries: what the shortcut writer puts in an Exec line or a URL
// comes back as the same path, whatever characters it holds, and entries
// written by others are read by their unlocalised keys.
#include <gtest/gtest.h>

#include <string>

#include "platform/shortcut.h"

namespace {

// Each path goes out through desktop_exec_for or desktop_file_url and desktop_entry_format, then
// back through desktop_entry_parse and desktop_entry_target, and has to arrive unchanged. The
// second test feeds hand-written texts to the last two calls alone and expects either a target or
// a refusal.
TEST(DesktopEntry, ProgramsAndFilesRoundTrip)
{
  const char* paths[] = {
      "/usr/bin/plain",     "/opt/with space/run", "/tmp/quote\"d",      "/tmp/back\\slash",
      "/tmp/dollar$HOME",   "/tmp/tick`ls`",       "/tmp/percent%f %%",  "/tmp/\xc3\xa4\xc3\xb6 utf8",
      "/tmp/semi;colon&amp", "/tmp/new\nline",     " /tmp/leading blank",
  };
  for (const char* path : paths) {
    for (bool program : {true, false}) {
      if (!program && path[0] != '/') continue;  // file URLs hold absolute paths
      DesktopEntry e;
      e.type = program ? "Application" : "Link";
      e.name = "n";
      // The comment carries the same path, so the line break in "/tmp/new\nline" must survive in a
      // plain string value as well as in Exec.
      e.comment = std::string("about ") + path;
      if (program) e.exec = desktop_exec_for(path);
      else e.url = desktop_file_url(path);
      DesktopEntry back;
      ASSERT_TRUE(desktop_entry_parse(desktop_entry_format(e), &back)) << path;
      std::string target;
      ASSERT_TRUE(desktop_entry_target(back, &target)) << desktop_entry_format(e);
      EXPECT_EQ(target, path) << desktop_entry_format(e);
      EXPECT_EQ(back.comment, e.comment);
    }
  }
}

TEST(DesktopEntry, EntriesOfOthers)
{
  // Accepted entries lose what is not part of the path: "%U", the flag, the URL's host and the
  // localised Exec[de]. Refused ones include a "%00" in a file URL and a Type that stands ahead of
  // its group header.
  struct Case {
    const char* text;
    bool ok;
    const char* target;
  } cases[] = {
      {"[Desktop Entry]\nType=Application\nExec=/usr/bin/app %U\n", true, "/usr/bin/app"},
      {"# c\n\n[Desktop Entry]\nExec[de]=/x\nExec = \"/a b/c\" --flag\nType=Application\n", true, "/a b/c"},
      {"[Desktop Entry]\nType=Link\nURL=file://host/srv/f%20g\n", true, "/srv/f g"},
      {"[Desktop Entry]\nType=Link\nURL=https://example.org/\n", true, "https://example.org/"},
      {"[Desktop Entry]\nType=Application\nExec=\"/unterminated\n", false, ""},
      {"[Desktop Entry]\nType=Application\nExec=/bin/%f\n", false, ""},
      {"[Desktop Entry]\nType=Directory\n", false, ""},
      {"[Desktop Entry]\nType=Link\nURL=file:///a%00b\n", false, ""},
      {"[Other]\nType=Link\nURL=file:///x\n", false, ""},
      {"Type=Link\n[Desktop Entry]\n", false, ""},
      {"", false, ""},
  };
  for (const Case& c : cases) {
    DesktopEntry e;
    std::string target;
    // Either call may refuse; && keeps the target lookup away from an entry that did not parse.
    bool ok = desktop_entry_parse(c.text, &e) && desktop_entry_target(e, &target);
    EXPECT_EQ(ok, c.ok) << c.text;
    if (ok) {
      EXPECT_EQ(target, c.target) << c.text;
    }
  }
}

}  // namespace
