// Flip of a 1920 x 1080 double buffer after 16 separate rectangles of
// 32 x 32 were drawn, against a Flip after a drawing over the whole frame
// (a whole-frame copy and present). The window is a display adapter whose
// blit copies the presented rectangle into a bitmap of the frame's size,
// as the window layer copies into its store. Prints the median times of
// RUNS runs and the ratio: a Flip that copied or showed more than what was
// drawn would come near 1.
#include <cstdio>
#include <cstdlib>

#include "bench_clock.h"
#include "window_adapter.h"
#include "core/runtime/runtime_tags.h"
#include "core/vm/vm.h"
#include "display/display_adapter_ops.h"
#include "display/display_create.h"
#include "display/display_list.h"
#include "display/display_record.h"
#include "layers/dirty_rects.h"
#include "layers/double_buffer.h"
#include "pixel/bitmap/bitmap_pixels.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080, kRects = 16, kSide = 32;

int g_failed = 0;

void flip(VmState* s)
{
  if (double_buffer_flip(s, 0)) g_failed = 1;
}

}  // namespace

int main(int argc, char** argv)
{
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  VmState* s = vm_open();
  BgPicRecord picture{};
  DisplayRecord* d = bench_display_open(s, &picture, kWidth, kHeight);
  if (!d) return 1;
  if (begin_double_buffer(s, 0)) return 1;
  flip(s);  // the first shows the whole frame

  auto rectangles = [&] {
    for (int i = 0; i < kRects; i++) add_display_dirty_rect((i % 8) * 200 + 17, (i / 8) * 400 + 33, kSide, kSide);
    flip(s);
  };
  auto whole = [&] {
    add_display_dirty_rect(0, 0, kWidth, kHeight);
    flip(s);
  };
  const bench::Medians m = bench::run_alternately(runs, rectangles, whole);
  if (g_failed) {
    std::fprintf(stderr, "a Flip failed\n");
    return 1;
  }
  std::printf("Flip of a %d x %d double buffer (median of %d)\n", kWidth, kHeight, runs);
  std::printf("  %d rectangles of %d x %d %.3f ms, whole frame %.3f ms, ratio %.3f\n", kRects, kSide, kSide, m.ours,
              m.reference, m.ours / m.reference);
  end_double_buffer(s, d);
  display_set_current(nullptr);
  display_adapter_remove();
  bitmap_free(d->base_buffer);
  bitmap_free(bench_window);
  vm_close(s);
  return 0;
}
