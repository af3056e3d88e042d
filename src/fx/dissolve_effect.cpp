// The dissolve: a field of random bytes, one a pixel, and a threshold that
// grows each step; a pixel of the new picture shows once its byte is below
// the threshold. The kernel writes the mask (or alpha plane) that shows
// them: a work mask the new picture is composed through on displays, the
// layer's own planes in real time.
#include <cstdint>

#include "base/mem.h"
#include "fx/fx_effect.h"
#include "fx/pixel_effect_frame.h"
#include "fx/pixel_effects.h"
#include "fx/transition_helpers.h"
#include "pixel/bitmap/bitmap_blit.h"
#include "pixel/bitmap/bitmap_planes.h"
#include "pixel/transition/transition_kernels.h"
#include "platform/random.h"

namespace {

struct Dissolve {
  int threshold;
  uint8_t* field;
  BitmapHandle* work;
  BitmapHandle* mask;
};

int dissolve_speed(int speed)
{
  speed = speed == -3 ? 2 : speed == -2 ? 8 : speed == -1 ? 4 : speed;
  return speed < 1 ? 1 : speed > 8 ? 8 : speed;
}

ErrorCode dissolve_setup(TransitionState* t)
{
  if (ErrorCode code = fx_private_new(t, sizeof(Dissolve))) return code;
  auto* d = fx_private<Dissolve>(t);
  t->speed = dissolve_speed(t->speed);
  t->frame_count = transition_step_count(256, t->speed, 1);
  // A brush's size comes from a script: the field's size in 64 bits.
  const uint64_t bytes = uint64_t(uint32_t(t->width)) * uint32_t(t->height);
  if (bytes > SIZE_MAX / 2 || !(d->field = static_cast<uint8_t*>(mem_alloc(size_t(bytes ? bytes : 1), 0))))
    return ERR_MEM;
  for (uint64_t i = 0; i < bytes; i++) d->field[i] = static_cast<uint8_t>(platform_random() % 255);
  if (t->realtime) {
    const PreparedTriple prepared = transition_prepared(t);
    bitmap_blit(t->new_picture, 0, 0, prepared.bitmap, 0, 0, t->width, t->height);
    return ERR_NONE;
  }
  if (ErrorCode code = fx_work_bitmap_new(t, &d->work)) return code;
  d->mask = mask_new(t->new_picture, t->width, t->height, 1, nullptr, 0);
  return d->mask ? ERR_NONE : ERR_ALLOCMASK;
}

// The kernel from the source plane into the destination plane.
void dissolve_planes(const TransitionState* t, const Dissolve* d, const BitmapHandle* source, BitmapHandle* target,
                     int alpha, int threshold)
{
  BitmapLock s{}, o{};
  if (source && !bitmap_lock(source, BMLOCK_READ_ONLY, &s)) return;
  if (bitmap_lock(target, 0, &o)) {
    pix_dissolve_mask(source ? static_cast<const uint8_t*>(s.pixels) : nullptr, static_cast<uint8_t*>(o.pixels),
                      d->field, t->width, t->height, source ? s.modulo : 0, o.modulo, alpha,
                      t->realtime && t->reverse, threshold);
    bitmap_unlock(&o);
  }
  if (source) bitmap_unlock(&s);
}

ErrorCode dissolve_draw(TransitionState* t, Dissolve* d, bool last)
{
  if (!t->realtime) {
    if (!last) dissolve_planes(t, d, nullptr, d->mask, 0, d->threshold);
    return fx_roll_compose(t, t->new_picture, 0, 0, t->x, t->y, t->width, t->height, 0, t->old_picture,
                           last ? t->new_mask : d->mask, d->work, last ? t->new_alpha : nullptr);
  }
  const PreparedTriple prepared = transition_prepared(t);
  const bool alpha = prepared.alpha != nullptr;
  BitmapHandle* target = alpha ? prepared.alpha : prepared.mask;
  const BitmapHandle* source = alpha ? t->new_alpha : t->new_mask;
  if (!last) {
    if (target) dissolve_planes(t, d, source, target, alpha, d->threshold);
  } else if (t->reverse) {
    transition_layer_blit(nullptr, 0, 0, prepared.bitmap, prepared.mask, prepared.alpha, 0, 0, t->width, t->height,
                          t->width, t->height, t->width, t->height, nullptr, nullptr, t, FXB_CLEAR | FXB_NO_PRESENT);
  } else if (target) {
    // Every pixel of the new picture: a threshold above every byte.
    dissolve_planes(t, d, source, target, alpha, 256);
  }
  return ERR_NONE;
}

}  // namespace

ErrorCode dissolve_step(TransitionState* t, int* done)
{
  if (t->phase == FX_PHASE_SETUP) return dissolve_setup(t);
  auto* d = fx_private<Dissolve>(t);
  fx_step_begin(t);
  d->threshold = fx_advance(t, d->threshold, t->speed);
  const bool last = d->threshold >= 256;
  t->fade_level = last ? 255 : d->threshold;
  const ErrorCode code = dissolve_draw(t, d, last);
  fx_finish_step(t);
  if (done) *done = last;
  return code;
}

void dissolve_release(TransitionState* t, int)
{
  auto* d = fx_private<Dissolve>(t);
  if (!d) return;
  mem_free(d->field);
  bitmap_free(d->work);
  plane_free(d->mask);
}
