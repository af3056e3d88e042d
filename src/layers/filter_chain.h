// The filter chain of the drawing options and of layers: the 21 filter
// slots applied in place to a bitmap, its mask and its alpha plane, from
// priority 255 down, slots of equal priority in slot order.
#pragma once

#include "base/error_codes.h"
#include "core/events/draw_attrs.h"
#include "pixel/bitmap/bitmap_handle.h"

// The filter kinds, one slot each.
enum FilterSlotKind : int {
  FSLOT_BLUR, FSLOT_CHARCOAL, FSLOT_CONTRAST, FSLOT_EDGE, FSLOT_EMBOSS, FSLOT_GAMMA, FSLOT_GRAYSCALE,
  FSLOT_INVERT, FSLOT_MODULATE, FSLOT_MONOCHROME, FSLOT_OILPAINT, FSLOT_PIXELATE, FSLOT_SEPIATONE,
  FSLOT_SHARPEN, FSLOT_SOLARIZE, FSLOT_SWIRL, FSLOT_TINT, FSLOT_WATERRIPPLE, FSLOT_XFLIP, FSLOT_YFLIP,
  FSLOT_QUANTIZE,
};
static_assert(FSLOT_TINT == FILTER_TINT, "the tint options fill slot 16");

bool filters_any_enabled(const FilterSlot* slots);
// True for the filters that move pixels (and so the outline): pixelate,
// swirl, water ripple and the flips.
bool filter_is_shape(int kind);
// Runs the enabled slots on the w x h planes (mask and alpha may be NULL);
// with shape_only only the shape filters. The kernels' errors are ignored:
// a filter that cannot run leaves the picture as it was.
void filters_apply(const FilterSlot* slots, BitmapHandle* bitmap, BitmapHandle* mask, BitmapHandle* alpha, int w,
                   int h, int shape_only);
