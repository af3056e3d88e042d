// Characters and their codes, byte and character offsets, validation,
// conversion between the encodings, case and character classes.
#include <cstring>

#include "core/args/command_args.h"
#include "core/args/number_convert.h"
#include "stdlib/string/string_chars.h"
#include "stdlib/string/string_commands.h"

namespace {

// The code of the character at character position pos (already checked).
uint32_t code_at(const CharText& t, size_t pos)
{
  // Needs pos < t.chars: char_offset clamps a larger position to the end, where there is no byte
  // to decode.
  size_t at = char_offset(t, pos);
  uint32_t code;
  char_decode(t.p + at, t.end(), t.utf8, &code);
  return code;
}

// Reads (s, [pos = 0], [enc]) for the commands that look at one character;
// false when pos lies outside the string.
bool read_char_arg(VmState* s, CharText* t, size_t* pos)
{
  // Both outputs are filled even when the result is false, so that a caller can still tell an
  // empty text from a bad position.
  arg_check_count(s, 1, 3, 0, 0);
  *t = arg_char_text(s, 1, arg_encoding(s, 3));
  int p = arg_opt_int(s, 2, 0);
  *pos = static_cast<size_t>(p);
  // The sign is tested on p because the cast turns -1 into a huge size_t. In an empty text even
  // the default position 0 is outside.
  return p >= 0 && *pos < t->chars;
}

// Returns 1, the number of values pushed. Commands hand back either such a count or an ERR_ code.
int push_flag(VmState* s, bool yes)
{
  vm_push_number(s, yes ? 1 : 0);
  return 1;
}

// The character-class commands: letter names the class (0: print).
int class_command(VmState* s, int letter)
{
  CharText t;
  size_t pos;
  // An empty text is a usage error here, unlike in cmd_asc and cmd_char_width, which answer 0.
  if (!read_char_arg(s, &t, &pos)) return ERR_WRONGUSAGE;
  uint32_t code = code_at(t, pos);
  // The > 0 matters: char_in_class gives -1 for a letter that names no class, which would
  // otherwise read as true.
  return push_flag(s, letter ? char_in_class(letter, code, t.utf8) > 0 : char_is_print(code, t.utf8) != 0);
}

// Maps one character at a time into a fresh buffer, because in UTF-8 the mapped character may take
// a different number of bytes than the original.
int change_case(VmState* s, uint32_t (*map)(uint32_t, int))
{
  arg_check_count(s, 1, 2, 0, 0);
  CharText t = arg_char_text(s, 1, arg_encoding(s, 2));
  VmBuffer b;
  vm_buffer_init(s, &b);
  char out[8];
  for (const char* p = t.p; p < t.end();) {
    uint32_t code;
    p += char_decode(p, t.end(), t.utf8, &code);
    int n = char_put(out, map(code, t.utf8), t.utf8);
    if (n == 0) out[n++] = '\0';  // a zero byte stays a zero byte
    vm_buffer_add_bytes(&b, out, static_cast<size_t>(n));
  }
  vm_buffer_push_result(&b);
  return 1;
}

// Converts a text that may hold zero bytes: each run between them goes
// through the zero-terminated converters in slices that fit the buffer's
// area (at most out_factor output bytes per input byte); the zero bytes are
// kept. A slice of UTF-8 input never splits a character.
template <typename Convert>
void convert_runs(VmBuffer* b, const char* p, size_t length, size_t out_factor, bool utf8_input,
                  Convert convert)
{
  const char* end = p + length;
  // One byte more than the largest slice, for the terminator the converters stop at.
  char slice_text[VM_BUFFER_SIZE + 1];
  for (;;) {
    // A zero byte inside the text would end a converter early, so each run stops just before one.
    // For 61 62 00 63 the runs are 61 62 and 63.
    const char* zero = static_cast<const char*>(std::memchr(p, 0, static_cast<size_t>(end - p)));
    const char* run_end = zero ? zero : end;
    while (p < run_end) {
      size_t slice = static_cast<size_t>(run_end - p);
      // The worst-case output of a slice must fit one prepared area, with 8 bytes to spare. With a
      // 1024-byte area and a factor of 2, a slice takes at most 508 input bytes.
      size_t room = (VM_BUFFER_SIZE - 8) / out_factor;
      if (slice > room) {
        // Backs up until the byte after the slice starts a character. Reading p[slice] stays
        // inside the run because the full run was longer than room.
        slice = room;
        while (utf8_input && slice > 1 && is_continuation(static_cast<unsigned char>(p[slice]))) slice--;
      }
      std::memcpy(slice_text, p, slice);
      slice_text[slice] = '\0';
      // The area is requested anew for each slice and its size is added only after the converter
      // has written to it and returned the byte count.
      char* area = vm_buffer_prepare(b);
      vm_buffer_add_size(b, convert(slice_text, area, slice));
      p += slice;
    }
    // No zero byte was found, so the run just converted was the last. A text ending in a zero byte
    // comes round once more with nothing left and stops here too.
    if (!zero) break;
    vm_buffer_add_bytes(b, "", 1);
    p = zero + 1;
  }
}

}  // namespace

