// The "text" script library: its 31 commands in their fixed order, its
// constants, its two object lists (text objects and fonts), and its life:
// open at start-up, the defaults taken when the applet's objects are
// prepared, and the close at shutdown.
#pragma once

#include "base/error_codes.h"

struct VmState;
struct CommandTable;

extern const CommandTable kTextCommands[];

ErrorCode text_library_open(VmState* vm);
// The style's font becomes the built-in font (which starts the font
// engines; their failure is returned) and both default encodings follow
// TextMode.
ErrorCode text_init_defaults(VmState* vm);
// Frees the text objects, the FONT objects, the font cache with its handles
// and the font path list, and closes the font engines.
void text_close(VmState* vm);
