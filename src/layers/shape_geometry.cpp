/*
 * Works out where a shape, its border and its shadow lie, and how big a bitmap they need, before
 * anything is drawn. shape_geometry copies the style into the record, makes the outlines in a
 * scratch set, measures their boxes, joins them and writes sizes and offsets back to the record.
 * shape_pen_layout then widens that result for the pen, so it must run after shape_geometry and
 * once only. Sizes are summed in 64 bits and checked before they are narrowed. The scratch sets
 * come from a shared pool, and the outlines returned point into the set, so it may be given back
 * only when they are no longer needed.
 */
#include "layers/shape_geometry.h"

#include <algorithm>
#include <vector>

#include "base/mem.h"
#include "core/events/draw_attrs.h"
#include "core/objects/object_registry.h"
#include "core/runtime/run_records.h"
#include "layers/draw_style.h"
#include "layers/shape_outline.h"
#include "layers/shape_vector.h"
#include "pixel/formats/image_memory.h"
#include "stdlib/system/system_library.h"

namespace {

// ---- The scratch pool ---------------------------------------------------------------------

struct ScratchPool {
  // Sets not in use at the moment; one that is lent out is not listed here.
  std::vector<ShapeScratch*> free;
  ~ScratchPool() { release(); }
  void release()
  {
    for (ShapeScratch* s : free) mem_free(s);
    free.clear();
    free.shrink_to_fit();
  }
};
ScratchPool& pool()
{
  // Built on first use and released by its destructor at program exit.
  static ScratchPool p;
  return p;
}

// ---- Boxes in 64 bits -----------------------------------------------------------------------

struct Box {
  // Position and size in the shape's own frame, where the shape starts at 0,0 and a border lies at
  // negative coordinates.
  int64_t x, y, w, h;
};

bool fits_i32(int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }

// Needs at least one point, as p[0] is read at once. Both end pixels count: x values from 2 to 6
// give a width of 5.
Box bounds_of(const PixelPoint* p, int n)
{
  int64_t lo_x = p[0].x, lo_y = p[0].y, hi_x = p[0].x, hi_y = p[0].y;
  for (int i = 1; i < n; i++) {
    lo_x = std::min<int64_t>(lo_x, p[i].x), hi_x = std::max<int64_t>(hi_x, p[i].x);
    lo_y = std::min<int64_t>(lo_y, p[i].y), hi_y = std::max<int64_t>(hi_y, p[i].y);
  }
  return Box{lo_x, lo_y, hi_x - lo_x + 1, hi_y - lo_y + 1};
}

// Has no test for empty boxes, so both must have a real size.
Box union_of(const Box& a, const Box& b)
{
  const int64_t x = std::min(a.x, b.x), y = std::min(a.y, b.y);
  return Box{x, y, std::max(a.x + a.w, b.x + b.w) - x, std::max(a.y + a.h, b.y + b.h) - y};
}

// Stops at the first point that leaves 32 bits, with the earlier points already moved. The outline
// is then unusable, and the callers answer ERR_BITMAP.
bool move_points(PixelPoint* p, int n, int64_t dx, int64_t dy)
{
  for (int i = 0; i < n; i++) {
    const int64_t x = p[i].x + dx, y = p[i].y + dy;
    if (!fits_i32(x) || !fits_i32(y)) return false;
    p[i] = PixelPoint{int32_t(x), int32_t(y)};
  }
  return true;
}

// ---- Record helpers ---------------------------------------------------------------------------

bool is_curve(int kind) { return kind == OBJ_CIRCLE || kind == OBJ_ELLIPSE || kind == OBJ_ARC; }
// Says nothing about a turn; where that matters it is tested separately.
bool is_plain_box(const ShapeRecord* s) { return s->kind == OBJ_BOX && !shape_has_corners(s); }
// Curves and rounded boxes turn while they are made; these turn afterwards.
bool turns_afterwards(const ShapeRecord* s) { return s->kind == OBJ_POLYGON || is_plain_box(s); }

// What of the style the shape takes. Border and shadow belong to filled
// shapes only; their sizes keep the style's limits.
void take_style(ShapeRecord* sh)
{
  // Values of a border or shadow the shape does not have are set to 0, so later sums need no test
  // of their own. A border colour of 0x40FF0000 splits into transparency 0x40 and colour 0xFF0000.
  const FillStyle& st = *sh->style;
  const DrawStyleTail& d = st.tail.draw;
  const bool filled = st.fill_type != FILLNONE;
  sh->fill_type = st.fill_type;
  sh->has_border = filled && (st.form_flags & FORM_EDGE);
  sh->border_size = sh->has_border ? std::clamp(d.border_size, DRAW_EDGE_MIN, DRAW_EDGE_MAX) : 0;
  sh->border_transp = sh->has_border ? d.border_color >> 24 : 0;
  sh->border_rgb = sh->has_border ? d.border_color & 0xFFFFFF : 0;
  sh->has_shadow = filled && (st.form_flags & FORM_SHADOW);
  sh->shadow_size = sh->has_shadow ? std::clamp(d.shadow_size, DRAW_EDGE_MIN, DRAW_EDGE_MAX) : 0;
  sh->shadow_transp = sh->has_shadow ? d.shadow_color >> 24 : 0;
  sh->shadow_rgb = sh->has_shadow ? d.shadow_color & 0xFFFFFF : 0;
  // Anything outside 0..7 falls back to the default, so the margins are always worked out for a
  // known direction.
  sh->shadow_dir = sh->has_shadow && d.shadow_dir >= 0 && d.shadow_dir <= 7 ? d.shadow_dir : DRAW_SHADOW_DIR_DEFAULT;
  sh->antialias = (st.form_flags & FORM_ANTIALIAS) ? 1 : 0;
}

// The coverage size the vector engine gives the shape (border 0) or its
// border; at least 1 x 1.
void measure(const ShapeVectorEngine* engine, const ShapeRecord* sh, int32_t border, Box* box)
{
  // Fields not set here stay zero; of the answer only out_width and out_height are used.
  VecShapeRender r{};
  r.kind = sh->kind;
  r.radius_x = sh->radius_x, r.radius_y = sh->radius_y;
  r.angle_start = sh->angle_start, r.angle_end = sh->angle_end;
  r.width = sh->width, r.height = sh->height;
  r.clockwise = sh->clockwise;
  r.border_size = border;
  r.transform = sh->transform;
  r.corners = sh->corners;
  r.filled = sh->fill_type != FILLNONE;
  r.line_width = sh->style->tail.draw.line_width;
  engine->render_shape(&r);
  // Only the size is replaced; the box keeps its x and y.
  box->w = std::max(r.out_width, 1);
  box->h = std::max(r.out_height, 1);
}

// Turns points about the pivot; their bounds.
ErrorCode turn_points(const ShapeRecord* sh, const PixelPoint& pivot, PixelPoint* p, int n, Box* box)
{
  int32_t x, y, w, h;
  const ErrorCode code =
      points_transform_bounds(sh->transform, 0, 0, sh->width, sh->height, p, n, 0, &x, &y, &w, &h, &pivot);
  *box = Box{x, y, w, h};
  return code;
}

// The shape outline in the shape's frame; its box (its own size when
// untransformed, the turned outline's bounds when turned).
ErrorCode shape_outline_pass(ShapeRecord* sh, ShapeScratch* sc, const PixelPoint& pivot, bool turned, int* count,
                             Box* box)
{
  // Curves and rounded boxes come back from this call already turned, polygons and plain boxes
  // still upright.
  const int n = shape_outline_int(sh, sh->width, sh->height, sc->outline, sc->work, &pivot);
  if (n < 0) return ERR_BITMAP;
  // A polygon's border grows the outline before it is turned.
  std::copy(sc->outline, sc->outline + n, sc->outline_copy);
  *count = n;
  *box = Box{0, 0, sh->width, sh->height};
  // An outline without points keeps the shape's own size, since bounds_of cannot take an empty
  // list.
  if (!turned || n == 0) return ERR_NONE;
  if (turns_afterwards(sh)) return turn_points(sh, pivot, sc->outline, n, box);
  *box = bounds_of(sc->outline, n);
  return ERR_NONE;
}

// The border outline in the shape's frame and its box.
ErrorCode border_outline_pass(ShapeRecord* sh, ShapeScratch* sc, const PixelPoint& pivot, bool turned,
                              int shape_count, int* count, Box* box)
{
  const int32_t b = sh->border_size;
  int n = 0;
  // Growing starts from the copy because sc->outline may already be turned; the grown points are
  // turned once, further down.
  if (sh->kind == OBJ_POLYGON) {
    for (int i = 0; i < shape_count; i++)
      sc->grown[i] = ShapePoint{double(sc->outline_copy[i].x), double(sc->outline_copy[i].y)};
    n = polygon_offset(sc->grown, b, shape_count, sc->grow_scratch);
    for (int i = 0; i < n; i++)
      if (!shape_round(sc->grown[i].x, &sc->border[i].x) || !shape_round(sc->grown[i].y, &sc->border[i].y))
        return ERR_BITMAP;
  } else {
    // A shape 100 wide with a border of 5 gives a box 110 wide that starts at -5.
    const int64_t grown_w = int64_t(sh->width) + 2 * b, grown_h = int64_t(sh->height) + 2 * b;
    if (!fits_i32(grown_w) || !fits_i32(grown_h)) return ERR_BITMAP;
    *box = Box{-b, -b, grown_w, grown_h};
    if (sh->kind != OBJ_BOX && !is_curve(sh->kind)) {
      *count = 0;
      return ERR_NONE;
    }
    // Made at the grown size, whose frame lies b up and left of the
    // shape's: it turns about the shape's own anchor point.
    const PixelPoint grown_pivot{pivot.x + b, pivot.y + b};
    // With a border of 5 a pivot at 50 is 55 in the grown frame. Moving the points back by 5 puts
    // it at 50 again, so shape and border turn about the same spot.
    n = shape_outline_int(sh, int32_t(grown_w), int32_t(grown_h), sc->border, sc->work, &grown_pivot);
    if (n < 0 || !move_points(sc->border, n, -b, -b)) return ERR_BITMAP;
  }
  *count = n;
  if (n == 0) return ERR_NONE;
  if (turned && turns_afterwards(sh)) return turn_points(sh, pivot, sc->border, n, box);
  // A polygon needs its bounds even when upright, because its box has not been computed above as
  // the others' has.
  if (turned || sh->kind == OBJ_POLYGON) *box = bounds_of(sc->border, n);
  return ERR_NONE;
}

}  // namespace

