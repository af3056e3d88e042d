// The filter chain of the drawing options and of layers: the 21 filter
// slots applied in place to a bitmap, its mask and its alpha plane, from
// priority 255 down, slots of equal priority in slot order; and the table
// of the filters by name, with the argument template and defaults that the
// "filters" option tables and GetLayerStyle read and write.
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

// A filter as the option tables name it. Its arguments follow the template,
// one letter each: 'I' an integer, 'L' a level (an integer 0..255, or a
// percentage string of 255), 'R' a real. Integers and levels fill the
// slot's ints in order, reals its reals in order; an argument that is not
// given takes its default.
constexpr int FILTER_MAX_ARGS = 6;
struct FilterInfo {
  const char* name;
  int slot;
  const char* args;
  double defaults[FILTER_MAX_ARGS];
};
// Indexed by slot.
extern const FilterInfo kFilterTable[FILTER_SLOT_COUNT];
// The filter of that name (case-insensitive), or NULL.
const FilterInfo* filter_by_name(const char* name);
// Argument index of the filter into its slot: an integer or level into the
// next int, a real into the next float. Out of the template: nothing.
void filter_slot_set_arg(FilterSlot* slot, const FilterInfo& filter, int index, double value);
double filter_slot_arg(const FilterSlot& slot, const FilterInfo& filter, int index);
// Every argument of the slot at its default (enabled and priority kept).
void filter_slot_set_defaults(FilterSlot* slot, const FilterInfo& filter);

bool filters_any_enabled(const FilterSlot* slots);
// True for the filters that move pixels (and so the outline): pixelate,
// swirl, water ripple and the flips.
bool filter_is_shape(int kind);
// 1 when a shape filter is on (the layer's shape-filters flag).
int filters_shape_enabled(const FilterSlot* slots);
// Runs the enabled slots on the w x h planes (mask and alpha may be NULL);
// with shape_only only the shape filters. The kernels' errors are ignored:
// a filter that cannot run leaves the picture as it was.
void filters_apply(const FilterSlot* slots, BitmapHandle* bitmap, BitmapHandle* mask, BitmapHandle* alpha, int w,
                   int h, int shape_only);
