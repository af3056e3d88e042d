// Option-table getters: each reads one field and sets the caller's value only
// when the table holds the field, so defaults stay untouched otherwise. A
// bad field raises its code with the field name as the message text.
#include <cstring>

#include "core/args/command_args.h"
#include "core/args/number_convert.h"
#include "core/error/error.h"
#include "base/mem.h"

namespace {

LayerNameLookup g_layer_lookup = nullptr;

// Pushes table[field]; returns false (and pops it) when the field is nil.
// The index is used after the name is pushed, as every caller expects: a
// table on the top is -2.
bool push_field(VmState* s, int table, const char* field) {
  vm_push_string(s, field);
  vm_get_table(s, table);
  if (vm_type(s, -1) == VMAPI_TNIL) {
    // Setting the top to -2 drops one value, here the nil that took the key's place.
    vm_set_top(s, -2);
    return false;
  }
  return true;
}

// Ends a successful getter by popping the value push_field left on the stack. *present is only set
// here and not cleared on the nil path, so a caller that tests it must zero it first.
int done(VmState* s, int* present) {
  vm_set_top(s, -2);
  if (present) *present = 1;
  return 1;
}

[[noreturn]] void raise_field(VmState* s, ErrorCode code, const char* field) {
  set_error_arg_string(field);
  vm_raise_error(s, code);
}

}  // namespace

void set_layer_name_lookup(LayerNameLookup lookup) { g_layer_lookup = lookup; }

// The conversion truncates and wraps: 2.9 stores 2 and 4294967295 stores -1. Numeric strings pass
// the check too.
int opt_get_int(VmState* s, int table, const char* field, int* out, int* present) {
  if (!push_field(s, table, field)) return 0;
  *out = number_to_i32(arg_check_number_field(s, -1, field));
  return done(s, present);
}

int opt_get_color(VmState* s, int table, const char* field, uint32_t* out, int* present) {
  if (!push_field(s, table, field)) return 0;
  *out = arg_check_uint_field(s, -1, field);
  return done(s, present);
}

int opt_get_double(VmState* s, int table, const char* field, double* out, int* present) {
  if (!push_field(s, table, field)) return 0;
  *out = arg_check_number_field(s, -1, field);
  return done(s, present);
}

int opt_get_string(VmState* s, int table, const char* field, char* buffer, size_t size,
                   int* present) {
  if (!push_field(s, table, field)) return 0;
  size_t length = 0;
  const char* text = arg_check_string_field(s, -1, &length, field);
  // With size 0 nothing is written, and size - 1 would wrap to a huge value; the getter still
  // reports the field as present. Otherwise the text is cut by bytes: "hello" with size 4 stores
  // "hel" and the terminator.
  if (size > 0) {
    size_t n = length < size - 1 ? length : size - 1;
    std::memcpy(buffer, text, n);
    buffer[n] = 0;
  }
  return done(s, present);
}

// The assignment copies the text before done pops the value it was read from.
int opt_get_string(VmState* s, int table, const char* field, std::string* out, int* present) {
  if (!push_field(s, table, field)) return 0;
  *out = arg_check_string_field(s, -1, nullptr, field);
  return done(s, present);
}

// Fills both members on either path, so one left from earlier use can't linger: light userdata
// gives a handle with id 0, a number gives an id with a null handle.
int opt_get_object_ref(VmState* s, int table, const char* field, ObjectRef* out, int* present) {
  if (!push_field(s, table, field)) return 0;
  if (vm_type(s, -1) == VMAPI_TLIGHTUSERDATA) {
    out->id = 0;
    out->handle = vm_to_userdata(s, -1);
  } else {
    out->id = number_to_i32(arg_check_number_field(s, -1, field));
    out->handle = nullptr;
  }
  return done(s, present);
}

// With base 200, "50%" stores 100 and *is_percent is 0; with base 0 it stores 0.5 and *is_percent
// is 1. A number, or a string without '%', is stored as it is, whatever the base.
int opt_get_number_or_percent(VmState* s, int table, const char* field, double base,
                              int allow_over_100, double* out, int* is_percent, int* present) {
  if (!push_field(s, table, field)) return 0;
  double value = 0;
  int percent_flag = 0;
  // The exact type decides, so a numeric string such as "50" goes through the percent parser and
  // not the number branch.
  int t = vm_type(s, -1);
  if (t == VMAPI_TNUMBER) {
    value = vm_to_number(s, -1);
  } else if (t == VMAPI_TSTRING) {
    double p;
    int percent;
    if (!parse_number_percent(vm_to_string(s, -1), &p, &percent)) {
      set_error_arg_index(-1);
      vm_raise_error(s, ERR_PERCENTFORMAT);
    }
    if (!percent) {
      value = p;
    } else {
      if (p < 0 || (p > 100 && !allow_over_100)) {
        set_error_arg_index(-1);
        vm_raise_error(s, ERR_PERCENTFORMAT);
      }
      if (base != 0) {
        value = base * p / 100;
      } else {
        value = p / 100;
        percent_flag = 1;
      }
    }
  } else {
    raise_field(s, ERR_STRORNUM, field);
  }
  *out = value;
  if (is_percent) *is_percent = percent_flag;
  return done(s, present);
}

