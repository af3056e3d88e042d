// The water ripples (a wave running out from the centre while the old
// picture blends into the new) and the strudel (a swirl that turns the
// picture up and back): one kernel frame a step on the new picture, into a
// work bitmap with the old picture as the second, or straight into a
// real-time layer fading through the new picture's opaque alpha.
#include <cstdint>

#include "base/mem.h"
#include "fx/fx_effect.h"
#include "fx/pixel_effect_frame.h"
#include "fx/pixel_effects.h"
#include "fx/transition_helpers.h"
#include "pixel/bitmap/bitmap_blit.h"
#include "pixel/bitmap/bitmap_planes.h"
#include "pixel/transition/transition_kernels.h"

namespace {

constexpr int kStrudel = 138;

struct Ripple {
  int value;  // water: the step; strudel: the angle
  BitmapHandle* work;
  BitmapHandle* base_alpha;
  int32_t* distances;
  double* sines;
  double* cosines;
  WaterJob water;
  SwirlJob swirl;
};

int ripple_speed(const TransitionState* t)
{
  const bool swirl = t->type == kStrudel;
  int s = t->speed;
  if (s == -3) s = swirl ? 4 : 50;
  else if (s == -2) s = swirl ? 16 : 10;
  else if (s == -1) s = swirl ? 8 : 25;
  const int low = swirl ? 2 : 5, high = swirl ? 16 : 100;
  return s < low ? low : s > high ? high : s;
}

// The wave length of each water type.
double wave_length(int type) { return type == 135 ? 64.0 : type == 136 ? 16.0 : type == 137 ? 8.0 : 32.0; }

ErrorCode ripple_setup(TransitionState* t)
{
  if (ErrorCode code = fx_private_new(t, sizeof(Ripple))) return code;
  auto* r = fx_private<Ripple>(t);
  t->speed = ripple_speed(t);
  const bool swirl = t->type == kStrudel;
  t->frame_count = swirl ? transition_step_count(720, t->speed, 1) : 2 * t->speed;
  if (t->realtime) {
    if (!(r->base_alpha = fx_opaque_alpha_new(t))) return ERR_ALLOCALPHA;
  } else if (ErrorCode code = fx_work_bitmap_new(t, &r->work)) {
    return code;
  }
  r->sines = static_cast<double*>(mem_alloc(sizeof(double) * TRANSITION_TABLE_SIZE, 0));
  if (!r->sines) return ERR_MEM;
  if (swirl) {
    if (!(r->cosines = static_cast<double*>(mem_alloc(sizeof(double) * TRANSITION_TABLE_SIZE, 0)))) return ERR_MEM;
    SwirlJob& j = r->swirl;
    j.sines = r->sines, j.cosines = r->cosines;
    j.width = t->width, j.height = t->height;
    j.fade = t->reverse;
    pix_swirl_init(&j);
    return ERR_NONE;
  }
  // A brush's size comes from a script: the table's size in 64 bits.
  const uint64_t bytes = uint64_t(uint32_t(t->width)) * uint32_t(t->height) * sizeof(int32_t);
  if (bytes > SIZE_MAX / 2 || !(r->distances = static_cast<int32_t*>(mem_alloc(size_t(bytes ? bytes : 4), 0))))
    return ERR_MEM;
  WaterJob& j = r->water;
  j.distances = r->distances, j.sines = r->sines;
  j.wave_length = wave_length(t->type);
  j.amplitude_factor = 0.05;
  j.half_frames = t->speed;
  j.width = t->width, j.height = t->height;
  j.cx = t->width / 2, j.cy = t->height / 2;
  j.radius = j.cx > j.cy ? j.cx : j.cy;
  j.fade = t->reverse;
  pix_water_init(&j);
  return ERR_NONE;
}

// One kernel frame from the new picture into the work bitmap (with the old
// picture as the second) or the layer; a lock that fails skips the frame.
void ripple_frame(TransitionState* t, Ripple* r, int frame)
{
  const PreparedTriple prepared = transition_prepared(t);
  BitmapLock source{}, target{}, second{}, alpha{}, base{};
  const bool swirl = t->type == kStrudel;
  TransitionPlanes& p = swirl ? r->swirl.planes : r->water.planes;
  BitmapHandle* into = t->realtime ? prepared.bitmap : r->work;
  if (!bitmap_lock(t->new_picture, BMLOCK_READ_ONLY, &source)) return;
  if (bitmap_lock(into, 0, &target)) {
    const bool planes = t->realtime ? bitmap_lock(prepared.alpha, 0, &alpha) && bitmap_lock(r->base_alpha, BMLOCK_READ_ONLY, &base)
                                    : t->old_picture && bitmap_lock(t->old_picture, BMLOCK_READ_ONLY, &second);
    if (planes && source.bytes_per_pixel == target.bytes_per_pixel) {
      p = TransitionPlanes{};
      p.src = source.pixels, p.src_modulo = source.modulo;
      p.dst = target.pixels, p.dst_modulo = target.modulo;
      if (t->realtime) {
        p.src_alpha = static_cast<const uint8_t*>(base.pixels), p.src_alpha_modulo = base.modulo;
        p.dst_alpha = static_cast<uint8_t*>(alpha.pixels), p.dst_alpha_modulo = alpha.modulo;
      }
      const void* two = t->realtime ? nullptr : second.pixels;
      const int four = target.bytes_per_pixel == 4;
      if (swirl) {
        r->swirl.second = two, r->swirl.second_modulo = second.modulo, r->swirl.format = target.format;
        if (four) pix_swirl32(&r->swirl, frame);
        else if (target.bytes_per_pixel == 2) pix_swirl16(&r->swirl, frame);
      } else {
        r->water.second = two, r->water.second_modulo = second.modulo, r->water.format = target.format;
        if (four) pix_water32(&r->water, frame);
        else if (target.bytes_per_pixel == 2) pix_water16(&r->water, frame);
      }
    }
    if (second.token) bitmap_unlock(&second);
    if (base.token) bitmap_unlock(&base);
    if (alpha.token) bitmap_unlock(&alpha);
    bitmap_unlock(&target);
  }
  bitmap_unlock(&source);
}

// The last step: the new picture, on the display or in the layer (its
// alpha restored, or cleared when hiding).
ErrorCode ripple_last(TransitionState* t, Ripple* r)
{
  if (!t->realtime) return fx_draw_rect(t, 0, 0, t->width, t->height);
  const PreparedTriple prepared = transition_prepared(t);
  bitmap_blit(t->new_picture, 0, 0, prepared.bitmap, 0, 0, t->width, t->height);
  alpha_copy_scaled(r->base_alpha, prepared.alpha, t->height, t->reverse ? 0 : 255);
  return ERR_NONE;
}

}  // namespace

ErrorCode ripple_family_step(TransitionState* t, int* done)
{
  if (t->phase == FX_PHASE_SETUP) return ripple_setup(t);
  auto* r = fx_private<Ripple>(t);
  fx_step_begin(t);
  const bool swirl = t->type == kStrudel;
  r->value = fx_advance(t, r->value, swirl ? t->speed : 1);
  const int end = swirl ? 720 : 2 * t->speed;
  const bool last = r->value >= end;
  const int level = static_cast<int>(int64_t{last ? end : r->value} * 255 / end);
  t->fade_level = t->reverse ? 255 - level : level;
  ErrorCode code = ERR_NONE;
  if (last) {
    code = ripple_last(t, r);
  } else {
    ripple_frame(t, r, r->value);
    if (!t->realtime) code = fx_draw_picture(t, r->work, nullptr, nullptr, 0, 0, 0, 0, t->width, t->height);
  }
  fx_finish_step(t);
  if (done) *done = last;
  return code;
}

void ripple_family_release(TransitionState* t, int)
{
  auto* r = fx_private<Ripple>(t);
  if (!r) return;
  bitmap_free(r->work);
  plane_free(r->base_alpha);
  mem_free(r->distances);
  mem_free(r->sines);
  mem_free(r->cosines);
}
