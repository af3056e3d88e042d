// Splitting and trimming, white-space tests, digests and Base64.
#include <cstring>

#include "core/args/command_args.h"
#include "base/crc32.h"
#include "stdlib/base64.h"
#include "base/md5.h"
#include "stdlib/string/string_chars.h"
#include "stdlib/string/string_commands.h"

namespace {

// A fixed ASCII set, independent of the C locale; bytes above 127 are never white space here.
bool is_white(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Returns end when nothing but white space is left, which cmd_empty_str uses as its whole test.
const char* skip_white(const char* p, const char* end)
{
  while (p < end && is_white(*p)) p++;
  return p;
}

}  // namespace

// Pushes a table of the pieces, indexed from 0, and their number. "a,b,,c" split at "," gives "a",
// "b", "" and "c" and the count 4. An empty text still gives one empty piece.
int cmd_split_str(VmState* s)
{
  arg_check_count(s, 2, 3, 0, 0);
  size_t length = 0, sep_length = 0;
  const char* text = arg_check_string(s, 1, &length);
  const char* sep = arg_check_string(s, 2, &sep_length);
  bool skip = arg_flag(s, 3, false);
  // The separator is measured in bytes, so a character that takes several bytes in UTF-8 is
  // refused.
  if (sep_length != 1) return ERR_WRONGUSAGE;
  vm_new_table(s);
  const char* end = text + length;
  int count = 0;
  for (const char* p = text;; count++) {
    const char* q = p;
    while (q < end && *q != *sep) q++;
    vm_push_lstring(s, p, static_cast<size_t>(q - p));
    vm_raw_set_index(s, -2, count);
    // Leaving here skips the loop's count++, so count is still the index of the last piece and the
    // total pushed below is one more.
    if (q == end) break;
    // The skip option swallows separators only after one has ended a piece. "a,,b" gives "a" and
    // "b", but a separator at the very start or end still yields an empty piece.
    p = q + 1;
    while (skip && p < end && *p == *sep) p++;
  }
  vm_push_number(s, count + 1);
  return 2;
}

int cmd_trim_str(VmState* s)
{
  arg_check_count(s, 3, 4, 0, 0);
  int enc = arg_encoding(s, 4);
  CharText t = arg_char_text(s, 1, enc);
  CharText c = arg_char_text(s, 2, enc);
  bool from_right = arg_flag(s, 3, false);
  // Exactly one character also means at least one byte, so each round of the loops below shortens
  // the text and they must end.
  if (c.chars != 1) return ERR_WRONGUSAGE;
  const char* begin = t.p;
  const char* end = t.end();
  if (from_right) {
    // The room is compared first, so memcmp never reads before begin. A text made up entirely of
    // the character shrinks to an empty string.
    while (static_cast<size_t>(end - begin) >= c.bytes && std::memcmp(end - c.bytes, c.p, c.bytes) == 0)
      end -= c.bytes;
  } else {
    while (static_cast<size_t>(end - begin) >= c.bytes && std::memcmp(begin, c.p, c.bytes) == 0)
      begin += c.bytes;
  }
  vm_push_lstring(s, begin, static_cast<size_t>(end - begin));
  return 1;
}

int cmd_strip_str(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  size_t length = 0;
  const char* text = arg_check_string(s, 1, &length);
  // The front is stripped first and begin then bounds the backward scan, so a text of white space
  // alone gives an empty string.
  const char* begin = skip_white(text, text + length);
  const char* end = text + length;
  while (end > begin && is_white(end[-1])) end--;
  vm_push_lstring(s, begin, static_cast<size_t>(end - begin));
  return 1;
}

int cmd_empty_str(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  size_t length = 0;
  const char* text = arg_check_string(s, 1, &length);
  // Both an empty text and one of white space alone give 1.
  vm_push_number(s, skip_white(text, text + length) == text + length ? 1 : 0);
  return 1;
}

int cmd_md5_str(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  size_t length = 0;
  const char* text = arg_check_string(s, 1, &length);
  if (length == 0) return ERR_WRONGUSAGE;
  char hex[33];
  md5_hex_of(text, length, hex);
  // The digest is 32 hexadecimal digits; the 33rd byte of the array is not part of the result.
  vm_push_lstring(s, hex, 32);
  return 1;
}

int cmd_crc32_str(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  size_t length = 0;
  const char* text = arg_check_string(s, 1, &length);
  if (length == 0) return ERR_WRONGUSAGE;
  vm_push_number(s, crc32_buffer(text, length));
  return 1;
}

int cmd_base64_str(VmState* s)
{
  arg_check_count(s, 2, 2, 0, 0);
  size_t length = 0;
  const char* text = arg_check_string(s, 1, &length);
  bool decode = arg_check_number(s, 2) != 0;
  VmBuffer b;
  vm_buffer_init(s, &b);
  ErrorCode code = decode ? base64_decode(text, nullptr, &b, length, nullptr)
                          : base64_encode(nullptr, &b, nullptr, reinterpret_cast<const uint8_t*>(text), length,
                                          nullptr, 1);
  // Bad text is reported, not passed on as a partial result.
  if (code) return code;
  // The result is pushed only after the error check, so a failed conversion returns its code
  // alone.
  vm_buffer_push_result(&b);
  return 1;
}
