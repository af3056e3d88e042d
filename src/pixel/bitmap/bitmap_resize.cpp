/*
 * Scales a bitmap, with its mask and alpha plane, into new handles or scales only the colour into
 * a given destination. A video source without a destination is tried on the adapter first. The
 * software path grows the thread's scale tables, creates the targets, locks every plane, clips the
 * source rectangle and describes the work in one ScaleJob for pix_scale.
 */
#include "pixel/bitmap/bitmap_access.h"
#include "pixel/bitmap/bitmap_adapter.h"
#include "pixel/bitmap/bitmap_geometry.h"
#include "pixel/bitmap/bitmap_triple.h"
#include "pixel/geometry/scale_kernels.h"

namespace {

// Each thread has its own tables: the video engine's threads scale frames
// while the script thread scales pictures, and a shared set would be grown
// or freed under another thread's scaling.
struct ThreadTables {
  ScaleTables tables{};
  ~ThreadTables() { scale_tables_free(&tables); }
};
thread_local ThreadTables t_tables;

// For planes of one byte per pixel. A mask passes x = 0 and gives its x to the job as a start bit,
// since a byte pointer cannot address a single bit.
const uint8_t* plane_start(const ScopedLock& l, int x, int y) {
  return l.pixels<const uint8_t>() + static_cast<ptrdiff_t>(l->modulo) * y + x;
}

}  // namespace

// Reaches only the calling thread's tables; another thread's go when it ends. The thread's
// destructor frees the same struct again, so scale_tables_free must leave it fit to be freed or
// grown.
void bitmap_scale_tables_free() { scale_tables_free(&t_tables.tables); }

ErrorCode bitmap_resize(const BitmapHandle* src, const BitmapHandle* src_mask, const BitmapHandle* src_alpha, int srcx,
                        int srcy, BitmapHandle* dst, int src_w, int src_h, int dst_w, int dst_h, int smooth,
                        intptr_t extra, BitmapHandle** out_bitmap, BitmapHandle** out_mask,
                        BitmapHandle** out_alpha) {
  // An empty target counts as success, and the out pointers are left unwritten.
  if (dst_w <= 0 || dst_h <= 0) return ERR_NONE;
  if (!dst && bitmap_is_video_store(src) && (adapter_hardware_bitmap_flags(4) & 4)) {
    const VideoBitmapRequest request =
        source_request(src, src_mask, src_alpha, srcx, srcy, src_w, src_h, smooth, extra);
    if (BitmapHandle* scaled = bitmap_new(dst_w, dst_h, BMNEW_VIDEO, &request)) {
      *out_bitmap = scaled;
      *out_mask = *out_alpha = nullptr;
      return ERR_NONE;
    }
    // The adapter could not make the bitmap; software scaling may replace it only if the adapter's
    // flags permit.
    if (!(display_adapter_flags() & ADAPTER_SOFTWARE_FALLBACK)) return ERR_BITMAP;
  }
  ScaleTables* tables = &t_tables.tables;
  // Sized for the size asked for. The job never exceeds it, because a smaller destination only
  // lowers the numbers.
  if (grow_scale_tables(tables, dst_w, dst_h)) return ERR_MEM;
  ReadableSource source;
  if (ErrorCode code = readable_source(src, src_alpha, &source)) return code;
  // With a destination given only the colour is scaled.
  const BitmapHandle* mask = dst ? nullptr : src_mask;
  const BitmapHandle* alpha = dst ? nullptr : source.alpha;
  // Declared before the locks, so an error return releases the locks before made is destroyed.
  // Handles reach the caller only through give at the end.
  OwnedTriple made;
  if (!dst) {
    if (source.bitmap && !(made.bitmap = bitmap_new(dst_w, dst_h, 0, nullptr))) return ERR_BITMAP;
    if (mask && !(made.mask = mask_new(made.bitmap, dst_w, dst_h, 1, nullptr, 0))) return ERR_ALLOCMASK;
    if (alpha && !(made.alpha = alpha_plane_new(dst_w, dst_h, 1, nullptr, 0))) return ERR_ALLOCALPHA;
  }
  BitmapHandle* target = dst ? dst : made.bitmap;
  ScopedLock s(source.bitmap, BMLOCK_READ_ONLY), sm(mask, BMLOCK_READ_ONLY), sa(alpha, BMLOCK_READ_ONLY);
  ScopedLock d(target, 0), dm(made.mask, 0), da(made.alpha, 0);
  // An absent plane is no error; only a plane that exists and cannot be locked is.
  if ((source.bitmap && !s) || (mask && !sm) || (alpha && !sa) || (target && !d) || (made.mask && !dm) ||
      (made.alpha && !da))
    return ERR_LOCKBMAP;
  const BitmapHandle* const planes[3] = {source.bitmap, mask, alpha};
  int x = srcx, y = srcy, w = src_w, h = src_h;
  clip_source_rect(planes, &x, &y, &w, &h);
  // With nothing left of the source, scaling is skipped and the new handles are still given out.
  if (w > 0 && h > 0) {
    ScaleJob job{};
    job.src_w = w;
    job.src_h = h;
    // A destination smaller than the size asked for is filled whole: the
    // source is scaled to the size it has.
    job.dst_w = dst ? std::min(dst_w, d->width) : dst_w;
    job.dst_h = dst ? std::min(dst_h, d->height) : dst_h;
    job.smooth = smooth;
    job.tables = tables;
    // The job has one format for both sides, so the colour part is filled in only when they agree;
    // otherwise its pointers stay NULL.
    if (s && d && s->format == d->format) {
      job.src = s.pixels<const uint8_t>() + (static_cast<ptrdiff_t>(s->modulo) * y + x) * s->bytes_per_pixel;
      job.src_modulo = s->modulo;
      job.dst = d->pixels;
      job.dst_modulo = d->modulo;
      job.format = s->format;
      job.bytes_per_pixel = s->bytes_per_pixel;
    }
    if (sm && dm) {
      job.src_mask = plane_start(sm, 0, y);
      job.mask_start_bit = x;
      job.src_mask_modulo = sm->modulo;
      job.dst_mask = dm.pixels<uint8_t>();
      job.dst_mask_modulo = dm->modulo;
    }
    if (sa && da) {
      job.src_alpha = plane_start(sa, x, y);
      job.src_alpha_modulo = sa->modulo;
      job.dst_alpha = da.pixels<uint8_t>();
      job.dst_alpha_modulo = da->modulo;
    }
    pix_scale(job);
  }
  if (!dst) made.give(out_bitmap, out_mask, out_alpha);
  return ERR_NONE;
}
