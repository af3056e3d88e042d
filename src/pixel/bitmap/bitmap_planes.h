// Handle-level operations on masks and alpha planes: combining, filling,
// converting one into the other, and polygons. Rectangles are clipped to the
// locked stores; bits given as a bare pointer have no size to clip to.
#pragma once

#include <cstdint>

#include "base/error_codes.h"
#include "pixel/bitmap/bitmap_handle.h"
#include "pixel/kernels/mask_kernels.h"

// Combines the source bits (bits and row_bytes when given, else the source
// mask's) into the destination mask by MaskMode.
void mask_copy_rect(const BitmapHandle* src, int sx, int sy, BitmapHandle* dst, int dx, int dy, int width, int height,
                    int mode, const uint8_t* bits, int row_bytes);
// mask_fill_bits over the rectangle.
void mask_fill_rect(BitmapHandle* mask, int x, int y, int width, int height, int mode);
// Each alpha byte becomes value where the mask bit is set, else 0.
void mask_to_alpha(const BitmapHandle* mask, int sx, int sy, BitmapHandle* alpha, int dx, int dy, int width,
                   int height, uint8_t value);
// Mask bits from alpha bytes (255 = visible) by MaskMode.
void alpha_to_mask(const BitmapHandle* alpha, int sx, int sy, BitmapHandle* mask, int dx, int dy, int width,
                   int height, int mode);
// Writes value into the alpha plane wherever the mask is set.
void mask_set_alpha(const BitmapHandle* mask, int sx, int sy, BitmapHandle* alpha, int dx, int dy, int width,
                    int height, uint8_t value);
void alpha_fill_rect(BitmapHandle* alpha, int x, int y, int width, int height, uint8_t value);
// The byte at (x, y); 0 outside the plane or when it cannot be locked.
int alpha_read_pixel(const BitmapHandle* alpha, int x, int y);
// Each of the height rows' bytes becomes level * byte / 255 (src may be dst).
void alpha_copy_scaled(const BitmapHandle* src, BitmapHandle* dst, int height, int level);
// pix_alpha_copy by AlphaMode.
void alpha_copy(const BitmapHandle* src, int sx, int sy, BitmapHandle* dst, int dx, int dy, int width, int height,
                int mode, int level);
// Clipped first: a negative dx or dy moves the source start and shrinks the
// size; then the size is cut to src_w - sx, src_h - sy, dst_w - dx, dst_h - dy.
void alpha_copy_clipped(const BitmapHandle* src, int sx, int sy, BitmapHandle* dst, int dx, int dy, int width,
                        int height, int src_w, int src_h, int dst_w, int dst_h, int mode, int level);
// Scan-fills the polygon of count (x, y) points into the mask, clipped to it.
ErrorCode mask_fill_polygon(BitmapHandle* mask, const int* points, int count, int* scratch);
