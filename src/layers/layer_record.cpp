/*
 * Makes, copies and frees layer states, whose size and tail differ by kind, through a table of
 * operations indexed by kind. Bitmap and shape kinds are in the table from the start; others must
 * be registered before a state of theirs can be made or copied, otherwise the result is NULL. A
 * copy shares no owned memory with its source: pixel pointers are cleared and the tail's arrays
 * duplicated, so each can be freed alone. Freeing releases pixels, then the tail, then the record.
 */
#include "layers/layer_record.h"

#include <cstring>

#include "base/mem.h"
#include "display/clip_region.h"
#include "display/clip_regions.h"
#include "layers/layer_render.h"

namespace {

bool copy_shape_tail(const LayerState* source, LayerState* copy)
{
  const auto* from = reinterpret_cast<const ShapeLayerState*>(source);
  auto* to = reinterpret_cast<ShapeLayerState*>(copy);
  // The byte copy still points to the source's vertices. Clearing this first keeps the two states
  // from owning one array when the function returns early.
  to->vertices = nullptr;
  if (!from->vertices || from->vertex_count <= 0) return true;
  // Two doubles a vertex: 3 vertices take 48 bytes.
  const size_t bytes = sizeof(double) * 2 * static_cast<size_t>(from->vertex_count);
  auto* v = static_cast<double*>(mem_alloc(bytes, 0));
  if (!v) return false;
  std::memcpy(v, from->vertices, bytes);
  to->vertices = v;
  return true;
}

// An unfilled shape whose border has the shape's colour (all 32 bits) is
// complete after its border.
int shape_border_is_whole(const pmLayer* layer, const LayerState* state)
{
  const auto* s = reinterpret_cast<const ShapeLayerState*>(state);
  return s->style.fill_type == FILLNONE && layer->border_color == s->colour;
}

void free_shape_tail(LayerState* state)
{
  auto* s = reinterpret_cast<ShapeLayerState*>(state);
  mem_free(s->vertices);
  s->vertices = nullptr;
  s->vertex_count = 0;
}

// One entry per ObjectType that a layer can show.
struct KindTable {
  LayerKindOps ops[OBJ_BUILTIN_COUNT] = {};
  bool known[OBJ_BUILTIN_COUNT] = {};
  KindTable()
  {
    LayerKindOps bitmap{};
    bitmap.state_size = sizeof(BitmapLayerState);
    bitmap.live_pixels = bitmap_layer_live_pixels;
    bitmap.render = bitmap_layer_render;
    for (int k : {OBJ_BRUSH, OBJ_BRUSHPART, OBJ_BGPICPART, OBJ_VIDEO}) set(k, bitmap);
    // Shapes are drawn again by the draw library, which registers its render.
    LayerKindOps shape{};
    shape.state_size = sizeof(ShapeLayerState);
    shape.copy_tail = copy_shape_tail;
    shape.free_tail = free_shape_tail;
    shape.border_is_whole = shape_border_is_whole;
    for (int k : {OBJ_BOX, OBJ_CIRCLE, OBJ_ELLIPSE, OBJ_LINE, OBJ_POLYGON, OBJ_ARC}) set(k, shape);
  }
  void set(int kind, const LayerKindOps& o)
  {
    ops[kind] = o;
    known[kind] = true;
  }
};

KindTable& kinds()
{
  // Built on the first call, so a registration made during static initialisation finds the table
  // ready.
  static KindTable table;
  return table;
}

void free_plane(BitmapHandle** p)
{
  plane_free(*p);
  *p = nullptr;
}

}  // namespace

void layer_kind_register(int kind, const LayerKindOps& ops)
{
  // A kind out of range or a record smaller than the common head is ignored silently. Registering
  // a kind again replaces its entry.
  if (kind > 0 && kind < OBJ_BUILTIN_COUNT && ops.state_size >= sizeof(LayerState)) kinds().set(kind, ops);
}

const LayerKindOps* layer_kind_ops(int kind)
{
  if (kind <= 0 || kind >= OBJ_BUILTIN_COUNT || !kinds().known[kind]) return nullptr;
  return &kinds().ops[kind];
}

LayerState* layer_state_new(int kind)
{
  const LayerKindOps* ops = layer_kind_ops(kind);
  return ops ? static_cast<LayerState*>(mem_alloc(ops->state_size, 1)) : nullptr;
}

LayerState* layer_state_copy(int kind, const LayerState* state)
{
  const LayerKindOps* ops = layer_kind_ops(kind);
  if (!ops || !state) return nullptr;
  auto* copy = static_cast<LayerState*>(mem_alloc(ops->state_size, 0));
  if (!copy) return nullptr;
  std::memcpy(copy, state, ops->state_size);
  // These pixels stay with the source; kept here, they would be freed twice.
  copy->own_bitmap = copy->own_mask = copy->own_alpha = nullptr;
  copy->copy_bitmap = copy->copy_mask = copy->copy_alpha = nullptr;
  copy->filtered_bitmap = copy->filtered_mask = copy->filtered_alpha = nullptr;
  copy->border_bitmap = copy->border_mask = copy->border_alpha = nullptr;
  copy->shadow_alpha = nullptr;
  copy->prepared_bitmap = copy->prepared_mask = copy->prepared_alpha = nullptr;
  copy->clip_region = nullptr;
  copy->filter_failed = 0;
  if (ops->copy_tail && !ops->copy_tail(state, copy)) {
    // A failed copy_tail leaves nothing owned by the tail and the head is already cleared, so
    // freeing the record is enough.
    mem_free(copy);
    return nullptr;
  }
  return copy;
}

void layer_state_release_pixels(LayerState* s)
{
  bitmap_free(s->own_bitmap);
  bitmap_free(s->copy_bitmap);
  bitmap_free(s->filtered_bitmap);
  bitmap_free(s->border_bitmap);
  bitmap_free(s->prepared_bitmap);
  // Cleared because the state may live on after its pixels are gone.
  s->own_bitmap = s->copy_bitmap = s->filtered_bitmap = s->border_bitmap = s->prepared_bitmap = nullptr;
  for (BitmapHandle** p : {&s->own_mask, &s->own_alpha, &s->copy_mask, &s->copy_alpha, &s->filtered_mask,
                           &s->filtered_alpha, &s->border_mask, &s->border_alpha, &s->shadow_alpha,
                           &s->prepared_mask, &s->prepared_alpha})
    free_plane(p);
  // A region in force is the picture's (or an orphan the purge frees); only
  // a transformed copy belongs to the state.
  if (s->clip_region && s->clip_region->is_private) clip_region_free(nullptr, s->clip_region);
  // The pointer is dropped even when the region is shared and was not freed.
  s->clip_region = nullptr;
}

// The kind must be the one the state was made for, as it picks the tail's release. Whether another
// field of the layer still points to this record is for the caller to check.
void layer_item_free(int kind, LayerState* state)
{
  if (!state) return;
  layer_state_release_pixels(state);
  const LayerKindOps* ops = layer_kind_ops(kind);
  if (ops && ops->free_tail) ops->free_tail(state);
  mem_free(state);
}
