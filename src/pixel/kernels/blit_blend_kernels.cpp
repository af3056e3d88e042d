// Blends through alpha and coverage planes.
#include <algorithm>

#include "pixel/kernels/blit_kernels.h"
#include "pixel/kernels/blit_simd.h"
#include "pixel/kernels/pixel_format.h"
#include "pixel/kernels/pixel_rows.h"

namespace {

// Where the alpha byte of a 32-bit format sits.
uint32_t alpha_byte_mask(int format) {
  // Formats that end in A keep alpha in the low byte of the 32-bit word; the others here use the
  // high byte.
  return (format == PIXFMT_BGRA32 || format == PIXFMT_RGBA32) ? 0x000000FFu : 0xFF000000u;
}

// The 8-bit channels of one pixel of either width and the way back.
struct Rgb {
  // Channels are 0..255 but held in 32 bits, which leaves room for the products in over_channel.
  uint32_t r, g, b;
};
// The pixel's type selects the overload, so the templates below serve both widths with the same
// calls.
inline Rgb to_rgb(uint32_t p, int format) {
  uint32_t n = pixel32_to_native(format, p);
  return {(n >> 16) & 255, (n >> 8) & 255, n & 255};
}
inline Rgb to_rgb(uint16_t p, int format) {
  uint16_t n = pixel16_to_native(format, p);
  return {rgb565_red8(n), rgb565_green8(n), rgb565_blue8(n)};
}
// The alpha byte is 0 going into the conversion, so a blended pixel loses whatever alpha byte it
// had.
inline void from_rgb(const Rgb& c, int format, uint32_t* out) {
  *out = pixel32_from_native(format, c.r << 16 | c.g << 8 | c.b);
}
inline void from_rgb(const Rgb& c, int format, uint16_t* out) {
  *out = pixel16_from_native(format, rgb565_pack(c.r, c.g, c.b));
}
// The weight w belongs to b: w = 0 yields a. Callers pass the destination as a and the source as
// b.
inline Rgb mix(const Rgb& a, const Rgb& b, uint32_t w) {
  return {channel_mix(a.r, b.r, w), channel_mix(a.g, b.g, w), channel_mix(a.b, b.b, w)};
}

// Walks the rectangle: f(source pixel, destination pixel, alpha byte,
// destination alpha byte or 0) for every pixel whose alpha is non-zero.
template <typename T, typename F>
void for_alpha_pixels(const AlphaBlit& b, F f) {
  // The destination pixel goes to f by reference and f writes it. The destination's alpha is
  // passed by value, so this walk never changes that plane.
  for (int y = 0; y < b.height; y++) {
    const T* s = pixel_at(static_cast<const T*>(b.src), b.src_modulo, b.sx, b.sy + y);
    T* d = pixel_at(static_cast<T*>(b.dst), b.dst_modulo, b.dx, b.dy + y);
    const uint8_t* a = pixel_at(b.alpha, b.alpha_modulo, b.ax, b.ay + y);
    const uint8_t* o = b.dst_alpha ? pixel_at(b.dst_alpha, b.dst_alpha_modulo, b.dax, b.day + y) : nullptr;
    for (int x = 0; x < b.width; x++)
      if (a[x]) f(s[x], d[x], a[x], o ? o[x] : 0);
  }
}

template <typename T>
void alpha_blend(const AlphaBlit& b) {
  for_alpha_pixels<T>(b, [&b](T s, T& d, uint32_t a, uint32_t) {
    // Full alpha needs its own branch because the mix divides by 256: 0 mixed towards 255 with
    // weight 255 gives 65025 / 256 = 254. The plain copy also keeps the source's alpha byte.
    if (a == 255)
      d = s;
    else
      from_rgb(mix(to_rgb(d, b.format), to_rgb(s, b.format), a), b.format, &d);
  });
}

template <typename T>
void copy_where_alpha(const AlphaBlit& b) {
  for_alpha_pixels<T>(b, [](T s, T& d, uint32_t, uint32_t) { d = s; });
}

inline uint32_t over_channel(uint32_t d, uint32_t s, uint32_t dw, uint32_t l, uint32_t alpha) {
  // Adding 127 can carry the quotient past 255 when alpha is small, hence the clamp: s = 255, l =
  // 64, dw = 0 and alpha = 64 give 16447 / 64 = 256.
  return std::min<uint32_t>(255, (dw * d + l * s + 127) / alpha);
}

template <typename T>
void alpha_over(const AlphaBlit& b) {
  for_alpha_pixels<T>(b, [&b](T s, T& d, uint32_t l, uint32_t o) {
    if (l == 255) {
      d = s;
      return;
    }
    // The destination's share is what the source leaves uncovered, scaled by its own alpha. For l
    // = 128 and o = 255, u = 32385, dw = 127 and alpha = 255, so d = 0 and s = 255 give 128.
    uint32_t u = (255 - l) * o;
    uint32_t dw = (u + 127) / 255;
    uint32_t alpha = std::min<uint32_t>(255, (u + 255 * l + 127) / 255);  // >= 1 since l >= 1
    Rgb dc = to_rgb(d, b.format), sc = to_rgb(s, b.format);
    Rgb r{over_channel(dc.r, sc.r, dw, l, alpha), over_channel(dc.g, sc.g, dw, l, alpha),
          over_channel(dc.b, sc.b, dw, l, alpha)};
    from_rgb(r, b.format, &d);
  });
}

template <typename T>
void coverage_paint(const CoveragePaint& p) {
  // Unlisted modes are mapped to solid before the switch, because its default branch is the alpha
  // blend.
  const int mode = (p.mode >= 0 && p.mode <= 4) ? p.mode : COVERAGE_SOLID;
  // For 16-bit pixels this keeps the low 16 bits of the colour.
  const T fixed = static_cast<T>(p.colour);
  const bool textured = p.texture && mode != COVERAGE_ALPHA16;
  for (int y = 0; y < p.height; y++) {
    const uint8_t* c8 = mode == COVERAGE_ALPHA16 ? nullptr : pixel_at(p.coverage, p.coverage_modulo, p.cx, p.cy + y);
    const uint16_t* c16 =
        mode == COVERAGE_ALPHA16 ? pixel_at(p.coverage16, p.coverage16_modulo, p.cx, p.cy + y) : nullptr;
    const T* tex = textured ? pixel_at(static_cast<const T*>(p.texture), p.texture_modulo, p.cx, p.cy + y) : nullptr;
    T* d = pixel_at(static_cast<T*>(p.dst), p.dst_modulo, p.dx, p.dy + y);
    // The alpha plane is addressed with the destination's dx and dy, not with the coverage
    // position.
    uint8_t* da = p.dst_alpha ? pixel_at(p.dst_alpha, p.dst_alpha_modulo, p.dx, p.dy + y) : nullptr;
    for (int x = 0; x < p.width; x++) {
      // 16-bit coverage above 255 counts as full, so the weights below stay within a byte.
      uint32_t c = c16 ? std::min<uint32_t>(c16[x], 255) : c8[x];
      if (c == 0) continue;
      T colour = tex ? tex[x] : fixed;
      switch (mode) {
        case COVERAGE_SOLID: d[x] = colour; break;
        case COVERAGE_BLEND64:
          // Tested before scaling, as 64 x 4 = 256 would exceed the weight range. The largest
          // scaled value is 63 x 4 = 252, so the fall-through always mixes.
          if (c >= 64) {
            d[x] = colour;
            break;
          }
          c *= 4;
          [[fallthrough]];
        case COVERAGE_BLEND:
          if (c == 255)
            d[x] = colour;
          else
            from_rgb(mix(to_rgb(d[x], p.format), to_rgb(colour, p.format), c), p.format, &d[x]);
          break;
        default: {  // COVERAGE_ALPHA, COVERAGE_ALPHA16
          // Without an alpha plane the destination counts as opaque. A ch of 0 therefore implies
          // that da is not NULL, which the write below relies on.
          uint32_t ch = da ? da[x] : 255;
          if (ch == 0) {
            d[x] = colour;
            // A fully transparent destination contributes nothing, so the colour is stored unmixed
            // and the alpha is the scaled coverage: level 128 with c = 200 gives 25600 / 255 =
            // 100.
            da[x] = static_cast<uint8_t>(static_cast<uint32_t>(p.level & 255) * c / 255);
          } else {
            from_rgb(mix(to_rgb(d[x], p.format), to_rgb(colour, p.format), c), p.format, &d[x]);
            // Uses ch as read before the update, so the old alpha still takes part in the result.
            if (da) da[x] = coverage_alpha(c, ch, p.level);
          }
          break;
        }
      }
    }
  }
}

}  // namespace

