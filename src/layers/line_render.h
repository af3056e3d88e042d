// The line renderer: a straight line of 1 to 64 pixels between two points,
// in a colour with optional transparency (0xTTRRGGBB, the top byte a
// transparency), anti-aliased when the style's ANTIALIAS bit is set, turned
// by its transform about the anchor point of its box. A one-pixel line into
// a selected brush, mask or alpha plane goes straight through the pen;
// every other line is drawn into a picture of its bounding box, which the
// central blit puts into the output.
#pragma once

#include <cstdint>

#include "base/error_codes.h"

struct VmState;
struct FillStyle;
struct TransformRecord;
struct ObjectAttributes;
struct LayerState;

// x1 .. y2 may be special positions (resolved for a size of 1 with the
// transform's anchor); transform NULL is the identity with anchor 0, 0;
// attributes may be NULL; flags as shape_render's. With layers on the line
// becomes a LINE layer of its picture (a turned one gets its picture when
// the layer system turns it); SHAPE_REPLACE and SHAPE_RERENDER as
// shape_render's, with layer_ref the layer's position. Allocation failures
// are ERR_BITMAP, ERR_ALLOCALPHA, ERR_ALLOCMASK or ERR_MEM with nothing
// drawn.
ErrorCode draw_line(VmState* vm, uint32_t layer_ref, LayerState* layer_state, const FillStyle* style, int layer_x,
                    int layer_y, int x1, int y1, int x2, int y2, uint32_t colour, int thickness,
                    TransformRecord* transform, ObjectAttributes* attributes, uint32_t flags);

// Cuts the segment (a0, b0) - (a1, b1) to min <= a <= max along the a
// axis, the b values moved along the slope (a double) and truncated. 0 when
// the segment lies wholly before min or after max (the values then as they
// were), else 1. A segment with a0 = a1 inside is kept as it is.
int clip_line_axis(int* a0, int* b0, int* a1, int* b1, int min, int max);
