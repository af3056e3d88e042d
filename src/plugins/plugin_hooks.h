// Plug-in hooks: callbacks plug-ins register to be called at certain
// moments. Kind 1 runs in the event poll of long operations, kind 3 once
// after the applet switched its TextMode to ISO-8859-1, kind 4 when a
// display's "ondropfile" handler comes or goes under a display adapter.
// Kinds 0 and 2 are kept but never run by the player.
#pragma once

#include <cstdint>

#include "base/error_codes.h"

struct VmState;

extern "C" {
// The callback of each kind.
using PluginHookIdleFn = int (*)(void* user);                          // kind 0
using PluginHookPollFn = int (*)(VmState* vm, void* user);             // kind 1: an ErrorCode
using PluginHookValueFn = void (*)(int value, void* user);             // kind 2
using PluginHookTextModeFn = void (*)(int text_mode, void* user);      // kind 3
using PluginHookDropFn = void (*)(void* handle, int on, void* user);   // kind 4
}

enum : int { PLUGINHOOK_KINDS = 5 };

struct PluginHook;

// NULL for a kind outside 0-4 or without memory. A hook of the foreign code
// kind is kept but never called.
PluginHook* plugin_hook_add(int kind, void* callback, void* user, int foreign);
// The slot plug-ins call: foreign 0.
PluginHook* api_plugin_hook_add(int kind, void* callback, void* user);
// For a hook in the list; during a run the change counts from the next run.
void plugin_hook_set_disabled(PluginHook* hook, int disabled);
// Unlinks and frees a hook of the list (others are left alone); during a
// run it is freed when the run ends, so the walk never reads a freed node.
void plugin_hook_remove(PluginHook* hook);
// Runs the enabled hooks of one kind in order with the kind's arguments
// (pointer: the adapter handle of kind 4); a kind-0 or kind-1 hook may end
// the run early with its code. 0 otherwise.
ErrorCode plugin_hooks_run(VmState* vm, int kind, void* pointer, int value);
// Every hook goes (shutdown).
void plugin_hooks_free();
// The number of hooks in the list (tests).
int plugin_hook_count();
