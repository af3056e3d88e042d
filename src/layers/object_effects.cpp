#include "layers/object_effects.h"

#include "core/events/draw_attrs.h"
#include "layers/filter_chain.h"
#include "pixel/bitmap_geometry.h"
#include "pixel/bitmap_planes.h"

ErrorCode alpha_apply_level(BitmapHandle** alpha, BitmapHandle** mask, int width, int height, int level)
{
  if (*alpha) {
    alpha_copy_scaled(*alpha, *alpha, height, level);
    return ERR_NONE;
  }
  BitmapHandle* plane = alpha_plane_new(width, height, 1, nullptr, 0);
  if (!plane) return ERR_ALLOCALPHA;
  if (*mask) {
    mask_to_alpha(*mask, 0, 0, plane, 0, 0, width, height, static_cast<uint8_t>(level));
    plane_free(*mask);
    *mask = nullptr;
  } else {
    alpha_fill_rect(plane, 0, 0, width, height, static_cast<uint8_t>(level));
  }
  *alpha = plane;
  return ERR_NONE;
}

void OwnedPlanes::release()
{
  bitmap_free(bitmap);
  plane_free(mask);
  plane_free(alpha);
  bitmap = mask = alpha = nullptr;
}

ErrorCode draw_transformed(VmState*, const TransformSource&, int*, int*, const TransformRecord&, void*,
                           OwnedPlanes*)
{
  return ERR_UNIMPLCMD;
}

ErrorCode copy_planes(const BitmapHandle* bitmap, const BitmapHandle* mask, const BitmapHandle* alpha, int x, int y,
                      int width, int height, OwnedPlanes* out)
{
  BitmapHandle *b = nullptr, *m = nullptr, *a = nullptr;
  ErrorCode code = bitmap_copy_convert(bitmap, mask, alpha, x, y, width, height, 0, nullptr, nullptr, &b, &m, &a);
  if (code) return code;
  out->release();
  out->bitmap = b;
  out->mask = m;
  out->alpha = a;
  out->width = width;
  out->height = height;
  return ERR_NONE;
}

ErrorCode apply_filter_transparency(const ObjectAttributes* attrs, OwnedPlanes* p)
{
  if (!attrs) return ERR_NONE;
  if (filters_any_enabled(attrs->filters)) filters_apply(attrs->filters, p->bitmap, p->mask, p->alpha, p->width,
                                                         p->height, 0);
  if (attrs->transparency > 0) return alpha_apply_level(&p->alpha, &p->mask, p->width, p->height, 255 - attrs->transparency);
  return ERR_NONE;
}
