// The readers of gradient arguments and options that the brush, background
// picture, draw and display libraries share.
#pragma once

#include "base/error_codes.h"
#include "pixel/effects/gradient_fill.h"

struct VmState;

// The keys of a gradient table (the plain ones, or the option table's
// "gradient..." ones).
struct GradientKeys {
  const char* centre_x;
  const char* centre_y;
  const char* balance;
  const char* border;
  const char* colours;
};
extern const GradientKeys kGradientTableKeys;
extern const GradientKeys kGradientOptionKeys;

// The gradient type is already stored. Resets to the defaults keeping the
// type; type 0 becomes LINEAR at 0 degrees and 1 LINEAR at 90; LINEAR and
// CONICAL read their angle from the optional argument at index; an argument
// behind it must be a table of the plain keys.
ErrorCode read_gradient_args(VmState* s, int index, GradientSpec* gradient);
// RADIAL and CONICAL read the four fractions (0..1); every type reads the
// colour stops {colour, position, ...} from 0 when the colours field is
// there: 2 to 64 of them. *colours_given tells whether there were stops.
ErrorCode read_gradient_table(VmState* s, int index, GradientSpec* gradient, const GradientKeys& keys,
                              int* colours_given);
// The "gradient..." fields of an option table, after a reset to the
// defaults when asked (stops and angle kept with keep).
ErrorCode read_gradient_options(VmState* s, int index, GradientSpec* gradient, int keep, int reset);
// The gradient into the table on the stack top under the keys of
// table_set_gradient with prefix: style, colours, angle, the four fractions
// and the stops.
void table_set_gradient_spec(VmState* s, const char* prefix, const GradientSpec& gradient);
