/*
 * Holds the installed display adapter's record and passes bitmap work on to its entry points. The
 * wrappers fetch their function through entry(), and when that yields NULL they do nothing or
 * return a neutral result, which callers must be ready for. The flag helpers combine the kind of
 * store with the state of the output device, asked anew through the query each time. The record
 * and the query are globals without a lock, so installing must not overlap with calls.
 */
#include "pixel/bitmap/bitmap_adapter.h"

namespace {

DisplayAdapterRecord g_record;
bool g_installed = false;
OutputTargetQuery g_output_query = nullptr;

// The entry to call, or NULL when there is no adapter, it is of the foreign
// code kind, or it lacks the entry.
template <typename F>
F entry(F DisplayAdapterEntries::*member) {
  // Taking a pointer to member lets this one test serve every wrapper, with the function type
  // deduced from the field.
  if (!g_installed || g_record.foreign) return nullptr;
  return g_record.entries.*member;
}

}  // namespace

void display_adapter_install(const DisplayAdapterRecord* record) {
  g_installed = record != nullptr;
  // Copied by value, so the caller's record need not outlive the call. Removal clears the copy,
  // which leaves no stale entry points behind.
  g_record = record ? *record : DisplayAdapterRecord{};
}

const DisplayAdapterRecord* display_adapter_record() { return g_installed ? &g_record : nullptr; }
// A foreign adapter still reports its flags and caps, though entry() refuses its functions, so a
// set flag does not prove that a call will reach the adapter.
uint32_t display_adapter_flags() { return g_installed ? g_record.flags : 0; }
uint32_t display_adapter_caps() { return g_installed ? g_record.drawing_caps : 0; }

// With adapter flags 0x10 and bitmap caps 0x2, a request of 0x1C yields 0x18: 0x8 passes, 0x10 has
// its cap, and 0x4 lacks cap 0x1.
int adapter_hardware_bitmap_flags(int requested) {
  uint32_t flags = display_adapter_flags();
  if (!(flags & ADAPTER_VIDEO_BITMAPS)) return 0;
  uint32_t caps = g_record.bitmap_caps;
  static const struct {
    int creation;
    uint32_t cap;
  } by_cap[] = {{0x4, 0x1}, {0x10, 0x2}, {0x40, 0x4}, {0x80, 0x8}};
  // The 0x10 meant here is the adapter flag tested above, not the creation flag 0x10 in the table.
  int granted = requested & 0x8;  // needs 0x10, which holds here
  if ((requested & 0x20) && (flags & ADAPTER_DISPLAY_BITMAPS)) granted |= 0x20;
  for (const auto& c : by_cap)
    if ((requested & c.creation) && (caps & c.cap)) granted |= c.creation;
  return granted;
}

void bitmap_set_output_target_query(OutputTargetQuery query) { g_output_query = query; }

OutputTargetState bitmap_output_target() {
  // Filled before the query runs, so without a query there is no colour target and no bitmap
  // matches it.
  OutputTargetState s{nullptr, 0, 0, 0};
  if (g_output_query) g_output_query(&s);
  return s;
}

namespace {

bool is_planes_device(int kind) { return kind == 28 || kind == 30; }  // MASK, ALPHACHANNEL

}  // namespace

// A plain blit between two video stores, with video_alpha 0 in the source and a destination that
// is not the colour target, gives 0x4 | 0x1 | 0x8 = 0xD. The same blit masked gives just 0x4.
uint32_t adapter_blit_flags(const BitmapHandle* src, const BitmapHandle* dst, int kind) {
  const bool plain = kind == ADAPTER_BLIT_PLAIN_KIND;
  const bool src_video = bitmap_is_video_store(src), dst_video = bitmap_is_video_store(dst);
  uint32_t flags = dst_video ? ADAPTER_BLIT_DST_VIDEO : ADAPTER_BLIT_DST_PLAIN;
  if (plain && src_video) flags |= ADAPTER_BLIT_SRC_VIDEO;
  if (plain && src_video && !src->video_alpha) flags |= ADAPTER_BLIT_COMBINE;
  OutputTargetState t = bitmap_output_target();
  // The test of dst keeps a null destination from matching a null colour target.
  if (dst && dst == t.colour_target && dst_video) {
    if (!t.double_buffering && t.with_mask_and_alpha) flags |= ADAPTER_BLIT_COMBINE;
    // Double buffering withholds the planes flag from masked and alpha blits only; a plain blit
    // gets it either way.
    if (is_planes_device(t.device_kind) && (plain || !t.double_buffering)) flags |= ADAPTER_BLIT_TARGET_PLANES;
  }
  return flags;
}

uint32_t adapter_draw_flags(const BitmapHandle* dst) {
  const bool video = bitmap_is_video_store(dst);
  uint32_t flags = video ? ADAPTER_DRAW_VIDEO : ADAPTER_DRAW_PLAIN;
  OutputTargetState t = bitmap_output_target();
  if (video && dst == t.colour_target && is_planes_device(t.device_kind) && !t.double_buffering)
    flags |= ADAPTER_DRAW_TARGET_PLANES;
  return flags;
}

