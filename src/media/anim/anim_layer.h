// Anim frames on layers: the ANIM layer a frame drawn while the display has
// layers becomes (LayerItemKind 4), what such a layer shows, and the drawing
// of a frame through the object blit engine (DisplayAnimFrame, CreateLayer's
// ANIM form).
#pragma once

#include <cstdint>

#include "base/error_codes.h"
#include "core/events/draw_attrs.h"
#include "core/objects/object_registry.h"
#include "pixel/bitmap/bitmap_handle.h"

struct VmState;

// The ANIM tail of a layer's state: which frame it shows and the anim's
// frame data it is drawn with. It owns nothing, so a state copy copies it
// as it is and freeing it frees nothing.
struct AnimLayerFrame {
  int32_t frame;        // 0-based
  int32_t frame_count;
  int32_t delay;        // milliseconds
};

// What add_anim_layer hands the layer system.
struct AnimLayerRequest {
  ObjectRef ref{0, nullptr};
  int32_t x = 0, y = 0, width = 0, height = 0;
  const TransformRecord* transform = nullptr;
  const ObjectAttributes* attrs = nullptr;
  // A disk anim's decoded frame, which the layer takes as its own pixels;
  // NULL for a memory anim, whose layer draws the anim's live frame.
  BitmapHandle* bitmap = nullptr;
  BitmapHandle* mask = nullptr;
  BitmapHandle* alpha = nullptr;
  AnimLayerFrame frame{0, 0, 0};
  int32_t insert = -1;  // insert position, -1 front-most (or the layer replaced)
  int32_t flags = 0;    // BlitFlags
};

// The layer system's add_layer for ANIM layers: it takes the request's
// bitmaps (also on failure) and hands back the new layer.
using AnimLayerAdder = ErrorCode (*)(VmState* s, AnimLayerRequest* request, void** layer_out);
// NULL: no layer system yet.
void anim_layer_set_adder(AnimLayerAdder adder);

// Adds the ANIM layer; the request's bitmaps are handed over whatever the
// result. Without a layer system they are freed and the answer is
// ERR_UNIMPLCMD.
ErrorCode add_anim_layer(VmState* s, AnimLayerRequest* request, void** layer_out);

// What an ANIM layer shows of frame (0-based) of its anim, accepting an anim
// freed while shown: a memory anim's live planes; for a disk anim, which
// holds no frames, NULL planes (the layer draws the frame it holds). The
// anim's size. ERR_ANIMFRAME for a frame outside the anim.
ErrorCode anim_layer_source(VmState* s, ObjectRef ref, int frame, const BitmapHandle** bitmap,
                            const BitmapHandle** mask, const BitmapHandle** alpha, int* width, int* height);

// Draws frame (0-based) of the anim at x, y with the drawing options of
// argument option_arg (0 for none) through blit_object: as a layer when
// the display has layers.
ErrorCode anim_blit_frame(VmState* s, ObjectRef ref, int x, int y, int frame, int option_arg);
