// Scaling benchmark: pix_scale (nearest and bilinear, format 10) against
// OpenCV's cv::resize with INTER_NEAREST and INTER_LINEAR on the very same
// 32-bit buffers, 1920x1080 down to 1280x720 and up to 3840x2160. OpenCV
// runs on one thread, as our kernel does. The rules differ in detail (our
// 16.16 steps against OpenCV's pixel-centre mapping), the work per pixel
// does not. Prints the medians and the speed ratio OpenCV time / our time.
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "bench_clock.h"
#include "pixel/kernels/pixel_format.h"
#include "pixel/geometry/scale_kernels.h"

namespace {

int g_runs = 15;

template <typename Ours, typename Reference>
void compare(const char* what, int w, int h, Ours ours, Reference reference) {
  const bench::Medians m = bench::run_alternately(g_runs, ours, reference);
  std::printf("%-34s to %4dx%-4d  ours %8.3f ms  OpenCV %8.3f ms  ratio %.2f\n", what, w, h, m.ours, m.reference,
              m.reference / m.ours);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) g_runs = std::max(1, std::atoi(argv[1]));
  cv::setNumThreads(1);
  const int sw = 1920, sh = 1080;
  std::vector<uint32_t> src(static_cast<size_t>(sw) * sh);
  std::mt19937 rng(1);
  for (auto& p : src) p = rng() & 0xFFFFFF;
  const cv::Mat src_mat(sh, sw, CV_8UC4, src.data());
  for (auto [dw, dh] : {std::pair{1280, 720}, std::pair{3840, 2160}}) {
    std::vector<uint32_t> dst(static_cast<size_t>(dw) * dh), ref(dst.size());
    cv::Mat ref_mat(dh, dw, CV_8UC4, ref.data());
    ScaleTables tables{};
    if (grow_scale_tables(&tables, dw, dh)) return 1;
    for (int smooth : {0, 1}) {
      ScaleJob job{};
      job.src = src.data();
      job.dst = dst.data();
      job.src_w = sw, job.src_h = sh, job.dst_w = dw, job.dst_h = dh;
      job.src_modulo = sw, job.dst_modulo = dw;
      job.smooth = smooth;
      job.format = PIXFMT_ARGB32;
      job.bytes_per_pixel = 4;
      job.tables = &tables;
      const int how = smooth ? cv::INTER_LINEAR : cv::INTER_NEAREST;
      compare(smooth ? "bilinear vs INTER_LINEAR" : "nearest vs INTER_NEAREST", dw, dh, [&] { pix_scale(job); },
              [&] { cv::resize(src_mat, ref_mat, ref_mat.size(), 0, 0, how); });
    }
    scale_tables_free(&tables);
  }
  return 0;
}
