// Calls, protected calls and error raising inside the machine, and the
// switches that the layers above plug in (the RaiseOnError handler, plug-in
// command hooks, the GetLastError command).
//
// Errors are ErrorCodes: vm_throw unwinds with the private VmThrow exception
// to the innermost protected call (vm_do_pcall, vm_pcall, vm_load), which
// returns the code. Nothing else catches it.
#pragma once

#include <cstddef>

#include "core/vm/vm_object.h"

// ---- Preparing and finishing a call -------------------------------------------
// What vm_precall found.
enum : int {
  VM_PRECALL_RESULTS = 0,  // a native callee ran; its results run from *first to the top
  VM_PRECALL_SCRIPT = 1,   // a script callee: its frame is current, ready for vm_execute
  VM_PRECALL_JUMP = 2,     // a jump request (-1 or -2 in *code); no results
  VM_PRECALL_ERROR = 3,    // an ErrorCode in *code that survived the error handler; no results
};

// Prepares the call of the value at func with the values above it up to the
// top as arguments. deliver_codes: the error-code call forms (a native
// callee's code becomes its first result). Native callees run here.
int vm_precall(VmState* s, VmValue* func, VmValue** first, ErrorCode* code, int deliver_codes);
// The rest of vm_precall once a native callee returned r, its frame still
// the current one.
int vm_native_result(VmState* s, int r, VmValue** first, ErrorCode* code, int deliver_codes);
// Pops the current frame and moves the results from first up to the top down
// to the function's slot, cut or padded with nil to wanted (VM_MULTRET: all);
// the top follows them. The caller makes sure that wanted slots fit.
void vm_poscall(VmState* s, int wanted, VmValue* first);

// ---- The gosub stack -----------------------------------------------------------
// Entries belong to the frame that pushed them and are dropped with it, so a
// gosub return never lands in another function.
// Pushes a return position of the current frame; ERR_INTERNAL when full.
void vm_gosub_push(VmState* s, const uint32_t* pc);
// Drops the entries of the frames from index `frame` upwards.
inline void vm_gosub_drop(VmState* s, int frame) {
  VmGlobal* g = s->g;
  while (g->gosub_top > 0 && g->gosub[g->gosub_top - 1].frame >= frame) g->gosub_top--;
}

// ---- The RaiseOnError handler ------------------------------------------------------
// Runs the installed handler for code in protected mode and returns its
// result (0 when it returned normally). Installed by the system library;
// NULL: no handler.
using VmErrorHandlerRun = ErrorCode (*)(VmState* s, ErrorCode code);
void vm_set_error_handler(VmErrorHandlerRun run);
// Plug-in switch (attribute 43) that keeps the handler from running.
extern int vm_error_handler_suppressed;
// True when a handler is installed, no error handler nor callback runs (the
// nesting counter is 0), the plug-in switch is 0, the guard is clear and
// exit-on-error is on.
bool err_handler_ready();
// The handler's result, with the guard set around the run.
ErrorCode err_handler_run(VmState* s, ErrorCode code);

// ---- Plug-in command hooks ----------------------------------------------------------
struct VmCommandHooks {
  // When a plug-in's CommandHook lists fn, runs it in fn's place, stores the
  // CommandResult in *result and returns 1; else returns 0.
  int (*run)(VmState* s, VmNativeFunction fn, int* result);
  // Offered every thrown code while a CommandHook runs; the unwinding goes on
  // whatever it answers.
  int (*error)(VmState* s, ErrorCode code);
};
void vm_set_command_hooks(const VmCommandHooks& hooks);
// Non-zero while a CommandHook runner is installed (the interpreter's own
// native calls then go through vm_precall).
extern int vm_command_hooks_on;

// The GetLastError command: calling it keeps the last-error code.
extern VmNativeFunction vm_get_last_error_command;

// ---- Protected runs --------------------------------------------------------------------
// Runs fn with a protect record only (no frame restoring); the code or 0.
ErrorCode vm_run_protected(VmState* s, VmProtectedFn fn, void* user);

// The line of the instruction a script frame runs (0 without a line table),
// -1 for a native frame.
int vm_frame_line(const VmCallFrame* ci);
