// DrawPath of a 256 x 256 box through a vector engine against DisplayBrush
// of a 256 x 256 alpha brush (bench/vector_draw/README.md). Prints the
// median times of RUNS runs and the ratio ours / DisplayBrush.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench_clock.h"
#include "core/vm/vm.h"
#include "display/display_create.h"
#include "display/display_list.h"
#include "display/display_record.h"
#include "layers/brush_commands.h"
#include "layers/brush_store.h"
#include "layers/draw_style.h"
#include "vector/vector_engine.h"
#include "vector/vector_path.h"
#include "vector/vector_render.h"

namespace {

// The side is smaller than both display dimensions, which keeps the moduli in place() positive:
// 384 across and 224 down.
constexpr int kCount = 1000, kWidth = 640, kHeight = 480, kSide = 256;

// The recording engine's behaviour without its log: a box record's corners
// as the extents, coverage 255 over the whole buffer.
void extents(PathExtentsRequest* r)
{
  // The four doubles start 4 bytes into the record, where a double need not be aligned, hence the
  // copy. They are x, y, width and height: a 256 box at 0 with dx 10 reaches from 10 to 266.
  double box[4];
  std::memcpy(box, static_cast<const uint8_t*>(r->stream) + 4, sizeof box);
  r->x1 = box[0] + r->dx, r->y1 = box[1] + r->dy;
  r->x2 = box[0] + box[2] + r->dx, r->y2 = box[1] + box[3] + r->dy;
}

int draw(DrawPathRequest* r)
{
  // Filled row by row, because a row of the buffer may be longer than the width.
  for (int y = 0; y < r->height; y++) std::memset(r->buffer + size_t(y) * size_t(r->bytesperrow), 255, size_t(r->width));
  return 1;
}

// Set inside the timed loops and looked at after them, so a failing command does not cut a round
// short.
int g_failed = 0;

// Both loops draw at these same places, with the whole square on the display. For i = 11, x is 407
// % 384 = 23 and y is 583 % 224 = 135.
void place(int i, int* x, int* y) { *x = (i * 37) % (kWidth - kSide), *y = (i * 53) % (kHeight - kSide); }

}  // namespace

int main(int argc, char** argv)
{
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  VmState* s = vm_open();
  DisplayRecord* d = display_record_new();
  BgPicRecord picture{};
  if (!s || !d) {
    std::fprintf(stderr, "no machine\n");
    return 1;
  }
  picture.cur_width = picture.width = kWidth;
  picture.cur_height = picture.height = kHeight;
  // The display record points at a local of main, so picture has to outlive its use.
  d->output.bgpic = d->output.current_bgpic = &picture;
  d->output.device.kind = OBJ_DISPLAY;
  d->base_buffer = bitmap_new(kWidth, kHeight, 0, nullptr);
  d->work_buffer = bitmap_new(kWidth, kHeight, 0, nullptr);
  display_set_current(d);
  BrushCreateOptions o;
  o.colour = 0x0080FF;
  o.alpha = 1;
  ObjectRef brush{1, nullptr};
  if (ErrorCode code = brush_create(s, &brush, kSide, kSide, o)) {
    std::fprintf(stderr, "CreateBrush failed: %d\n", int(code));
    return 1;
  }
  draw_style_reset();
  draw_style_get()->fill_type = FILLCOLOR;

  VectorEngine engine{};
  engine.slots[VSLOT_GET_PATH_EXTENTS] = reinterpret_cast<void*>(extents);
  engine.slots[VSLOT_DRAW_PATH] = reinterpret_cast<void*>(draw);
  engine.vector_flags = VECTORFLAG_MATRIX;
  vec_set_current_engine(&engine);
  VectorPath* path = nullptr;
  PathArg box[8] = {};
  // Slots 0 and 1 stay 0, which puts the box at the path's origin; place() supplies the offset per
  // draw.
  box[2].d = box[3].d = kSide;
  if (vec_path_new(s, ObjectRef{1, nullptr}, false, &path) || vec_path_append(path, PATHCMD_BOX, box)) {
    std::fprintf(stderr, "no path\n");
    return 1;
  }

  auto paths = [&] {
    for (int i = 0; i < kCount; i++) {
      int x, y;
      place(i, &x, &y);
      vm_set_top(s, 0);
      if (vec_path_draw_at(s, path->header.ref, x, y, 0x0080FF, 0)) g_failed = 1;
    }
  };
  auto brushes = [&] {
    for (int i = 0; i < kCount; i++) {
      int x, y;
      place(i, &x, &y);
      vm_set_top(s, 0);
      // Brush number, x and y, pushed onto a stack just emptied, so that arguments don't pile up
      // over the 1000 calls.
      vm_push_number(s, 1), vm_push_number(s, x), vm_push_number(s, y);
      if (cmd_display_brush(s)) g_failed = 1;
    }
  };
  const bench::Medians m = bench::run_alternately(runs, paths, brushes);
  if (g_failed) {
    std::fprintf(stderr, "a command failed\n");
    return 1;
  }
  std::printf("onto a %d x %d display, %d each (median of %d)\n", kWidth, kHeight, kCount, runs);
  std::printf("  DrawPath %d x %d %.2f ms, DisplayBrush of an alpha brush %.2f ms, ratio %.2f\n", kSide, kSide, m.ours,
              m.reference, m.ours / m.reference);
  vec_path_free(s, path);
  // The engine is a local too and is deselected before main returns. Likewise the display is
  // deselected before its buffers go, and the machine closes last because the frees above take it.
  vec_set_current_engine(nullptr);
  display_set_current(nullptr);
  brush_free_all(s);
  bitmap_free(d->base_buffer);
  bitmap_free(d->work_buffer);
  vm_close(s);
  return 0;
}
