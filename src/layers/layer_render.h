// What a layer shows and where: the choice of its pixels in a state, its
// bounding rectangle, and the storing of a re-rendered picture in its
// current state. The derived pictures (the filtered copy, the border, the
// shadow) and the transform passes that rebuild the transformed and
// display-scaled states join here with the filter chain; until then the
// layer functions refuse layers that need them (layer_list.h).
#pragma once

#include "base/error_codes.h"
#include "layers/layer_rect.h"
#include "layers/layer_record.h"

struct VmState;

// The pixels a layer shows in a state, the first that applies:
//  1. the filtered copy, with use_filtered (unless a drawing copy is to be
//     used and no shape filter is on) - built with the filter chain;
//  2. the drawing copy, with use_copy;
//  3. the state's own pixels;
//  4. the live object (frame -1: the base state's frame), freed-while-shown
//     objects accepted: a brush, a background picture's logical pixels, or
//     what the kind registered (LayerKindOps::live_pixels).
// Copies and own pixels have the state's drawn size; the live object its
// own. ERR_WRONGUSAGE for a kind without a live object and for NOOBJECT;
// the finders' errors.
ErrorCode layer_source_bitmaps(VmState* s, const pmLayer* layer, const LayerState* state, int use_filtered,
                               int use_copy, int frame, LayerPixels* out);
// The live pixels of the bitmap kinds (BRUSH, BRUSHPART, BGPICPART; a VIDEO
// layer always holds its frame): the LayerKindOps entry of those kinds.
ErrorCode bitmap_layer_live_pixels(VmState* s, const pmLayer* layer, const LayerState* state, int frame,
                                   LayerPixels* out);

// The layer's bounding rectangle in the state: the drawn rectangle (the
// border and the shadow grow it once they are drawn).
LayerRect layer_bounds(const pmLayer* layer, const LayerState* state);

// The matrix of a transform for an object of width x height: its explicit
// matrix when it has one, else made from its scale or target size and turn.
void transform_matrix_build(TransformRecord* t, int width, int height);

// A re-rendered picture of width x height at (x, y) (the anchor's position,
// before the anchor) becomes the current state's own pixels, which replace
// the old ones: drawn size := width x height; drawn x, y := x, y minus the
// anchor's share of that size (a LINE layer keeps x, y unless flag
// CONTENT_LINE_ANCHORED). The drawing copies are made again at the new size
// and the filtered copies dropped, or, for a layer an asynchronous drawing
// draws, that drawing is told instead. old_area: the area the layer covered
// before (width -1: the current state's drawn rectangle); the area covering
// both is refreshed unless old_area is NULL or the layer is hidden or
// pending. ERR_BITMAP when a drawing copy cannot be made again (the new
// pixels are kept).
constexpr int CONTENT_LINE_ANCHORED = 0x40;
ErrorCode set_layer_content_bounds(VmState* s, pmLayer* layer, const LayerRect* old_area, int x, int y, int width,
                                   int height, BitmapHandle* bitmap, BitmapHandle* mask, BitmapHandle* alpha,
                                   int flags);
