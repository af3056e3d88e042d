// The transformed and display-scaled states of a layer: the passes that
// draw the object again from its base state under the layer's transform
// (the transform pass, into the transformed state) and under the transform
// scaled to a display that scales its layers (the display pass, into the
// current state); the rebuild of a picture's layers after its display's
// scale changed; and the matrix helpers the passes and the layer styles use.
//
// A pass works on a copy of the layer's TransformRecord and on a new state
// copied from the base state; the old states stay until the whole request
// has succeeded, so a failure leaves the layer as it was.
#pragma once

#include "base/error_codes.h"
#include "core/events/draw_attrs.h"
#include "layers/layer_rect.h"

struct VmState;
struct pmLayer;
struct LayerState;
struct DisplayRecord;
struct BgPicRecord;

// ---- Matrices ---------------------------------------------------------------------------------
// The matrix of a transform for an object of width x height: its explicit
// matrix when it has one, else made from its scale or target size and turn.
void transform_matrix_build(TransformRecord* t, int width, int height);
// The x and y scales of a matrix that turns by a whole number of degrees:
// the first table angle whose cosine has the sign of m00 and whose sine and
// cosine are in the ratio of m00 and m01 (compared as cross products, values
// within 1e-9 of 0 counting as 0) gives the x scale as the length of that
// row, and likewise m10 and m11 the y scale. False when either has no angle.
bool matrix_decompose(const double m[4], double* scale_x, double* scale_y);
// A matrix without turn or shear is left alone. Otherwise the non-uniform
// flag is set and, when the matrix decomposes, the scales are stored and the
// flag cleared again if they are within 0.01 of each other.
void transform_check_uniform(TransformRecord* t);
// The rectangle at the factors: x' = x fx and x2' = (x + width - 1) fx,
// each rounded to the nearest integer (ties to the even one), width' =
// x2' - x' + 1; the same for y. Sums in 64 bits, results clamped to int.
LayerRect rect_scale(int x, int y, int width, int height, double fx, double fy);

// ---- Display scale ------------------------------------------------------------------------------
// A display that scales the layers of picture p: layer scale with a scale
// size, p its picture (or the picture a running transition draws into), a
// factor other than 1.
bool display_scales_layers(const DisplayRecord* d, const BgPicRecord* p);
// The factors the state's pictures are drawn at: the current display's for
// a display-scaled current state (a record of its own), else 1.
void layer_state_factors(const pmLayer* layer, const LayerState* state, double* fx, double* fy);

// ---- Passes -------------------------------------------------------------------------------------
// build_layer_transform's mode bits.
enum : int {
  LAYER_PASS_DISPLAY = 1,  // the display pass (else the transform pass)
  LAYER_PASS_FOLLOW = 2,   // a display pass follows when the display scales its layers
  LAYER_PASS_NATURAL = 4,  // the object keeps its natural size (no requested width)
};
// Draws the layer's object again into a new transformed state (transform
// pass) or current state (display pass) of the current picture. A transform
// pass is followed by a display pass when the current display scales its
// layers, else the current state is the transformed one. The drawing copy
// of the current state moves to the new state; the base clip region is
// transformed with the layer (display pass, or no-clip-transform clear),
// else shared. ERR_MEM, the clip region's and the kind's errors; the
// layer's old states stay in place on failure. A kind without a state form
// has nothing to do.
ErrorCode build_layer_transform(VmState* s, pmLayer* layer, int mode);
// The display pass (mode 3).
ErrorCode rebuild_layer(VmState* s, pmLayer* layer);
// rebuild_layer for every layer of p with d and p current, stopping at the
// first error; the current display and picture are restored.
ErrorCode rebuild_display_layers(VmState* s, DisplayRecord* d, BgPicRecord* p);
// The picture's current triple goes back to its own size (and the
// display's buffers are made again when asked); every layer's separate
// display-scaled state goes, the transformed state standing in for it.
// A layer whose drawing copy went with it gets a fresh empty one of the
// same form at the transformed state's drawn size, or, when an
// asynchronous drawing draws it, that drawing is told (event 1). The
// caller then rebuilds the layers (rebuild_display_layers). ERR_BITMAP
// from the buffers or a drawing copy.
ErrorCode bgpic_reset_scaled_layers(VmState* s, DisplayRecord* d, BgPicRecord* p, int recreate_buffers);
// The layer half of the above: the picture is left as it is.
ErrorCode layers_drop_display_states(BgPicRecord* p);
