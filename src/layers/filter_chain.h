// The filter chain of the drawing options and of layers: the 21 filter
// slots applied in place to a bitmap, its mask and its alpha plane.
#pragma once

#include "core/error/error_codes.h"
#include "core/events/draw_attrs.h"
#include "pixel/bitmap_handle.h"

bool filters_any_enabled(const FilterSlot* slots);
