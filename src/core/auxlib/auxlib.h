// The auxiliary library: the common tools of native code on top of the
// machine interface. Argument checks that raise typed error codes, registry
// records, registration of command and constant tables, references, named
// userdata types and the string builder.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/error_codes.h"
#include "core/vm/vm.h"
#include "pantomime/vm_api.h"

// Pseudo indices of the machine interface.
constexpr int AUX_REGISTRY = VMAPI_REGISTRY_INDEX;
constexpr int AUX_GLOBALS = VMAPI_GLOBALS_INDEX;

// Names are lower-cased and cut to this many bytes when registered and looked up.
constexpr size_t AUX_NAME_MAX = 127;

// One command of a library: the list ends at a NULL name; entries with a NULL
// function are skipped.
struct CommandTable {
  const char* name;
  VmNativeFunction function;
};

// One constant: the list ends at a NULL name; a non-NULL string makes a
// string constant, else the number is the value.
struct ConstantTable {
  const char* name;
  const char* string;
  double number;
};

// ---- Argument checks (raise at once, index or field name recorded) --------
double arg_check_number(VmState* s, int index);
int arg_check_int(VmState* s, int index);
double arg_opt_number(VmState* s, int index, double def);
int arg_opt_int(VmState* s, int index, int def);
const char* arg_check_string(VmState* s, int index, size_t* length);
const char* arg_opt_string(VmState* s, int index, const char* def, size_t* length);
void arg_check_table(VmState* s, int index);
void arg_check_function(VmState* s, int index);
// An optional callback: 0 when the argument is absent or nil, else its index
// (and it must be a function).
int arg_opt_function(VmState* s, int index);
int arg_check_type(VmState* s, int index, int type);
void* arg_check_userdata(VmState* s, int index);
double arg_check_number_field(VmState* s, int index, const char* field);
uint32_t arg_check_uint_field(VmState* s, int index, const char* field);
const char* arg_check_string_field(VmState* s, int index, size_t* length, const char* field);
// The "or code" variants raise nothing: *code is 0 or the error code.
double arg_number_or_code(VmState* s, int index, int* code);
void arg_string_or_code(VmState* s, int index, const char** out, size_t* length, int* code);

// True when index lies above the top (the argument was not given).
bool arg_is_absent(VmState* s, int index);

// Raises code with the argument index recorded for the message.
[[noreturn]] void arg_raise_index(VmState* s, ErrorCode code, int index);
// Raises code with a text (a field name) recorded for the message.
[[noreturn]] void arg_raise_text(VmState* s, ErrorCode code, const char* text);

// ---- Registry records -----------------------------------------------------
void* vm_registry_get_userdata(VmState* s, const char* name);
const char* vm_registry_get_string(VmState* s, const char* name);  // "" when missing
double vm_registry_get_number(VmState* s, const char* name);
void vm_registry_set_pointer(VmState* s, const char* name, void* p);
void vm_registry_set_string(VmState* s, const char* name, const char* text);
void vm_registry_set_number(VmState* s, const char* name, double n);

// ---- Registration -----------------------------------------------------------
// Lower-cases name into out (at most AUX_NAME_MAX bytes kept), in the current
// text mode. out must hold AUX_NAME_MAX + 1 bytes.
void aux_lower_name(const char* name, char* out);
int register_commands(VmState* s, const char* table_name, const CommandTable* list, int nup);
void register_constants(VmState* s, const ConstantTable* list, int user);
int constant_lookup_in(VmState* s, const char* name, const char** str, double* num,
                       const char* table_name);
int constant_lookup(VmState* s, const char* name, const char** str, double* num);
void constants_reset_user(VmState* s);
void constants_remove_platform(VmState* s);
int label_lookup(VmState* s, const char* name);

// ---- References and metatables ---------------------------------------------
RegistryRef vm_ref(VmState* s, int table);
void vm_unref(VmState* s, int table, RegistryRef ref);
int vm_new_metatable(VmState* s, const char* type_name);
void vm_get_named_metatable(VmState* s, const char* type_name);
void* vm_check_udata(VmState* s, int index, const char* type_name);
int vm_get_metafield(VmState* s, int index, const char* field);
int vm_call_meta(VmState* s, int index, const char* field);
int vm_find_string(const char* text, const char* const* list);

// ---- String builder ------------------------------------------------------------
void vm_buffer_init(VmState* s, VmBuffer* b);
char* vm_buffer_prepare(VmBuffer* b);
void vm_buffer_add_bytes(VmBuffer* b, const char* bytes, size_t length);
void vm_buffer_add_string(VmBuffer* b, const char* text);
void vm_buffer_add_value(VmBuffer* b);
void vm_buffer_push_result(VmBuffer* b);
// Marks n bytes written into the area returned by vm_buffer_prepare.
void vm_buffer_add_size(VmBuffer* b, size_t n);
