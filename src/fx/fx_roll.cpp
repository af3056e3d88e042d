// Rolls and wallpapers: the new picture unrolls over the old one from a
// cylinder. Behind the roll line the picture lies flat; the strip just before
// it shows the next half circumference of the picture squeezed as on the
// cylinder's face (the roll kernel draws it line by line into the roll
// bitmap). Reversed, the picture rolls back up and the lines behind the strip
// vanish.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "base/mem.h"
#include "fx/fx_effect.h"
#include "fx/fx_picture_copy.h"
#include "fx/move_effects.h"
#include "fx/transition_helpers.h"
#include "pixel/bitmap/bitmap_access.h"
#include "pixel/bitmap/bitmap_blit.h"
#include "pixel/bitmap/bitmap_planes.h"
#include "pixel/transition/transition_kernels.h"

namespace {

enum : int { ROLLTOP = 84, ROLLLEFT, WALLPAPERTOP, WALLPAPERLEFT };
constexpr int kNoStrip = -100000;

struct RollData {
  BitmapHandle* roll;
  BitmapHandle* work;
  BitmapHandle* roll_mask;
  BitmapHandle* roll_alpha;
  double* angles;
  RollJob job;
  int32_t position;
  int32_t previous_start;  // of the last strip drawn, or kNoStrip
  int32_t last_flat;
};

bool columns(const TransitionState* t) { return t->type == ROLLLEFT || t->type == WALLPAPERLEFT; }
int extent_of(const TransitionState* t) { return columns(t) ? t->width : t->height; }
bool transparent(const TransitionState* t) { return t->new_mask || t->new_alpha; }

struct Lines {
  int x, y, width, height;
};

// Lines [first, first + count) of the area, cut to it; empty when none.
Lines lines_of(const TransitionState* t, int64_t first, int64_t count)
{
  const int64_t e = extent_of(t);
  const int64_t from = std::clamp<int64_t>(first, 0, e), to = std::clamp<int64_t>(first + count, 0, e);
  const int a = static_cast<int>(from), n = static_cast<int>(to - from);
  return columns(t) ? Lines{a, 0, n, t->height} : Lines{0, a, t->width, n};
}
bool empty(const Lines& r) { return r.width <= 0 || r.height <= 0; }

int no_present(const TransitionState* t) { return t->seeking || t->draw_visible ? FXB_NO_PRESENT : 0; }

// The new picture's lines, flat over the old picture (through its mask or
// alpha).
ErrorCode draw_flat(TransitionState* t, RollData* d, int64_t first, int64_t count, int layer_flags = 0)
{
  const Lines r = lines_of(t, first, count);
  if (empty(r)) return ERR_NONE;
  if (!transparent(t)) return fx_copy_picture(t, t->new_picture, r.x, r.y, r.x, r.y, r.width, r.height);
  return fx_roll_compose(t, t->new_picture, r.x, r.y, t->x + r.x, t->y + r.y, r.width, r.height, layer_flags,
                         t->old_picture, t->new_mask, d->work, t->new_alpha);
}

// The strip: the roll bitmap's lines, over the new picture's same lines when
// the new picture lets the old one show through.
ErrorCode draw_strip(TransitionState* t, RollData* d, int first, int count)
{
  const Lines r = lines_of(t, first, count);
  if (empty(r)) return ERR_NONE;
  const int w = t->width, h = t->height;
  if (t->realtime) {
    const PreparedTriple p = transition_prepared(t);
    int flags = no_present(t);
    if (transparent(t)) {
      transition_layer_blit(t->new_picture, r.x, r.y, p.bitmap, p.mask, p.alpha, r.x, r.y, r.width, r.height, w, h, w,
                            h, t->new_mask, t->new_alpha, t, flags | FXB_NO_PRESENT);
      flags |= FXB_COMBINE | FXB_THROUGH_SOURCE;
    }
    transition_layer_blit(d->roll, r.x, r.y, p.bitmap, p.mask, p.alpha, r.x, r.y, r.width, r.height, w, h, w, h,
                          d->roll_mask, d->roll_alpha, t, flags);
    return ERR_NONE;
  }
  if (!transparent(t)) return fx_draw_picture(t, d->roll, nullptr, nullptr, r.x, r.y, r.x, r.y, r.width, r.height);
  if (t->old_picture) bitmap_blit(t->old_picture, r.x, r.y, d->work, 0, 0, r.width, r.height);
  if (t->new_mask) {
    bitmap_blit_masked(t->new_picture, r.x, r.y, d->work, 0, 0, r.width, r.height, t->new_mask);
    bitmap_blit_masked(d->roll, r.x, r.y, d->work, 0, 0, r.width, r.height, d->roll_mask);
  } else {
    bitmap_alpha_blit(t->new_picture, r.x, r.y, d->work, 0, 0, r.width, r.height, t->new_alpha);
    bitmap_alpha_blit(d->roll, r.x, r.y, d->work, 0, 0, r.width, r.height, d->roll_alpha);
  }
  return fx_draw_picture(t, d->work, nullptr, nullptr, 0, 0, r.x, r.y, r.width, r.height);
}

// Lines of the layer made invisible (real time only).
void clear_lines(TransitionState* t, int64_t first, int64_t count, int flags)
{
  const Lines r = lines_of(t, first, count);
  if (empty(r) || !t->realtime) return;
  const PreparedTriple p = transition_prepared(t);
  transition_layer_blit(nullptr, 0, 0, p.bitmap, p.mask, p.alpha, r.x, r.y, r.width, r.height, t->width, t->height,
                        t->width, t->height, nullptr, nullptr, t, FXB_CLEAR | flags);
}

ErrorCode roll_setup(TransitionState* t)
{
  if (ErrorCode code = fx_private_new(t, sizeof(RollData))) return code;
  auto* d = fx_private<RollData>(t);
  const int w = t->width, h = t->height, e = extent_of(t);
  int n = 0;
  switch (t->type) {
    case WALLPAPERLEFT: n = w / 2; break;
    case WALLPAPERTOP: n = h / 2; break;
    case ROLLLEFT: n = w / 12; break;
    default: n = h / 12; break;
  }
  n = std::max(n, 20);
  int s = 0;
  switch (t->speed) {
    case -3: s = 1; break;
    case -2: s = 5; break;
    case -1: s = 2; break;
    default: s = std::clamp(t->speed / 5, 1, 8); break;
  }
  t->speed = s;
  d->roll = bitmap_new(w, h, 0, nullptr);
  d->work = bitmap_new(w, h, 0, nullptr);
  if (!d->roll || !d->work) return ERR_BITMAP;
  if (t->new_mask && !(d->roll_mask = mask_new(d->roll, w, h, 1, nullptr, 0))) return ERR_ALLOCMASK;
  if (t->new_alpha && !(d->roll_alpha = alpha_plane_new(w, h, 1, nullptr, 0))) return ERR_ALLOCALPHA;
  d->position = t->reverse ? e : 0;
  d->previous_start = t->reverse ? e - 1 : kNoStrip;
  d->angles = static_cast<double*>(mem_alloc(sizeof(double) * static_cast<size_t>(n), 0));
  if (!d->angles) return ERR_MEM;
  for (int i = 0; i < n; i++) d->angles[i] = std::asin(1.0 - 2.0 * i / n) + 3.14159265358979323846 / 2;
  RollJob& j = d->job;
  j.length = n;
  j.angles = d->angles;
  j.width = w;
  j.height = h;
  j.columns = columns(t) ? 1 : 0;
  j.first_line = kNoStrip;
  t->frame_count = transition_step_count(e, s, 1);
  return ERR_NONE;
}

}  // namespace

