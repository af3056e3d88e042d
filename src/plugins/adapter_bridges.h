// The plug-in host's services around a display adapter's bitmaps: building
// a video bitmap through AllocVideoBitMap from what the bitmap layer asks
// for, and offering an ARGB array to the adapter as a video bitmap. The
// display adapter installer hands both to the bitmap layer.
#pragma once

#include <cstdint>

#include "base/error_codes.h"
#include "pixel/bitmap/bitmap_handle.h"

// The tags of AllocVideoBitMap.
enum : uint32_t {
  VIDEOTAG_PIXELS = 1,   // ARGB pixels, or with flag 2 a video bitmap's adapter handle
  VIDEOTAG_WIDTH = 2,    // of a scaled or transformed result
  VIDEOTAG_HEIGHT = 3,
  VIDEOTAG_SMOOTH = 4,
  VIDEOTAG_MATRIX = 5,   // pointer to a VideoMatrixRecord
  VIDEOTAG_DISPLAY = 6,  // the display's adapter handle
};
// AllocVideoBitMap flags the bridge adds.
enum : uint32_t { VIDEOFLAG_TRANSPARENT = 1, VIDEOFLAG_FROM_VIDEO = 2 };

// The 48-byte record of tag 5: the 2x2 matrix and 16 zero bytes.
struct VideoMatrixRecord {
  double m11, m12, m21, m22;
  uint8_t zero[16];
};
static_assert(sizeof(VideoMatrixRecord) == 48, "the plug-in interface fixes this layout");

// request: the bitmap layer's VideoBitmapRequest (NULL: no source). The
// adapter's handle or NULL; *has_alpha 1 when a mask or alpha went along.
void* adapter_alloc_video_bitmap_bridge(int width, int height, int flags, int32_t* has_alpha, const void* request);

// An ARGB array as a video bitmap. transparency 3 (a mask colour, key) and
// key -1 make a packed copy whose alpha is 255, or 0 where the colour is the
// key; 1 hands the pixels over without alpha, 2 with their alpha. When the
// adapter cannot make it: *use_software 1 and no bitmap under AdapterFlags
// 4, else ERR_BITMAP.
ErrorCode adapter_bitmap_from_pixels_bridge(const uint32_t* pixels, int key, int width, int height,
                                            int pixels_per_row, int transparency, const BitmapHandle* friend_bitmap,
                                            BitmapHandle** out_bitmap, BitmapHandle** out_alpha, int* use_software);
