// The band and tile effects on a 1920 x 1080 display, one type a family:
// a whole run's mean step against a full-frame safe_blit (what DisplayBrush
// of a picture that size copies), and PUZZLE's set-up at speed 5 (83,545
// tiles) against as many rand48_next draws (bench/fx/README.md).
#include <cstdio>
#include <cstdlib>

#include "base/mem.h"
#include "base/rand48.h"
#include "bench_clock.h"
#include "window_adapter.h"
#include "core/runtime/runtime_tags.h"
#include "core/vm/vm.h"
#include "display/display_adapter_ops.h"
#include "display/display_create.h"
#include "display/display_list.h"
#include "display/display_record.h"
#include "display/safe_blit.h"
#include "fx/effect_table.h"
#include "pixel/bitmap/bitmap_blit.h"
#include "pixel/bitmap/bitmap_pixels.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

// Kept by the caller rather than inside whole_run, so the step count of the last run can still be
// read once the timing is over.
struct Run {
  TransitionState t{};
  int steps = 0;
};

// The effect of type set up (phase 0) to draw fresh over old on the display.
void set_up(Run* r, VmState* s, BitmapHandle* fresh, BitmapHandle* old, int type, int speed)
{
  TransitionState& t = r->t;
  // Clearing the state also drops private_data, so a Run that is used again must go through
  // tear_down first.
  t = TransitionState{};
  t.vm = s;
  t.mode = OBJ_BGPIC;
  t.type = type;
  t.new_picture = fresh;
  t.old_picture = old;
  t.width = t.display_width = kWidth;
  t.height = t.display_height = kHeight;
  t.blit_flags = SBLIT_BACK_BUFFER;
  t.speed = speed;
  t.parameter = -1;
  TransitionEffect e{};
  transition_effect_lookup(type, &e);
  t.step = e.step;
  t.release = e.release;
  // Set-up goes through the same step function as drawing; only phase tells the two apart. The
  // type must be in the effect table, because e.step is called without a check. Phase then moves
  // on so that the next call draws.
  t.phase = FX_PHASE_SETUP;
  e.step(&t, nullptr);
  t.phase = FX_PHASE_STEP;
}

void tear_down(Run* r)
{
  // The effect's own release is optional and runs first, while private_data is still there for it
  // to use; the block itself is freed after that.
  if (r->t.release) r->t.release(&r->t, 1);
  mem_free(r->t.private_data);
  r->t.private_data = nullptr;
}

// Every step of a fresh run; the count kept for the per-step figure.
void whole_run(Run* r, VmState* s, BitmapHandle* fresh, BitmapHandle* old, int type, int speed)
{
  set_up(r, s, fresh, old, type, speed);
  r->steps = 0;
  // The increment also follows the call that sets done, so the last step counts: done on the third
  // call gives 3. The count is thus at least 1 and can be divided by.
  for (int done = 0; !done; r->steps++) r->t.step(&r->t, &done);
  tear_down(r);
}

}  // namespace

int main(int argc, char** argv)
{
  // Text that is not a number gives 0 from atoi, which is raised to one run.
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  VmState* s = vm_open();
  BgPicRecord picture{};
  DisplayRecord* d = bench_display_open(s, &picture, kWidth, kHeight);
  if (!d) return 1;
  BitmapHandle* fresh = bitmap_new(kWidth, kHeight, 0, nullptr);
  BitmapHandle* old = bitmap_new(kWidth, kHeight, 0, nullptr);
  bitmap_fill_rect(fresh, 0, 0, kWidth, kHeight, 0xFF2080C0u);
  bitmap_fill_rect(old, 0, 0, kWidth, kHeight, 0xFFC08020u);
  auto frame = [&] {
    safe_blit(s, fresh, 0, 0, nullptr, 0, 0, kWidth, kHeight, kWidth, kHeight, kWidth, kHeight, SBLIT_BACK_BUFFER,
              nullptr, nullptr, nullptr);
  };
  // The type number selects the effect; the name is only printed.
  const struct {
    const char* name;
    int type, speed;
  } families[] = {{"HSTRIPES16", 2, -1},  {"HBLINDS16", 15, -1},     {"VOPENCURTAIN", 24, -1}, {"BARS", 28, -1},
                  {"QUARTERS", 29, -1},   {"REVEALLEFT", 30, -1},    {"VLINES", 37, -1},       {"RECTCENTER", 38, -1},
                  {"RECTBACKCENTER", 88, -1}, {"HFLOWTOP", 70, -1},  {"HOPENGATE", 74, -1},    {"PUSHLEFT", 78, -1},
                  {"PUZZLE", 82, 5},      {"DIAGONAL", 83, -1}};
  std::printf("mean step of a whole run on %d x %d against a full-frame safe_blit (median of %d, target <= 2)\n",
              kWidth, kHeight, runs);
  for (const auto& f : families) {
    Run r;
    const bench::Medians m =
        bench::run_alternately(runs, [&] { whole_run(&r, s, fresh, old, f.type, f.speed); }, frame);
    // The timed run includes set-up and tear-down, so each step carries a share of them. A run of
    // 50 ms in 100 steps gives 0.5 ms, and against a frame of 0.25 ms the ratio is 2.
    const double step = m.ours / r.steps;
    std::printf("  %-15s %6d steps, step %.4f ms, frame %.4f ms, ratio %.3f\n", f.name, r.steps, step, m.reference,
                step / m.reference);
  }
  // PUZZLE's order at speed 5: 385 x 217 tiles.
  Run puzzle;
  int tiles = 0;
  set_up(&puzzle, s, fresh, old, 82, 5);
  // set_up starts from a zeroed state, so this count comes from the effect's own set-up step. It
  // gives the reference loop below exactly as many draws as there are tiles.
  tiles = puzzle.t.frame_count;
  tear_down(&puzzle);
  const bench::Medians p = bench::run_alternately(
      runs, [&] { set_up(&puzzle, s, fresh, old, 82, 5), tear_down(&puzzle); },
      [&] {
        // Volatile, so the compiler must keep every addition and cannot drop the loop as unused
        // work.
        volatile double sink = 0;
        for (int k = 0; k < tiles; k++) sink = sink + rand48_next();
      });
  std::printf("  PUZZLE set-up of %d tiles %.3f ms, as many rand48_next %.3f ms, ratio %.3f (target <= 3)\n", tiles,
              p.ours, p.reference, p.ours / p.reference);
  // The display stops being the current one before its buffers are freed.
  display_set_current(nullptr);
  display_adapter_remove();
  bitmap_free(fresh);
  bitmap_free(old);
  bitmap_free(d->base_buffer);
  bitmap_free(bench_window);
  vm_close(s);
  return 0;
}
