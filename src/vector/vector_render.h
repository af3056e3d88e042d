// Path rendering: a path's stream measured and rasterised by a vector
// engine into coverage, painted from the draw style, and drawn into the
// current output, added as a path layer on a display with layers
// (path_layers.h), or handed back to a caller that keeps the pixels; the
// shapes of the draw library drawn as paths while ForcePathUse is on; the
// box and point transforms the layers share.
#pragma once

#include <cstdint>

#include "base/error_codes.h"
#include "core/objects/object_registry.h"
#include "display/records.h"
#include "vector/vector_path.h"

struct VmState;
struct VectorEngine;
struct TransformRecord;
struct ObjectAttributes;
struct VecShapeRequest;

// What drawing works on: a path's stream with the style in force.
struct PathRenderJob {
  uint8_t* stream;  // NULL: an empty path
  int32_t used;     // offset of the terminator
  int32_t capacity;
  PathStyle style;  // the dash array borrowed unless the job is a copy
  FillStyle fill;
  uint32_t colour;  // ARGB: the top byte the shape's transparency
  const VectorEngine* engine;
  // The engine whose vector fonts the stream's text records hold.
  const VectorEngine* font_engine;
  ObjectRef ref;  // the path drawn, shown by its layer; empty for a temporary one
};
// A job owning its own stream and dash array (layers and brushes keep one);
// false without memory (nothing kept then).
bool vec_job_copy(const PathRenderJob& source, PathRenderJob* copy);
void vec_job_free(PathRenderJob* job);

// What a caller that keeps the pixels gets back instead of a drawing.
struct PathPicture {
  BitmapHandle* bitmap;
  BitmapHandle* alpha;
  int32_t x, y;  // of the picture relative to the position
  int32_t width, height;
  int32_t position_x, position_y;        // the position, special positions resolved
  int32_t object_width, object_height;   // the filled path's box, which the anchor counts in
  // The pixel the matrix turns the path about, relative to the position.
  int32_t anchor_x, anchor_y;
};

enum : uint32_t {
  VRENDER_PICTURE = 1,   // hand the picture back (out), draw nothing
  VRENDER_RESOLVED = 2,  // x, y are plain coordinates: no special positions
};

// Renders the job at x, y. transform and attrs: the drawing options read
// already (NULL: read them from options_index, 0 for none).
ErrorCode vec_path_render(VmState* vm, PathRenderJob* job, int x, int y, const TransformRecord* transform,
                          const ObjectAttributes* attrs, uint32_t flags, PathPicture* out, int options_index);
// The job of the path with the current styles, rendered at x, y.
ErrorCode vec_path_draw_at(VmState* vm, ObjectRef ref, int x, int y, uint32_t colour, int options_index);
// The draw library's shape drawn through a temporary path (freed whatever
// the result).
ErrorCode vec_draw_shape(VmState* vm, const VecShapeRequest& shape);

// The bounding box (left, top, width, height) of a width x height box at x,
// y turned by the matrix {xx, yx, xy, yy} about its anchor point (anchor
// fractions of its size).
struct VecBox {
  double left, top, width, height;
};
VecBox vec_transform_box(double x, double y, double width, double height, double anchor_x, double anchor_y,
                         const double matrix[4]);
// Points (pairs x, y) mapped about the anchor point of a size; their bounds
// in *bounds; with shift the points are moved so the bounds start at 0, 0.
void vec_transform_points(const double matrix[4], double anchor_x, double anchor_y, double size_x, double size_y,
                          double* points, int count, bool shift, VecBox* bounds);
