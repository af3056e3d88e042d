/*
 * Allocates and describes the heap stores behind colour bitmaps, alpha planes and masks. Sizes are
 * computed in 64 bits, the size helpers answer -1 for anything negative or too large, and
 * heap_record turns the results into a record with its pixel block. The handle layer wraps such a
 * store, reads it through heap_bitmap_lock and releases it with heap_bitmap_free.
 */
#include "pixel/bitmap/bitmap_heap.h"

#include "base/mem.h"
#include "pixel/bitmap/bitmap_adapter.h"
#include "pixel/kernels/pixel_format.h"

namespace {

constexpr int64_t kMaxBlock = 0x7FFFFFFF;

// A zeroed record with a pixel block of `bytes` (cleared when asked); NULL
// when either allocation fails, with nothing left behind.
HeapBitmap* heap_record(uint32_t kind, int width, int height, int64_t row_bytes, int64_t block_bytes, int clear) {
  // Catches the -1 of the size helpers, so callers can pass their results on unchecked.
  if (row_bytes < 0 || block_bytes < 0) return nullptr;
  auto* b = static_cast<HeapBitmap*>(mem_alloc(sizeof(HeapBitmap), 1));
  if (!b) return nullptr;
  b->pixels = static_cast<uint8_t*>(mem_alloc(static_cast<size_t>(block_bytes), clear));
  if (!b->pixels) {
    mem_free(b);
    return nullptr;
  }
  b->kind = kind;
  b->width = width;
  b->height = height;
  b->bytes_per_row = static_cast<int32_t>(row_bytes);
  return b;
}

}  // namespace

int64_t mask_row_bytes(int64_t n) {
  if (n < 0) return -1;
  // Rounds up to whole 16-bit words: 16 pixels give 31 >> 3 = 3, cut to 2 bytes, and 17 give 32 >>
  // 3 = 4.
  int64_t bytes = ((n + 15) >> 3) & ~int64_t{1};
  return bytes > kMaxBlock ? -1 : bytes;
}

int64_t alpha_row_bytes(int64_t width) {
  if (width < 0) return -1;
  int64_t bytes = (width + 3) & ~int64_t{3};
  return bytes > kMaxBlock ? -1 : bytes;
}

int64_t plane_block_bytes(int64_t rows, int64_t bytes_per_row) {
  if (rows < 0 || bytes_per_row < 0) return -1;
  // Dividing the limit avoids forming an oversized product; rows of 0 bytes skip the division and
  // give an empty block.
  if (bytes_per_row != 0 && rows > kMaxBlock / bytes_per_row) return -1;
  return rows * bytes_per_row;
}

int heap_screen_format() {
  const DisplayAdapterRecord* a = display_adapter_record();
  // A format of unknown pixel size is passed over, since heap_bitmap_alloc multiplies by that
  // size.
  if (a && a->screen_format >= 0 && pixel_format_bytes(a->screen_format)) return a->screen_format;
  return PIXFMT_ARGB32;
}

HeapBitmap* heap_bitmap_alloc(int width, int height, int flags, bool clear) {
  if (width < 0 || height < 0) return nullptr;
  int format = heap_screen_format();
  int bpp = pixel_format_bytes(format);
  int64_t padded = (int64_t{width} + 3) & ~int64_t{3};
  int64_t row = padded * bpp;
  if (row > kMaxBlock) return nullptr;
  // One row more than the height is allocated. At 4 bytes per pixel a 5 x 10 bitmap has rows of 8
  // pixels, 32 bytes, and a block of 11 * 32 = 352 bytes.
  HeapBitmap* b = heap_record(BITMAP_COLOUR, width, height, row, plane_block_bytes(int64_t{height} + 1, row), clear);
  if (!b) return nullptr;
  b->bytes_per_pixel = bpp;
  b->format = format;
  return b;
}

int heap_bitmap_init(HeapBitmap*, const void*, int32_t* video_alpha) {
  if (video_alpha) *video_alpha = 0;
  return 1;
}

void heap_bitmap_free(HeapBitmap* bitmap) {
  if (!bitmap) return;
  if (!bitmap->caller_owned) mem_free(bitmap->pixels);
  mem_free(bitmap);
}

int heap_bitmap_lock(const HeapBitmap* bitmap, BitmapLock* lock) {
  if (!bitmap) {
    lock->token = nullptr;
    return 0;
  }
  lock->pixels = bitmap->pixels;
  lock->token = BITMAP_HEAP_TOKEN;
  lock->format = bitmap->format;
  lock->bytes_per_pixel = bitmap->bytes_per_pixel;
  // Colour rows are stored in bytes but locked in pixels, so callers must step typed pointers by
  // modulo, not byte pointers.
  lock->modulo = bitmap->bytes_per_pixel ? bitmap->bytes_per_row / bitmap->bytes_per_pixel : 0;
  lock->width = bitmap->width;
  lock->height = bitmap->height;
  return 1;
}

int64_t heap_bitmap_attr(const HeapBitmap* bitmap, int code) {
  if (!bitmap || bitmap->kind != BITMAP_COLOUR || !bitmap->bytes_per_pixel) return 0;
  switch (code) {
    case BMATTR_ROW_PIXELS: return bitmap->bytes_per_row / bitmap->bytes_per_pixel;
    case BMATTR_FORMAT: return bitmap->format;
    case BMATTR_PIXELS: return static_cast<int64_t>(reinterpret_cast<intptr_t>(bitmap->pixels));
    default: return 0;
  }
}

HeapBitmap* alpha_plane_heap_new(int width, int height, int clear) {
  if (width < 0 || height < 0) return nullptr;
  int64_t row = alpha_row_bytes(width);
  return heap_record(BITMAP_ALPHA, width, height, row, plane_block_bytes(height, row), clear);
}

HeapBitmap* mask_heap_new(const BitmapHandle* friend_bitmap, int width, int height, int clear) {
  if (width < 0 || height < 0) return nullptr;
  int64_t n = width;
  if (friend_bitmap) {
    int64_t friend_row;
    if (display_adapter_flags() & ADAPTER_OWN_BITMAPS) {
      int bpp = pixel_format_bytes(display_adapter_record()->pixel_format);
      friend_row = bpp ? adapter_bitmap_row_bytes(friend_bitmap->store) / bpp : 0;
    } else {
      // Answered in pixels, the unit of n. A heap friend 40 wide gives a mask 10 wide n = 40 and
      // rows of 6 bytes instead of 2; an answer of 0 leaves n at the mask's width.
      friend_row = bitmap_query(friend_bitmap, BMATTR_ROW_PIXELS);
    }
    // A friend narrower than the mask would give rows too short for its
    // width: the rows always hold the width.
    if (friend_row > n) n = friend_row;
  }
  int64_t row = mask_row_bytes(n);
  return heap_record(BITMAP_MASK, width, height, row, plane_block_bytes(height, row), clear);
}
