// FormatStr: printf-style conversion specifications, each checked here and
// formatted by snprintf into a 512-byte piece. Numbers always use '.' as the
// decimal point, whatever the C locale says.
#include <clocale>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "core/args/command_args.h"
#include "core/args/number_convert.h"
#include "stdlib/string/string_commands.h"

namespace {

constexpr size_t kPieceSize = 512;
constexpr ptrdiff_t kSpecMax = 20;  // '%' to the conversion character

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_flag(char c) { return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0'; }

// Replaces the locale's decimal point in a formatted number by '.'.
size_t c_decimal_point(char* piece, size_t n)
{
  const char* point = std::localeconv()->decimal_point;
  size_t width = point ? std::strlen(point) : 0;
  if (width == 0 || (width == 1 && point[0] == '.')) return n;
  size_t found = std::string_view(piece, n).find(std::string_view(point, width));
  if (found == std::string_view::npos) return n;
  char* at = piece + found;
  *at = '.';
  std::memmove(at + 1, at + width, n - static_cast<size_t>(at + width - piece));
  return n - (width - 1);
}

// %q: the string in double quotes, with '"', '\' and the newline escaped by a
// backslash and a zero byte written as \000.
void add_quoted(VmBuffer* b, const char* text, size_t length)
{
  vm_buffer_add_bytes(b, "\"", 1);
  for (size_t i = 0; i < length; i++) {
    char c = text[i];
    if (c == '"' || c == '\\' || c == '\n') {
      char pair[2] = {'\\', c};
      vm_buffer_add_bytes(b, pair, 2);
    } else if (c == '\0') {
      vm_buffer_add_bytes(b, "\\000", 4);
    } else {
      vm_buffer_add_bytes(b, &c, 1);
    }
  }
  vm_buffer_add_bytes(b, "\"", 1);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
// Formats one value by the checked specification form into piece; returns
// the bytes written (at most kPieceSize - 1).
template <typename T>
size_t format_piece(char* piece, const char* form, T value)
{
  int n = std::snprintf(piece, kPieceSize, form, value);
  if (n < 0) return 0;
  return static_cast<size_t>(n) < kPieceSize ? static_cast<size_t>(n) : kPieceSize - 1;
}
#pragma GCC diagnostic pop

}  // namespace

int cmd_format_str(VmState* s)
{
  arg_check_count(s, 1, -1, 0, 0);
  size_t length = 0;
  const char* f = arg_check_string(s, 1, &length);
  const char* end = f + length;
  int arg = 1;
  VmBuffer b;
  vm_buffer_init(s, &b);
  while (f < end) {
    const char* percent = static_cast<const char*>(std::memchr(f, '%', static_cast<size_t>(end - f)));
    if (!percent) {
      vm_buffer_add_bytes(&b, f, static_cast<size_t>(end - f));
      break;
    }
    vm_buffer_add_bytes(&b, f, static_cast<size_t>(percent - f));
    f = percent + 1;
    if (f < end && *f == '%') {
      vm_buffer_add_bytes(&b, "%", 1);
      f++;
      continue;
    }
    // Flags, a width and a precision of at most two digits each.
    const char* spec = f;
    while (f < end && is_flag(*f)) f++;
    for (int i = 0; i < 2 && f < end && is_digit(*f); i++) f++;
    bool has_precision = f < end && *f == '.';
    if (has_precision) {
      f++;
      for (int i = 0; i < 2 && f < end && is_digit(*f); i++) f++;
    }
    if (f >= end || is_digit(*f) || f - spec + 2 > kSpecMax) return ERR_WRONGUSAGE;
    char conversion = *f++;
    char form[kSpecMax + 1];
    form[0] = '%';
    std::memcpy(form + 1, spec, static_cast<size_t>(f - spec));
    form[f - spec + 1] = '\0';
    arg++;
    char piece[kPieceSize];
    size_t n;
    switch (conversion) {
      case 'd':
      case 'i':
      case 'c': n = format_piece(piece, form, static_cast<int>(number_to_i32(arg_check_number(s, arg)))); break;
      case 'o':
      case 'u':
      case 'x':
      case 'X':
        n = format_piece(piece, form, static_cast<unsigned>(number_to_u32(arg_check_number(s, arg))));
        break;
      case 'e':
      case 'E':
      case 'f':
      case 'g':
      case 'G': n = c_decimal_point(piece, format_piece(piece, form, arg_check_number(s, arg))); break;
      case 'q': {
        size_t l = 0;
        const char* text = arg_check_string(s, arg, &l);
        add_quoted(&b, text, l);
        continue;
      }
      case 's': {
        size_t l = 0;
        const char* text = arg_check_string(s, arg, &l);
        if (!has_precision && l >= 100) {  // too long to format: copied as it is
          vm_buffer_add_bytes(&b, text, l);
          continue;
        }
        n = format_piece(piece, form, text);
        break;
      }
      default: return ERR_WRONGUSAGE;
    }
    vm_buffer_add_bytes(&b, piece, n);
  }
  vm_buffer_push_result(&b);
  return 1;
}
