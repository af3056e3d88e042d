#include "platform/shortcut.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "platform/posix/fs_internal.h"
#include "platform/system_text.h"

namespace {

constexpr size_t kMaxEntryBytes = 1u << 20;

// The escapes of string values: \s \n \t \r \\.
std::string escape_value(const std::string& v)
{
  std::string out;
  for (char c : v) {
    switch (c) {
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case '\\': out += "\\\\"; break;
      default: out += c;
    }
  }
  // Blanks at either end would be taken for padding.
  if (!out.empty() && out[0] == ' ') out = "\\s" + out.substr(1);
  if (out.size() > 1 && out.back() == ' ') out = out.substr(0, out.size() - 1) + "\\s";
  return out;
}

std::string unescape_value(const std::string& v)
{
  std::string out;
  for (size_t i = 0; i < v.size(); i++) {
    if (v[i] != '\\' || i + 1 == v.size()) {
      out += v[i];
      continue;
    }
    char n = v[++i];
    switch (n) {
      case 's': out += ' '; break;
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      case '\\': out += '\\'; break;
      default: out += '\\'; out += n; break;  // kept for the Exec parser
    }
  }
  return out;
}

std::string trim(const std::string& s)
{
  size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t\r");
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

bool executable_file(const std::string& path)
{
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::string base_name(const std::string& path)
{
  size_t slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

}  // namespace

bool desktop_entry_parse(const std::string& text, DesktopEntry* out)
{
  *out = DesktopEntry{};
  bool in_group = false, seen_group = false;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end == std::string::npos ? text.size() : end + 1;
    std::string t = trim(line);
    if (t.empty() || t[0] == '#') continue;
    if (t[0] == '[') {
      if (seen_group && in_group) break;  // the entry's own group ended
      in_group = t == "[Desktop Entry]";
      if (!in_group) return false;  // the entry's group comes first
      seen_group = true;
      continue;
    }
    if (!in_group) return false;
    size_t eq = t.find('=');
    if (eq == std::string::npos) continue;
    std::string key = trim(t.substr(0, eq)), value = unescape_value(trim(t.substr(eq + 1)));
    if (key == "Type") out->type = value;
    else if (key == "Name") out->name = value;
    else if (key == "Comment") out->comment = value;
    else if (key == "Exec") out->exec = value;
    else if (key == "URL") out->url = value;
  }
  return seen_group;
}

std::string desktop_entry_format(const DesktopEntry& e)
{
  std::string out = "[Desktop Entry]\n";
  out += "Type=" + escape_value(e.type) + "\n";
  out += "Name=" + escape_value(e.name) + "\n";
  if (!e.comment.empty()) out += "Comment=" + escape_value(e.comment) + "\n";
  if (!e.exec.empty()) out += "Exec=" + escape_value(e.exec) + "\n";
  if (!e.url.empty()) out += "URL=" + escape_value(e.url) + "\n";
  return out;
}

std::string desktop_exec_for(const std::string& program)
{
  std::string q = "\"";
  for (char c : program) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') q += '\\';
    if (c == '%') q += '%';
    q += c;
  }
  return q + "\"";
}

bool desktop_exec_program(const std::string& exec, std::string* program)
{
  program->clear();
  size_t i = exec.find_first_not_of(' ');
  if (i == std::string::npos) return false;
  bool quoted = exec[i] == '"';
  if (quoted) i++;
  for (; i < exec.size(); i++) {
    char c = exec[i];
    if (quoted && c == '"') return !program->empty();
    if (!quoted && c == ' ') break;
    if (quoted && c == '\\' && i + 1 < exec.size()) c = exec[++i];
    if (c == '%') {
      if (i + 1 < exec.size() && exec[i + 1] == '%') i++;
      else return false;  // a field code cannot be part of a program name
    }
    *program += c;
  }
  return !quoted && !program->empty();
}

std::string desktop_file_url(const std::string& path)
{
  static const char* hex = "0123456789ABCDEF";
  std::string out = "file://";
  for (unsigned char c : path) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                 std::strchr("/-._~", c) != nullptr;
    if (plain && c) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

bool desktop_url_path(const std::string& url, std::string* path)
{
  const std::string scheme = "file://";
  if (url.compare(0, scheme.size(), scheme) != 0) return false;
  size_t start = url.find('/', scheme.size());  // skips a host name
  if (start == std::string::npos) return false;
  path->clear();
  for (size_t i = start; i < url.size(); i++) {
    auto val = [](char c) {
      return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    };
    if (url[i] == '%' && i + 2 < url.size() && val(url[i + 1]) >= 0 && val(url[i + 2]) >= 0) {
      char c = static_cast<char>(val(url[i + 1]) * 16 + val(url[i + 2]));
      if (!c) return false;
      *path += c;
      i += 2;
    } else {
      *path += url[i];
    }
  }
  return true;
}

bool desktop_entry_target(const DesktopEntry& e, std::string* target)
{
  if (e.type == "Application") return desktop_exec_program(e.exec, target);
  if (e.type != "Link" || e.url.empty()) return false;
  if (desktop_url_path(e.url, target)) return true;
  if (e.url.compare(0, 7, "file://") == 0) return false;  // no path of this system
  *target = e.url;
  return true;
}

ErrorCode shortcut_create(const char* target, const char* link_file, const char* description)
{
  std::string t, link, comment;
  ErrorCode code = text_to_system(target, &t);
  if (!code) code = text_to_system(link_file, &link);
  if (!code) code = text_to_system(description, &comment);
  if (code) return code;
  if (t.empty() || link.empty()) return ERR_CREATESHORTCUT;
  if (t.find("://") == std::string::npos) t = fs_posix::absolute_of(t);
  DesktopEntry e;
  e.name = base_name(link);
  e.comment = comment;
  if (executable_file(t)) {
    e.type = "Application";
    e.exec = desktop_exec_for(t);
  } else {
    e.type = "Link";
    e.url = t.find("://") == std::string::npos ? desktop_file_url(t) : t;
  }
  std::string text = desktop_entry_format(e);
  int fd = open(link.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0755);
  if (fd < 0) return ERR_CREATESHORTCUT;
  size_t done = 0;
  while (done < text.size()) {
    ssize_t w = write(fd, text.data() + done, text.size() - done);
    if (w <= 0) break;
    done += static_cast<size_t>(w);
  }
  bool ok = close(fd) == 0 && done == text.size();
  return ok ? ERR_NONE : ERR_CREATESHORTCUT;
}

ErrorCode shortcut_resolve(const char* link_file, std::string* target, std::string* description)
{
  std::string link;
  if (text_to_system(link_file, &link)) return ERR_GETSHORTCUT;
  int fd = open(link.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return ERR_GETSHORTCUT;
  std::string text;
  char buf[8192];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0 && text.size() <= kMaxEntryBytes) text.append(buf, static_cast<size_t>(n));
  close(fd);
  DesktopEntry e;
  std::string t;
  if (n < 0 || text.size() > kMaxEntryBytes || !desktop_entry_parse(text, &e) || !desktop_entry_target(e, &t))
    return ERR_GETSHORTCUT;
  *target = text_from_system(t);
  *description = text_from_system(e.comment);
  return ERR_NONE;
}
