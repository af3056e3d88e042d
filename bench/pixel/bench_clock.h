// The pixel benchmarks' clock: a kernel and its reference run alternately
// (so that a busy machine slows both alike), after one warm-up run each
// that fills the caches and the page tables; the medians of the runs.
#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

namespace bench {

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

struct Medians {
  double ours, reference;
};

template <typename Ours, typename Reference>
Medians run_alternately(int runs, Ours ours, Reference reference) {
  std::vector<double> a, b;
  ours();
  reference();
  for (int i = 0; i < runs; i++) {
    a.push_back(time_ms(ours));
    b.push_back(time_ms(reference));
  }
  return {median(a), median(b)};
}

}  // namespace bench
