#include "core/catalog/catalog_text.h"

#include <filesystem>
#include <system_error>

#include "core/util/text_encoding.h"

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

bool catalog_text_mode_utf8() { return text_mode() == TEXTMODE_UTF8; }

std::string catalog_latin1_to_utf8(const char* text, size_t n)
{
  std::string s;
  s.reserve(n);
  for (size_t i = 0; i < n; i++) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      s.push_back(static_cast<char>(c));
    } else {
      s.push_back(static_cast<char>(0xC0 | c >> 6));
      s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return s;
}

std::string catalog_utf8_to_latin1(const std::string& in)
{
  std::string s;
  size_t i = 0, n = in.size();
  while (i < n) {
    unsigned char c = static_cast<unsigned char>(in[i]);
    if (c < 0x80) {
      s.push_back(static_cast<char>(c));
      i++;
      continue;
    }
    size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    if (len == 2 && i + 1 < n && (static_cast<unsigned char>(in[i + 1]) & 0xC0) == 0x80) {
      unsigned cp = (c & 0x1F) << 6 | (static_cast<unsigned char>(in[i + 1]) & 0x3F);
      s.push_back(cp < 256 ? static_cast<char>(cp) : '?');
      i += 2;
      continue;
    }
    s.push_back('?');
    i++;
    while (i < n && len > 1 && (static_cast<unsigned char>(in[i]) & 0xC0) == 0x80) {
      i++;
      len--;
    }
  }
  return s;
}

std::string catalog_program_dir()
{
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return ".";
  return exe.parent_path().string();
}