// Gives a pooled set if there is one, else a new one, or null when memory is short. A pooled set
// still holds what its last user wrote.
ShapeScratch* shape_scratch_take()
{
  ScratchPool& p = pool();
  if (!p.free.empty()) {
    ShapeScratch* s = p.free.back();
    p.free.pop_back();
    return s;
  }
  // Room to give back a few nested renders' sets without growing later.
  if (p.free.capacity() < 8) p.free.reserve(8);
  return static_cast<ShapeScratch*>(mem_alloc(sizeof(ShapeScratch), 0));
}

// Null is accepted. Giving the same set back twice would lend it to two renders at once.
void shape_scratch_give_back(ShapeScratch* scratch)
{
  if (scratch) pool().free.push_back(scratch);
}

// Frees only the sets lying in the pool; a set still lent out stays valid and can be given back
// later.
void shape_scratch_free_all() { pool().release(); }

uint32_t shape_line_based(VmState* vm, const ShapeRecord* sh, ShapeLineRule rule)
{
  const FillStyle* st = sh->style;
  const bool antialias = st && (st->form_flags & FORM_ANTIALIAS);
  // Smooth coverage needs the vector engine; without one every shape draws
  // as LegacyControl("linebasedshapes", 1) has it.
  auto modern = [&] {
    return shape_vector_engine() && legacy_line_based_shapes() == 0 && runtime_require_version(vm, 6, 0);
  };
  switch (sh->kind) {
    case OBJ_CIRCLE:
    case OBJ_ELLIPSE:
    // Curves avoid lines only when smoothing is asked for and the engine can do it.
    case OBJ_ARC:
      return !(antialias && modern());
    case OBJ_BOX: {
      const bool corners = shape_has_corners(sh);
      if (corners && antialias && modern()) return 0;
      // Rounded boxes that reach this point could not be drawn smoothly. Borders and turned boxes
      // need an outline as well, which rectangle fills cannot give.
      if (rule == SHAPE_RULE_BORDER || corners || shape_is_turned(sh->transform)) return 1;
      if (st && st->fill_type == FILLNONE && st->tail.draw.line_width > 1) return 1;
      // An upright plain box is left here: without antialias the answer is 0 and it is drawn by
      // rectangle fills.
      return antialias;
    }
    default:
      return 1;
  }
}

