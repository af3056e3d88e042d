// Argument readers of script commands beyond the basic checks.
#include "core/args/command_args.h"

#include <cstdio>
#include <cstring>

#include "core/args/number_convert.h"
#include "core/error/error.h"
#include "core/files/linked_names.h"
#include "core/runtime/run_records.h"

VmState* arg_check_count(VmState* s, int min, int max, int major, int minor) {
  int n = vm_get_top(s);
  if (min == 0 && max == 0 && n > 0) vm_raise_error(s, ERR_TOOMANYARGS);
  if (n < min) vm_raise_error(s, ERR_MISSINGPARAMTR);
  if (max > 0 && n > max) vm_raise_error(s, ERR_TOOMANYARGS);
  if (major != 0 && !runtime_require_version(s, major, minor)) vm_raise_error(s, ERR_OLDAPPLET);
  return s;
}

void arg_check_object_ref(ObjectRef* out, VmState* s, int index) {
  if (vm_type(s, index) == VMAPI_TLIGHTUSERDATA) {
    out->id = 0;
    out->handle = vm_to_userdata(s, index);
    return;
  }
  out->id = number_to_i32(arg_check_number(s, index));
  out->handle = nullptr;
}

void api_arg_object_id(VmState* s, int index, ObjectRef* out) { arg_check_object_ref(out, s, index); }

void arg_int_or_nil(IntOrNil* out, VmState* s, int index) {
  bool was_nil = vm_type(s, index) == VMAPI_TNIL;
  out->value = arg_check_int(s, index);
  out->was_nil = was_nil ? 1 : 0;
}

void api_arg_int_or_nil(VmState* s, int index, IntOrNil* out) { arg_int_or_nil(out, s, index); }

namespace {

bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Byte offset of character n of text (length bytes): a character is a lead
// byte and at most three continuation bytes. Clamped to length.
size_t utf8_byte_offset(const char* text, size_t length, size_t n) {
  size_t pos = 0;
  while (n > 0 && pos < length) {
    ++pos;
    for (int k = 0; k < 3 && pos < length && is_continuation(static_cast<unsigned char>(text[pos])); ++k) ++pos;
    --n;
  }
  return pos;
}

// Strict UTF-8 check; counts the characters of a valid text.
bool utf8_valid_count(const char* text, size_t length, size_t* count) {
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  size_t i = 0, chars = 0;
  while (i < length) {
    unsigned c = p[i];
    int extra;
    unsigned lo = 0x80, hi = 0xBF;
    if (c < 0x80) extra = 0;
    else if (c < 0xC2) return false;
    else if (c < 0xE0) extra = 1;
    else if (c < 0xF0) {
      extra = 2;
      if (c == 0xE0) lo = 0xA0;
      if (c == 0xED) hi = 0x9F;
    } else if (c < 0xF5) {
      extra = 3;
      if (c == 0xF0) lo = 0x90;
      if (c == 0xF4) hi = 0x8F;
    } else return false;
    if (length - i <= static_cast<size_t>(extra)) return false;
    for (int k = 1; k <= extra; ++k) {
      unsigned b = p[i + k];
      unsigned l = k == 1 ? lo : 0x80, h = k == 1 ? hi : 0xBF;
      if (b < l || b > h) return false;
    }
    i += extra + 1;
    ++chars;
  }
  *count = chars;
  return true;
}

}  // namespace

const char* arg_check_string_chars(VmState* s, int index, size_t* length, int mode,
                                   size_t* byte_length) {
  size_t bytes = 0;
  const char* text = arg_check_string(s, index, &bytes);
  size_t chars = bytes;
  if (mode == 1 && !utf8_valid_count(text, bytes, &chars)) {
    set_error_arg_index(index);
    vm_raise_error(s, ERR_INVALIDUTF8ARG);
  }
  if (length) *length = chars;
  if (byte_length) *byte_length = bytes;
  return text;
}

void push_substring_chars(VmState* s, const char* text, int start, int count, int mode) {
  size_t length = text ? std::strlen(text) : 0;
  size_t from = start > 0 ? static_cast<size_t>(start) : 0;
  size_t n = count > 0 ? static_cast<size_t>(count) : 0;
  size_t begin, end;
  if (mode == 1) {
    begin = utf8_byte_offset(text, length, from);
    end = begin + utf8_byte_offset(text + begin, length - begin, n);
  } else {
    begin = from < length ? from : length;
    end = begin + (n < length - begin ? n : length - begin);
  }
  vm_push_lstring(s, text ? text + begin : "", end - begin);
}

ErrorCode constant_parse_ref(VmState* s, const char* text, int* used, const char** str,
                             double* num) {
  if (!text || text[0] != '#') return ERR_WRONGUSAGE;
  auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (!letter(text[1])) return ERR_SYNTAXERROR;
  char name[65];
  int n = 0;
  while (n < 64) {
    char c = text[1 + n];
    if (!(letter(c) || digit(c) || c == '!' || c == '$')) break;
    name[n++] = c;
  }
  name[n] = 0;
  if (str) *str = nullptr;
  if (!constant_lookup(s, name, str, num)) {
    set_error_arg_string(name);
    return ERR_FINDCST;
  }
  if (used) *used = 1 + n;
  return ERR_NONE;
}

const char* arg_check_file_name(VmState* s, int index, int font, int* found_font) {
  const char* name = arg_check_string(s, index, nullptr);
  return applet_find_linked_file(s, name, font, found_font);
}

const char* api_arg_file_name(VmState* s, int index) { return arg_check_file_name(s, index, 0, nullptr); }

// ---- Result tables ------------------------------------------------------------

namespace {
void set_field_from_top(VmState* s, const char* name) {
  // Stack: table, value. Put the key between them and store with __newindex.
  vm_push_string(s, name);
  vm_insert(s, -2);
  vm_set_table(s, -3);
}
}  // namespace

void table_set_int(VmState* s, const char* name, int value) {
  vm_push_number(s, value);
  set_field_from_top(s, name);
}

void table_set_uint(VmState* s, const char* name, uint32_t value) {
  vm_push_number(s, static_cast<double>(value));
  set_field_from_top(s, name);
}

void table_set_double(VmState* s, const char* name, double value) {
  vm_push_number(s, value);
  set_field_from_top(s, name);
}

void table_set_string(VmState* s, const char* name, const char* value) {
  vm_push_string(s, value);
  set_field_from_top(s, name);
}

void table_set_object_ref(VmState* s, const char* name, ObjectRef ref) {
  push_object_ref(s, ref);
  set_field_from_top(s, name);
}

int push_object_ref(VmState* s, ObjectRef ref) {
  if (ref.handle)
    vm_push_light_userdata(s, ref.handle);
  else
    vm_push_number(s, ref.id);
  return 1;
}
