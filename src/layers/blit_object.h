// The object blit engine: puts a picture-like object onto the current
// output. It resolves the object, its source rectangle and position, reads
// the standard drawing options and, without layers, applies the transform,
// the filters and the transparency into temporaries (only the first effect
// that needs them makes them) before the central blit copies the result
// with its mask or alpha plane into the OutputDevice target.
//
// With layers on the object becomes a layer of the current picture
// (add_bitmap_layer, add_anim_layer); a plain front-most one (no transform,
// not hidden, not left to the layer system) is then shown by the same
// central blit, whose layer road recomposes its rectangle; on a display
// that scales its layers by a factor other than 1 it is drawn by the layer
// system instead.
#pragma once

#include "base/error_codes.h"
#include "core/events/draw_attrs.h"
#include "core/objects/object_registry.h"
#include "pixel/bitmap/bitmap_handle.h"

struct VmState;

// BlitFlags. With layers on they pass on, with LAYER_DISPLAY_SCALE added,
// as add_layer's options (layer_list.h): 1 adds the layer hidden, 8 and the
// 0x100 and 0x200 of a replace keep what add_layer keeps.
enum : int {
  BLIT_NO_DRAW = 1,         // only prepare (or add the layer)
  BLIT_LAYER_DRAWS = 4,     // the layer system draws the new layer itself
  BLIT_REPLACE = 8,         // replace request.layer (objects freed while shown accepted)
  BLIT_RERENDER = 0x10,     // only re-render request.layer into its current state
  BLIT_ACCEPT_FREED = 0x400,
};

struct pmLayer;
struct BgPicRecord;

struct BlitRequest {
  int kind = OBJ_BRUSH;  // LayerItemKind: BRUSH 3, BRUSHPART 12, ANIM 4, BGPICPART 13, VIDEO 50
  ObjectRef ref{0, nullptr};  // BGPICPART: id -1 is the current display's own picture
  int src_x = 0, src_y = 0;  // SpecialPosition values allowed (against the source)
  int x = 0, y = 0;          // SpecialPosition values allowed (with the anchor)
  int width = 0, height = 0; // BRUSHPART: the source rectangle (BRUSH and ANIM use the whole object)
  int frame = 0;             // ANIM: the 0-based frame
  int compose = 0;           // BGPICPART: the rectangle with the picture's layers composed in
  int option_arg = 0;        // the argument holding the drawing options, 0 for none
  const TransformRecord* transform = nullptr;  // instead of reading options
  const ObjectAttributes* attrs = nullptr;
  int flags = 0;
  // VIDEO: the frame to show, taken over (a layer keeps it, else it is
  // freed after the blit).
  BitmapHandle* source_bitmap = nullptr;
  // BLIT_REPLACE: the layer replaced; BLIT_RERENDER: the layer re-rendered
  // (src_x, src_y, width and height its source rectangle, x and y its
  // position before the anchor, transform its transform) of picture bgpic.
  pmLayer* layer = nullptr;
  BgPicRecord* bgpic = nullptr;
  pmLayer** layer_out = nullptr;  // with layers on: the layer added
  // Bitmap-out mode (BGPICPART): nothing is drawn; the source comes back in
  // *bitmap_out (NULL while layers are on), with *owned_out set when the
  // caller must free it (a copy of a rectangle that is not the whole picture).
  BitmapHandle** bitmap_out = nullptr;
  int* owned_out = nullptr;
};

ErrorCode blit_object(VmState* s, const BlitRequest& request);

// The thin callers. DisplayBrush (id, x, y [, options]) and DisplayBrushPart
// (id, srcx, srcy, x, y, width, height [, options]) are commands of the brush
// library; this is CreateLayer's brush form.
ErrorCode display_brush_for_layer(VmState* s, ObjectRef ref, int x, int y, int option_arg);
