// 10,000 plain 21 x 21 Boxes and 10,000 one-pixel Lines of 100 pixels
// onto a current 640 x 480 display without layers (no window: the window
// road costs nothing here), through the commands as a script calls them,
// against DisplayBrush of a 21 x 21 and a 100 x 1 brush at the same places
// (the central blit into the base buffer and its present). Prints the
// median times of RUNS runs and the ratios ours / DisplayBrush: a box or a
// line that made a picture of its own first would be far slower than the
// blit of a ready one. DRAW_ONLY=box or DRAW_ONLY=line runs one case.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_clock.h"
#include "core/vm/vm.h"
#include "display/display_create.h"
#include "display/display_list.h"
#include "display/display_record.h"
#include "layers/brush_commands.h"
#include "layers/brush_store.h"
#include "layers/draw_commands.h"
#include "layers/draw_style.h"
#include "pixel/bitmap/bitmap_blit.h"

namespace {

constexpr int kCount = 10000, kWidth = 640, kHeight = 480;

int g_failed = 0;

// A command called with numeric arguments, as the machine calls it.
void call(VmState* s, int (*command)(VmState*), std::initializer_list<double> args)
{
  vm_set_top(s, 0);
  for (double a : args) vm_push_number(s, a);
  if (command(s)) g_failed = 1;
}

void place(int i, int w, int h, int* x, int* y) { *x = (i * 37) % (kWidth - w), *y = (i * 53) % (kHeight - h); }

}  // namespace

int main(int argc, char** argv)
{
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  VmState* s = vm_open();
  DisplayRecord* d = display_record_new();
  BgPicRecord picture{};
  if (!s || !d) return 1;
  picture.cur_width = picture.width = kWidth;
  picture.cur_height = picture.height = kHeight;
  d->output.bgpic = d->output.current_bgpic = &picture;
  d->output.device.kind = OBJ_DISPLAY;
  d->base_buffer = bitmap_new(kWidth, kHeight, 0, nullptr);
  d->work_buffer = bitmap_new(kWidth, kHeight, 0, nullptr);
  display_set_current(d);
  BrushCreateOptions o;
  ObjectRef box_brush{1, nullptr}, line_brush{2, nullptr};
  o.colour = 0x0080FF;
  if (brush_create(s, &box_brush, 21, 21, o) || brush_create(s, &line_brush, 100, 1, o)) return 1;
  draw_style_reset();
  draw_style_get()->fill_type = FILLCOLOR;

  auto boxes = [&] {
    for (int i = 0; i < kCount; i++) {
      int x, y;
      place(i, 21, 21, &x, &y);
      call(s, cmd_box, {double(x), double(y), 21, 21, double(0x0080FF + i)});
    }
  };
  auto lines = [&] {
    for (int i = 0; i < kCount; i++) {
      int x, y;
      place(i, 100, 1, &x, &y);
      call(s, cmd_line, {double(x), double(y), double(x + 99), double(y), double(0x0080FF + i)});
    }
  };
  auto brushes = [&](int id, int w, int h) {
    for (int i = 0; i < kCount; i++) {
      int x, y;
      place(i, w, h, &x, &y);
      call(s, cmd_display_brush, {double(id), double(x), double(y)});
    }
  };
  const char* only = std::getenv("DRAW_ONLY");
  const bool all = !only || !*only;
  bench::Medians b{}, l{};
  if (all || std::string(only) == "box") b = bench::run_alternately(runs, boxes, [&] { brushes(1, 21, 21); });
  if (all || std::string(only) == "line") l = bench::run_alternately(runs, lines, [&] { brushes(2, 100, 1); });
  if (g_failed) {
    std::fprintf(stderr, "a command failed\n");
    return 1;
  }
  std::printf("onto a %d x %d display, %d each (median of %d)\n", kWidth, kHeight, kCount, runs);
  std::printf("  Box 21 x 21 %.2f ms, DisplayBrush 21 x 21 %.2f ms, ratio %.2f\n", b.ours, b.reference,
              b.ours / b.reference);
  std::printf("  Line of 100 %.2f ms, DisplayBrush 100 x 1 %.2f ms, ratio %.2f\n", l.ours, l.reference,
              l.ours / l.reference);
  display_set_current(nullptr);
  brush_free_all(s);
  bitmap_free(d->base_buffer);
  bitmap_free(d->work_buffer);
  vm_close(s);
  return 0;
}
