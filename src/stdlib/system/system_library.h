// The "system" script library: errors and the error handler, values and
// tables, sorting, debug output, timers and dates, preferences, requesters,
// clipboard, registry, system and program information, plug-ins, object
// data, catalogs and the legacy switches.
#pragma once

#include "base/error_codes.h"

struct VmState;
struct CommandTable;
struct ConstantTable;

extern const CommandTable kSystemCommands[];
extern const ConstantTable kSystemConstants[];

// Called with the globals table on the top: the commands, the library name,
// the constants, the timer list and the error-handler runner.
ErrorCode system_library_open(VmState* s);
// Library close: every timer, the open catalog, the RaiseOnError handler.
void system_free_all(VmState* s);

// Runs the RaiseOnError handler for a failed command in protected mode:
// 0 when it returned normally, else the error raised inside it.
ErrorCode invoke_error_handler(VmState* s, ErrorCode code);

// The LegacyControl switches the drawing and music code read.
int legacy_line_based_shapes();
int legacy_single_music();
