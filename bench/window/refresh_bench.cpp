// A full-window refresh of 1920 x 1080 pixels on SDL's dummy video driver
// (the copy into the backing store and the present into the window's
// surface) against memcpy of the same bytes, measured in the same run. A
// refresh copies the pixels twice, so 0.5x memcpy's speed is the ceiling.
// Also, for reference: the same picture stretched from 960 x 540 by 2
// (nearest and linear), and a caller-thread refresh's copy alone.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/loop.h"
#include "platform/window.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kW = 1920, kH = 1080;

// The fastest of many single runs, a and b taking turns so that both see the
// same machine (it is shared: the minimum is what the code can do).
template <class A, class B>
void best_of(int rounds, A a, B b, double* ms_a, double* ms_b)
{
  *ms_a = *ms_b = 1e30;
  for (int i = 0; i < rounds; i++) {
    auto t0 = Clock::now();
    a(i);
    auto t1 = Clock::now();
    b(i);
    auto t2 = Clock::now();
    *ms_a = std::min(*ms_a, std::chrono::duration<double, std::milli>(t1 - t0).count());
    *ms_b = std::min(*ms_b, std::chrono::duration<double, std::milli>(t2 - t1).count());
  }
}

}  // namespace

int main(int argc, char** argv)
{
  int rounds = argc > 1 ? std::atoi(argv[1]) : 200;
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  if (platform_init() != ERR_NONE) return 1;
  window_layer_install();
  std::vector<uint32_t> picture(static_cast<size_t>(kW) * kH);
  for (size_t i = 0; i < picture.size(); i++) picture[i] = static_cast<uint32_t>(i * 2654435761u);
  std::vector<uint32_t> target(picture.size());
  PixelView src{picture.data(), kW, kH, kW * 4};

  WindowSpec spec{};
  spec.width = kW, spec.height = kH;
  DisplayWindow* w = display_window_new(nullptr, nullptr);
  w->spec = &spec;
  if (open_display_window(w, 0, nullptr, nullptr) != ERR_NONE) return 1;

  auto copy = [&](int i) {
    picture[0] = static_cast<uint32_t>(i);  // the compiler may not skip a copy
    std::memcpy(target.data(), picture.data(), picture.size() * 4);
  };
  double copy_ms = 0, refresh_ms = 0;
  best_of(rounds, copy, [&](int) { refresh_display(&src, 0, 0, w, 0, 0, kW, kH, 0, 0, 0); }, &copy_ms, &refresh_ms);
  std::printf("%-26s %8.3f ms   1.00x\n", "memcpy 1920x1080x4", copy_ms);
  std::printf("%-26s %8.3f ms   %.2fx\n", "refresh 1920x1080", refresh_ms, copy_ms / refresh_ms);

  // A display scaled by 2 from a 960 x 540 work buffer.
  close_display_window(w);
  spec.autoscale = 1, spec.scale_width = kW, spec.scale_height = kH, spec.work_width = kW / 2,
  spec.work_height = kH / 2;
  PixelView half{picture.data(), kW / 2, kH / 2, kW * 4};
  for (int smooth = 0; smooth < 2; smooth++) {
    spec.smooth_scale = smooth;
    if (open_display_window(w, 0, nullptr, nullptr) != ERR_NONE) return 1;
    double scaled_ms = 0;
    best_of(rounds, copy, [&](int) {
      refresh_display(&half, 0, 0, w, 0, 0, kW / 2, kH / 2, 0, 0, REFRESH_SCALE_ENGINE);
    }, &copy_ms, &scaled_ms);
    std::printf("%-26s %8.3f ms   %.2fx\n", smooth ? "scaled x2, linear" : "scaled x2, nearest", scaled_ms,
                copy_ms / scaled_ms);
    close_display_window(w);
  }
  display_window_delete(w);
  platform_shutdown();
  return 0;
}
