// The display adapter as the bitmap layer sees it: the record that the
// plug-in API's set_display_adapter fills (flags, caps, pixel format, code
// kind, screen format and the bitmap entry points), and the calls made
// through it. No adapter is installed by default; then every store is a
// heap store and every operation runs the software kernels.
//
// An entry point of a plug-in of the foreign code kind is never called: such
// a call, like a call of a missing entry, yields 0 (a NULL store, a failed
// lock, a size of 0).
#pragma once

#include <cstdint>

#include "base/error_codes.h"
#include "pixel/bitmap/bitmap_handle.h"

// AdapterFlags.
enum : uint32_t {
  ADAPTER_EXCLUSIVE = 0x1,
  ADAPTER_DISPLAY_BITMAPS = 0x2,  // display-bound hardware bitmaps
  ADAPTER_SOFTWARE_FALLBACK = 0x4,
  ADAPTER_SCALES = 0x8,  // BltBitMap scales by itself
  ADAPTER_VIDEO_BITMAPS = 0x10,  // AllocVideoBitMap, FreeVideoBitMap, DoVideoBitMapMethod
  ADAPTER_OWN_BITMAPS = 0x20,  // AllocBitMap, FreeBitMap, LockBitMap, UnLockBitMap, GetBitMapAttr
  ADAPTER_HW_DOUBLE_BUFFER = 0x40,
  ADAPTER_INVERTED_ALPHA = 0x80,  // colours carry 255 - alpha
  ADAPTER_CLOSED_DISPLAYS = 0x1000,
};

// Drawing caps: what the adapter draws into its own bitmaps.
enum : uint32_t {
  ADAPTER_CAP_BLIT = 0x1,
  ADAPTER_CAP_BLIT_MASKED = 0x2,
  ADAPTER_CAP_BLIT_ALPHA = 0x4,
  ADAPTER_CAP_RECT_FILL = 0x8,
  ADAPTER_CAP_WRITE_PIXEL = 0x10,
  ADAPTER_CAP_LINE = 0x20,
};

// The tag list handed to AllocBitMap: {tag, value} items ended by tag 0.
struct BitmapTag {
  uint32_t tag;
  uint64_t value;
};
enum : uint32_t {
  BMTAG_END = 0,
  BMTAG_FRIEND = 1,  // the adapter store the new bitmap must match
  BMTAG_MEMORY = 2,  // caller pixel memory
  BMTAG_BYTES_PER_ROW = 3,  // of that memory
};
// The tags of ReadVideoPixels.
enum : uint32_t {
  BMTAG_READ_HAS_ALPHA = 1,
  BMTAG_READ_FORMAT = 2,
};

// What LockBitMap fills.
struct AdapterLockInfo {
  void* pixels;
  int32_t modulo;  // in pixels
  int32_t reserved;
  int32_t width, height;
};

// The record handed to BltBitMap, zeroed before each call.
struct AdapterBlit {
  int32_t src_x, src_y, dst_x, dst_y;
  int32_t width, height;
  int32_t scaled_width, scaled_height;  // 0 here
  int32_t smooth;  // 0 here
  uint8_t reserved[4];
  void* mask;  // masked blits: the mask's store
  void* alpha;  // alpha blits: the alpha plane's store
};
static_assert(sizeof(AdapterBlit) == 56, "AdapterBlit is a 56-byte record");

// BltBitMap flags.
enum : uint32_t {
  ADAPTER_BLIT_SRC_VIDEO = 0x1,  // plain blit from a video bitmap
  ADAPTER_BLIT_DST_PLAIN = 0x2,
  ADAPTER_BLIT_DST_VIDEO = 0x4,
  ADAPTER_BLIT_COMBINE = 0x8,
  ADAPTER_BLIT_TARGET_PLANES = 0x10,
};
// RectFill, WritePixel and Line flags.
enum : uint32_t {
  ADAPTER_DRAW_PLAIN = 0x1,
  ADAPTER_DRAW_VIDEO = 0x2,
  ADAPTER_DRAW_TARGET_PLANES = 0x4,
};

// GetBitMapAttr attributes.
enum : int { ADAPTER_ATTR_WIDTH = 0, ADAPTER_ATTR_HEIGHT = 1, ADAPTER_ATTR_BYTES_PER_ROW = 2 };

struct DisplayAdapterEntries {
  void* (*AllocBitMap)(int kind, int width, int height, int clear, const BitmapTag* tags);
  void (*FreeBitMap)(void* store);
  void* (*LockBitMap)(void* store, int read_only, AdapterLockInfo* info, void* reserved);
  void (*UnLockBitMap)(void* token);
  int64_t (*GetBitMapAttr)(void* store, int attribute, void* reserved);  // ADAPTER_ATTR_*
  void (*FreeVideoBitMap)(void* store);
  int (*DoVideoBitMapMethod)(void* store, int method, int count, intptr_t argument);
  // The pixels of a video bitmap, rows as wide as the bitmap, or NULL. Tags:
  // BMTAG_READ_HAS_ALPHA and BMTAG_READ_FORMAT, each an int32_t* to fill.
  void* (*ReadVideoPixels)(void* store, const BitmapTag* tags);
  void (*FreeVideoPixels)(void* pixels);
  int (*BltBitMap)(void* src, void* dst, AdapterBlit* blit, uint32_t flags, void* reserved);
  int (*RectFill)(void* store, int x, int y, int width, int height, uint32_t colour, uint32_t flags, void* reserved);
  int (*WritePixel)(void* store, int x, int y, uint32_t colour, uint32_t flags, void* reserved);
  int (*Line)(void* store, int x1, int y1, int x2, int y2, uint32_t colour, uint32_t flags, void* reserved);
  // The plug-in host's services around the adapter: AllocVideoBitMap with
  // its request record, and the offer of an ARGB array as a hardware bitmap
  // (transparency 1 none, 2 alpha, 3 mask colour; *handled 0 when it built one).
  void* (*alloc_video_bitmap)(int width, int height, int flags, int32_t* video_alpha, const void* request);
  ErrorCode (*bitmap_from_pixels)(const uint32_t* pixels, int key, int width, int height, int pixels_per_row,
                                  int transparency, const BitmapHandle* friend_bitmap, BitmapHandle** out_bitmap,
                                  BitmapHandle** out_alpha, int* handled);
};

