#include "base/wildcard.h"

#include <cstdint>
#include <cstring>

#include "base/text_encoding.h"

namespace {

struct Text {
  const char* p;
  const char* end;
};

// One character of the text: a code point in UTF-8 mode, else a byte.
uint32_t take(Text& t)
{
  if (text_mode() == TEXTMODE_UTF8) {
    uint32_t code = 0;
    int n = utf8_decode(t.p, t.end, &code);
    t.p += n > 0 ? n : 1;
    return code;
  }
  return static_cast<unsigned char>(*t.p++);
}

// Matches one class starting after '['; advances pat past its ']'. -1 when
// the class never closes.
int match_class(Text& pat, uint32_t c)
{
  bool negate = false;
  if (pat.p < pat.end && *pat.p == '!') {
    negate = true;
    pat.p++;
  }
  bool hit = false;
  bool first = true;
  while (true) {
    if (pat.p >= pat.end) return -1;
    if (*pat.p == ']' && !first) {
      pat.p++;
      break;
    }
    first = false;
    uint32_t lo = take(pat);
    // "a-z" is a range when something other than ']' follows the '-'.
    if (pat.p + 1 < pat.end && *pat.p == '-' && pat.p[1] != ']') {
      Text after{pat.p + 1, pat.end};
      uint32_t hi = take(after);
      if (lo < hi) {
        pat = after;
        if (c >= lo && c <= hi) hit = true;
        continue;
      }
    }
    if (c == lo) hit = true;
  }
  return hit != negate ? 1 : 0;
}

bool match(Text pat, Text name)
{
  // Backtracking for '*' only to the latest star, the classic linear form.
  Text star_pat{nullptr, nullptr}, star_name{nullptr, nullptr};
  while (true) {
    if (pat.p < pat.end && *pat.p == '*') {
      while (pat.p < pat.end && *pat.p == '*') pat.p++;
      if (pat.p == pat.end) return true;  // trailing stars take the rest
      star_pat = pat;
      star_name = name;
      continue;
    }
    if (name.p < name.end && pat.p < pat.end) {
      Text p = pat, n = name;
      uint32_t c = take(n);
      char e = *p.p;
      bool ok;
      if (e == '?') {
        p.p++;
        ok = true;
      } else if (e == '#') {
        p.p++;
        ok = c >= '0' && c <= '9';
      } else if (e == '[') {
        p.p++;
        int r = match_class(p, c);
        if (r < 0) return false;  // an unclosed class matches nothing
        ok = r == 1;
      } else {
        ok = take(p) == c;
      }
      if (ok) {
        pat = p;
        name = n;
        continue;
      }
    } else if (name.p == name.end && pat.p == pat.end) {
      return true;
    }
    if (!star_pat.p || star_name.p >= star_name.end) return false;
    take(star_name);  // let the star swallow one more character
    pat = star_pat;
    name = star_name;
  }
}

}  // namespace

int wildcard_match_n(const char* pattern, size_t length, const char* name)
{
  return match({pattern, pattern + length}, {name, name + std::strlen(name)}) ? 1 : 0;
}

int wildcard_match(const char* pattern, const char* name)
{
  return wildcard_match_n(pattern, std::strlen(pattern), name);
}

int wildcard_match_list(const char* patterns, const char* name)
{
  const char* p = patterns;
  while (true) {
    const char* semi = std::strchr(p, ';');
    size_t n = semi ? static_cast<size_t>(semi - p) : std::strlen(p);
    if (wildcard_match_n(p, n, name)) return 1;
    if (!semi) return 0;
    p = semi + 1;
  }
}
