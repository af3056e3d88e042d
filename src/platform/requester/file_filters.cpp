#include "platform/requester/file_filters.h"

namespace {

constexpr const char* kAllFiles = "All files | *";

// "*." and the extension, as the filter's name shows it.
std::string shown(const std::string& ext) { return ext[0] == '.' ? "*" + ext : "*." + ext; }

// The glob of one extension: ASCII letters as [xX] pairs; a blank (which
// would split the filter's globs) matches any one character.
std::string glob(const std::string& ext)
{
  std::string out = ext[0] == '.' ? "*" : "*.";
  for (char c : ext) {
    bool lower = c >= 'a' && c <= 'z', upper = c >= 'A' && c <= 'Z';
    if (lower || upper) {
      char l = lower ? c : static_cast<char>(c - 'A' + 'a');
      out += '[';
      out += l;
      out += static_cast<char>(l - 'a' + 'A');
      out += ']';
    } else {
      out += c == ' ' ? '?' : c;
    }
  }
  return out;
}

}  // namespace

std::vector<std::string> file_filters(const std::string& pattern)
{
  std::string names, globs;
  size_t start = 0;
  while (start <= pattern.size()) {
    size_t bar = pattern.find('|', start);
    std::string ext = pattern.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
    // "*.png" means what "png" does.
    if (ext.size() > 1 && ext[0] == '*' && ext[1] == '.') ext.erase(0, 1);
    if (!ext.empty() && ext != "*" && ext != "#?" && ext != ".*") {
      names += (names.empty() ? "" : ";") + shown(ext);
      globs += (globs.empty() ? "" : " ") + glob(ext);
    }
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  if (names.empty()) return {kAllFiles};
  return {"Files (" + names + ") | " + globs, kAllFiles};
}
