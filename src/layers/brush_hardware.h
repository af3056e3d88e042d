// Hardware brushes: brushes whose colour bitmap is a video bitmap of the
// display adapter, bound to one display.
#pragma once

#include <cstdint>

#include "core/error/error_codes.h"
#include "pixel/bitmap_handle.h"

// A video bitmap of width x height filled with colour (alpha byte 0 with
// clear, else 0xFF), with room for planes when asked. *out stays NULL when
// the adapter refused and software may take over; ERR_BITMAP when the
// adapter allows no software fallback.
ErrorCode hardware_bitmap_new(int width, int height, uint32_t colour, int clear, int planes, void* display,
                              BitmapHandle** out);
