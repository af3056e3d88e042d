/*
 * Builds a new alpha plane holding a blurred silhouette of a w x h area, with a margin of the
 * radius on each side. The shape is stamped in at one level, blurred, then optionally made solid
 * and softened. The caller frees the result; null stands for any failure.
 */
#include <algorithm>
#include <cmath>

#include "core/args/number_convert.h"
#include "pixel/bitmap/bitmap_access.h"
#include "pixel/bitmap/bitmap_planes.h"
#include "pixel/effects/effect_ops.h"
#include "pixel/effects/filter_convolve.h"

BitmapHandle* shadow_alpha_new(const BitmapHandle* alpha, const BitmapHandle* mask, int x, int y, int w, int h,
                               double radius, double sigma, int level, int harden, int soften) {
  if (w < 0 || h < 0) return nullptr;
  const int r = std::max(0, number_to_i32(std::clamp(radius, 0.0, 1e6)));
  // 64-bit sums, so a large w plus both margins cannot overflow before the range test; w = 100
  // with r = 5 gives 110.
  const int64_t pw = int64_t{w} + 2 * r, ph = int64_t{h} + 2 * r;
  if (pw > INT32_MAX || ph > INT32_MAX) return nullptr;
  BitmapHandle* plane = alpha_plane_new(static_cast<int>(pw), static_cast<int>(ph), 1, nullptr, 0);
  if (!plane) return nullptr;
  const uint8_t value = static_cast<uint8_t>(std::clamp(level, 0, 255));
  // Alpha wins over mask; with neither, the whole rectangle casts the shape.
  if (alpha)
    alpha_copy(alpha, x, y, plane, r, r, w, h, ALPHA_LEVEL_NONZERO, value);
  else if (mask)
    mask_to_alpha(mask, x, y, plane, r, r, w, h, value);
  else
    alpha_fill_rect(plane, r, r, w, h, value);
  ErrorCode err = bitmap_convolve(FILTER_BLUR, nullptr, plane, static_cast<int>(pw), static_cast<int>(ph), radius,
                                  sigma, nullptr);
  // Hardening lifts even a blurred value of 1 to 255, so the shape grows into its fringe and level
  // no longer shows.
  if (!err && harden) {
    {
      ScopedLock l(plane, 0);
      if (!l) {
        err = ERR_LOCKBMAP;
      } else {
        for (int64_t row = 0; row < ph; row++) {
          uint8_t* p = l.pixels<uint8_t>() + row * l->modulo;
          for (int64_t c = 0; c < pw; c++)
            if (p[c]) p[c] = 255;
        }
      }
    }
    // Runs after the lock's block has closed. Radius 6 gives a second blur of radius 3, sigma 1,
    // whatever sigma was passed.
    if (!err && soften && alpha)
      err = bitmap_convolve(FILTER_BLUR, nullptr, plane, static_cast<int>(pw), static_cast<int>(ph), radius * 0.5,
                            radius * 0.5 / 3, nullptr);
  }
  if (err) {
    plane_free(plane);
    return nullptr;
  }
  return plane;
}
