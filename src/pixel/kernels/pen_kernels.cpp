#include "pixel/kernels/pen_kernels.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "pixel/kernels/blit_kernels.h"
#include "pixel/kernels/mask_kernels.h"
#include "pixel/kernels/pixel_format.h"
#include "pixel/kernels/pixel_rows.h"

namespace {

// The part of the plane a plot can reach: the target, cut to the clip
// rectangle when clipping is on. Lines walk only the steps inside it; the
// steps outside would all be dropped, so the result is the same.
struct Bounds {
  int64_t x0, y0, x1, y1;  // x1, y1 exclusive
};

Bounds reach(const PenRecord* pen) {
  Bounds b{0, 0, std::max(pen->target_width, 0), std::max(pen->target_height, 0)};
  if (pen->clip) {
    b.x0 = std::max<int64_t>(b.x0, pen->clip_x);
    b.y0 = std::max<int64_t>(b.y0, pen->clip_y);
    b.x1 = std::min<int64_t>(b.x1, int64_t{pen->clip_x} + pen->clip_width);
    b.y1 = std::min<int64_t>(b.y1, int64_t{pen->clip_y} + pen->clip_height);
  }
  return b;
}

inline bool inside(const Bounds& b, int64_t x, int64_t y) { return x >= b.x0 && x < b.x1 && y >= b.y0 && y < b.y1; }

// Plots at (x, y) when it lies inside; wide coordinates so that a line's
// second pixel one row past INT_MAX cannot wrap.
inline void plot_wide(PenRecord* pen, const Bounds& b, int64_t x, int64_t y) {
  if (inside(b, x, y)) pix_pen_plot(pen, static_cast<int>(x), static_cast<int>(y));
}

inline int scaled(int level, int base) { return base == 255 ? level : level * base / 255; }

// The pen's colour into the pixel at (x, y), which lies in the target.
inline void store_colour(const PenRecord* pen, int x, int y) {
  uint8_t* p = static_cast<uint8_t*>(pen->target) + (static_cast<ptrdiff_t>(pen->target_modulo) * y + x) *
                                                        pen->bytes_per_pixel;
  if (pen->bytes_per_pixel == 4) {
    std::memcpy(p, &pen->colour, 4);
  } else if (pen->bytes_per_pixel == 2) {
    const uint16_t c = static_cast<uint16_t>(pen->colour);
    std::memcpy(p, &c, 2);
  }
}

}  // namespace

