/*
 * Creates, locks, queries and frees picture handles, hiding whether the pixels sit in a heap store
 * or with the display adapter. Creation makes a zeroed handle first and then attaches a store;
 * locking turns that store into a BitmapLock that describes pointer, row length and format in the
 * same way for either owner. The choice of owner is not recorded in the handle but worked out
 * again from the adapter flags on each call, so those flags must not change while handles are
 * alive. Attributes that are not answered here go on to a replaceable fallback.
 */
#include "pixel/bitmap/bitmap_handle.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "base/mem.h"
#include "pixel/bitmap/bitmap_adapter.h"
#include "pixel/bitmap/bitmap_heap.h"
#include "pixel/kernels/pixel_format.h"

// With 8-byte pointers the 4-byte kind is followed by padding, which puts store at offset 8.
// Moving a field in front of it must stop the build, because plugin_info_of reads that slot
// without knowing the type.
static_assert(offsetof(BitmapHandle, store) == sizeof(void*), "plugin_info_of reads the second slot");

namespace {

// Shared by all callers; while it is NULL, heap_fallback answers instead.
BitmapQueryFallback g_query_fallback = nullptr;

bool adapter_owns() { return (display_adapter_flags() & ADAPTER_OWN_BITMAPS) != 0; }

BitmapHandle* new_handle(uint32_t kind, int width, int height) {
  // The record comes zeroed, so video, video_alpha and store start as 0 and the creators set only
  // what differs.
  auto* h = static_cast<BitmapHandle*>(mem_alloc(sizeof(BitmapHandle), 1));
  if (h) {
    h->kind = kind;
    h->width = width;
    h->height = height;
  }
  return h;
}

// Screen attributes (the handle may be a display record there) and codes no
// one else answers: the heap store's own attributes, else 0.
int64_t heap_fallback(const void* handle, int code) {
  // The screen codes must leave before the cast below, since a display record does not have the
  // layout of a BitmapHandle.
  if (!handle || (code >= 5 && code <= 12) || (code >= 15 && code <= 17)) return 0;
  const auto* h = static_cast<const BitmapHandle*>(handle);
  // In both cases store belongs to the adapter and must not be read as a HeapBitmap.
  if (adapter_owns() || bitmap_is_video_store(h)) return 0;
  return heap_bitmap_attr(static_cast<const HeapBitmap*>(h->store), code);
}

int64_t query_fallback(const void* handle, int code) {
  return g_query_fallback ? g_query_fallback(handle, code) : heap_fallback(handle, code);
}

// A heap plane or mask over caller memory. The rows must hold the width.
HeapBitmap* heap_over_memory(uint32_t kind, int width, int height, void* memory, int bytes_per_row) {
  int64_t standard = kind == BITMAP_ALPHA ? alpha_row_bytes(width) : mask_row_bytes(width);
  // The least a row must hold, without padding. A mask 17 wide has a standard row of 4 bytes but
  // needs only 3, so caller rows of 3 bytes are accepted and rows of 2 are refused.
  int64_t needed = kind == BITMAP_ALPHA ? width : (int64_t{width} + 7) >> 3;
  int64_t row = bytes_per_row > 0 ? bytes_per_row : standard;
  if (height < 0 || standard < 0 || row < needed || plane_block_bytes(height, row) < 0) return nullptr;
  auto* s = static_cast<HeapBitmap*>(mem_alloc(sizeof(HeapBitmap), 1));
  if (!s) return nullptr;
  s->kind = kind;
  s->width = width;
  s->height = height;
  s->pixels = static_cast<uint8_t*>(memory);
  s->bytes_per_row = static_cast<int32_t>(row);
  // Makes heap_bitmap_free release the record only and leave the caller's pixels alone.
  s->caller_owned = 1;
  return s;
}

// The tag list of an adapter plane: friend (masks), caller memory and its
// row length; NULL when there is nothing to say.
const BitmapTag* plane_tags(BitmapTag* tags, const BitmapHandle* friend_bitmap, void* memory, int bytes_per_row) {
  // At most a friend, the memory, its row length and the end tag are written, which is exactly the
  // four slots plane_new provides.
  int n = 0;
  if (friend_bitmap) tags[n++] = {BMTAG_FRIEND, reinterpret_cast<uintptr_t>(friend_bitmap->store)};
  if (memory) {
    tags[n++] = {BMTAG_MEMORY, reinterpret_cast<uintptr_t>(memory)};
    tags[n++] = {BMTAG_BYTES_PER_ROW, static_cast<uint64_t>(static_cast<int64_t>(bytes_per_row))};
  }
  tags[n] = {BMTAG_END, 0};
  return n ? tags : nullptr;
}

// Copies the rows two planes share (the smaller row length and height).
bool copy_plane_rows(const BitmapHandle* from, BitmapHandle* to) {
  BitmapLock s, d;
  bool ok = bitmap_lock(from, BMLOCK_READ_ONLY, &s) && bitmap_lock(to, 0, &d);
  if (ok) {
    // For planes and masks modulo counts bytes, so it can be used as a copy length directly.
    // Copying a heap alpha plane 10 wide (rows of 12) into one 6 wide (rows of 8) moves 8 bytes
    // per row.
    size_t row = static_cast<size_t>(std::min(s.modulo, d.modulo));
    int rows = std::min(s.height, d.height);
    for (int y = 0; y < rows; y++)
      std::memcpy(static_cast<uint8_t*>(d.pixels) + static_cast<ptrdiff_t>(d.modulo) * y,
                  static_cast<const uint8_t*>(s.pixels) + static_cast<ptrdiff_t>(s.modulo) * y, row);
  }
  bitmap_unlock(&d);
  bitmap_unlock(&s);
  return ok;
}

}  // namespace

