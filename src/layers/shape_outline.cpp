/*
 * Computes shape outlines as point lists and turns, measures and enlarges them. Curves are sampled
 * from the two tables in 16.16 fixed point and floored to pixels; a rounded box is four such
 * quarter curves strung together. A turned curve is first turned about its own centre and then
 * shifted as a whole, so that the result is a turn about the anchor or pivot. Plain boxes and
 * polygons leave shape_outline_points unturned and need points_transform_bounds afterwards. Range
 * failures travel up as a negative count or as ERR_BITMAP, and the buffers then hold partial
 * results.
 */
#include "layers/shape_outline.h"

#include <algorithm>
#include <cmath>

#include "core/args/number_convert.h"
#include "core/events/draw_attrs.h"
#include "core/objects/object_registry.h"

namespace {

std::array<double, 361> build_table(bool sine)
{
  std::array<double, 361> table{};
  for (int i = 0; i <= 360; i++) {
    // Entry 30 is taken at 330°, where the sine comes out a rounding error away from -0.5 and is
    // snapped to it below.
    const double angle = (360 - i) * (M_PI / 180);
    double v = sine ? std::sin(angle) : std::cos(angle);
    // Quarter turns and the halves (30°, 60°, ...) must be exact: the
    // extremes of circles and of rounded corners depend on it.
    for (double exact : {0.0, 0.5, -0.5, 1.0, -1.0})
      if (std::fabs(v - exact) < 1e-12) v = exact;
    table[i] = v;
  }
  return table;
}

const double kIdentity[4] = {1, 0, 0, 1};

// The comparison is exact, so a matrix that misses the identity by a rounding error takes the
// turning path.
bool is_identity(const double m[4]) { return m[0] == 1 && m[1] == 0 && m[2] == 0 && m[3] == 1; }
const double* matrix_of(const TransformRecord* t) { return t ? t->matrix : kIdentity; }

// 32 bits and exact: the range in which a double converts without loss.
bool fits_i32(double v) { return v >= -2147483648.0 && v <= 2147483647.0; }
bool fits_i32(int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }

// A 16.16 coordinate rounded to a whole 16.16 value and shifted down to
// pixels (flooring); 64 bits inside, so a radius of 20000 does not wrap.
bool fixed_to_pixel(double v, int32_t* out)
{
  const double r = std::round(v);
  // Written as a negated "less than" so that NaN fails too. Below 9.0e15 a double still holds each
  // whole number exactly. The shift floors: -32768, half a pixel left of 0, becomes pixel -1,
  // while 1.5 pixels become 1.
  if (!(std::fabs(r) < 9.0e15)) return false;
  const int64_t pixel = static_cast<int64_t>(number_to_u64(r)) >> 16;
  if (!fits_i32(pixel)) return false;
  *out = static_cast<int32_t>(pixel);
  return true;
}

// trunc(M·(dx, dy)) in pixels.
bool turn_vector(const double m[4], int64_t dx, int64_t dy, int64_t* ox, int64_t* oy)
{
  int32_t x = 0, y = 0;
  const double fx = static_cast<double>(dx), fy = static_cast<double>(dy);
  // The matrix is applied with m[0] and m[2] for x, m[1] and m[3] for y. With (0, 1, -1, 0) the
  // vector (10, 0) becomes (0, 10), a quarter turn clockwise on the screen.
  if (!shape_trunc(fx * m[0] + fy * m[2], &x) || !shape_trunc(fx * m[1] + fy * m[3], &y)) return false;
  *ox = x;
  *oy = y;
  return true;
}

// The move that makes an outline turned about home turn about pivot:
// (P + M·(c - P)) - (H + M·(c - H)), products truncated.
bool pivot_move(const double m[4], PixelPoint c, PixelPoint pivot, PixelPoint home, int64_t* mx, int64_t* my)
{
  int64_t px, py, hx, hy;
  // For c = home = (10, 5), pivot (0, 0) and the matrix (0, 1, -1, 0), the pivot's image of c is
  // (-5, 10) and home's is (10, 5), so the move is (-15, 5). A pivot equal to home gives no move.
  if (!turn_vector(m, int64_t(c.x) - pivot.x, int64_t(c.y) - pivot.y, &px, &py) ||
      !turn_vector(m, int64_t(c.x) - home.x, int64_t(c.y) - home.y, &hx, &hy))
    return false;
  *mx = (pivot.x + px) - (home.x + hx);
  *my = (pivot.y + py) - (home.y + hy);
  return true;
}

bool move_points(ShapePoint* p, int n, int64_t mx, int64_t my)
{
  for (int i = 0; i < n; i++) {
    p[i].x += static_cast<double>(mx);
    p[i].y += static_cast<double>(my);
    // Failing here leaves the earlier points moved; the callers drop the whole list in that case.
    if (!fits_i32(p[i].x) || !fits_i32(p[i].y)) return false;
  }
  return true;
}

bool trunc_product(double size, double fraction, int32_t* out) { return shape_trunc(size * fraction, out); }

bool same_point(const ShapePoint& a, const ShapePoint& b) { return a.x == b.x && a.y == b.y; }

// Brings start <= end into 0..360 as the repeated "grow by 360 while start
// is negative, then shrink by 360 while end is past 360" does, in one step.
void normalise_angles(int64_t* start, int64_t* end)
{
  // Shrinking end can take start below 0 again: -450..-90 grows to 270..630 and then becomes
  // -90..270. shape_angle_index folds such a negative start back into the table.
  if (*start > *end) std::swap(*start, *end);
  if (*start < 0) {
    const int64_t turns = (-*start + 359) / 360;
    *start += 360 * turns;
    *end += 360 * turns;
  }
  if (*end > 360) {
    const int64_t turns = (*end - 360 + 359) / 360;
    *start -= 360 * turns;
    *end -= 360 * turns;
  }
  if (*end - *start > 360) *start = 0, *end = 360;
}

}  // namespace

