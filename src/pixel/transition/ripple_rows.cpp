/*
 * Works out, a row at a time, which source pixel each pixel of a ripple or swirl shows, and blends
 * two pictures at such coordinates. water_row and swirl_row fill sx and sy, clamped to the
 * picture; mix_row32 uses its arrays as indices without checking them. Each of the three may let
 * an AVX2 loop take the whole groups of pixels first; that loop returns the next x, and the scalar
 * code finishes the row from there. Both paths must compute the same values, or a picture would
 * change with the CPU and even within one row.
 */
#include "pixel/transition/ripple_rows.h"

#include <algorithm>
#include <cstddef>

#include "pixel/kernels/blit_kernels.h"
#include "pixel/transition/transition_kernels.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// trunc(v) clamped to 0..limit - 1 (a NaN as 0), in double before it
// becomes an int. The bounds are whole numbers, so v compares with them as
// its truncation would.
int coordinate(double v, int limit) {
  // Written as a negated test so that a NaN, which fails every comparison, also ends up as 0.
  if (!(v > 0)) return 0;
  // The comparison comes before the cast because converting a double outside the int range is
  // undefined. With limit 100, 98.7 gives 98 and 5e12 gives 99.
  return v >= limit - 1 ? limit - 1 : static_cast<int>(v);
}

// Moves the pixel along its line from the centre by the fraction o of its distance. With cx 50, x
// 60 and o 0.25 the column is 10 x 0.25 + 60 = 62.5, so 62. A negative distance reads entry 0.
void water_pixel(const WaterRows& j, int x, int y, int* sx, int* sy) {
  const double o = j.offsets[std::max(j.distances[static_cast<size_t>(y) * j.width + x], 0)];
  *sx = coordinate((x - j.cx) * o + x, j.width);
  *sy = coordinate((y - j.cy) * o + y, j.height);
}

// Turns the pixel about the centre by the angle stored for its distance, in coordinates scaled by
// kx and ky so that the circle test also works for an ellipse.
void swirl_pixel(const SwirlRows& j, int x, int y, int* sx, int* sy) {
  const double u = (y - j.cy) * j.ky, v = (x - j.cx) * j.kx;
  // Pixels on or outside the circle show themselves; the strict comparison puts the rim outside.
  if (!(j.radius * j.radius > v * v + u * u)) {
    *sx = x, *sy = y;
    return;
  }
  // The cap keeps the cast within int. The sine and cosine tables need an entry for each whole
  // distance inside the circle.
  const int D = isqrt(static_cast<int>(std::min(v * v + u * u, 2147483647.0)));
  const double sn = j.sines[D], cs = j.cosines[D];
  // A plain rotation: sine 0 and cosine 1 leave (v, u) as it is, sine 1 and cosine 0 turn it into
  // (-u, v).
  const double ty = sn * v + cs * u, tx = cs * v - sn * u;
  // A division by 1 gives its dividend: only the factor that is not 1 divides.
  *sy = coordinate((j.wide ? ty / j.ky : ty) + j.cy, j.height);
  *sx = coordinate((j.wide ? tx : tx / j.kx) + j.cx, j.width);
}

// channel_mix of the four byte lanes at once, two lanes to a word: each
// 16-bit field holds a(256 - w) + bw <= 255 x 256, so no field carries
// into the next.
uint32_t lanes_mix(uint32_t a, uint32_t b, uint32_t w) {
  // w runs from 0 (all a) to 256 (all b). Bytes 64 and 128 at w 128 give (8192 + 16384) >> 8 = 96.
  // The odd lanes were shifted down before the product, so their results already stand in the high
  // bytes and need only the mask.
  constexpr uint32_t kEven = 0x00FF00FFu;
  const uint32_t even = ((a & kEven) * (256 - w) + (b & kEven) * w) >> 8 & kEven;
  const uint32_t odd = (((a >> 8) & kEven) * (256 - w) + ((b >> 8) & kEven) * w) & ~kEven;
  return even | odd;
}

#if defined(__x86_64__)

// table[i] of four indices (plain loads: faster than a gather on many CPUs).
__attribute__((target("avx2"))) inline __m256d lookup_avx2(const double* table, __m128i indices) {
  alignas(16) int i[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(i), indices);
  return _mm256_setr_pd(table[i[0]], table[i[1]], table[i[2]], table[i[3]]);
}

// coordinate() of four values: max with 0 gives 0 for a NaN (the second
// operand wins), min with limit - 1, then the truncation.
__attribute__((target("avx2"))) inline __m128i coordinates_avx2(__m256d v, int limit) {
  const __m256d clamped = _mm256_min_pd(_mm256_max_pd(v, _mm256_setzero_pd()), _mm256_set1_pd(limit - 1));
  return _mm256_cvttpd_epi32(clamped);
}

