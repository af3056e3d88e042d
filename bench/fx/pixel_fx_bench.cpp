// One step of the per-pixel and scaling effects on a 1920 x 1080 rectangle
// against the plain work of a frame: a CROSSFADE step against bitmap_mix of
// the frame, a ZOOMCENTER step against bitmap_resize to its size, WATER1 and
// STRUDEL steps against memcpy of the frame, a ROLLTOP run against blits of
// its strip's rows (bench/fx/README.md).
// Each step is a seek (phase 2) to a middle step, which draws what a step
// draws.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/mem.h"
#include "bench_clock.h"
#include "fx/effect_table.h"
#include "pixel/bitmap/bitmap_blit.h"
#include "pixel/bitmap/bitmap_geometry.h"
#include "pixel/effects/effect_ops.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

struct Pictures {
  BitmapHandle* fresh = bitmap_new(kWidth, kHeight, 0, nullptr);
  BitmapHandle* old = bitmap_new(kWidth, kHeight, 0, nullptr);
  BitmapHandle* target = bitmap_new(kWidth, kHeight, 0, nullptr);
  Pictures()
  {
    bitmap_fill_rect(fresh, 0, 0, kWidth, kHeight, 0xFF2080C0u);
    bitmap_fill_rect(old, 0, 0, kWidth, kHeight, 0xFFC08020u);
  }
  ~Pictures()
  {
    bitmap_free(fresh);
    bitmap_free(old);
    bitmap_free(target);
  }
};

// The effect of type set up on the display path into the target.
TransitionState set_up(const Pictures& p, int type, int speed)
{
  TransitionState t{};
  t.mode = OBJ_BRUSH;
  t.type = type;
  t.target = p.target;
  t.new_picture = p.fresh;
  t.old_picture = p.old;
  t.width = t.display_width = kWidth;
  t.height = t.display_height = kHeight;
  t.speed = speed;
  TransitionEffect e{};
  transition_effect_lookup(type, &e);
  t.step = e.step;
  t.release = e.release;
  t.phase = FX_PHASE_SETUP;
  e.step(&t, nullptr);
  return t;
}

void tear_down(TransitionState* t)
{
  if (t->release) t->release(t, 1);
  mem_free(t->private_data);
}

void step_at(TransitionState* t, int frame)
{
  int done = 0;
  t->phase = FX_PHASE_SEEK;
  t->frame = frame;
  t->step(t, &done);
}

}  // namespace

int main(int argc, char** argv)
{
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  Pictures p;
  BitmapHandle* work = bitmap_new(kWidth, kHeight, 0, nullptr);
  std::vector<uint32_t> from(size_t(kWidth) * kHeight, 0x112233u), to(from.size());
  std::printf("one step on %d x %d (median of %d)\n", kWidth, kHeight, runs);
  TransitionState cross = set_up(p, 115, 10);
  const bench::Medians c = bench::run_alternately(
      runs, [&] { step_at(&cross, 13); },
      [&] { bitmap_mix(work, p.old, nullptr, 0, 0, 0, 0, kWidth, kHeight, 125, nullptr, 0, 0); });
  std::printf("  CROSSFADE %.3f ms, bitmap_mix %.3f ms, ratio %.3f (target <= 1.3)\n", c.ours, c.reference,
              c.ours / c.reference);
  tear_down(&cross);
  // ZOOMCENTER at 100 a step, step 15: the new picture scaled to 1500 x 843.
  TransitionState zoom = set_up(p, 61, 100);
  const bench::Medians z = bench::run_alternately(
      runs, [&] { step_at(&zoom, 15); },
      [&] {
        BitmapHandle *b = nullptr, *m = nullptr, *a = nullptr;
        bitmap_resize(p.fresh, nullptr, nullptr, 0, 0, nullptr, kWidth, kHeight, 1500, 843, 0, 0, &b, &m, &a);
        bitmap_free(b);
      });
  std::printf("  ZOOMCENTER %.3f ms, bitmap_resize %.3f ms, ratio %.3f (target <= 1.3)\n", z.ours, z.reference,
              z.ours / z.reference);
  tear_down(&zoom);
  for (int type : {134, 138}) {
    TransitionState t = set_up(p, type, type == 134 ? 25 : 8);
    const bench::Medians m = bench::run_alternately(
        runs, [&] { step_at(&t, type == 134 ? 20 : 40); },
        [&] { std::memcpy(to.data(), from.data(), from.size() * sizeof(uint32_t)); });
    std::printf("  %s %.3f ms, memcpy %.3f ms, ratio %.3f (target <= 20)\n", type == 134 ? "WATER1" : "STRUDEL", m.ours,
                m.reference, m.ours / m.reference);
    tear_down(&t);
  }
  // A whole ROLLTOP run (N = 1080 / 12 = 90 rows, 2 a step) against a blit
  // of N rows for each of its steps.
  int steps = 0;
  const bench::Medians r = bench::run_alternately(
      runs,
      [&] {
        TransitionState t = set_up(p, 84, -1);
        t.phase = FX_PHASE_STEP;
        steps = 0;
        for (int done = 0; !done; steps++) t.step(&t, &done);
        tear_down(&t);
      },
      [&] {
        for (int k = 0; k < 540; k++) bitmap_blit(p.fresh, 0, (k * 2) % (kHeight - 90), work, 0, 0, kWidth, 90);
      });
  std::printf("  ROLLTOP %d steps %.3f ms, as many blits of 90 rows %.3f ms, ratio %.3f (target <= 2)\n", steps, r.ours,
              r.reference, r.ours / r.reference);
  bitmap_free(work);
  return 0;
}
