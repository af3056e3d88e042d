// The outlines of 100,000 circles and arcs of radius 1 to 200 through
// ellipse_points_int (sine and cosine from the whole-degree tables)
// against the same points with std::sin and std::cos per point. Prints the
// median times of RUNS runs and the ratio ours / reference (below 1.00 the
// tables are faster), after checking that both give the same points.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench_clock.h"
#include "layers/shape_outline.h"

namespace {

constexpr int kShapes = 100000;

struct Job {
  int r, start, end, pie, bounds;
};

std::vector<Job> jobs()
{
  std::vector<Job> j;
  for (int i = 0; i < kShapes; i++) {
    const int r = 1 + i % 200;
    if (i % 2) j.push_back({r, 0, 360, 1, 0});
    else j.push_back({r, (i * 7) % 360, (i * 7) % 360 + 1 + (i * 13) % 359, 1, 1});
  }
  return j;
}

// The reference: the same walk over the angles, each point's sine and
// cosine computed on the spot.
int reference_points(ShapePoint* out, const Job& job)
{
  const double c = job.r * 65536.0, r = job.r * 65536.0;
  const int step = ellipse_step(job.r);
  auto at = [&](int a) {
    const double angle = (360 - a) * (M_PI / 180);
    return ShapePoint{std::floor(std::round(c + r * std::cos(angle)) / 65536),
                      std::floor(std::round(c + r * std::sin(angle)) / 65536)};
  };
  int n = 0;
  if (job.bounds) {
    ShapePoint lo = at(0), hi = lo;
    for (int a = step; a <= 360; a += step) {
      const ShapePoint p = at(a);
      lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
      hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    out[n++] = lo;
    out[n++] = hi;
  }
  const int first = n;
  int start = job.start, end = job.end;
  while (end > 360) start -= 360, end -= 360;
  for (int a = start; a < end + step; a += step) {
    const ShapePoint p = at(std::min(a, end));
    if (n == first || p.x != out[n - 1].x || p.y != out[n - 1].y) out[n++] = p;
  }
  if (job.pie && end - start < 360) out[n++] = ShapePoint{double(job.r), double(job.r)};
  return n;
}

double checksum(const ShapePoint* p, int n)
{
  double s = 0;
  for (int i = 0; i < n; i++) s += p[i].x * 3 + p[i].y;
  return s;
}

}  // namespace

int main(int argc, char** argv)
{
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  const std::vector<Job> work = jobs();
  static ShapePoint out[SHAPE_POINT_CAPACITY];
  double ours_sum = 0, reference_sum = 0;
  auto ours = [&] {
    ours_sum = 0;
    for (const Job& j : work) {
      const int n = ellipse_points_int(out, j.r, j.r, j.r, j.r, j.start, j.end, nullptr, j.pie, j.bounds);
      ours_sum += checksum(out, n);
    }
  };
  auto reference = [&] {
    reference_sum = 0;
    for (const Job& j : work) reference_sum += checksum(out, reference_points(out, j));
  };
  const bench::Medians m = bench::run_alternately(runs, ours, reference);
  if (ours_sum != reference_sum) {
    std::fprintf(stderr, "the outlines differ: %.0f against %.0f\n", ours_sum, reference_sum);
    return 1;
  }
  std::printf("outlines of %d circles and arcs, radius 1 to 200 (median of %d)\n", kShapes, runs);
  std::printf("  tables %.2f ms, std::sin/std::cos %.2f ms, ratio %.2f\n", m.ours, m.reference, m.ours / m.reference);
  return 0;
}