int cmd_asc(VmState* s)
{
  CharText t;
  size_t pos;
  bool inside = read_char_arg(s, &t, &pos);
  // Tested before the position, so an empty text gives 0 whatever position was passed.
  if (t.bytes == 0) return push_flag(s, false);
  if (!inside) return ERR_WRONGUSAGE;
  vm_push_number(s, code_at(t, pos));
  return 1;
}

int cmd_char_width(VmState* s)
{
  CharText t;
  size_t pos;
  bool inside = read_char_arg(s, &t, &pos);
  if (t.bytes == 0) return push_flag(s, false);
  if (!inside) return ERR_WRONGUSAGE;
  size_t at = char_offset(t, pos);
  // The width in bytes of the encoded character: always 1 in byte mode, 2 for C3 A9 in UTF-8.
  vm_push_number(s, static_cast<double>(char_length(t.p + at, t.end(), t.utf8)));
  return 1;
}

int cmd_chr(VmState* s)
{
  arg_check_count(s, 1, 2, 0, 0);
  uint32_t code = number_to_u32(arg_check_number(s, 1));
  int utf8 = arg_encoding(s, 2) == ENCODING_UTF8;
  char out[8];
  int n;
  if (utf8) {
    n = char_put(out, code, 1);
    // char_put returns 0 for code 0 and for codes above 0x10FFFF, so both are usage errors in
    // UTF-8.
    if (n == 0) return ERR_WRONGUSAGE;
  } else {
    if (code >= 256) return ERR_WRONGUSAGE;
    // In byte mode code 0 gives an empty string, not a string holding one zero byte.
    n = code == 0 ? 0 : char_put(out, code, 0);
  }
  vm_push_lstring(s, out, static_cast<size_t>(n));
  return 1;
}

int cmd_byte_asc(VmState* s)
{
  arg_check_count(s, 1, 2, 0, 0);
  size_t length = 0;
  const char* text = arg_check_string(s, 1, &length);
  int pos = arg_opt_int(s, 2, 0);
  if (pos < 0 || static_cast<size_t>(pos) >= length) return ERR_WRONGUSAGE;
  // The cast keeps bytes from 128 up positive where char is signed: E9 gives 233, not -23.
  vm_push_number(s, static_cast<unsigned char>(text[pos]));
  return 1;
}

int cmd_byte_chr(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  int code = arg_check_int(s, 1);
  if (code < 0 || code > 255) return ERR_WRONGUSAGE;
  char c = static_cast<char>(code);
  vm_push_lstring(s, &c, code == 0 ? 0 : 1);
  return 1;
}

int cmd_str_to_array(VmState* s)
{
  arg_check_count(s, 1, 2, 0, 0);
  CharText t = arg_char_text(s, 1, arg_encoding(s, 2));
  // Capped so that n + 1, the element count with the closing 0, still fits an int.
  int n = t.chars < 0x7FFFFFFE ? static_cast<int>(t.chars) : 0x7FFFFFFE;
  vm_create_table(s, n + 1, 0);
  int i = 0;
  for (const char* p = t.p; p < t.end() && i < n; i++) {
    uint32_t code;
    p += char_decode(p, t.end(), t.utf8, &code);
    vm_push_number(s, code);
    vm_raw_set_index(s, -2, i);
  }
  // The array starts at index 0 and is closed by a 0 element: "Hi" becomes 72, 105, 0 at indices 0
  // to 2.
  vm_push_number(s, 0);
  vm_raw_set_index(s, -2, i);
  return 1;
}

int cmd_array_to_str(VmState* s)
{
  arg_check_count(s, 1, 2, 0, 0);
  arg_check_table(s, 1);
  int utf8 = arg_encoding(s, 2) == ENCODING_UTF8;
  VmBuffer b;
  vm_buffer_init(s, &b);
  char out[8];
  // Reads from index 0 up to the first element that is 0 or not a number. A zero character stored
  // by cmd_str_to_array therefore ends the text early.
  for (int i = 0; i < 0x7FFFFFFF; i++) {
    vm_raw_get_index(s, 1, i);
    bool number = vm_type(s, -1) == VM_TNUMBER;
    double value = number ? vm_to_number(s, -1) : 0;
    // Takes the element off again once its value has been read, so that the stack is level on
    // every pass.
    vm_set_top(s, -2);
    if (!number || value == 0) break;
    int n = char_put(out, number_to_u32(value), utf8);
    // One code that UTF-8 cannot encode fails the whole command. Byte mode never gets here, since
    // it keeps the low byte: 321 is written as 65.
    if (n == 0) return ERR_WRONGUSAGE;
    vm_buffer_add_bytes(&b, out, static_cast<size_t>(n));
  }
  vm_buffer_push_result(&b);
  return 1;
}