bool bitmap_is_video_store(const BitmapHandle* h) {
  // Both halves matter: a handle marked video without the adapter flag is an emulated one, whose
  // pixels live in an ordinary store.
  return h && h->video && (display_adapter_flags() & ADAPTER_VIDEO_BITMAPS);
}

BitmapHandle* bitmap_new(int width, int height, int flags, const void* request) {
  if (width < 0 || height < 0) return nullptr;
  BitmapHandle* h = new_handle(BITMAP_COLOUR, width, height);
  if (!h) return nullptr;
  uint32_t af = display_adapter_flags();
  // Set even when the adapter offers no video bitmaps; the store then comes from one of the later
  // branches and BMATTR_EMULATED_VIDEO reports 1.
  if (flags & BMNEW_VIDEO) h->video = 1;
  if ((flags & BMNEW_VIDEO) && (af & ADAPTER_VIDEO_BITMAPS)) {
    // BMNEW_UNCLEARED has a meaning only for the heap store, so it is stripped before the flags
    // travel on.
    h->store = adapter_alloc_video_bitmap(width, height, flags & ~BMNEW_UNCLEARED, &h->video_alpha, request);
  } else if (af & ADAPTER_OWN_BITMAPS) {
    h->store = adapter_alloc_bitmap(BITMAP_COLOUR, width, height, 0, nullptr);
  } else {
    HeapBitmap* store = heap_bitmap_alloc(width, height, flags & ~BMNEW_UNCLEARED, !(flags & BMNEW_UNCLEARED));
    if (store) heap_bitmap_init(store, request, &h->video_alpha);
    h->store = store;
  }
  // Whichever branch ran, a missing store releases the handle here, so callers never see a handle
  // without one.
  if (!h->store) {
    mem_free(h);
    return nullptr;
  }
  return h;
}

namespace {

// An alpha plane or mask: the adapter's when it owns bitmaps, else a heap
// store over the caller's memory or of its own.
BitmapHandle* plane_new(uint32_t kind, const BitmapHandle* friend_bitmap, int width, int height, int clear,
                        void* memory, int bytes_per_row) {
  if (width < 0 || height < 0) return nullptr;
  BitmapHandle* h = new_handle(kind, width, height);
  if (!h) return nullptr;
  // Tested before the memory argument: an adapter that owns bitmaps receives caller memory as
  // tags, and a heap view over it is made only without such an adapter.
  if (adapter_owns()) {
    BitmapTag tags[4];
    h->store = adapter_alloc_bitmap(static_cast<int>(kind), width, height, clear != 0,
                                    plane_tags(tags, friend_bitmap, memory, bytes_per_row));
  } else if (memory) {
    h->store = heap_over_memory(kind, width, height, memory, bytes_per_row);
  } else if (kind == BITMAP_ALPHA) {
    h->store = alpha_plane_heap_new(width, height, clear);
  } else {
    h->store = mask_heap_new(friend_bitmap, width, height, clear);
  }
  if (!h->store) {
    mem_free(h);
    return nullptr;
  }
  return h;
}

}  // namespace

BitmapHandle* alpha_plane_new(int width, int height, int clear, void* memory, int bytes_per_row) {
  return plane_new(BITMAP_ALPHA, nullptr, width, height, clear, memory, bytes_per_row);
}