const std::array<double, 361> sin_table = build_table(true);
const std::array<double, 361> cos_table = build_table(false);

int shape_angle_index(int64_t angle)
{
  if (angle == 360) return 360;
  // The remainder keeps the sign of its operand, hence the added turn: -90 gives -90 + 360 = 270.
  return static_cast<int>((angle % 360 + 360) % 360);
}

bool shape_round(double value, int32_t* out)
{
  const double r = std::round(value);  // halves away from zero
  // NaN is refused here as well, since both comparisons in fits_i32 are false for it.
  if (!fits_i32(r)) return false;
  *out = number_to_i32(r);
  return true;
}

bool shape_trunc(double value, int32_t* out)
{
  const double r = std::trunc(value);
  if (!fits_i32(r)) return false;
  *out = number_to_i32(r);
  return true;
}

bool shape_is_turned(const TransformRecord* transform) { return transform && !is_identity(transform->matrix); }

bool shape_has_corners(const ShapeRecord* s)
{
  return s->corners[0] || s->corners[1] || s->corners[2] || s->corners[3];
}

int ellipse_step(int64_t radius)
{
  // Each step divides 90, so a full turn hits the four extremes exactly. Before duplicates are
  // dropped it takes 5 points at radius 2, 13 at 5, 21 at 12 and 73 from 15 up.
  if (radius < 3) return 90;
  if (radius < 10) return 30;
  if (radius < 15) return 18;
  return 5;
}

