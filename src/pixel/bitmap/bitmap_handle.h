// Bitmap handles: every picture the system keeps is a BitmapHandle, a colour
// bitmap, an 8-bit alpha plane or a 1-bit mask. This is the one place that
// decides where pixels live: in a heap store (bitmap_heap.h) or in bitmaps of
// an installed display adapter (bitmap_adapter.h), which may also offer video
// bitmaps. Drawing code reaches pixels only through bitmap_lock or
// bitmap_query, so it never needs to know which.
//
// A store is chosen, freed and locked by the same test order: a video request
// honoured by adapter flag 0x10; else adapter flag 0x20; else the heap. So a
// handle is always released by the party that allocated it.
//
// Creation returns NULL when memory or the adapter fails (the partly built
// handle is freed); callers turn that into ERR_MEM, ERR_BITMAP,
// ERR_ALLOCMASK or ERR_ALLOCALPHA. Handles belong to whoever created them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/error_codes.h"

struct HeapBitmap;

enum BitmapKind : uint32_t {
  BITMAP_COLOUR = 0,
  BITMAP_ALPHA = 1,  // 0 transparent .. 255 opaque, rows padded to 4 bytes
  BITMAP_MASK = 2,   // bit set = visible, most significant bit first, rows of whole 16-bit words
};

struct BitmapHandle {
  uint32_t kind;  // BitmapKind
  void* store;  // HeapBitmap, adapter bitmap or adapter video bitmap (opaque)
  int32_t width, height;  // as requested; stores may be wider
  int32_t video;  // 1 when made as a video bitmap
  int32_t video_alpha;  // 1 when that video bitmap carries an alpha channel
};

// The pixel view a lock fills. A failed lock leaves token NULL, and
// bitmap_unlock then does nothing, so every caller may unlock unconditionally.
struct BitmapLock {
  void* pixels;  // first pixel of row 0
  void* token;  // NULL: failed; BITMAP_HEAP_TOKEN for heap stores; else the adapter's
  int32_t format;  // PixelFormat; 14 for an alpha plane, 15 for a mask
  int32_t bytes_per_pixel;  // 2, 3 or 4 for colour; 1 for planes and masks
  int32_t modulo;  // row length: pixels for colour, bytes for planes and masks
  int32_t width, height;  // of the store
  int32_t software;  // 1 for a plain view of plane or mask memory
};
inline void* const BITMAP_HEAP_TOKEN = reinterpret_cast<void*>(1);

// bitmap_lock flags.
enum : int {
  BMLOCK_READ_ONLY = 1,
  BMLOCK_STORE = 2,  // the first argument is a store, not a handle
};

// bitmap_new flags the bitmap layer reads (others pass on to the adapter).
// BMNEW_UNCLEARED leaves a heap store's pixels as they come, for a caller
// that writes every byte (bitmap_new_filled).
enum : int { BMNEW_VIDEO = 8, BMNEW_UNCLEARED = 0x40000000 };

// bitmap_query codes.
enum BitmapAttr : int {
  BMATTR_WIDTH = 0,
  BMATTR_ALPHA_ROW_BYTES = 1,
  BMATTR_MASK_ROW_BYTES = 2,
  BMATTR_ALPHA_PIXELS = 3,
  BMATTR_MASK_PIXELS = 4,
  BMATTR_ROW_PIXELS = 13,
  BMATTR_HEIGHT = 14,
  BMATTR_VIDEO = 18,
  BMATTR_VIDEO_ALPHA = 19,
  BMATTR_STORE = 20,
  BMATTR_FORMAT = 21,
  BMATTR_EMULATED_VIDEO = 22,
  BMATTR_PIXELS = 23,
};

// ---- Creation and freeing ---------------------------------------------------------
// A colour bitmap. Flag 8 asks for a video bitmap (request: what it is made
// from, handed to the adapter); callers pass it only when
// adapter_hardware_bitmap_flags reported it. Without an adapter the store is
// a cleared heap bitmap in the screen format.
BitmapHandle* bitmap_new(int width, int height, int flags, const void* request);
// An alpha plane, cleared when asked; over caller memory when given (never
// freed here; bytes_per_row <= 0 means the standard row of (width + 3) & ~3).
BitmapHandle* alpha_plane_new(int width, int height, int clear, void* memory, int bytes_per_row);
// A mask, cleared when asked. With a friend colour bitmap its rows line up
// with the friend's padded rows. Over caller memory as alpha_plane_new.
BitmapHandle* mask_new(const BitmapHandle* friend_bitmap, int width, int height, int clear, void* memory,
                       int bytes_per_row);
// A new plane or mask (not cleared) holding a copy of the source rows.
BitmapHandle* alpha_duplicate(const BitmapHandle* alpha, int width, int height);
BitmapHandle* mask_duplicate(const BitmapHandle* friend_bitmap, const BitmapHandle* mask, int width, int height);
// Frees a colour bitmap / a plane or mask; NULL is allowed.
void bitmap_free(BitmapHandle* handle);
void plane_free(BitmapHandle* handle);

// Wraps caller memory as a plane or mask in records the caller keeps (no
// allocation; for the central blit's static scratch handle). Only valid while
// no adapter owns bitmaps.
void plane_wrap(BitmapHandle* handle, HeapBitmap* store, uint32_t kind, void* memory, int width, int height,
                int bytes_per_row);

// ---- Access -----------------------------------------------------------------------
// Fills the lock and returns its token (NULL = failed).
void* bitmap_lock(const void* handle_or_store, int flags, BitmapLock* lock);
void bitmap_unlock(BitmapLock* lock);
// A BitmapAttr of a handle. Codes 5-12 and 15-17 (the handle may be a
// display record there) and every code not answered here go to the query
// fallback (bitmap_set_query_fallback).
int64_t bitmap_query(const void* handle, int code);
// Gives a video bitmap without alpha its alpha channel (adapter method 1).
void video_bitmap_enable_alpha(BitmapHandle* handle, intptr_t arg);
// The pointer in the second slot of a record: a handle's store, the
// PluginInfo behind a loaded plug-in handle.
void* plugin_info_of(const void* record);

// The display floor's attribute query behind bitmap_query (it also answers
// the screen attributes 5-12 and 15-17 for a display record). Without one
// the heap store's attributes answer and every other code is 0.
using BitmapQueryFallback = int64_t (*)(const void* handle_or_display, int code);
void bitmap_set_query_fallback(BitmapQueryFallback fallback);

// True when the handle's store is an adapter video bitmap.
bool bitmap_is_video_store(const BitmapHandle* handle);