void pix_pen_plot(PenRecord* pen, int x, int y) {
  if (x < 0 || y < 0 || x >= pen->target_width || y >= pen->target_height) return;
  if (pen->clip) {
    if (x < pen->clip_x || y < pen->clip_y || int64_t{x} >= int64_t{pen->clip_x} + pen->clip_width ||
        int64_t{y} >= int64_t{pen->clip_y} + pen->clip_height)
      return;
    if (pen->clip_mask &&
        !mask_bit(row_at(pen->clip_mask, pen->clip_mask_modulo, y - pen->clip_y), x - pen->clip_x))
      return;
  }
  const int level = pen->level & 255;
  const int bpp = pen->bytes_per_pixel;
  if (bpp == 4 || bpp == 2) {
    uint8_t* target = static_cast<uint8_t*>(pen->target) +
                      (static_cast<ptrdiff_t>(pen->target_modulo) * y + x) * bpp;
    uint32_t source = pen->colour;
    uint8_t r = pen->red, g = pen->green, b = pen->blue;
    if (pen->texture) {
      const uint8_t* t = static_cast<const uint8_t*>(pen->texture) +
                         (static_cast<ptrdiff_t>(pen->texture_modulo) * y + x) * bpp;
      if (bpp == 4) {
        std::memcpy(&source, t, 4);
      } else {
        uint16_t s16;
        std::memcpy(&s16, t, 2);
        source = s16;
      }
      if (level != 255 && !pen->alpha) pixel_read_rgb(t, pen->format, &r, &g, &b);
    }
    if (level == 255 || pen->alpha) {
      if (bpp == 4) {
        std::memcpy(target, &source, 4);
      } else {
        uint16_t s16 = static_cast<uint16_t>(source);
        std::memcpy(target, &s16, 2);
      }
    } else if (bpp == 4) {
      uint32_t d;
      std::memcpy(&d, target, 4);
      uint32_t n = native32_mix(pixel32_to_native(pen->format, d), uint32_t(r) << 16 | uint32_t(g) << 8 | b,
                                static_cast<uint32_t>(level));
      d = pixel32_from_native(pen->format, n);
      std::memcpy(target, &d, 4);
    } else {
      uint16_t d;
      std::memcpy(&d, target, 2);
      uint16_t n = pixel16_to_native(pen->format, d);
      uint32_t w = static_cast<uint32_t>(level);
      d = pixel16_from_native(pen->format, rgb565_pack(channel_mix(rgb565_red8(n), r, w),
                                                       channel_mix(rgb565_green8(n), g, w),
                                                       channel_mix(rgb565_blue8(n), b, w)));
      std::memcpy(target, &d, 2);
    }
  }
  if (pen->mask) {
    uint8_t* row = row_at(pen->mask, pen->mask_modulo, y);
    switch (pen->mask_mode) {
      case MASKVISIBLE:
      case MASKVANILLACOPY:
      case MASKOR: mask_bit_set(row, x); break;
      case MASKINVISIBLE: mask_bit_clear(row, x); break;
      case MASKXOR: mask_bit_toggle(row, x); break;
      default: break;  // MASKAND with a visible pixel keeps the bit
    }
  }
  if (pen->alpha) *pixel_at(pen->alpha, pen->alpha_modulo, x, y) = static_cast<uint8_t>(level);
}

void pix_pen_line(PenRecord* pen, int x1, int y1, int x2, int y2) {
  const int base = pen->base_level & 255;
  if (x1 == x2 && y1 == y2) {
    pen->level = base;
    pix_pen_plot(pen, x1, y1);
    return;
  }
  const Bounds b = reach(pen);
  if (b.x0 >= b.x1 || b.y0 >= b.y1) return;
  const bool x_major = std::llabs(int64_t{x2} - x1) > std::llabs(int64_t{y2} - y1);
  // Along the major axis a runs from the first to the last end point; the
  // minor coordinate m is 16.16 fixed point.
  int64_t a0 = x_major ? x1 : y1, a1 = x_major ? x2 : y2, m0 = x_major ? y1 : x1, m1 = x_major ? y2 : x2;
  if (a0 > a1) {
    std::swap(a0, a1);
    std::swap(m0, m1);
  }
  const int64_t slope = (m1 - m0) * 65536 / (a1 - a0);  // truncated toward zero
  const int64_t lo = x_major ? b.x0 : b.y0, hi = (x_major ? b.x1 : b.y1) - 1;
  const int64_t start = std::max(a0, lo), end = std::min(a1, hi);
  // Where only colour pixels are written, a plot at level 0 leaves the
  // pixel as it is, and without a texture or a clip mask a plot at 255
  // stores the pen's colour: both skip the general plot.
  const bool colour_only = !pen->mask && !pen->alpha;
  const bool plain = colour_only && !pen->texture && !pen->clip_mask;
  auto plot = [&](int level, int64_t x, int64_t y) {
    pen->level = level;
    if (colour_only && level == 0) return;
    if (plain && level == 255) {
      if (inside(b, x, y)) store_colour(pen, static_cast<int>(x), static_cast<int>(y));
      return;
    }
    plot_wide(pen, b, x, y);
  };
  if (plain && base == 255 && slope == 0 && (pen->bytes_per_pixel == 4 || pen->bytes_per_pixel == 2)) {
    // Parallel to an axis: one run of the pen's colour (the second pixels
    // all have level 0).
    if (start <= end) pen->level = 0;
    if (x_major ? (m0 < b.y0 || m0 >= b.y1) : (m0 < b.x0 || m0 >= b.x1)) return;
    if (start > end) return;
    const int first = static_cast<int>(start), count = static_cast<int>(end - start + 1), at = static_cast<int>(m0);
    const int x = x_major ? first : at, y = x_major ? at : first;
    const int w = x_major ? count : 1, h = x_major ? 1 : count;
    if (pen->bytes_per_pixel == 4)
      fill_rect32(static_cast<uint32_t*>(pen->target), x, y, pen->target_modulo, w, h, pen->colour);
    else
      fill_rect16(static_cast<uint16_t*>(pen->target), x, y, pen->target_modulo, w, h,
                  static_cast<uint16_t>(pen->colour));
    return;
  }
  int64_t m = m0 * 65536 + slope * (start - a0);
  for (int64_t a = start; a <= end; a++, m += slope) {
    int frac = static_cast<int>((m >> 8) & 255);
    int64_t mi = m >> 16;  // floor
    if (x_major) {
      plot(scaled(255 - frac, base), a, mi);
      plot(scaled(frac, base), a, mi + 1);
    } else {
      plot(scaled(255 - frac, base), mi, a);
      plot(scaled(frac, base), mi + 1, a);
    }
  }
}

