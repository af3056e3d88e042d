// Shapes and lines as layers. With layers on, every Box, Circle, Ellipse,
// Arc, Polygon and Line becomes a layer of its kind that keeps its geometry
// and a copy of the draw style in its state's tail (ShapeLayerState), so a
// later style change leaves it alone. The shape's border, shadow, thick
// outline and colour transparency become the layer's own effects, drawn by
// the layer system; a transform is left to the layer system too, which
// draws the shape again through the kinds' render rows below (at each
// transform, at a display's layer scale, and in place of the layer when
// its style changes).
#pragma once

#include <cstdint>

#include "base/error_codes.h"
#include "layers/layer_record.h"
#include "layers/object_effects.h"
#include "layers/shape_record.h"

struct VmState;
struct TransformRecord;
struct ObjectAttributes;

// Registers the render rows of BOX, CIRCLE, ELLIPSE, POLYGON, ARC and LINE
// with the layer code (library open).
void shape_layers_install();

// The render row of the six shape kinds (LayerKindOps::render): the shape
// drawn again from the request's state through its record builder, or a
// line through draw_line: into the layer's current state (the state pass,
// at the current state's position; the display pass at the display's
// scale), or as a new layer in place of this one keeping its name, style,
// clip region, buttons and object data (LAYER_RENDER_REPLACE).
ErrorCode shape_layer_render(VmState* s, pmLayer* layer, const LayerRenderRequest& request);

// A new layer of a shape: the tail (geometry, style copy, colour; its head
// holds the placement x, y, width, height) copied into a new state, a
// polygon's count vertices into an array of their own, and the picture's
// planes (taken over, freed on every failure) handed to add_layer with the
// insert position (-1 front-most; with LAYER_REPLACE the layer replaced)
// and options. (x, y) is where the picture lies before the anchor. ERR_MEM
// and add_layer's errors (a transform the shape cannot be drawn at leaves
// no layer).
ErrorCode shape_add_layer(VmState* s, int kind, int x, int y, const TransformRecord* transform,
                          const ObjectAttributes* attributes, OwnedPlanes* picture, const ShapeLayerState& tail,
                          const ShapePoint* vertices, int vertex_count, int insert_position, int options,
                          pmLayer** out);

// The shape layer at position of the current picture that a re-render
// (SHAPE_RERENDER) draws into; NULL when there is none.
pmLayer* shape_layer_at(uint32_t position);

// Where a picture of width w drawn at draw_x for a shape of width size lies
// before the anchor: the layer's anchor then puts it where the same shape
// without layers is blitted (draw_x less the anchor's share of the shape's
// own size).
int shape_picture_origin(int draw_x, int size, int w, double anchor);
