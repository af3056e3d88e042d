/*
 * Flips a picture in place, or turns it by a quarter into a second buffer, with its mask and alpha
 * plane. pix_flip swaps whole rows or reverses each one, and pix_rotate90 hands each plane that
 * has both a source and a destination to its own routine. The rotations share rotate_walk, which
 * pairs source and destination positions, so the direction is decided in one place. A rotated
 * destination is src_h wide and src_w high.
 */
#include "pixel/geometry/flip_rotate_kernels.h"

#include <algorithm>
#include <cstring>

#include "pixel/kernels/pixel_rows.h"

namespace {

// Swaps the outermost rows first and works inwards; with an odd number of rows the middle one
// stays.
template <typename T>
void flip_rows(T* base, int modulo, int count, int rows) {
  for (int r = 0; r < rows / 2; r++)
    std::swap_ranges(row_at(base, modulo, r), row_at(base, modulo, r) + count, row_at(base, modulo, rows - 1 - r));
}

template <typename T>
void mirror_rows(T* base, int modulo, int width, int rows) {
  for (int r = 0; r < rows; r++) std::reverse(row_at(base, modulo, r), row_at(base, modulo, r) + width);
}

// The destination position of source (x, y): the inverse of the mapping.
// Direction 1 reads dst (x, y) from src (W - 1 - y, x), so src (sx, sy) lands
// at (sy, W - 1 - sx); the other direction at (H - 1 - sy, sx).
template <typename Put>
void rotate_walk(const RotateJob& j, Put put) {
  constexpr int kTile = 32;  // both sides stay in the cache
  for (int ty = 0; ty < j.src_h; ty += kTile)
    for (int tx = 0; tx < j.src_w; tx += kTile) {
      // Trims the last tiles: a width of 70 is walked as 0..31, 32..63 and 64..69.
      const int y_end = std::min(ty + kTile, j.src_h), x_end = std::min(tx + kTile, j.src_w);
      for (int sy = ty; sy < y_end; sy++)
        for (int sx = tx; sx < x_end; sx++) {
          // In a 3 x 2 source, pixel (0, 0) goes to (0, 2) for direction 1 and to (1, 0)
          // otherwise.
          if (j.direction == 1)
            put(sx, sy, sy, j.src_w - 1 - sx);
          else
            put(sx, sy, j.src_h - 1 - sy, sx);
        }
    }
}

// Writes while it still reads, so source and destination must not overlap.
template <typename T>
void rotate_plane(const RotateJob& j, const T* src, int src_modulo, T* dst, int dst_modulo) {
  rotate_walk(j, [&](int sx, int sy, int dx, int dy) { *pixel_at(dst, dst_modulo, dx, dy) = *pixel_at(src, src_modulo, sx, sy); });
}

}  // namespace

void pix_flip(const FlipJob& f) {
  if (f.width <= 0 || f.height <= 0) return;
  const int bpp = f.bytes_per_pixel;
  if (!f.horizontal) {
    if (bpp == 4) flip_rows(static_cast<uint32_t*>(f.pixels), f.modulo, f.width, f.height);
    if (bpp == 2) flip_rows(static_cast<uint16_t*>(f.pixels), f.modulo, f.width, f.height);
    // Rows trade places without any bit moving sideways, so whole mask rows are swapped, padding
    // included.
    if (f.mask) flip_rows(f.mask, f.mask_modulo, f.mask_modulo, f.height);
    if (f.alpha) flip_rows(f.alpha, f.alpha_modulo, f.width, f.height);
    return;
  }
  if (bpp == 4) mirror_rows(static_cast<uint32_t*>(f.pixels), f.modulo, f.width, f.height);
  if (bpp == 2) mirror_rows(static_cast<uint16_t*>(f.pixels), f.modulo, f.width, f.height);
  if (f.alpha) mirror_rows(f.alpha, f.alpha_modulo, f.width, f.height);
  if (f.mask && f.scratch) {
    for (int r = 0; r < f.height; r++) {
      uint8_t* row = row_at(f.mask, f.mask_modulo, r);
      // The copy is needed because bits are overwritten before they are read: at width 10, bit 0
      // takes old bit 9 and bit 9 later needs old bit 0. The scratch buffer must hold mask_modulo
      // bytes.
      std::memcpy(f.scratch, row, static_cast<size_t>(f.mask_modulo));
      for (int j = 0; j < f.width; j++) mask_bit_put(row, j, mask_bit(f.scratch, f.width - 1 - j));
    }
  }
}

void pix_rotate90_32(const RotateJob& j) {
  rotate_plane(j, static_cast<const uint32_t*>(j.src), j.src_modulo, static_cast<uint32_t*>(j.dst), j.dst_modulo);
}

void pix_rotate90_16(const RotateJob& j) {
  rotate_plane(j, static_cast<const uint16_t*>(j.src), j.src_modulo, static_cast<uint16_t*>(j.dst), j.dst_modulo);
}

void pix_rotate90_plane(const RotateJob& j) {
  rotate_plane(j, j.src_alpha, j.src_alpha_modulo, j.dst_alpha, j.dst_alpha_modulo);
}

// Only sets bits and never clears them, so the destination mask must be zeroed beforehand.
void pix_rotate90_mask(const RotateJob& j) {
  rotate_walk(j, [&](int sx, int sy, int dx, int dy) {
    if (mask_bit(row_at(j.src_mask, j.src_mask_modulo, sy), j.src_mask_start_bit + sx)) mask_bit_set(row_at(j.dst_mask, j.dst_mask_modulo, dy), dx);
  });
}

void pix_rotate90(const RotateJob& j) {
  if (j.src_w <= 0 || j.src_h <= 0) return;
  if (j.src && j.dst) {
    // Other pixel sizes skip the colours, but the mask and alpha plane are still turned.
    if (j.bytes_per_pixel == 4) pix_rotate90_32(j);
    if (j.bytes_per_pixel == 2) pix_rotate90_16(j);
  }
  if (j.src_mask && j.dst_mask) pix_rotate90_mask(j);
  if (j.src_alpha && j.dst_alpha) pix_rotate90_plane(j);
}