void pix_pen_thick_line(PenRecord* pen, int x1, int y1, int x2, int y2) {
  const Bounds bd = reach(pen);
  if (bd.x0 >= bd.x1 || bd.y0 >= bd.y1) return;
  const int64_t b = std::llabs(int64_t{x2} - x1), c = std::llabs(int64_t{y2} - y1);
  const bool steep = b < c;
  double t = pen->thickness;
  double across = steep ? std::sin(std::atan2(static_cast<double>(c), static_cast<double>(b)))
                        : std::cos(std::atan2(static_cast<double>(c), static_cast<double>(b)));
  double wd = (b == 0 && c == 0) ? 1.0 : std::trunc(t / across);
  int64_t w = wd < 1 ? 1 : (wd > 2147483647.0 ? 2147483647 : static_cast<int64_t>(wd));
  // Along the major axis (rows for a steep line, columns for a flat one) from
  // the end with the smaller coordinate; the minor coordinate of step k is
  // start + dir * floor((2 minor k + major) / (2 major)), the closed form of
  // the decision-value walk, so that steps outside the reach are skipped.
  int64_t a0 = steep ? y1 : x1, a1 = steep ? y2 : x2, m0 = steep ? x1 : y1, m1 = steep ? x2 : y2;
  if (a0 > a1) {
    std::swap(a0, a1);
    std::swap(m0, m1);
  }
  const int64_t major = steep ? c : b, minor = steep ? b : c;
  const int64_t dir = m1 > m0 ? 1 : (m1 < m0 ? -1 : 0);
  const int64_t lo = steep ? bd.y0 : bd.x0, hi = (steep ? bd.y1 : bd.x1) - 1;
  const int64_t mlo = steep ? bd.x0 : bd.y0, mhi = (steep ? bd.x1 : bd.y1) - 1;
  for (int64_t a = std::max(a0, lo); a <= std::min(a1, hi); a++) {
    int64_t k = a - a0;
    int64_t m = m0 + (major ? dir * ((2 * minor * k + major) / (2 * major)) : 0);
    int64_t from = m - w / 2;
    for (int64_t i = std::max(from, mlo); i <= std::min(from + w - 1, mhi); i++) {
      if (steep)
        plot_wide(pen, bd, i, a);
      else
        plot_wide(pen, bd, a, i);
    }
  }
}

void pix_pen_coverage(const uint8_t* coverage, int x, int y, PenRecord* pen, int width, int height,
                      int coverage_modulo, int solid) {
  const Bounds b = reach(pen);
  const int base = pen->base_level & 255;
  for (int i = 0; i < height; i++) {
    int64_t py = int64_t{y} + i;
    if (py < b.y0 || py >= b.y1) continue;
    const uint8_t* row = row_at(coverage, coverage_modulo, i);
    for (int j = 0; j < width; j++) {
      uint8_t v = row[j];
      if (!v) continue;
      if (!solid) pen->level = scaled(v, base);
      plot_wide(pen, b, int64_t{x} + j, py);
    }
  }
}
