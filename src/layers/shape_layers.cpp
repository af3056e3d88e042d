/*
 * Draws shape and line layers again from the geometry, style copy and colour kept in their state,
 * and creates such layers. Installation swaps the render function in the rows of six kinds and
 * leaves their other operations alone. A render request goes either into the state the current
 * pass made, at that state's position, or to a new layer that takes over the old one's style and
 * name. Creation gathers the state, the vertex copy and the planes first, then hands them to
 * add_layer in one call.
 */
#include "layers/shape_layers.h"

#include <algorithm>
#include <cstring>

#include "base/mem.h"
#include "core/args/number_convert.h"
#include "core/events/draw_attrs.h"
#include "display/display_list.h"
#include "display/display_record.h"
#include "display/output_state.h"
#include "layers/layer_list.h"
#include "layers/layer_transform.h"
#include "layers/line_render.h"
#include "layers/shape_raster.h"

namespace {

const ShapeLayerState* shape_state(const LayerState* st) { return reinterpret_cast<const ShapeLayerState*>(st); }

// What a replace passes on of the request to add_layer.
constexpr int kPassedOptions = LAYER_HIDDEN | LAYER_KEEP_PLACEMENT | LAYER_KEEP_FILTERS;

// The attributes a layer made again in its place starts from: its style
// and its whole name.
ObjectAttributes replacing_attrs(const pmLayer* l)
{
  ObjectAttributes a = layer_style_attrs(l);
  if (l->name) std::strncpy(a.name, l->name, sizeof a.name - 1);
  return a;
}

// A line's end points in the display pass: moved so that the corner of
// their box lands where the display's scale puts it (the matrix, scaled
// already, then scales the line about that corner).
void scale_line_corner(const ShapeLayerGeometry& g, int* dx, int* dy)
{
  *dx = *dy = 0;
  const DisplayRecord* d = display_current();
  if (!d) return;
  const int x = std::min(g.x1, g.x2), y = std::min(g.y1, g.y2);
  // Of the scaled 1 x 1 rectangle only the position is read. The differences below are formed in
  // 64 bits and clamped, because two distant 32-bit values would wrap.
  const LayerRect r = rect_scale(x, y, 1, 1, d->ev.scale_x, d->ev.scale_y);
  *dx = clamp_i32(int64_t{r.x} - x);
  *dy = clamp_i32(int64_t{r.y} - y);
}

}  // namespace

void shape_layers_install()
{
  for (int kind : {OBJ_BOX, OBJ_CIRCLE, OBJ_ELLIPSE, OBJ_LINE, OBJ_POLYGON, OBJ_ARC}) {
    const LayerKindOps* known = layer_kind_ops(kind);
    // A kind that has no row yet is skipped, so the layer code must have registered its own rows
    // before this runs.
    if (!known) continue;
    LayerKindOps ops = *known;
    ops.render = shape_layer_render;
    layer_kind_register(kind, ops);
  }
}

