// SSE4.1 and AVX2 forms of the blend row. The mix a + floor(w (b - a) / 256)
// is computed as (a (256 - w) + b w) >> 8, which stays within 16 unsigned
// bits for every 8-bit a, b and w in 0..256; w = 256 stands for alpha 255 so
// that a full alpha copies the source exactly without a branch.
#include "pixel/kernels/blit_simd.h"

#include <atomic>
#include <cstring>

#include "pixel/kernels/blit_kernels.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// Two channels per multiply: each 16-bit lane of d (256 - a) + s a stays
// below 65536, so the lanes never carry into each other.
inline uint32_t blend_pixel(uint32_t s, uint32_t d, uint32_t a, uint32_t alpha_byte_mask) {
  // The two weights add up to 256, so a lane reaches at most 255 x 256 = 65280.
  const uint32_t ia = 256 - a;
  uint32_t rb = (((d & 0xFF00FFu) * ia + (s & 0xFF00FFu) * a) >> 8) & 0xFF00FFu;
  // These channels were shifted down by 8 before the multiplication, so the product already has
  // them in their final bytes and masking replaces the shift back.
  uint32_t ag = (((d >> 8) & 0xFF00FFu) * ia + ((s >> 8) & 0xFF00FFu) * a) & 0xFF00FF00u;
  return (rb | ag) & ~alpha_byte_mask;
}

// Reference form for one pixel at a time, also used for the leftovers of the vector rows. Alpha 0
// leaves d untouched and 255 copies s with its alpha byte; the mask applies to blended pixels
// alone.
inline void blend_tail(const uint32_t* s, uint32_t* d, const uint8_t* a, int from, int n, uint32_t alpha_byte_mask) {
  for (int x = from; x < n; x++) {
    uint32_t v = a[x];
    if (v == 0) continue;
    d[x] = v == 255 ? s[x] : blend_pixel(s[x], d[x], v, alpha_byte_mask);
  }
}

int detect_level() {
#if defined(__x86_64__)
  // This runs during static initialisation, so the CPU feature data is set up before it is
  // queried.
  __builtin_cpu_init();
  // Highest level first, as a CPU with AVX2 also reports SSE4.1.
  if (__builtin_cpu_supports("avx2")) return 2;
  if (__builtin_cpu_supports("sse4.1")) return 1;
#endif
  return 0;
}

// Filled in by a dynamic initialiser. Until that has run the value is 0, so an earlier static
// initialiser would get the scalar row.
const int g_cpu_level = detect_level();
// Atomic, so the cap can be changed while other threads choose their row; 2 means no cap.
std::atomic<int> g_limit{2};

}  // namespace

void blend_row32_scalar(const uint32_t* s, uint32_t* d, const uint8_t* a, int n, uint32_t alpha_byte_mask) {
  int x = 0;
  for (; x + 8 <= n; x += 8) {  // whole groups of transparent or opaque pixels at once
    uint64_t a8;
    // Loading through memcpy puts no alignment demand on the alpha plane.
    std::memcpy(&a8, a + x, 8);
    if (a8 == 0) continue;
    if (a8 == ~uint64_t{0}) {
      std::memcpy(d + x, s + x, 32);
      continue;
    }
    blend_tail(s + x, d + x, a + x, 0, 8, alpha_byte_mask);
  }
  blend_tail(s, d, a, x, n, alpha_byte_mask);
}

#if defined(__x86_64__)

