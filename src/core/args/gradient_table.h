// The keys a gradient is written into a script table with: the fill of a
// declared object handed to its creating command, and GetFillStyle's
// answer. Each key carries a prefix ("" or "gradient").
#pragma once

struct VmState;

struct GradientStopValue {
  double colour, position;
};
struct GradientTableValues {
  double style, start_color, end_color, angle;
  double center_x, center_y, balance, border;
  const GradientStopValue* stops;
  int stop_count;
};

// Into the table on the stack top: style, startcolor, endcolor, angle,
// centerx, centery, balance, border and, with stops, colors {colour,
// position, ...} from index 0.
void table_set_gradient(VmState* s, const char* prefix, const GradientTableValues& gradient);
