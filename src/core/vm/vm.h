// The script machine as native code sees it: an opaque thread state and the
// stack operations that work on the current frame. Every command of every
// library receives the VmState and reaches the machine only through these.
//
// Indices: 1 .. top count from the frame base; -1 .. -9999 from the top;
// VM_REGISTRY_INDEX the registry; VM_GLOBALS_INDEX the thread's globals
// table; vm_upvalue_index(i) upvalue i of the running native closure.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/error_codes.h"

struct VmState;
struct VmDebugInfo;

// The machine's 16-byte tagged value: a VmType code and an 8-byte payload.
struct VmGcObject;
struct VmValue {
  int32_t tt;
  union {
    double n;        // VM_TNUMBER
    int b;           // VM_TBOOLEAN (0 or 1)
    void* p;         // VM_TLIGHTUSERDATA
    VmGcObject* gc;  // every collectable type
  } v;
};
static_assert(sizeof(VmValue) == 16, "VmValue is the 16-byte tagged value");

// VmType codes (vm_type) and the internal kinds that never reach scripts.
enum : int {
  VM_TNONE = -1,
  VM_TNIL = 0,
  VM_TBOOLEAN = 1,
  VM_TLIGHTUSERDATA = 2,
  VM_TNUMBER = 3,
  VM_TSTRING = 4,
  VM_TTABLE = 5,
  VM_TFUNCTION = 6,
  VM_TUSERDATA = 7,
  VM_TTHREAD = 8,
  VM_TPROTO = 9,
  VM_TUPVALUE = 10,
};

// Pseudo indices.
constexpr int VM_REGISTRY_INDEX = -10000;
constexpr int VM_GLOBALS_INDEX = -10001;
constexpr int vm_upvalue_index(int i) { return VM_GLOBALS_INDEX - i; }

// vm_call / vm_pcall: keep every result.
constexpr int VM_MULTRET = -1;

// A native function returns a CommandResult: 0..999 results left on the top,
// -1/-2 jump requests, anything else an ErrorCode.
using VmNativeFunction = int (*)(VmState*);

// The debug hook: sets *error to 0 or an ErrorCode.
using VmHook = void (*)(VmState*, VmDebugInfo*, int* error);

// Chunk I/O of vm_dump_function and vm_load.
using ChunkWriter = int (*)(VmState*, const void* bytes, size_t count, void* user);
using ChunkReader = const char* (*)(VmState* always_null, void* user, size_t* size);

// ---- State ---------------------------------------------------------------------
// The new machine, or NULL when memory runs out.
VmState* vm_open();
// Runs the pending finalisers and frees the machine with every object.
void vm_close(VmState* s);
// 1, or 0 when the frame would hold more than 2048 values.
int vm_check_stack(VmState* s, int n);
// The panic function runs when an error is thrown with no protected call.
VmNativeFunction vm_set_panic(VmState* s, VmNativeFunction panic);

// ---- Stack ---------------------------------------------------------------------
int vm_get_top(VmState* s);
void vm_set_top(VmState* s, int index);
void vm_push_value(VmState* s, int index);
void vm_remove(VmState* s, int index);
void vm_insert(VmState* s, int index);
void vm_replace(VmState* s, int index);

// ---- Queries -------------------------------------------------------------------
int vm_is_native_function(VmState* s, int index);
int vm_is_number(VmState* s, int index);    // numbers, numeric strings and nil
int vm_is_string(VmState* s, int index);    // strings and numbers
int vm_is_userdata(VmState* s, int index);  // full or light
int vm_type(VmState* s, int index);         // VM_TNONE above the top
const char* vm_type_name(VmState* s, int type);
int vm_equal(VmState* s, int index1, int index2);
int vm_raw_equal(VmState* s, int index1, int index2);
// textmode 1 compares strings in the current TextMode, 0 bytewise.
int vm_less_than(VmState* s, int index1, int index2, int textmode);

double vm_to_number(VmState* s, int index);
// Numbers and nil are converted in place ("%.14g", nil gives "").
const char* vm_to_string(VmState* s, int index);
size_t vm_strlen(VmState* s, int index);
VmNativeFunction vm_to_native_function(VmState* s, int index);
void* vm_to_userdata(VmState* s, int index);
const void* vm_to_pointer(VmState* s, int index);
int vm_to_boolean(VmState* s, int index);

// ---- Pushing ---------------------------------------------------------------------
void vm_push_nil(VmState* s);
void vm_push_number(VmState* s, double n);
void vm_push_lstring(VmState* s, const char* bytes, size_t length);
void vm_push_string(VmState* s, const char* text);  // NULL pushes nil
void vm_push_light_userdata(VmState* s, void* p);
void vm_push_boolean(VmState* s, int b);
void vm_push_native_closure(VmState* s, VmNativeFunction fn, int n);

// ---- Tables ----------------------------------------------------------------------
void vm_get_table(VmState* s, int index);  // key on the top -> t[key] with __index
void vm_raw_get(VmState* s, int index);
void vm_raw_get_index(VmState* s, int index, int n);
void vm_set_table(VmState* s, int index);  // key, value on the top, with __newindex
void vm_raw_set(VmState* s, int index);
void vm_raw_set_index(VmState* s, int index, int n);
void vm_new_table(VmState* s);
void vm_create_table(VmState* s, int narray, int hash_exponent);
int vm_next(VmState* s, int index);
void vm_concat(VmState* s, int n);

// ---- Environments, upvalues, userdata, metatables ------------------------------
void vm_get_fenv(VmState* s, int index);
int vm_set_fenv(VmState* s, int index);
int vm_push_upvalues(VmState* s);
const char* vm_get_upvalue(VmState* s, int funcindex, int n);
const char* vm_set_upvalue(VmState* s, int funcindex, int n);
void* vm_new_userdata(VmState* s, size_t size);
int vm_set_metatable(VmState* s, int index);
int vm_get_metatable(VmState* s, int index);

// ---- Collector ------------------------------------------------------------------
int vm_get_gc_threshold(VmState* s);  // kilobytes
int vm_get_gc_count(VmState* s);      // kilobytes in use
void vm_set_gc_threshold(VmState* s, int kilobytes);

// ---- Calls and errors --------------------------------------------------------------
// Calls the function below the nargs top values; the results replace them.
// Returns the code a native callee returned (after the error-handler step).
ErrorCode vm_call(VmState* s, int nargs, int nresults);
// Protected call: 0, or the code of an error raised inside (the stack then
// keeps only what lay below the function). errfunc is kept, never called.
ErrorCode vm_pcall(VmState* s, int nargs, int nresults, int errfunc);
// Raises code with the script position recorded; never returns.
void api_vm_error(VmState* s, int code);

// ---- Implemented by the call machinery and the chunk loader ------------------
// Records the current line and the script position, then throws.
[[noreturn]] void vm_raise_error(VmState* s, ErrorCode code);
// Unwinds to the innermost protected call without recording a position.
[[noreturn]] void vm_throw(VmState* s, ErrorCode code);
// Loads a binary chunk and pushes its main function; returns 0 or the code.
ErrorCode vm_load(VmState* s, ChunkReader reader, void* user, const char* chunk_name);
// Writes the script function at index as a binary chunk.
ErrorCode vm_dump_function(VmState* s, int index, ChunkWriter writer, void* user);

// Shared with the event dispatcher's label events: the index of the
// instruction after the current call, counted from where the current
// interpreter run started, and the distance a jump request moves.
extern int VmCallSite;
extern int VmJumpDistance;
