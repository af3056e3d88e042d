// Resizing a picture together with its 1-bit mask and 8-bit alpha plane, in
// a plain (nearest neighbour) and a smooth (bilinear) form. The bitmap
// operations and the video player (on its frames, with tables of its own)
// call it on raw buffers; it never sees a bitmap handle.
#pragma once

#include <cstdint>

#include "base/error_codes.h"

// The four tables of the smooth mode, destination width + 1 and destination
// height + 1 entries: the whole source column (row) of each destination
// column (row) and its 16-bit fraction; and two scratch rows of source rows
// already mixed across (four 16-bit channels per destination pixel), which
// consecutive destination rows share. Grown by grow_scale_tables, never
// shrunk.
struct ScaleTables {
  int32_t* col_index;
  int32_t* col_frac;
  int32_t* row_index;
  int32_t* row_frac;
  int16_t* mixed[2];
  int32_t width_capacity, height_capacity;
};
// Makes room for a target of width x height (ERR_MEM; the old tables stay).
ErrorCode grow_scale_tables(ScaleTables* tables, int width, int height);
void scale_tables_free(ScaleTables* tables);

struct ScaleJob {
  const void* src;  // NULL: only the mask and the alpha plane are scaled
  void* dst;
  const uint8_t* src_mask;  // row 0 of the rectangle; its first bit is mask_start_bit
  uint8_t* dst_mask;
  const uint8_t* src_alpha;  // the rectangle's first byte
  uint8_t* dst_alpha;
  int mask_start_bit;
  int src_w, src_h, dst_w, dst_h;
  int src_modulo, dst_modulo;  // pixels
  int src_mask_modulo, dst_mask_modulo, src_alpha_modulo, dst_alpha_modulo;  // bytes
  int smooth;
  int format;  // PixelFormat
  int bytes_per_pixel;  // 2 or 4; other values scale no pixels
  const ScaleTables* tables;  // the smooth mode's, room for dst_w x dst_h
};

// Nearest: column step trunc(65536 * (float) (src_w / dst_w)) in 16.16,
// rows from a float accumulator of src_h / dst_h; every plane alike.
// Bilinear: 16.16 positions j * trunc((src_w - 1) * 65536 / dst_w), the 2x2
// neighbours mixed per channel in integers; the mask is taken at the whole
// position, and so is the alpha plane when there is a mask, else the alpha
// is mixed as a channel. Without source pixels only the mask and the alpha
// plane are scaled (nearest).
void pix_scale(const ScaleJob& job);

// The nearest forms on their own (they scale the mask and the alpha plane
// first when given).
void pix_scale_nearest32(const ScaleJob& job);
void pix_scale_nearest16(const ScaleJob& job);
void pix_scale_mask(const ScaleJob& job);
void pix_scale_plane(const ScaleJob& job);
