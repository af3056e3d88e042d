// A brush through a 2x2 matrix or to a new size: a raster brush's triple
// is resampled, a vector brush's picture re-rendered.
#pragma once

#include "base/error_codes.h"
#include "core/objects/object_registry.h"

struct VmState;
struct BrushRecord;
struct OwnedPlanes;

// The brush rendered through the matrix {a, b, c, d} into new handles.
ErrorCode brush_render_matrix(const BrushRecord* b, const double m[4], int smooth, OwnedPlanes* out);
// RotateBrush and TransformBrush: the brush replaced by its rendering.
ErrorCode brush_transform_in_place(VmState* s, ObjectRef ref, const double m[4], int smooth);
// ScaleBrush's work once the size is known.
ErrorCode brush_scale_to(BrushRecord* b, int width, int height, int smooth);