int cmd_str_len(VmState* s)
{
  arg_check_count(s, 1, 2, 0, 0);
  CharText t = arg_char_text(s, 1, arg_encoding(s, 2));
  vm_push_number(s, static_cast<double>(t.chars));
  return 1;
}

int cmd_byte_len(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  size_t length = 0;
  arg_check_string(s, 1, &length);
  vm_push_number(s, static_cast<double>(length));
  return 1;
}

int cmd_byte_offset(VmState* s)
{
  arg_check_count(s, 2, 3, 0, 0);
  CharText t = arg_char_text(s, 1, arg_encoding(s, 3));
  int pos = arg_check_int(s, 2);
  // The position just past the last character is refused as well, so char_offset never has to
  // clamp.
  if (pos < 0 || static_cast<size_t>(pos) >= t.chars) return ERR_WRONGUSAGE;
  vm_push_number(s, static_cast<double>(char_offset(t, static_cast<size_t>(pos))));
  return 1;
}

int cmd_char_offset(VmState* s)
{
  arg_check_count(s, 2, 3, 0, 0);
  CharText t = arg_char_text(s, 1, arg_encoding(s, 3));
  int pos = arg_check_int(s, 2);
  if (pos < 0 || static_cast<size_t>(pos) >= t.bytes) return ERR_WRONGUSAGE;
  const char* at = t.p + pos;
  // An offset inside a character counts as that character: in C3 A9 61, offsets 0 and 1 both give
  // 0 and offset 2 gives 1.
  if (t.utf8)
    while (at > t.p && is_continuation(static_cast<unsigned char>(*at))) at--;
  vm_push_number(s, static_cast<double>(char_count(t.p, at, t.utf8)));
  return 1;
}

int cmd_validate_str(VmState* s)
{
  arg_check_count(s, 1, 2, 0, 0);
  size_t length = 0;
  const char* text = arg_check_string(s, 1, &length);
  size_t valid_chars = 0;
  // In byte mode every text is valid and the validator is not run. Success pushes 1 and -1, so
  // callers get two values either way.
  if (arg_encoding(s, 2) != ENCODING_UTF8 || utf8_validate(text, length, &valid_chars)) {
    vm_push_number(s, 1);
    vm_push_number(s, -1);
    return 2;
  }
  // The characters before the fault are valid, so stepping over them by
  // their lead bytes finds the fault's byte offset.
  CharText prefix{text, length, 0, 1};
  vm_push_number(s, 0);
  vm_push_number(s, static_cast<double>(char_offset(prefix, valid_chars)));
  return 2;
}

int cmd_convert_str(VmState* s)
{
  arg_check_count(s, 3, 3, 0, 0);
  size_t length = 0;
  const char* text = arg_check_string(s, 1, &length);
  int from = arg_check_int(s, 2);
  int to = arg_check_int(s, 3);
  // Equal encodings return the argument itself, with no validation and no check that the number
  // names a known encoding.
  if (from == to) {
    vm_push_value(s, 1);
    return 1;
  }
  VmBuffer b;
  vm_buffer_init(s, &b);
  if (from == 0 && to == 1) {
    // A Latin-1 byte becomes at most two UTF-8 bytes (E9 becomes C3 A9), hence the factor 2.
    // Slices may be cut anywhere.
    convert_runs(&b, text, length, 2, false, [](const char* run, char* out, size_t) { return latin1_to_utf8(run, out); });
  } else if (from == 1 && to == 0) {
    // Checked on the whole text first, because convert_runs looks for character starts when it
    // cuts slices.
    if (!utf8_validate(text, length, nullptr)) return ERR_TEXTCONVERT;
    convert_runs(&b, text, length, 1, true,
                 [](const char* run, char* out, size_t n) { return utf8_to_latin1(run, out, n, nullptr); });
  } else {
    return ERR_TEXTCONVERT;
  }
  vm_buffer_push_result(&b);
  return 1;
}

int cmd_lower_str(VmState* s) { return change_case(s, char_lower); }
int cmd_upper_str(VmState* s) { return change_case(s, char_upper); }

int cmd_is_alnum(VmState* s) { return class_command(s, 'w'); }
int cmd_is_alpha(VmState* s) { return class_command(s, 'a'); }
int cmd_is_cntrl(VmState* s) { return class_command(s, 'c'); }
int cmd_is_digit(VmState* s) { return class_command(s, 'd'); }
int cmd_is_graph(VmState* s) { return class_command(s, 'g'); }
int cmd_is_lower(VmState* s) { return class_command(s, 'l'); }
// Print has no class letter, so 0 sends class_command to char_is_print.
int cmd_is_print(VmState* s) { return class_command(s, 0); }
int cmd_is_punct(VmState* s) { return class_command(s, 'p'); }
int cmd_is_space(VmState* s) { return class_command(s, 's'); }
int cmd_is_upper(VmState* s) { return class_command(s, 'u'); }
int cmd_is_xdigit(VmState* s) { return class_command(s, 'x'); }
