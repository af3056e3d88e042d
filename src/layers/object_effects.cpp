/*
 * Produces temporary bitmap, mask and alpha handles for one drawing and changes them in place. A
 * transform or plain copy makes new handles and gives them to an OwnedPlanes, which frees whatever
 * it held before; filters and then a constant level are applied to those planes. Failures while
 * making handles return before the owner is touched, so it keeps its former contents.
 */
#include "layers/object_effects.h"

#include <cmath>
#include <cstdint>

#include "core/args/number_convert.h"
#include "core/events/draw_attrs.h"
#include "base/affine_matrix.h"
#include "layers/filter_chain.h"
#include "pixel/bitmap/bitmap_geometry.h"
#include "pixel/bitmap/bitmap_planes.h"
#include "pixel/bitmap/picture.h"
#include "pixel/geometry/transform_bounds.h"

ErrorCode alpha_apply_level(BitmapHandle** alpha, BitmapHandle** mask, int width, int height, int level)
{
  // An existing alpha plane is enough: the mask is neither read nor freed on this path.
  if (*alpha) {
    alpha_copy_scaled(*alpha, *alpha, height, level);
    return ERR_NONE;
  }
  BitmapHandle* plane = alpha_plane_new(width, height, 1, nullptr, 0);
  // Returning before the mask is touched leaves the caller's planes as they were.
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
  // Runs on empty owners too, since take and the destructor call it unconditionally. Clearing the
  // pointers afterwards prevents a second free; width and height keep their old values.
  bitmap_free(bitmap);
  plane_free(mask);
  plane_free(alpha);
  bitmap = mask = alpha = nullptr;
}

void OwnedPlanes::take(BitmapHandle* b, BitmapHandle* m, BitmapHandle* a, int w, int h)
{
  // The held handles are freed first, so none of the new ones may be a handle already held here.
  release();
  bitmap = b, mask = m, alpha = a;
  width = w, height = h;
}

ErrorCode draw_transformed(VmState*, const TransformSource& src, int* x, int* y, const TransformRecord& t,
                           void* display, OwnedPlanes* out)
{
  const double* m = t.matrix;
  // Tested before the vector case, so an untransformed vector source is copied from its bitmap
  // triple.
  const bool identity = m[0] == 1 && m[1] == 0 && m[2] == 0 && m[3] == 1;
  // Negative factors are mirrorings and count as turns, so the plain resize only gets factors of
  // zero or more.
  const bool turns = m[1] != 0 || m[2] != 0 || m[0] < 0 || m[3] < 0;
  int w = 1, h = 1;
  transformed_size(&t, src.width, src.height, &w, &h);
  double box_w = 0, box_h = 0, min_x = 0, min_y = 0;
  transform_box_extent(m, src.width, src.height, &box_w, &box_h, &min_x, &min_y);
  BitmapHandle *bitmap = nullptr, *mask = nullptr, *alpha = nullptr;
  ErrorCode code;
  const intptr_t extra = reinterpret_cast<intptr_t>(display);
  if (identity) {
    code = bitmap_copy_convert(src.bitmap, src.mask, src.alpha, src.x, src.y, src.width, src.height, 0, nullptr,
                               nullptr, &bitmap, &mask, &alpha);
  } else if (src.vector && src.picture) {
    code = picture_render_transformed(src.picture, m, -min_x, -min_y, w, h, &bitmap, &mask, &alpha);
  } else if (turns) {
    code = bitmap_transform(src.bitmap, src.mask, src.alpha, src.x, src.y, src.width, src.height, m, t.smooth, extra,
                            &bitmap, &mask, &alpha, &w, &h);
  } else {
    min_x = min_y = 0;
    code = bitmap_resize(src.bitmap, src.mask, src.alpha, src.x, src.y, nullptr, src.width, src.height, w, h,
                         t.smooth, extra, &bitmap, &mask, &alpha);
    if (!code && !bitmap) code = ERR_BITMAP;
  }
  // On failure *out, *x and *y are all unchanged.
  if (code) return code;
  out->take(bitmap, mask, alpha, w, h);
  // The picture turns about its anchor, which stays in place: the box of the
  // turned picture is found as the layers find it, and x and y move so that
  // the caller's anchor subtraction lands on its left and top edges.
  int bx = 0, by = 0;
  // With x 100, width 40 and anchor 0.5 the left edge goes in as 80. If doubling the width gives a
  // box at 60 and w 80, x becomes 60 + 40 = 100 again.
  transform_bounds(shift_by_anchor(*x, src.width, t.anchorx, -1), shift_by_anchor(*y, src.height, t.anchory, -1),
                   src.width, src.height, t.anchorx, t.anchory, m, &bx, &by, nullptr, nullptr);
  *x = shift_by_anchor(bx, w, t.anchorx, 1);
  *y = shift_by_anchor(by, h, t.anchory, 1);
  return ERR_NONE;
}

ErrorCode copy_planes(const BitmapHandle* bitmap, const BitmapHandle* mask, const BitmapHandle* alpha, int x, int y,
                      int width, int height, OwnedPlanes* out)
{
  BitmapHandle *b = nullptr, *m = nullptr, *a = nullptr;
  ErrorCode code = bitmap_copy_convert(bitmap, mask, alpha, x, y, width, height, 0, nullptr, nullptr, &b, &m, &a);
  if (code) return code;
  out->take(b, m, a, width, height);
  return ERR_NONE;
}

ErrorCode apply_filter_transparency(const ObjectAttributes* attrs, OwnedPlanes* p)
{
  if (!attrs) return ERR_NONE;
  // Filters run first because the next step may replace the mask with a new alpha plane.
  if (filters_any_enabled(attrs->filters)) filters_apply(attrs->filters, p->bitmap, p->mask, p->alpha, p->width,
                                                         p->height, 0);
  // Transparency 55 becomes level 200.
  if (attrs->transparency > 0) return alpha_apply_level(&p->alpha, &p->mask, p->width, p->height, 255 - attrs->transparency);
  return ERR_NONE;
}
