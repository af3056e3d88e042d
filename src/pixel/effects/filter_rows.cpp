/*
 * Computes one output row of bytes as a weighted sum of k input rows. The entry point picks a
 * routine by SIMD level; the vector routines handle whole blocks of pixels and pass the leftover
 * columns to the scalar loop, which also does the full row when no vector level applies. Column x
 * of the output depends on column x of the inputs alone, so the split between routines does not
 * show as long as all of them add the taps in the same order.
 */
#include "pixel/effects/filter_rows.h"

#include "pixel/kernels/blit_kernels.h"
#include "pixel/kernels/pixel_channels.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

void convolve_scalar(const uint8_t* const* rows, const double* kernel, int k, uint8_t* out, int from, int n,
                     uint8_t keep) {
  for (int x = from; x < n; x++) {
    double s = 0;
    for (int t = 0; t < k; t++) s += rows[t][x] * kernel[t];
    out[x] = static_cast<uint8_t>(channel_clamp(s) & keep);
  }
}

#if defined(__x86_64__)
// Clamps as channel_clamp does: max(v, 0) gives 0 for a NaN (the second
// operand), then min(v, 255), then truncation.
void convolve_sse2(const uint8_t* const* rows, const double* kernel, int k, uint8_t* out, int n, uint8_t keep) {
  const __m128i zero = _mm_setzero_si128();
  const __m128d lo_limit = _mm_setzero_pd(), hi_limit = _mm_set1_pd(255);
  int x = 0;
  // The bound x + 4 <= n keeps the four-byte loads and the store inside the row; the scalar call
  // after the loop finishes the 0 to 3 pixels left.
  for (; x + 4 <= n; x += 4) {
    __m128d a = _mm_setzero_pd(), b = _mm_setzero_pd();
    for (int t = 0; t < k; t++) {
      int32_t four;
      __builtin_memcpy(&four, rows[t] + x, 4);
      __m128i words = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(four), zero), zero);
      const __m128d kt = _mm_set1_pd(kernel[t]);
      // Multiply and add stay separate steps: a fused one would round once instead of twice and
      // could differ from the scalar sum in the last bit.
      a = _mm_add_pd(a, _mm_mul_pd(_mm_cvtepi32_pd(words), kt));
      // 0xEE moves the upper two integers into the low half, the only half _mm_cvtepi32_pd
      // converts.
      b = _mm_add_pd(b, _mm_mul_pd(_mm_cvtepi32_pd(_mm_shuffle_epi32(words, 0xEE)), kt));
    }
    a = _mm_min_pd(_mm_max_pd(a, lo_limit), hi_limit);
    b = _mm_min_pd(_mm_max_pd(b, lo_limit), hi_limit);
    __m128i ints = _mm_unpacklo_epi64(_mm_cvttpd_epi32(a), _mm_cvttpd_epi32(b));
    __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(ints, zero), zero);
    // The product copies keep into each of the four bytes: 0xF8 becomes 0xF8F8F8F8.
    const uint32_t packed = static_cast<uint32_t>(_mm_cvtsi128_si32(bytes)) & (0x01010101u * keep);
    __builtin_memcpy(out + x, &packed, 4);
  }
  convolve_scalar(rows, kernel, k, out, x, n, keep);
}

// Sixteen pixels per step: four independent sums hide the latency of the
// adds, whose order per pixel stays the scalar one.
__attribute__((target("avx2"))) inline __m256d clamp_avx2(__m256d v) {
  return _mm256_min_pd(_mm256_max_pd(v, _mm256_setzero_pd()), _mm256_set1_pd(255));
}

__attribute__((target("avx2"))) void convolve_avx2(const uint8_t* const* rows, const double* kernel, int k,
                                                     uint8_t* out, int n, uint8_t keep) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i mask = _mm_set1_epi8(static_cast<char>(keep));
  int x = 0;
  // A row of 30 pixels takes one step of 16 here, one of 8 in the next loop and leaves 6 to the
  // scalar call.
  for (; x + 16 <= n; x += 16) {
    __m256d a = _mm256_setzero_pd(), b = a, c = a, d = a;
    for (int t = 0; t < k; t++) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[t] + x));
      __m256i lo = _mm256_cvtepu8_epi32(v), hi = _mm256_cvtepu8_epi32(_mm_srli_si128(v, 8));
      const __m256d kt = _mm256_broadcast_sd(kernel + t);
      a = _mm256_add_pd(a, _mm256_mul_pd(_mm256_cvtepi32_pd(_mm256_castsi256_si128(lo)), kt));
      b = _mm256_add_pd(b, _mm256_mul_pd(_mm256_cvtepi32_pd(_mm256_extracti128_si256(lo, 1)), kt));
      c = _mm256_add_pd(c, _mm256_mul_pd(_mm256_cvtepi32_pd(_mm256_castsi256_si128(hi)), kt));
      d = _mm256_add_pd(d, _mm256_mul_pd(_mm256_cvtepi32_pd(_mm256_extracti128_si256(hi, 1)), kt));
    }
    // Each conversion already yields a 128-bit vector, so the packs keep pixel order and need no
    // lane permute. The values are within 0..255 by now, hence the saturation of the packs changes
    // nothing.
    __m128i ab = _mm_packs_epi32(_mm256_cvttpd_epi32(clamp_avx2(a)), _mm256_cvttpd_epi32(clamp_avx2(b)));
    __m128i cd = _mm_packs_epi32(_mm256_cvttpd_epi32(clamp_avx2(c)), _mm256_cvttpd_epi32(clamp_avx2(d)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_and_si128(_mm_packus_epi16(ab, cd), mask));
  }
  for (; x + 8 <= n; x += 8) {
    __m256d a = _mm256_setzero_pd(), b = a;
    for (int t = 0; t < k; t++) {
      __m256i ints = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(rows[t] + x)));
      const __m256d kt = _mm256_broadcast_sd(kernel + t);
      a = _mm256_add_pd(a, _mm256_mul_pd(_mm256_cvtepi32_pd(_mm256_castsi256_si128(ints)), kt));
      b = _mm256_add_pd(b, _mm256_mul_pd(_mm256_cvtepi32_pd(_mm256_extracti128_si256(ints, 1)), kt));
    }
    __m128i ab = _mm_packs_epi32(_mm256_cvttpd_epi32(clamp_avx2(a)), _mm256_cvttpd_epi32(clamp_avx2(b)));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + x), _mm_and_si128(_mm_packus_epi16(ab, zero), mask));
  }
  convolve_scalar(rows, kernel, k, out, x, n, keep);
}
#endif

}  // namespace

void filter_row_convolve(const uint8_t* const* rows, const double* kernel, int k, uint8_t* out, int n, uint8_t keep) {
#if defined(__x86_64__)
  switch (pixel_simd_level()) {
    case 2: convolve_avx2(rows, kernel, k, out, n, keep); return;
    case 1: convolve_sse2(rows, kernel, k, out, n, keep); return;
    default: break;
  }
#endif
  convolve_scalar(rows, kernel, k, out, 0, n, keep);
}
