// The debug interface of the machine: which function runs where (stack
// levels and their information records), the hook that runs at call, return,
// line and count events, and the trace of native calls.
//
// For the call machinery and the interpreter (the three entry points at the
// end): the interpreter calls vm_hook_trace_exec after fetching an
// instruction (with *ci->pc_ref already advanced past it) when s->hook_trap
// (the line and count bits of the mask, or for a hook set on request the line
// bit once it was requested) has VM_MASK_LINE or VM_MASK_COUNT set and then either --s->hook_count
// reached 0 or VM_MASK_LINE is set (with the line mask alone, once tracing
// has started and the function has a full line table, the interpreter makes
// the same line comparison itself and calls vm_hook_call(s, VM_HOOK_LINE,
// line) at a new line); vm_precall calls vm_hook_call(s,
// VM_HOOK_CALL, -1) for a new frame when VM_MASK_CALL is set, and
// vm_trace_native_call(s) for a native callee once its frame is the current
// one, when vm_trace_native_calls is non-zero.
#pragma once

#include <cstdint>

#include "core/vm/vm.h"

struct VmProto;

// Hook events and mask bits.
enum : int {
  VM_HOOK_CALL = 0,
  VM_HOOK_RETURN = 1,
  VM_HOOK_LINE = 2,
  VM_HOOK_COUNT = 3,
  VM_HOOK_TAILRETURN = 4,
};
enum : int {
  VM_MASK_CALL = 1,
  VM_MASK_RETURN = 2,
  VM_MASK_LINE = 4,
  VM_MASK_COUNT = 8,
  // With VM_MASK_LINE alone and count 0: the hook is needed only at the first
  // new line after vm_hook_request(); until then the interpreter traces no
  // lines at all. vm_get_hook_mask() does not report this bit.
  VM_MASK_ON_REQUEST = 16,
};

constexpr int VM_SHORT_SOURCE = 60;

struct VmDebugInfo {
  int32_t event;            // VM_HOOK_*
  const char* name;         // NULL when unknown
  const char* namewhat;     // "global", "local", "method", "field" or ""
  const char* what;         // "Pantomime", "main", "C" or "tail"
  const char* source;
  int32_t current_line;     // -1 when unknown
  int32_t nups;
  int32_t line_defined;     // -1 for native functions
  char short_src[VM_SHORT_SOURCE];
  int32_t frame;            // internal: the frame described, 0 for a lost tail call
};

// ---- For native code -------------------------------------------------------------
// A NULL hook or mask 0 removes the hook. Always 1.
int vm_set_hook(VmState* s, VmHook hook, int mask, int count);
VmHook vm_get_hook(VmState* s);
// Any thread, no lock: a hook set with VM_MASK_ON_REQUEST runs at the next
// new line (a loop on one line: at its next jump back). The machine-wide bit
// stays set until vm_hook_request_done(); the hook clears it before it looks
// at what was asked of it, so that a request made meanwhile is kept.
void vm_hook_request();
void vm_hook_request_done();
int vm_hook_requested();
int vm_get_hook_mask(VmState* s);
int vm_get_hook_count(VmState* s);
// 1 when level exists (0 = the running function).
int vm_get_stack(VmState* s, int level, VmDebugInfo* ar);
// Options "S", "l", "u", "n", "f"; a leading '>' describes the function on
// the top (popped). 0 when an option letter is unknown.
int vm_get_info(VmState* s, const char* what, VmDebugInfo* ar);
// The n-th (from 1) local variable active at instruction pc, or NULL.
const char* vm_get_local_name(const VmProto* p, int n, int pc);
// For a script frame (ar from vm_get_stack) whose current instruction is a
// call: the kind of name ("global", "local", "method", "field") under which
// it calls, with the name in *name; NULL otherwise. Names a command whose
// frame is already gone, as when it returned an error code.
const char* vm_get_call_site_name(VmState* s, const VmDebugInfo* ar, const char** name);
// The short source of a source name (VM_SHORT_SOURCE bytes).
void vm_short_source(char* out, const char* source);

// ---- For the call machinery and the interpreter ---------------------------------
// Runs the hook for event when one is set and hooks are allowed; after it the
// stop flag throws ERR_USERABORT and an error the hook set is thrown.
void vm_hook_call(VmState* s, int event, int line);
// Line and count tracing before an instruction (see the head of this file).
void vm_hook_trace_exec(VmState* s);
// The request bit: kept in the stop flag's word (core/error/error.h), which
// the interpreter reads before each instruction.
constexpr int VM_HOOK_REQUEST_BIT = 2;
// An on-request hook was asked for: tracing starts as the first trace after
// vm_set_hook does (every frame's saved position made current), with the
// running frame's saved position set to saved. Returns the bits to trace.
int vm_hook_arm(VmState* s, const uint32_t* saved);
// Non-zero while DEBUGOUTPUT is on and NODEBUG off.
extern int vm_trace_native_calls;
// Prints "Now calling name()" with the arguments of the native frame that is
// current (nothing while the stop flag is set). The arguments are converted
// in copies: the callee sees them unchanged.
void vm_trace_native_call(VmState* s);
