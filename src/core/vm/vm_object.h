// The machine's records: values, collectable objects, strings, tables,
// prototypes, closures, upvalue cells, userdata, call frames, the thread and
// the global state. Internal to src/core/vm.
//
// Shared by the two halves of the machine: the data side (values, strings,
// tables, collector, value operations, stack interface) and the execution
// side (interpreter, calls, protected calls, chunk load and dump). Either
// side may add a field it needs; keep every record plain.
//
// Rules both sides rely on:
// - Every block comes from vm_alloc, which counts it for the collector.
// - The collector runs only in gc_check. It may move the slot array and the
//   frame array (shrinking), so re-read s->base / s->ci after any gc_check,
//   any call and any operation that can run a metamethod. When gc_check runs
//   from the interpreter, s->top must lie above every live register.
// - Slot pointers must not be held across calls: save them as offsets
//   (vm_save_stack / vm_restore_stack).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/error_codes.h"
#include "core/vm/vm.h"

struct VmString;
struct VmTable;
struct VmProto;
struct VmClosure;
struct VmUpvalue;
struct VmUserdata;
struct VmGlobal;

// ---- Limits ------------------------------------------------------------------
constexpr int VM_MAX_STACK_REGISTERS = 250;    // registers of one function
constexpr int VM_BASIC_STACK = 40;             // usable slots at start
constexpr int VM_EXTRA_STACK = 5;              // spare slots above stack_last
constexpr int VM_MIN_NATIVE_STACK = 20;        // free slots of a native call
constexpr int VM_MAX_NATIVE_STACK = 2048;      // vm_check_stack limit
constexpr int VM_BASIC_FRAMES = 8;
constexpr int VM_MAX_FRAMES = 4096;
constexpr int VM_MAX_NATIVE_CALLS = 200;       // raised at this depth
constexpr int VM_MAX_NATIVE_CALLS_HARD = 225;  // thrown above this depth
constexpr int VM_MIN_STRTAB = 32;
constexpr int VM_MIN_BUFFER = 32;
constexpr int VM_MAX_BITS = 24;                // largest hash exponent, array key 2^24
constexpr int VM_GOSUB_MAX = 4096;
constexpr int VM_MAX_TAG_LOOP = 100;           // __index / __newindex chain

// ---- Collectable object header ------------------------------------------------
// Mark bits.
constexpr uint8_t VM_MARK = 1 << 0;            // reached in this cycle
constexpr uint8_t VM_UD_NOT_FINALISED = 1 << 1;  // userdata: __gc not yet run
constexpr uint8_t VM_WEAK_KEYS = 1 << 1;       // tables, during a cycle
constexpr uint8_t VM_WEAK_VALUES = 1 << 2;     // tables, during a cycle
constexpr uint8_t VM_FIXED = 1 << 4;           // never collected

struct VmGcObject {
  VmGcObject* gc_next;  // next in its collector list (or string bucket, open upvalues)
  uint8_t kind;         // VM_TSTRING .. VM_TUPVALUE
  uint8_t marked;
};

// Interned, immutable string; the bytes follow the record, NUL-terminated.
struct VmString : VmGcObject {
  uint8_t reserved;  // always 0
  uint32_t hash;
  size_t len;
};
inline char* vmstr_data(VmString* s) { return reinterpret_cast<char*>(s + 1); }
inline const char* vmstr_data(const VmString* s) { return reinterpret_cast<const char*>(s + 1); }

struct VmNode {
  VmValue key;
  VmValue val;
  VmNode* next;  // next node of the same chain
};

struct VmTable : VmGcObject {
  uint8_t absent;      // bit e: event e (0..4) known missing in this metatable
  uint8_t lsize;       // the hash part has 2^lsize nodes
  uint32_t node_mask;  // 2^lsize - 1, kept with lsize (it fits the padding)
  VmTable* metatable;  // a new table gets the default metatable
  VmValue* array;
  VmNode* node;        // the shared empty node when there is no hash part
  VmNode* firstfree;
  VmGcObject* gray_next;
  int32_t array_size;
};
inline int vmtab_node_count(const VmTable* t) { return 1 << t->lsize; }

