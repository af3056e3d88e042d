// Numbers to text and back: Val, ToNumber, ToString, StrStr, HexStr, BinStr,
// PadNum and ToUserData. Every text is made without the C locale.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/args/command_args.h"
#include "core/args/number_convert.h"
#include "core/vm/vm_object.h"
#include "stdlib/string/number_text.h"
#include "stdlib/string/string_commands.h"

namespace {

// The range '\t' to '\r' takes in tab, line feed, vertical tab, form feed and carriage return, so
// the test does not depend on the C locale as isspace would.
bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Letters of either case count from 10, so 'f' and 'F' both give 15. Any other character gives 99,
// which is above the highest base (36), so callers need just one "< base" comparison to reject it.
int digit_of(char c)
{
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return 99;
}

// Digits of base 2..36 after optional white space, a sign and (base 16) "0x";
// the unsigned 32-bit value (saturated, a '-' negates modulo 2^32), or 0 when
// no digit is read or anything but white space follows the digits.
double digits_in_base(const char* p, const char* end, unsigned base)
{
  while (p < end && is_space(*p)) p++;
  bool negative = false;
  // Either sign is stepped over, but only '-' sets the flag.
  if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  // The prefix is skipped only for base 16, because in bases from 34 up 'x' is itself a digit
  // (33).
  if (base == 16 && end - p >= 3 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') &&
      static_cast<unsigned>(digit_of(p[2])) < 16)
    p += 2;
  const char* start = p;
  uint64_t v = 0;
  for (; p < end && static_cast<unsigned>(digit_of(*p)) < base; p++) {
    v = v * base + static_cast<unsigned>(digit_of(*p));
    // The cap is one above the largest 32-bit value, so it marks an overflow that sticks:
    // multiplied by a base of at least 2 it exceeds the limit again and is reset here. Since v
    // never starts a round above 2^32, the 64-bit product cannot wrap, however many digits follow.
    if (v > 0xFFFFFFFFu) v = 0x100000000u;  // saturated
  }
  if (p == start) return 0;
  while (p < end && is_space(*p)) p++;
  // Trailing characters void the whole number instead of ending it: in base 8, "12 " gives 10 but
  // "129" gives 0.
  if (p != end) return 0;
  uint32_t u = v > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(v);
  // Unsigned negation wraps, so "-1" gives 4294967295. An overflowed value stays at the maximum
  // whatever its sign.
  if (negative && v <= 0xFFFFFFFFu) u = 0u - u;
  return u;
}

int push_text(VmState* s, const char* text)
{
  vm_push_string(s, text);
  return 1;
}

}  // namespace

// Pushes two results, the value and the number of bytes it took up. Text that does not begin with
// a number gives 0 and 0.
int cmd_val(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  size_t length = 0;
  const char* text = arg_check_string(s, 1, &length);
  double value;
  int error;
  size_t used = number_text_read(text, length, &value, &error);
  // When nothing was read, value is not looked at, since it has no initial value here.
  vm_push_number(s, used ? value : 0);
  vm_push_number(s, static_cast<double>(used));
  return 2;
}

int cmd_to_number(VmState* s)
{
  arg_check_count(s, 1, 2, 0, 0);
  int base = arg_opt_int(s, 2, 10);
  if (base != 10 && (base < 2 || base > 36)) return ERR_WRONGUSAGE;
  int type = vm_type(s, 1);
  double result = 0;
  // A light userdata gives its address as a number whatever the base; cmd_to_user_data goes the
  // other way.
  if (type == VM_TLIGHTUSERDATA) {
    result = static_cast<double>(reinterpret_cast<uintptr_t>(vm_to_userdata(s, 1)));
  } else if (base == 10) {
    // Types that cannot be converted, and strings that are no number, keep the result 0 and raise
    // no error.
    if (type == VM_TNUMBER || (type == VM_TSTRING && vm_is_number(s, 1))) result = vm_to_number(s, 1);
  } else if (type == VM_TSTRING || type == VM_TNUMBER) {
    size_t length = 0;
    // A number argument is read again by the digits of its text, so 10 with base 16 gives 16.
    const char* text = arg_check_string(s, 1, &length);
    result = digits_in_base(text, text + length, static_cast<unsigned>(base));
  }
  vm_push_number(s, result);
  return 1;
}

