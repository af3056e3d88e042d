/*
 * Puts a clipped source bitmap, mask and alpha plane through a 2x2 matrix and hands back new
 * planes with their size. A video source is first offered to the adapter; otherwise the matrix is
 * sorted by comparing it with a shared table: whole and half turns become a copy with flips,
 * quarter turns go to the rotate kernel and the rest to the affine kernel. New handles sit in an
 * OwnedTriple until the end, so an early return frees them and leaves the out-parameters
 * unwritten.
 */
#include <climits>
#include <cstring>

#include "core/args/number_convert.h"
#include "base/affine_matrix.h"
#include "pixel/geometry/affine_kernels.h"
#include "pixel/bitmap/bitmap_access.h"
#include "pixel/bitmap/bitmap_adapter.h"
#include "pixel/bitmap/bitmap_geometry.h"
#include "pixel/bitmap/bitmap_triple.h"
#include "pixel/geometry/flip_rotate_kernels.h"

namespace {

enum Turn { TURN_90, TURN_180, TURN_270, TURN_360, TURN_M90, TURN_M180, TURN_M270, TURN_COUNT };

// The quarter-turn matrices, from the one matrix builder that script
// transforms use too, so that equal angles compare equal byte for byte.
struct QuarterTurns {
  double m[TURN_COUNT][4];
  QuarterTurns() {
    // Must keep the order of the Turn enum, because is() picks its row of m by a Turn.
    const double angles[TURN_COUNT] = {90, 180, 270, 360, -90, -180, -270};
    for (int i = 0; i < TURN_COUNT; i++) make_scale_rotate_matrix(m[i], 0, 0, 1, 1, 1, 1, angles[i], nullptr);
  }
  // Compares bytes, not values: a matrix that is off in its last bit, or has -0.0 where the table
  // has 0.0, does not match and takes the general path.
  bool is(const double matrix[4], Turn t) const { return std::memcmp(matrix, m[t], sizeof m[t]) == 0; }
};

const QuarterTurns& quarter_turns() {
  static const QuarterTurns turns;  // made once, safely from any thread
  return turns;
}

// 1 counter-clockwise, 2 clockwise, 0 none.
int quarter_direction(const double matrix[4]) {
  const QuarterTurns& q = quarter_turns();
  // Both angles are the same turn, but their computed matrices need not agree bit for bit, so each
  // is tested.
  if (q.is(matrix, TURN_90) || q.is(matrix, TURN_M270)) return 1;
  if (q.is(matrix, TURN_270) || q.is(matrix, TURN_M90)) return 2;
  return 0;
}

const uint8_t* plane_start(const ScopedLock& l, int x, int y, int bytes) {
  // modulo counts pixels here, so the scaling to bytes comes last: modulo 100, x 3, y 2 and 4
  // bytes give (200 + 3) * 4 = 812.
  return l.pixels<const uint8_t>() + (static_cast<ptrdiff_t>(l->modulo) * y + x) * bytes;
}

// The buffers of a rotate or affine job: the source rectangle at (x, y) of
// each locked plane and the destination planes.
template <typename Job>
void set_planes(Job& job, const ScopedLock& s, const ScopedLock& sm, const ScopedLock& sa, const ScopedLock& d,
                const ScopedLock& dm, const ScopedLock& da, int x, int y) {
  if (s && d && s->format == d->format) {
    job.src = plane_start(s, x, y, s->bytes_per_pixel);
    job.dst = d->pixels;
    job.src_modulo = s->modulo, job.dst_modulo = d->modulo;
    job.bytes_per_pixel = s->bytes_per_pixel;
    if constexpr (requires { job.format; }) job.format = s->format;
  }
  if (sm) {
    // Mask pixels are bits, so x cannot be a byte offset and travels as a start bit: x 13, y 2 and
    // modulo 4 give a pointer 8 bytes in and start bit 13.
    job.src_mask = plane_start(sm, 0, y, 1);
    job.src_mask_start_bit = x;
    job.src_mask_modulo = sm->modulo;
  }
  // Set even without a source mask, since a general matrix gets a new mask for its uncovered
  // corners.
  if (dm) job.dst_mask = dm.pixels<uint8_t>(), job.dst_mask_modulo = dm->modulo;
  if (sa && da) {
    job.src_alpha = plane_start(sa, x, y, 1);
    job.dst_alpha = da.pixels<uint8_t>();
    job.src_alpha_modulo = sa->modulo, job.dst_alpha_modulo = da->modulo;
  }
}

ErrorCode copy_turned(const BitmapHandle* src, const BitmapHandle* src_mask, const BitmapHandle* src_alpha, int x,
                      int y, int w, int h, bool half_turn, BitmapHandle** out_bitmap, BitmapHandle** out_mask,
                      BitmapHandle** out_alpha, int* out_width, int* out_height) {
  OwnedTriple made;
  if (ErrorCode code =
          bitmap_copy_convert(src, src_mask, src_alpha, x, y, w, h, 0, nullptr, nullptr, &made.bitmap, &made.mask,
                              &made.alpha))
    return code;
  if (half_turn) {
    // A flip along each axis makes the half turn: in a 3x2 picture the pixel (0, 0) ends at (2,
    // 1), whichever flip runs first.
    for (int horizontal : {1, 0})
      if (ErrorCode code = bitmap_flip(made.bitmap, made.mask, made.alpha, w, h, horizontal)) return code;
  }
  made.give(out_bitmap, out_mask, out_alpha);
  *out_width = w;
  *out_height = h;
  return ERR_NONE;
}

}  // namespace

