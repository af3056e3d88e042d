// The effect operations that move pixels: swirl, pixelate and the water
// ripple, each on the bitmap with its mask and alpha plane.
#include <algorithm>
#include <cmath>

#include "pixel/bitmap/bitmap_geometry.h"
#include "pixel/effects/effect_lock.h"
#include "pixel/effects/effect_ops.h"
#include "pixel/kernels/scratch_buffer.h"
#include "pixel/transition/transition_kernels.h"

namespace {

// The bitmap, its mask and its alpha plane locked together; a missing mask
// or plane is simply absent.
struct TripleLock {
  ScopedLock bitmap, mask, alpha;
  bool ok;
  TripleLock(const BitmapHandle* b, const BitmapHandle* m, const BitmapHandle* a, int flags)
      : bitmap(b, flags), mask(m, flags), alpha(a, flags) {
    ok = bitmap && (!m || mask) && (!a || alpha);
  }
  // Cuts w x h to every store locked.
  bool fit(int& w, int& h, const BitmapHandle* m, const BitmapHandle* a) const {
    w = std::min(w, bitmap->width), h = std::min(h, bitmap->height);
    if (m) w = std::min(w, mask->width), h = std::min(h, mask->height);
    if (a) w = std::min(w, alpha->width), h = std::min(h, alpha->height);
    return w > 0 && h > 0;
  }
  // As the destination (or source) of a transition kernel.
  void into(TransitionPlanes* p, bool source) const {
    auto plane = [](const ScopedLock& l) { return l ? l.pixels<uint8_t>() : nullptr; };
    auto modulo = [](const ScopedLock& l) { return l ? l->modulo : 0; };
    if (source) {
      p->src = bitmap->pixels, p->src_modulo = bitmap->modulo;
      p->src_mask = plane(mask), p->src_mask_modulo = modulo(mask);
      p->src_alpha = plane(alpha), p->src_alpha_modulo = modulo(alpha);
    } else {
      p->dst = bitmap->pixels, p->dst_modulo = bitmap->modulo;
      p->dst_mask = plane(mask), p->dst_mask_modulo = modulo(mask);
      p->dst_alpha = plane(alpha), p->dst_alpha_modulo = modulo(alpha);
    }
  }
};

}  // namespace

ErrorCode bitmap_swirl(BitmapHandle* bitmap, BitmapHandle* mask, BitmapHandle* alpha, int w, int h, int degrees) {
  // The clamped degrees are the kernel's frame: up to 359 the turn grows
  // with them, and negative ones turn the other way.
  degrees = std::clamp(degrees, -359, 359);
  ScratchBuffer<double> sines(TRANSITION_TABLE_SIZE), cosines(TRANSITION_TABLE_SIZE);
  if (!sines || !cosines) return ERR_MEM;
  TripleLock l(bitmap, mask, alpha, 0);
  if (!l.ok) return ERR_LOCKBMAP;
  if (!l.fit(w, h, mask, alpha)) return ERR_NONE;
  SwirlJob job{};
  l.into(&job.planes, false);
  job.sines = sines.get(), job.cosines = cosines.get();
  job.width = w, job.height = h, job.format = l.bitmap->format;
  pix_swirl_init(&job);
  return by_pixel_size(
      *l.bitmap, [&](uint32_t*) { return pix_swirl32(&job, degrees); },
      [&](uint16_t*) { return pix_swirl16(&job, degrees); });
}

ErrorCode bitmap_pixelate(BitmapHandle* bitmap, BitmapHandle* mask, BitmapHandle* alpha, int w, int h, int size) {
  if (size <= 1 || w <= 0 || h <= 0) return ERR_NONE;
  // The kernel reads a copy of the three and draws into the originals.
  BitmapHandle *cb = nullptr, *cm = nullptr, *ca = nullptr;
  ErrorCode err = bitmap_copy_convert(bitmap, mask, alpha, 0, 0, w, h, 0, nullptr, nullptr, &cb, &cm, &ca);
  if (err) return err;
  {
    TripleLock src(cb, cm, ca, BMLOCK_READ_ONLY), dst(bitmap, mask, alpha, 0);
    if (!src.ok || !dst.ok) {
      err = ERR_LOCKBMAP;
    } else if (dst.fit(w, h, mask, alpha) && src.fit(w, h, cm, ca)) {
      TransitionPlanes planes{};
      src.into(&planes, true);
      dst.into(&planes, false);
      const int block = std::min({w, h, size});
      by_pixel_size(
          *dst.bitmap, [&](uint32_t*) { pix_pixelate32(&planes, w, h, block); },
          [&](uint16_t*) { pix_pixelate16(&planes, w, h, block); });
    }
  }
  plane_free(ca);
  plane_free(cm);
  bitmap_free(cb);
  return err;
}

ErrorCode bitmap_water_ripple(BitmapHandle* bitmap, BitmapHandle* mask, BitmapHandle* alpha, int w, int h,
                              int wave_length, int ripple, int frame, double cx, double cy) {
  auto fraction = [](double v) { return v > 0 ? std::min(v, 1.0) : 0.0; };  // NaN as 0
  cx = fraction(cx), cy = fraction(cy);
  if (wave_length <= 0) wave_length = 1;
  TripleLock l(bitmap, mask, alpha, 0);
  if (!l.ok) return ERR_LOCKBMAP;
  if (!l.fit(w, h, mask, alpha)) return ERR_NONE;
  ScratchBuffer<int32_t> distances(scratch_count({w, h}));
  ScratchBuffer<double> sines(TRANSITION_TABLE_SIZE);
  if (!distances || !sines) return ERR_MEM;
  WaterJob job{};
  l.into(&job.planes, false);
  job.distances = distances.get(), job.sines = sines.get();
  job.width = w, job.height = h, job.format = l.bitmap->format;
  job.cx = static_cast<int>(w * cx), job.cy = static_cast<int>(h * cy);
  job.radius = std::max(job.cx, job.cy);
  // A still ripple: the kernel redraws the stored frame (the phase) at the
  // amplitude given, with no frames to fade through.
  job.wave_length = wave_length;
  job.amplitude = job.amplitude_factor = ripple;
  job.half_frames = 0;
  job.stored_frame = frame;
  pix_water_init(&job);
  return by_pixel_size(
      *l.bitmap, [&](uint32_t*) { return pix_water32(&job, -1); }, [&](uint16_t*) { return pix_water16(&job, -1); });
}
