// safe_blit of 16 x 16 and 256 x 256 rectangles into the visible back buffer
// of a current 1920 x 1080 display (layers off, not presented: the display
// road with its clipping, sprite check and output-device planes) against
// bitmap_blit of the same rectangles between the same bitmaps. Prints the
// median time of RUNS runs and the ratio reference / ours (1.00: as fast as
// the bare blit; higher is faster). BLIT_SIZE=16 or 256 runs one size.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "bench_clock.h"
#include "display/display_create.h"
#include "display/display_list.h"
#include "display/display_record.h"
#include "display/output_state.h"
#include "display/safe_blit.h"
#include "pixel/bitmap/bitmap_blit.h"
#include "pixel/bitmap/bitmap_handle.h"

int main(int argc, char** argv)
{
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  constexpr int kW = 1920, kH = 1080;
  DisplayRecord* d = display_record_new();
  BgPicRecord picture{};
  if (!d) return 1;
  picture.cur_width = picture.width = kW;
  picture.cur_height = picture.height = kH;
  d->output.bgpic = d->output.current_bgpic = &picture;
  d->output.device.kind = OBJ_DISPLAY;
  d->base_buffer = bitmap_new(kW, kH, 0, nullptr);
  d->work_buffer = bitmap_new(kW, kH, 0, nullptr);
  display_set_current(d);
  for (int size : {16, 256}) {
    if (const char* only = std::getenv("BLIT_SIZE"); only && std::atoi(only) != size) continue;
    BitmapHandle* src = bitmap_new(size, size, 0, nullptr);
    bitmap_fill_rect(src, 0, 0, size, size, 0xFF336699u);
    const int blits = size == 16 ? 20000 : 400;
    std::vector<std::pair<int, int>> at;
    std::mt19937 rng(2);
    for (int i = 0; i < blits; i++)
      at.emplace_back(static_cast<int>(rng() % (kW - size)), static_cast<int>(rng() % (kH - size)));
    auto ours = [&] {
      for (const auto& p : at)
        safe_blit(nullptr, src, 0, 0, nullptr, p.first, p.second, size, size, size, size, kW, kH,
                  SBLIT_BACK_BUFFER | SBLIT_NO_PRESENT, nullptr, nullptr, nullptr);
    };
    auto reference = [&] {
      for (const auto& p : at) bitmap_blit(src, 0, 0, d->base_buffer, p.first, p.second, size, size);
    };
    const bench::Medians m = bench::run_alternately(runs, ours, reference);
    std::printf("safe_blit %dx%d onto a %dx%d back buffer, %d blits: ours %.3f ms  bitmap_blit %.3f ms  "
                "ratio %.2f\n",
                size, size, kW, kH, blits, m.ours, m.reference, m.reference / m.ours);
    bitmap_free(src);
  }
  display_set_current(nullptr);
  bitmap_free(d->base_buffer);
  bitmap_free(d->work_buffer);
  return 0;
}