ErrorCode shape_geometry(ShapeRecord* sh, ShapeScratch* sc, ShapeGeometry* out)
{
  *out = ShapeGeometry{sc->outline, 0, 0, 0, sc->border, 0};
  if (!sh->style || sh->width < 1 || sh->height < 1) return ERR_WRONGUSAGE;
  // The count is checked before any outline is made; a polygon of no vertices is let through and
  // needs no vertex pointer.
  if (sh->kind == OBJ_POLYGON &&
      (sh->vertex_count < 0 || sh->vertex_count > SHAPE_MAX_VERTICES || (sh->vertex_count && !sh->vertices)))
    return ERR_WRONGUSAGE;
  // Has to come before the border and shadow steps, which read the sizes it sets.
  take_style(sh);

  const TransformRecord* t = sh->transform;
  const bool turned = shape_is_turned(t);
  // The anchor as a pixel of the shape: a width of 200 with anchorx 0.5 gives 100. Without a
  // transform it stays at 0,0.
  PixelPoint pivot{0, 0};
  if (t && (!shape_trunc(sh->width * t->anchorx, &pivot.x) || !shape_trunc(sh->height * t->anchory, &pivot.y)))
    return ERR_BITMAP;

  int n = 0, bn = 0;
  Box shape_box{0, 0, sh->width, sh->height}, border_box;
  ErrorCode code;
  // A plain box drawn by rectangle fills has no use for outlines: its
  // boxes are those of its size.
  const bool fills_only = !sh->line_based && is_plain_box(sh) && !turned;
  if (!fills_only && (code = shape_outline_pass(sh, sc, pivot, turned, &n, &shape_box)) != ERR_NONE) return code;
  // Kept apart because the engine may replace shape_box below, while the caller is given the
  // outline's own size.
  const Box outline_box = shape_box;
  border_box = shape_box;
  if (sh->has_border && fills_only) {
    const int64_t b = sh->border_size;
    border_box = Box{-b, -b, sh->width + 2 * b, sh->height + 2 * b};
    if (!fits_i32(border_box.w) || !fits_i32(border_box.h)) return ERR_BITMAP;
  } else if (sh->has_border &&
             (code = border_outline_pass(sh, sc, pivot, turned, n, &bn, &border_box)) != ERR_NONE) {
    return code;
  }

  const ShapeVectorEngine* engine = shape_vector_engine();
  // Only smooth curves and rounded boxes are drawn by the engine, so only they take its size; it
  // can differ from the outline's.
  if (!sh->line_based && !is_plain_box(sh) && engine && (sh->kind == OBJ_BOX || is_curve(sh->kind))) {
    measure(engine, sh, 0, &shape_box);
    if (sh->has_border) {
      Box measured = border_box;
      measure(engine, sh, sh->border_size, &measured);
      // The larger of the two sizes is kept so that neither outline nor coverage is cut off.
      border_box.w = std::max(border_box.w, measured.w);
      border_box.h = std::max(border_box.h, measured.h);
    }
  }

  // The bitmap holds the shape's and the border's boxes (the border's
  // surrounds the shape's but for rounding), grown by the shadow.
  const Box u = union_of(shape_box, border_box);
  const ShadowMargins sm = shadow_margins(sh->shadow_size, sh->shadow_dir);
  // A joined box 110 wide with shadow margins 0 and 5 gives 115.
  const int64_t total_w = u.w + sm.left + sm.right, total_h = u.h + sm.top + sm.bottom;
  if (!fits_i32(total_w) || !fits_i32(total_h) || !image_argb_fits(total_w, total_h)) return ERR_BITMAP;
  const int64_t draw_x = int64_t(sh->x) + u.x - sm.left, draw_y = int64_t(sh->y) + u.y - sm.top;
  if (!fits_i32(draw_x) || !fits_i32(draw_y)) return ERR_BITMAP;
  // The two outlines end in different frames: the shape's starts at its own box, the border's at
  // the joined box.
  if (!move_points(sc->outline, n, -shape_box.x, -shape_box.y) || !move_points(sc->border, bn, -u.x, -u.y))
    return ERR_BITMAP;

  // Written after the last check that can fail, so a failed call leaves the record's old positions
  // and sizes; only the style values have changed by then.
  sh->border_x = sh->draw_x = int32_t(draw_x);
  sh->border_y = sh->draw_y = int32_t(draw_y);
  // With a border of 5 and no left margin, u.x is -5 and the shape starts 5 pixels into the
  // bitmap.
  sh->shape_off_x = int32_t(sm.left + shape_box.x - u.x);
  sh->shape_off_y = int32_t(sm.top + shape_box.y - u.y);
  sh->outline_min_x = sh->has_border ? int32_t(shape_box.x) : 0;
  sh->outline_min_y = sh->has_border ? int32_t(shape_box.y) : 0;
  sh->shape_w = int32_t(shape_box.w);
  sh->shape_h = int32_t(shape_box.h);
  sh->border_w = sh->has_border ? int32_t(u.w) : 0;
  sh->border_h = sh->has_border ? int32_t(u.h) : 0;
  sh->total_w = int32_t(total_w);
  sh->total_h = int32_t(total_h);
  *out = ShapeGeometry{sc->outline, n, int32_t(outline_box.w), int32_t(outline_box.h), sc->border, bn};
  return ERR_NONE;
}