void fx_roll_strip(const BitmapHandle* picture, BitmapHandle* roll, RollJob* job, const BitmapHandle* mask,
                   BitmapHandle* roll_mask, const BitmapHandle* alpha, BitmapHandle* roll_alpha)
{
  ScopedLock source(picture, BMLOCK_READ_ONLY), target(roll, 0);
  if (!source || !target) return;
  ScopedLock source_mask(mask, BMLOCK_READ_ONLY), target_mask(roll_mask, 0);
  ScopedLock source_alpha(alpha, BMLOCK_READ_ONLY), target_alpha(roll_alpha, 0);
  TransitionPlanes& p = job->planes;
  p = TransitionPlanes{};
  p.src = source->pixels;
  p.src_modulo = source->modulo;
  p.dst = target->pixels;
  p.dst_modulo = target->modulo;
  if (source_mask && target_mask) {
    p.src_mask = source_mask.pixels<const uint8_t>();
    p.src_mask_modulo = source_mask->modulo;
    p.dst_mask = target_mask.pixels<uint8_t>();
    p.dst_mask_modulo = target_mask->modulo;
  } else if (source_alpha && target_alpha) {
    p.src_alpha = source_alpha.pixels<const uint8_t>();
    p.src_alpha_modulo = source_alpha->modulo;
    p.dst_alpha = target_alpha.pixels<uint8_t>();
    p.dst_alpha_modulo = target_alpha->modulo;
  }
  job->bytes_per_pixel = source->bytes_per_pixel == target->bytes_per_pixel ? target->bytes_per_pixel : 0;
  pix_roll_copy(job);
  job->planes = TransitionPlanes{};
}

