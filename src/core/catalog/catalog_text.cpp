#include "core/catalog/catalog_text.h"

#include <filesystem>
#include <system_error>


size_t catalog_parse_text(const char* text, size_t size, std::vector<std::string>& out)
{
  std::string cur;
  bool content = false;  // cur holds something other than blanks and tabs
  size_t i = 0;
  auto end_line = [&]() {
    if (content) out.push_back(cur);
    cur.clear();
    content = false;
  };
  while (i < size) {
    char c = text[i++];
    if (c == '\r') continue;
    if (c == '\n') {
      end_line();
      continue;
    }
    if (c == ';') {
      // The comment, and its line end, vanish: the text goes on with the next line.
      while (i < size && text[i] != '\n') i++;
      if (i < size) i++;
      continue;
    }
    if (c == '\\') {
      if (i >= size) {
        cur.push_back('\\');
        content = true;
        break;
      }
      char e = text[i++];
      switch (e) {
        case 'n': cur.push_back('\n'); break;
        case 'r': cur.push_back('\r'); break;
        case 't': cur.push_back('\t'); break;
        case '"': case '\'': case ';': cur.push_back(e); break;
        case '\n': continue;  // joins the next line
        case '\r':
          if (i < size && text[i] == '\n') i++;
          continue;
        default: cur.push_back('\\'); break;
      }
      content = true;
      continue;
    }
    cur.push_back(c);
    if (c != ' ' && c != '\t') content = true;
  }
  end_line();
  return out.size();
}

std::string catalog_program_dir()
{
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return ".";
  return exe.parent_path().string();
}