// The sign carries the unit: "30%" stores -30 and "30" stores 30. Fractions are cut before
// negating, so "12.5%" stores -12.
int opt_get_int_or_percent(VmState* s, int table, const char* field, int allow_over_100,
                           int* out, int* present) {
  if (!push_field(s, table, field)) return 0;
  int t = vm_type(s, -1);
  if (t == VMAPI_TSTRING) {
    double p;
    int percent;
    if (!parse_number_percent(vm_to_string(s, -1), &p, &percent))
      raise_field(s, ERR_PERCENTFORMATSTR, field);
    if (percent) {
      // A negative percentage has to be refused: negated, "-30%" would come out as the plain
      // number 30.
      if (p < 0 || (p > 100 && !allow_over_100)) raise_field(s, ERR_PERCENTFORMATSTR, field);
      *out = -number_to_i32(p);  // percentages travel negated
    } else {
      *out = number_to_i32(p);
    }
  } else if (t == VMAPI_TNUMBER) {
    *out = number_to_i32(vm_to_number(s, -1));
  } else {
    raise_field(s, ERR_NUMTABLEARG, field);
  }
  return done(s, present);
}

// A nil field and a failed allocation both return 0, but only the failure writes *copy.
// *found_font is cleared before the field is read, so it is defined on each path.
int opt_get_string_dup(VmState* s, int table, const char* field, int linked, int* found_font,
                       char** copy, size_t* length, int* present) {
  if (found_font) *found_font = 0;
  if (!push_field(s, table, field)) return 0;
  size_t n = 0;
  const char* text = arg_check_string_field(s, -1, &n, field);
  if (linked) {
    // The resolver works on the argument slot: the value is on the top.
    text = arg_check_file_name(s, vm_get_top(s), 0, found_font);
    // The resolver may return a different string, so the length measured before no longer applies.
    n = std::strlen(text);
  }
  char* block = static_cast<char*>(mem_alloc(n + 1, 0));
  if (!block) {
    // The field value must come off here too, since this path skips done; *length and *present
    // stay as they were.
    vm_set_top(s, -2);
    *copy = nullptr;
    return 0;
  }
  // Copied by length and before done pops the value, so zero bytes inside an unlinked string are
  // kept.
  std::memcpy(block, text, n);
  block[n] = 0;
  *copy = block;
  if (length) *length = n;
  return done(s, present);
}

// A number is stored without being looked up. A string is treated as a layer name even when it
// looks like a number, because the exact type is tested.
int opt_get_layer_id(VmState* s, int table, const char* field, int* out, int* present) {
  if (!push_field(s, table, field)) return 0;
  int t = vm_type(s, -1);
  if (t == VMAPI_TNUMBER) {
    *out = number_to_i32(vm_to_number(s, -1));
  } else if (t == VMAPI_TSTRING) {
    const char* name = vm_to_string(s, -1);
    // Without an installed lookup each name counts as not found and raises ERR_FINDLAYER, with the
    // layer name, not the field name, as the message text.
    int index = g_layer_lookup ? g_layer_lookup(s, name) : 0;
    if (index <= 0) raise_field(s, ERR_FINDLAYER, name);
    *out = index;
  } else {
    vm_raise_error(s, ERR_WRONGUSAGE);
  }
  return done(s, present);
}

int opt_get_matrix(VmState* s, int table, const char* field, double out[4], int* present) {
  if (!push_field(s, table, field)) return 0;
  if (vm_type(s, -1) != VMAPI_TTABLE) {
    set_error_arg_index(-1);
    vm_raise_error(s, ERR_TABEXPECTED);
  }
  // Entries are gathered locally, so out keeps its old contents when a later entry raises.
  double m[4];
  for (int i = 0; i < 4; ++i) {
    // Entries are read raw from indices 0 to 3, so __index is not consulted for them.
    vm_raw_get_index(s, -1, i);
    int t = vm_type(s, -1);
    if (t == VMAPI_TNIL) raise_field(s, ERR_MISSINGPARAMTR, field);
    if (t != VMAPI_TNUMBER) raise_field(s, ERR_NUMTABLEARG, field);
    m[i] = vm_to_number(s, -1);
    // Pops the entry so that -1 is the matrix table again in the next round.
    vm_set_top(s, -2);
  }
  std::memcpy(out, m, sizeof m);
  return done(s, present);
}
