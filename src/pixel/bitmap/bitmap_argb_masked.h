// Reading a bitmap rectangle as 0xAARRGGBB words with its transparency: the
// alpha bytes come from a mask or an alpha plane (read through their own
// locks, so planes an adapter holds are read and released the same way),
// and a colour key may stand in where the picture is transparent. The image
// savers and the snapshot code read bitmaps this way.
#pragma once

#include <cstdint>

#include "pixel/bitmap/bitmap_handle.h"

// A new width x height array (mem_alloc) of the rectangle at (x, y):
// - mask and mask_to_alpha: alpha 0xFF where the mask bit is set, else 0;
// - mask and colour_key != -1: pixels whose mask bit is clear take the key's
//   colour bits (with mask_to_alpha both apply; without it alpha is 0xFF);
// - else an alpha plane: alpha from the plane, and where it is 0 and a key
//   is given, the colour bits become the key;
// - else alpha 0xFF (a mask without key and mask_to_alpha is not used).
// NULL for a negative or overflowing size, a failed lock (of the bitmap or
// a plane) or a rectangle outside the bitmap or its planes.
uint32_t* bitmap_read_argb_masked(const BitmapHandle* bitmap, int x, int y, int width, int height,
                                  const BitmapHandle* mask, const BitmapHandle* alpha, int colour_key,
                                  int mask_to_alpha, int lock_flags);
