/*
 * Runs the mask and alpha kernels on bitmap handles. The rectangle operations follow one pattern:
 * lock the planes, clip the rectangle to the locked sizes, then pass pixels, starts and row
 * lengths to a kernel. A failed lock or an empty rectangle ends the call without drawing or
 * reporting an error. When source and destination are the same plane, the alpha copies lock it
 * once and use that lock for both sides.
 */
#include "pixel/bitmap/bitmap_planes.h"

#include <algorithm>

#include "pixel/bitmap/bitmap_access.h"
#include "pixel/kernels/mask_polygon.h"
#include "pixel/kernels/pixel_rows.h"

namespace {

// Larger than any sum of an int start and an int size (below 2^32), so the source's right and
// bottom edges never cut the rectangle and only the destination limits it there.
constexpr int64_t kUnbounded = int64_t{1} << 40;  // bits given bare: no size known

// Locks a source and a destination plane and clips the pair; false when
// either lock fails or nothing is left.
struct PlanePair {
  // s is declared before d, so the source is locked first and the destination is unlocked first.
  PlanePair(const BitmapHandle* src, const BitmapHandle* dst) : s(src, BMLOCK_READ_ONLY), d(dst, 0) {}
  // Changes its arguments in place, so the kernel call must use them afterwards. The && order
  // keeps the sizes from being read when a lock failed.
  bool clip(int& sx, int& sy, int& dx, int& dy, int& w, int& h) {
    return s && d && clip_pair(sx, sy, s->width, s->height, dx, dy, d->width, d->height, w, h);
  }
  ScopedLock s, d;
};

}  // namespace

void mask_copy_rect(const BitmapHandle* src, int sx, int sy, BitmapHandle* dst, int dx, int dy, int w, int h,
                    int mode, const uint8_t* bits, int row_bytes) {
  // Bare bits win over src: the handle is then not locked, and s is not read, since its uses below
  // sit behind the same test of bits.
  ScopedLock s(bits ? nullptr : src, BMLOCK_READ_ONLY), d(dst, 0);
  if (!d || (!bits && !s)) return;
  if (!clip_pair(sx, sy, bits ? kUnbounded : s->width, bits ? kUnbounded : s->height, dx, dy, d->width, d->height, w,
                 h))
    return;
  mask_combine_bits(bits ? bits : s.pixels<const uint8_t>(), sx, sy, d.pixels<uint8_t>(), dx, dy, w, h, mode,
                    bits ? row_bytes : s->modulo, d->modulo);
}

void mask_fill_rect(BitmapHandle* mask, int x, int y, int w, int h, int mode) {
  ScopedLock d(mask, 0);
  if (!d || !clip_one(x, y, d->width, d->height, w, h)) return;
  mask_fill_bits(d.pixels<uint8_t>(), x, y, w, h, mode, d->modulo);
}

void mask_to_alpha(const BitmapHandle* mask, int sx, int sy, BitmapHandle* alpha, int dx, int dy, int w, int h,
                   uint8_t value) {
  PlanePair p(mask, alpha);
  if (!p.clip(sx, sy, dx, dy, w, h)) return;
  pix_mask_to_alpha(p.s.pixels<const uint8_t>(), sx, sy, p.s->modulo, p.d.pixels<uint8_t>(), dx, dy, p.d->modulo, w, h,
                    value);
}

void alpha_to_mask(const BitmapHandle* alpha, int sx, int sy, BitmapHandle* mask, int dx, int dy, int w, int h,
                   int mode) {
  PlanePair p(alpha, mask);
  if (!p.clip(sx, sy, dx, dy, w, h)) return;
  pix_alpha_to_mask(p.s.pixels<const uint8_t>(), sx, sy, p.s->modulo, p.d.pixels<uint8_t>(), dx, dy, p.d->modulo, w, h,
                    mode);
}

void mask_set_alpha(const BitmapHandle* mask, int sx, int sy, BitmapHandle* alpha, int dx, int dy, int w, int h,
                    uint8_t value) {
  // Unlike mask_to_alpha this keeps the bytes under clear mask bits: mask 1 0 1 over alpha 9 9 9
  // with value 200 gives 200 9 200, where mask_to_alpha gives 200 0 200.
  PlanePair p(mask, alpha);
  if (!p.clip(sx, sy, dx, dy, w, h)) return;
  pix_fill_plane_masked(p.s.pixels<const uint8_t>(), sx, sy, p.s->modulo, p.d.pixels<uint8_t>(), dx, dy, p.d->modulo,
                        w, h, value);
}

