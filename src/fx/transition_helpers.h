// What the driver and every effect share beyond the state: the speed and
// step-count rules, copying, clearing and filling rectangles of the new
// picture (into the display, a target bitmap, or a layer's prepared
// pictures in real-time mode), presenting a layer's changed rectangle, and
// capturing what the display shows.
#pragma once

#include <cstdint>

#include "base/error_codes.h"
#include "fx/transition_state.h"

struct BitmapHandle;

// transition_layer_blit's flags.
enum : int {
  FXB_COMBINE = 1,        // mask mode 0 and alpha mode 1 instead of copies
  FXB_THROUGH_SOURCE = 2,  // pixels through the source mask or alpha
  FXB_CLEAR = 4,          // clear the planes instead of copying
  FXB_NO_PRESENT = 8,
  FXB_NO_PROGRESS = 16,   // leave the progress planes alone
  FXB_OPAQUE = 64,        // with FXB_CLEAR: make the planes opaque
};
// transition_present_layer_rect's flags.
enum : int {
  FXP_COMPOSE = 4,       // recompose even when the fast path would do
  FXP_SCALED_TOO = 32,   // copy to the window on a scaled display too
};

// The step size from a script's speed: -1, -2, -3 take extent / d1, d2, d3;
// any other value is taken as it is; at least 1.
int transition_speed(int value, int extent, int d1, int d2, int d3);
// Steps to cover extent in steps of step: 1 for extent <= 0, else
// ceil(extent / step), plus 1 unless exact.
int transition_step_count(int extent, int step, int exact);

// A rectangle of source to destination with negative positions moved to 0
// (the size and the other position shifted alike), cut to both bitmaps.
void transition_clip_blit(const BitmapHandle* source, int sx, int sy, BitmapHandle* destination, int dx, int dy,
                          int width, int height, int source_width, int source_height, int destination_width,
                          int destination_height);

// A rectangle of the new picture into a layer's prepared pictures (or, with
// FXB_CLEAR, cleared there), repeated into the progress planes, then
// presented on the display unless FXB_NO_PRESENT (when state has a layer).
void transition_layer_blit(const BitmapHandle* source, int sx, int sy, BitmapHandle* destination,
                           BitmapHandle* destination_mask, BitmapHandle* destination_alpha, int dx, int dy, int width,
                           int height, int source_width, int source_height, int destination_width,
                           int destination_height, const BitmapHandle* source_mask, const BitmapHandle* source_alpha,
                           TransitionState* state, int flags);

// The layer's rectangle (x, y on the display) after its prepared pictures
// changed: its whole box when it has a shadow, filters or a border (with the
// fade levels), straight to the window when nothing covers it, else
// recomposed.
void transition_present_layer_rect(TransitionState* state, const BitmapHandle* source, int sx, int sy, int x, int y,
                                   int width, int height, int source_width, int source_height,
                                   const BitmapHandle* source_mask, const BitmapHandle* source_alpha, int flags);

// A rectangle of the changing area in one colour (0xRRGGBB); FXB_NO_PRESENT.
void transition_fill_rect(TransitionState* state, int x, int y, int width, int height, uint32_t colour, int flags);

// What the display shows of the rectangle, composed into destination at
// (-x when x < 0 else 0, likewise y). ERR_BITMAP without the scratch.
ErrorCode transition_capture_display(TransitionState* state, BitmapHandle* destination, int x, int y, int width,
                                     int height);
// A new bitmap of the rectangle's size with what the display shows there
// when visible, the layer hidden (shown with show_layer) meanwhile.
ErrorCode transition_new_old_picture(TransitionState* state, int x, int y, int width, int height, int show_layer,
                                     pmLayer* layer, int visible, BitmapHandle** out);
// The bitmap, mask and alpha the layer shows now, a cropped copy for a part
// whose state is cut from its source (then owned).
ErrorCode transition_layer_pictures(TransitionState* state, pmLayer* layer, BitmapHandle** bitmap,
                                    BitmapHandle** mask, BitmapHandle** alpha, int* width, int* height,
                                    int* owns_bitmap, int* owns_mask, int* owns_alpha);
// Flag 1: the old picture again from a changed display picture; flag 2: the
// new picture again from a changed emulation picture. Bits of what was done.
int transition_refresh_pictures(TransitionState* state, int flags);

// An alpha plane from a mask (255 where set), an alpha plane (a copy), or
// neither (255 everywhere).
void transition_fill_opaque(BitmapHandle* alpha, const BitmapHandle* mask, const BitmapHandle* source_alpha, int width,
                            int height);

// The display a transition draws on (the current one), or NULL.
struct DisplayRecord;
DisplayRecord* transition_display();
// The prepared pictures of the layer's current state (all NULL without).
struct PreparedTriple {
  BitmapHandle* bitmap;
  BitmapHandle* mask;
  BitmapHandle* alpha;
};
PreparedTriple transition_prepared(const TransitionState* state);