// Rows of 32-bit pixels mix byte by byte, whatever the byte order of the
// format: the same on every colour byte, with the alpha byte cleared.
void pix_alpha_blend32(const AlphaBlit& b) {
  // Fetched once per call, so all rows of a blit use the same SIMD form.
  BlendRow32 row = blend_row32();
  uint32_t mask = alpha_byte_mask(b.format);
  for (int y = 0; y < b.height; y++)
    row(pixel_at(static_cast<const uint32_t*>(b.src), b.src_modulo, b.sx, b.sy + y),
        pixel_at(static_cast<uint32_t*>(b.dst), b.dst_modulo, b.dx, b.dy + y),
        pixel_at(b.alpha, b.alpha_modulo, b.ax, b.ay + y), b.width, mask);
}
void pix_alpha_blend16(const AlphaBlit& b) { alpha_blend<uint16_t>(b); }
void pix_copy_where_alpha32(const AlphaBlit& b) { copy_where_alpha<uint32_t>(b); }
void pix_copy_where_alpha16(const AlphaBlit& b) { copy_where_alpha<uint16_t>(b); }
void pix_alpha_over32(const AlphaBlit& b) { alpha_over<uint32_t>(b); }
void pix_alpha_over16(const AlphaBlit& b) { alpha_over<uint16_t>(b); }

