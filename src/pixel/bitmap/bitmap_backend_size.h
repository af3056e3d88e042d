// The size of a bitmap as its store has it: the display adapter's answer
// when it owns bitmaps (its sizes may differ from the requested ones), else
// the handle's record.
#pragma once

#include <cstdint>

#include "pixel/bitmap/bitmap_handle.h"

enum : int { BACKEND_WIDTH = 0, BACKEND_HEIGHT = 1 };

// Width (which 0) or height (1); 0 for a NULL bitmap or another code.
int64_t bitmap_backend_size(const BitmapHandle* bitmap, int which);
