// Searching, counting, replacing and comparing. Without case both sides are
// lower-cased character by character (the ISO 8859-1 table for bytes, the
// Unicode table for UTF-8); a hit's byte offset becomes a character index.
#include <cstring>
#include <string_view>

#include "core/args/command_args.h"
#include "stdlib/string/string_chars.h"
#include "stdlib/string/string_commands.h"

namespace {

constexpr size_t kNone = static_cast<size_t>(-1);

// The byte length in the subject of an occurrence of f at p, or kNone.
size_t match_length(const char* p, const char* end, const CharText& f, bool nocase)
{
  size_t room = static_cast<size_t>(end - p);
  if (!nocase) return room >= f.bytes && std::memcmp(p, f.p, f.bytes) == 0 ? f.bytes : kNone;
  if (!f.utf8) {
    if (room < f.bytes) return kNone;
    for (size_t i = 0; i < f.bytes; i++)
      if (latin1_to_lower(static_cast<unsigned char>(p[i])) != latin1_to_lower(static_cast<unsigned char>(f.p[i])))
        return kNone;
    return f.bytes;
  }
  const char* q = p;
  for (const char* fp = f.p; fp < f.end();) {
    if (q >= end) return kNone;
    uint32_t a, b;
    q += char_decode(q, end, 1, &a);
    fp += char_decode(fp, f.end(), 1, &b);
    if (unicode_to_lower(a) != unicode_to_lower(b)) return kNone;
  }
  return static_cast<size_t>(q - p);
}

// The byte offset of the first occurrence of f at or after byte offset from
// (a character start), kNone when there is none; *length gets its bytes.
size_t find_from(const CharText& t, size_t from, const CharText& f, bool nocase, size_t* length)
{
  if (!nocase) {
    // Valid UTF-8 begins with a lead byte, so a byte hit starts a character.
    *length = f.bytes;
    size_t at = std::string_view(t.p, t.bytes).find(std::string_view(f.p, f.bytes), from);
    return at == std::string_view::npos ? kNone : at;
  }
  const char* end = t.end();
  for (const char* p = t.p + from; p < end; p += char_length(p, end, t.utf8)) {
    size_t n = match_length(p, end, f, true);
    if (n != kNone) {
      *length = n;
      return static_cast<size_t>(p - t.p);
    }
  }
  return kNone;
}

// s and find (arguments 1 and 2), the case flag and the start position.
struct Search {
  CharText t, f;
  bool nocase;
  int start;
};

Search read_search(VmState* s, int enc, int case_index, int start_index)
{
  Search q;
  q.t = arg_char_text(s, 1, enc);
  q.f = arg_char_text(s, 2, enc);
  q.nocase = !arg_flag(s, case_index, true);
  q.start = arg_opt_int(s, start_index, 0);
  return q;
}

}  // namespace

int cmd_find_str(VmState* s)
{
  arg_check_count(s, 2, 5, 0, 0);
  Search q = read_search(s, arg_encoding(s, 5), 3, 4);
  if (q.start < 0) return ERR_WRONGUSAGE;
  size_t at = kNone, length = 0;
  if (q.t.bytes && q.f.bytes && static_cast<size_t>(q.start) < q.t.chars)
    at = find_from(q.t, char_offset(q.t, static_cast<size_t>(q.start)), q.f, q.nocase, &length);
  vm_push_number(s, at == kNone ? -1.0 : static_cast<double>(char_count(q.t.p, q.t.p + at, q.t.utf8)));
  return 1;
}

int cmd_count_str(VmState* s)
{
  arg_check_count(s, 2, 5, 0, 0);
  Search q = read_search(s, arg_encoding(s, 5), 3, 4);
  if (q.start < 0) return ERR_WRONGUSAGE;
  double count = 0;
  if (q.t.bytes && q.f.bytes && static_cast<size_t>(q.start) < q.t.chars) {
    size_t pos = char_offset(q.t, static_cast<size_t>(q.start)), length = 0;
    while ((pos = find_from(q.t, pos, q.f, q.nocase, &length)) != kNone) {
      count++;
      pos += length;
    }
  }
  vm_push_number(s, count);
  return 1;
}

int cmd_replace_str(VmState* s)
{
  arg_check_count(s, 3, 6, 0, 0);
  int enc = arg_encoding(s, 6);
  Search q = read_search(s, enc, 4, 5);
  CharText repl = arg_char_text(s, 3, enc);
  if (q.start < 0) return ERR_WRONGUSAGE;
  if (q.f.bytes == 0) {
    vm_push_value(s, 1);
    return 1;
  }
  VmBuffer b;
  vm_buffer_init(s, &b);
  size_t pos = char_offset(q.t, static_cast<size_t>(q.start)), length = 0;
  vm_buffer_add_bytes(&b, q.t.p, pos);
  for (size_t at; (at = find_from(q.t, pos, q.f, q.nocase, &length)) != kNone; pos = at + length) {
    vm_buffer_add_bytes(&b, q.t.p + pos, at - pos);
    vm_buffer_add_bytes(&b, repl.p, repl.bytes);
  }
  vm_buffer_add_bytes(&b, q.t.p + pos, q.t.bytes - pos);
  vm_buffer_push_result(&b);
  return 1;
}

int cmd_starts_with(VmState* s)
{
  arg_check_count(s, 2, 4, 0, 0);
  int enc = arg_encoding(s, 4);
  CharText t = arg_char_text(s, 1, enc);
  CharText prefix = arg_char_text(s, 2, enc);
  bool nocase = !arg_flag(s, 3, true);
  bool yes = prefix.bytes && prefix.chars <= t.chars && match_length(t.p, t.end(), prefix, nocase) != kNone;
  vm_push_number(s, yes ? 1 : 0);
  return 1;
}

int cmd_ends_with(VmState* s)
{
  arg_check_count(s, 2, 4, 0, 0);
  int enc = arg_encoding(s, 4);
  CharText t = arg_char_text(s, 1, enc);
  CharText suffix = arg_char_text(s, 2, enc);
  bool nocase = !arg_flag(s, 3, true);
  bool yes = false;
  if (suffix.bytes && suffix.chars <= t.chars) {
    size_t from = char_offset(t, t.chars - suffix.chars);
    yes = match_length(t.p + from, t.end(), suffix, nocase) == t.bytes - from;
  }
  vm_push_number(s, yes ? 1 : 0);
  return 1;
}

int cmd_compare_str(VmState* s)
{
  arg_check_count(s, 2, 4, 0, 0);
  int enc = arg_encoding(s, 4);
  CharText a = arg_char_text(s, 1, enc);
  CharText b = arg_char_text(s, 2, enc);
  bool case_sensitive = arg_flag(s, 3, true);
  vm_push_number(s, text_compare(a.p, b.p, case_sensitive ? 1 : 0));
  return 1;
}
