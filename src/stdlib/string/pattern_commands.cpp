// The pattern commands: an iterator over the matches, the first match with
// its indexes or its captures, and replacement by a string or a function.
#include <cstring>
#include <string_view>

#include "core/args/command_args.h"
#include "core/args/number_convert.h"
#include "stdlib/string/pattern_match.h"
#include "stdlib/string/string_chars.h"
#include "stdlib/string/string_commands.h"

namespace {

// A leading '^' anchors the search at its start.
bool strip_anchor(CharText* pattern)
{
  if (pattern->bytes == 0 || pattern->p[0] != '^') return false;
  pattern->p++;
  pattern->bytes--;
  return true;
}

// No character of the pattern has a meaning of its own: a plain search.
bool is_plain(const CharText& pattern)
{
  for (size_t i = 0; i < pattern.bytes; i++)
    if (pattern_is_special(pattern.p[i])) return false;
  return true;
}

inline void buffer_put(VmBuffer* b, const char* bytes, size_t n)
{
  if (static_cast<size_t>(b->area + VM_BUFFER_SIZE - b->next) >= n) {
    std::memcpy(b->next, bytes, n);
    b->next += n;
  } else {
    vm_buffer_add_bytes(b, bytes, n);
  }
}

// The string on the stack top (a number is turned into its text) joins the buffer.
void buffer_add_top(VmBuffer* b)
{
  vm_to_string(b->state, -1);
  vm_buffer_add_value(b);
}

// PatternFindStrDirect and PatternFindStrShort: the first match at or after init.
int find_first(VmState* s, bool indexes)
{
  arg_check_count(s, 2, 4, 0, 0);
  int enc = arg_encoding(s, 4);
  CharText t = arg_char_text(s, 1, enc);
  CharText pat = arg_char_text(s, 2, enc);
  int init = arg_opt_int(s, 3, 0);
  if (init < 0 || static_cast<size_t>(init) > t.chars) return ERR_WRONGUSAGE;
  const char* start = t.p + char_offset(t, static_cast<size_t>(init));
  const char* end = t.end();
  bool plain = is_plain(pat);
  bool anchor = strip_anchor(&pat);
  MatchState ms;
  match_state_init(&ms, s, t.p, t.bytes, pat.p, pat.bytes, t.utf8);
  PatternStart first = anchor ? PatternStart{} : pattern_start(&ms, pat.p);
  for (const char* from = start; (from = pattern_next_start(&ms, first, from));
       from += char_length(from, end, t.utf8)) {
    const char* e = nullptr;
    if (plain) {
      // Valid UTF-8 begins with a lead byte, so a byte hit starts a character.
      size_t at = std::string_view(from, static_cast<size_t>(end - from)).find(std::string_view(pat.p, pat.bytes));
      if (at == std::string_view::npos) break;
      from += at;
      e = from + pat.bytes;
    } else {
      ms.level = 0;
      e = pattern_match(&ms, from, pat.p);
    }
    if (e) {
      if (!indexes) return pattern_push_captures(&ms, from, e);
      vm_push_number(s, static_cast<double>(pattern_char_index(&ms, from)));
      vm_push_number(s, static_cast<double>(pattern_char_index(&ms, e)) - 1);
      return 2 + pattern_push_captures(&ms, nullptr, nullptr);
    }
    if (anchor || from >= end) break;
  }
  vm_push_number(s, -1);
  return 1;
}

// The iterator PatternFindStr returns; upvalues: subject, pattern, the byte
// offset where the next search starts.
template <int Utf8>
int find_next(VmState* s)
{
  size_t length = vm_strlen(s, vm_upvalue_index(1));
  const char* subject = vm_to_string(s, vm_upvalue_index(1));
  size_t pattern_length = vm_strlen(s, vm_upvalue_index(2));
  const char* pattern = vm_to_string(s, vm_upvalue_index(2));
  uint64_t offset = number_to_u64(vm_to_number(s, vm_upvalue_index(3)));
  if (offset > length) return 0;
  MatchState ms;
  match_state_init(&ms, s, subject, length, pattern, pattern_length, Utf8);
  const char* end = subject + length;
  PatternStart first = pattern_start(&ms, pattern);
  for (const char* from = subject + offset; (from = pattern_next_start(&ms, first, from));
       from += char_length(from, end, Utf8)) {
    ms.level = 0;
    if (const char* e = pattern_match(&ms, from, pattern)) {
      // An empty match moves on by one character, so the next call cannot
      // find it again.
      size_t next = static_cast<size_t>(e - subject);
      if (e == from) next += from < end ? char_length(from, end, Utf8) : 1;
      vm_push_number(s, static_cast<double>(next));
      vm_replace(s, vm_upvalue_index(3));
      return pattern_push_captures(&ms, from, e);
    }
    if (from >= end) break;
  }
  return 0;
}

// Adds the replacement string for the match [from, e): "%0" the whole match,
// "%1" to "%9" a capture, "%%" a percent sign.
void add_replacement_text(MatchState* ms, VmBuffer* b, const char* repl, size_t length, const char* from,
                          const char* e)
{
  const char* end = repl + length;
  for (const char* p = repl; p < end;) {
    const char* esc = static_cast<const char*>(std::memchr(p, '%', static_cast<size_t>(end - p)));
    if (!esc) {
      buffer_put(b, p, static_cast<size_t>(end - p));
      break;
    }
    buffer_put(b, p, static_cast<size_t>(esc - p));
    if (esc + 1 >= end) vm_raise_error(ms->vm, ERR_ESCREPLACE);
    char d = esc[1];
    if (d == '%') {
      buffer_put(b, "%", 1);
    } else if (d == '0') {
      buffer_put(b, from, static_cast<size_t>(e - from));
    } else if (d >= '1' && d <= '9') {
      pattern_push_capture(ms, d - '1', from, e);
      buffer_add_top(b);
    } else {
      vm_raise_error(ms->vm, ERR_ESCREPLACE);
    }
    p = esc + 2;
  }
}

// The script's truth test: nil, false, 0 and "" are false.
bool top_is_false(VmState* s)
{
  switch (vm_type(s, -1)) {
    case VM_TNIL: return true;
    case VM_TBOOLEAN: return !vm_to_boolean(s, -1);
    case VM_TNUMBER: return vm_to_number(s, -1) == 0;
    case VM_TSTRING: return vm_strlen(s, -1) == 0;
    default: return false;
  }
}

// Calls the replacement function (argument 3) with the captures and adds its
// result; a false result keeps the match. 0 or the function's error code.
ErrorCode add_replacement_call(MatchState* ms, VmBuffer* b, const char* from, const char* e)
{
  VmState* s = ms->vm;
  vm_push_value(s, 3);
  int n = pattern_push_captures(ms, from, e);
  if (ErrorCode code = vm_call(s, n, 1)) return code;
  if (top_is_false(s)) {
    vm_set_top(s, -2);
    buffer_put(b, from, static_cast<size_t>(e - from));
    return 0;
  }
  int type = vm_type(s, -1);
  if (type != VM_TSTRING && type != VM_TNUMBER) vm_raise_error(s, ERR_INVREPLACE);
  buffer_add_top(b);
  return 0;
}

}  // namespace

