// Handle-level drawing: copies, masked and alpha copies between bitmaps,
// fills, lines, tiling, and the raw-buffer forms the plug-in interface
// offers. Each operation hands the work to the display adapter when it can do
// it (a video destination always goes there), else locks the handles and runs
// a kernel. Rectangles are (x, y, width, height), clipped by the callers; they
// are clipped again to the locked stores, so a bad one draws less and never
// writes past a block. A lock that fails makes the operation do nothing.
// Software paths work on 2- and 4-byte formats only.
#pragma once

#include <cstdint>

#include "pixel/kernels/blit_kernels.h"
#include "pixel/bitmap/bitmap_handle.h"

// ---- Between bitmaps ----------------------------------------------------------------
void bitmap_blit(const BitmapHandle* src, int sx, int sy, BitmapHandle* dst, int dx, int dy, int width, int height);
// The same copy, for callers that blit often: between heap colour bitmaps
// that no display adapter owns or takes the blit for (the usual case) it
// reads the stores directly, without locks and lookups; anything else goes
// to bitmap_blit.
void bitmap_blit_direct(const BitmapHandle* src, int sx, int sy, BitmapHandle* dst, int dx, int dy, int width,
                        int height);
// Copies where the mask (at the source position) is set.
void bitmap_blit_masked(const BitmapHandle* src, int sx, int sy, BitmapHandle* dst, int dx, int dy, int width,
                        int height, const BitmapHandle* mask);
// Blends through the alpha plane (at the source position).
void bitmap_alpha_blit(const BitmapHandle* src, int sx, int sy, BitmapHandle* dst, int dx, int dy, int width,
                       int height, const BitmapHandle* alpha);
// The software alpha blit: mode 0 blend, 1 copy where the alpha is non-zero,
// 2 blend onto a destination with its own alpha plane dst_alpha (at the
// destination position).
void bitmap_alpha_blit_sw(const BitmapHandle* src, int sx, int sy, BitmapHandle* dst, int dx, int dy, int width,
                          int height, const BitmapHandle* alpha, const BitmapHandle* dst_alpha, int mode);

// ---- Fills and lines ------------------------------------------------------------------
// colour is 0xAARRGGBB; software paths convert it to the bitmap's format.
void bitmap_fill_rect(BitmapHandle* bitmap, int x, int y, int width, int height, uint32_t colour);
// A new colour bitmap filled with the colour: the bytes of bitmap_new and
// bitmap_fill_rect over it, without clearing the pixels first. NULL when
// bitmap_new fails.
BitmapHandle* bitmap_new_filled(int width, int height, uint32_t colour);
// A one-pixel anti-aliased line at full opacity, clipped to the bitmap.
void bitmap_draw_line(BitmapHandle* bitmap, int x1, int y1, int x2, int y2, uint32_t colour);
// Paints the colour where the mask bit is set; the mask is read at (mx, my)
// from bits and row_bytes when given, else from the mask handle.
void bitmap_fill_through_mask(const BitmapHandle* mask, int mx, int my, BitmapHandle* bitmap, int x, int y, int width,
                              int height, uint32_t colour, const uint8_t* bits, int row_bytes);

// ---- Through alpha and coverage planes --------------------------------------------------
// Paints colour (or the pixels of source, read at the coverage position)
// into dst through a coverage: the alpha plane at (sx, sy), or alpha_bytes
// with alpha_row when given, or for mode 3 the 16-bit coverage words. Modes:
// 0 copy where non-zero, 1 blend, 2 blend and combine into dst_alpha by
// level, 3 the same from 16-bit coverage, 4 blend with coverage 0..64.
// Without dst only the diagnostic is printed.
void alpha_blend_blit(const BitmapHandle* alpha, int sx, int sy, BitmapHandle* dst, int dx, int dy, int width,
                      int height, uint32_t colour, int mode, BitmapHandle* dst_alpha, int level,
                      const uint16_t* coverage, int coverage_row, const BitmapHandle* source,
                      const uint8_t* alpha_bytes, int alpha_row);
// The same after clipping: a negative dx or dy moves the source start and
// shrinks the size; then the size is cut to src_w - sx, src_h - sy,
// dst_w - dx and dst_h - dy.
void alpha_blend_blit_clipped(const BitmapHandle* alpha, int sx, int sy, BitmapHandle* dst, int dx, int dy, int width,
                              int height, int src_w, int src_h, int dst_w, int dst_h, uint32_t colour, int mode,
                              BitmapHandle* dst_alpha, int level, const uint16_t* coverage, int coverage_row,
                              const BitmapHandle* source, const uint8_t* alpha_bytes, int alpha_row);

// ---- Tiling and gradients ------------------------------------------------------------------
// Tiles the tile_w x tile_h source over the rectangle, starting inside the
// tile at the offsets (brought into [0, tile size) first); a tile size <= 0
// does nothing. With array_mode, dst and src are 0xAARRGGBB arrays: dst is
// width pixels wide and holds the rectangle itself, src has array_row pixels
// per row.
void bitmap_tile(void* dst, int x, int y, int width, int height, const void* src, int offset_x, int offset_y,
                 int tile_w, int tile_h, int array_mode, int array_row);
struct GradientSpec;
// The gradient fill; prints its diagnostic without a bitmap.
void bitmap_draw_gradient(BitmapHandle* bitmap, int x, int y, int width, int height, const GradientSpec* gradient);

// ---- Raw buffers (the plug-in interface's pixel services) ----------------------------------
// Each selects the 32- or 16-bit kernel by bytes_per_pixel; other values do nothing.
void pix_copy_rect(const void* src, int sx, int sy, int src_modulo, void* dst, int dx, int dy, int dst_modulo,
                   int width, int height, int bytes_per_pixel);
void pix_copy_rect_masked(const void* src, int sx, int sy, int src_modulo, void* dst, int dx, int dy, int dst_modulo,
                          int width, int height, const uint8_t* mask, int mask_modulo, int bytes_per_pixel);
// kind 0 blend, 1 copy where non-zero, 2 blend with the destination alpha.
void pix_blit_alpha(const AlphaBlit& blit, int kind, int bytes_per_pixel);
// A 0xAARRGGBB colour: level 255 fills opaque with the colour converted to
// the format, any other level blends it in by level.
void pix_fill_rect(void* pixels, int x, int y, int modulo, int width, int height, uint32_t colour, int level,
                   int format, int bytes_per_pixel);
// A raw buffer with its size, for the services that clip.
struct PixelBuffer {
  void* pixels;
  int modulo;  // pixels per row
  int width, height;
  int bytes_per_pixel;
  int format;
};
// A one-pixel anti-aliased pen line with colour 0xRRGGBB at opacity alpha,
// clipped to the buffer.
void pix_draw_line(const PixelBuffer& target, int x1, int y1, int x2, int y2, uint32_t colour, int alpha);