void pix_blit_alpha_kernel(const AlphaBlit& b, int kind, int bytes_per_pixel) {
  // An empty rectangle or a missing alpha plane is a quiet no-op.
  if (b.width <= 0 || b.height <= 0 || !b.alpha) return;
  // Without this test the walk would pass 0 for the missing plane and blend as if the destination
  // were transparent.
  if (kind == ALPHABLIT_OVER && !b.dst_alpha) return;
  bool wide = bytes_per_pixel == 4;
  if (!wide && bytes_per_pixel != 2) return;
  switch (kind) {
    case ALPHABLIT_BLEND: wide ? pix_alpha_blend32(b) : pix_alpha_blend16(b); break;
    case ALPHABLIT_COPY_WHERE: wide ? pix_copy_where_alpha32(b) : pix_copy_where_alpha16(b); break;
    case ALPHABLIT_OVER: wide ? pix_alpha_over32(b) : pix_alpha_over16(b); break;
    default: break;
  }
}

uint8_t coverage_alpha(uint32_t c, uint32_t ch, int level) {
  // ch + floor(c (c - ch) / 256), never negative: it equals (ch (256 - c) + c c) >> 8
  uint32_t mixed = (ch * (256 - c) + c * c) >> 8;
  return static_cast<uint8_t>(static_cast<uint32_t>(level & 255) * mixed / 255);
}

void pix_coverage_paint32(const CoveragePaint& p) {
  if (p.width > 0 && p.height > 0) coverage_paint<uint32_t>(p);
}
void pix_coverage_paint16(const CoveragePaint& p) {
  if (p.width > 0 && p.height > 0) coverage_paint<uint16_t>(p);
}
