// The "brush" script library: brushes, their files, drawing them and into
// them, their effects, geometry and pixel arrays.
#pragma once

#include "base/error_codes.h"

struct VmState;
struct CommandTable;
struct ConstantTable;

extern const CommandTable kBrushCommands[];
extern const ConstantTable kBrushConstants[];

ErrorCode brush_library_open(VmState* vm);
// GetAttribute's BRUSH row (the open function installs it).
void brush_attributes_install();
// Shutdown: ends a selection, frees every brush.
void brush_library_free(VmState* vm);
