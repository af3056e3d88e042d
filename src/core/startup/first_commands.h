// The first command every applet needs, registered by the placeholder
// string library until that library is complete.
#pragma once

struct VmState;

int cmd_to_string(VmState* vm);       // ToString
// The value End left (0 until then).
int end_value();
