/*
 * Interprets what a dialog helper leaves behind: the exit status decides between answer, cancel
 * and failure, and the printed text becomes a row index, a colour, a font or paths. The functions
 * share no state. Those that return a bool refuse text of the wrong form, while the path functions
 * take any text.
 */
#include "platform/requester/dialog_answers.h"

#include <cstdlib>

#include "platform/requester/requester_text.h"

namespace {

constexpr int kYadEscape = 252;

// Takes digits only, so "+5" and "5x", which strtol alone would accept, are refused. Nine digits
// at most keep the value within a 32-bit long. *out is written only on success.
bool parse_int(const std::string& text, long min, long max, long* out)
{
  if (text.empty() || text.size() > 9) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  long v = std::strtol(text.c_str(), nullptr, 10);
  if (v < min || v > max) return false;
  *out = v;
  return true;
}

int hex_digit(char c)
{
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// #rgb with digits per channel: the top byte of each.
bool hex_colour(const std::string& text, int* rgb)
{
  // The caller has already seen the leading '#', so the size is at least 1 and the subtraction
  // cannot wrap.
  size_t digits = text.size() - 1;
  if (digits != 6 && digits != 12) return false;
  size_t per = digits / 3;
  int out = 0;
  for (size_t ch = 0; ch < 3; ch++) {
    int value = 0;
    for (size_t i = 0; i < per; i++) {
      int d = hex_digit(text[1 + ch * per + i]);
      if (d < 0) return false;
      // Only a channel's first two digits count, but the others must still be hex digits:
      // "#ffff80000000" gives 0xFF8000.
      if (i < 2) value = value * 16 + d;
    }
    out = out << 8 | value;
  }
  *rgb = out;
  return true;
}

// "rgb(r,g,b)" or "rgba(r,g,b,a)", channels 0..255 (alpha ignored).
bool functional_colour(const std::string& text, int* rgb)
{
  size_t open = text.find('(');
  if (open == std::string::npos || text.back() != ')') return false;
  std::string name = text.substr(0, open);
  size_t want = name == "rgb" ? 3 : name == "rgba" ? 4 : 0;
  if (!want) return false;
  // Cuts out what stands between the brackets: for "rgb(1,2,3)" open is 3 and the size 10, which
  // leaves the 5 characters "1,2,3".
  std::string inner = text.substr(open + 1, text.size() - open - 2);
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t comma = inner.find(',', start);
    parts.push_back(inner.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  // The alpha part of "rgba" must be present to pass this count, though its content is not looked
  // at.
  if (parts.size() != want) return false;
  int out = 0;
  for (size_t ch = 0; ch < 3; ch++) {
    long v = 0;
    if (!parse_int(parts[ch], 0, 255, &v)) return false;
    out = out << 8 | static_cast<int>(v);
  }
  *rgb = out;
  return true;
}

// The style words that make a face bold (their weight is 200 or more).
const char* const kBoldWords[] = {"Bold",       "Extrabold",  "Extra-bold",  "Ultrabold",  "Ultra-bold",
                                  "Heavy",      "Black",      "Extrablack",  "Extra-black", "Ultrablack",
                                  "Ultra-black"};
const char* const kSlantWords[] = {"Italic", "Oblique"};

template <size_t N>
bool any_word(const std::string& word, const char* const (&names)[N])
{
  for (const char* name : names)
    if (ascii_same_nocase(word, name)) return true;
  return false;
}

}  // namespace

DialogEnd dialog_end_of(DialogTool tool, int exit_status)
{
  if (exit_status == 0) return DialogEnd::Answer;
  // 252 cancels only for yad; from zenity the same status is a failure.
  if (exit_status == 1 || (tool == DialogTool::Yad && exit_status == kYadEscape)) return DialogEnd::Cancel;
  return DialogEnd::Failed;
}

std::string answer_text(const std::string& output)
{
  if (!output.empty() && output.back() == '\n') return output.substr(0, output.size() - 1);
  return output;
}

bool list_answer(const std::string& text, size_t count, int* index)
{
  if (text.empty()) {
    *index = -1;
    return true;
  }
  long v = 0;
  // With a count of 0 the upper limit is -1, so every index is refused and only the empty text is
  // accepted.
  if (!parse_int(text, 0, static_cast<long>(count) - 1, &v)) return false;
  *index = static_cast<int>(v);
  return true;
}

bool color_answer(const std::string& text, int* rgb)
{
  if (text.empty()) return false;
  if (text[0] == '#') return hex_colour(text, rgb);
  return functional_colour(text, rgb);
}

bool font_answer(const std::string& text, FontAnswer* out)
{
  // Both bars are searched from the right because the family may hold '|' itself: "A|B|Bold
  // Italic|12" gives family "A|B", style "Bold Italic" and size 12. A bar at position 0 is
  // refused, as size_bar - 1 would wrap and search the whole text again.
  size_t size_bar = text.rfind('|');
  if (size_bar == std::string::npos || size_bar == 0) return false;
  size_t style_bar = text.rfind('|', size_bar - 1);
  if (style_bar == std::string::npos) return false;
  long size = 0;
  if (!parse_int(text.substr(size_bar + 1), 0, 100000, &size)) return false;
  std::string style = text.substr(style_bar + 1, size_bar - style_bar - 1);
  out->family = text.substr(0, style_bar);
  out->size = static_cast<int>(size);
  out->weight = 80;
  out->slant = 0;
  size_t start = 0;
  while (start < style.size()) {
    size_t blank = style.find(' ', start);
    std::string word = style.substr(start, blank == std::string::npos ? std::string::npos : blank - start);
    // Whole words are compared, so "Semi-Bold" leaves the weight at 80.
    if (any_word(word, kBoldWords)) out->weight = 200;
    if (any_word(word, kSlantWords)) out->slant = 100;
    if (blank == std::string::npos) break;
    start = blank + 1;
  }
  // An empty family is refused only after *out has been filled, so the fields count only when the
  // result is true.
  return !out->family.empty();
}

std::vector<std::string> answer_paths(const std::string& text, const std::string& separator)
{
  std::vector<std::string> paths;
  size_t start = 0;
  while (start <= text.size()) {
    // An empty separator would be found at start every time and the loop would never advance; the
    // whole text is taken as one path instead.
    size_t at = separator.empty() ? std::string::npos : text.find(separator, start);
    std::string path = text.substr(start, at == std::string::npos ? std::string::npos : at - start);
    if (!path.empty()) paths.push_back(path);
    if (at == std::string::npos) break;
    start = at + separator.size();
  }
  return paths;
}

std::string folder_answer(const std::string& text)
{
  std::string folder = text;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

void split_folder(const std::vector<std::string>& paths, std::string* folder, std::vector<std::string>* names)
{
  // Cleared first, so an empty list leaves both empty. names must not be the vector passed as
  // paths, which is still to be read.
  folder->clear();
  names->clear();
  std::string shared;
  bool first = true, one = true;
  for (const std::string& path : paths) {
    size_t slash = path.rfind('/');
    // "/a.txt" keeps "/" as its folder, "/x/a.txt" gives "/x", and a bare "a.txt" gives "".
    std::string dir = slash == std::string::npos ? "" : path.substr(0, slash == 0 ? 1 : slash);
    if (first) shared = dir;
    else if (dir != shared) one = false;
    first = false;
  }
  if (paths.empty()) return;
  // shared is also empty when the paths hold no '/'; they are then their own names.
  if (!one || shared.empty()) {
    *names = paths;
    return;
  }
  *folder = shared;
  for (const std::string& path : paths) names->push_back(path.substr(path.rfind('/') + 1));
}
