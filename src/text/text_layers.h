// Text as layers: with layers on, Print and TextOut become TEXTOUT and
// PRINT layers that keep a copy of their job (text, style, the line breaks
// and tab decisions of the first layout), and DisplayTextObject a
// TEXTOBJECT layer of the object. Whenever the layer system needs the text
// at another scale (a transform, a display that scales its layers) it is
// rendered again at that scale rather than its bitmaps scaled. Borders
// below 8 pixels are the text's own edge grown from its mask or coverage.
#pragma once

#include <cstdint>

#include "base/error_codes.h"
#include "layers/layer_record.h"
#include "text/layout/text_job.h"

struct VmState;
struct ObjectAttributes;
struct TransformRecord;

// The TEXTOUT and PRINT state: the head and the job the text is drawn
// again from (its text and tables owned).
struct TextLayerState {
  LayerState head;
  TextJob job;
  int32_t raw;  // tags not parsed (InKeyStr's echo)
  // Print: where the job puts the text (head x, y when it was drawn); a
  // layer moved since is drawn again with its job moved as far.
  int32_t origin_x, origin_y;
};

// Registers the TEXTOUT, PRINT and TEXTOBJECT kinds with the layer code
// (library open).
void text_layers_install();

// What text_draw hands the layer system: the kind, the job (owned by the
// layer from now on, also when adding fails), the planes (likewise), the
// anchor's position (x, y) and the planes' offsets from it.
struct TextLayerItem {
  int kind;  // OBJ_TEXTOUT or OBJ_PRINT
  TextJob job;
  int raw;
  BitmapHandle* bitmap;
  BitmapHandle* mask;
  BitmapHandle* alpha;
  int32_t width, height;
  int32_t x, y;
  int32_t left_offset, top_offset;
};
// Adds the item as a layer of the current picture: in front, or, for a
// redraw of layer (request given, LAYER_RENDER_REPLACE), in its place with
// the options the request passes on. add_layer's errors; ERR_MEM.
ErrorCode text_layer_add(VmState* s, TextLayerItem* item, const TransformRecord* transform,
                         const ObjectAttributes* attrs, const LayerRenderRequest* request, pmLayer* layer,
                         pmLayer** out);
// Shows a layer just added in front: a plain untransformed one is blitted
// through the layer road (which recomposes its rectangle); on a picture
// selected as output its rectangle waits for the selection's end; on a
// display that scales its layers the layer system draws it.
ErrorCode text_layer_show(VmState* s, pmLayer* layer);
// Where a re-rendered text of the layer goes: the anchor's position of the
// base state's planes, at the display's scale in the display pass.
void text_layer_anchor(const pmLayer* layer, int render_flags, int* x, int* y);

// The border picture of a text layer of size b below 8 in colour: the
// source mask grown by every offset of the (2b + 1) square (the colour
// through the union, the union as mask), or the coverage summed over the
// square, divided by 2b + 1 and clamped (the colour wherever it is not 0).
// It reaches b pixels past the drawn picture on every side. ERR_BITMAP,
// ERR_ALLOCMASK, ERR_ALLOCALPHA, ERR_MEM; the pixel finders' errors.
ErrorCode text_edge_bitmaps(VmState* s, pmLayer* layer, LayerState* state, uint32_t colour, int size,
                            LayerBorderPicture* out);

// GetAttribute's answers of a PRINT or TEXTOUT layer: the six font
// attributes of its style's font and TEXT. The number of results pushed;
// ERR_NOTXTLAYER for any other kind, ERR_UNKNOWNATTR for other codes.
int text_layer_attribute(VmState* s, const pmLayer* layer, int attr);
