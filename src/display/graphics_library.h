// The "graphics" script library: the display-independent side of drawing.
// It opens before the other drawing libraries and makes the pseudo display,
// the drawing target of code that runs before any display exists.
#pragma once

#include "base/error_codes.h"

struct VmState;
struct DisplayRecord;
struct CommandTable;
struct ConstantTable;

extern const CommandTable kGraphicsCommands[];
extern const ConstantTable kGraphicsConstants[];

ErrorCode graphics_library_open(VmState* vm);
// Shutdown: the pixel engine's buffers and caches, the pseudo display.
void graphics_free_all(VmState* vm);

// The pseudo display (OutputDevice BRUSH, never a window, not listed);
// NULL outside the library's life.
DisplayRecord* graphics_pseudo_display();
// The frame rate the frame waits keep to (SetFPSLimit; 60 at start).
int graphics_fps_limit();
void graphics_set_fps_limit(int limit);