int ellipse_points(double cx, double cy, double rx, double ry, const double matrix[4], double anchor_x,
                   double anchor_y, int64_t start, int64_t end, ShapePoint* out, int step, int pie, int with_bounds,
                   const PixelPoint* pivot)
{
  const double* m = matrix ? matrix : kIdentity;
  // A step of 0 or less would keep the loops below from advancing.
  step = std::clamp(step, 1, 360);
  normalise_angles(&start, &end);
  // The matrix acts on the offset from the centre and not on the centre itself, so at this stage
  // the ellipse turns in place.
  auto point_at = [&](int64_t angle, ShapePoint* p) {
    const int i = shape_angle_index(angle);
    int32_t x, y;
    if (!fixed_to_pixel(cx + rx * cos_table[i] * m[0] + ry * sin_table[i] * m[2], &x) ||
        !fixed_to_pixel(cy + rx * cos_table[i] * m[1] + ry * sin_table[i] * m[3], &y))
      return false;
    *p = ShapePoint{double(x), double(y)};
    return true;
  };

  int n = 0;
  if (with_bounds) {
    ShapePoint lo{}, hi{};
    // The box is sampled over the full turn whatever start and end are, and its first sample seeds
    // both corners. The two points sit at the front of out, so the final move shifts them along
    // with the outline.
    for (int64_t a = 0; a <= 360; a += step) {
      ShapePoint p;
      if (!point_at(a, &p)) return SHAPE_OUT_OF_RANGE;
      lo = a ? ShapePoint{std::min(lo.x, p.x), std::min(lo.y, p.y)} : p;
      hi = a ? ShapePoint{std::max(hi.x, p.x), std::max(hi.y, p.y)} : p;
    }
    out[n++] = lo;
    out[n++] = hi;
  }
  // Duplicates are looked for from here on; otherwise a first outline point equal to the box's
  // maximum would be dropped.
  const int first = n;
  // Running to end + step and clamping includes the end once: 0..100 by 30 gives 0, 30, 60, 90,
  // 100, and 0..90 gives 0, 30, 60, 90. An empty span still gives one point.
  for (int64_t a = start; a < end + step; a += step) {
    ShapePoint p;
    if (!point_at(std::min(a, end), &p)) return SHAPE_OUT_OF_RANGE;
    if (n == first || !same_point(p, out[n - 1])) out[n++] = p;
  }
  PixelPoint centre;
  if (!fixed_to_pixel(cx, &centre.x) || !fixed_to_pixel(cy, &centre.y)) return SHAPE_OUT_OF_RANGE;
  if (pie && end - start < 360) out[n++] = ShapePoint{double(centre.x), double(centre.y)};
  // An arc that shrank to a single point is doubled, so callers get at least two entries.
  while (n < 2) {
    out[n] = out[n - 1];
    n++;
  }

  if (!is_identity(m)) {
    int32_t radius_x, radius_y;
    if (!fixed_to_pixel(rx, &radius_x) || !fixed_to_pixel(ry, &radius_y)) return SHAPE_OUT_OF_RANGE;
    // A radius of 10 makes a box of 21 whose centre is trunc(10.5) = 10. Without a pivot, home is
    // this box centre, which is the ellipse's own centre when the box starts at 0.
    const double box_w = 2.0 * radius_x + 1, box_h = 2.0 * radius_y + 1;
    PixelPoint home, turn_at;
    if (!trunc_product(box_w, 0.5, &home.x) || !trunc_product(box_h, 0.5, &home.y)) return SHAPE_OUT_OF_RANGE;
    if (pivot) {
      // A pivot lies in the outline's own frame, where the ellipse already
      // turned about its centre.
      turn_at = *pivot;
      home = centre;
    } else if (!trunc_product(box_w, anchor_x, &turn_at.x) || !trunc_product(box_h, anchor_y, &turn_at.y)) {
      return SHAPE_OUT_OF_RANGE;
    }
    int64_t mx, my;
    if (!pivot_move(m, centre, turn_at, home, &mx, &my) || !move_points(out, n, mx, my)) return SHAPE_OUT_OF_RANGE;
  }
  return n;
}

int ellipse_points_int(ShapePoint* out, int32_t cx, int32_t cy, int32_t rx, int32_t ry, int64_t start, int64_t end,
                       const TransformRecord* transform, int pie, int with_bounds, const PixelPoint* pivot)
{
  const double ax = transform ? transform->anchorx : 0, ay = transform ? transform->anchory : 0;
  // The factor is a double, so the products cannot overflow as 32-bit integers would.
  return ellipse_points(cx * 65536.0, cy * 65536.0, rx * 65536.0, ry * 65536.0, matrix_of(transform), ax, ay, start,
                        end, out, ellipse_step(std::max(rx, ry)), pie, with_bounds, pivot);
}

