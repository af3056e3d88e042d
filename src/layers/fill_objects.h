// The bodies that make a picture from a fill: a gradient, or a brush tiled
// over the area. The brush library makes brushes with them; the background
// picture library shares them for its own records.
#pragma once

#include "base/error_codes.h"

struct VmState;

// Argument positions of the gradient commands.
struct GradientArgs {
  int id, width, height, type, start, end, angle;
};

// With brush set the result is a brush; without, the background picture
// store makes it (not built yet: ERR_UNIMPLCMD). Returns the command result.
int create_gradient_object(VmState* s, int brush, const GradientArgs& args);
int create_textured_object(VmState* s, int brush);
