// redraw_rect of a whole 1024 x 768 picture under 1,000 brush layers of
// 64 x 64 (each brush its own, every tenth with a mask) through the
// compositor: the background copy, the layer walk, each layer's pixels
// found and blitted through the central blit, against one bitmap_blit of the
// background plus 1,000 bitmap_blit (bitmap_blit_masked for the masked
// ones) of the same rectangles. The window is held (BeginRefresh), so only
// composing is timed. Prints the median time of RUNS runs and the ratio
// ours / reference (target: at most 1.3), and the allocations a redraw
// made after the first.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "bench_clock.h"
#include "layer_bench_display.h"
#include "layers/compositor.h"

#include "pixel/bitmap/bitmap_blit.h"

// Every allocation of the process is counted (glibc's own functions do the work).
namespace {
std::atomic<long> g_allocations{0};
}
extern "C" void* __libc_malloc(size_t);
extern "C" void* __libc_calloc(size_t, size_t);
extern "C" void* __libc_realloc(void*, size_t);
extern "C" void* malloc(size_t n)
{
  g_allocations++;
  return __libc_malloc(n);
}
extern "C" void* calloc(size_t n, size_t size)
{
  g_allocations++;
  return __libc_calloc(n, size);
}
extern "C" void* realloc(void* p, size_t n)
{
  g_allocations++;
  return __libc_realloc(p, n);
}

int main(int argc, char** argv)
{
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  constexpr int kW = 1024, kH = 768, kSize = 64, kLayers = 1000;
  bench::LayerDisplay display;
  if (!bench::layer_display_open(kW, kH, &display)) return 1;
  DisplayRecord* d = display.display;

  struct At {
    int x, y;
    BrushRecord* brush;
  };
  std::vector<At> at;
  std::mt19937 rng(3);
  for (int i = 0; i < kLayers; i++) {
    ObjectRef ref{i + 1, nullptr};
    BrushCreateOptions o;
    o.colour = rng() & 0xFFFFFF;
    o.mask = i % 10 == 0;
    BrushRecord* b = nullptr;
    if (brush_create(nullptr, &ref, kSize, kSize, o, &b)) return 1;
    const At a{static_cast<int>(rng() % (kW - kSize)), static_cast<int>(rng() % (kH - kSize)), b};
    if (add_bitmap_layer(nullptr, OBJ_BRUSH, ref, 0, 0, a.x, a.y, kSize, kSize, nullptr, nullptr, nullptr, nullptr,
                         nullptr, -1, LAYER_DISPLAY_SCALE, nullptr))
      return 1;
    at.push_back(a);
  }
  auto ours = [&] { redraw_rect(nullptr, 0, 0, kW, kH, 0); };
  auto reference = [&] {
    bitmap_blit(d->base_buffer, 0, 0, d->work_buffer, 0, 0, kW, kH);
    for (const At& a : at) {
      if (a.brush->mask)
        bitmap_blit_masked(a.brush->bitmap, 0, 0, d->work_buffer, a.x, a.y, kSize, kSize, a.brush->mask);
      else
        bitmap_blit(a.brush->bitmap, 0, 0, d->work_buffer, a.x, a.y, kSize, kSize);
    }
  };
  ours();
  const long before = g_allocations.load();
  ours();
  const long allocated = g_allocations.load() - before;
  const bench::Medians m = bench::run_alternately(runs, ours, reference);
  std::printf("redraw_rect %dx%d under %d layers of %dx%d: ours %.3f ms  reference %.3f ms  ratio %.2f  "
              "allocations in a second redraw: %ld\n",
              kW, kH, kLayers, kSize, kSize, m.ours, m.reference, m.ours / m.reference, allocated);
  bench::layer_display_close(display);
  return 0;
}
