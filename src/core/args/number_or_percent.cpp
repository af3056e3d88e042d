// Numbers given as "50%" and the like: a decimal number read from the start
// of a string, optionally followed by '%'. Parsed without the locale.
#include <charconv>
#include <cstdlib>
#include <string>
#include <cstring>

#include "core/args/command_args.h"
#include "core/error/error.h"

int parse_number_percent(const char* text, double* value, int* percent) {
  if (!text) return 0;
  const char* p = text;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  // A number starts with a digit, or a '.' followed by a digit (no "inf",
  // "nan" or hexadecimal forms here).
  bool digit0 = *p >= '0' && *p <= '9';
  bool dot_digit = *p == '.' && p[1] >= '0' && p[1] <= '9';
  if (!digit0 && !dot_digit) return 0;
  double d = 0;
  auto [end, ec] = std::from_chars(p, p + std::strlen(p), d, std::chars_format::general);
  if (ec == std::errc::invalid_argument) return 0;
  // Out of range: the text is still a number; strtod gives its overflowed or
  // underflowed value (the player never changes the C locale).
  if (ec == std::errc::result_out_of_range) d = std::strtod(std::string(p, end).c_str(), nullptr);
  *value = negative ? -d : d;
  *percent = *end == '%';
  return 1;
}

double arg_number_or_percent(VmState* s, int index, double base, int allow_over_100,
                             int* is_fraction) {
  if (is_fraction) *is_fraction = 0;
  int t = vm_type(s, index);
  if (t == VMAPI_TNIL || t == VMAPI_TNUMBER) return vm_to_number(s, index);
  if (t != VMAPI_TSTRING) {
    set_error_arg_index(index);
    vm_raise_error(s, ERR_STRORNUM);
  }
  double p;
  int percent;
  if (!parse_number_percent(vm_to_string(s, index), &p, &percent)) {
    set_error_arg_index(index);
    vm_raise_error(s, ERR_PERCENTFORMAT);
  }
  if (!percent) return p;
  if (p < 0 || (p > 100 && !allow_over_100)) {
    set_error_arg_index(index);
    vm_raise_error(s, ERR_PERCENTFORMAT);
  }
  if (base != 0) return base * p / 100;
  if (is_fraction) *is_fraction = 1;
  return p / 100;
}
