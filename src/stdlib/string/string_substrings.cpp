// Substring commands: every position and length counts characters of the
// chosen encoding and is clamped to the string.
#include <cstdint>

#include "core/args/command_args.h"
#include "stdlib/string/string_chars.h"
#include "stdlib/string/string_commands.h"

namespace {

// Pushes characters [from, from + count) of t, both clamped.
int push_chars(VmState* s, const CharText& t, size_t from, size_t count)
{
  // The end is measured from begin within the remaining text, so from and count are never added
  // together and a count of SIZE_MAX can mean "up to the end" without overflow. For "hello" with
  // from 1 and count 3, begin is 1 and end is 1 + 3 = 4, which gives "ell".
  size_t begin = char_offset(t, from);
  CharText rest{t.p + begin, t.bytes - begin, 0, t.utf8};
  size_t end = begin + char_offset(rest, count);
  vm_push_lstring(s, t.p + begin, end - begin);
  return 1;
}

// A negative count cast straight to size_t would become a huge one and select everything; here it
// selects nothing.
size_t clamp_count(int count) { return count > 0 ? static_cast<size_t>(count) : 0; }

}  // namespace

int cmd_left_str(VmState* s)
{
  arg_check_count(s, 2, 3, 0, 0);
  CharText t = arg_char_text(s, 1, arg_encoding(s, 3));
  return push_chars(s, t, 0, clamp_count(arg_check_int(s, 2)));
}

int cmd_right_str(VmState* s)
{
  arg_check_count(s, 2, 3, 0, 0);
  CharText t = arg_char_text(s, 1, arg_encoding(s, 3));
  size_t count = clamp_count(arg_check_int(s, 2));
  // The subtraction runs only when count is below the length, since size_t would wrap otherwise.
  // "hello" with 2 starts at 3 and gives "lo"; a count of 5 or more gives the whole string.
  size_t from = count < t.chars ? t.chars - count : 0;
  return push_chars(s, t, from, count);
}

int cmd_mid_str(VmState* s)
{
  arg_check_count(s, 2, 4, 0, 0);
  CharText t = arg_char_text(s, 1, arg_encoding(s, 4));
  int start = arg_check_int(s, 2);
  int len = arg_opt_int(s, 3, -1);
  if (start < 0) return ERR_WRONGUSAGE;
  // A missing length or -1 means the rest of the string; any other negative length gives an empty
  // one.
  size_t count = len == -1 ? SIZE_MAX : clamp_count(len);
  return push_chars(s, t, static_cast<size_t>(start), count);
}

// Drops the last count characters: "hello" with 2 keeps 5 - 2 = 3 and gives "hel". A negative
// count is an error here, whereas cmd_left_str and cmd_right_str treat it as 0.
int cmd_unleft_str(VmState* s)
{
  arg_check_count(s, 2, 3, 0, 0);
  CharText t = arg_char_text(s, 1, arg_encoding(s, 3));
  int count = arg_check_int(s, 2);
  if (count < 0) return ERR_WRONGUSAGE;
  size_t n = static_cast<size_t>(count);
  return push_chars(s, t, 0, n < t.chars ? t.chars - n : 0);
}

// Drops the first count characters: "hello" with 2 starts at 2 and gives "llo".
int cmd_unright_str(VmState* s)
{
  arg_check_count(s, 2, 3, 0, 0);
  CharText t = arg_char_text(s, 1, arg_encoding(s, 3));
  int count = arg_check_int(s, 2);
  if (count < 0) return ERR_WRONGUSAGE;
  return push_chars(s, t, static_cast<size_t>(count), SIZE_MAX);
}

int cmd_unmid_str(VmState* s)
{
  arg_check_count(s, 3, 4, 0, 0);
  CharText t = arg_char_text(s, 1, arg_encoding(s, 4));
  int start = arg_check_int(s, 2);
  int len = arg_check_int(s, 3);
  if (start < 0 || len < 0) return ERR_WRONGUSAGE;
  size_t cut = char_offset(t, static_cast<size_t>(start));
  CharText rest{t.p + cut, t.bytes - cut, 0, t.utf8};
  // Cut and resume are byte offsets around the removed part: "hello" with start 1 and length 3 has
  // them at 1 and 4 and gives "ho". A start past the end puts both at the end, so nothing is
  // removed.
  size_t resume = cut + char_offset(rest, static_cast<size_t>(len));
  VmBuffer b;
  vm_buffer_init(s, &b);
  vm_buffer_add_bytes(&b, t.p, cut);
  vm_buffer_add_bytes(&b, t.p + resume, t.bytes - resume);
  vm_buffer_push_result(&b);
  return 1;
}

int cmd_insert_str(VmState* s)
{
  arg_check_count(s, 3, 5, 0, 0);
  int enc = arg_encoding(s, 5);
  CharText t = arg_char_text(s, 1, enc);
  CharText ins = arg_char_text(s, 2, enc);
  int pos = arg_check_int(s, 3);
  bool overwrite = arg_flag(s, 4, false);
  if (pos < 0) return ERR_WRONGUSAGE;
  size_t at = char_offset(t, static_cast<size_t>(pos));
  size_t resume = at;
  if (overwrite) {
    CharText rest{t.p + at, t.bytes - at, 0, t.utf8};
    // Overwriting skips as many characters as are inserted, not as many bytes, because the two may
    // differ in UTF-8. "XY" put into "hello" at 1 gives "hXYlo", or "hXYello" without overwriting;
    // near the end the result may grow longer than the text.
    resume += char_offset(rest, ins.chars);
  }
  VmBuffer b;
  vm_buffer_init(s, &b);
  vm_buffer_add_bytes(&b, t.p, at);
  vm_buffer_add_bytes(&b, ins.p, ins.bytes);
  vm_buffer_add_bytes(&b, t.p + resume, t.bytes - resume);
  vm_buffer_push_result(&b);
  return 1;
}

int cmd_add_str(VmState* s)
{
  arg_check_count(s, 2, 2, 0, 0);
  arg_check_string(s, 1, nullptr);
  arg_check_string(s, 2, nullptr);
  // Exactly two arguments were required above, so they are the two topmost values that this joins.
  vm_concat(s, 2);
  return 1;
}

int cmd_repeat_str(VmState* s)
{
  arg_check_count(s, 2, 2, 0, 0);
  size_t len = 0;
  const char* text = arg_check_string(s, 1, &len);
  int count = arg_check_int(s, 2);
  if (count < 0) return ERR_WRONGUSAGE;
  // Dividing instead of multiplying keeps the test itself from overflowing; the total length stays
  // within SIZE_MAX / 2.
  if (len != 0 && static_cast<size_t>(count) > SIZE_MAX / 2 / len) return ERR_MEM;
  VmBuffer b;
  vm_buffer_init(s, &b);
  // An empty text skips the loop at once, however large count is.
  for (int i = 0; len != 0 && i < count; i++) vm_buffer_add_bytes(&b, text, len);
  vm_buffer_push_result(&b);
  return 1;
}

int cmd_reverse_str(VmState* s)
{
  arg_check_count(s, 1, 2, 0, 0);
  CharText t = arg_char_text(s, 1, arg_encoding(s, 2));
  VmBuffer b;
  vm_buffer_init(s, &b);
  const char* p = t.end();
  while (p > t.p) {
    // Stepping back by whole characters keeps the bytes of a multi-byte character in their order
    // while the characters are reversed.
    const char* c = char_before(t.p, p, t.utf8);
    vm_buffer_add_bytes(&b, c, static_cast<size_t>(p - c));
    p = c;
  }
  vm_buffer_push_result(&b);
  return 1;
}
