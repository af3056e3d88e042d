/*
 * Has a custom picture's own callbacks render it at a new size and keeps a tightly packed copy of
 * the result in the handle's converted pixels.
 */
#include "pixel/picture_scale.h"

#include <cstring>

#include "core/util/mem.h"
#include "pixel/image_memory.h"
#include "pixel/picture.h"

ErrorCode picture_scale_converted(PictureHandle*, int, int, int, int, int, int) { return ERR_UNIMPLCMD; }

ErrorCode picture_rerender_pixels(PictureHandle* p, int new_width, int new_height)
{
  if (!p->custom || p->foreign || !p->transformcallback || !p->pixelscallback || p->width < 1 || p->height < 1)
    return ERR_TFIMAGE;
  const double transform[6] = {double(new_width) / p->width, 0, 0, double(new_height) / p->height, 0, 0};
  if (!p->transformcallback(p->image, transform, new_width, new_height)) return ERR_TFIMAGE;
  int w = 0, h = 0, modulo = 0, has_alpha = 0;
  const uint32_t* pixels = p->pixelscallback(p->image, &w, &h, &modulo, &has_alpha);
  if (!pixels || w != new_width || h != new_height || modulo < w) return ERR_TFIMAGE;
  uint32_t* copy = image_argb_alloc(w, h);
  if (!copy) return ERR_MEM;
  // The callback's rows may be longer than w pixels, so each is copied by itself to close the
  // gaps.
  for (int y = 0; y < h; y++)
    std::memcpy(copy + static_cast<size_t>(y) * w, pixels + static_cast<size_t>(y) * modulo, size_t(w) * 4);
  // The old copy goes only once the new one is complete, so a failure above leaves converted as it
  // was.
  mem_free(p->converted);
  p->converted = copy;
  return ERR_NONE;
}
