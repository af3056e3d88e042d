// The pixel zoom: the new picture in square blocks that shrink step by step
// to single pixels (PIXELZOOM2 first breaks the old picture up into ever
// larger blocks); hiding breaks the layer up instead.
#include <cstdint>

#include "fx/fx_effect.h"
#include "fx/pixel_effect_frame.h"
#include "fx/pixel_effects.h"
#include "fx/transition_helpers.h"
#include "pixel/bitmap/bitmap_blit.h"
#include "pixel/bitmap/bitmap_planes.h"
#include "pixel/transition/transition_kernels.h"

namespace {

struct PixelZoom {
  int step;
  BitmapHandle* blocks;  // A
  BitmapHandle* composed;  // C
  BitmapHandle* mask;  // the new mask in blocks
  BitmapHandle* alpha;  // the new alpha in blocks
};

// PIXELZOOM2 runs as PIXELZOOM1 on a real-time layer that emulates no
// display picture.
bool zooms_twice(const TransitionState* t) { return t->type == 133 && !(t->realtime && !t->emulate_bgpic); }

// The planes of one pixelation of source (with the new picture's mask or
// alpha) into the work bitmap; false when a lock fails.
struct Locks {
  BitmapLock l[6]{};
  int count = 0;
  const void* take(const BitmapHandle* b, int flags, int* modulo)
  {
    if (!b) return nullptr;
    BitmapLock& k = l[count];
    if (!bitmap_lock(b, flags, &k)) return nullptr;
    count++;
    *modulo = k.modulo;
    return k.pixels;
  }
  ~Locks()
  {
    for (int i = 0; i < count; i++) bitmap_unlock(&l[i]);
  }
};

void pixelate(const TransitionState* t, PixelZoom* z, const BitmapHandle* source, bool fresh, int block)
{
  Locks locks;
  TransitionPlanes p{};
  p.src = locks.take(source, BMLOCK_READ_ONLY, &p.src_modulo);
  p.dst = const_cast<void*>(locks.take(z->blocks, 0, &p.dst_modulo));
  if (!p.src || !p.dst) return;
  if (fresh && t->new_mask && z->mask) {
    p.src_mask = static_cast<const uint8_t*>(locks.take(t->new_mask, BMLOCK_READ_ONLY, &p.src_mask_modulo));
    p.dst_mask = static_cast<uint8_t*>(const_cast<void*>(locks.take(z->mask, 0, &p.dst_mask_modulo)));
    if (!p.src_mask || !p.dst_mask) return;
  } else if (fresh && t->new_alpha && z->alpha) {
    p.src_alpha = static_cast<const uint8_t*>(locks.take(t->new_alpha, BMLOCK_READ_ONLY, &p.src_alpha_modulo));
    p.dst_alpha = static_cast<uint8_t*>(const_cast<void*>(locks.take(z->alpha, 0, &p.dst_alpha_modulo)));
    if (!p.src_alpha || !p.dst_alpha) return;
  }
  if (locks.l[1].bytes_per_pixel == 4) pix_pixelate32(&p, t->width, t->height, block);
  else if (locks.l[1].bytes_per_pixel == 2) pix_pixelate16(&p, t->width, t->height, block);
}

ErrorCode zoom_setup(TransitionState* t)
{
  if (ErrorCode code = fx_private_new(t, sizeof(PixelZoom))) return code;
  auto* z = fx_private<PixelZoom>(t);
  t->frame_count = zooms_twice(t) ? 49 : 25;
  if (ErrorCode code = fx_work_bitmap_new(t, &z->blocks)) return code;
  if (t->new_mask) {
    if (!(z->mask = mask_new(z->blocks, t->width, t->height, 1, nullptr, 0))) return ERR_ALLOCMASK;
  } else if (t->new_alpha) {
    if (!(z->alpha = alpha_plane_new(t->width, t->height, 1, nullptr, 0))) return ERR_ALLOCALPHA;
  }
  if ((t->new_mask || t->new_alpha) && !t->realtime) return fx_work_bitmap_new(t, &z->composed);
  return ERR_NONE;
}

// The step's source and block size (b: blocks of b + 1; below 0 the last
// step), as the type and the direction give them.
void zoom_plan(const TransitionState* t, int k, bool* fresh, int* b)
{
  *fresh = true;
  if (t->reverse) *b = k >= 25 ? -1 : k;
  else if (!zooms_twice(t)) *b = k >= 25 ? -1 : 24 - k;
  else if (k < 24) *fresh = false, *b = k;
  else *b = k > 48 ? -1 : 48 - k;
}

ErrorCode zoom_draw(TransitionState* t, PixelZoom* z, bool fresh, int b)
{
  const BitmapHandle* source = fresh ? t->new_picture : t->old_picture;
  const bool last = b < 0;
  if (last && t->reverse) {
    if (t->realtime) {
      const PreparedTriple p = transition_prepared(t);
      transition_layer_blit(nullptr, 0, 0, p.bitmap, p.mask, p.alpha, 0, 0, t->width, t->height, t->width, t->height,
                            t->width, t->height, nullptr, nullptr, t, FXB_CLEAR | FXB_NO_PRESENT);
      return ERR_NONE;
    }
    source = t->old_picture, fresh = false;
  }
  if (b > 0) {
    pixelate(t, z, source, fresh, b + 1);
  } else {
    bitmap_blit(source, 0, 0, z->blocks, 0, 0, t->width, t->height);
  }
  // Single pixels show through the new picture's own planes.
  const bool whole = b <= 0;
  const BitmapHandle* mask = !fresh ? nullptr : whole ? t->new_mask : z->mask ? z->mask : nullptr;
  const BitmapHandle* alpha = !fresh ? nullptr : whole ? t->new_alpha : z->alpha ? z->alpha : nullptr;
  if (t->realtime) {
    const PreparedTriple p = transition_prepared(t);
    transition_layer_blit(z->blocks, 0, 0, p.bitmap, p.mask, p.alpha, 0, 0, t->width, t->height, t->width, t->height,
                          t->width, t->height, mask, alpha, t, FXB_NO_PRESENT);
    return ERR_NONE;
  }
  if (!mask && !alpha) return fx_draw_picture(t, z->blocks, nullptr, nullptr, 0, 0, 0, 0, t->width, t->height);
  return fx_roll_compose(t, z->blocks, 0, 0, t->x, t->y, t->width, t->height, 0, t->old_picture, mask, z->composed,
                         alpha);
}

}  // namespace

ErrorCode pixel_zoom_step(TransitionState* t, int* done)
{
  if (t->phase == FX_PHASE_SETUP) return zoom_setup(t);
  auto* z = fx_private<PixelZoom>(t);
  fx_step_begin(t);
  z->step = fx_advance(t, z->step, 1);
  bool fresh = true;
  int b = 0;
  zoom_plan(t, z->step, &fresh, &b);
  const ErrorCode code = zoom_draw(t, z, fresh, b);
  fx_finish_step(t);
  if (done) *done = b < 0;
  return code;
}

void pixel_zoom_release(TransitionState* t, int)
{
  auto* z = fx_private<PixelZoom>(t);
  if (!z) return;
  bitmap_free(z->blocks);
  bitmap_free(z->composed);
  plane_free(z->mask);
  plane_free(z->alpha);
}
