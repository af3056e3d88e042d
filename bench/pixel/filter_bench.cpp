// Blur benchmark: pix_filter 'b' against OpenCV's cv::GaussianBlur with the
// same kernel width and sigma, on the same 1920x1080 32-bit picture, in the
// same run. OpenCV works in fixed point on 8-bit channels; ours sums doubles
// in a fixed order (so that results are exact to the rule), which costs.
// Prints the median of RUNS runs of each and the speed ratio reference time
// / our time (above 1.00 we are faster).
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "bench_clock.h"
#include "pixel/effects/filter_convolve.h"
#include "pixel/kernels/pixel_format.h"

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  const int w = 1920, h = 1080;
  cv::setNumThreads(1);  // one thread each
  std::mt19937 rng(1);
  std::vector<uint32_t> picture(static_cast<size_t>(w) * h);
  for (auto& p : picture) p = rng() & 0xFFFFFF;
  struct Case {
    double radius, sigma;
  } cases[] = {{1, 1}, {0, 1}, {3, 2}, {0, 3}};
  for (const Case& c : cases) {
    const int k = gauss_width_1d(c.radius, c.sigma);
    std::vector<uint32_t> ours(picture), theirs(picture);
    cv::Mat src(h, w, CV_8UC4, picture.data()), dst(h, w, CV_8UC4, theirs.data());
    std::vector<double> a, b;
    for (int i = 0; i <= runs; i++) {
      ours = picture;
      FilterJob job{ours.data(), w, h, w, PIXFMT_ARGB32, 4, nullptr, 0, c.radius, c.sigma, FILTER_BLUR};
      double t = bench::time_ms([&] { pix_filter(&job); });
      double r = bench::time_ms([&] { cv::GaussianBlur(src, dst, cv::Size(k, k), c.sigma, c.sigma, cv::BORDER_REPLICATE); });
      if (i) a.push_back(t), b.push_back(r);  // the first run warms the caches
    }
    double mo = bench::median(a), mr = bench::median(b);
    std::printf("blur radius %.0f sigma %.0f (k %2d) %dx%d  ours %8.2f ms  GaussianBlur %7.2f ms  ratio %.2f\n",
                c.radius, c.sigma, k, w, h, mo, mr, mr / mo);
  }
  return 0;
}
