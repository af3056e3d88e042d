// The "draw" script library: shapes, lines, pixels and Cls drawn into the
// current output with the draw style (draw_style.h), its command and
// constant tables, and its open and shutdown functions.
#pragma once

#include <cstdint>

#include "base/error_codes.h"

struct VmState;
struct ShapePoint;
struct CommandTable;
struct ConstantTable;

extern const CommandTable kDrawCommands[];
extern const ConstantTable kDrawConstants[];

// Sets the draw style to its defaults and registers the library.
ErrorCode draw_library_open(VmState* vm);
// Frees the library's point buffers.
void draw_shutdown(VmState* vm);

// ForcePathUse of the vector library: while set (and a path drawer is
// installed), Box, Circle, Ellipse, Arc and Polygon draw a temporary vector
// path instead, without their own size and angle checks.
void draw_set_force_path_use(int on);
int draw_force_path_use();

// A shape for the vector library's path drawer (vec_draw_shape): what the
// command read, the options argument left for the drawer to read.
struct VecShapeRequest {
  int32_t kind;  // OBJ_BOX, OBJ_CIRCLE, OBJ_ELLIPSE, OBJ_ARC or OBJ_POLYGON
  int32_t x, y;
  uint32_t colour;
  int32_t options_index;  // 0 without an options table
  int32_t width, height;  // boxes and polygons
  int32_t radius_x, radius_y;
  int32_t angle_start, angle_end;
  int32_t clockwise;
  const int32_t* corners;      // boxes: 4 percentages
  const ShapePoint* vertices;  // polygons, moved to the origin, closing point included
  int32_t vertex_count;
};
using VecShapeDrawer = ErrorCode (*)(VmState* vm, const VecShapeRequest& shape);
// Installed by the vector library (NULL removes it).
void draw_set_vec_shape_drawer(VecShapeDrawer drawer);
// The drawer while ForcePathUse is set, else NULL.
VecShapeDrawer draw_forced_path_drawer();