void rotation_matrices_init() { quarter_turns(); }

ErrorCode bitmap_transform(const BitmapHandle* src, const BitmapHandle* src_mask, const BitmapHandle* src_alpha,
                           int srcx, int srcy, int w, int h, const double matrix[4], int smooth, intptr_t extra,
                           BitmapHandle** out_bitmap, BitmapHandle** out_mask, BitmapHandle** out_alpha,
                           int* out_width, int* out_height) {
  const BitmapHandle* const given[3] = {src, src_mask, src_alpha};
  // Comes before the extent because the result size follows from the clipped w and h: start -5 and
  // width 20 on a plane 10 wide become start 0 and width 10.
  clip_source_rect(given, &srcx, &srcy, &w, &h);
  double ew = 0, eh = 0, min_x = 0, min_y = 0;
  transform_box_extent(matrix, w, h, &ew, &eh, &min_x, &min_y);
  // A box that cannot be allocated fails before any conversion.
  const bool singular = matrix[0] * matrix[3] - matrix[1] * matrix[2] == 0;
  // Written as a negated <= so that a NaN extent fails too; a plain > would let it pass.
  if (!singular && !(ew <= INT_MAX && eh <= INT_MAX)) return ERR_BITMAP;
  int width = singular || ew < 1 ? 1 : number_to_i32(ew);
  int height = singular || eh < 1 ? 1 : number_to_i32(eh);

  // Mask and alpha travel inside the request, so success hands out a bitmap alone. If the adapter
  // makes none, the software path below runs only when the fallback flag is set.
  if (!singular && bitmap_is_video_store(src) && (adapter_hardware_bitmap_flags(0x10) & 0x10)) {
    VideoBitmapRequest request = source_request(src, src_mask, src_alpha, srcx, srcy, w, h, smooth, extra);
    request.has_matrix = 1;
    std::memcpy(request.matrix, matrix, sizeof request.matrix);
    if (BitmapHandle* turned = bitmap_new(width, height, BMNEW_VIDEO, &request)) {
      *out_bitmap = turned;
      *out_mask = *out_alpha = nullptr;
      *out_width = width;
      *out_height = height;
      return ERR_NONE;
    }
    if (!(display_adapter_flags() & ADAPTER_SOFTWARE_FALLBACK)) return ERR_BITMAP;
  }

  const QuarterTurns& q = quarter_turns();
  if (q.is(matrix, TURN_360) || q.is(matrix, TURN_180) || q.is(matrix, TURN_M180))
    return copy_turned(src, src_mask, src_alpha, srcx, srcy, w, h, !q.is(matrix, TURN_360), out_bitmap, out_mask,
                       out_alpha, out_width, out_height);
  const int direction = quarter_direction(matrix);
  // The swapped size comes from the integers, not the floating-point extent: 30x20 gives exactly
  // 20x30.
  if (direction) width = h, height = w;

  ReadableSource source;
  if (ErrorCode code = readable_source(src, src_alpha, &source)) return code;
  // Asked of source, not src_alpha: reading back a video bitmap can supply an alpha plane the
  // caller never passed.
  const bool has_alpha = source.alpha != nullptr;
  // The corners a general matrix leaves uncovered need a plane to hide them.
  const bool want_mask = src_mask || (!direction && !has_alpha);
  OwnedTriple made;
  if (source.bitmap && !(made.bitmap = bitmap_new(width, height, 0, nullptr))) return ERR_BITMAP;
  if (want_mask && !(made.mask = mask_new(made.bitmap, width, height, 1, nullptr, 0))) return ERR_ALLOCMASK;
  if (has_alpha && !(made.alpha = alpha_plane_new(width, height, 1, nullptr, 0))) return ERR_ALLOCALPHA;

  // The locks are declared after source and made, so they are released before those two free their
  // handles.
  ScopedLock s(source.bitmap, BMLOCK_READ_ONLY), sm(src_mask, BMLOCK_READ_ONLY), sa(source.alpha, BMLOCK_READ_ONLY);
  ScopedLock d(made.bitmap, 0), dm(made.mask, 0), da(made.alpha, 0);
  if ((source.bitmap && !s) || (src_mask && !sm) || (has_alpha && !sa) || (made.bitmap && !d) ||
      (made.mask && !dm) || (made.alpha && !da))
    return ERR_LOCKBMAP;
  // A singular matrix or an empty source runs no kernel, yet still returns the new planes as a
  // success.
  if (!singular && w > 0 && h > 0) {
    if (direction) {
      RotateJob job{};
      job.src_w = w, job.src_h = h;
      job.direction = direction;
      set_planes(job, s, sm, sa, d, dm, da, srcx, srcy);
      pix_rotate90(job);
    } else {
      AffineJob job{};
      job.src_w = w, job.src_h = h;
      job.dst_w = width, job.dst_h = height;
      job.m[0] = matrix[0], job.m[1] = matrix[1], job.m[2] = matrix[2], job.m[3] = matrix[3];
      // Shifts the transformed box to the origin: with min_x -7.5 the offset is 7.5, so the
      // leftmost point lands at 0.
      job.m[4] = -min_x, job.m[5] = -min_y;
      job.smooth = smooth;
      set_planes(job, s, sm, sa, d, dm, da, srcx, srcy);
      pix_affine_transform(job);
    }
  }
  made.give(out_bitmap, out_mask, out_alpha);
  *out_width = width;
  *out_height = height;
  return ERR_NONE;
}
