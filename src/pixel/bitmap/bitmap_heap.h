// The heap store: the pixel memory of a BitmapHandle when no display adapter
// owns bitmaps, and the row-length rules every store shares. Byte counts are
// computed in 64 bits: a negative size, or a block above 2^31 - 1 bytes (row
// modulo and bitmap_query are 32-bit), gives NULL, never a short block.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pixel/bitmap/bitmap_handle.h"

struct HeapBitmap {
  uint32_t kind;  // BitmapKind
  int32_t width, height;
  uint8_t* pixels;  // pixel rows; one byte per pixel; bits, most significant first
  int32_t bytes_per_row;
  int32_t bytes_per_pixel;  // colour only
  int32_t format;  // colour only: PixelFormat
  int32_t caller_owned;  // planes and masks: the pixels belong to the caller
};

// Bytes per mask row for n pixels: ((n + 15) >> 3) & ~1, whole 16-bit words,
// on the full width (no 16-bit cut). -1 for a negative n or a row that does
// not fit an int.
int64_t mask_row_bytes(int64_t n);
// Bytes per alpha row: (width + 3) & ~3; -1 as above.
int64_t alpha_row_bytes(int64_t width);
// rows x bytes_per_row when both are >= 0 and the product is at most
// 2^31 - 1, else -1.
int64_t plane_block_bytes(int64_t rows, int64_t bytes_per_row);

// The format of new heap colour bitmaps: the screen format the display
// adapter set, else 10 (native 0xAARRGGBB).
int heap_screen_format();

// A colour store: rows of the width rounded up to 4 pixels in the screen
// format, height + 1 rows (a spare row for kernels that read one pixel past
// the last), pixels cleared unless the caller writes them all itself. NULL
// when an allocation fails (nothing is left).
HeapBitmap* heap_bitmap_alloc(int width, int height, int flags, bool clear = true);
// Sets *video_alpha to 0; a heap bitmap needs no further set-up.
int heap_bitmap_init(HeapBitmap* bitmap, const void* request, int32_t* video_alpha);
// Frees the pixels (unless they belong to the caller) and the record; NULL allowed.
void heap_bitmap_free(HeapBitmap* bitmap);
// A colour store's lock: token 1, pixels, format, bytes per pixel, modulo in
// pixels, width and height; 1. A NULL store leaves the token NULL; 0.
int heap_bitmap_lock(const HeapBitmap* bitmap, BitmapLock* lock);
// 13 the row length in pixels, 21 the format, 23 the pixels of a colour
// store; 0 for every other code and for planes and masks.
int64_t heap_bitmap_attr(const HeapBitmap* bitmap, int code);

// An alpha plane of the heap kind: rows (width + 3) & ~3, cleared when asked.
HeapBitmap* alpha_plane_heap_new(int width, int height, int clear);
// A mask of the heap kind, rows for the friend's row length in pixels (at
// least the width) or the width; cleared when asked.
HeapBitmap* mask_heap_new(const BitmapHandle* friend_bitmap, int width, int height, int clear);
