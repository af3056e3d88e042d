#include "platform/text_utf16.h"

#include <locale.h>
#include <wchar.h>

#include <cstring>
#include <string>

#include "base/mem.h"
#include "base/text_encoding.h"

namespace {

// Decodes one strictly valid UTF-8 character; 0 on a fault.
int strict_decode(const char* p, const char* end, char32_t* cp) {
  size_t count = 0;
  size_t avail = static_cast<size_t>(end - p);
  size_t len = 1;
  unsigned char c = static_cast<unsigned char>(*p);
  if (c >= 0xC2 && c <= 0xF4) len = c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
  if (len > avail || !utf8_validate(p, len, &count) || count != 1) return 0;
  uint32_t v;
  utf8_decode(p, p + len, &v);
  *cp = v;
  return static_cast<int>(len);
}

size_t units_of(char32_t cp) { return cp >= 0x10000 ? 2 : 1; }

// The user's collation (LC_COLLATE, else LC_ALL or LANG as the C library
// reads them), made once and never installed as the process locale; "C"
// when the user's cannot be had.
locale_t collation_locale() {
  static const locale_t locale = [] {
    locale_t l = newlocale(LC_COLLATE_MASK, "", static_cast<locale_t>(nullptr));
    return l ? l : newlocale(LC_COLLATE_MASK, "C", static_cast<locale_t>(nullptr));
  }();
  return locale;
}

// The wide form (wchar_t holds code points here) of a UTF-8 text, each code
// point folded when the comparison ignores case; false for invalid UTF-8.
bool collation_form(const char* text, bool case_sensitive, std::wstring* out) {
  const char* end = text + std::strlen(text);
  while (text < end) {
    char32_t cp;
    int len = strict_decode(text, end, &cp);
    if (len == 0) return false;
    out->push_back(static_cast<wchar_t>(case_sensitive ? cp : unicode_fold(cp)));
    text += len;
  }
  return true;
}

// The next code point of a UTF-16 string (unpaired surrogates give U+FFFD).
char32_t next_wide(const char16_t*& w) {
  char32_t u = *w++;
  if (u >= 0xD800 && u <= 0xDBFF && *w >= 0xDC00 && *w <= 0xDFFF) {
    u = 0x10000 + ((u - 0xD800) << 10) + (*w++ - 0xDC00);
  } else if (u >= 0xD800 && u <= 0xDFFF) {
    u = 0xFFFD;
  }
  return u;
}

size_t wide_len(const char16_t* w) {
  size_t n = 0;
  while (w[n]) n++;
  return n;
}

bool use_utf8(int forced) { return forced || text_mode() == TEXTMODE_UTF8; }

// Units needed (with terminator) for a narrow text, 0 on invalid UTF-8.
size_t wide_units_needed(const char* text, bool utf8) {
  size_t len = std::strlen(text);
  if (!utf8) return len + 1;
  const char* end = text + len;
  size_t units = 1;
  for (const char* p = text; p < end;) {
    char32_t cp = 0;
    int n = strict_decode(p, end, &cp);
    if (n == 0) return 0;
    units += units_of(cp);
    p += n;
  }
  return units;
}

}  // namespace

size_t narrow_length(const char16_t* wide) {
  if (text_mode() != TEXTMODE_UTF8) return wide_len(wide);
  size_t bytes = 0;
  while (*wide) {
    char32_t cp = next_wide(wide);
    bytes += cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
  }
  return bytes;
}

size_t wide_to_latin1_n(const char16_t* wide, char* buffer, int units, size_t size) {
  if (size == 0) return 0;
  size_t n = 0;
  for (int i = 0; (units < 0 || i < units) && wide[i] && n + 1 < size; i++)
    buffer[n++] = wide[i] > 255 ? '?' : static_cast<char>(wide[i]);
  buffer[n] = '\0';
  return n;
}

int to_wide_buf_forced(const char* text, char16_t* buffer, size_t units, size_t* out_count, int utf8) {
  if (out_count) *out_count = 0;
  bool u8 = use_utf8(utf8);
  if (u8 && wide_units_needed(text, true) == 0) return 0;
  if (units == 0) return 1;
  size_t n = 0;
  const char* end = text + std::strlen(text);
  for (const char* p = text; p < end;) {
    char32_t cp = 0;
    if (u8) {
      p += strict_decode(p, end, &cp);
    } else {
      cp = static_cast<unsigned char>(*p++);
    }
    if (n + units_of(cp) > units - 1) break;
    if (cp >= 0x10000) {
      buffer[n++] = static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      buffer[n++] = static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      buffer[n++] = static_cast<char16_t>(cp);
    }
  }
  buffer[n] = 0;
  if (out_count) *out_count = n + 1;
  return 1;
}

int to_wide_buf(const char* text, char16_t* buffer, size_t units, size_t* out_count) {
  return to_wide_buf_forced(text, buffer, units, out_count, 0);
}

void to_narrow_buf_forced(const char16_t* wide, char* buffer, size_t bytes, int utf8) {
  if (bytes == 0) return;
  if (!use_utf8(utf8)) {
    wide_to_latin1_n(wide, buffer, -1, bytes);
    return;
  }
  size_t n = 0;
  while (*wide) {
    char enc[5];
    int len = utf8_encode(enc, next_wide(wide));
    if (n + static_cast<size_t>(len) > bytes - 1) break;
    std::memcpy(buffer + n, enc, static_cast<size_t>(len));
    n += static_cast<size_t>(len);
  }
  buffer[n] = '\0';
}

void to_narrow_buf(const char16_t* wide, char* buffer, size_t bytes) { to_narrow_buf_forced(wide, buffer, bytes, 0); }

char16_t* to_wide_new_forced(const char* text, int utf8) {
  size_t units = wide_units_needed(text, use_utf8(utf8));
  if (units == 0) return nullptr;
  char16_t* out = static_cast<char16_t*>(mem_alloc(units * sizeof(char16_t), 0));
  if (out) to_wide_buf_forced(text, out, units, nullptr, utf8);
  return out;
}

char16_t* to_wide_new(const char* text) { return to_wide_new_forced(text, 0); }

char* to_narrow_new(const char16_t* wide) {
  size_t bytes = narrow_length(wide) + 1;
  char* out = static_cast<char*>(mem_alloc(bytes, 0));
  if (out) to_narrow_buf(wide, out, bytes);
  return out;
}

int compare_text_locale(const char* a, const char* b, int case_sensitive) {
  std::wstring wa, wb;
  if (!collation_form(a, case_sensitive != 0, &wa) || !collation_form(b, case_sensitive != 0, &wb)) {
    // A text that is no UTF-8 has no place in the collation: byte order
    // decides, so that different texts never compare equal.
    int d = std::strcmp(a, b);
    return d < 0 ? -1 : d > 0;
  }
  int d = wcscoll_l(wa.c_str(), wb.c_str(), collation_locale());
  return d < 0 ? -1 : d > 0;
}
