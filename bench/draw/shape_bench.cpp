// 10,000 filled circles of radius 10 (not anti-aliased: outline, OpenCV
// coverage, the pen, a picture with its mask and the central blit) into a
// selected 1024 x 768 brush, against 10,000 plain 21 x 21 boxes (straight
// into the brush as rectangle fills) at the same places. Prints the
// median times of RUNS runs and the ratio circles / boxes, and the
// resident set before and after: every render frees what it made, so it
// must stay flat (the run fails when it grows by more than a megabyte).
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "bench_clock.h"
#include "core/events/draw_attrs.h"
#include "core/objects/object_registry.h"
#include "display/output_state.h"
#include "layers/brush_store.h"
#include "layers/draw_style.h"
#include "layers/output_select.h"
#include "layers/shape_raster.h"

namespace {

constexpr int kShapes = 10000, kWidth = 1024, kHeight = 768;

long resident_kb()
{
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * 4;
}

}  // namespace

int main(int argc, char** argv)
{
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  ObjectRef ref{1, nullptr};
  BrushCreateOptions o;
  if (brush_create(nullptr, &ref, kWidth, kHeight, o) ||
      select_output(nullptr, OBJ_BRUSH, ref, OBJ_BRUSH, 0, SELMODE_NORMAL, 0)) {
    std::fprintf(stderr, "no brush to draw into\n");
    return 1;
  }
  FillStyle style;
  draw_style_defaults(&style);
  style.fill_type = FILLCOLOR;
  const int32_t corners[4] = {};
  ErrorCode failed = ERR_NONE;
  auto place = [](int i, int* x, int* y) { *x = (i * 37) % (kWidth - 21), *y = (i * 53) % (kHeight - 21); };
  auto circles = [&] {
    for (int i = 0; i < kShapes; i++) {
      int x, y;
      place(i, &x, &y);
      if (ErrorCode c = shape_build_ellipse(nullptr, 0, nullptr, &style, OBJ_CIRCLE, x, y, 10, 10, 0xFF8000 + i,
                                            nullptr, nullptr, 0))
        failed = c;
    }
  };
  auto boxes = [&] {
    for (int i = 0; i < kShapes; i++) {
      int x, y;
      place(i, &x, &y);
      if (ErrorCode c = shape_build_box(nullptr, 0, nullptr, &style, x, y, 21, 21, 0x0080FF + i, corners, nullptr,
                                        nullptr, 0))
        failed = c;
    }
  };
  circles();
  boxes();
  const long before = resident_kb();
  const bench::Medians m = bench::run_alternately(runs, circles, boxes);
  const long after = resident_kb();
  if (failed) {
    std::fprintf(stderr, "a shape failed with %d\n", failed);
    return 1;
  }
  std::printf("%d shapes into a %d x %d brush (median of %d)\n", kShapes, kWidth, kHeight, runs);
  std::printf("  circles r 10 %.2f ms, boxes 21 x 21 %.2f ms, ratio %.2f\n", m.ours, m.reference,
              m.ours / m.reference);
  std::printf("  resident set %ld kB before the runs, %ld kB after\n", before, after);
  end_select(nullptr, output_current(), 1);
  brush_free_all(nullptr);
  return after - before > 1024 ? 1 : 0;
}