int cmd_pattern_find_str(VmState* s)
{
  arg_check_count(s, 2, 3, 0, 0);
  int enc = arg_encoding(s, 3);
  arg_char_text(s, 1, enc);
  arg_char_text(s, 2, enc);
  vm_push_value(s, 1);
  vm_push_value(s, 2);
  vm_push_number(s, 0);
  vm_push_native_closure(s, enc == ENCODING_UTF8 ? find_next<1> : find_next<0>, 3);
  return 1;
}

int cmd_pattern_find_str_direct(VmState* s) { return find_first(s, true); }
int cmd_pattern_find_str_short(VmState* s) { return find_first(s, false); }

int cmd_pattern_replace_str(VmState* s)
{
  arg_check_count(s, 3, 5, 0, 0);
  int enc = arg_encoding(s, 5);
  CharText t = arg_char_text(s, 1, enc);
  CharText pat = arg_char_text(s, 2, enc);
  int repl_type = vm_type(s, 3);
  if (repl_type != VM_TSTRING && repl_type != VM_TNUMBER && repl_type != VM_TFUNCTION) return ERR_WRONGUSAGE;
  bool by_function = repl_type == VM_TFUNCTION;
  CharText repl{};
  if (!by_function) repl = arg_char_text(s, 3, enc);
  int most = t.bytes < 0x7FFFFFFF ? static_cast<int>(t.bytes) + 1 : 0x7FFFFFFF;
  int max = arg_opt_int(s, 4, most);
  if (max <= 0) {
    vm_push_value(s, 1);
    vm_push_number(s, 0);
    return 2;
  }
  bool anchor = strip_anchor(&pat);
  MatchState ms;
  match_state_init(&ms, s, t.p, t.bytes, pat.p, pat.bytes, t.utf8);
  VmBuffer b;
  vm_buffer_init(s, &b);
  const char* src = t.p;
  const char* end = t.end();
  PatternStart first = anchor ? PatternStart{} : pattern_start(&ms, pat.p);
  int n = 0;
  while (n < max) {
    // Where no match can start the subject is copied as it is.
    const char* next = pattern_next_start(&ms, first, src);
    if (!next) break;
    vm_buffer_add_bytes(&b, src, static_cast<size_t>(next - src));
    src = next;
    ms.level = 0;
    const char* e = pattern_match(&ms, src, pat.p);
    if (e) {
      n++;
      if (!by_function) {
        add_replacement_text(&ms, &b, repl.p, repl.bytes, src, e);
      } else if (ErrorCode code = add_replacement_call(&ms, &b, src, e)) {
        return code;
      }
    }
    if (e && e > src) {
      src = e;
    } else if (src < end) {
      size_t c = char_length(src, end, t.utf8);
      buffer_put(&b, src, c);
      src += c;
    } else {
      break;
    }
    if (anchor) break;
  }
  vm_buffer_add_bytes(&b, src, static_cast<size_t>(end - src));
  vm_buffer_push_result(&b);
  vm_push_number(s, n);
  return 2;
}