ErrorCode shape_layer_render(VmState* s, pmLayer* l, const LayerRenderRequest& r)
{
  // The request's bitmap is released before the checks, so it is gone even when the answer is
  // ERR_WRONGUSAGE.
  bitmap_free(r.bitmap);
  const int kind = static_cast<int>(l->kind);
  if (!is_shape_layer_kind(kind) || !r.state) return ERR_WRONGUSAGE;
  const ShapeLayerState* st = shape_state(r.state);
  TransformRecord t;
  if (r.transform)
    t = *r.transform;
  else
    copy_default_transform(&t);

  uint32_t flags = 0;
  ObjectAttributes a;
  ObjectAttributes* attrs = nullptr;
  int x = st->head.x, y = st->head.y;
  const uint32_t position = static_cast<uint32_t>(r.position);
  if (r.flags & LAYER_RENDER_STATE) {
    // Into the state the pass made: at its placement (scaled in the display pass).
    flags = SHAPE_RERENDER;
    x = l->current->x, y = l->current->y;
  } else {
    flags = SHAPE_REPLACE | static_cast<uint32_t>(r.flags & kPassedOptions);
    a = replacing_attrs(l);
    attrs = &a;
  }
  const ShapeLayerGeometry& g = st->geometry;
  FillStyle* style = const_cast<FillStyle*>(&st->style);  // the builders only read it
  switch (kind) {
    case OBJ_BOX:
      return shape_build_box(s, position, r.state, style, x, y, st->head.width, st->head.height, st->colour,
                             g.corners, &t, attrs, flags);
    case OBJ_CIRCLE:
    case OBJ_ELLIPSE:
      return shape_build_ellipse(s, position, r.state, style, kind, x, y, g.radius_a, g.radius_b, st->colour, &t,
                                 attrs, flags);
    case OBJ_ARC:
      return shape_build_arc(s, position, r.state, style, x, y, g.radius_a, g.radius_b,
                             number_to_i32(g.start_angle), number_to_i32(g.end_angle), st->colour, g.clockwise, &t,
                             attrs, flags);
    case OBJ_POLYGON:
      return shape_build_polygon(s, position, r.state, style, x, y, st->head.width, st->head.height,
                                 reinterpret_cast<ShapePoint*>(st->vertices), st->vertex_count, st->colour, &t,
                                 attrs, flags);
    // A line. Both ends move by the same amount, which keeps the length for the matrix to scale:
    // ends at x 10 and 4 have their corner at 4, and if the display puts that at 8, dx is 4 and
    // the ends become 14 and 8.
    default: {
      int dx = 0, dy = 0;
      if (r.flags & LAYER_RENDER_DISPLAY) scale_line_corner(g, &dx, &dy);
      auto moved = [](int v, int by) { return clamp_i32(int64_t{v} + by); };
      return draw_line(s, position, r.state, style, x, y, moved(g.x1, dx), moved(g.y1, dy), moved(g.x2, dx),
                       moved(g.y2, dy), st->colour, g.thickness, &t, attrs, flags);
    }
  }
}

ErrorCode shape_add_layer(VmState* s, int kind, int x, int y, const TransformRecord* transform,
                          const ObjectAttributes* attributes, OwnedPlanes* pic, const ShapeLayerState& tail,
                          const ShapePoint* vertices, int vertex_count, int insert_position, int options,
                          pmLayer** out)
{
  if (out) *out = nullptr;
  auto* st = reinterpret_cast<ShapeLayerState*>(layer_state_new(kind));
  const bool has_vertices = vertices && vertex_count > 0;
  double* own = nullptr;
  if (st && has_vertices) {
    const size_t bytes = sizeof(ShapePoint) * static_cast<size_t>(vertex_count);
    if ((own = static_cast<double*>(mem_alloc(bytes, 0)))) std::memcpy(own, vertices, bytes);
  }
  // The vertex copy is tried only once the state exists, so on either failure there is no copy to
  // free, just the state and the planes.
  if (!st || (has_vertices && !own)) {
    mem_free(st);
    pic->release();
    return ERR_MEM;
  }
  *st = tail;
  // The assignment above also copied the tail's head and vertex pointer. The head starts afresh
  // with nothing but the placement, and the pointer is replaced by the layer's own array, so the
  // caller's vertices are not shared.
  st->head = LayerState{};
  st->head.x = tail.head.x, st->head.y = tail.head.y;
  st->head.width = tail.head.width, st->head.height = tail.head.height;
  st->vertices = own;
  st->vertex_count = own ? vertex_count : 0;
  BitmapHandle *b = pic->bitmap, *m = pic->mask, *a = pic->alpha;
  const int w = pic->width, h = pic->height;
  pic->bitmap = pic->mask = pic->alpha = nullptr;  // the layer's now, also when adding fails
  return add_layer(s, kind, ObjectRef{0, nullptr}, x, y, w, h, transform, attributes, b, m, a, &st->head,
                   insert_position, options, out);
}

pmLayer* shape_layer_at(uint32_t position)
{
  const BgPicRecord* p = current_bgpic();
  // Positions count from 1. One above INT32_MAX would turn negative in the cast, so it is refused
  // first.
  pmLayer* l = p && position > 0 && position <= INT32_MAX ? layer_by_index(p, static_cast<int>(position)) : nullptr;
  return l && is_shape_layer_kind(static_cast<int>(l->kind)) ? l : nullptr;
}

int shape_picture_origin(int draw_x, int size, int w, double anchor)
{
  // With draw_x 100, size 40, w 60 and anchor 0.5 this gives 100 - 20 + 30 = 110; the layer's
  // anchor later takes 30 off again, which leaves 80.
  return shift_by_anchor(shift_by_anchor(draw_x, size, anchor, -1), w, anchor, 1);
}
