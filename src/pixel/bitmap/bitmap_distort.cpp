/*
 * Warps a bitmap and its planes by mapping backwards: for each result pixel distort_map gives the
 * source point, which is either read as the nearest pixel or sampled through a resampling filter.
 * The mapping is set up first because it decides the result size, then the source is made
 * readable, the new planes are allocated and everything is locked. The results are handed over
 * only after the whole picture is done.
 */
#include "pixel/bitmap/bitmap_distort.h"

#include <cstring>
#include <memory>

#include "base/mem.h"
#include "pixel/bitmap/bitmap_access.h"
#include "pixel/bitmap/bitmap_triple.h"
#include "pixel/geometry/distort_mapping.h"
#include "pixel/kernels/pixel_format.h"
#include "pixel/kernels/pixel_rows.h"
#include "pixel/geometry/resample_filter.h"

namespace {

// Releases the filter on the error returns as well as at the end; the pointer stays null when
// smooth is off.
struct FilterBlock {
  ResampleFilter* f = nullptr;
  ~FilterBlock() { mem_free(f); }
};

// A result colour in the destination's format.
void write_rgb(uint8_t* p, const BitmapLock& d, int r, int g, int b) {
  switch (d.bytes_per_pixel) {
    case 4: {
      const uint32_t w = pixel32_from_native(d.format, uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b));
      std::memcpy(p, &w, 4);
      break;
    }
    case 2: {
      const uint16_t w = pixel16_from_native(d.format, rgb565_pack(uint32_t(r), uint32_t(g), uint32_t(b)));
      std::memcpy(p, &w, 2);
      break;
    }
    case 3:
      p[0] = static_cast<uint8_t>(d.format == PIXFMT_BGR24 ? b : r);
      p[1] = static_cast<uint8_t>(g);
      p[2] = static_cast<uint8_t>(d.format == PIXFMT_BGR24 ? r : b);
      break;
    default: break;
  }
}

// (int) of a lowered source coordinate, or -1 outside the source.
inline int nearest_index(double v, int size) {
  // Written as negated comparisons so that a NaN coordinate also gives -1. Values between -1 and 0
  // pass and truncate to 0, so -0.5 still reads the first pixel.
  if (!(v > -1) || !(v < size)) return -1;
  return static_cast<int>(v);
}

}  // namespace

ErrorCode bitmap_distort(const BitmapHandle* bitmap, const BitmapHandle* mask, const BitmapHandle* alpha, int w, int h,
                         int kind, int count, const double* arguments, int smooth, BitmapHandle** out_bitmap,
                         BitmapHandle** out_mask, BitmapHandle** out_alpha, int* out_width, int* out_height) {
  if (!bitmap) return ERR_BITMAP;
  int x0 = 0, y0 = 0;
  const BitmapHandle* const planes[3] = {bitmap, mask, alpha};
  // Cuts w and h to what the bitmap and its planes share, so one pair of limits serves them all
  // below.
  clip_source_rect(planes, &x0, &y0, &w, &h);
  DistortMapping m;
  if (ErrorCode code = distort_setup(kind, count, arguments, w, h, &m)) return code;
  ReadableSource source;
  if (ErrorCode code = readable_source(bitmap, alpha, &source)) return code;
  const bool has_alpha = source.alpha != nullptr;
  OwnedTriple made;
  if (!(made.bitmap = bitmap_new(m.out_w, m.out_h, 0, nullptr))) return ERR_BITMAP;
  // A source with no planes still needs somewhere to record uncovered pixels: a mask suffices for
  // nearest reading, while smoothing yields partial alpha and gets an alpha plane. A source with
  // just a mask keeps just a mask.
  const bool want_mask = mask || (!has_alpha && !smooth), want_alpha = has_alpha || (!mask && smooth);
  if (want_mask && !(made.mask = mask_new(made.bitmap, m.out_w, m.out_h, 1, nullptr, 0))) return ERR_ALLOCMASK;
  if (want_alpha && !(made.alpha = alpha_plane_new(m.out_w, m.out_h, 1, nullptr, 0))) return ERR_ALLOCALPHA;

  ScopedLock s(source.bitmap, BMLOCK_READ_ONLY), sm(mask, BMLOCK_READ_ONLY), sa(source.alpha, BMLOCK_READ_ONLY);
  ScopedLock d(made.bitmap, 0), dm(made.mask, 0), da(made.alpha, 0);
  if (!s || (mask && !sm) || (has_alpha && !sa) || !d || (made.mask && !dm) || (made.alpha && !da))
    return ERR_LOCKBMAP;
  FilterBlock filter;
  if (smooth) {
    if (!(filter.f = static_cast<ResampleFilter*>(mem_alloc(sizeof(ResampleFilter), 1)))) return ERR_MEM;
    resample_filter_init(filter.f, w, h);
  }
  const DistortSource src{&*s, sm ? sm.pixels<const uint8_t>() : nullptr, sm ? sm->modulo : 0,
                          sa ? sa.pixels<const uint8_t>() : nullptr, sa ? sa->modulo : 0, w, h};
  const int bpp = s->bytes_per_pixel;
  const bool same_format = s->format == d->format;
  for (int i = 0; i < m.out_h; i++) {
    uint8_t* drow = d.pixels<uint8_t>() + static_cast<ptrdiff_t>(d->modulo) * i * bpp;
    uint8_t* mrow = dm ? row_at(dm.pixels<uint8_t>(), dm->modulo, i) : nullptr;
    uint8_t* arow = da ? row_at(da.pixels<uint8_t>(), da->modulo, i) : nullptr;
    for (int j = 0; j < m.out_w; j++) {
      DistortPoint p;
      distort_map(m, i, j, &p);
      if (!p.valid) continue;  // the new planes are cleared: transparent
      // Pixel centres lie at half positions in the mapping, so a point at 3.5 becomes index 3.0.
      const double u = p.u - 0.5, v = p.v - 0.5;
      uint8_t* px = drow + static_cast<ptrdiff_t>(j) * bpp;
      if (!smooth) {
        const int sx = nearest_index(u, w), sy = nearest_index(v, h);
        if (sx < 0 || sy < 0) continue;
        if (same_format)
          std::memcpy(px, static_cast<const uint8_t*>(s->pixels) + (static_cast<ptrdiff_t>(s->modulo) * sy + sx) * bpp,
                      static_cast<size_t>(bpp));
        if (arow) arow[j] = sa ? row_at(src.alpha, src.alpha_modulo, sy)[sx] : 255;
        // Without a source mask every pixel that lands inside the source counts as visible.
        if (mrow && (!sm || mask_bit(row_at(src.mask, src.mask_modulo, sy), sx))) mask_bit_set(mrow, j);
        continue;
      }
      // The scale can differ from point to point, so the shared filter is set again before each
      // sample.
      resample_filter_scale(filter.f, p.d);
      const Rgba c = resample_filter_sample(*filter.f, src, u, v);
      write_rgb(px, *d, c.r, c.g, c.b);
      if (arow) arow[j] = static_cast<uint8_t>(c.a);
      // One bit cannot hold partial alpha, so any value above 0 makes the pixel visible.
      if (mrow && c.a) mask_bit_set(mrow, j);
    }
  }
  made.give(out_bitmap, out_mask, out_alpha);
  *out_width = m.out_w;
  *out_height = m.out_h;
  return ERR_NONE;
}
