// Timing helpers of the pixel benchmarks: one call's wall time and the
// median of a run.
#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

template <typename F>
double time_ms(F f) {
  auto a = std::chrono::steady_clock::now();
  f();
  auto b = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::milli>(b - a).count();
}

inline double median(std::vector<double> t) {
  std::sort(t.begin(), t.end());
  return t[t.size() / 2];
}