BitmapHandle* mask_new(const BitmapHandle* friend_bitmap, int width, int height, int clear, void* memory,
                       int bytes_per_row) {
  return plane_new(BITMAP_MASK, friend_bitmap, width, height, clear, memory, bytes_per_row);
}

BitmapHandle* alpha_duplicate(const BitmapHandle* alpha, int width, int height) {
  // NULL is returned both for a missing source and for a failed copy, so a caller that must tell
  // them apart has to check its source first.
  if (!alpha) return nullptr;
  BitmapHandle* copy = alpha_plane_new(width, height, 0, nullptr, 0);
  if (copy && !copy_plane_rows(alpha, copy)) {
    plane_free(copy);
    return nullptr;
  }
  return copy;
}

BitmapHandle* mask_duplicate(const BitmapHandle* friend_bitmap, const BitmapHandle* mask, int width, int height) {
  if (!mask) return nullptr;
  BitmapHandle* copy = mask_new(friend_bitmap, width, height, 0, nullptr, 0);
  if (copy && !copy_plane_rows(mask, copy)) {
    plane_free(copy);
    return nullptr;
  }
  return copy;
}

void bitmap_free(BitmapHandle* h) {
  if (!h) return;
  // The video test has to come first, as in bitmap_new: an adapter may set both flags, and its
  // video bitmaps must go back through their own call.
  if (bitmap_is_video_store(h))
    adapter_free_video_bitmap(h->store);
  else if (adapter_owns())
    adapter_free_bitmap(h->store);
  else
    heap_bitmap_free(static_cast<HeapBitmap*>(h->store));
  mem_free(h);
}

void plane_free(BitmapHandle* h) {
  if (!h) return;
  // No video test is needed, because plane_new never marks a handle as video.
  if (adapter_owns())
    adapter_free_bitmap(h->store);
  else
    heap_bitmap_free(static_cast<HeapBitmap*>(h->store));
  mem_free(h);
}

// Both records stay the caller's, so a wrapped handle must not be given to plane_free, which would
// free them. Nothing is checked here, and bytes_per_row is used as it stands, with no standard row
// for 0.
void plane_wrap(BitmapHandle* handle, HeapBitmap* store, uint32_t kind, void* memory, int width, int height,
                int bytes_per_row) {
  *store = HeapBitmap{};
  store->kind = kind;
  store->width = width;
  store->height = height;
  store->pixels = static_cast<uint8_t*>(memory);
  store->bytes_per_row = bytes_per_row;
  store->caller_owned = 1;
  *handle = BitmapHandle{};
  handle->kind = kind;
  handle->store = store;
  handle->width = width;
  handle->height = height;
}

void* bitmap_lock(const void* handle_or_store, int flags, BitmapLock* lock) {
  *lock = BitmapLock{};
  if (!handle_or_store) return nullptr;
  // A bare store brings no handle, so its kind is read from the store on the heap, while an
  // adapter's store is described as colour.
  const bool by_store = flags & BMLOCK_STORE;
  const auto* h = by_store ? nullptr : static_cast<const BitmapHandle*>(handle_or_store);
  const void* store = by_store ? handle_or_store : h->store;
  if (!store) return nullptr;
  if (adapter_owns()) {
    AdapterLockInfo info{};
    void* token = adapter_lock_bitmap(const_cast<void*>(store), flags & BMLOCK_READ_ONLY, &info);
    if (!token) return nullptr;
    lock->pixels = info.pixels;
    lock->modulo = info.modulo;
    lock->width = info.width;
    lock->height = info.height;
    // The adapter reports only pointer and sizes; the format follows from the handle's kind, and
    // for colour from the display's current pixel format.
    if (h && h->kind != BITMAP_COLOUR) {
      lock->format = h->kind == BITMAP_ALPHA ? PIXFMT_ALPHA8 : PIXFMT_MASK1;
      lock->bytes_per_pixel = 1;
    } else {
      lock->format = display_adapter_record()->pixel_format;
      lock->bytes_per_pixel = pixel_format_bytes(lock->format);
    }
    lock->token = token;
    return token;
  }
  const auto* s = static_cast<const HeapBitmap*>(store);
  uint32_t kind = h ? h->kind : s->kind;
  if (kind == BITMAP_COLOUR) {
    if (h && bitmap_is_video_store(h)) return nullptr;  // an adapter video bitmap has no heap view
    heap_bitmap_lock(s, lock);
    return lock->token;
  }
  // An unknown kind fails with the token still NULL from the reset at the top.
  if (kind != BITMAP_ALPHA && kind != BITMAP_MASK) return nullptr;
  lock->pixels = s->pixels;
  lock->modulo = s->bytes_per_row;
  lock->bytes_per_pixel = 1;
  lock->width = s->width;
  lock->height = s->height;
  lock->format = kind == BITMAP_ALPHA ? PIXFMT_ALPHA8 : PIXFMT_MASK1;
  lock->software = 1;
  lock->token = BITMAP_HEAP_TOKEN;
  return lock->token;
}

