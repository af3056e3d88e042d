// Number <-> text conversion of the machine, independent of the C locale.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/vm/vm_object.h"

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool only_blanks(const char* p, const char* end) {
  for (; p < end; p++)
    if (!is_blank(*p)) return false;
  return true;
}

// Hexadecimal digits up to the end (blanks may follow) as an unsigned 32-bit value.
bool read_hex(const char* p, const char* end, double* out) {
  uint32_t v = 0;
  const char* start = p;
  for (; p < end && hex_digit(*p) >= 0; p++) v = (v << 4) | static_cast<uint32_t>(hex_digit(*p));
  if (p == start || !only_blanks(p, end)) return false;
  *out = static_cast<double>(v);
  return true;
}

}  // namespace

bool vm_str_to_number(const char* text, size_t len, double* out) {
  const char* p = text;
  const char* end = text + len;
  if (len >= 1 && p[0] == '$') return read_hex(p + 1, end, out);
  if (len > 2 && p[0] == '0' && p[1] == 'x') return read_hex(p + 2, end, out);
  while (p < end && is_blank(*p)) p++;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    p++;
  }
  // Digits, point and exponent only: no "inf", "nan" or hexadecimal floats.
  if (p >= end) return false;
  bool digit_first = *p >= '0' && *p <= '9';
  bool point_digit = *p == '.' && p + 1 < end && p[1] >= '0' && p[1] <= '9';
  if (!digit_first && !point_digit) return false;
  double v = 0;
  auto res = std::from_chars(p, end, v, std::chars_format::general);
  if (res.ec == std::errc::invalid_argument) return false;
  // Out of range: from_chars leaves v alone; take what strtod would give.
  if (res.ec == std::errc::result_out_of_range) {
    const char* q = p;
    while (q < res.ptr && (*q == '0' || *q == '.')) q++;
    const char* e = q;
    while (e < res.ptr && *e != 'e' && *e != 'E') e++;
    bool tiny = e < res.ptr && e + 1 < res.ptr && e[1] == '-';
    v = tiny ? 0.0 : __builtin_huge_val();
  }
  if (!only_blanks(res.ptr, end)) return false;
  *out = negative ? -v : v;
  return true;
}

int vm_number_to_text(double n, char* buf) {
  // An integer of at most 14 digits prints as its digits under "%.14g" (no
  // rounding, no exponent): written directly, it is the common case and
  // several hundred host instructions cheaper than the general formatter.
  if (n > -1e14 && n < 1e14) {
    const int64_t v = static_cast<int64_t>(n);
    if (static_cast<double>(v) == n && !(v == 0 && std::signbit(n))) {
      uint64_t u = v < 0 ? static_cast<uint64_t>(-v) : static_cast<uint64_t>(v);
      char digits[16];
      int d = 0;
      do {
        digits[d++] = static_cast<char>('0' + u % 10);
        u /= 10;
      } while (u != 0);
      int len = 0;
      if (v < 0) buf[len++] = '-';
      while (d > 0) buf[len++] = digits[--d];
      buf[len] = '\0';
      return len;
    }
  }
  // to_chars with a precision formats as printf's "%.14g" in the C locale.
  auto res = std::to_chars(buf, buf + 31, n, std::chars_format::general, 14);
  *res.ptr = '\0';
  return static_cast<int>(res.ptr - buf);
}
