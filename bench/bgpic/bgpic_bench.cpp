// DisplayBGPicPart of 256 x 256 rectangles of a 1024 x 768 picture into a
// selected 1920 x 1080 brush, through the whole object blit engine (the
// picture lookup, the options, the first-drawing preparation, the central
// blit), against bitmap_blit of the same rectangles between the same
// bitmaps. Prints the median time of RUNS runs and the ratio
// reference / ours (1.00: as fast as bitmap_blit).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "bench_clock.h"
#include "display/output_state.h"
#include "layers/bgpic_store.h"
#include "layers/blit_object.h"
#include "layers/brush_store.h"
#include "layers/output_select.h"
#include "pixel/bitmap/bitmap_access.h"
#include "pixel/bitmap/bitmap_blit.h"

int main(int argc, char** argv)
{
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  constexpr int kPicW = 1024, kPicH = 768, kTargetW = 1920, kTargetH = 1080, kSize = 256, kBlits = 400;
  ObjectRef picture_ref{1, nullptr}, target{2, nullptr};
  BgPicRecord* p = nullptr;
  BrushCreateOptions o;
  BrushRecord* t = nullptr;
  if (bgpic_create_plain(&picture_ref, kPicW, kPicH, 0, &p) || brush_create(nullptr, &target, kTargetW, kTargetH, o, &t)) {
    std::fprintf(stderr, "cannot make the picture and the brush\n");
    return 1;
  }
  {
    std::mt19937 rng(1);
    ScopedLock lock(p->master_bitmap, 0);
    for (int y = 0; y < kPicH; y++)
      for (int x = 0; x < kPicW; x++) lock.pixels<uint32_t>()[y * lock->modulo + x] = rng();
  }
  struct Blit {
    int sx, sy, dx, dy;
  };
  std::vector<Blit> at;
  std::mt19937 rng(2);
  for (int i = 0; i < kBlits; i++)
    at.push_back({static_cast<int>(rng() % (kPicW - kSize)), static_cast<int>(rng() % (kPicH - kSize)),
                  static_cast<int>(rng() % (kTargetW - kSize)), static_cast<int>(rng() % (kTargetH - kSize))});
  if (select_output(nullptr, OBJ_BRUSH, target, OBJ_BRUSH, 0, SELMODE_NORMAL, 0)) return 1;

  auto ours = [&] {
    BlitRequest r;
    r.kind = OBJ_BGPICPART;
    r.ref = picture_ref;
    r.width = r.height = kSize;
    for (const Blit& b : at) {
      r.src_x = b.sx, r.src_y = b.sy, r.x = b.dx, r.y = b.dy;
      blit_object(nullptr, r);
    }
  };
  auto reference = [&] {
    for (const Blit& b : at) bitmap_blit(p->logical_bitmap, b.sx, b.sy, t->bitmap, b.dx, b.dy, kSize, kSize);
  };
  const bench::Medians m = bench::run_alternately(runs, ours, reference);
  std::printf("DisplayBGPicPart %dx%d of a %dx%d picture into a selected %dx%d brush, %d blits: ours %.3f ms  "
              "bitmap_blit %.3f ms  ratio reference/ours %.2f\n",
              kSize, kSize, kPicW, kPicH, kTargetW, kTargetH, kBlits, m.ours, m.reference, m.reference / m.ours);
  end_select(nullptr, output_current(), 1);
  brush_free_all(nullptr);
  bgpic_free_all(nullptr);
  return 0;
}