struct VmLocalVar {
  VmString* name;
  int32_t start_pc;  // first instruction of the scope
  int32_t end_pc;    // first instruction past the scope
};

// A compiled function. Each array is a vm_alloc block of exactly
// size_x * sizeof(element): set size_x right after allocating it, so that a
// failed load frees exactly what was built.
struct VmProto : VmGcObject {
  VmValue* k;            // constants: nil, number or string
  uint32_t* code;
  VmProto** p;           // nested prototypes
  int32_t* lineinfo;     // one source line per instruction, or none
  VmLocalVar* locvars;
  VmString** upvalue_names;
  VmString* source;
  int32_t size_k;
  int32_t size_code;
  int32_t size_p;
  int32_t size_lineinfo;
  int32_t size_locvars;
  int32_t size_upvalue_names;
  int32_t line_defined;  // 0 for the main function
  VmGcObject* gray_next;
  uint8_t nups;
  uint8_t num_params;
  uint8_t is_vararg;
  uint8_t max_stack;     // register count, at most 250
};

// Common part of script and native closures (kind VM_TFUNCTION).
struct VmClosure : VmGcObject {
  uint8_t is_native;
  uint8_t nupvalues;
  VmGcObject* gray_next;
};

// Upvalue cells follow the record.
struct VmScriptClosure : VmClosure {
  VmProto* proto;
  VmValue env;  // the globals table this function reads and writes
};
inline VmUpvalue** vmcl_upvals(VmScriptClosure* c) { return reinterpret_cast<VmUpvalue**>(c + 1); }

// Upvalue values follow the record.
struct VmNativeClosure : VmClosure {
  VmNativeFunction fn;
};
inline VmValue* vmcl_native_upvals(VmNativeClosure* c) { return reinterpret_cast<VmValue*>(c + 1); }

inline size_t vmcl_script_size(int n) { return sizeof(VmScriptClosure) + sizeof(VmUpvalue*) * static_cast<size_t>(n); }
inline size_t vmcl_native_size(int n) { return sizeof(VmNativeClosure) + sizeof(VmValue) * static_cast<size_t>(n); }

// An upvalue cell: v points at a stack slot while open, at value once closed.
// Open cells are chained through gc_next in the thread's list, highest slot
// first, and carry VM_MARK so the collector leaves them.
struct VmUpvalue : VmGcObject {
  VmValue* v;
  VmValue value;
};

// Full userdata: the caller's block follows the record.
struct VmUserdata : VmGcObject {
  VmTable* metatable;
  size_t len;
};
inline void* vmud_block(VmUserdata* u) { return reinterpret_cast<void*>(u + 1); }

// ---- Call frames ------------------------------------------------------------------
constexpr uint8_t VM_CI_NATIVE = 1;    // a native call
constexpr uint8_t VM_CI_HASFRAME = 2;  // running with an interpreter frame
constexpr uint8_t VM_CI_CALLING = 4;   // calling another function
constexpr uint8_t VM_CI_SAVEDPC = 8;   // saved_pc is valid

struct VmCallFrame {
  VmValue* base;  // first register; the function sits just below
  VmValue* top;   // highest slot the call may use
  uint8_t state;
  const uint32_t** pc_ref;    // the interpreter's current-instruction variable
  const uint32_t* saved_pc;
  int32_t tailcalls;          // frames lost by tail calls
  int32_t exec_start;         // free for the call machinery
};

// The innermost protected call; vm_throw stores the code and throws VmThrow.
struct VmProtectRecord {
  VmProtectRecord* previous;
  ErrorCode status;
};
// The private exception of a raised error, caught only at protected calls.
struct VmThrow {
  ErrorCode code;
};

// One return position of the gosub stack and the frame it belongs to.
struct VmGosubEntry {
  const uint32_t* pc;
  int32_t frame;     // index of the frame in the frame array
  int32_t reserved;
};

