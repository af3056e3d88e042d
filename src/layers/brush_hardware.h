// Hardware brushes: brushes whose colour bitmap is a video bitmap of the
// display adapter, bound to one display. While the display is closed their
// pixels wait as ARGB; when it goes for good, so do they.
#pragma once

#include <cstdint>

#include "base/error_codes.h"
#include "core/objects/object_registry.h"
#include "pixel/bitmap/bitmap_handle.h"

// A video bitmap of width x height filled with colour (alpha byte 0 with
// clear, else 0xFF), with room for planes when asked. *out stays NULL when
// the adapter refused and software may take over; ERR_BITMAP when the
// adapter allows no software fallback, ERR_MEM.
ErrorCode hardware_bitmap_new(int width, int height, uint32_t colour, int clear, int planes, void* display,
                              BitmapHandle** out);

// Plug-in query. Without plugin: the plug-in owning the video bitmap of the
// live hardware brush *ref (NULL when there is none; a numbered id is then
// the message argument). With plugin: the first hardware brush whose video
// bitmap belongs to it, its ObjectRef written to *ref; plugin, or NULL.
const void* brush_video_bitmap_lookup(ObjectRef* ref, const void* plugin);
