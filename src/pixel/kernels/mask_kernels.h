// Kernels on 1-bit masks and 8-bit planes. Every buffer comes with its row
// length in bytes (modulo) and the x, y at which the rectangle starts in it;
// mask positions count bits from the most significant bit of each row's
// first byte. Rectangles are clipped by the callers.
#pragma once

#include <cstddef>
#include <cstdint>

// MaskMode: how a source bit (or a source reckoned visible) combines into a mask.
enum MaskMode : int {
  MASKVISIBLE = 0,      // set where the source is set
  MASKINVISIBLE = 1,    // clear where the source is set
  MASKVANILLACOPY = 2,  // copy the source bit
  MASKXOR = 3,
  MASKAND = 4,
  MASKOR = 5,
};

// Combines a source bit rectangle into a destination by MaskMode; the two
// bit cursors are independent. Modes above 5 do nothing.
void mask_combine_bits(const uint8_t* src, int sx, int sy, uint8_t* dst, int dx, int dy, int width, int height,
                       int mode, int src_modulo, int dst_modulo);
// Modes 0, 2 and 5 set every bit of the rectangle, 1 clears, 3 toggles, 4
// (AND with ones) and modes above 5 leave the mask unchanged.
void mask_fill_bits(uint8_t* bits, int x, int y, int width, int height, int mode, int modulo);
// Sets bits x1 through x2 (x1 <= x2) of row y.
void pix_mask_line(uint8_t* mask, int modulo, int x1, int y, int x2);

// AlphaMode of pix_alpha_copy, s the source and d the destination byte.
enum AlphaMode : int {
  ALPHA_COPY = 0,             // d = s (also every value not listed)
  ALPHA_COPY_NONZERO = 1,     // d = s where s != 0
  ALPHA_INVERT_NONZERO = 2,   // d = 255 - s where s != 0
  ALPHA_OPAQUE_NONZERO = 3,   // d = 255 where s != 0
  ALPHA_SCALE_NONZERO = 4,    // d = level * s / 255 where s != 0
  ALPHA_INVERT_BOTH = 5,      // d = 255 - s where s and d are non-zero
  ALPHA_LEVEL_NONZERO = 6,    // d = level where s != 0
  ALPHA_INTERSECT = 7,        // d = s where s and d are non-zero, else 0
  ALPHA_OPAQUE_FULL = 8,      // d = 255 where s == 255
  ALPHA_OVER = 9,             // "over": min(255, ((255 - s) d + 255 s + 127) / 255)
};
void pix_alpha_copy(const uint8_t* src, int sx, int sy, int src_modulo, uint8_t* dst, int dx, int dy, int dst_modulo,
                    int width, int height, int mode, int level);
// The combination of one alpha-copy byte (exposed for the callers that work
// byte by byte).
uint8_t alpha_combine(uint8_t s, uint8_t d, int mode, int level);

// Mask bits from plane bytes, a byte of 255 counting as visible: 0 and 2
// copy that, 1 its opposite, 3 toggles where visible, 5 sets where visible,
// 4 keeps a bit only where visible (AND, as mask_combine_bits); above 5 nothing.
void pix_alpha_to_mask(const uint8_t* plane, int px, int py, int plane_modulo, uint8_t* mask, int mx, int my,
                       int mask_modulo, int width, int height, int mode);

// The clip-region combination of the central blit. The scratch is written at
// the source position (sx, sy)... for width x height: without src_alpha it is
// a mask whose bit is the region bit AND (when given) the source mask's bit;
// with src_alpha it is a plane whose byte is the source alpha byte where the
// region bit is set, else 0. The region mask is read relative to its own
// origin (region_x, region_y) in destination coordinates, at (dx, dy)...;
// the source mask and alpha are read at the source position.
struct ClipMaskCombine {
  const uint8_t* region;
  int region_modulo;
  int region_x, region_y;
  uint8_t* scratch;
  int scratch_modulo;
  const uint8_t* src_mask;  // may be NULL
  int src_mask_modulo;
  const uint8_t* src_alpha;  // may be NULL; makes the scratch an 8-bit plane
  int src_alpha_modulo;
  int sx, sy, dx, dy, width, height;
};
void pix_mask_to_plane(const ClipMaskCombine& a);

// One byte into a plane wherever a mask bit is set.
void pix_fill_plane_masked(const uint8_t* mask, int mx, int my, int mask_modulo, uint8_t* plane, int px, int py,
                           int plane_modulo, int width, int height, uint8_t value);
// Each plane byte becomes value where the mask bit is set, else 0.
void pix_mask_to_alpha(const uint8_t* mask, int mx, int my, int mask_modulo, uint8_t* plane, int px, int py,
                       int plane_modulo, int width, int height, uint8_t value);
// One byte into every byte of a plane rectangle.
void pix_fill_plane_rect(uint8_t* plane, int x, int y, int modulo, int width, int height, uint8_t value);
// Every byte b of count packed bytes becomes level * b / 255 (src may be dst).
void pix_scale_plane_level(const uint8_t* src, uint8_t* dst, size_t count, int level);
