// The "event" script library: its open and close functions, the global
// handler slots and the state every part of the event system shares.
#pragma once

#include "base/error_codes.h"
#include "core/events/event_display.h"

struct VmState;
struct CommandTable;
struct ConstantTable;

ErrorCode event_library_open(VmState* s);
void event_close(VmState* s);

extern const CommandTable kEventCommands[];
extern const ConstantTable kEventConstants[];

HandlerSlot* event_global_slots();  // GLOBAL_HANDLER_COUNT entries
// The machine the library was opened on (plug-in posts without a VmState).
VmState* event_main_vm();
// Calendar time when the library opened: the base of every "timestamp".
double event_time_base();
// Releases both references of a slot and empties it.
void handler_slot_clear(VmState* s, HandlerSlot* slot);
// Pushes table[name] of the table at index, the key compared without regard
// to case (handler keys may be written in any letter case).
void push_field_nocase(VmState* s, int table, const char* name);
// 1 when the slot has a function.
inline int handler_slot_set(const HandlerSlot& h) { return h.function >= 0; }
