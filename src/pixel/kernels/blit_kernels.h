// Copy, fill and blend kernels on raw 32- and 16-bit pixel buffers, through
// an optional 1-bit mask or 8-bit alpha or coverage plane. Every buffer comes
// as its origin pointer, its modulo (pixels for pixel buffers, bytes for
// planes and masks) and the x, y at which the rectangle starts in it.
// Rectangles are clipped by the callers; nothing here allocates.
//
// Blending is channel by channel on native pixels (0x00RRGGBB, RGB565 with
// 8-bit expanded channels) with channel_mix (pixel_format.h); a blended
// 32-bit pixel has a 0 alpha byte.
#pragma once

#include <cstdint>

// ---- Copies and fills -------------------------------------------------------------
void pix_copy_rect32(const uint32_t* src, int sx, int sy, int src_modulo, uint32_t* dst, int dx, int dy, int dst_modulo,
                     int width, int height);
void pix_copy_rect16(const uint16_t* src, int sx, int sy, int src_modulo, uint16_t* dst, int dx, int dy, int dst_modulo,
                     int width, int height);
// Copies only where the mask bit at the source position is set.
void pix_copy_rect_masked32(const uint32_t* src, int sx, int sy, int src_modulo, uint32_t* dst, int dx, int dy,
                            int dst_modulo, int width, int height, const uint8_t* mask, int mask_modulo);
void pix_copy_rect_masked16(const uint16_t* src, int sx, int sy, int src_modulo, uint16_t* dst, int dx, int dy,
                            int dst_modulo, int width, int height, const uint8_t* mask, int mask_modulo);
// Stores one value (already in the format) into every pixel of the rectangle.
void fill_rect32(uint32_t* pixels, int x, int y, int modulo, int width, int height, uint32_t value);
void fill_rect16(uint16_t* pixels, int x, int y, int modulo, int width, int height, uint16_t value);
// Stores one value wherever the mask bit is set; mask and pixels each at their own position.
void pix_fill_masked32(const uint8_t* mask, int mx, int my, int mask_modulo, uint32_t* pixels, int x, int y,
                       int modulo, int width, int height, uint32_t value);
void pix_fill_masked16(const uint8_t* mask, int mx, int my, int mask_modulo, uint16_t* pixels, int x, int y,
                       int modulo, int width, int height, uint16_t value);

// ---- Translucent fills and mixes ---------------------------------------------------
// p = mix(p, colour, level) per channel; colour native (0x00RRGGBB or RGB565).
// Level 0 changes nothing; callers use a plain fill for level 255.
void pix_tint32(uint32_t* pixels, int x, int y, int modulo, int width, int height, uint32_t colour, int level,
                int format);
void pix_tint16(uint16_t* pixels, int x, int y, int modulo, int width, int height, uint16_t colour, int level,
                int format);
// Where the mask bit is set (everywhere without a mask) d = mix(s, d, 255 - level).
void pix_mix_masked32(const uint32_t* src, int sx, int sy, int src_modulo, uint32_t* dst, int dx, int dy,
                      int dst_modulo, int width, int height, const uint8_t* mask, int mx, int my, int mask_modulo,
                      int level, int format);
void pix_mix_masked16(const uint16_t* src, int sx, int sy, int src_modulo, uint16_t* dst, int dx, int dy,
                      int dst_modulo, int width, int height, const uint8_t* mask, int mx, int my, int mask_modulo,
                      int level, int format);

// ---- Through an alpha plane -----------------------------------------------------------
// The alpha-plane kernels' arguments: source pixels, destination pixels, the
// alpha plane (a) and, for the destination-alpha blend only, the
// destination's own alpha plane (o).
struct AlphaBlit {
  const void* src;
  int src_modulo, sx, sy;
  void* dst;
  int dst_modulo, dx, dy;
  const uint8_t* alpha;
  int alpha_modulo, ax, ay;
  const uint8_t* dst_alpha;
  int dst_alpha_modulo, dax, day;
  int width, height;
  int format;
};
enum AlphaBlitKind : int {
  ALPHABLIT_BLEND = 0,       // a = 0 leaves d, a = 255 copies s exactly, else d = mix(d, s, a)
  ALPHABLIT_COPY_WHERE = 1,  // copies s wherever a is non-zero
  ALPHABLIT_OVER = 2,        // blends onto a destination with its own alpha plane
};
void pix_alpha_blend32(const AlphaBlit& b);
void pix_alpha_blend16(const AlphaBlit& b);
void pix_copy_where_alpha32(const AlphaBlit& b);
void pix_copy_where_alpha16(const AlphaBlit& b);
// With l = a and o at the pixel: l = 0 nothing, l = 255 copies; else
// u = (255 - l) o, dw = (u + 127) / 255, A = min(255, (u + 255 l + 127) / 255)
// and each channel min(255, (dw d + l s + 127) / A). o itself is not written.
void pix_alpha_over32(const AlphaBlit& b);
void pix_alpha_over16(const AlphaBlit& b);
// Kind 0, 1 or 2 on 4- or 2-byte pixels (bytes_per_pixel); others do nothing.
void pix_blit_alpha_kernel(const AlphaBlit& b, int kind, int bytes_per_pixel);

// ---- Coverage paint -------------------------------------------------------------------
// Paints a colour (or, with a texture in the destination's format, the
// texture pixel) through a coverage plane. Coverage and texture share one
// position, the destination and its alpha plane another.
struct CoveragePaint {
  const uint8_t* coverage;  // 8-bit coverage (modes 0, 1, 2, 4)
  int coverage_modulo;
  const uint16_t* coverage16;  // 16-bit coverage words of 0..255 (mode 3), modulo in words
  int coverage16_modulo;
  const void* texture;  // NULL: the fixed colour
  int texture_modulo;
  int cx, cy;
  void* dst;
  int dst_modulo;
  uint8_t* dst_alpha;  // written by modes 2 and 3
  int dst_alpha_modulo;
  int dx, dy;
  int width, height;
  int format;
  uint32_t colour;  // in the destination format
  int mode;
  int level;  // multiplies the alpha that modes 2 and 3 write
};
enum CoverageMode : int {
  COVERAGE_SOLID = 0,      // the colour wherever C is non-zero (also every mode not listed)
  COVERAGE_BLEND = 1,      // C = 255 the colour, else mix(d, colour, C)
  COVERAGE_ALPHA = 2,      // blend and combine into the destination alpha plane
  COVERAGE_ALPHA16 = 3,    // mode 2 from 16-bit coverage, always the fixed colour
  COVERAGE_BLEND64 = 4,    // coverage 0..64: 64 the colour, else C x 4 as mode 1
};
void pix_coverage_paint32(const CoveragePaint& p);
void pix_coverage_paint16(const CoveragePaint& p);
// The alpha that modes 2 and 3 write for coverage c over destination alpha ch.
uint8_t coverage_alpha(uint32_t c, uint32_t ch, int level);

// ---- SIMD dispatch ---------------------------------------------------------------------
// The integer kernels pick an SSE4.1 or AVX2 form at run time; every form is
// bit-identical to the scalar one. Levels: 0 scalar, 1 SSE4.1, 2 AVX2. The
// setter (for tests and benchmarks) caps the level and returns the previous cap.
int pixel_simd_level();
int pixel_simd_limit(int max_level);
