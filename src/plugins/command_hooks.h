// Command hooks: a plug-in stands in for single native functions. When the
// machine is about to call a function that an enabled CommandHook lists,
// the hook's run callback is called instead and its result is the
// command's; errors raised while it runs go first to its error callback.
#pragma once

#include "base/error_codes.h"
#include "pantomime/vm_api.h"

struct VmState;
struct CommandHook;

extern "C" {
using CommandHookRunFn = int (*)(CommandHook* hook, VmState* vm, VmApiNativeFunction fn, void* user);
using CommandHookErrorFn = void (*)(CommandHook* hook, VmState* vm, int code, void* user);
}

// The first two arguments are unused. NULL without memory.
CommandHook* command_hook_add(void* reserved1, void* reserved2, CommandHookRunFn run, CommandHookErrorFn error,
                              void* user);
// Unlinks and frees the hook with its function list; inside its own run it
// goes when the run returns.
void command_hook_free(CommandHook* hook);
// 1 (also when fn is listed already), 0 without memory.
int command_hook_add_function(CommandHook* hook, VmApiNativeFunction fn);
void command_hook_set_error_callback(CommandHook* hook, CommandHookErrorFn error);
CommandHookErrorFn command_hook_error_callback(CommandHook* hook);
void command_hook_set_disabled(CommandHook* hook, int disabled);

// The machine's side: 1 when a hook ran in fn's place (its result in
// *result); 1 when the running hook's error callback took the error.
int command_hook_dispatch(VmState* vm, VmApiNativeFunction fn, int* result);
int command_hook_pass_error(VmState* vm, ErrorCode code);

// Installs both into the machine (start-up).
void command_hooks_install();
// Every hook goes (shutdown).
void command_hooks_free();