// The target attribute enables these instructions for this function alone, so it may be called
// only on a CPU that has them; blend_row32 sees to that.
__attribute__((target("sse4.1"))) void blend_row32_sse41(const uint32_t* s, uint32_t* d, const uint8_t* a, int n,
                                                          uint32_t alpha_byte_mask) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i c255 = _mm_set1_epi32(255);
  const __m128i c256 = _mm_set1_epi16(256);
  const __m128i amask = _mm_set1_epi32(static_cast<int>(alpha_byte_mask));
  int x = 0;
  for (; x + 4 <= n; x += 4) {
    uint32_t a4;
    std::memcpy(&a4, a + x, 4);
    // Also keeps the destination from being rewritten where nothing changes.
    if (a4 == 0) continue;
    if (a4 == 0xFFFFFFFFu) {
      std::memcpy(d + x, s + x, 16);
      continue;
    }
    __m128i a32 = _mm_cvtepu8_epi32(_mm_cvtsi32_si128(static_cast<int>(a4)));
    __m128i full = _mm_cmpeq_epi32(a32, c255);
    __m128i none = _mm_cmpeq_epi32(a32, zero);
    // A true comparison is -1, so subtracting it adds one: 255 becomes 256 and 100 stays 100.
    __m128i w32 = _mm_sub_epi32(a32, full);
    // Spreads each pixel's weight over four 16-bit lanes, one per channel: first into both halves
    // of its 32-bit lane, then doubled by the unpack.
    __m128i w16 = _mm_or_si128(w32, _mm_slli_epi32(w32, 16));
    __m128i wlo = _mm_unpacklo_epi32(w16, w16), whi = _mm_unpackhi_epi32(w16, w16);
    __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
    __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x));
    // The low 16 bits of each product suffice because the sum never exceeds 65280. The shift must
    // be the logical one, since sums above 32767 would look negative.
    __m128i rlo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(dv, zero), _mm_sub_epi16(c256, wlo)),
                                               _mm_mullo_epi16(_mm_unpacklo_epi8(sv, zero), wlo)),
                                 8);
    __m128i rhi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(dv, zero), _mm_sub_epi16(c256, whi)),
                                               _mm_mullo_epi16(_mm_unpackhi_epi8(sv, zero), whi)),
                                 8);
    // Lanes are already 0..255, so the saturation never acts and the pack simply restores pixel
    // order.
    __m128i r = _mm_packus_epi16(rlo, rhi);
    // A blended pixel has a 0 alpha byte; a kept or copied one keeps its own.
    __m128i clear = _mm_andnot_si128(_mm_or_si128(full, none), amask);
    // Weights 0 and 256 reproduce d and s exactly, so untouched and opaque pixels in a mixed group
    // can be stored along with the blended ones.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), _mm_andnot_si128(clear, r));
  }
  blend_tail(s, d, a, x, n, alpha_byte_mask);
}

__attribute__((target("avx2"))) void blend_row32_avx2(const uint32_t* s, uint32_t* d, const uint8_t* a, int n,
                                                       uint32_t alpha_byte_mask) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i c255 = _mm256_set1_epi32(255);
  const __m256i c256 = _mm256_set1_epi16(256);
  const __m256i amask = _mm256_set1_epi32(static_cast<int>(alpha_byte_mask));
  int x = 0;
  // Stops while fewer than eight pixels remain, so no load or store passes the row's end.
  for (; x + 8 <= n; x += 8) {
    uint64_t a8;
    std::memcpy(&a8, a + x, 8);
    if (a8 == 0) continue;
    if (a8 == ~uint64_t{0}) {
      std::memcpy(d + x, s + x, 32);
      continue;
    }
    __m256i a32 = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a + x)));
    __m256i full = _mm256_cmpeq_epi32(a32, c255);
    __m256i none = _mm256_cmpeq_epi32(a32, zero);
    __m256i w32 = _mm256_sub_epi32(a32, full);
    __m256i w16 = _mm256_or_si256(w32, _mm256_slli_epi32(w32, 16));
    // unpack works inside 128-bit lanes, for the weights as for the pixels
    __m256i wlo = _mm256_unpacklo_epi32(w16, w16), whi = _mm256_unpackhi_epi32(w16, w16);
    __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + x));
    __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + x));
    __m256i rlo = _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(dv, zero), _mm256_sub_epi16(c256, wlo)),
                         _mm256_mullo_epi16(_mm256_unpacklo_epi8(sv, zero), wlo)),
        8);
    __m256i rhi = _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(dv, zero), _mm256_sub_epi16(c256, whi)),
                         _mm256_mullo_epi16(_mm256_unpackhi_epi8(sv, zero), whi)),
        8);
    // The pack also works within 128-bit lanes and so undoes the unpack; no permute is needed.
    __m256i r = _mm256_packus_epi16(rlo, rhi);
    __m256i clear = _mm256_andnot_si256(_mm256_or_si256(full, none), amask);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + x), _mm256_andnot_si256(clear, r));
  }
  blend_tail(s, d, a, x, n, alpha_byte_mask);
}

#else

// Keeps both names defined on other processors. The detected level is 0 there, so blend_row32 does
// not select them.
void blend_row32_sse41(const uint32_t* s, uint32_t* d, const uint8_t* a, int n, uint32_t m) {
  blend_tail(s, d, a, 0, n, m);
}
void blend_row32_avx2(const uint32_t* s, uint32_t* d, const uint8_t* a, int n, uint32_t m) {
  blend_tail(s, d, a, 0, n, m);
}

#endif

int pixel_simd_level() {
  int limit = g_limit.load(std::memory_order_relaxed);
  // The lower value wins: a cap of 1 on an AVX2 machine selects SSE4.1, while a cap above the
  // CPU's level has no effect.
  return g_cpu_level < limit ? g_cpu_level : limit;
}

// Swaps in one atomic step, so a test can put back exactly the cap it replaced.
int pixel_simd_limit(int max_level) { return g_limit.exchange(max_level); }

BlendRow32 blend_row32() {
  switch (pixel_simd_level()) {
    case 2: return blend_row32_avx2;
    case 1: return blend_row32_sse41;
    // Level 0 and a negative cap both end here.
    default: return blend_row32_scalar;
  }
}