int cmd_to_string(VmState* s)
{
  // The stack height is tested, not the type, so an explicit nil still becomes "Nil" while a call
  // without arguments is an error.
  if (vm_get_top(s) < 1) return ERR_MISSINGPARAMTR;
  // This comes before the type switch so that a value with a __tostring metamethod decides its own
  // text.
  if (vm_call_meta(s, 1, "__tostring")) return 1;
  char buf[64];
  switch (vm_type(s, 1)) {
    case VM_TNIL: return push_text(s, "Nil");
    case VM_TBOOLEAN: return push_text(s, vm_to_boolean(s, 1) ? "true" : "false");
    case VM_TNUMBER:
      // The conversion changes the stack slot itself, which is why its return value is not used.
      // Working on a copy leaves argument 1 a number.
      vm_push_value(s, 1);
      vm_to_string(s, -1);  // the machine's own number conversion
      return 1;
    case VM_TSTRING: vm_push_value(s, 1); return 1;
    case VM_TTABLE: std::snprintf(buf, sizeof buf, "Table: %p", vm_to_pointer(s, 1)); break;
    case VM_TFUNCTION: std::snprintf(buf, sizeof buf, "Function: %p", vm_to_pointer(s, 1)); break;
    case VM_TTHREAD: std::snprintf(buf, sizeof buf, "Thread: %p", vm_to_pointer(s, 1)); break;
    default:
      std::snprintf(buf, sizeof buf, "UserData: %p",
                    vm_type(s, 1) == VM_TLIGHTUSERDATA ? vm_to_userdata(s, 1) : vm_to_pointer(s, 1));
      break;
  }
  return push_text(s, buf);
}

int cmd_str_str(VmState* s)
{
  arg_check_count(s, 1, 2, 0, 0);
  double number = arg_check_number(s, 1);
  int digits = arg_opt_int(s, 2, 2);
  char text[40];
  size_t length = static_cast<size_t>(vm_number_to_text(number, text));
  if (const char* point = static_cast<const char*>(std::memchr(text, '.', length))) {
    size_t at = static_cast<size_t>(point - text);
    // Decimals are cut off, not rounded: 3.14159 with 2 digits has its point at 1, keeps 1 + 1 + 2
    // = 4 bytes and gives "3.14". Zero digits drop the point as well, while a negative count keeps
    // the point alone.
    size_t keep = digits == 0 ? at : digits < 0 ? at + 1 : at + 1 + static_cast<size_t>(digits);
    // A shorter fraction is left as it is and not filled with zeros.
    if (keep < length) length = keep;
  }
  vm_push_lstring(s, text, length);
  return 1;
}

int cmd_hex_str(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  double number = arg_check_number(s, 1);
  if (number > 4294967295.0) number = std::fmod(number, 4294967295.0) - 1;
  char text[16];
  // Upper-case digits without leading zeros, so 255 becomes "$FF".
  std::snprintf(text, sizeof text, "$%X", static_cast<unsigned>(number_to_u32(number)));
  return push_text(s, text);
}

int cmd_bin_str(VmState* s)
{
  arg_check_count(s, 1, 2, 0, 0);
  // The unsigned cast exposes the two's complement bits, so -1 with a width of 8 gives eight ones.
  uint32_t value = static_cast<uint32_t>(arg_check_int(s, 1));
  int type = arg_opt_int(s, 2, 1);
  // Types other than 1, 6 and 7 have width 0 and push an empty string.
  int width = type == 1 ? 32 : type == 6 ? 16 : type == 7 ? 8 : 0;
  char text[33];
  // The highest bit comes first: 5 with width 8 gives "00000101". No terminator is written, so the
  // push needs the explicit length.
  for (int i = 0; i < width; i++) text[i] = static_cast<char>('0' + ((value >> (width - 1 - i)) & 1));
  vm_push_lstring(s, text, static_cast<size_t>(width));
  return 1;
}

int cmd_pad_num(VmState* s)
{
  arg_check_count(s, 2, 2, 0, 0);
  int number = arg_check_int(s, 1);
  int width = arg_check_int(s, 2);
  if (number < 0 || width <= 0) return ERR_WRONGUSAGE;
  char digits[16];
  int n = std::snprintf(digits, sizeof digits, "%d", number);
  VmBuffer b;
  vm_buffer_init(s, &b);
  static const char kZeros[] = "0000000000000000000000000000000000000000000000000000000000000000";
  // Zeros are added in blocks of at most 64, the length of kZeros: width 70 for a two-digit number
  // needs 68, added as 64 and then 4. If the number already fills the width, the loop does not run
  // and no digit is cut.
  for (int left = width - n; left > 0; left -= 64) vm_buffer_add_bytes(&b, kZeros, left < 64 ? left : 64);
  vm_buffer_add_bytes(&b, digits, static_cast<size_t>(n));
  vm_buffer_push_result(&b);
  return 1;
}

int cmd_to_user_data(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  uint64_t address = number_to_u64(arg_check_number(s, 1));
  vm_push_light_userdata(s, reinterpret_cast<void*>(static_cast<uintptr_t>(address)));
  return 1;
}