// ---- Thread and global state ------------------------------------------------------
struct VmState : VmGcObject {  // kind VM_TTHREAD
  VmValue* top;         // first free slot
  VmValue* base;        // of the current function
  VmGlobal* g;
  VmCallFrame* ci;      // current frame
  VmValue* stack_last;  // last usable slot (VM_EXTRA_STACK spare above)
  VmValue* stack;
  int32_t stack_size;
  VmCallFrame* end_ci;  // the last frame of the array
  VmCallFrame* base_ci;
  uint16_t size_ci;
  uint16_t n_ccalls;    // native call depth
  uint8_t hook_mask;    // 1 call, 2 return, 4 line, 8 count
  uint8_t allow_hook;
  uint8_t hook_init;
  uint8_t hook_on_request;  // the line hook runs only after vm_hook_request()
  uint8_t hook_trap;    // the line/count bits the interpreter traces for now
  int32_t base_hook_count;
  int32_t hook_count;
  VmHook hook;
  VmValue globals;      // table
  VmGcObject* open_upval;
  VmGcObject* gray_next;
  VmProtectRecord* error_jmp;
  ptrdiff_t errfunc;    // saved and restored by protected calls, never called
  VmValue api_dummy;    // stands in for a bad index once the checks are off
};

struct VmStringTable {
  VmGcObject** hash;
  uint32_t nuse;
  int32_t size;  // a power of two
};

constexpr int VM_EVENT_COUNT = 23;

struct VmGlobal {
  VmStringTable strt;
  VmGcObject* rootgc;     // every collectable but strings, userdata and open cells
  VmGcObject* rootudata;
  VmGcObject* tmudata;    // userdata waiting for their finaliser
  char* buffer;           // scratch: concatenation, chunk loader, VmBuffer merges
  size_t buffer_size;
  size_t gc_threshold;
  size_t gc_bytes;        // bytes in use
  VmNativeFunction panic;
  VmValue registry;
  VmValue default_meta;   // empty, its own metatable, counts as none
  VmState* main_thread;
  VmNode dummy_node;      // the hash part of every table without one
  VmString* event_names[VM_EVENT_COUNT];
  int api_checks;         // interface checks; off for good after the first throw
  VmGcObject* gray;       // collector work lists
  VmGcObject* weak;
  VmGosubEntry* gosub;    // VM_GOSUB_MAX entries, allocated on first use
  int32_t gosub_top;
};

// Small blocks (up to VM_POOL_LIMIT bytes, in size classes of VM_POOL_GRAIN)
// are cut from chunks of VM_POOL_CHUNK bytes, one allocation per chunk, and
// a freed one waits on the list of its class for the next request of that
// class: malloc and free cost far more than a list push and pop, and the
// machine makes and frees blocks of a few sizes all the time (tables, nodes,
// strings, closures). A chunk counts its live blocks; the chunks left with
// none go back after a collection (once they hold more than VM_POOL_KEEP),
// every chunk at close. What the lists
// and the uncut rest of a chunk hold is not counted in the bytes in use:
// as far as the collector is concerned it has been given back.
constexpr size_t VM_POOL_GRAIN = 16;
constexpr size_t VM_POOL_LIMIT = 256;  // larger blocks go straight to the allocator
constexpr int VM_POOL_CLASSES = static_cast<int>(VM_POOL_LIMIT / VM_POOL_GRAIN);
constexpr size_t VM_POOL_CHUNK = size_t{64} << 10;  // also the chunks' alignment
constexpr size_t VM_POOL_KEEP = size_t{8} << 20;    // empty chunks kept at most
struct VmPoolChunk {
  VmPoolChunk* next;
  size_t live;  // blocks handed out and not freed
};
struct VmAllocPool {
  void* free[VM_POOL_CLASSES];
  char* cut;          // the uncut rest of the newest chunk
  char* cut_end;
  VmPoolChunk* chunks;
};