void bitmap_unlock(BitmapLock* lock) {
  if (!lock->token) return;
  // Plane and mask views of heap memory are marked software, and their token is a constant the
  // adapter never issued, so it is not handed over.
  if (adapter_owns() && !lock->software) adapter_unlock_bitmap(lock->token);
  // Clearing the token turns a second unlock of the same lock into a no-op.
  lock->token = nullptr;
}

int64_t bitmap_query(const void* handle, int code) {
  if ((code >= 5 && code <= 12) || (code >= 15 && code <= 17)) return query_fallback(handle, code);
  const auto* h = static_cast<const BitmapHandle*>(handle);
  // These codes read the handle, so NULL gives 0 for them. Other codes, BMATTR_PIXELS among them,
  // may reach the fallback with a NULL handle.
  const bool checked = code == 0 || (code >= 1 && code <= 4) || code == 13 || code == 14 || (code >= 18 && code <= 22);
  if (checked && !h) return 0;
  switch (code) {
    case BMATTR_WIDTH: return h->width;
    case BMATTR_HEIGHT: return h->height;
    case BMATTR_VIDEO: return h->video;
    case BMATTR_VIDEO_ALPHA: return h->video_alpha;
    case BMATTR_STORE: return static_cast<int64_t>(reinterpret_cast<intptr_t>(h->store));
    case BMATTR_EMULATED_VIDEO: return h->video && !(display_adapter_flags() & ADAPTER_VIDEO_BITMAPS);
    default: break;
  }
  if (adapter_owns()) {
    switch (code) {
      case BMATTR_ALPHA_ROW_BYTES:
      case BMATTR_MASK_ROW_BYTES: return adapter_bitmap_row_bytes(h->store);
      case BMATTR_ROW_PIXELS: {
        int bpp = pixel_format_bytes(display_adapter_record()->pixel_format);
        // Converts bytes to pixels: a row of 64 bytes at 4 bytes per pixel gives 16. A format
        // without a known size gives 0 instead of dividing by it.
        return bpp ? adapter_bitmap_row_bytes(h->store) / bpp : 0;
      }
      case BMATTR_ALPHA_PIXELS:
      case BMATTR_MASK_PIXELS: {
        AdapterLockInfo info{};
        void* token = adapter_lock_bitmap(h->store, 0, &info);
        if (!token) return 0;
        adapter_unlock_bitmap(token);
        return static_cast<int64_t>(reinterpret_cast<intptr_t>(info.pixels));
      }
      case BMATTR_FORMAT: return display_adapter_record()->pixel_format;
      default: break;
    }
  } else if (code >= 1 && code <= 4) {
    // An adapter video bitmap has no HeapBitmap to read, even when the other stores are on the
    // heap.
    if (bitmap_is_video_store(h)) return 0;
    const auto* s = static_cast<const HeapBitmap*>(h->store);
    if (code <= 2) return s->bytes_per_row;
    return static_cast<int64_t>(reinterpret_cast<intptr_t>(s->pixels));
  }
  return query_fallback(handle, code);
}

void bitmap_set_query_fallback(BitmapQueryFallback fallback) { g_query_fallback = fallback; }

void video_bitmap_enable_alpha(BitmapHandle* h, intptr_t arg) {
  // Does nothing for ordinary bitmaps or when alpha is already on, so the adapter method runs at
  // most once per handle; an emulated video bitmap only gets the mark.
  if (!h || !h->video || h->video_alpha) return;
  if (display_adapter_flags() & ADAPTER_VIDEO_BITMAPS) adapter_video_bitmap_method(h->store, 1, 1, arg);
  h->video_alpha = 1;
}

void* plugin_info_of(const void* record) {
  if (!record) return nullptr;
  void* p;
  // Copying the bytes reads the slot without treating the record as any particular type.
  std::memcpy(&p, static_cast<const char*>(record) + sizeof(void*), sizeof p);
  return p;
}
