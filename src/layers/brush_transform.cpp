/*
 * Renders a brush through a 2x2 matrix or to a new size. Raster brushes are resampled from their
 * bitmap, mask and alpha planes, while vector brushes (image_type 1) draw their stored picture
 * again. New planes are first collected in an OwnedPlanes, and store_rendering moves them into the
 * record only once rendering has succeeded, so an error return leaves the brush's planes as they
 * were.
 */
#include "layers/brush_transform.h"

#include <algorithm>
#include <cstdint>

#include "core/args/number_convert.h"
#include "core/events/draw_attrs.h"
#include "base/affine_matrix.h"
#include "layers/brush_commands.h"
#include "layers/brush_store.h"
#include "layers/object_effects.h"
#include "pixel/bitmap/bitmap_geometry.h"
#include "pixel/bitmap/picture.h"

namespace {

// The comparison is exact: a matrix off by a rounding error counts as a transformation and goes
// through the picture renderer.
bool is_identity(const double m[4]) { return m[0] == 1 && m[1] == 0 && m[2] == 0 && m[3] == 1; }

// A vector brush's picture re-rendered at the matrix, the transformed box
// moved to the origin; identity copies the pixels it has.
ErrorCode render_vector(const BrushRecord* b, const double m[4], int width, int height, OwnedPlanes* out)
{
  if (is_identity(m) || !b->picture)
    return copy_planes(b->bitmap, b->mask, b->alpha, 0, 0, b->width, b->height, out);
  double bw = 0, bh = 0, min_x = 0, min_y = 0;
  // A mirroring matrix puts the box at negative coordinates, so min_x is negative there and the
  // offset -min_x moves the drawing back into the bitmap.
  transform_box_extent(m, b->width, b->height, &bw, &bh, &min_x, &min_y);
  BitmapHandle *bitmap = nullptr, *mask = nullptr, *alpha = nullptr;
  ErrorCode code = picture_render_transformed(b->picture, m, -min_x, -min_y, width, height, &bitmap, &mask, &alpha);
  if (code) return code;
  out->take(bitmap, mask, alpha, width, height);
  return ERR_NONE;
}

void store_rendering(BrushRecord* b, OwnedPlanes* r)
{
  brush_replace_planes(b, r->bitmap, r->mask, r->alpha, r->width, r->height);
  // The record holds these handles now; clearing them leaves r with no claim on them.
  r->bitmap = r->mask = r->alpha = nullptr;
}

}  // namespace

ErrorCode brush_render_matrix(const BrushRecord* b, const double m[4], int smooth, OwnedPlanes* out)
{
  if (b->image_type == 1) {
    TransformRecord t{};
    std::copy(m, m + 4, t.matrix);
    int w = 1, h = 1;
    // Sizes are raised to at least 1 below, so a matrix that flattens the brush still asks for a
    // bitmap with pixels.
    transformed_size(&t, b->width, b->height, &w, &h);
    return render_vector(b, m, std::max(w, 1), std::max(h, 1), out);
  }
  BitmapHandle *bitmap = nullptr, *mask = nullptr, *alpha = nullptr;
  int w = 0, h = 0;
  ErrorCode code = bitmap_transform(b->bitmap, b->mask, b->alpha, 0, 0, b->width, b->height, m, smooth,
                                    reinterpret_cast<intptr_t>(b->hardware ? b->display : nullptr), &bitmap, &mask,
                                    &alpha, &w, &h);
  if (code) return code;
  out->take(bitmap, mask, alpha, w, h);
  return ERR_NONE;
}

ErrorCode brush_transform_in_place(VmState* s, ObjectRef ref, const double m[4], int smooth)
{
  if (brush_is_drawing_target(ref)) return ERR_MODIFYABR;
  BrushRecord* b = nullptr;
  ErrorCode code = brush_find(s, ref, &b, LOOKUP_MODIFY | LOOKUP_HARDWARE);
  if (code) return code;
  OwnedPlanes r;
  if ((code = brush_render_matrix(b, m, smooth, &r)) != ERR_NONE) return code;
  if (b->image_type == 1) b->vector_transformed = 1;
  store_rendering(b, &r);
  return ERR_NONE;
}

ErrorCode brush_scale_to(BrushRecord* b, int width, int height, int smooth)
{
  OwnedPlanes r;
  ErrorCode code;
  if (b->image_type == 1) {
    int bw = b->width, bh = b->height;
    // The factors are measured against the picture's own size, not the brush's present one: a
    // picture 100 wide, shown at 50 and scaled to 200, gets factor 2, not 4.
    if (b->picture) picture_get_size(b->picture, &bw, &bh);
    const double m[4] = {double(width) / bw, 0, 0, double(height) / bh};
    if ((code = render_vector(b, m, width, height, &r)) != ERR_NONE) return code;
    b->vector_transformed = 1;
  } else {
    code = bitmap_resize(b->bitmap, b->mask, b->alpha, 0, 0, nullptr, b->width, b->height, width, height, smooth,
                         reinterpret_cast<intptr_t>(b->hardware ? b->display : nullptr), &r.bitmap, &r.mask, &r.alpha);
    if (code) return code;
    // A success code without a bitmap must stop here, before the brush's planes are replaced.
    if (!r.bitmap) return ERR_BITMAP;
    r.width = width;
    r.height = height;
  }
  store_rendering(b, &r);
  return ERR_NONE;
}