// The block vm_open allocates: the main thread and the global state, counted
// in the bytes in use, and the allocator's pool, which is not.
struct VmStateAndGlobal {
  VmState state;
  VmGlobal global;
};
struct VmStateBlock {
  VmStateAndGlobal counted;
  VmAllocPool pool;
};
inline VmAllocPool* vm_pool(VmState* s) {
  return &reinterpret_cast<VmStateBlock*>(s->g->main_thread)->pool;
}
// Gives back the chunks without a live block (after a collection).
void vm_pool_trim(VmAllocPool* pool);
// Gives back every chunk (at close, once nothing is used any more).
void vm_pool_release(VmAllocPool* pool);

// ---- Value access ---------------------------------------------------------------
inline int val_type(const VmValue* o) { return o->tt; }
inline bool val_is_nil(const VmValue* o) { return o->tt == VM_TNIL; }
inline bool val_is_number(const VmValue* o) { return o->tt == VM_TNUMBER; }
inline bool val_is_string(const VmValue* o) { return o->tt == VM_TSTRING; }
inline bool val_is_table(const VmValue* o) { return o->tt == VM_TTABLE; }
inline bool val_is_function(const VmValue* o) { return o->tt == VM_TFUNCTION; }
inline bool val_is_collectable(const VmValue* o) { return o->tt >= VM_TSTRING; }

inline double val_num(const VmValue* o) { return o->v.n; }
inline int val_bool(const VmValue* o) { return o->v.b; }
inline void* val_ptr(const VmValue* o) { return o->v.p; }
inline VmGcObject* val_gc(const VmValue* o) { return o->v.gc; }
inline VmString* val_str(const VmValue* o) { return static_cast<VmString*>(o->v.gc); }
inline VmTable* val_table(const VmValue* o) { return static_cast<VmTable*>(o->v.gc); }
inline VmClosure* val_closure(const VmValue* o) { return static_cast<VmClosure*>(o->v.gc); }
inline VmUserdata* val_udata(const VmValue* o) { return static_cast<VmUserdata*>(o->v.gc); }
inline VmState* val_thread(const VmValue* o) { return static_cast<VmState*>(o->v.gc); }
inline bool val_is_native(const VmValue* o) {
  return o->tt == VM_TFUNCTION && val_closure(o)->is_native;
}

inline void val_set_nil(VmValue* o) { o->tt = VM_TNIL; o->v.p = nullptr; }
inline void val_set_number(VmValue* o, double n) { o->tt = VM_TNUMBER; o->v.n = n; }
inline void val_set_bool(VmValue* o, int b) { o->tt = VM_TBOOLEAN; o->v.p = nullptr; o->v.b = b != 0; }
inline void val_set_light(VmValue* o, void* p) { o->tt = VM_TLIGHTUSERDATA; o->v.p = p; }
inline void val_set_gc(VmValue* o, int tt, VmGcObject* gc) { o->tt = tt; o->v.gc = gc; }
inline void val_set_string(VmValue* o, VmString* s) { val_set_gc(o, VM_TSTRING, s); }
inline void val_set_table(VmValue* o, VmTable* t) { val_set_gc(o, VM_TTABLE, t); }
inline void val_set_closure(VmValue* o, VmClosure* c) { val_set_gc(o, VM_TFUNCTION, c); }
inline void val_set_udata(VmValue* o, VmUserdata* u) { val_set_gc(o, VM_TUSERDATA, u); }
inline void val_set_thread(VmValue* o, VmState* t) { val_set_gc(o, VM_TTHREAD, t); }
inline void val_copy(VmValue* dst, const VmValue* src) { *dst = *src; }

// The shared nil that missing keys and bad indices read as. Never written.
extern const VmValue vm_nil_value;

