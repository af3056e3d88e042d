// DisplayBrush of a plain 256 x 256 brush into a selected 1920 x 1080 brush,
// through the whole object blit engine (lookup, options, the central blit
// and its locks), against pix_copy_rect32 of the same rectangles between the
// same pixel buffers. Prints the median time of RUNS runs and the ratio
// ours / reference (1.00: as fast as the bare copy).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "bench_clock.h"
#include "display/output_state.h"
#include "layers/blit_object.h"
#include "layers/brush_store.h"
#include "layers/output_select.h"
#include "pixel/bitmap/bitmap_access.h"
#include "pixel/kernels/blit_kernels.h"


int main(int argc, char** argv)
{
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  constexpr int kTargetW = 1920, kTargetH = 1080, kSize = 256, kBlits = 400;
  ObjectRef source{1, nullptr}, target{2, nullptr};
  BrushCreateOptions o;
  BrushRecord *s = nullptr, *t = nullptr;
  if (brush_create(nullptr, &source, kSize, kSize, o, &s) || brush_create(nullptr, &target, kTargetW, kTargetH, o, &t)) {
    std::fprintf(stderr, "cannot make the brushes\n");
    return 1;
  }
  {
    std::mt19937 rng(1);
    ScopedLock lock(s->bitmap, 0);
    for (int y = 0; y < kSize; y++)
      for (int x = 0; x < kSize; x++) lock.pixels<uint32_t>()[y * lock->modulo + x] = rng();
  }
  std::vector<std::pair<int, int>> at;
  std::mt19937 rng(2);
  for (int i = 0; i < kBlits; i++)
    at.emplace_back(static_cast<int>(rng() % (kTargetW - kSize)), static_cast<int>(rng() % (kTargetH - kSize)));
  if (select_output(nullptr, OBJ_BRUSH, target, OBJ_BRUSH, 0, SELMODE_NORMAL, 0)) return 1;

  auto ours = [&] {
    BlitRequest r;
    r.ref = source;
    for (const auto& p : at) {
      r.x = p.first;
      r.y = p.second;
      blit_object(nullptr, r);
    }
  };
  ScopedLock sl(s->bitmap, BMLOCK_READ_ONLY), tl(t->bitmap, 0);
  auto reference = [&] {
    for (const auto& p : at)
      pix_copy_rect32(sl.pixels<const uint32_t>(), 0, 0, sl->modulo, tl.pixels<uint32_t>(), p.first, p.second,
                      tl->modulo, kSize, kSize);
  };
  const bench::Medians m = bench::run_alternately(runs, ours, reference);
  const double mo = m.ours, mr = m.reference;
  std::printf("DisplayBrush %dx%d into a selected %dx%d brush, %d blits: ours %.3f ms  pix_copy_rect32 %.3f ms  "
              "ratio %.2f\n",
              kSize, kSize, kTargetW, kTargetH, kBlits, mo, mr, mo / mr);
  end_select(nullptr, output_current(), 1);
  brush_free_all(nullptr);
  return 0;
}
