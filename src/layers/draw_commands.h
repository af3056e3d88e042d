// The draw library's drawing commands: the shapes (Box, Circle, Ellipse,
// Arc, Polygon) read their arguments into the record builders of
// shape_raster.h, Line goes to the line renderer, and Plot, ReadPixel and
// Cls work on single pixels and the whole output. Also the argument
// readers the vector library shares: polygon vertices and the trailing
// angle of a shape.
#pragma once

#include <cstdint>

#include "base/error_codes.h"
#include "layers/shape_record.h"

struct VmState;
struct TransformRecord;

int cmd_box(VmState* s);
int cmd_circle(VmState* s);
int cmd_ellipse(VmState* s);
int cmd_arc(VmState* s);
int cmd_polygon(VmState* s);
int cmd_line(VmState* s);
int cmd_plot(VmState* s);
int cmd_read_pixel(VmState* s);
int cmd_cls(VmState* s);

// The vertices {x0, y0, x1, y1, ...} of the table at index, from key 0:
// count points, or with count 0 every pair up to the first nil x (the
// 1000th point is ERR_INTERNAL). A missing or non-numeric coordinate is
// ERR_NUMTABLEARG naming "polygon". The first point closes the outline
// when the last differs from it. The points are moved so that the smallest
// x and y read are 0; *width x *height is the box of the rounded
// coordinates and (*min_x, *min_y) its corner. A box past 32 bits or the
// bitmap ceiling is ERR_BITMAP. *points (SHAPE_MAX_VERTICES of room,
// mem_alloc'd; ERR_MEM) is the caller's to free on success.
ErrorCode read_polygon_vertices(VmState* s, int index, int count, int* out_count, ShapePoint** points, int* width,
                                int* height, int* min_x, int* min_y);

// A colour argument 0xTTRRGGBB (the top byte a transparency), 0 when absent.
uint32_t draw_colour_arg(VmState* s, int index);

// When the argument at index is the last one and not a table, it is the
// shape's rotation in degrees (modulo 360), turned into the transform's
// matrix for a shape of width x height at scale 1.
void arc_angle_arg(VmState* s, int index, int width, int height, TransformRecord* transform);