// The node of a string key, or NULL: the interpreter's field reads and
// writes go straight to their slow path from the end of the chain.
inline const VmNode* vmtab_str_node(const VmTable* t, const VmString* key) {
  // The main position always exists (an empty hash part is the dummy node).
  const VmNode* n = &t->node[key->hash & t->node_mask];
  do {
    if (n->key.tt == VM_TSTRING && n->key.v.gc == key) return n;
    n = n->next;
  } while (n);
  return nullptr;
}
// The raw string-key read of vmtab_get_str, inline for the interpreter's
// global reads.
inline const VmValue* vmtab_find_str(const VmTable* t, const VmString* key) {
  const VmNode* n = vmtab_str_node(t, key);
  return n ? &n->val : &vm_nil_value;
}
// The array slot of a number key 1 .. array size with an integer value in
// *slot, or false (every other key lives in the hash part).
inline bool vmtab_array_slot(const VmTable* t, double d, VmValue** slot) {
#if defined(__SSE2__)
  // The truncating conversion gives INT64_MIN for NaN and out-of-range
  // numbers, so one unsigned comparison checks 1 .. array size.
  const int64_t k = _mm_cvttsd_si64(_mm_set_sd(d));
  if (static_cast<uint64_t>(k) - 1u >= static_cast<uint64_t>(t->array_size)) return false;
#else
  if (!(d >= 1.0 && d <= static_cast<double>(t->array_size))) return false;
  const int k = static_cast<int>(d);
#endif
  if (static_cast<double>(k) != d) return false;
  *slot = &t->array[k - 1];
  return true;
}

// Stack positions that survive a reallocation.
inline ptrdiff_t vm_save_stack(VmState* s, const VmValue* p) {
  return reinterpret_cast<const char*>(p) - reinterpret_cast<const char*>(s->stack);
}
inline VmValue* vm_restore_stack(VmState* s, ptrdiff_t n) {
  return reinterpret_cast<VmValue*>(reinterpret_cast<char*>(s->stack) + n);
}
inline bool vm_in_stack(VmState* s, const VmValue* p) {
  return p >= s->stack && p < s->stack + s->stack_size;
}

// ---- Allocator and collector (vm_gc.cpp) -----------------------------------------
// new_size 0 frees; otherwise reallocates (contents kept up to the smaller
// size). The bytes in use follow; a failure throws ERR_MEM.
void* vm_alloc(VmState* s, void* block, size_t old_size, size_t new_size);
template <class T>
inline T* vm_new_array(VmState* s, size_t n) {
  if (n > SIZE_MAX / sizeof(T)) vm_raise_error(s, ERR_MEM);
  return static_cast<T*>(vm_alloc(s, nullptr, 0, n * sizeof(T)));
}
template <class T>
inline void vm_free_array(VmState* s, T* block, size_t n) {
  vm_alloc(s, block, n * sizeof(T), 0);
}
// Links a new collectable object at the head of the all-objects list.
void gc_link(VmState* s, VmGcObject* o, int kind);
// Collects when the bytes in use reach the threshold.
void gc_check(VmState* s);
// A full collection now.
void gc_collect(VmState* s);
// At close: frees every object, fixed ones included.
void gc_free_all(VmState* s);
// Separates the userdata to finalise (all: at close) and runs the finalisers.
size_t gc_separate_udata(VmState* s, bool all);
void gc_call_finalisers(VmState* s);

// ---- Strings (vm_string.cpp) --------------------------------------------------------
VmString* vmstr_new(VmState* s, const char* bytes, size_t len);
inline VmString* vmstr_new_cstr(VmState* s, const char* text) { return vmstr_new(s, text, std::strlen(text)); }
uint32_t vmstr_hash(const char* bytes, size_t len);
void vmstr_resize(VmState* s, int new_size);
// Scratch buffer of at least n bytes (VmGlobal::buffer); its contents are not
// kept when it has to grow.
char* vm_scratch(VmState* s, size_t n);
void vm_scratch_release(VmState* s);

