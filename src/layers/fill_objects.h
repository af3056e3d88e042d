// The bodies that make a picture from a fill: a gradient, or a brush tiled
// over the area. The brush library makes brushes with them, the background
// picture library pictures that keep their fill (and are made again from it
// at every new size).
#pragma once

#include "base/error_codes.h"

struct VmState;

// Argument positions of the gradient commands.
struct GradientArgs {
  int id, width, height, type, start, end, angle;
};

// With brush set the result is a brush; without, a background picture whose
// size arguments default to the size of the picture drawing goes into.
// Returns the command result.
int create_gradient_object(VmState* s, int brush, const GradientArgs& args);
int create_textured_object(VmState* s, int brush);
