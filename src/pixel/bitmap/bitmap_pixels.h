// Moving pixels between handles and 0xAARRGGBB arrays, and single pixels.
// Coordinates outside the handle are dropped (writes) or read as 0.
#pragma once

#include <cstdint>

#include "base/error_codes.h"
#include "pixel/bitmap/bitmap_handle.h"

// A new alpha plane whose bytes are the alpha bytes of the ARGB array.
BitmapHandle* alpha_from_argb(const uint32_t* pixels, int width, int height, int pixels_per_row);

// Builds a colour bitmap from an ARGB array. With hardware set the array is
// first offered to the adapter (transparency 1 none, 2 alpha, 3 mask colour);
// its error is returned, and when it built the bitmap the mask is NULL.
// Otherwise: the bitmap (ERR_BITMAP), with key != -1 a mask in which every
// pixel whose low 24 bits differ from the key's is visible (ERR_ALLOCMASK),
// and with hardware and transparency 2 an alpha plane of the pixels' alpha
// bytes (ERR_ALLOCALPHA). On failure nothing is left allocated; out_alpha is
// written only when a plane is made.
ErrorCode bitmap_from_pixels(const uint32_t* pixels, int key, int width, int height, int pixels_per_row, int hardware,
                             int transparency, const BitmapHandle* friend_bitmap, BitmapHandle** out_bitmap,
                             BitmapHandle** out_mask, BitmapHandle** out_alpha);

// Converts the ARGB rectangle at (srcx, srcy) of the array (bytes_per_row
// bytes per row) into the bitmap at (dstx, dsty): 16- and 32-bit formats;
// nothing for 3-byte ones.
void bitmap_write_argb(const uint32_t* pixels, int srcx, int srcy, int bytes_per_row, BitmapHandle* bitmap, int dstx,
                       int dsty, int width, int height);
// A new width x height array (mem_alloc) of the rectangle as 32-bit ARGB
// words; NULL when out of memory, when the lock fails or when the rectangle
// leaves the bitmap. lock_flags go to bitmap_lock (1 = read-only).
uint32_t* bitmap_read_argb(const BitmapHandle* bitmap, int x, int y, int width, int height, int lock_flags);

// 0xRRGGBB of the pixel at (x, y) of a locked colour bitmap of any format.
uint32_t pixel_fetch_rgb(const BitmapLock* lock, int x, int y);
// Mask: 1 when the bit is set, else 0. Colour: 0xRRGGBB (0 when the lock fails).
uint32_t bitmap_read_pixel(const BitmapHandle* handle, int x, int y, int is_mask);
// Mask: changes bit (x, y) by MaskMode (0, 2, 5 set; 1 clear; 3 toggle;
// others unchanged). Colour: the adapter when the bitmap is a video bitmap or
// caps allow it, else the converted colour in 2, 3 (high byte first) or 4 bytes.
void bitmap_write_pixel(BitmapHandle* handle, int x, int y, uint32_t colour_or_mode, int is_mask);
