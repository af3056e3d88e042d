// Process-wide switches read and set through numbered tags, with handlers
// that libraries register for tags of their own.
#pragma once

#include <cstdint>

#include "base/error_codes.h"

struct VmState;

enum : int {
  RTTAG_QUIET = 1,
  RTTAG_PRELOADING = 5,
  RTTAG_ERROR_HANDLER_NESTING = 10,
  RTTAG_EXIT_ON_ERROR = 11,
  RTTAG_POSITIONS_VALID = 22,
};

// Handlers return non-zero when they took the tag.
using RuntimeSetHandler = int (*)(VmState* vm, int tag, int value);
using RuntimeGetHandler = int (*)(VmState* vm, int tag, int32_t* out);

// Pairs (int tag, int value) ended by tag 0; returns the number of tags taken.
int runtime_set_attrs(VmState* vm, int tag, ...);
// Pairs (int tag, int32_t* out) ended by tag 0; returns the number answered.
// An unanswered tag leaves its out-value unchanged.
int runtime_get_attrs(VmState* vm, int tag, ...);

// One tag at a time: the same rules as the lists.
int runtime_set_attr(VmState* vm, int tag, int value);
int runtime_get_attr(VmState* vm, int tag, int32_t* out);

ErrorCode runtime_set_handler_add(RuntimeSetHandler handler);
ErrorCode runtime_get_handler_add(RuntimeGetHandler handler);
void runtime_handlers_free();

// Calls the function under the nargs top values in protected mode (vm_pcall
// with no message handler) one handler-nesting level deeper, as every
// script callback of a command runs, and leaves that level again.
ErrorCode callback_pcall(VmState* vm, int nargs, int nresults);

// Direct reads of the core switches.
int runtime_quiet();
int runtime_preloading();
int runtime_error_handler_nesting();
int runtime_exit_on_error();
int runtime_positions_valid();

// The plug-in initialisation phase: set by the plug-in host around each
// plug-in's initialisation; adapters may be installed only while it is on.
int plugin_init_phase();
void set_plugin_init_phase(int on);

// Back to the start values (exit on error on, everything else off).
void runtime_tags_reset();

// Installs the error module's hooks that read these switches, the source map
// of the running applet and the debug interface's position capture.
void runtime_install_error_hooks();
