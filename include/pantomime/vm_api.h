/* The machine interface handed to plug-ins: one table of 78 function
 * pointers in a fixed slot order. Plug-ins built against this header call
 * slot numbers, so the order, the argument order and the meaning of each slot
 * never change. Plain C: plug-ins may be written in C. */
#ifndef PANTOMIME_VM_API_H
#define PANTOMIME_VM_API_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The script machine's thread state; opaque to plug-ins. */
struct VmState;

/* A native function: returns a CommandResult (0..999 results left on the
 * stack top, -1/-2 jump requests, anything else an error code). */
typedef int (*VmApiNativeFunction)(struct VmState *state);

/* Type codes as vm_type returns them. */
#define VMAPI_TNONE (-1)
#define VMAPI_TNIL 0
#define VMAPI_TBOOLEAN 1
#define VMAPI_TLIGHTUSERDATA 2
#define VMAPI_TNUMBER 3
#define VMAPI_TSTRING 4
#define VMAPI_TTABLE 5
#define VMAPI_TFUNCTION 6
#define VMAPI_TUSERDATA 7
#define VMAPI_TTHREAD 8

/* Pseudo indices. */
#define VMAPI_REGISTRY_INDEX (-10000)
#define VMAPI_GLOBALS_INDEX (-10001)
#define VMAPI_UPVALUE_INDEX(i) (VMAPI_GLOBALS_INDEX - (i))

/* A reference to a value kept in a table (usually the registry); -1 for nil. */
typedef int RegistryRef;
#define VMAPI_NOREF (-2)  /* no reference at all, never handed out */
#define VMAPI_REFNIL (-1)

/* An object identifier: a numbered object has handle NULL; an automatic id
 * has id 0 and the object record's address as handle (a light userdata). */
typedef struct ObjectRef {
  int32_t id;
  void *handle;
} ObjectRef;

/* An int argument together with whether it was nil. */
typedef struct IntOrNil {
  int32_t value;
  int64_t was_nil;
} IntOrNil;

/* The string builder of native code, placed by the caller. */
#define VM_BUFFER_SIZE 1024
typedef struct VmBuffer {
  char *next;            /* next free byte of area */
  int32_t pieces;        /* pieces kept on the stack */
  struct VmState *state;
  char area[VM_BUFFER_SIZE];
} VmBuffer;

#define VM_API_SLOT_COUNT 78

/* Errors. A slot that raises does not return: the error unwinds through the
 * calling plug-in's frames, up to the innermost protected call (vm_pcall, or
 * the player's own call of the command), as a C++ exception of the machine's
 * private type. Plug-in code must therefore be built to let an exception pass
 * through it: C code compiled with -fexceptions (or as C++), no frame between
 * the call of a slot and the command's return that swallows it (catch (...)
 * without a rethrow) or that cannot be unwound (noexcept). Resources the
 * plug-in holds across a raising slot belong in RAII objects or in values the
 * machine owns (userdata, registry references), so that nothing leaks.
 *
 * Slots that may raise, with what:
 *   - misuse while the interface checks are on (an index outside the frame,
 *     too many values pushed, a raw operation on a value that is no table):
 *     ERR_STACK from every slot that takes an index or pushes a value;
 *   - out of memory (ERR_MEM): every slot that creates an object or makes a
 *     table grow: 15 vm_to_string and 16 vm_strlen (a number becomes a
 *     string), 22, 23, 25, 29, 31-33, 37, 41, 54, 55, 57, 58, 60-65, 72 (also
 *     ERR_TABLEOVERFLOW for a hash size exponent above 24); each may run a
 *     collector step, and a __gc metamethod it calls may raise;
 *   - the machine's value operations and their metamethods, which raise
 *     what they raise: 11 vm_equal, 13 vm_less_than (values that do not
 *     order), 26 vm_get_table and 31 vm_set_table (values that cannot be
 *     indexed), 37 vm_concat;
 *   - 32 vm_raw_set: ERR_TABLEINDEX for a NaN key; 36 vm_next: ERR_INVNEXTKEY
 *     for a key that is not in the table;
 *   - 44 api_vm_error always raises its code;
 *   - the argument readers 45-53, 56, 59, 68 and 69 raise the typed argument
 *     errors (ERR_NUMEXPECTED, ERR_STREXPECTED, ERR_TABEXPECTED,
 *     ERR_FUNCEXPECTED, ...) with the argument's index;
 *   - 74 vm_call raises whatever the called function raises; 35 vm_pcall
 *     never raises and returns the code instead;
 *   - 77 vm_set_gc_threshold collects at once, which may run __gc
 *     metamethods.
 * The other slots (0-10, 12, 14, 17-21, 24, 27, 28, 30, 34, 38-40, 42, 43, 66,
 * 67, 70, 71, 73, 75, 76) raise nothing but the interface checks' ERR_STACK. */