struct DisplayAdapterRecord {
  uint32_t flags;  // AdapterFlags
  uint32_t drawing_caps;
  uint32_t bitmap_caps;  // 0x1, 0x2, 0x4, 0x8 allow the creation flags 0x4, 0x10, 0x40, 0x80
  int32_t pixel_format;  // of every adapter bitmap
  int32_t foreign;  // code kind: entry points are never called
  int32_t screen_format;  // of heap colour bitmaps; -1 = none (then 10)
  DisplayAdapterEntries entries;
};

// Installs a copy of the record (NULL removes the adapter).
void display_adapter_install(const DisplayAdapterRecord* record);
// The installed record or NULL.
const DisplayAdapterRecord* display_adapter_record();
// The installed AdapterFlags and drawing caps (0 without an adapter).
uint32_t display_adapter_flags();
uint32_t display_adapter_caps();
// Of the requested creation flags, those the adapter supports for hardware
// bitmaps: 0 without AdapterFlags 0x10; 0x8 needs 0x10, 0x20 needs 0x2, and
// 0x4, 0x10, 0x40, 0x80 need bitmap caps 0x1, 0x2, 0x4, 0x8.
int adapter_hardware_bitmap_flags(int requested);

// What the display floor tells the bitmap layer about the current output
// device, for the BltBitMap, RectFill, WritePixel and Line flags.
struct OutputTargetState {
  const BitmapHandle* colour_target;  // the output device's colour target or NULL
  int device_kind;  // ObjectType: DISPLAY 21, BRUSH 3, MASK 28, ALPHACHANNEL 30 ...
  int double_buffering;  // the current display double-buffers
  int with_mask_and_alpha;  // selected with its mask and alpha
};
using OutputTargetQuery = void (*)(OutputTargetState* out);
void bitmap_set_output_target_query(OutputTargetQuery query);
OutputTargetState bitmap_output_target();

// BltBitMap flags of a blit from src into dst (kind 0 plain, 1 masked, 2 alpha).
enum : int { ADAPTER_BLIT_PLAIN_KIND = 0, ADAPTER_BLIT_MASKED_KIND = 1, ADAPTER_BLIT_ALPHA_KIND = 2 };
uint32_t adapter_blit_flags(const BitmapHandle* src, const BitmapHandle* dst, int kind);
// RectFill, WritePixel and Line flags for a destination, and the colour as
// the adapter takes it (255 - alpha under AdapterFlags 0x80 unless flag 4).
uint32_t adapter_draw_flags(const BitmapHandle* dst);
uint32_t adapter_draw_colour(uint32_t colour, uint32_t draw_flags);

// ---- Calls through the installed adapter (0 / NULL when none or foreign) ----
void* adapter_alloc_bitmap(int kind, int width, int height, int clear, const BitmapTag* tags);
void adapter_free_bitmap(void* store);
void* adapter_lock_bitmap(void* store, int read_only, AdapterLockInfo* info);
void adapter_unlock_bitmap(void* token);
int64_t adapter_bitmap_row_bytes(void* store);
int64_t adapter_bitmap_attr(void* store, int attribute);
void* adapter_alloc_video_bitmap(int width, int height, int flags, int32_t* video_alpha, const void* request);
void adapter_free_video_bitmap(void* store);
int adapter_video_bitmap_method(void* store, int method, int count, intptr_t argument);
// ReadVideoPixels with both tags (has_alpha and format are set to 0 and -1
// first); FreeVideoPixels.
void* adapter_read_video_pixels(void* store, int32_t* has_alpha, int32_t* format);
void adapter_free_video_pixels(void* pixels);
int adapter_blit(void* src, void* dst, AdapterBlit* blit, uint32_t flags);
int adapter_rect_fill(void* store, int x, int y, int width, int height, uint32_t colour, uint32_t flags);
int adapter_write_pixel(void* store, int x, int y, uint32_t colour, uint32_t flags);
int adapter_line(void* store, int x1, int y1, int x2, int y2, uint32_t colour, uint32_t flags);
// ERR_NONE with *handled 1 when there is no adapter service to ask.
ErrorCode adapter_bitmap_from_pixels(const uint32_t* pixels, int key, int width, int height, int pixels_per_row,
                                     int transparency, const BitmapHandle* friend_bitmap, BitmapHandle** out_bitmap,
                                     BitmapHandle** out_alpha, int* handled);
