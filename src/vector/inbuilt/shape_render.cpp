// The draw library's smooth shapes: rounded boxes, and ellipses, circles
// and arcs as pies, built as outlines, placed at the origin and measured
// or rendered as coverage.
#include <algorithm>
#include <cmath>
#include <utility>

#include "core/events/draw_attrs.h"
#include "layers/shape_vector.h"
#include "core/objects/object_registry.h"
#include "vector/inbuilt/ft_fixed.h"
#include "vector/inbuilt/inbuilt_engine.h"
#include "vector/inbuilt/outline_builder.h"
#include "vector/inbuilt/subpath_stroker.h"

namespace {

struct ShapeGeometryIn {
  int64_t rx, ry, w, h;  // grown
  int32_t start, end, clockwise;
};

const double* matrix_of(const VecShapeRender& r) { return r.transform ? r.transform->matrix : nullptr; }

// The shape's outline: filled, or stroked with round caps and joins, the
// matrix applied before the stroke.
bool shape_outline(const VecShapeRender& r, const ShapeGeometryIn& g, VecOutline* out)
{
  ScopedStroker s;
  if (!s.stroker) return false;
  SubPathStroker sub(s.stroker);
  const double* m = matrix_of(r);
  const double scale = vec_matrix_scale(m);
  double px = 0, py = 0;
  bool ok = true;
  if (r.kind == OBJ_BOX) {
    static const int32_t kSquare[4] = {0, 0, 0, 0};
    ok = vec_trace_box(sub, 0, 0, double(g.w), double(g.h), r.corners ? r.corners : kSquare, scale, &px, &py);
  } else {
    const double xc = double(g.rx), yc = double(g.ry), ra = xc, rb = double(g.ry);
    const double a0 = g.start * VEC_RADIANS_PER_DEGREE, a1 = g.end * VEC_RADIANS_PER_DEGREE;
    const bool full = g.start == 0 && g.end == 360;
    const double sx = xc + ra * std::cos(a0), sy = yc + rb * std::sin(a0);
    if (full) {
      sub.begin_open_subpath(point_26_6(sx, sy));
    } else {
      sub.begin_open_subpath(point_26_6(xc, yc));
      sub.line_to(point_26_6(sx, sy));
    }
    vec_trace_arc(sub, xc, yc, ra, rb, a0, vec_arc_span(a0, a1, g.clockwise != 0), scale, &px, &py);
    if (!full) sub.line_to(point_26_6(xc, yc));
    ok = sub.end_subpath_as(false) == 0;
  }
  if (!ok || !vec_export_left_border(s.stroker, {{0, false}}, false, out)) return false;
  outline_apply_matrix(&out->outline, m);
  if (r.filled) return true;
  return vec_stroke_outline(out, int64_t(r.line_width) * 32, FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND,
                            0x10000);
}

}  // namespace

void vec_render_shape(VecShapeRender* r)
{
  ShapeGeometryIn g{};
  const int64_t grow = r->border_size;
  g.rx = int64_t(r->radius_x) + grow, g.ry = int64_t(r->radius_y) + grow;
  g.w = int64_t(r->width) + 2 * grow, g.h = int64_t(r->height) + 2 * grow;
  g.start = r->angle_start, g.end = r->angle_end, g.clockwise = r->clockwise;
  // An arc running against its direction is the same points the other way.
  if (r->kind == OBJ_ARC && (g.clockwise ? g.end < g.start : g.end > g.start)) {
    std::swap(g.start, g.end);
    g.clockwise = !g.clockwise;
  }
  VecOutline o;
  if (!shape_outline(*r, g, &o)) return;
  // A partial arc keeps its place within its whole ellipse's box.
  const bool partial = r->kind == OBJ_ARC && !(g.start == 0 && g.end == 360);
  FT_BBox corner = o.bbox();
  if (partial) {
    VecOutline whole;
    ShapeGeometryIn full = g;
    full.start = 0, full.end = 360, full.clockwise = 1;
    if (!shape_outline(*r, full, &whole)) return;
    corner = whole.bbox();
  }
  o.translate(-corner.xMin, -corner.yMin);
  if (!r->target) {
    // Measured from the origin: a partial arc's buffer reaches from its
    // ellipse's corner.
    const FT_BBox b = o.bbox();
    r->out_width = int32_t(((b.xMax + 63) >> 6) - (std::min<FT_Pos>(b.xMin, 0) >> 6));
    r->out_height = int32_t(((b.yMax + 63) >> 6) - (std::min<FT_Pos>(b.yMin, 0) >> 6));
    return;
  }
  vec_rasterise(&o, r->target, r->target_row_bytes, r->out_width, r->out_height, true);
}

namespace {
const ShapeVectorEngine kShapes = {vec_render_shape};
}

void vec_inbuilt_install_shapes() { shape_vector_install(&kShapes); }
void vec_inbuilt_remove_shapes()
{
  if (shape_vector_engine() == &kShapes) shape_vector_install(nullptr);
}
