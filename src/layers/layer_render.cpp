/*
 * Chooses which pixels a layer state shows, and keeps the pictures derived from those pixels in
 * step with them. layer_source_bitmaps is the centre: it picks between prepared, filtered, copied,
 * own and live pixels, and calls layer_apply_filters when a filtered copy is wanted but not built.
 * That routine calls back with filtering off to get its input. The derived pictures hang on the
 * LayerState and are owned by it; the free routines drop them and leave null slots.
 * set_layer_content_bounds swaps the own pixels and then drops, remakes or reports whatever
 * depended on the old ones.
 */
#include "layers/layer_render.h"

#include <cstdlib>

#include "display/async_draw.h"
#include "layers/bgpic_store.h"
#include "layers/brush_store.h"
#include "layers/compositor.h"
#include "layers/filter_chain.h"
#include "layers/layer_border.h"
#include "layers/object_effects.h"
#include "pixel/bitmap/bitmap_geometry.h"

namespace {

// Puts handle into *slot and frees what was there. The colour flag selects the matching free
// routine, so it must be true for bitmaps and false for masks and alpha planes.
void give(BitmapHandle** slot, BitmapHandle* handle, bool colour)
{
  // Handing a slot the handle it already holds must change nothing; otherwise the picture would be
  // freed and then stored again.
  if (*slot == handle) return;
  if (colour)
    bitmap_free(*slot);
  else
    plane_free(*slot);
  *slot = handle;
}

// Empties a bitmap, mask and alpha trio. The slots end up null, which is how the rest of the code
// sees that a copy does not exist.
void drop(BitmapHandle** bitmap, BitmapHandle** mask, BitmapHandle** alpha)
{
  give(bitmap, nullptr, true);
  give(mask, nullptr, false);
  give(alpha, nullptr, false);
}

// Each distinct state of the layer once.
template <typename F>
void each_state(pmLayer* l, F f)
{
  // The three pointers may name the same record. With transformed equal to base and a separate
  // current, f runs twice: for base, then for current.
  f(l->base);
  if (l->transformed != l->base) f(l->transformed);
  if (l->current != l->base && l->current != l->transformed) f(l->current);
}

}  // namespace

