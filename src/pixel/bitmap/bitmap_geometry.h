// Whole-bitmap operations that make new pictures from old ones, always
// carrying the colour bitmap, its 1-bit mask and its alpha plane together:
// scaling, copying a rectangle (also into an adapter video bitmap), turning
// by a 2x2 matrix (quarter and half turns recognised exactly), mirroring, a
// mask from a transparent colour, and reading a video bitmap back as ARGB.
//
// Results come back through out-parameters, written only on success; a
// failure frees everything the call made and returns its code: ERR_MEM,
// ERR_BITMAP, ERR_ALLOCMASK, ERR_ALLOCALPHA, ERR_LOCKBMAP or
// ERR_READVIDEOPIXELS. A source rectangle is clipped to the source's planes
// first, so a bad one works on less and never reads past a store.
#pragma once

#include <cstdint>

#include "base/error_codes.h"
#include "pixel/bitmap/bitmap_handle.h"

// What a video bitmap is made from (the request of bitmap_new flag 8): the
// source triple and its rectangle, or an ARGB array of that size in its
// place; the smooth flag, the matrix of a transform, the caller's value and
// the display the bitmap is for.
struct VideoBitmapRequest {
  int32_t kind;  // 1
  const BitmapHandle* bitmap;
  const BitmapHandle* mask;
  const BitmapHandle* alpha;
  const uint32_t* pixels;  // 0xAARRGGBB rows of width words, or NULL
  int32_t x, y, width, height;
  int32_t smooth;
  int32_t has_matrix;
  double matrix[4];
  intptr_t extra;
  const void* display;
};

// Scales the src_w x src_h rectangle at (srcx, srcy) to dst_w x dst_h. With
// dst given only the colour bitmap is scaled into it (at its origin) and no
// outputs are set. A size <= 0 succeeds and sets nothing.
ErrorCode bitmap_resize(const BitmapHandle* src, const BitmapHandle* src_mask, const BitmapHandle* src_alpha, int srcx,
                        int srcy, BitmapHandle* dst, int src_w, int src_h, int dst_w, int dst_h, int smooth,
                        intptr_t extra, BitmapHandle** out_bitmap, BitmapHandle** out_mask,
                        BitmapHandle** out_alpha);

// Copies the w x h rectangle at (srcx, srcy) into new handles. With hardware
// (callers pass it when adapter_hardware_bitmap_flags granted 8) the copy is
// asked of the adapter as a video bitmap for dst_display; a video source of
// another display is read back as ARGB first. A hardware copy has no mask
// and no alpha. Without a source bitmap only the planes are copied.
ErrorCode bitmap_copy_convert(const BitmapHandle* src, const BitmapHandle* src_mask, const BitmapHandle* src_alpha,
                              int srcx, int srcy, int w, int h, int hardware, const void* src_display,
                              const void* dst_display, BitmapHandle** out_bitmap, BitmapHandle** out_mask,
                              BitmapHandle** out_alpha);

// Maps the rectangle through the matrix {a, b, c, d} ((x, y) goes to
// (a x + c y, b x + d y)) into new handles of its box (at least 1 x 1). The
// quarter-turn matrices of rotation_matrices_init turn or mirror exactly; any
// other matrix resamples, and the uncovered corners are invisible (a mask is
// made unless the source has alpha). A singular matrix gives a cleared 1 x 1
// result.
ErrorCode bitmap_transform(const BitmapHandle* src, const BitmapHandle* src_mask, const BitmapHandle* src_alpha,
                           int srcx, int srcy, int w, int h, const double matrix[4], int smooth, intptr_t extra,
                           BitmapHandle** out_bitmap, BitmapHandle** out_mask, BitmapHandle** out_alpha,
                           int* out_width, int* out_height);

// Mirrors all three in place: horizontal 1 left-right, 0 top-bottom.
ErrorCode bitmap_flip(BitmapHandle* bitmap, BitmapHandle* mask, BitmapHandle* alpha, int w, int h, int horizontal);

// A new cleared mask for the bitmap in which every pixel whose colour
// differs from the 0xRRGGBB colour (converted to the bitmap's format) is
// visible; 32-bit formats compare their colour bytes only. NULL on failure.
BitmapHandle* mask_from_color_key(const BitmapHandle* bitmap, int w, int h, uint32_t colour);

// A new w x h array (mem_alloc) of 0xAARRGGBB words of the rectangle of a
// video bitmap, read through a lock (emulated ones; has_alpha from the
// handle) or the adapter's ReadVideoPixels. Every pixel format converts; a
// rectangle part outside the bitmap reads as 0.
ErrorCode video_bitmap_read_argb(const BitmapHandle* video, int x, int y, int w, int h, int* out_has_alpha,
                                 uint32_t** out_pixels);
// Fills a plain bitmap from its origin with the width x height rectangle
// at (x, y) of the video bitmap; when the video bitmap has alpha, *out_alpha
// becomes a new plane of it.
ErrorCode adapter_read_pixels(const BitmapHandle* video, int x, int y, BitmapHandle* bitmap, int width, int height,
                              BitmapHandle** out_alpha);

// The seven quarter-turn matrices (90, 180, 270, 360, -90, -180, -270
// degrees at scale 1), made once at start-up by make_scale_rotate_matrix.
void rotation_matrices_init();

// Frees the calling thread's scale index tables (they grow with use).
void bitmap_scale_tables_free();