int rounded_box_points(ShapePoint* out, int32_t width, int32_t height, const int32_t corners[4],
                       const double matrix[4], double anchor_x, double anchor_y, const PixelPoint* pivot)
{
  const double* m = matrix ? matrix : kIdentity;
  const bool turned = !is_identity(m);
  const int64_t half = std::min(width, height) / 2;
  const int64_t w1 = int64_t(width) - 1, h1 = int64_t(height) - 1;
  PixelPoint centre_of_box;
  if (!trunc_product(width, 0.5, &centre_of_box.x) || !trunc_product(height, 0.5, &centre_of_box.y))
    return SHAPE_OUT_OF_RANGE;
  struct Corner {
    int64_t start, end;
  };
  // The quarters follow each other counter-clockwise on the screen, each ending where a straight
  // side begins. The sides therefore need no points of their own.
  static const Corner kCorners[4] = {{90, 180}, {180, 270}, {270, 360}, {0, 90}};
  int n = 0;
  for (int k = 0; k < 4; k++) {
    const double percent = std::clamp(corners[k], 1, 100);
    int32_t r;
    // For a 100 x 40 box and a corner of 50, half is 20 and r is 10, with the corner centres at
    // (10, 10), (10, 29), (89, 29) and (89, 10).
    if (!shape_trunc(percent / 100 * static_cast<double>(half), &r)) return SHAPE_OUT_OF_RANGE;
    const int64_t cx = k < 2 ? r : w1 - r;
    const int64_t cy = (k == 0 || k == 3) ? r : h1 - r;
    int64_t tx = cx, ty = cy;
    // The corner's centre is turned about the box's centre here and its curve by the same matrix
    // below, which together turn the box about its centre.
    if (turned) {
      if (!turn_vector(m, cx - centre_of_box.x, cy - centre_of_box.y, &tx, &ty)) return SHAPE_OUT_OF_RANGE;
      tx += centre_of_box.x;
      ty += centre_of_box.y;
    }
    // A small percentage can truncate to nothing, as 1 percent of a half of 50 does; the corner is
    // then a single sharp point.
    if (r == 0) {
      out[n++] = ShapePoint{double(tx), double(ty)};
      continue;
    }
    // Anchors of 0.5 make the pivot equal to home inside ellipse_points, so that call adds no
    // move. The shift to the real anchor comes once, after all four corners.
    const int c = ellipse_points(tx * 65536.0, ty * 65536.0, r * 65536.0, r * 65536.0, m, 0.5, 0.5,
                                 kCorners[k].start, kCorners[k].end, out + n, ellipse_step(r), 0, 0);
    if (c < 0) return c;
    n += c;
  }
  if (!same_point(out[n - 1], out[0])) {
    out[n] = out[0];
    n++;
  }
  if (turned) {
    PixelPoint turn_at;
    if (pivot) turn_at = *pivot;
    else if (!trunc_product(width, anchor_x, &turn_at.x) || !trunc_product(height, anchor_y, &turn_at.y))
      return SHAPE_OUT_OF_RANGE;
    int64_t mx, my;
    if (!pivot_move(m, centre_of_box, turn_at, centre_of_box, &mx, &my) || !move_points(out, n, mx, my))
      return SHAPE_OUT_OF_RANGE;
  }
  return n;
}

namespace {

// Appends the point at index first when the last point differs from it.
int close_outline(ShapePoint* out, int n, int first)
{
  // For an arc, first is 2, which keeps the bounding-box points at the front out of the closing.
  if (n > first && !same_point(out[n - 1], out[first])) out[n++] = out[first];
  return n;
}

}  // namespace

int shape_outline_points(const ShapeRecord* shape, int32_t width, int32_t height, ShapePoint* out,
                         const PixelPoint* pivot)
{
  const TransformRecord* t = shape->transform;
  const double ax = t ? t->anchorx : 0, ay = t ? t->anchory : 0;
  switch (shape->kind) {
    case OBJ_BOX: {
      if (shape_has_corners(shape))
        return rounded_box_points(out, width, height, shape->corners, matrix_of(t), ax, ay, pivot);
      const double r = double(width) - 1, b = double(height) - 1;
      const ShapePoint box[5] = {{0, 0}, {r, 0}, {r, b}, {0, b}, {0, 0}};
      std::copy(box, box + 5, out);
      return 5;
    }
    case OBJ_CIRCLE:
    case OBJ_ELLIPSE: {
      // The halves serve as both centre and radius, so width 21 runs from 0 to 20. The pie flag
      // has no effect on a full turn.
      const int n = ellipse_points_int(out, width / 2, height / 2, width / 2, height / 2, 0, 360, t, 1, 0, pivot);
      return n < 0 ? n : close_outline(out, n, 0);
    }
    case OBJ_POLYGON: {
      const int n = shape->vertex_count;
      if (n < 0 || n > SHAPE_MAX_VERTICES || (n && !shape->vertices)) return SHAPE_OUT_OF_RANGE;
      std::copy(shape->vertices, shape->vertices + n, out);
      return n;
    }
    case OBJ_ARC: {
      // Angles measured clockwise on the screen: the start (clockwise) or
      // the end grows past the other so that the arc runs the asked way.
      int64_t s = shape->angle_start, e = shape->angle_end;
      // Clockwise from 350 to 10 raises the end to 370, and the other way from 10 to 350 raises
      // the start to 370; both span 20. Equal angles stay an empty span.
      if (shape->clockwise) {
        if (e < s) e += 360 * (((s - e - 1) / 360) + 1);
      } else if (s < e) {
        s += 360 * (((e - s - 1) / 360) + 1);
      }
      // The angles are negated because the tables run counter-clockwise; ellipse_points then swaps
      // and normalises them.
      const int n = ellipse_points_int(out, width / 2, height / 2, width / 2, height / 2, -s, -e, t, 1, 1, pivot);
      return n < 0 ? n : close_outline(out, n, 2);
    }
    default:
      return 0;
  }
}