// Does whole groups of four and returns how many pixels are done: 8 for a width of 10, leaving two
// to water_pixel.
__attribute__((target("avx2"))) int water_row_avx2(const WaterRows& j, int y, int* sx, int* sy) {
  const int32_t* dist = j.distances + static_cast<size_t>(y) * j.width;
  const __m256d dy = _mm256_set1_pd(y - j.cy), row = _mm256_set1_pd(y);
  const __m128i step = _mm_setr_epi32(0, 1, 2, 3), cx = _mm_set1_epi32(j.cx);
  int x = 0;
  for (; x + 4 <= j.width; x += 4) {
    const __m128i xs = _mm_add_epi32(_mm_set1_epi32(x), step);
    const __m128i d = _mm_max_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(dist + x)), _mm_setzero_si128());
    const __m256d o = lookup_avx2(j.offsets, d);
    const __m256d dx = _mm256_cvtepi32_pd(_mm_sub_epi32(xs, cx));
    // Product and sum stay separate steps. A fused one would round once instead of twice and could
    // give another coordinate than water_pixel.
    const __m256d u = _mm256_add_pd(_mm256_mul_pd(dx, o), _mm256_cvtepi32_pd(xs));
    const __m256d v = _mm256_add_pd(_mm256_mul_pd(dy, o), row);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(sx + x), coordinates_avx2(u, j.width));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(sy + x), coordinates_avx2(v, j.height));
  }
  return x;
}

// The double root of an int below 2^31 is never rounded up to the next
// whole number nor down below its floor, so its truncation is isqrt.
__attribute__((target("avx2"))) int swirl_row_avx2(const SwirlRows& j, int y, int* sx, int* sy) {
  const double u1 = (y - j.cy) * j.ky;
  const __m256d u = _mm256_set1_pd(u1), uu = _mm256_set1_pd(u1 * u1), rr = _mm256_set1_pd(j.radius * j.radius);
  const __m256d cx = _mm256_set1_pd(j.cx), cy = _mm256_set1_pd(j.cy);
  const __m256d kx = _mm256_set1_pd(j.kx), ky = _mm256_set1_pd(j.ky);
  const __m256d most = _mm256_set1_pd(2147483647.0);
  const __m128i step = _mm_setr_epi32(0, 1, 2, 3), last = _mm_set1_epi32(j.entries - 1), rows = _mm_set1_epi32(y);
  // Picks the low half of each 64-bit comparison result, which makes a mask of four 32-bit lanes;
  // the last four indices only fill the half that is dropped.
  const __m256i low_words = _mm256_setr_epi32(0, 2, 4, 6, 0, 0, 0, 0);
  int x = 0;
  for (; x + 4 <= j.width; x += 4) {
    const __m128i xs = _mm_add_epi32(_mm_set1_epi32(x), step);
    const __m256d v = _mm256_mul_pd(_mm256_sub_pd(_mm256_cvtepi32_pd(xs), cx), kx);
    const __m256d q = _mm256_add_pd(_mm256_mul_pd(v, v), uu);
    // An ordered comparison is false for a NaN, so such a lane counts as outside, as in
    // swirl_pixel.
    const __m256d inside = _mm256_cmp_pd(rr, q, _CMP_GT_OQ);
    const int lanes = _mm256_movemask_pd(inside);
    // With all four pixels outside the circle, they map to themselves and the table lookups are
    // skipped.
    if (!lanes) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(sx + x), xs);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(sy + x), rows);
      continue;
    }
    const __m128i whole = _mm256_cvttpd_epi32(_mm256_min_pd(q, most));
    __m128i D = _mm256_cvttpd_epi32(_mm256_sqrt_pd(_mm256_cvtepi32_pd(whole)));
    D = _mm_min_epi32(D, last);  // lanes outside the circle read some entry, then drop it
    const __m256d sn = lookup_avx2(j.sines, D), cs = lookup_avx2(j.cosines, D);
    __m256d ty = _mm256_add_pd(_mm256_mul_pd(sn, v), _mm256_mul_pd(cs, u));
    __m256d tx = _mm256_sub_pd(_mm256_mul_pd(cs, v), _mm256_mul_pd(sn, u));
    if (j.wide)
      ty = _mm256_div_pd(ty, ky);
    else
      tx = _mm256_div_pd(tx, kx);
    __m128i nx = coordinates_avx2(_mm256_add_pd(tx, cx), j.width);
    __m128i ny = coordinates_avx2(_mm256_add_pd(ty, cy), j.height);
    // 15 means all four lanes are inside. Otherwise the outside lanes get their own column and row
    // back.
    if (lanes != 15) {
      const __m128i in = _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(_mm256_castpd_si256(inside), low_words));
      nx = _mm_blendv_epi8(xs, nx, in);
      ny = _mm_blendv_epi8(rows, ny, in);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(sx + x), nx);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(sy + x), ny);
  }
  return x;
}

