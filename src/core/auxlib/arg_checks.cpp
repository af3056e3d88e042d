// Argument checks of native functions. nil counts as 0 or as the empty
// string; only absent arguments (above the top) take defaults.
#include <cstring>

#include "core/args/number_convert.h"
#include "core/auxlib/auxlib.h"
#include "core/error/error.h"

// An explicit nil has a type of its own and so counts as given.
bool arg_is_absent(VmState* s, int index) { return vm_type(s, index) == VMAPI_TNONE; }

void arg_raise_index(VmState* s, ErrorCode code, int index) {
  set_error_arg_index(index);
  vm_raise_error(s, code);
}

void arg_raise_text(VmState* s, ErrorCode code, const char* text) {
  set_error_arg_string(text);
  vm_raise_error(s, code);
}

namespace {

// A number, a numeric string or nil; vm_is_number already counts nil.
bool number_like(VmState* s, int index) {
  // The explicit test makes an absent argument fail, so a required number can't be left out.
  return vm_type(s, index) != VMAPI_TNONE && vm_is_number(s, index);
}

// Numbers and nil pass because they can be converted to text; booleans, tables and functions do
// not.
bool string_like(VmState* s, int index) {
  int t = vm_type(s, index);
  return t == VMAPI_TSTRING || t == VMAPI_TNUMBER || t == VMAPI_TNIL;
}

const char* to_string_with_length(VmState* s, int index, size_t* length) {
  const char* text = vm_to_string(s, index);  // converts numbers and nil in place
  // Measured after the conversion, so it is the length of the text being returned. The slot itself
  // has changed: a number 12 is now the string "12" for later type tests.
  if (length) *length = vm_strlen(s, index);
  return text;
}

}  // namespace

double arg_check_number(VmState* s, int index) {
  if (!number_like(s, index)) arg_raise_index(s, ERR_NUMEXPECTED, index);
  return vm_to_number(s, index);
}

int arg_check_int(VmState* s, int index) { return number_to_i32(arg_check_number(s, index)); }

// The default is returned as it is; an explicit nil gives 0 instead.
double arg_opt_number(VmState* s, int index, double def) {
  return arg_is_absent(s, index) ? def : arg_check_number(s, index);
}

int arg_opt_int(VmState* s, int index, int def) {
  return arg_is_absent(s, index) ? def : arg_check_int(s, index);
}

const char* arg_check_string(VmState* s, int index, size_t* length) {
  if (!string_like(s, index)) arg_raise_index(s, ERR_STREXPECTED, index);
  return to_string_with_length(s, index, length);
}

const char* arg_opt_string(VmState* s, int index, const char* def, size_t* length) {
  if (arg_is_absent(s, index)) {
    // A null default is allowed and reports length 0.
    if (length) *length = def ? std::strlen(def) : 0;
    return def;
  }
  return arg_check_string(s, index, length);
}

void arg_check_table(VmState* s, int index) {
  if (vm_type(s, index) != VMAPI_TTABLE) arg_raise_index(s, ERR_TABEXPECTED, index);
}

void arg_check_function(VmState* s, int index) {
  if (vm_type(s, index) != VMAPI_TFUNCTION) arg_raise_index(s, ERR_FUNCEXPECTED, index);
}

// Unlike the other optional readers, this one treats nil like an absent argument. Any other value
// that is not a function raises.
int arg_opt_function(VmState* s, int index) {
  if (arg_is_absent(s, index) || vm_type(s, index) == VMAPI_TNIL) return 0;
  arg_check_function(s, index);
  return index;
}

// Compares exact types with no conversion: the string "12" fails for VMAPI_TNUMBER although
// arg_check_number accepts it.
int arg_check_type(VmState* s, int index, int type) {
  if (vm_type(s, index) == type) return type;
  ErrorCode code;
  switch (type) {
    case VMAPI_TNUMBER: code = ERR_NUMEXPECTED; break;
    case VMAPI_TSTRING: code = ERR_STREXPECTED; break;
    case VMAPI_TTABLE: code = ERR_TABEXPECTED; break;
    case VMAPI_TFUNCTION: code = ERR_FUNCEXPECTED; break;
    // Each type without a case of its own is reported as expected userdata.
    default: code = ERR_UDEXPECTED; break;
  }
  arg_raise_index(s, code, index);
}

// Accepts full and light userdata without looking at the metatable; vm_check_udata is the one that
// tests for a named type.
void* arg_check_userdata(VmState* s, int index) {
  int t = vm_type(s, index);
  if (t != VMAPI_TUSERDATA && t != VMAPI_TLIGHTUSERDATA) arg_raise_index(s, ERR_UDEXPECTED, index);
  return vm_to_userdata(s, index);
}

// Reports the field name because the value sits in a temporary stack slot, whose index would tell
// a script author nothing.
double arg_check_number_field(VmState* s, int index, const char* field) {
  if (!number_like(s, index)) arg_raise_text(s, ERR_NUMTABLEARG, field);
  return vm_to_number(s, index);
}

// Wraps modulo 2^32, so -1 gives 0xFFFFFFFF.
uint32_t arg_check_uint_field(VmState* s, int index, const char* field) {
  return number_to_u32(arg_check_number_field(s, index, field));
}

const char* arg_check_string_field(VmState* s, int index, size_t* length, const char* field) {
  if (!string_like(s, index)) arg_raise_text(s, ERR_STRTABLEARG, field);
  return to_string_with_length(s, index, length);
}

// The returned 0 is also a valid number, so callers must test *code to detect failure.
double arg_number_or_code(VmState* s, int index, int* code) {
  if (!number_like(s, index)) {
    *code = ERR_NUMCALLBACK;
    return 0;
  }
  *code = 0;
  return vm_to_number(s, index);
}

// On failure the outputs are still set, to null and length 0. On success a number or nil is
// converted in its stack slot, as in arg_check_string.
void arg_string_or_code(VmState* s, int index, const char** out, size_t* length, int* code) {
  if (!string_like(s, index)) {
    *code = ERR_STRCALLBACK;
    *out = nullptr;
    if (length) *length = 0;
    return;
  }
  *code = 0;
  *out = to_string_with_length(s, index, length);
}
