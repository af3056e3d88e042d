// Mapping a picture with its mask and alpha plane through a 2x3 matrix
// (turns, scales, shears) into a destination that the caller has cleared,
// plain (nearest source pixel) or smooth (2x2 bilinear). Every destination
// pixel inside the mapped area is traced back through the inverse matrix;
// pixels outside it are not touched.
#pragma once

#include <cstdint>

struct AffineJob {
  const void* src;  // may be NULL: only the planes are made
  void* dst;
  const uint8_t* src_mask;  // row 0 of the rectangle; its first bit is src_mask_start_bit
  uint8_t* dst_mask;
  int src_mask_start_bit;
  const uint8_t* src_alpha;
  uint8_t* dst_alpha;
  int src_w, src_h;
  int src_modulo;  // pixels
  int dst_w, dst_h;
  int dst_modulo;  // pixels
  int src_mask_modulo, dst_mask_modulo, src_alpha_modulo, dst_alpha_modulo;  // bytes
  // A source point (x, y) goes to (m0 x + m2 y + m4, m1 x + m3 y + m5); the
  // caller has moved the result's box to the origin through m4 and m5.
  double m[6];
  int smooth;
  int format;  // PixelFormat
  int bytes_per_pixel;  // 2 or 4; other values make only the planes
};

// The inverse of the matrix and the box of the mapped source corners.
struct AffineInverse {
  double i[6];
  double left, top, right, bottom;
};
// False when the matrix cannot be inverted (a zero or non-finite
// determinant, or an inverse that is not finite): nothing can be sampled.
bool pix_affine_inverse(const AffineJob& job, AffineInverse* out);

// The destination columns [*p, *q] of row y whose traced point lies inside
// the source (P > Q: none).
void pix_affine_span(int y, int src_w, int src_h, const AffineInverse& inv, double* p, double* q);

// The 2x2 sample at (sx, sy) written into *pixel with pixel_write_rgb; the
// alpha result into *alpha when the source has an alpha plane. Returns
// false, writing nothing, when all four samples are masked.
bool pix_affine_sample(const AffineJob& job, double sx, double sy, void* pixel, uint8_t* alpha);

void pix_affine_transform(const AffineJob& job);
