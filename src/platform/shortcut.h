// Shortcuts as freedesktop desktop entries (".desktop" files): a program
// becomes an Application entry whose Exec line starts it, any other target
// a Link entry with a file URL; the description is the entry's Comment.
#pragma once

#include <string>

#include "base/error_codes.h"

// Names and texts in the current TextMode. ERR_CREATESHORTCUT when the file
// cannot be written, ERR_TEXTCONVERT for a text that is not valid UTF-8 in
// UTF-8 mode.
ErrorCode shortcut_create(const char* target, const char* link_file, const char* description);
// ERR_GETSHORTCUT when the file cannot be read or is no entry with a target.
ErrorCode shortcut_resolve(const char* link_file, std::string* target, std::string* description);

// ---- The entry's text form (UTF-8) ----
struct DesktopEntry {
  std::string type;  // "Application" or "Link"
  std::string name;
  std::string comment;
  std::string exec;  // Application: the command line, quoted
  std::string url;   // Link
};
// Reads the "Desktop Entry" group (the first group of the file); the
// unlocalised keys only, values unescaped. False when there is no such group.
bool desktop_entry_parse(const std::string& text, DesktopEntry* out);
std::string desktop_entry_format(const DesktopEntry& entry);
// The Exec line that starts exactly this program, and its first word back.
std::string desktop_exec_for(const std::string& program);
bool desktop_exec_program(const std::string& exec, std::string* program);
// A file URL of an absolute path and back (false for other URLs and for
// file URLs that hold a zero byte).
std::string desktop_file_url(const std::string& path);
bool desktop_url_path(const std::string& url, std::string* path);
// The target an entry points to: the program or the file of the URL (any
// other URL as it stands). False when the entry names none.
bool desktop_entry_target(const DesktopEntry& entry, std::string* target);
