// What a layer shows and where: the choice of its pixels in a state (with
// the filtered copy built on demand), its bounding rectangle with border
// and shadow, drawing its object again (layer_render_item, through the
// drawing routine its kind registered), replacing its object's picture (a
// video frame), moving a state, and dropping the derived pictures when the
// style changes. The border and the shadow are layer_border.h's, the
// transformed and display-scaled states layer_transform.h's.
#pragma once

#include "base/error_codes.h"
#include "layers/layer_rect.h"
#include "layers/layer_record.h"

struct VmState;
struct DisplayRecord;

// The pixels a layer shows in a state, the first that applies:
//  1. with use_filtered, when a filter is on and the state has no filtered
//     copy yet, it is built (layer_apply_filters);
//  2. the filtered copy, with use_filtered (unless a drawing copy is to be
//     used and no shape filter is on);
//  3. the drawing copy, with use_copy;
//  4. the state's own pixels (a VIDEO base state with source offsets: at
//     the video's current frame size);
//  5. the live object (frame -1: the base state's frame), freed-while-shown
//     objects accepted: a brush, a background picture's logical pixels, or
//     what the kind registered (LayerKindOps::live_pixels).
// Copies and own pixels have the state's drawn size; the live object its
// own. ERR_WRONGUSAGE for a kind without a live object and for NOOBJECT;
// the finders' errors.
ErrorCode layer_source_bitmaps(VmState* s, const pmLayer* layer, LayerState* state, int use_filtered, int use_copy,
                               int frame, LayerPixels* out);
// The live pixels of the bitmap kinds (BRUSH, BRUSHPART, BGPICPART; a VIDEO
// layer always holds its frame): the LayerKindOps entry of those kinds.
ErrorCode bitmap_layer_live_pixels(VmState* s, const pmLayer* layer, const LayerState* state, int frame,
                                   LayerPixels* out);

// The state's filtered copy: its unfiltered pixels (from the source
// offsets, at the drawn size) copied and run through the whole chain.
// Pixels that cannot be had or copied leave the state without one, marked
// so that it is not tried again until the style or transform changes.
void layer_apply_filters(VmState* s, const pmLayer* layer, LayerState* state, int use_copy);

// The layer's bounding rectangle in the state: the drawn rectangle, grown
// by the border's (built first when it is on) and the shadow's. With s
// NULL nothing is built: a border not built yet does not count.
LayerRect layer_bounds(VmState* s, const pmLayer* layer, LayerState* state);

// Draws the layer's object again through its kind's drawing routine
// (LayerKindOps::render): with LAYER_RENDER_STATE into the current state
// (its x, y the placement; LAYER_RENDER_DISPLAY in the display pass), or
// with LAYER_RENDER_REPLACE as a new layer at position in place of this
// one (the add_layer options 0x100, 0x200 and 1 in flags pass on). state
// is the state the object is drawn from (its tail and source part);
// geometry the requested x, y, width and height (NULL: none; width -1 the
// natural size). bitmap, a new picture of the object, is taken over in
// every case. The layer's own transform record is refused with a debug
// text (ERR_WRONGUSAGE), as is a kind without a drawing routine.
ErrorCode layer_render_item(VmState* s, pmLayer* layer, int position, BitmapHandle* bitmap, LayerState* state,
                            const LayerRect* geometry, const TransformRecord* transform, int flags);
// The drawing routine of the bitmap kinds and anims: the object blit
// engine with the state's source part, size and frame.
ErrorCode bitmap_layer_render(VmState* s, pmLayer* layer, const LayerRenderRequest& request);

// A video layer's new frame: the layer of *layer on display d is made
// again from bitmap (taken over, freed on failure), in its place, keeping
// its placement, hidden flag, transparency, shadow, border, fades, filters
// and whole name; *layer becomes the new record, which is drawn at once
// when its picture is the display's own and no transition runs. The
// display's output and the current display and picture are as they were
// afterwards. ERR_MEM and the drawing routine's errors.
ErrorCode replace_layer_object(VmState* s, DisplayRecord* d, pmLayer** layer, BitmapHandle* bitmap);

// What a layer drawn again in place of another takes over from it: hidden
// flag, transparency, shadow, border, fades and filters.
void layer_take_style(pmLayer* to, const pmLayer& from);

// Moves a state to (x, y) before the anchor: the anchored and drawn
// positions keep their distances to it; a LINE layer's end points move by
// the same distance.
void layer_item_move(pmLayer* layer, LayerState* state, int x, int y);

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
// The state's drawing copy made anew, empty, at width x height: of the
// form asked (colour bitmap, mask, alpha plane), or of the form it has.
// ERR_BITMAP, ERR_ALLOCMASK, ERR_ALLOCALPHA (what was made is kept).
ErrorCode layer_state_make_copy(LayerState* state, int width, int height, bool bitmap, bool mask, bool alpha);
ErrorCode layer_state_remake_copy(LayerState* state, int width, int height);

// Dropping derived pictures. The layer-wide forms visit the three states,
// each record once.
void layer_item_free_filtered(LayerState* state);  // the filtered copy (and its failure mark)
void layer_free_filtered(pmLayer* layer);
void layer_item_free_border(LayerState* state);  // the border picture
void layer_free_style(pmLayer* layer);            // borders and shadows
void layer_free_shadows(pmLayer* layer);          // the shadow alpha planes
