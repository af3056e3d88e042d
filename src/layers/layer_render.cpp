#include "layers/layer_render.h"

#include <cstdlib>

#include "display/async_draw.h"
#include "layers/bgpic_store.h"
#include "layers/brush_store.h"
#include "layers/compositor.h"
#include "layers/object_effects.h"

namespace {

void give(BitmapHandle** slot, BitmapHandle* handle, bool colour)
{
  if (*slot == handle) return;
  if (colour)
    bitmap_free(*slot);
  else
    plane_free(*slot);
  *slot = handle;
}

// The drawing copy again at the new size, empty, in the form it had.
ErrorCode remake_drawing_copy(LayerState* st, int width, int height)
{
  const bool had_bitmap = st->copy_bitmap, had_mask = st->copy_mask, had_alpha = st->copy_alpha;
  give(&st->copy_bitmap, nullptr, true);
  give(&st->copy_mask, nullptr, false);
  give(&st->copy_alpha, nullptr, false);
  if (had_bitmap && !(st->copy_bitmap = bitmap_new(width, height, 0, nullptr))) return ERR_BITMAP;
  if (had_mask && !(st->copy_mask = mask_new(st->copy_bitmap, width, height, 1, nullptr, 0))) return ERR_ALLOCMASK;
  if (had_alpha && !(st->copy_alpha = alpha_plane_new(width, height, 1, nullptr, 0))) return ERR_ALLOCALPHA;
  return ERR_NONE;
}

}  // namespace

ErrorCode bitmap_layer_live_pixels(VmState* s, const pmLayer* layer, const LayerState*, int, LayerPixels* out)
{
  switch (layer->kind) {
    case OBJ_BRUSH:
    case OBJ_BRUSHPART: {
      auto* b = static_cast<BrushRecord*>(layer->object_record);
      if (!b) {
        if (ErrorCode code = brush_find(s, layer->object, &b, LOOKUP_ORPHANS | LOOKUP_HARDWARE)) return code;
        layer->object_record = b;
      }
      *out = LayerPixels{b->bitmap, b->mask, b->alpha, b->width, b->height, 0};
      return ERR_NONE;
    }
    case OBJ_BGPICPART: {
      auto* p = static_cast<BgPicRecord*>(layer->object_record);
      if (!p) {
        if (ErrorCode code = bgpic_find(s, layer->object, &p, LOOKUP_ORPHANS)) return code;
        layer->object_record = p;
      }
      *out = LayerPixels{p->logical_bitmap, p->logical_mask, p->logical_alpha, p->width, p->height, 0};
      return ERR_NONE;
    }
    default: return ERR_WRONGUSAGE;  // a video layer holds its frame
  }
}

ErrorCode layer_source_bitmaps(VmState* s, const pmLayer* layer, const LayerState* st, int use_filtered, int use_copy,
                               int frame, LayerPixels* out)
{
  *out = LayerPixels{};
  if (layer->kind == OBJ_NOOBJECT || !st) return ERR_WRONGUSAGE;
  const int w = st->drawn_width, h = st->drawn_height;
  const bool copy_wins = use_copy && st->copy_bitmap && !layer->shape_filters;
  if (use_filtered && st->filtered_bitmap && !copy_wins) {
    *out = LayerPixels{st->filtered_bitmap, st->filtered_mask, st->filtered_alpha, w, h, 1};
    return ERR_NONE;
  }
  if (use_copy && st->copy_bitmap) {
    *out = LayerPixels{st->copy_bitmap, st->copy_mask, st->copy_alpha, w, h, 0};
    return ERR_NONE;
  }
  if (st->own_bitmap) {
    *out = LayerPixels{st->own_bitmap, st->own_mask, st->own_alpha, w, h, 0};
    return ERR_NONE;
  }
  const LayerKindOps* ops = layer_kind_ops(static_cast<int>(layer->kind));
  if (!ops || !ops->live_pixels) return ERR_WRONGUSAGE;
  return ops->live_pixels(s, layer, st, frame, out);
}

LayerRect layer_bounds(const pmLayer*, const LayerState* st)
{
  return LayerRect{st->drawn_x, st->drawn_y, st->drawn_width, st->drawn_height};
}

void transform_matrix_build(TransformRecord* t, int width, int height)
{
  const double* e = t->explicit_matrix;
  if (e[0] != 0 || e[1] != 0 || e[2] != 0 || e[3] != 0) {
    for (int i = 0; i < 4; i++) t->matrix[i] = e[i];
    return;
  }
  make_scale_rotate_matrix(t, width, height);
}

ErrorCode set_layer_content_bounds(VmState* s, pmLayer* layer, const LayerRect* old_area, int x, int y, int width,
                                   int height, BitmapHandle* bitmap, BitmapHandle* mask, BitmapHandle* alpha,
                                   int flags)
{
  LayerState* st = layer->current;
  LayerRect old = old_area ? *old_area : LayerRect{};
  if (old_area && old_area->width == -1) old = LayerRect{st->drawn_x, st->drawn_y, st->drawn_width, st->drawn_height};
  give(&st->own_bitmap, bitmap, true);
  give(&st->own_mask, mask, false);
  give(&st->own_alpha, alpha, false);
  st->drawn_width = width;
  st->drawn_height = height;
  if (layer->kind == OBJ_LINE && !(flags & CONTENT_LINE_ANCHORED)) {
    st->drawn_x = x, st->drawn_y = y;
  } else {
    st->drawn_x = shift_by_anchor(x, width, layer->anchor_x, -1);
    st->drawn_y = shift_by_anchor(y, height, layer->anchor_y, -1);
  }
  ErrorCode code = ERR_NONE;
  if (is_async_draw_target(layer)) {
    async_draw_notify(ADEV_LAYER_CHANGED, layer);
  } else {
    give(&st->filtered_bitmap, nullptr, true);
    give(&st->filtered_mask, nullptr, false);
    give(&st->filtered_alpha, nullptr, false);
    if (st->copy_bitmap || st->copy_mask || st->copy_alpha) code = remake_drawing_copy(st, width, height);
  }
  if (!old_area || layer->hidden || layer->pending) return code;
  // The area covering the old and the new picture.
  const int64_t dx = std::llabs(int64_t{old.x} - st->drawn_x), dy = std::llabs(int64_t{old.y} - st->drawn_y);
  const LayerRect area{std::min(old.x, st->drawn_x), std::min(old.y, st->drawn_y),
                       clamp_i32(std::max(old.width, width) + dx), clamp_i32(std::max(old.height, height) + dy)};
  refresh_rect(s, area.x, area.y, area.width, area.height);
  return code;
}
