// Real-time layers: the effect draws into pictures prepared in the layer's
// current state, which the layer system shows in place of the layer's own,
// and composes the display from them. Also the BGPic emulation of
// ShowLayerFX and the preparation of scroll effects on layers.
#pragma once

#include "base/error_codes.h"
#include "fx/transition_state.h"

// Makes the prepared pictures (and in asynchronous mode the progress
// planes): ERR_BITMAP, ERR_ALLOCMASK, ERR_ALLOCALPHA.
ErrorCode transition_prepare_layer(TransitionState* state);
// Frees the prepared pictures, restores the crop offsets, and removes or
// redraws the layer when a resize asked for it.
void transition_restore_layer(TransitionState* state);
// Frees the prepared pictures of every state of the layer.
void transition_release_prepared(pmLayer* layer);
// ShowLayerFX with "bgpicemu": the layer shows as if the display changed to
// the emulation picture.
ErrorCode transition_emulate_bgpic(TransitionState* state);
// Scroll types on a layer: the layer's box is the changing rectangle.
ErrorCode transition_prepare_scroll(TransitionState* state);
