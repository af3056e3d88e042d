// A blurred layer's recomposition once its filtered copy is made, against
// the same layer unfiltered: redraw_rect of a 512 x 512 picture under one
// 256 x 256 brush layer with a blur of radius 5, after a first redraw that
// builds the copy, against the redraw of the layer without the filter.
// Every later redraw only blits the copy, so the ratio ours / reference
// stays near 1 (target: at most 1.5); the first, uncached redraw is printed
// for comparison.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "bench_clock.h"
#include "layer_bench_display.h"
#include "layers/compositor.h"
#include "layers/filter_chain.h"
#include "layers/layer_render.h"

int main(int argc, char** argv)
{
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  constexpr int kW = 512, kH = 512, kSize = 256;
  bench::LayerDisplay display;
  if (!bench::layer_display_open(kW, kH, &display)) return 1;

  ObjectRef ref{1, nullptr};
  BrushCreateOptions o;
  o.colour = 0xC08040;
  if (brush_create(nullptr, &ref, kSize, kSize, o, nullptr)) return 1;
  pmLayer* blurred = nullptr;
  pmLayer* plain = nullptr;
  if (add_bitmap_layer(nullptr, OBJ_BRUSH, ref, 0, 0, 128, 128, kSize, kSize, nullptr, nullptr, nullptr, nullptr,
                       nullptr, -1, 0, &blurred) ||
      add_bitmap_layer(nullptr, OBJ_BRUSH, ref, 0, 0, 128, 128, kSize, kSize, nullptr, nullptr, nullptr, nullptr,
                       nullptr, -1, LAYER_HIDDEN, &plain))
    return 1;
  FilterSlot& blur = blurred->filters[FSLOT_BLUR];
  blur.enabled = 1;
  filter_slot_set_defaults(&blur, kFilterTable[FSLOT_BLUR]);
  auto redraw = [&] { redraw_rect(nullptr, 0, 0, kW, kH, 0); };
  const double first = bench::time_ms(redraw);
  auto ours = [&] {
    blurred->hidden = 0, plain->hidden = 1;
    redraw();
  };
  auto reference = [&] {
    blurred->hidden = 1, plain->hidden = 0;
    redraw();
  };
  const bench::Medians m = bench::run_alternately(runs, ours, reference);
  std::printf("redraw_rect %dx%d of a %dx%d layer blurred (radius 5): first %.3f ms, then ours %.3f ms  "
              "reference (unfiltered) %.3f ms  ratio %.2f\n",
              kW, kH, kSize, kSize, first, m.ours, m.reference, m.ours / m.reference);
  bench::layer_display_close(display);
  return 0;
}