// ---- Tables (vm_table.cpp) -----------------------------------------------------------
// hash_exponent above 24 (or an array above 2^24) raises ERR_TABLEOVERFLOW.
VmTable* vmtab_new(VmState* s, int narray, int hash_exponent);
void vmtab_free(VmState* s, VmTable* t);
// Reads give the value slot or &vm_nil_value; nothing is allocated.
const VmValue* vmtab_get(VmTable* t, const VmValue* key);
const VmValue* vmtab_get_int(VmTable* t, int k);
const VmValue* vmtab_get_str(VmTable* t, VmString* key);
// The slot to write for key (inserted when missing; nil means 0; NaN raises
// ERR_TABLEINDEX). Write only through these, or into a slot that vmtab_get
// gave with a non-nil value.
VmValue* vmtab_set(VmState* s, VmTable* t, const VmValue* key);
// vmtab_set for a key that a read just gave as &vm_nil_value (not in the
// table): inserts it without looking it up again.
VmValue* vmtab_set_absent(VmState* s, VmTable* t, const VmValue* key);
VmValue* vmtab_set_int(VmState* s, VmTable* t, int k);
VmValue* vmtab_set_str(VmState* s, VmTable* t, VmString* key);
// Traversal: key nil starts; 1 with the next key and value, 0 at the end; a
// key not in the table raises ERR_INVNEXTKEY. key and value may alias slots.
int vmtab_next(VmState* s, VmTable* t, VmValue* key, VmValue* value);
void vmtab_resize(VmState* s, VmTable* t, int narray, int hash_exponent);
// The integer value of a number when it is one (no undefined conversion).
inline bool vm_num_to_int(double d, int* out) {
  if (!(d >= -2147483648.0 && d <= 2147483647.0)) return false;
  int k = static_cast<int>(d);
  if (static_cast<double>(k) != d) return false;
  *out = k;
  return true;
}

// ---- Functions and upvalues (vm_state.cpp) ------------------------------------------
VmProto* vm_proto_new(VmState* s);
void vm_proto_free(VmState* s, VmProto* p);
VmScriptClosure* vm_closure_new_script(VmState* s, int nups, const VmValue* env);
VmNativeClosure* vm_closure_new_native(VmState* s, VmNativeFunction fn, int nups);
void vm_closure_free(VmState* s, VmClosure* c);
// The open cell of a stack slot, created at its ordered place when missing.
VmUpvalue* vm_upval_find(VmState* s, VmValue* level);
// Closes every open cell at or above level.
void vm_upval_close(VmState* s, VmValue* level);
VmUserdata* vm_udata_new(VmState* s, size_t size);

// ---- Slots and frames (vm_state.cpp) -------------------------------------------------
// Grows the slot array so that n more slots fit above the top.
void vm_grow_stack(VmState* s, int n);
inline void vm_check_slots(VmState* s, int n) {
  if (s->stack_last - s->top <= n) vm_grow_stack(s, n);
}
void vm_realloc_stack(VmState* s, int new_size);
// The next frame (the current one becomes the caller), growing the array.
VmCallFrame* vm_next_frame(VmState* s);
void vm_realloc_frames(VmState* s, int new_size);
// Interface indices to slots: NULL for an upvalue index beyond the count and
// for a bad index once the interface checks are off; ERR_STACK while on.
VmValue* vm_index_address(VmState* s, int index);
VmValue* vm_pseudo_index_address(VmState* s, int index);
// Raises ERR_STACK while the interface checks are on.
void vm_api_fail(VmState* s);

// ---- Value operations and events (vm_value.cpp, vm_meta.cpp, vm_number.cpp) ------
enum VmEvent : int {
  VM_EV_INDEX = 0,
  VM_EV_NEWINDEX,
  VM_EV_GC,
  VM_EV_MODE,
  VM_EV_EQ,
  VM_EV_ADD,
  VM_EV_SUB,
  VM_EV_MUL,
  VM_EV_DIV,
  VM_EV_DIVINT,
  VM_EV_MOD,
  VM_EV_LSH,
  VM_EV_RSH,
  VM_EV_OR,
  VM_EV_AND,
  VM_EV_XOR,
  VM_EV_POW,
  VM_EV_UNM,
  VM_EV_NOT,
  VM_EV_LT,
  VM_EV_LE,
  VM_EV_CONCAT,
  VM_EV_CALL,
};
extern const char* const vm_event_names[VM_EVENT_COUNT];

