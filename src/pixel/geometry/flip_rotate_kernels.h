// Mirroring a picture with its mask and alpha plane in place, and turning
// one by a quarter turn into a new buffer. Raw buffers only.
#pragma once

#include <cstdint>

struct FlipJob {
  void* pixels;
  int width, height;
  int modulo;  // pixels
  uint8_t* mask;  // or NULL
  int mask_modulo;  // bytes
  uint8_t* alpha;  // or NULL
  int alpha_modulo;  // bytes
  int horizontal;  // 1 left-right, 0 top-bottom
  int bytes_per_pixel;  // 2 or 4; other values leave the pixels alone
  uint8_t* scratch;  // at least one mask row; a left-right flip of a mask needs it
};
// Top-bottom: rows r and height - 1 - r exchanged (whole mask rows, width
// alpha bytes). Left-right: pixels and alpha bytes j and width - 1 - j
// exchanged; mask bit j becomes bit width - 1 - j of the row's copy, so the
// padding bits after the last pixel keep their values.
void pix_flip(const FlipJob& job);

struct RotateJob {
  const void* src;
  void* dst;
  const uint8_t* src_mask;  // or NULL; row 0 of the rectangle, its first bit src_mask_start_bit
  uint8_t* dst_mask;  // cleared by the caller: only set bits are written
  int src_mask_start_bit;
  const uint8_t* src_alpha;  // or NULL
  uint8_t* dst_alpha;
  int src_w, src_h;  // W x H; the destination is H x W
  int src_modulo, dst_modulo;  // pixels
  int src_mask_modulo, dst_mask_modulo, src_alpha_modulo, dst_alpha_modulo;  // bytes
  int bytes_per_pixel;  // 2 or 4
  int direction;  // 1: dst (x, y) = src (W - 1 - y, x), counter-clockwise; else src (y, H - 1 - x)
};
void pix_rotate90(const RotateJob& job);
void pix_rotate90_32(const RotateJob& job);
void pix_rotate90_16(const RotateJob& job);
void pix_rotate90_mask(const RotateJob& job);
void pix_rotate90_plane(const RotateJob& job);
