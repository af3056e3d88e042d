/*
 * Turns a real-valued source point into one colour. resample_filter_init fills the weight table
 * and sets up the identity mapping; resample_filter_scale has to run again when the mapping's
 * derivatives change, and resample_filter_sample then reads that state without altering it. Pixels
 * are fetched through distort_source_pixel, which gives transparent black outside the source, so
 * the loops need no clipping.
 */
#include "pixel/geometry/resample_filter.h"

#include <algorithm>
#include <cmath>

#include "pixel/bitmap/bitmap_pixels.h"
#include "pixel/kernels/pixel_rows.h"

namespace {

inline int round_channel(double v) {
  const double r = std::floor(v + 0.5);
  return r <= 0 ? 0 : r >= 255 ? 255 : static_cast<int>(r);
}

// A coordinate as an int64, held in double to just outside the source first
// (every point outside reads alike), so no conversion is undefined.
inline int64_t hold(double v, int size) {
  // Negated so that NaN lands here too. From -2 the right-hand neighbour, -1, is still outside;
  // holding at -1 would pull in column 0.
  if (!(v > -2)) return -2;
  if (v > size + 1.0) return size + 1;
  return static_cast<int64_t>(v);
}

}  // namespace

Rgba distort_source_pixel(const DistortSource& s, int64_t x, int64_t y) {
  if (x < 0 || y < 0 || x >= s.width || y >= s.height) return {0, 0, 0, 0};
  const int xi = static_cast<int>(x), yi = static_cast<int>(y);
  int a = 255;
  // With an alpha plane present the mask is not read.
  if (s.alpha) {
    a = row_at(s.alpha, s.alpha_modulo, yi)[xi];
  } else if (s.mask && !mask_bit(row_at(s.mask, s.mask_modulo, yi), xi)) {
    return {0, 0, 0, 0};
  }
  const uint32_t rgb = pixel_fetch_rgb(s.colour, xi, yi);
  return {int(rgb >> 16 & 255), int(rgb >> 8 & 255), int(rgb & 255), a};
}

Rgba distort_bilinear(const DistortSource& s, double u, double v) {
  if (!std::isfinite(u) || !std::isfinite(v)) return {0, 0, 0, 0};
  // floor rather than a cast keeps the fractions in 0..1 below zero: u = -0.25 gives column -1 and
  // fx = 0.75.
  const double fu = std::floor(u), fv = std::floor(v);
  const double fx = u - fu, fy = v - fv;
  const int64_t x0 = hold(fu, s.width), y0 = hold(fv, s.height);
  const Rgba p[4] = {distort_source_pixel(s, x0, y0), distort_source_pixel(s, x0 + 1, y0),
                     distort_source_pixel(s, x0, y0 + 1), distort_source_pixel(s, x0 + 1, y0 + 1)};
  auto mix = [&](int Rgba::*c) {
    return round_channel((p[0].*c * (1 - fx) + p[1].*c * fx) * (1 - fy) + (p[2].*c * (1 - fx) + p[3].*c * fx) * fy);
  };
  return {mix(&Rgba::r), mix(&Rgba::g), mix(&Rgba::b), mix(&Rgba::a)};
}

void resample_filter_init(ResampleFilter* f, int width, int height) {
  f->width = width;
  f->height = height;
  f->area = static_cast<double>(width) * height;
  for (int i = 0; i < 1024; i++) f->table[i] = std::exp(-i * 4 * std::log(2.0) / 1024);
  const double identity[4] = {1, 0, 0, 1};
  // Comes last because it may read area. The identity gives F = 2 x 2 - 0 = 4, which selects
  // bilinear.
  resample_filter_scale(f, identity);
}

void resample_filter_scale(ResampleFilter* f, const double d[4]) {
  const double a = d[0], b = d[1], c = d[2], e = d[3];
  // The added 1 keeps the radius at one pixel or more. Shrinking by 4 both ways gives A = C = 17,
  // B = 0, F = 289: a radius of sqrt(17), about 4.1 source pixels.
  const double A = a * a + b * b + 1, C = c * c + e * e + 1, B = -2 * (a * c + b * e);
  const double F = A * C - B * B / 4;
  f->interpolate = F <= 4;
  f->too_large = !(F <= 1000000);  // not finite counts as too large
  // The limits and coefficients below are not updated here, so the sampler must test both flags
  // before using them.
  if (f->interpolate || f->too_large) return;
  f->vlimit = std::sqrt(C) + 1;
  f->ulimit = std::sqrt(A) + 1;
  f->uwidth = std::sqrt(F / C) + 1;
  f->slope = -B / (2 * C);
  f->too_large = 4 * f->vlimit * f->uwidth > 20 * f->area;
  f->qa = 1024 * C / F;
  f->qb = 1024 * B / F;
  f->qc = 1024 * A / F;
}

Rgba resample_filter_sample(const ResampleFilter& f, const DistortSource& s, double u, double v) {
  if (!std::isfinite(u) || !std::isfinite(v)) return {0, 0, 0, 0};
  if (f.interpolate || f.too_large) return distort_bilinear(s, u, v);
  if (u + f.ulimit < 0 || u - f.ulimit > s.width - 1 || v + f.vlimit < 0 || v - f.vlimit > s.height - 1)
    return {0, 0, 0, 0};
  // The box test bounds u and v by the source and the limits, and the
  // too-large test bounds the limits by the source's area: every count
  // below fits an int64.
  const auto first_row = static_cast<int64_t>(v - f.vlimit), last_row = static_cast<int64_t>(v + f.vlimit + 1);
  const auto columns = 1 + static_cast<int64_t>(2 * f.uwidth);
  int64_t count = 0;
  double weights = 0, sum[4] = {0, 0, 0, 0};
  for (int64_t row = first_row; row <= last_row; row++) {
    const double dv = row - v;
    // A slanted ellipse's span shifts by slope per row away from v, so one column count serves
    // every row.
    const auto first_col = static_cast<int64_t>(dv * f.slope + u - f.uwidth);
    for (int64_t k = 0; k < columns; k++) {
      const int64_t col = first_col + k;
      const double du = col - u;
      const double q = f.qa * du * du + f.qb * du * dv + f.qc * dv * dv;
      // Also keeps the table index at 1023 or less.
      if (!(q < 1024)) continue;
      const double w = f.table[q > 0 ? static_cast<int>(q) : 0];
      count++;
      weights += w;
      // A pixel outside the source adds weight but no colour, which fades the picture's edge.
      const Rgba p = distort_source_pixel(s, col, row);
      sum[0] += w * p.r;
      sum[1] += w * p.g;
      sum[2] += w * p.b;
      sum[3] += w * p.a;
    }
  }
  // Also keeps the divisors below at 1 or more.
  if (count <= 3 || weights < 1) return distort_bilinear(s, u, v);
  return {round_channel(sum[0] / weights), round_channel(sum[1] / weights), round_channel(sum[2] / weights),
          round_channel(sum[3] / weights)};
}
