// A masked 64 x 64 brush moved 10,000 steps of one pixel across a picture of
// 10,064 x 128 without layers, in the stepped form a transition drives (no
// waits, no display-state guards): each step rebuilds the union of the old and
// the new box from the saved background in the move's work bitmap, draws the
// brush through its mask and sends the union to the display's back buffer
// through the central blit. The reference does the same restores, masked
// blits and copies with the pixel floor's calls on bitmaps of its own. Set-up
// (the move's buffers) is outside the timing. Prints the medians of RUNS
// rounds and the ratio ours / reference (target: at most 1.3).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench_clock.h"
#include "layer_bench_display.h"
#include "layers/move_object.h"
#include "pixel/bitmap/bitmap_blit.h"
#include "pixel/bitmap/bitmap_pixels.h"
#include "pixel/bitmap/bitmap_planes.h"

namespace {

constexpr int kSize = 64, kSteps = 10000, kW = kSteps + kSize, kH = 128, kY = 32;

}  // namespace

int main(int argc, char** argv)
{
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  bench::LayerDisplay display;
  if (!bench::layer_display_open(kW, kH, &display)) return 1;
  DisplayRecord* d = display.display;
  d->output.layers_on = 0;
  ObjectRef ref{1, nullptr};
  BrushCreateOptions o;
  o.colour = 0xFF8800;
  o.mask = 1;
  BrushRecord* b = nullptr;
  if (brush_create(nullptr, &ref, kSize, kSize, o, &b)) return 1;
  // A mask with holes: every third pixel of every row left out.
  for (int y = 0; y < kSize; y++)
    for (int x = 0; x < kSize; x += 3) mask_fill_rect(b->mask, x, y, 1, 1, MASKINVISIBLE);

  auto ours = [&] {
    MoveRecord r{};
    r.kind = OBJ_NOOBJECT;
    r.transition = 1;
    r.bitmap = b->bitmap;
    r.mask = b->mask;
    r.width = r.height = kSize;
    r.x1 = 0;
    r.x2 = kSteps;
    r.y1 = r.y2 = kY;
    r.speed = 1;
    if (move_object_run(&r)) std::exit(2);
    int done = 0, steps = 0;
    const double ms = bench::time_ms([&] {
      while (!done)
        if (r.step(&r, &done) || ++steps > kSteps) std::exit(3);
    });
    r.free(&r, 1);
    // The brush reached the back buffer at its end, through its mask.
    if (steps != kSteps || (bitmap_read_pixel(d->base_buffer, kSteps + 1, kY, 0) & 0xFFFFFF) != 0xFF8800 ||
        (bitmap_read_pixel(d->base_buffer, kSteps, kY, 0) & 0xFFFFFF) != 0x336699)
      std::exit(4);
    return ms;
  };
  BitmapHandle* saved = bitmap_new(kW, kH, 0, nullptr);
  BitmapHandle* work = bitmap_new(kW, kH, 0, nullptr);
  if (!saved || !work) return 1;
  auto reference = [&] {
    bitmap_blit(d->base_buffer, 0, 0, saved, 0, 0, kW, kH);
    bitmap_blit(d->base_buffer, 0, 0, work, 0, 0, kW, kH);
    return bench::time_ms([&] {
      for (int x = 1; x <= kSteps; x++) {
        bitmap_blit_direct(saved, x - 1, kY, work, x - 1, kY, kSize + 1, kSize);
        bitmap_blit_masked(b->bitmap, 0, 0, work, x, kY, kSize, kSize, b->mask);
        bitmap_blit(work, x - 1, kY, d->base_buffer, x - 1, kY, kSize + 1, kSize);
      }
    });
  };
  std::vector<double> a, r;
  ours();
  reference();
  for (int i = 0; i < runs; i++) {
    a.push_back(ours());
    r.push_back(reference());
  }
  const double mo = bench::median(a), mr = bench::median(r);
  std::printf("%d stepped steps of a masked %dx%d brush on %dx%d: ours %.3f ms  reference %.3f ms  ratio %.2f\n",
              kSteps, kSize, kSize, kW, kH, mo, mr, mo / mr);
  bitmap_free(saved);
  bitmap_free(work);
  bench::layer_display_close(display);
  return 0;
}