// The state and frame are ignored here: the result is the object's whole picture at the object's
// own size, not the drawn size.
ErrorCode bitmap_layer_live_pixels(VmState* s, const pmLayer* layer, const LayerState*, int, LayerPixels* out)
{
  switch (layer->kind) {
    case OBJ_BRUSH:
    case OBJ_BRUSHPART: {
      auto* b = static_cast<BrushRecord*>(layer->object_record);
      if (!b) {
        // The record found is kept in object_record, so later calls skip the lookup. A failed
        // lookup stores nothing and is tried again next time.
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

// The checks run from the most derived picture to the least, and the first match returns. *out is
// cleared first, so a caller sees empty pixels after the early errors.
ErrorCode layer_source_bitmaps(VmState* s, const pmLayer* layer, LayerState* st, int use_filtered, int use_copy,
                               int frame, LayerPixels* out)
{
  *out = LayerPixels{};
  if (layer->kind == OBJ_NOOBJECT || !st) return ERR_WRONGUSAGE;
  // filter_failed keeps a state whose copy could not be built from trying again on each call. A
  // failure here is not reported; the choice simply goes on to the unfiltered pixels.
  if (use_filtered && !st->filtered_bitmap && !st->filter_failed && filters_any_enabled(layer->filters))
    layer_apply_filters(s, layer, st, use_copy);
  int w = st->drawn_width, h = st->drawn_height;
  // A transition's prepared pictures come first; filters, when on, are run
  // over them (their filtered copy is built from these).
  if (st->prepared_bitmap && !(use_filtered && st->filtered_bitmap && filters_any_enabled(layer->filters))) {
    *out = LayerPixels{st->prepared_bitmap, st->prepared_mask, st->prepared_alpha, w, h, 1};
    return ERR_NONE;
  }
  // Shape filters take the drawing copy's precedence away: with both copies present and both asked
  // for, shape_filters set gives the filtered copy, and clear gives the drawing copy.
  const bool copy_wins = use_copy && st->copy_bitmap && !layer->shape_filters;
  if (use_filtered && st->filtered_bitmap && !copy_wins) {
    *out = LayerPixels{st->filtered_bitmap, st->filtered_mask, st->filtered_alpha, w, h, 1};
    return ERR_NONE;
  }
  if (use_copy && st->copy_bitmap) {
    *out = LayerPixels{st->copy_bitmap, st->copy_mask, st->copy_alpha, w, h, 0};
    return ERR_NONE;
  }
  const LayerKindOps* ops = layer_kind_ops(static_cast<int>(layer->kind));
  if (st->own_bitmap) {
    // A video's frame, shown from an offset, is read at the frame's size.
    const bool offset = state_source_x(OBJ_VIDEO, st) || state_source_y(OBJ_VIDEO, st);
    if (layer->kind == OBJ_VIDEO && st == layer->base && offset) {
      // Only the second size pair, written to w and h, is used; dw and dh just receive the other.
      // The offsets address the whole frame, so the drawn size would describe the bitmap wrongly.
      int dw = 0, dh = 0;
      if (!ops || !ops->object_size) return ERR_WRONGUSAGE;
      if (ErrorCode code = ops->object_size(s, layer->object, LOOKUP_ORPHANS, &dw, &dh, &w, &h)) return code;
    }
    *out = LayerPixels{st->own_bitmap, st->own_mask, st->own_alpha, w, h, 0};
    return ERR_NONE;
  }
  if (!ops || !ops->live_pixels) return ERR_WRONGUSAGE;
  return ops->live_pixels(s, layer, st, frame, out);
}

// Any earlier filtered copy and failure mark go first, so the result always reflects the present
// pixels and filters.
void layer_apply_filters(VmState* s, const pmLayer* layer, LayerState* st, int use_copy)
{
  layer_item_free_filtered(st);
  LayerPixels px;
  BitmapHandle *b = nullptr, *m = nullptr, *a = nullptr;
  const int kind = static_cast<int>(layer->kind);
  const int w = st->drawn_width, h = st->drawn_height;
  // Passing 0 for use_filtered stops the two functions from calling each other without end. The
  // conversion makes separate pictures, which matters because the filters then change b, m and a
  // in place, and the source may be the live object.
  if (layer_source_bitmaps(s, layer, st, 0, use_copy, -1, &px) != ERR_NONE || !px.bitmap ||
      bitmap_copy_convert(px.bitmap, px.mask, px.alpha, state_source_x(kind, st), state_source_y(kind, st), w, h, 0,
                          nullptr, nullptr, &b, &m, &a) != ERR_NONE) {
    st->filter_failed = 1;
    return;
  }
  filters_apply(layer->filters, b, m, a, w, h, 0);
  st->filtered_bitmap = b, st->filtered_mask = m, st->filtered_alpha = a;
}

// The border is built before its rectangle is read, and counts only if a picture exists
// afterwards. The shadow rectangle is joined last, and rect_union ignores it when empty.
LayerRect layer_bounds(VmState* s, const pmLayer* layer, LayerState* st)
{
  LayerRect r{st->drawn_x, st->drawn_y, st->drawn_width, st->drawn_height};
  if (layer->border_on) {
    layer_ensure_border(s, layer, st);
    if (st->border_bitmap) r = rect_union(r, layer_border_rect(st));
  }
  if (layer->shadow_on) r = rect_union(r, layer_shadow_rect(s, layer, st));
  return r;
}

// The old copy is dropped before the size check, so a width or height below 1 leaves the state
// with no copy at all. The bitmap is made before the mask because mask_new is given it; without a
// bitmap it gets null.
ErrorCode layer_state_make_copy(LayerState* st, int width, int height, bool bitmap, bool mask, bool alpha)
{
  drop(&st->copy_bitmap, &st->copy_mask, &st->copy_alpha);
  if (width < 1 || height < 1) return ERR_BITMAP;
  if (bitmap && !(st->copy_bitmap = bitmap_new(width, height, 0, nullptr))) return ERR_BITMAP;
  if (mask && !(st->copy_mask = mask_new(st->copy_bitmap, width, height, 1, nullptr, 0))) return ERR_ALLOCMASK;
  if (alpha && !(st->copy_alpha = alpha_plane_new(width, height, 1, nullptr, 0))) return ERR_ALLOCALPHA;
  return ERR_NONE;
}

ErrorCode layer_state_remake_copy(LayerState* st, int width, int height)
{
  // The three pointers turn into bools as the arguments are passed, before the callee drops the
  // copy. The form is therefore remembered although the old pictures are gone.
  return layer_state_make_copy(st, width, height, st->copy_bitmap, st->copy_mask, st->copy_alpha);
}

void layer_item_move(pmLayer* l, LayerState* st, int x, int y)
{
  // The distance must be taken before st->x and st->y are overwritten. It is 64-bit, as the
  // difference of two ints can exceed the int range.
  const int64_t dx = int64_t{x} - st->x, dy = int64_t{y} - st->y;
  if (l->kind == OBJ_LINE) {
    // A line's state is the start of a ShapeLayerState holding its end points. Moving x from 10 to
    // 25 gives dx 15, so an x1 of 12 becomes 27 and an x2 of 40 becomes 55.
    auto* line = reinterpret_cast<ShapeLayerState*>(st);
    line->geometry.x1 = clamp_i32(line->geometry.x1 + dx), line->geometry.x2 = clamp_i32(line->geometry.x2 + dx);
    line->geometry.y1 = clamp_i32(line->geometry.y1 + dy), line->geometry.y2 = clamp_i32(line->geometry.y2 + dy);
    st->anchored_x = clamp_i32(st->anchored_x + dx), st->anchored_y = clamp_i32(st->anchored_y + dy);
    st->drawn_x = clamp_i32(st->drawn_x + dx), st->drawn_y = clamp_i32(st->drawn_y + dy);
    st->x = x, st->y = y;
    return;
  }
  // The drawn position's offset from the anchored one is saved first, then put back on the new
  // anchored position. That position is worked out from the base state's size, even when st is
  // another state.
  const int64_t off_x = int64_t{st->drawn_x} - st->anchored_x, off_y = int64_t{st->drawn_y} - st->anchored_y;
  st->x = x, st->y = y;
  st->anchored_x = shift_by_anchor(x, l->base->width, l->anchor_x, -1);
  st->anchored_y = shift_by_anchor(y, l->base->height, l->anchor_y, -1);
  st->drawn_x = clamp_i32(st->anchored_x + off_x), st->drawn_y = clamp_i32(st->anchored_y + off_y);
}

void layer_item_free_filtered(LayerState* st)
{
  drop(&st->filtered_bitmap, &st->filtered_mask, &st->filtered_alpha);
  st->filter_failed = 0;
}

void layer_free_filtered(pmLayer* l) { each_state(l, layer_item_free_filtered); }

void layer_item_free_border(LayerState* st)
{
  drop(&st->border_bitmap, &st->border_mask, &st->border_alpha);
  st->border_x = st->border_y = st->border_width = st->border_height = 0;
}

void layer_free_shadows(pmLayer* l)
{
  each_state(l, [](LayerState* st) { give(&st->shadow_alpha, nullptr, false); });
}

void layer_free_style(pmLayer* l)
{
  each_state(l, layer_item_free_border);
  layer_free_shadows(l);
}

// Ownership of the three handles passes to the current state. A null handle empties its slot, so a
// new picture without a mask also removes the old mask.
ErrorCode set_layer_content_bounds(VmState* s, pmLayer* layer, const LayerRect* old_area, int x, int y, int width,
                                   int height, BitmapHandle* bitmap, BitmapHandle* mask, BitmapHandle* alpha,
                                   int flags)
{
  LayerState* st = layer->current;
  LayerRect old = old_area ? *old_area : LayerRect{};
  // The old rectangle has to be read here, before the drawn size and position below are
  // overwritten.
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
  // The border and the shadow follow the new outline.
  layer_item_free_border(st);
  give(&st->shadow_alpha, nullptr, false);
  // For a layer being drawn asynchronously, the filtered and drawing copies are left alone here
  // and only the notification is sent.
  if (is_async_draw_target(layer)) {
    async_draw_notify(ADEV_LAYER_CHANGED, layer);
  } else {
    layer_item_free_filtered(st);
    if (st->copy_bitmap || st->copy_mask || st->copy_alpha) code = layer_state_remake_copy(st, width, height);
  }
  // An error from remaking the drawing copy does not stop the refresh, since the new own pixels
  // are already in place.
  if (!old_area || layer->hidden || layer->pending) return code;
  // The area covering the old and the new picture.
  const int64_t dx = std::llabs(int64_t{old.x} - st->drawn_x), dy = std::llabs(int64_t{old.y} - st->drawn_y);
  // The larger size plus the distance moved covers both pictures, sometimes with room to spare.
  // Old 100 x 50 at (10, 10) and new 80 x 60 at (30, 5) give dx 20 and dy 5, so the area is 120 x
  // 65 at (10, 5).
  const LayerRect area{std::min(old.x, st->drawn_x), std::min(old.y, st->drawn_y),
                       clamp_i32(std::max(old.width, width) + dx), clamp_i32(std::max(old.height, height) + dy)};
  refresh_rect(s, area.x, area.y, area.width, area.height);
  return code;
}