int shape_outline_int(const ShapeRecord* shape, int32_t width, int32_t height, PixelPoint* out, ShapePoint* work,
                      const PixelPoint* pivot)
{
  const int n = shape_outline_points(shape, width, height, work, pivot);
  // A negative count skips the loop and is returned as it is.
  for (int i = 0; i < n; i++)
    if (!shape_round(work[i].x, &out[i].x) || !shape_round(work[i].y, &out[i].y)) return SHAPE_OUT_OF_RANGE;
  return n;
}

ErrorCode points_transform_bounds(const TransformRecord* transform, double anchor_x, double anchor_y, int32_t width,
                                  int32_t height, PixelPoint* points, int count, int to_origin, int32_t* min_x,
                                  int32_t* min_y, int32_t* out_width, int32_t* out_height, const PixelPoint* pivot)
{
  const double* m = matrix_of(transform);
  PixelPoint a;
  if (pivot) a = *pivot;
  else if (!trunc_product(width, anchor_x, &a.x) || !trunc_product(height, anchor_y, &a.y))
    return ERR_BITMAP;
  // These start values make an empty list come out with size 0 x 0 at (0, 0).
  int64_t lo_x = 0, lo_y = 0, hi_x = -1, hi_y = -1;
  for (int i = 0; i < count; i++) {
    int64_t dx, dy;
    // Points are overwritten as the loop goes, so an error can leave the list partly turned.
    if (!turn_vector(m, int64_t(points[i].x) - a.x, int64_t(points[i].y) - a.y, &dx, &dy)) return ERR_BITMAP;
    const int64_t x = a.x + dx, y = a.y + dy;
    if (!fits_i32(x) || !fits_i32(y)) return ERR_BITMAP;
    points[i] = PixelPoint{int32_t(x), int32_t(y)};
    lo_x = i ? std::min(lo_x, x) : x;
    lo_y = i ? std::min(lo_y, y) : y;
    hi_x = i ? std::max(hi_x, x) : x;
    hi_y = i ? std::max(hi_y, y) : y;
  }
  // Two coordinates that fit 32 bits can still lie further apart than 32 bits hold. Once the size
  // fits, the move to the origin cannot overflow. The minimum handed back is the one before that
  // move.
  if (!fits_i32(hi_x - lo_x + 1) || !fits_i32(hi_y - lo_y + 1)) return ERR_BITMAP;
  if (to_origin)
    for (int i = 0; i < count; i++) points[i] = PixelPoint{int32_t(points[i].x - lo_x), int32_t(points[i].y - lo_y)};
  *min_x = int32_t(lo_x);
  *min_y = int32_t(lo_y);
  *out_width = int32_t(hi_x - lo_x + 1);
  *out_height = int32_t(hi_y - lo_y + 1);
  return ERR_NONE;
}

int polygon_orientation(const ShapePoint* p, int count)
{
  double sum = 0;
  for (int i = 0; i < count; i++) {
    const ShapePoint& a = p[i];
    const ShapePoint& b = p[(i + 1) % count];
    sum += a.x * b.y - a.y * b.x;
  }
  // With y growing downwards, (0, 0), (10, 0), (10, 10), (0, 10) sums to 200, so 1 means clockwise
  // on the screen. A list without area gives -1.
  return sum > 0 ? 1 : -1;
}

int polygon_drop_axis_runs(const ShapePoint* p, ShapePoint* out, int n)
{
  if (n < 3) {
    std::copy(p, p + std::max(n, 0), out);
    return std::max(n, 0);
  }
  // The run holding the last point may go on across the end: start where
  // it begins, so that the walk sees it whole.
  int start = n - 1;
  if (p[n - 2].x == p[n - 1].x) {
    while (start > 0 && p[start - 1].x == p[n - 1].x) start--;
  } else if (p[n - 2].y == p[n - 1].y) {
    while (start > 0 && p[start - 1].y == p[n - 1].y) start--;
  }
  int m = 0;
  for (int k = 0; k < n; k++) {
    // The output begins at the run's start rather than at p[0], so out must be a separate array.
    // Of (0, 0), (5, 0), (10, 0), (10, 10) the point (5, 0) goes. Points on a slanted line stay,
    // and a list lying wholly on one axis line ends up empty.
    const int i = (start + k) % n;
    const ShapePoint& prev = p[(i + n - 1) % n];
    const ShapePoint& next = p[(i + 1) % n];
    const bool inside_run =
        (prev.x == p[i].x && next.x == p[i].x) || (prev.y == p[i].y && next.y == p[i].y);
    if (!inside_run) out[m++] = p[i];
  }
  return m;
}