void alpha_fill_rect(BitmapHandle* alpha, int x, int y, int w, int h, uint8_t value) {
  ScopedLock d(alpha, 0);
  if (!d || !clip_one(x, y, d->width, d->height, w, h)) return;
  pix_fill_plane_rect(d.pixels<uint8_t>(), x, y, d->modulo, w, h, value);
}

int alpha_read_pixel(const BitmapHandle* alpha, int x, int y) {
  ScopedLock d(alpha, BMLOCK_READ_ONLY);
  if (!d || x < 0 || y < 0 || x >= d->width || y >= d->height) return 0;
  return *pixel_at(d.pixels<const uint8_t>(), d->modulo, x, y);
}

void alpha_copy_scaled(const BitmapHandle* src, BitmapHandle* dst, int height, int level) {
  if (!src || !dst || height <= 0) return;
  if (src == dst) {
    ScopedLock d(dst, 0);
    if (!d) return;
    int rows = std::min(height, d->height);
    // Scales whole rows, padding included, as one run: 3 rows of width 5 with modulo 8 are 24
    // bytes. Limiting rows to the plane's height keeps the run inside it.
    pix_scale_plane_level(d.pixels<const uint8_t>(), d.pixels<uint8_t>(),
                          static_cast<size_t>(rows) * static_cast<size_t>(d->modulo), level);
    return;
  }
  PlanePair p(src, dst);
  if (!p.s || !p.d) return;
  int rows = std::min({height, p.s->height, p.d->height});
  // The shorter row length, so neither side is overrun: with modulos 8 and 12, 8 bytes are scaled
  // per row and the destination's last 4 keep their values.
  size_t row = static_cast<size_t>(std::min(p.s->modulo, p.d->modulo));
  // Equal row lengths mean the rows lie end to end in both planes and one call covers them;
  // otherwise each side must advance by its own modulo.
  if (p.s->modulo == p.d->modulo) {
    pix_scale_plane_level(p.s.pixels<const uint8_t>(), p.d.pixels<uint8_t>(), static_cast<size_t>(rows) * row, level);
    return;
  }
  for (int y = 0; y < rows; y++)
    pix_scale_plane_level(p.s.pixels<const uint8_t>() + static_cast<ptrdiff_t>(p.s->modulo) * y,
                          p.d.pixels<uint8_t>() + static_cast<ptrdiff_t>(p.d->modulo) * y, row, level);
}

void alpha_copy(const BitmapHandle* src, int sx, int sy, BitmapHandle* dst, int dx, int dy, int w, int h, int mode,
                int level) {
  if (src == dst) {  // one plane, one lock
    ScopedLock d(dst, 0);
    if (!d || !clip_pair(sx, sy, d->width, d->height, dx, dy, d->width, d->height, w, h)) return;
    pix_alpha_copy(d.pixels<const uint8_t>(), sx, sy, d->modulo, d.pixels<uint8_t>(), dx, dy, d->modulo, w, h, mode,
                   level);
    return;
  }
  PlanePair p(src, dst);
  if (!p.clip(sx, sy, dx, dy, w, h)) return;
  pix_alpha_copy(p.s.pixels<const uint8_t>(), sx, sy, p.s->modulo, p.d.pixels<uint8_t>(), dx, dy, p.d->modulo, w, h,
                 mode, level);
}

void alpha_copy_clipped(const BitmapHandle* src, int sx, int sy, BitmapHandle* dst, int dx, int dy, int w, int h,
                        int src_w, int src_h, int dst_w, int dst_h, int mode, int level) {
  // Applies the caller's sizes, which may be smaller than the stores; alpha_copy then clips again
  // to the locked sizes, so the tighter limit holds. With sx 10, src_w 12 and w 5, only 2 columns
  // remain.
  if (!clip_pair(sx, sy, src_w, src_h, dx, dy, dst_w, dst_h, w, h)) return;
  alpha_copy(src, sx, sy, dst, dx, dy, w, h, mode, level);
}

ErrorCode mask_fill_polygon(BitmapHandle* mask, const int* points, int count, int* scratch) {
  ScopedLock d(mask, 0);
  // A mask that cannot be locked or missing points count as nothing to draw; only the fill's own
  // result can be an error.
  if (!d || !points) return ERR_NONE;
  return pix_fill_polygon_mask(d.pixels<uint8_t>(), d->modulo, d->width, d->height, scratch, points, count);
}