// The eight pixels at the offsets, by plain loads (a gather instruction is
// slower on many CPUs).
__attribute__((target("avx2"))) inline __m256i pixels_avx2(const uint32_t* base, __m256i offsets) {
  alignas(32) int i[8];
  _mm256_store_si256(reinterpret_cast<__m256i*>(i), offsets);
  return _mm256_setr_epi32(static_cast<int>(base[i[0]]), static_cast<int>(base[i[1]]), static_cast<int>(base[i[2]]),
                           static_cast<int>(base[i[3]]), static_cast<int>(base[i[4]]), static_cast<int>(base[i[5]]),
                           static_cast<int>(base[i[6]]), static_cast<int>(base[i[7]]));
}

// lanes_mix of eight pixels in 16-bit fields; their offsets fit an int
// (mix_row32 checks).
__attribute__((target("avx2"))) int mix_row32_avx2(const uint32_t* src, int src_modulo, const uint32_t* two,
                                                   int two_modulo, const int* sx, const int* sy, int n, uint32_t level,
                                                   uint32_t colour, uint32_t* d) {
  const __m256i ms = _mm256_set1_epi32(src_modulo), mt = _mm256_set1_epi32(two_modulo);
  const bool same = src_modulo == two_modulo;
  // The weights go up to 256 and the products to 65280, which fit 16 bits unsigned; the low half
  // of a product is the same for signed and unsigned factors.
  const __m256i wa = _mm256_set1_epi16(static_cast<short>(256 - level));
  const __m256i wb = _mm256_set1_epi16(static_cast<short>(level));
  const __m256i even = _mm256_set1_epi32(0x00FF00FF), keep = _mm256_set1_epi32(static_cast<int>(colour));
  const __m256i high = _mm256_set1_epi16(static_cast<short>(0xFF00));
  int x = 0;
  for (; x + 8 <= n; x += 8) {
    const __m256i cx = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sx + x));
    const __m256i cy = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sy + x));
    const __m256i at = _mm256_add_epi32(_mm256_mullo_epi32(cy, ms), cx);
    // With equal modulos one set of offsets serves both pictures, which saves a multiplication.
    const __m256i a = pixels_avx2(two, same ? at : _mm256_add_epi32(_mm256_mullo_epi32(cy, mt), cx));
    const __m256i b = pixels_avx2(src, at);
    const __m256i lo = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(a, even), wa),
                                        _mm256_mullo_epi16(_mm256_and_si256(b, even), wb));
    const __m256i hi = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_srli_epi16(a, 8), wa),
                                        _mm256_mullo_epi16(_mm256_srli_epi16(b, 8), wb));
    // The even lanes are shifted down into place; the odd ones keep their high bytes where they
    // are.
    const __m256i mixed = _mm256_or_si256(_mm256_srli_epi16(lo, 8), _mm256_and_si256(hi, high));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + x), _mm256_and_si256(mixed, keep));
  }
  return x;
}

#endif

}  // namespace

void water_row(const WaterRows& j, int y, int* sx, int* sy) {
  int x = 0;
#if defined(__x86_64__)
  if (pixel_simd_level() >= 2) x = water_row_avx2(j, y, sx, sy);
#endif
  for (; x < j.width; x++) water_pixel(j, x, y, sx + x, sy + x);
}

void swirl_row(const SwirlRows& j, int y, int* sx, int* sy) {
  int x = 0;
#if defined(__x86_64__)
  if (pixel_simd_level() >= 2) x = swirl_row_avx2(j, y, sx, sy);
#endif
  for (; x < j.width; x++) swirl_pixel(j, x, y, sx + x, sy + x);
}

void mix_row32(const uint32_t* src, int src_modulo, const uint32_t* two, int two_modulo, int height, const int* sx,
               const int* sy, int n, uint32_t level, uint32_t colour, uint32_t* d) {
  int x = 0;
#if defined(__x86_64__)
  const int64_t modulo = std::max(src_modulo, two_modulo);
  // The vector loop computes offsets in 32 bits, so the larger modulo times the height has to fit
  // an int. A modulo of 4096 with 524288 rows makes 2^31 and stays with the scalar loop, as does a
  // negative modulo.
  if (std::min(src_modulo, two_modulo) >= 0 && modulo * height <= INT32_MAX && pixel_simd_level() >= 2) x = mix_row32_avx2(src, src_modulo, two, two_modulo, sx, sy, n, level, colour, d);
#endif
  for (; x < n; x++) {
    const uint32_t a = two[static_cast<ptrdiff_t>(two_modulo) * sy[x] + sx[x]];
    const uint32_t b = src[static_cast<ptrdiff_t>(src_modulo) * sy[x] + sx[x]];
    d[x] = lanes_mix(a, b, level) & colour;
  }
}