// The metatable of a table or userdata; NULL for none or the default one.
VmTable* meta_of(VmState* s, const VmValue* o);
// The event of a metatable, NULL when missing (absence cached for 0..4).
const VmValue* meta_event(VmState* s, VmTable* mt, int event);
// The event of a value's metatable, NULL when missing.
const VmValue* meta_event_of(VmState* s, const VmValue* o, int event);
// Calls f(a, b) for one result stored into *result (result may be a slot).
void meta_call_result(VmState* s, VmValue* result, const VmValue* f, const VmValue* a, const VmValue* b);

// nil, false, 0 and "" are false.
inline bool value_is_false(const VmValue* o) {
  switch (o->tt) {
    case VM_TNIL: return true;
    case VM_TBOOLEAN: return o->v.b == 0;
    case VM_TNUMBER: return o->v.n == 0;
    case VM_TSTRING: return val_str(o)->len == 0;
    default: return false;
  }
}
// Primitive equality: same type and same value or object.
bool value_raw_equal(const VmValue* a, const VmValue* b);

// Text to number: "$ff", "0x10", decimal with blanks around; false when none.
bool vm_str_to_number(const char* text, size_t len, double* out);
// "%.14g" without the locale; returns the length written (buf >= 32 bytes).
int vm_number_to_text(double n, char* buf);
// A number is itself, nil 0, a string its number; NULL when there is none.
const VmValue* value_to_number(const VmValue* o, VmValue* scratch);
// In place: a number becomes its text, nil ""; 1 when the slot is a string.
int value_to_string(VmState* s, VmValue* slot);

// Reading t[key] with __index. field_error: a chain that ends with no
// __index raises ERR_FIELDINIT (interpreter GET_TABLE) instead of giving nil.
void value_get(VmState* s, const VmValue* t, const VmValue* key, VmValue* result, bool field_error);
void value_set(VmState* s, const VmValue* t, const VmValue* key, const VmValue* val);
// Arithmetic with the nil/string rules and events 5..18 (unary: b = a).
void value_arith(VmState* s, VmValue* result, const VmValue* a, const VmValue* b, int event);
int value_equal(VmState* s, const VmValue* a, const VmValue* b);
int value_less(VmState* s, const VmValue* a, const VmValue* b);
int value_less_equal(VmState* s, const VmValue* a, const VmValue* b);
// `<` with strings compared in the current TextMode (vm_less_than flag 1).
int value_less_text(VmState* s, const VmValue* a, const VmValue* b);
// Concatenates base[last - count + 1 .. last] into base[last - count + 1].
void value_concat(VmState* s, int count, int last);

// Number fast paths shared with the interpreter.
inline int32_t vm_trunc32(double x) {
  if (!(x > -9223372036854775808.0 && x < 9223372036854775808.0)) return 0;
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(x))));
}
inline uint32_t vm_u32(double x) {
  if (!(x > -9223372036854775808.0 && x < 9223372036854775808.0)) return 0;
  return static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(x)));
}
// The arithmetic of event ev (VM_EV_ADD .. VM_EV_NOT) on two numbers; false
// for a division by zero (ERR_ZERODIVISION).
bool vm_arith_num(int ev, double a, double b, double* r);

// ---- Provided by the call machinery ------------------------------------------------
using VmProtectedFn = void (*)(VmState* s, void* user);
// Calls the function at func with the values above it up to the top; the
// results (nresults, VM_MULTRET all) start at func and the top follows them.
// Runs everything of a call from native code (depth, error-handler step).
// Returns the code a native callee returned (its results are then nils).
ErrorCode vm_do_call(VmState* s, VmValue* func, int nresults);
// Runs fn protected: on an error restores frame, depth, hooks and errfunc,
// closes upvalues and sets the top to old_top, and returns the code.
ErrorCode vm_do_pcall(VmState* s, VmProtectedFn fn, void* user, ptrdiff_t old_top, ptrdiff_t errfunc);
// Names the variable that held the value (register of the running function,
// else "??") followed by suffix as the message text, then raises code.
[[noreturn]] void vm_raise_name_error(VmState* s, const VmValue* slot, ErrorCode code, const char* suffix);
