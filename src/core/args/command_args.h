// The command-argument interface: the count and version check every command
// begins with, object identifiers, UTF-8-aware strings, constant references
// (#NAME), result-table writers and the option-table getters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/auxlib/auxlib.h"

// ---- Count and version ------------------------------------------------------
// min = max = 0: no argument allowed; max 0 with min > 0, or max < 0: no upper
// limit. major 0 skips the version test. Returns s.
VmState* arg_check_count(VmState* s, int min, int max, int major, int minor);

// ---- Arguments --------------------------------------------------------------
void arg_check_object_ref(ObjectRef* out, VmState* s, int index);
void api_arg_object_id(VmState* s, int index, ObjectRef* out);
void arg_int_or_nil(IntOrNil* out, VmState* s, int index);
void api_arg_int_or_nil(VmState* s, int index, IntOrNil* out);

// A string argument; in UTF-8 mode (mode 1) *length becomes its number of
// characters and invalid UTF-8 raises ERR_INVALIDUTF8ARG; *byte_length gets
// the byte length in both modes. Either out-pointer may be NULL.
const char* arg_check_string_chars(VmState* s, int index, size_t* length, int mode,
                                   size_t* byte_length);
// Pushes count characters of text from character start (bytes unless mode
// is 1); both are clamped to the text.
void push_substring_chars(VmState* s, const char* text, int start, int count, int mode);

// Resolves "#NAME" at the start of text to its constant.
ErrorCode constant_parse_ref(VmState* s, const char* text, int* used, const char** str,
                             double* num);

// The string argument, replaced by the applet's linked file of that name
// when the applet links it. font: look the name up among the linked fonts;
// *found_font (may be NULL) tells whether a font entry matched. The result
// may live in the file layer's buffer until the next lookup.
const char* arg_check_file_name(VmState* s, int index, int font, int* found_font);
const char* api_arg_file_name(VmState* s, int index);

// ---- Result tables (the table is on the stack top; __newindex honoured) ----
void table_set_int(VmState* s, const char* name, int value);
void table_set_uint(VmState* s, const char* name, uint32_t value);
void table_set_double(VmState* s, const char* name, double value);
void table_set_string(VmState* s, const char* name, const char* value);
void table_set_object_ref(VmState* s, const char* name, ObjectRef ref);
int push_object_ref(VmState* s, ObjectRef ref);

// ---- Option tables ----------------------------------------------------------
// Each getter pushes the field name and reads table[field] with the index as
// given, so a negative index counts from the new top (the table on the top
// before the call is -2). Returns 1 with the value stored and
// *present set when the field holds a non-nil value, 0 otherwise (nothing
// stored). present may be NULL.
int opt_get_int(VmState* s, int table, const char* field, int* out, int* present);
int opt_get_color(VmState* s, int table, const char* field, uint32_t* out, int* present);
int opt_get_double(VmState* s, int table, const char* field, double* out, int* present);
int opt_get_string(VmState* s, int table, const char* field, char* buffer, size_t size,
                   int* present);
// The same, the text whole: for names (files, loaders, cache entries), which
// cut would name something else.
int opt_get_string(VmState* s, int table, const char* field, std::string* out, int* present);
int opt_get_object_ref(VmState* s, int table, const char* field, ObjectRef* out, int* present);
int opt_get_number_or_percent(VmState* s, int table, const char* field, double base,
                              int allow_over_100, double* out, int* is_percent, int* present);
int opt_get_int_or_percent(VmState* s, int table, const char* field, int allow_over_100,
                           int* out, int* present);
// *copy is allocated with mem_alloc (the caller frees it); 0 with *copy NULL
// when allocation fails. With linked set the linked-file name replaces the
// string and *found_font tells whether a font entry matched.
int opt_get_string_dup(VmState* s, int table, const char* field, int linked, int* found_font,
                       char** copy, size_t* length, int* present);
int opt_get_layer_id(VmState* s, int table, const char* field, int* out, int* present);
int opt_get_matrix(VmState* s, int table, const char* field, double out[4], int* present);

// Finds a layer by name in the current background picture: its 1-based
// index, or 0 when none has that name. Installed by the layer system.
using LayerNameLookup = int (*)(VmState* s, const char* name);
void set_layer_name_lookup(LayerNameLookup lookup);

// ---- Number or percent ------------------------------------------------------
// Argument index: nil or a number gives the number; a string gives its
// leading decimal number, and with a '%' behind it base * p / 100 (base not
// 0) or p / 100 with *is_fraction set. Raises ERR_PERCENTFORMAT or ERR_STRORNUM.
double arg_number_or_percent(VmState* s, int index, double base, int allow_over_100,
                             int* is_fraction);

// The parse shared by the percent readers: 0 when text holds no number;
// else the number in *value and whether a '%' follows it in *percent.
int parse_number_percent(const char* text, double* value, int* percent);