// Expects flags from adapter_draw_flags. Blit flags would be misread, as their 0x4 means a video
// destination, not target planes.
uint32_t adapter_draw_colour(uint32_t colour, uint32_t draw_flags) {
  if ((draw_flags & ADAPTER_DRAW_TARGET_PLANES) || !(display_adapter_flags() & ADAPTER_INVERTED_ALPHA)) return colour;
  // Only the top byte changes: 0x40112233 becomes 0xBF112233, since 255 - 64 = 191.
  return ((255 - (colour >> 24)) << 24) | (colour & 0xFFFFFF);
}

void* adapter_alloc_bitmap(int kind, int width, int height, int clear, const BitmapTag* tags) {
  auto f = entry(&DisplayAdapterEntries::AllocBitMap);
  return f ? f(kind, width, height, clear, tags) : nullptr;
}
void adapter_free_bitmap(void* store) {
  if (auto f = entry(&DisplayAdapterEntries::FreeBitMap)) f(store);
}
void* adapter_lock_bitmap(void* store, int read_only, AdapterLockInfo* info) {
  auto f = entry(&DisplayAdapterEntries::LockBitMap);
  // Without an entry *info stays untouched, so the result must be checked before info is read. The
  // result is also the token that adapter_unlock_bitmap takes, in place of the store.
  return f ? f(store, read_only, info, nullptr) : nullptr;
}
void adapter_unlock_bitmap(void* token) {
  if (auto f = entry(&DisplayAdapterEntries::UnLockBitMap)) f(token);
}
int64_t adapter_bitmap_row_bytes(void* store) { return adapter_bitmap_attr(store, ADAPTER_ATTR_BYTES_PER_ROW); }
int64_t adapter_bitmap_attr(void* store, int attribute) {
  auto f = entry(&DisplayAdapterEntries::GetBitMapAttr);
  return f ? f(store, attribute, nullptr) : 0;
}
void* adapter_alloc_video_bitmap(int width, int height, int flags, int32_t* video_alpha, const void* request) {
  auto f = entry(&DisplayAdapterEntries::alloc_video_bitmap);
  return f ? f(width, height, flags, video_alpha, request) : nullptr;
}
void adapter_free_video_bitmap(void* store) {
  if (auto f = entry(&DisplayAdapterEntries::FreeVideoBitMap)) f(store);
}
int adapter_video_bitmap_method(void* store, int method, int count, intptr_t argument) {
  auto f = entry(&DisplayAdapterEntries::DoVideoBitMapMethod);
  return f ? f(store, method, count, argument) : 0;
}
void* adapter_read_video_pixels(void* store, int32_t* has_alpha, int32_t* format) {
  *has_alpha = 0;
  *format = -1;
  auto f = entry(&DisplayAdapterEntries::ReadVideoPixels);
  if (!f) return nullptr;
  // The values are the addresses of the caller's integers, through which the adapter answers. The
  // list itself lives only until this function returns.
  const BitmapTag tags[] = {{BMTAG_READ_HAS_ALPHA, reinterpret_cast<uintptr_t>(has_alpha)},
                            {BMTAG_READ_FORMAT, reinterpret_cast<uintptr_t>(format)},
                            {BMTAG_END, 0}};
  return f(store, tags);
}
void adapter_free_video_pixels(void* pixels) {
  if (auto f = entry(&DisplayAdapterEntries::FreeVideoPixels)) f(pixels);
}
int adapter_blit(void* src, void* dst, AdapterBlit* blit, uint32_t flags) {
  auto f = entry(&DisplayAdapterEntries::BltBitMap);
  return f ? f(src, dst, blit, flags, nullptr) : 0;
}
// The colour passes through unchanged here and in the pixel and line calls, so any alpha inversion
// must be done beforehand with adapter_draw_colour.
int adapter_rect_fill(void* store, int x, int y, int width, int height, uint32_t colour, uint32_t flags) {
  auto f = entry(&DisplayAdapterEntries::RectFill);
  return f ? f(store, x, y, width, height, colour, flags, nullptr) : 0;
}
int adapter_write_pixel(void* store, int x, int y, uint32_t colour, uint32_t flags) {
  auto f = entry(&DisplayAdapterEntries::WritePixel);
  return f ? f(store, x, y, colour, flags, nullptr) : 0;
}
int adapter_line(void* store, int x1, int y1, int x2, int y2, uint32_t colour, uint32_t flags) {
  auto f = entry(&DisplayAdapterEntries::Line);
  return f ? f(store, x1, y1, x2, y2, colour, flags, nullptr) : 0;
}

ErrorCode adapter_bitmap_from_pixels(const uint32_t* pixels, int key, int width, int height, int pixels_per_row,
                                     int transparency, const BitmapHandle* friend_bitmap, BitmapHandle** out_bitmap,
                                     BitmapHandle** out_alpha, int* handled) {
  *handled = 1;
  auto f = entry(&DisplayAdapterEntries::bitmap_from_pixels);
  // ERR_NONE alone does not mean that a bitmap exists. *handled is still 1 here and the output
  // pointers are unwritten, so callers must test *handled before using them.
  if (!f) return ERR_NONE;
  return f(pixels, key, width, height, pixels_per_row, transparency, friend_bitmap, out_bitmap, out_alpha, handled);
}
