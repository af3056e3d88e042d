// A layer as the drawing target (SelectLayer, and SelectMask or
// SelectAlphaChannel of type LAYER), and a background picture selected in
// layer mode (SelectBGPic): what the output selection, its preparation and
// the end of the selection need of the layer system.
#pragma once

#include "base/error_codes.h"
#include "core/objects/object_registry.h"
#include "display/records.h"

struct VmState;
struct pmLayer;

// The pixels drawing into a selected layer goes into.
struct LayerDrawTarget {
  BitmapHandle* bitmap = nullptr;
  BitmapHandle* mask = nullptr;
  BitmapHandle* alpha = nullptr;
  int width = 0, height = 0;
};

// The layer at position of the display's own picture, checked for a
// selection at frame (1-based; 0 for none): ERR_LAYERRANGE; for an anim
// layer ERR_MISSINGPARAMTR without a frame, ERR_ANIMDISK, ERR_ANIMFRAME;
// a frame for another kind ERR_NOANMLAYER. Then layer_prepare_draw_target.
ErrorCode layer_select_target(VmState* s, BgPicRecord* p, int position, int frame, pmLayer** layer,
                              LayerDrawTarget* out);

// Makes the layer drawable: text, shape and vector-path layers become BRUSH
// layers of a brush made from their pixels; a brush, anim or background
// picture that another layer shows too (or that the script still holds) is
// replaced by a private copy freed with the layer. ERR_RENDERADLAYER for a
// layer an asynchronous drawing draws, ERR_VIDEOLAYER for a video layer,
// ERR_WRONGUSAGE for a part of a picture drawn at another size than its
// master's and for kinds without pixels; ERR_MEM, ERR_BITMAP and the
// lookups' errors.
ErrorCode layer_prepare_draw_target(VmState* s, pmLayer* layer, int frame, LayerDrawTarget* out);

// Where a mask or alpha plane made while drawing into the selected layer is
// stored: the brush's or anim frame's slots, a picture part's own pixels,
// or the slots of the picture's master (bgpic set; its derived triples then
// share the new plane).
struct LayerPlaneSlots {
  BitmapHandle** bitmap = nullptr;
  BitmapHandle** mask = nullptr;
  BitmapHandle** alpha = nullptr;
  int width = 0, height = 0;
  int32_t* transparent_color = nullptr;
  BgPicRecord* bgpic = nullptr;
};
ErrorCode layer_source_plane_slots(VmState* s, pmLayer* layer, int frame, LayerPlaneSlots* out);

// The end of a selection of the layer the proxy stands for: a plain layer
// (no transform, not scaled by its display) loses its filtered and border
// pictures (and its shadows when a plane was drawn) and is drawn again;
// any other gets its transformed states made again first. Nothing for a
// layer that is gone, or an anim layer whose selected frame is not shown.
ErrorCode layer_selection_ended(VmState* s, OutputState* output, const BgPicRecord* proxy, bool planes);

// SelectBGPic in layer mode: the picture (ref NULL: the display's own)
// becomes the output; drawing adds layers to it and, on the shown picture,
// collects their areas until the selection ends.
ErrorCode select_bgpic_layers(VmState* s, const ObjectRef* ref);
// The end of that mode on the shown picture: its layers are shown and,
// unless no_redraw, the collected areas redrawn merged.
void bgpic_layer_mode_ended(VmState* s, OutputState* output, int no_redraw);
