// 100 band steps of a transition on a 1920 x 1080 display against safe_blit
// of the same bands (bench/fx/README.md).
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
#include "display/safe_blit.h"
#include "fx/fx_effect.h"
#include "pixel/bitmap/bitmap_blit.h"
#include "pixel/bitmap/bitmap_pixels.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080, kBands = 100;

// Rounds down, and k may run up to kBands: band_top(1) is 10 (from 10.8), band_top(2) is 21 and
// band_top(100) is 1080. Neighbouring bands share an edge, so they cover the height without gap or
// overlap.
int band_top(int k) { return static_cast<int>(int64_t{kHeight} * k / kBands); }

}  // namespace

int main(int argc, char** argv)
{
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  VmState* s = vm_open();
  BgPicRecord picture{};
  DisplayRecord* d = bench_display_open(s, &picture, kWidth, kHeight);
  if (!d) return 1;
  BitmapHandle* fresh = bitmap_new(kWidth, kHeight, 0, nullptr);
  bitmap_fill_rect(fresh, 0, 0, kWidth, kHeight, 0xFF2080C0u);

  // Filled by hand with no type or step function, since the loop below calls the fx_ drawing
  // functions directly.
  TransitionState t{};
  t.vm = s;
  t.mode = OBJ_BGPIC;
  t.new_picture = fresh;
  t.width = t.display_width = kWidth;
  t.height = t.display_height = kHeight;
  t.blit_flags = SBLIT_BACK_BUFFER;
  t.frame_count = kBands;
  auto transition = [&] {
    // The same state serves every timed run, so the frame is set back before each.
    t.frame = 0;
    for (int k = 0; k < kBands; k++) {
      fx_step_begin(&t);
      // The height is the difference of two tops, so it varies between 10 and 11 rows.
      fx_draw_rect(&t, 0, band_top(k), kWidth, band_top(k + 1) - band_top(k));
      fx_step_end(&t);
    }
  };
  // Same source, places and blit flag as the transition, so the ratio shows what the step
  // functions cost beyond the copying.
  auto blits = [&] {
    for (int k = 0; k < kBands; k++)
      safe_blit(s, fresh, 0, band_top(k), nullptr, 0, band_top(k), kWidth, band_top(k + 1) - band_top(k), kWidth,
                kHeight, kWidth, kHeight, SBLIT_BACK_BUFFER, nullptr, nullptr, nullptr);
  };
  // Both sides draw all 100 bands, so the medians compare directly without dividing by a step
  // count.
  const bench::Medians m = bench::run_alternately(runs, transition, blits);
  std::printf("%d band steps on %d x %d (median of %d)\n", kBands, kWidth, kHeight, runs);
  std::printf("  transition %.3f ms, safe_blit %.3f ms, ratio %.3f\n", m.ours, m.reference, m.ours / m.reference);
  display_set_current(nullptr);
  display_adapter_remove();
  bitmap_free(fresh);
  bitmap_free(d->base_buffer);
  bitmap_free(bench_window);
  vm_close(s);
  return 0;
}
