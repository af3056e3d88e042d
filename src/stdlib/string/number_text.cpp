/*
 * Reads one number from the front of a byte range without consulting the C locale.
 * number_text_read takes the sign, picks the base from the prefix and hands the digits to
 * read_digits or read_decimal. Both return the position behind the last byte they used, from which
 * the byte count is worked out. A null position means that no digits stood there and becomes a
 * result of 0, with the error code set by the branch taken.
 */
#include "stdlib/string/number_text.h"

#include <charconv>
#include <cstdint>

#include "base/error_codes.h"

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

int digit_value(char c)
{
  if (is_digit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  // 99 lies above both bases, so the loop in read_digits stops at such a character.
  return 99;
}

// Digits of base 16 or 2 from p; 0 when there is none.
const char* read_digits(const char* p, const char* end, unsigned base, double* value)
{
  uint64_t v = 0;
  const char* start = p;
  for (; p < end && static_cast<unsigned>(digit_value(*p)) < base; p++) {
    v = v * base + static_cast<unsigned>(digit_value(*p));
    // Holding v at 2^32 keeps the next v * base inside 64 bits however many digits follow: 2^32 *
    // 16 is 2^36.
    if (v > 0xFFFFFFFFu) v = 0xFFFFFFFFu + 1ull;  // saturated; stays above the limit
  }
  if (p == start) return nullptr;
  *value = v > 0xFFFFFFFFu ? 4294967295.0 : static_cast<double>(v);
  return p;
}

// A decimal number from p (a digit, or '.' and a digit, stands there).
const char* read_decimal(const char* p, const char* end, double* value)
{
  const char* start = p;
  while (p < end && is_digit(*p)) p++;
  if (p < end && *p == '.') {
    p++;
    while (p < end && is_digit(*p)) p++;
  }
  // An 'e' without digits behind it is left unread: "2e+" uses one byte and gives 2.
  if (p < end && (*p == 'e' || *p == 'E')) {
    const char* e = p + 1;
    if (e < end && (*e == '+' || *e == '-')) e++;
    if (e < end && is_digit(*e)) {
      while (e < end && is_digit(*e)) e++;
      p = e;
    }
  }
  double v = 0;
  // The scan above has fixed the end of the number, so from_chars sees just the accepted syntax.
  auto res = std::from_chars(start, p, v, std::chars_format::general);
  if (res.ec == std::errc::result_out_of_range) {
    // Too large or too small for a double: infinity or zero, as strtod gives.
    bool nonzero = false, negative_exponent = false;
    for (const char* q = start; q < p; q++) {
      if (*q == 'e' || *q == 'E') {
        negative_exponent = q + 1 < p && q[1] == '-';
        break;
      }
      if (*q >= '1' && *q <= '9') nonzero = true;
    }
    v = nonzero && !negative_exponent ? __builtin_huge_val() : 0.0;
  }
  *value = v;
  return p;
}

}  // namespace

size_t number_text_read(const char* text, size_t length, double* value, int* error)
{
  const char* p = text;
  const char* end = text + length;
  *value = 0;
  *error = 0;
  bool negative = false;
  if (p < end && *p == '-') {
    negative = true;
    p++;
  }
  const char* after = nullptr;
  double v = 0;
  if (p < end && *p == '$') {
    p++;
    if (p < end && *p == '-') {
      // This sign toggles the first one instead of replacing it, so "-$-10" gives 16.
      negative = !negative;
      p++;
    }
    if (!(after = read_digits(p, end, 16, &v))) *error = ERR_SYNTAXERROR;
  } else if (p < end && *p == '%') {
    if (!(after = read_digits(p + 1, end, 2, &v))) *error = ERR_VALUEEXPECTED;
  } else if (end - p >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    if (!(after = read_digits(p + 2, end, 16, &v))) *error = ERR_SYNTAXERROR;
  } else if (p < end && (is_digit(*p) || (*p == '.' && end - p >= 2 && is_digit(p[1])))) {
    after = read_decimal(p, end, &v);
  } else {
    *error = ERR_VALUEEXPECTED;
  }
  if (!after) return 0;
  *value = negative ? -v : v;
  return static_cast<size_t>(after - text);
}
