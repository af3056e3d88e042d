// The first commands every applet needs, registered by the placeholder
// system library until that library is complete.
#pragma once

struct VmState;

int cmd_debug_print(VmState* vm);     // DebugPrint, DebugStr, DebugVal
int cmd_debug_print_nr(VmState* vm);  // DebugPrintNR
int cmd_end(VmState* vm);             // End
int cmd_disable_line_hook(VmState* vm);  // DisableLineHook
int cmd_enable_line_hook(VmState* vm);   // EnableLineHook
// The value End left (0 until then).
int end_value();
