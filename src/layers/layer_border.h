// The border and the shadow of a layer: the border picture each state
// builds on first need (a shape's own outline grown by the border, a box
// outline for a turned plain bitmap, else the hardened outline of the
// object's mask or alpha plane, or its whole rectangle), the shadow's
// blurred alpha plane, and where both lie. The pictures are kept in the
// state until a style or transform change drops them (layer_render.h).
//
// Sizes are worked out in 64 bits: a border or shadow that would pass the
// bitmap ceiling is refused before anything is allocated.
#pragma once

#include <cstdint>

#include "base/error_codes.h"
#include "layers/layer_rect.h"
#include "layers/layer_record.h"

struct VmState;

// The border picture of the layer in state, of size pixels in colour
// (0xAARRGGBB, the top byte a transparency): by kind as the layer's kind
// table says (text edges below 8 pixels, vector paths), shapes and turned
// plain bitmaps through layer_border_render, else the generic border. The
// opacity 255 - top byte goes into its alpha plane; the shape filters run
// over it. The caller owns the picture. ERR_BITMAP, ERR_ALLOCALPHA,
// ERR_ALLOCMASK, ERR_MEM, ERR_WRONGUSAGE (a kind whose border entry is
// empty), the pixel finders' errors.
ErrorCode layer_build_border(VmState* s, const pmLayer* layer, LayerState* state, uint32_t colour, int size,
                             LayerBorderPicture* out);
// Builds the layer's border into the state when the border is on and the
// state has none yet; ERR_NONE when there is nothing to build.
ErrorCode layer_ensure_border(VmState* s, const pmLayer* layer, LayerState* state);
// The border's rectangle: the drawn picture grown by the border's reach.
LayerRect layer_border_rect(const LayerState* state);

// The border of a shape layer (BOX, CIRCLE, ELLIPSE, POLYGON, ARC) from its
// stored shape, or, for a bitmap or anim layer, an anti-aliased filled box
// of the base state's size: the shape's outline grown by size (an unfilled
// shape's outline drawn as wide as a border of twice the size is under the
// layer's transform) under the layer's transform, scaled with a
// display-scaled state. out->x, y: how far it reaches left of and above
// the shape's own picture as the renderer draws it (a box of a bitmap: of
// the box drawn anti-aliased, 2 pixels up and left of the turned bitmap).
// ERR_BITMAP, ERR_ALLOCALPHA, ERR_ALLOCMASK, ERR_MEM, with everything freed.
ErrorCode layer_border_render(VmState* s, const pmLayer* layer, const LayerState* state, uint32_t colour, int size,
                              LayerBorderPicture* out);

// The width of a border of size around a width x height picture once the
// matrix applies: the left edge of the inner box's bounds (the picture at
// (size, size)) minus that of the outer box's ((w + 2 size) x (h + 2 size)
// at the origin), both turned about their centre. INT32_MAX when the
// outer box passes 32 bits.
int border_size_transformed(const double matrix[4], int width, int height, int size);

// Where the shadow lies: the border's rectangle (the border built first)
// or the drawn one, grown by the blur radius on every side and moved by
// the shadow size (at the state's display factors) in its direction.
// Empty when it would leave the int range.
LayerRect layer_shadow_rect(VmState* s, const pmLayer* layer, LayerState* state);
// The shadow's alpha plane in the state, made when it has none: the
// border's planes (with a border) or the object's, blurred by the shadow's
// radius and sigma, at the level 255 - the colour's top byte (scaled down
// by a transition's fade). ERR_ALLOCALPHA; the pixel finders' errors.
ErrorCode layer_ensure_shadow(VmState* s, const pmLayer* layer, LayerState* state);