typedef struct VmApiTable {
  /*  0 */ int (*vm_get_top)(struct VmState *s);
  /*  1 */ void (*vm_set_top)(struct VmState *s, int index);
  /*  2 */ void (*vm_push_value)(struct VmState *s, int index);
  /*  3 */ void (*vm_remove)(struct VmState *s, int index);
  /*  4 */ void (*vm_insert)(struct VmState *s, int index);
  /*  5 */ void (*vm_replace)(struct VmState *s, int index);
  /*  6 */ int (*vm_is_native_function)(struct VmState *s, int index);
  /*  7 */ int (*vm_is_number)(struct VmState *s, int index);
  /*  8 */ int (*vm_is_string)(struct VmState *s, int index);
  /*  9 */ int (*vm_is_userdata)(struct VmState *s, int index);
  /* 10 */ int (*vm_type)(struct VmState *s, int index);
  /* 11 */ int (*vm_equal)(struct VmState *s, int index1, int index2);
  /* 12 */ int (*vm_raw_equal)(struct VmState *s, int index1, int index2);
  /* 13 */ int (*vm_less_than)(struct VmState *s, int index1, int index2, int textmode);
  /* 14 */ double (*vm_to_number)(struct VmState *s, int index);
  /* 15 */ const char *(*vm_to_string)(struct VmState *s, int index);
  /* 16 */ size_t (*vm_strlen)(struct VmState *s, int index);
  /* 17 */ VmApiNativeFunction (*vm_to_native_function)(struct VmState *s, int index);
  /* 18 */ void *(*vm_to_userdata)(struct VmState *s, int index);
  /* 19 */ const void *(*vm_to_pointer)(struct VmState *s, int index);
  /* 20 */ void (*vm_push_nil)(struct VmState *s);
  /* 21 */ void (*vm_push_number)(struct VmState *s, double n);
  /* 22 */ void (*vm_push_lstring)(struct VmState *s, const char *bytes, size_t length);
  /* 23 */ void (*vm_push_string)(struct VmState *s, const char *text);
  /* 24 */ void (*vm_push_light_userdata)(struct VmState *s, void *p);
  /* 25 */ void (*vm_push_native_closure)(struct VmState *s, VmApiNativeFunction fn, int n);
  /* 26 */ void (*vm_get_table)(struct VmState *s, int index);
  /* 27 */ void (*vm_raw_get)(struct VmState *s, int index);
  /* 28 */ void (*vm_raw_get_index)(struct VmState *s, int index, int n);
  /* 29 */ void (*vm_new_table)(struct VmState *s);
  /* 30 */ void (*vm_get_fenv)(struct VmState *s, int index);
  /* 31 */ void (*vm_set_table)(struct VmState *s, int index);
  /* 32 */ void (*vm_raw_set)(struct VmState *s, int index);
  /* 33 */ void (*vm_raw_set_index)(struct VmState *s, int index, int n);
  /* 34 */ int (*vm_set_fenv)(struct VmState *s, int index);
  /* 35 */ int (*vm_pcall)(struct VmState *s, int nargs, int nresults, int errfunc);
  /* 36 */ int (*vm_next)(struct VmState *s, int index);
  /* 37 */ void (*vm_concat)(struct VmState *s, int n);
  /* 38 */ int (*vm_push_upvalues)(struct VmState *s);
  /* 39 */ const char *(*vm_get_upvalue)(struct VmState *s, int funcindex, int n);
  /* 40 */ const char *(*vm_set_upvalue)(struct VmState *s, int funcindex, int n);
  /* 41 */ void *(*vm_new_userdata)(struct VmState *s, size_t size);
  /* 42 */ int (*vm_set_metatable)(struct VmState *s, int index);
  /* 43 */ int (*vm_get_metatable)(struct VmState *s, int index);
  /* 44 */ void (*api_vm_error)(struct VmState *s, int code);
  /* 45 */ const char *(*arg_check_string)(struct VmState *s, int index, size_t *length);
  /* 46 */ const char *(*arg_opt_string)(struct VmState *s, int index, const char *def, size_t *length);
  /* 47 */ double (*arg_check_number)(struct VmState *s, int index);
  /* 48 */ double (*arg_opt_number)(struct VmState *s, int index, double def);
  /* 49 */ int (*arg_check_int)(struct VmState *s, int index);
  /* 50 */ int (*arg_opt_int)(struct VmState *s, int index, int def);
  /* 51 */ void (*arg_check_table)(struct VmState *s, int index);
  /* 52 */ void (*arg_check_function)(struct VmState *s, int index);
  /* 53 */ int (*arg_check_type)(struct VmState *s, int index, int type);
  /* 54 */ RegistryRef (*vm_ref)(struct VmState *s, int table);
  /* 55 */ void (*vm_unref)(struct VmState *s, int table, RegistryRef ref);
  /* 56 */ void (*api_arg_object_id)(struct VmState *s, int index, ObjectRef *out);
  /* 57 */ int (*vm_new_metatable)(struct VmState *s, const char *type_name);
  /* 58 */ void (*vm_get_named_metatable)(struct VmState *s, const char *type_name);
  /* 59 */ void *(*vm_check_udata)(struct VmState *s, int index, const char *type_name);
  /* 60 */ void (*vm_buffer_init)(struct VmState *s, VmBuffer *b);
  /* 61 */ char *(*vm_buffer_prepare)(VmBuffer *b);
  /* 62 */ void (*vm_buffer_add_bytes)(VmBuffer *b, const char *bytes, size_t length);
  /* 63 */ void (*vm_buffer_add_string)(VmBuffer *b, const char *text);
  /* 64 */ void (*vm_buffer_add_value)(VmBuffer *b);
  /* 65 */ void (*vm_buffer_push_result)(VmBuffer *b);
  /* 66 */ int (*vm_find_string)(const char *text, const char *const *list);
  /* 67 */ int (*vm_check_stack)(struct VmState *s, int n);
  /* 68 */ const char *(*api_arg_file_name)(struct VmState *s, int index);
  /* 69 */ void (*api_arg_int_or_nil)(struct VmState *s, int index, IntOrNil *out);
  /* 70 */ void (*vm_push_boolean)(struct VmState *s, int b);
  /* 71 */ int (*vm_to_boolean)(struct VmState *s, int index);
  /* 72 */ void (*vm_create_table)(struct VmState *s, int narray, int hash_exponent);
  /* 73 */ const char *(*vm_type_name)(struct VmState *s, int type);
  /* 74 */ int (*vm_call)(struct VmState *s, int nargs, int nresults);
  /* 75 */ int (*vm_get_gc_threshold)(struct VmState *s);
  /* 76 */ int (*vm_get_gc_count)(struct VmState *s);
  /* 77 */ void (*vm_set_gc_threshold)(struct VmState *s, int kilobytes);
} VmApiTable;

#ifdef __cplusplus
}
#endif

#endif /* PANTOMIME_VM_API_H */
