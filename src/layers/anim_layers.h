// ANIM layers: the frame of an anim a drawing command put on a picture
// with layers (DisplayAnimFrame, CreateLayer's anim form, the blit engine
// replacing or re-rendering such a layer). The layer draws the anim's live
// frame, or the frame a disk anim decoded for it as its own pixels.
#pragma once

#include "layers/layer_record.h"
#include "media/anim/anim_layer.h"

// The ANIM state: the head and the frame it shows.
struct AnimLayerState {
  LayerState head;
  AnimLayerFrame frame;
};

inline int anim_layer_frame(const LayerState* st) { return reinterpret_cast<const AnimLayerState*>(st)->frame.frame; }

// Registers the ANIM kind's state and drawing with the layer code and the
// layer system's add_anim_layer with the anim library (start-up).
void anim_layers_install();
