// 64 masked 32 x 32 sprites on a 640 x 480 picture, each moved one pixel
// by DisplaySprite's road (sprite_show: the union of the old and new box
// recomposed from the base buffer with every sprite over it), against the
// same rectangles restored from the base buffer and the sprites blitted
// through their masks with the pixel engine's calls. The window is held
// (as between BeginRefresh and EndRefresh), so only composing is timed.
// Prints the medians of RUNS rounds and the ratio ours / reference
// (target: at most 2).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "bench_clock.h"
#include "layer_bench_display.h"
#include "layers/sprite_library.h"
#include "layers/sprite_list.h"
#include "layers/sprite_record.h"
#include "media/anim/anim_record.h"
#include "pixel/bitmap/bitmap_blit.h"
#include "pixel/bitmap/bitmap_geometry.h"

int main(int argc, char** argv)
{
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  constexpr int kW = 640, kH = 480, kSize = 32, kSprites = 64;
  bench::LayerDisplay display;
  if (!bench::layer_display_open(kW, kH, &display)) return 1;
  sprite_client_install(&display_client());
  DisplayRecord* d = display.display;
  d->output.layers_on = 0;
  display_link(d, ObjectRef{1, nullptr});  // sprites are redrawn on the displays that show their picture

  struct At {
    int x, y;
    SpriteRecord* sprite;
  };
  std::vector<At> at;
  std::mt19937 rng(5);
  for (int i = 0; i < kSprites; i++) {
    ObjectRef ref{i + 1, nullptr};
    BrushCreateOptions o;
    o.colour = rng() & 0xFFFFFF;
    o.mask = 1;
    BrushRecord* b = nullptr;
    AnimFrameArrays f;
    if (brush_create(nullptr, &ref, kSize, kSize, o, &b) || !anim_frame_arrays_new(1, &f) ||
        bitmap_copy_convert(b->bitmap, b->mask, nullptr, 0, 0, kSize, kSize, 0, nullptr, nullptr, &f.bitmaps[0],
                            &f.masks[0], &f.alphas[0]))
      return 1;
    SpriteRecord* r = nullptr;
    if (sprite_add_record(&ref, kSize, kSize, nullptr, f.raw_frames, f.bitmaps, f.masks, f.alphas, 1, SPRITE_NOCOLOR,
                          nullptr, 0, &r))
      return 1;
    At a{static_cast<int>(rng() % (kW - kSize - 40)), static_cast<int>(rng() % (kH - kSize)), r};
    if (sprite_show(nullptr, ref, a.x, a.y, 1)) return 1;
    at.push_back(a);
  }
  // Back and forth by one pixel, so that every round does the same work.
  int step = 1;
  auto ours = [&] {
    for (At& a : at)
      if (ErrorCode code = sprite_show(nullptr, a.sprite->header.ref, a.x += step, a.y, 1)) std::exit(code);
    step = -step;
  };
  std::vector<At> ref_at = at;  // positions of their own
  int ref_step = 1;
  auto reference = [&] {
    for (At& a : ref_at) {
      const int x0 = std::min(a.x, a.x + ref_step);
      bitmap_blit(d->base_buffer, x0, a.y, d->work_buffer, x0, a.y, kSize + 1, kSize);
      a.x += ref_step;
      bitmap_blit_masked(a.sprite->bitmaps[0], 0, 0, d->work_buffer, a.x, a.y, kSize, kSize, a.sprite->masks[0]);
    }
    ref_step = -ref_step;
  };
  const bench::Medians m = bench::run_alternately(runs, ours, reference);
  std::printf("%d masked %dx%d sprites moved one step on %dx%d: ours %.3f ms  reference %.3f ms  ratio %.2f\n",
              kSprites, kSize, kSize, kW, kH, m.ours, m.reference, m.ours / m.reference);
  sprite_free_all(nullptr);
  display_unlink(d);
  bench::layer_display_close(display);
  return 0;
}
