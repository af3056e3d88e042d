// Pixel-kernel benchmark: each of our kernels against a reference doing the
// same work on the same buffers in the same run, at 1920x1080 and 3840x2160.
//   - pix_copy_rect32 against memcpy of the same bytes (packed rows, and rows
//     with a modulo, which copy row by row);
//   - pix_alpha_blend32 (format 10) against pixman's OVER composite of an
//     opaque x8r8g8b8 source through the same a8 mask, which computes the
//     same blend s m + d (1 - m), with random alpha and with anti-aliased
//     alpha (mostly 0 and 255, soft edges), at every SIMD level.
// Prints the median time of RUNS runs and the speed ratio reference time /
// our time (1.00 = as fast as the reference, above is faster).
#include <pixman.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "bench_clock.h"
#include "pixel/kernels/blit_kernels.h"

namespace {

int g_runs = 15;

// Prints both medians and the speed ratio.
template <typename Ours, typename Reference>
void compare(const char* what, int w, int h, Ours ours, Reference reference) {
  const bench::Medians m = bench::run_alternately(g_runs, ours, reference);
  std::printf("%-48s %4dx%-4d  ours %8.3f ms  reference %8.3f ms  ratio %.2f\n", what, w, h, m.ours, m.reference,
              m.reference / m.ours);
}

// Alpha of an anti-aliased picture: discs with a soft rim of about 1.5 pixels.
std::vector<uint8_t> antialiased_alpha(int w, int h) {
  std::vector<uint8_t> a(static_cast<size_t>(w) * h);
  const int cell = 96;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      double cx = (x / cell) * cell + cell / 2.0, cy = (y / cell) * cell + cell / 2.0;
      double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy) - cell * 0.4;
      double v = std::clamp(0.5 - d / 1.5, 0.0, 1.0);
      a[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(std::lround(v * 255));
    }
  return a;
}

void bench_size(int w, int h) {
  std::mt19937 rng(1);
  const size_t n = static_cast<size_t>(w) * h;
  std::vector<uint32_t> src(n), dst(n), dst2(n);
  for (auto& p : src) p = rng() | 0xFF000000u;
  for (auto& p : dst) p = rng() | 0xFF000000u;

  // ---- copies ----
  compare(
      "pix_copy_rect32 packed vs memcpy", w, h,
      [&] { pix_copy_rect32(src.data(), 0, 0, w, dst.data(), 0, 0, w, w, h); },
      [&] { std::memcpy(dst2.data(), src.data(), n * 4); });
  const int mod = w + 16;
  std::vector<uint32_t> wide_src(static_cast<size_t>(mod) * h), wide_dst(static_cast<size_t>(mod) * h);
  std::vector<uint32_t> wide_dst2(static_cast<size_t>(mod) * h);
  compare(
      "pix_copy_rect32 rows vs memcpy per row", w, h,
      [&] { pix_copy_rect32(wide_src.data(), 0, 0, mod, wide_dst.data(), 0, 0, mod, w, h); },
      [&] {
        for (int y = 0; y < h; y++)
          std::memcpy(&wide_dst2[static_cast<size_t>(y) * mod], &wide_src[static_cast<size_t>(y) * mod],
                      static_cast<size_t>(w) * 4);
      });

  // ---- blends ----
  std::vector<uint8_t> random_alpha(n);
  for (auto& a : random_alpha) a = static_cast<uint8_t>(rng());
  std::vector<uint8_t> aa_alpha = antialiased_alpha(w, h);
  pixman_image_t* psrc = pixman_image_create_bits(PIXMAN_x8r8g8b8, w, h, src.data(), w * 4);
  pixman_image_t* pdst = pixman_image_create_bits(PIXMAN_x8r8g8b8, w, h, dst2.data(), w * 4);
  struct Alpha {
    const char* name;
    std::vector<uint8_t>* bytes;
  } alphas[] = {{"random", &random_alpha}, {"anti-aliased", &aa_alpha}};
  static const char* level_names[] = {"scalar", "SSE4.1", "AVX2"};
  for (const Alpha& al : alphas) {
    pixman_image_t* pmask = pixman_image_create_bits(PIXMAN_a8, w, h, reinterpret_cast<uint32_t*>(al.bytes->data()), w);
    for (int level = 2; level >= 0; level--) {
      int previous = pixel_simd_limit(level);
      if (pixel_simd_level() != level) {
        pixel_simd_limit(previous);
        continue;
      }
      AlphaBlit b{src.data(), w, 0, 0, dst.data(), w, 0, 0, al.bytes->data(), w, 0, 0, nullptr, 0, 0, 0, w, h, 10};
      char what[96];
      std::snprintf(what, sizeof what, "pix_alpha_blend32 %s %s vs pixman", al.name, level_names[level]);
      compare(
          what, w, h, [&] { pix_alpha_blend32(b); },
          [&] { pixman_image_composite32(PIXMAN_OP_OVER, psrc, pmask, pdst, 0, 0, 0, 0, 0, 0, w, h); });
      pixel_simd_limit(previous);
    }
    pixman_image_unref(pmask);
  }
  pixman_image_unref(psrc);
  pixman_image_unref(pdst);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) g_runs = std::max(1, std::atoi(argv[1]));
  std::printf("median of %d runs; ratio = reference time / our time (above 1.00: faster than the reference)\n",
              g_runs);
  bench_size(1920, 1080);
  bench_size(3840, 2160);
  return 0;
}
