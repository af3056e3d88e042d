#include "core/applet/parse_number.h"

#include <cstdint>

#include "base/error_codes.h"

namespace {

int digit_value(char c, int base)
{
  int v;
  if (c >= '0' && c <= '9') v = c - '0';
  else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
  else return -1;
  return v < base ? v : -1;
}

// Decimal digits with fraction and exponent, read without the C locale.
double read_decimal(const char* p, int* len)
{
  const char* s = p;
  double v = 0;
  while (*p >= '0' && *p <= '9') v = v * 10 + (*p++ - '0');
  if (*p == '.' && p[1] >= '0' && p[1] <= '9') {
    p++;
    double scale = 1;
    double frac = 0;
    while (*p >= '0' && *p <= '9') {
      frac = frac * 10 + (*p++ - '0');
      scale *= 10;
    }
    v += frac / scale;
  } else if (*p == '.') {
    p++;
  }
  if (*p == 'e' || *p == 'E') {
    const char* e = p + 1;
    int sign = 1;
    if (*e == '+' || *e == '-') sign = *e++ == '-' ? -1 : 1;
    if (*e >= '0' && *e <= '9') {
      int ex = 0;
      while (*e >= '0' && *e <= '9') {
        if (ex < 10000) ex = ex * 10 + (*e - '0');
        e++;
      }
      double f = 1;
      for (int i = 0; i < ex && f < 1e308; i++) f *= 10;
      v = sign > 0 ? v * f : v / f;
      p = e;
    }
  }
  *len = static_cast<int>(p - s);
  return v;
}

}  // namespace

double parse_number(const char* text, int* used, int* error)
{
  if (used) *used = 0;
  if (error) *error = 0;
  if (!text) {
    if (error) *error = ERR_VALUEEXPECTED;
    return 0;
  }
  const char* p = text;
  bool neg = false;
  if (*p == '-') {
    neg = true;
    p++;
  }
  int base = 0;
  if (*p == '$') {
    base = 16;
    p++;
    if (*p == '-') {
      neg = !neg;
      p++;
    }
  } else if (*p == '%') {
    base = 2;
    p++;
  } else if (*p == '0' && (p[1] == 'x' || p[1] == 'X')) {
    base = 16;
    p += 2;
  }
  double result;
  if (base) {
    uint32_t v = 0;
    int n = 0;
    for (int d; (d = digit_value(*p, base)) >= 0; p++, n++) v = v * static_cast<uint32_t>(base) + d;
    if (n == 0) {
      if (error) *error = base == 16 ? ERR_SYNTAXERROR : ERR_VALUEEXPECTED;
      return 0;
    }
    result = v;
  } else if ((*p >= '0' && *p <= '9') || (*p == '.' && p[1] >= '0' && p[1] <= '9')) {
    int len = 0;
    result = read_decimal(p, &len);
    p += len;
  } else {
    if (error) *error = ERR_VALUEEXPECTED;
    return 0;
  }
  if (used) *used = static_cast<int>(p - text);
  return neg ? -result : result;
}
