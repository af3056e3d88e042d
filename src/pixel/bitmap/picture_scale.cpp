/*
 * Fills a picture handle's converted copy at a new size, either by resampling its current pixels
 * or by having its callbacks render again. Both functions build the new buffer completely before
 * they replace the old copy, so a failure leaves the handle's pixels as they were.
 */
#include "pixel/bitmap/picture_scale.h"

#include <cstring>

#include "base/mem.h"
#include "pixel/formats/image_memory.h"
#include "pixel/bitmap/picture.h"
#include "pixel/kernels/pixel_format.h"
#include "pixel/geometry/scale_kernels.h"

ErrorCode picture_scale_converted(PictureHandle* p, int width, int height, int modulo, int new_width, int new_height,
                                  int smooth)
{
  uint32_t* out = image_argb_alloc(new_width, new_height);
  // A null buffer has two causes: a size that fits means memory ran out, otherwise the size itself
  // is too large.
  if (!out) return image_argb_fits(new_width, new_height) ? ERR_MEM : ERR_BITMAP;
  ScaleTables tables{};
  if (smooth && grow_scale_tables(&tables, new_width, new_height)) {
    mem_free(out);
    return ERR_MEM;
  }
  // The smooth kernel mixes colour channels only: the alpha bytes are
  // scaled as a plane of their own and put back.
  const uint32_t* src = picture_pixels(p);
  MemBlock<uint8_t> alpha = mem_block<uint8_t>(size_t(width) * height);
  MemBlock<uint8_t> scaled_alpha = mem_block<uint8_t>(size_t(new_width) * new_height);
  if (!alpha || !scaled_alpha) {
    scale_tables_free(&tables);
    mem_free(out);
    return ERR_MEM;
  }
  // Packs the alpha bytes without row padding, while the source rows are modulo pixels apart.
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++) alpha[size_t(y) * width + x] = src[size_t(y) * modulo + x] >> 24;
  ScaleJob job{};
  job.src = src;
  job.src_alpha = alpha.get();
  job.dst_alpha = scaled_alpha.get();
  job.src_alpha_modulo = width;
  job.dst_alpha_modulo = new_width;
  job.dst = out;
  job.src_w = width;
  job.src_h = height;
  job.dst_w = new_width;
  job.dst_h = new_height;
  job.src_modulo = modulo;
  job.dst_modulo = new_width;
  job.smooth = smooth;
  job.format = PIXFMT_ARGB32;
  job.bytes_per_pixel = 4;
  job.tables = smooth ? &tables : nullptr;
  pix_scale(job);
  scale_tables_free(&tables);
  // Joins scaled colour and scaled alpha: 0xFF102030 with alpha 0x80 becomes 0x80102030.
  for (size_t i = 0, n = size_t(new_width) * new_height; i < n; i++)
    out[i] = (out[i] & 0xFFFFFF) | uint32_t(scaled_alpha[i]) << 24;
  // Freed only now, because src may be this very copy when the picture was scaled before.
  mem_free(p->converted);
  p->converted = out;
  return ERR_NONE;
}

ErrorCode picture_rerender_pixels(PictureHandle* p, int new_width, int new_height)
{
  // The size test also keeps the divisions below from dividing by zero.
  if (!p->custom || p->foreign || !p->transformcallback || !p->pixelscallback || p->width < 1 || p->height < 1)
    return ERR_TFIMAGE;
  // Factors are relative to the stored size, not to an earlier copy: 200x100 shown at 300x50 gives
  // 1.5 and 0.5.
  const double transform[6] = {double(new_width) / p->width, 0, 0, double(new_height) / p->height, 0, 0};
  if (!p->transformcallback(p->image, transform, new_width, new_height)) return ERR_TFIMAGE;
  int w = 0, h = 0, modulo = 0, has_alpha = 0;
  const uint32_t* pixels = p->pixelscallback(p->image, &w, &h, &modulo, &has_alpha);
  if (!pixels || w != new_width || h != new_height || modulo < w) return ERR_TFIMAGE;
  uint32_t* copy = image_argb_alloc(w, h);
  if (!copy) return ERR_MEM;
  // Copies row by row to drop the callback's row padding; the handle needs a buffer of its own
  // because it later releases converted with mem_free.
  for (int y = 0; y < h; y++)
    std::memcpy(copy + static_cast<size_t>(y) * w, pixels + static_cast<size_t>(y) * modulo, size_t(w) * 4);
  mem_free(p->converted);
  p->converted = copy;
  return ERR_NONE;
}