void fx_roll_free(TransitionState* t, int)
{
  auto* d = fx_private<RollData>(t);
  if (!d) return;
  bitmap_free(d->roll);
  bitmap_free(d->work);
  plane_free(d->roll_mask);
  plane_free(d->roll_alpha);
  mem_free(d->angles);
  *d = RollData{};
}

ErrorCode fx_roll_step(TransitionState* t, int* done)
{
  if (t->phase == FX_PHASE_SETUP) return roll_setup(t);
  auto* d = fx_private<RollData>(t);
  const int e = extent_of(t), s = t->speed;
  const bool seek = t->phase == FX_PHASE_SEEK;
  fx_step_begin(t);
  if (seek && !t->reinitialising) {
    if (t->realtime) clear_lines(t, 0, e, FXB_NO_PRESENT);
    else if (t->old_picture) fx_draw_picture(t, t->old_picture, nullptr, nullptr, 0, 0, 0, 0, t->width, t->height);
  }
  const int64_t moved = seek ? int64_t{t->frame} * s : s;
  const int64_t l64 = t->reverse ? (seek ? e : d->position) - moved : (seek ? 0 : d->position) + moved;
  const int l = static_cast<int>(std::clamp<int64_t>(l64, -1, INT32_MAX - 1));
  d->position = l;
  auto run_kernel = [&] {
    d->job.position = l;
    fx_roll_strip(t->new_picture, d->roll, &d->job, t->new_mask, d->roll_mask, t->new_alpha, d->roll_alpha);
  };
  ErrorCode code = ERR_NONE;
  bool last = false;
  if (!t->reverse) {
    if (l < e) {
      run_kernel();
      const int k = d->job.lines_copied, b = d->job.first_line;
      if (k > 0) {
        // The first strip may start past line 0 on a small area: the lines
        // before it lie flat already, as a seek draws them.
        const int from = d->previous_start != kNoStrip ? d->previous_start : d->last_flat;
        if (seek) code = draw_flat(t, d, 0, int64_t{b} + k);
        else code = draw_flat(t, d, from, int64_t{b} - from + 1);
        if (!code) code = draw_strip(t, d, b, k);
        d->last_flat = b;
      } else if (seek) {
        code = draw_flat(t, d, 0, l);
        d->last_flat = l;
      } else if (d->last_flat >= 0 && d->last_flat < e) {
        // Up to the roll line, as a seek draws it.
        code = draw_flat(t, d, d->last_flat, int64_t{l} - d->last_flat);
        d->last_flat = l;
      }
      d->previous_start = k > 0 ? b : kNoStrip;
    } else {
      const int from = seek || t->frame == 0 ? 0 : d->last_flat;
      code = draw_flat(t, d, from, int64_t{e} - from, FXB_NO_PROGRESS);
      last = true;
    }
  } else if (l < 1) {
    clear_lines(t, 0, e, no_present(t));
    last = true;
  } else {
    run_kernel();
    const int k = d->job.lines_copied, b = d->job.first_line;
    if (seek) code = draw_flat(t, d, 0, k > 0 ? b : e);
    if (k > 0 && !code) code = draw_strip(t, d, b, k);
    if (d->previous_start == kNoStrip) d->previous_start = e - 1;
    if (k > 0) {
      if (seek) clear_lines(t, int64_t{b} + k, e, no_present(t));
      // At least the step's own lines: once the strip starts at line 0 the
      // previous start no longer tells how far the last strip reached.
      else clear_lines(t, int64_t{b} + k, std::max<int64_t>(int64_t{d->previous_start} - b + 2, s), no_present(t));
      d->previous_start = b;
    }
  }
  const int frame = t->frame;
  fx_step_end(t);
  if (seek) t->frame = frame;
  if (done) *done = last;
  return code;
}
