// Vector paths as layers. With layers on, DrawPath (and a shape drawn
// through a path) becomes a VECTORPATH layer that keeps its own copy of the
// render job (stream, stroke style, draw style, colour, engine), so later
// edits of the path and of the styles leave it alone. The draw style's
// border, shadow, thick outline and colour transparency become the layer's
// own effects; its border is the path's edge pass in the border colour.
// Transforms and the display's layer scale draw the job again through the
// matrix instead of resampling pixels.
#pragma once

#include "base/error_codes.h"
#include "core/events/draw_attrs.h"
#include "layers/layer_record.h"
#include "vector/vector_render.h"

struct VmState;

// A VECTORPATH layer's state: the head, the job it is drawn from (owned),
// and how this state's picture was drawn (the transform, and where the
// picture lies relative to the layer's position), which the border follows.
struct PathLayerState {
  LayerState head;
  PathRenderJob job;
  TransformRecord rendered;
  int32_t picture_x, picture_y;
};

// Registers the VECTORPATH row of the layer kinds (library open).
void path_layers_install();

// The job (read already: transform and attrs, NULL for the defaults) as a
// new front-most layer of the current picture: drawn untransformed, the
// layer then turns it. The job is copied; the caller keeps its own.
ErrorCode vec_path_layer_add(VmState* vm, PathRenderJob* job, int x, int y, const TransformRecord& transform,
                             const ObjectAttributes* attrs);

// A layer state's picture drawn again (the render row's transform and
// display passes): the job of from under transform (the display's scale
// included), its corner in out->x, y in picture coordinates: about the
// point the path turns about, at from's position scaled by the display
// factors (1, 1 in the transform pass). The transform and the picture's
// offsets go into state, which the border follows.
ErrorCode vec_path_render_layer(VmState* vm, PathLayerState* from, PathLayerState* state,
                                const TransformRecord& transform, double scale_x, double scale_y, PathPicture* out);