// Adds to what the record already holds, so a second call would widen the shape again.
ErrorCode shape_pen_layout(ShapeRecord* sh, ShapeGeometry* g)
{
  if (!sh->style) return ERR_WRONGUSAGE;
  const int64_t width = sh->style->tail.draw.line_width;
  const bool outline_only = sh->fill_type == FILLNONE;
  int64_t total_w = sh->total_w, total_h = sh->total_h, shape_w = sh->shape_w, shape_h = sh->shape_h;
  int64_t border_w = sh->border_w, border_h = sh->border_h, x = sh->draw_x, y = sh->draw_y;
  if (sh->line_based) {
    // Five more pixels with the origin moved by two leave 2 free before the shape and 3 after it.
    if (sh->antialias) total_w += 5, total_h += 5, x -= 2, y -= 2;
    // A pen of 4 enlarges the sizes by 4 and moves the points by 2, so the half of the line
    // outside the outline still falls inside the bitmap.
    if (outline_only && width >= 2) {
      total_w += width, total_h += width, shape_w += width, shape_h += width;
      if (sh->has_border) border_w += width, border_h += width;
      if (!move_points(g->outline, g->outline_count, width / 2, width / 2) ||
          !move_points(g->border, g->border_count, width / 2, width / 2))
        return ERR_BITMAP;
    }
  }
  // Makes up for the wider bitmap so that the outline stays in place on screen. Halves are cut: a
  // pen of 5 moves it by 2.
  if (outline_only && width > 1) x -= width / 2, y -= width / 2;
  // The record is written only once all values fit, though the outline points may have been moved
  // by then.
  for (int64_t v : {total_w, total_h, shape_w, shape_h, border_w, border_h, x, y})
    if (!fits_i32(v)) return ERR_BITMAP;
  if (!image_argb_fits(total_w, total_h)) return ERR_BITMAP;
  sh->total_w = int32_t(total_w), sh->total_h = int32_t(total_h);
  sh->shape_w = int32_t(shape_w), sh->shape_h = int32_t(shape_h);
  sh->border_w = int32_t(border_w), sh->border_h = int32_t(border_h);
  sh->draw_x = int32_t(x), sh->draw_y = int32_t(y);
  return ERR_NONE;
}
