// The "draw" script library: shapes, lines, pixels and Cls drawn into the
// current output with the draw style (draw_style.h), its command and
// constant tables, and its open and shutdown functions.
#pragma once

#include "base/error_codes.h"

struct VmState;
struct CommandTable;
struct ConstantTable;

extern const CommandTable kDrawCommands[];
extern const ConstantTable kDrawConstants[];

// Sets the draw style to its defaults and registers the library.
ErrorCode draw_library_open(VmState* vm);
// Frees the library's point buffers.
void draw_shutdown(VmState* vm);

// ForcePathUse of the vector library: while set, the shape commands draw
// a temporary vector path instead.
void draw_set_force_path_use(int on);
int draw_force_path_use();