int polygon_offset(ShapePoint* p, double d, int n, ShapePoint* scratch)
{
  if (n <= 0) return 0;
  // The bounds are taken before p is thinned out, because the rectangle fallback needs the extent
  // of the full list.
  ShapePoint lo{std::round(p[0].x), std::round(p[0].y)}, hi = lo;
  for (int i = 1; i < n; i++) {
    lo = ShapePoint{std::min(lo.x, std::round(p[i].x)), std::min(lo.y, std::round(p[i].y))};
    hi = ShapePoint{std::max(hi.x, std::round(p[i].x)), std::max(hi.y, std::round(p[i].y))};
  }
  // This writes four points even for a list of one, so p needs room for them.
  auto rectangle = [&] {
    p[0] = ShapePoint{lo.x - d, lo.y - d};
    p[1] = ShapePoint{hi.x + d, lo.y - d};
    p[2] = ShapePoint{hi.x + d, hi.y + d};
    p[3] = ShapePoint{lo.x - d, hi.y + d};
    return 4;
  };

  const int o = polygon_orientation(p, n);
  while (n > 1 && same_point(p[n - 1], p[0])) n--;
  int m = 0;
  for (int i = 0; i < n; i++)
    if (m == 0 || !same_point(p[i], p[m - 1])) p[m++] = p[i];
  n = polygon_drop_axis_runs(p, scratch, m);
  std::copy(scratch, scratch + n, p);
  // Two points or one have no inside to grow (and no spread to divide by).
  if (n < 3) return rectangle();

  double spread2 = 0;
  for (int i = 0; i < n; i++)
    for (int j = i + 1; j < n; j++) {
      const double dx = p[i].x - p[j].x, dy = p[i].y - p[j].y;
      spread2 = std::max(spread2, dx * dx + dy * dy);
    }
  const double spread = std::sqrt(spread2);

  for (int i = 0; i < n; i++) {
    const ShapePoint& prev = p[(i + n - 1) % n];
    const ShapePoint& next = p[(i + 1) % n];
    double ux = p[i].x - prev.x, uy = p[i].y - prev.y;
    const double lu = std::sqrt(ux * ux + uy * uy);
    ux /= lu, uy /= lu;
    double wx = p[i].x - next.x, wy = p[i].y - next.y;
    const double lw = std::sqrt(wx * wx + wy * wy);
    wx /= lw, wy /= lw;
    // The sine of the angle between the two edges, whose sign tells which way the corner bends.
    // Nothing in p has moved yet, so the rectangle can still replace the whole polygon.
    const double t = wy * ux - wx * uy;
    if (std::fabs(t) < 0.001) return rectangle();
    const double uw = ux * wx + uy * wy;
    // At an outward corner u + w points out of the polygon; at an inward one it points in and the
    // sign reverses it.
    const double sign = o < 0 ? (t > 0 ? 1 : -1) : (t < 0 ? 1 : -1);
    double s = std::sqrt(1 - uw * uw) * d / spread;
    // Straight vertices have left already, so s is 0 for a distance of 0; k then becomes 0 and no
    // vertex moves.
    if (s == 0) s = 0.0001;
    // The spread cancels out, leaving k = d / sine of the corner. At (0, 0) of a clockwise square,
    // u is (0, -1) and w is (-1, 0), so k is d and the vertex moves by (-d, -d).
    const double k = d * d / spread * sign / s;
    double mx = k * (ux + wx), my = k * (uy + wy);
    // A sharp spike would move its tip far out (2000·d just above the
    // straight-vertex cut): the miter stops at 4·d.
    const double length = std::sqrt(mx * mx + my * my), cap = 4 * d;
    // The move is d / sin(half the corner angle), so the limit applies to corners sharper than
    // about 29°.
    if (length > cap) {
      const double f = cap / length;
      mx *= f, my *= f;
    }
    scratch[i] = ShapePoint{mx, my};
  }
  // The moves are applied after the loop because each one is worked out from neighbours that have
  // not moved.
  for (int i = 0; i < n; i++) p[i] = ShapePoint{p[i].x + scratch[i].x, p[i].y + scratch[i].y};
  return n;
}
