// 1,000 filled 21 x 21 Boxes through the command as a script calls it onto
// a current 640 x 480 display with layers on (each becomes a layer, shown
// by recomposing its rectangle; the layers are freed at the end of the
// run) against the same boxes with layers off (drawn straight into the
// back buffer). The window is held, so only the pictures are timed.
// Prints the median times of RUNS runs and the ratio layers on / off.
#include <cstdio>
#include <cstdlib>

#include "bench_clock.h"
#include "core/vm/vm.h"
#include "layer_bench_display.h"
#include "layers/draw_commands.h"
#include "layers/draw_style.h"
#include "layers/shape_layers.h"

namespace {

constexpr int kCount = 1000, kWidth = 640, kHeight = 480;

int g_failed = 0;

void boxes(VmState* s)
{
  for (int i = 0; i < kCount; i++) {
    vm_set_top(s, 0);
    for (double a : {double((i * 37) % (kWidth - 21)), double((i * 53) % (kHeight - 21)), 21.0, 21.0,
                     double(0x0080FF + i)})
      vm_push_number(s, a);
    if (cmd_box(s)) g_failed = 1;
  }
}

}  // namespace

int main(int argc, char** argv)
{
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  VmState* s = vm_open();
  bench::LayerDisplay display;
  if (!s || !bench::layer_display_open(kWidth, kHeight, &display)) return 1;
  shape_layers_install();
  draw_style_reset();
  draw_style_get()->fill_type = FILLCOLOR;
  OutputState& o = display.display->output;
  const bench::Medians m = bench::run_alternately(
      runs,
      [&] {
        o.layers_on = 1;
        boxes(s);
        layers_free_all(s, display.picture, 0, 1);
      },
      [&] {
        o.layers_on = 0;
        boxes(s);
      });
  if (g_failed) {
    std::fprintf(stderr, "a command failed\n");
    return 1;
  }
  std::printf("onto a %d x %d display, %d boxes of 21 x 21 (median of %d)\n", kWidth, kHeight, kCount, runs);
  std::printf("  layers on %.2f ms, layers off %.2f ms, ratio %.2f\n", m.ours, m.reference, m.ours / m.reference);
  bench::layer_display_close(display);
  vm_close(s);
  return 0;
}
