/*
 * Turns the stack arguments of the box, circle, ellipse, arc, polygon and line commands into calls
 * of the shape builders and the line renderer. Each command reads position, size and colour, lets
 * read_options fill the transform and attributes, and then takes its remaining settings either
 * from the options table or from positional arguments. A trailing angle is applied after the
 * options, because it overwrites part of the transform they filled. Except for lines, a forced
 * path drawer gets the shape first, and the builder runs only when there is none.
 */
#include "layers/draw_commands.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "base/mem.h"
#include "core/args/command_args.h"
#include "core/args/number_convert.h"
#include "core/error/error.h"
#include "core/events/draw_attrs.h"
#include "core/vm/vm.h"
#include "layers/draw_library.h"
#include "layers/draw_style.h"
#include "layers/line_render.h"
#include "layers/shape_outline.h"
#include "layers/shape_raster.h"
#include "pixel/formats/image_memory.h"

namespace {

bool is_table(VmState* s, int index) { return vm_type(s, index) == VMAPI_TTABLE; }

// A size the option reader and the angle take as an int (the builders
// refuse what does not fit).
int size_arg(int64_t size) { return int(std::clamp<int64_t>(size, 0, INT32_MAX)); }

// The options (only a table that is the last argument is read) from the
// current defaults.
struct Options {
  TransformRecord transform;
  ObjectAttributes attributes;
};
// ATTR_INIT joins the caller's flags on every call, so a command need not fill its Options
// beforehand.
ErrorCode read_options(VmState* s, int index, int width, int height, int flags, Options* o)
{
  return read_object_attrs(s, index, width, height, 0, 0, 0, &o->transform, &o->attributes, ATTR_INIT | flags);
}

VecShapeRequest path_request(int kind, int x, int y, uint32_t colour)
{
  // Starts from a value-initialised request, so a command sets just the fields its own shape uses.
  VecShapeRequest r{};
  r.kind = kind, r.x = x, r.y = y, r.colour = colour;
  return r;
}

// A shape the vector library draws while ForcePathUse is set; true when it did.
bool forced_path(VmState* s, VecShapeRequest r, int options_index, ErrorCode* code)
{
  const VecShapeDrawer drawer = draw_forced_path_drawer();
  if (!drawer) return false;
  // Index 0 tells the drawer that there is no options table, as when the argument is a number or
  // left out.
  r.options_index = is_table(s, options_index) ? options_index : 0;
  *code = drawer(s, r);
  // True even when the drawer failed: its error is in code, which callers read only after true.
  return true;
}

// A position plus an offset that leaves 32 bits is off every picture.
bool shifted(int position, int offset, int* out)
{
  // Added in 64 bits, so that 2147483647 + 1 is seen as out of range instead of overflowing.
  const int64_t v = int64_t{position} + offset;
  if (v < INT32_MIN || v > INT32_MAX) return false;
  *out = int(v);
  return true;
}

// The vertices come from mem_alloc, so the smart pointer must hand them back to mem_free, not
// delete.
struct FreePoints {
  void operator()(ShapePoint* p) const { mem_free(p); }
};

}  // namespace

// Read as a double, which holds every 32-bit value exactly; a signed int would end at 2147483647.
uint32_t draw_colour_arg(VmState* s, int index) { return number_to_u32(arg_opt_number(s, index, 0)); }

void arc_angle_arg(VmState* s, int index, int width, int height, TransformRecord* t)
{
  // The angle counts only as the very last argument; a table in its place was already read as
  // options.
  if (vm_get_top(s) != index || is_table(s, index)) return;
  // The remainder keeps its sign: 450 gives 90 and -450 gives -90. Scale and size are reset before
  // the matrix is made, so it turns the shape at its own size.
  t->rotate = std::fmod(arg_check_number(s, index), 360.0);
  t->scalex = t->scaley = 1.0;
  t->width = width, t->height = height;
  make_scale_rotate_matrix(t, width, height);
}

// With count 0 the table is read up to the first missing x. On success the caller owns the points
// and frees them with mem_free; on failure points is NULL and the other results are untouched.
ErrorCode read_polygon_vertices(VmState* s, int index, int count, int* out_count, ShapePoint** points, int* width,
                                int* height, int* min_x, int* min_y)
{
  *points = nullptr;
  std::unique_ptr<ShapePoint, FreePoints> p(
      static_cast<ShapePoint*>(mem_alloc(sizeof(ShapePoint) * SHAPE_MAX_VERTICES, 0)));
  if (!p) return ERR_MEM;
  set_error_arg_string("polygon");
  // A given count stops one short of the buffer, which keeps a slot for the closing vertex added
  // below.
  const int wanted = count > 0 ? std::min(count, SHAPE_MAX_VERTICES - 1) : SHAPE_MAX_VERTICES;
  int n = 0;
  for (; n < wanted; n++) {
    // Coordinates lie flat from index 0: vertex 3 is at 6 and 7. Both values are popped before any
    // check can leave the loop.
    vm_raw_get_index(s, index, 2 * n);
    vm_raw_get_index(s, index, 2 * n + 1);
    const int tx = vm_type(s, -2), ty = vm_type(s, -1);
    const double x = vm_to_number(s, -2), y = vm_to_number(s, -1);
    vm_set_top(s, -3);
    if (count == 0 && tx == VM_TNIL) break;
    if (tx != VM_TNUMBER || ty != VM_TNUMBER) return ERR_NUMTABLEARG;
    p.get()[n] = ShapePoint{x, y};
  }
  if (count == 0 && n == SHAPE_MAX_VERTICES) return ERR_INTERNAL;
  ShapePoint* v = p.get();
  // Closes an open outline: (0,0), (10,0), (10,10) becomes four points ending in (0,0). One
  // already closed keeps its count.
  if (n > 0 && (v[n - 1].x != v[0].x || v[n - 1].y != v[0].y)) v[n++] = v[0];

  double lo_x = v[0].x, lo_y = v[0].y, hi_x = v[0].x, hi_y = v[0].y;
  for (int i = 1; i < n; i++) {
    lo_x = std::min(lo_x, v[i].x), hi_x = std::max(hi_x, v[i].x);
    lo_y = std::min(lo_y, v[i].y), hi_y = std::max(hi_y, v[i].y);
  }
  // The box from the rounded extremes, in 64 bits.
  int32_t x0, y0, x1, y1;
  if (n == 0 || !shape_round(lo_x, &x0) || !shape_round(lo_y, &y0) || !shape_round(hi_x, &x1) ||
      !shape_round(hi_y, &y1))
    return ERR_BITMAP;
  // Both edges count, so extremes 3 and 12 give a width of 10.
  const int64_t w = int64_t{x1} - x0 + 1, h = int64_t{y1} - y0 + 1;
  if (w > INT32_MAX || h > INT32_MAX || !image_argb_fits(w, h)) return ERR_BITMAP;
  // Shifted by the exact minimum, not the rounded one, so the distances between fractional
  // vertices are kept.
  for (int i = 0; i < n; i++) v[i].x -= lo_x, v[i].y -= lo_y;
  *out_count = n;
  *width = int(w), *height = int(h);
  *min_x = x0, *min_y = y0;
  *points = p.release();
  return ERR_NONE;
}

int cmd_box(VmState* s)
{
  arg_check_count(s, 4, 7, 0, 0);
  const int x = arg_check_int(s, 1), y = arg_check_int(s, 2);
  const int width = arg_check_int(s, 3), height = arg_check_int(s, 4);
  const uint32_t colour = draw_colour_arg(s, 5);
  Options o;
  if (const ErrorCode bad = read_options(s, 6, width, height, 0, &o)) return bad;
  int32_t corners[4] = {};
  if (is_table(s, 6)) {
    // A single corner wins over the round level.
    int level = 0;
    // The level goes in first and named corners overwrite it: roundlevel 20 with cornera 50 gives
    // 50, 20, 20, 20.
    if (opt_get_int(s, 6, "roundlevel", &level, nullptr)) std::fill(corners, corners + 4, level);
    const char* names[4] = {"cornera", "cornerb", "cornerc", "cornerd"};
    for (int i = 0; i < 4; i++) opt_get_int(s, 6, names[i], &corners[i], nullptr);
  } else if (!arg_is_absent(s, 6)) {
    std::fill(corners, corners + 4, arg_check_int(s, 6));
    arc_angle_arg(s, 7, width, height, &o.transform);
  }
  // Done after both branches, so the path drawer and the builder get the same clamped corners.
  clamp_corner_percents(corners);
  ErrorCode code;
  VecShapeRequest r = path_request(OBJ_BOX, x, y, colour);
  r.width = width, r.height = height;
  // Refers to the local array, so the request is good only until this command returns.
  r.corners = corners;
  if (forced_path(s, r, 6, &code)) return code;
  return shape_build_box(s, 0, nullptr, draw_style_get(), x, y, width, height, colour, corners, &o.transform,
                         &o.attributes, 0);
}

namespace {

// Circle and Ellipse: a shape of (2·rx + 1) x (2·ry + 1) with the options
// or the angle at options_index.
int ellipse_command(VmState* s, int kind, int rx, int ry, int options_index)
{
  const int x = arg_check_int(s, 1), y = arg_check_int(s, 2);
  // The colour sits just before the options: argument 4 for a circle, 5 for an ellipse.
  const uint32_t colour = draw_colour_arg(s, options_index - 1);
  // Radius 10 gives 21 pixels, the centre included; a negative radius gives 0. The radii
  // themselves go on unclamped.
  const int w = size_arg(2 * int64_t{rx} + 1), h = size_arg(2 * int64_t{ry} + 1);
  Options o;
  // Only the trailing angle turns a circle.
  const int no_rotate = kind == OBJ_CIRCLE ? ATTR_NO_ROTATE : 0;
  if (const ErrorCode bad = read_options(s, options_index, w, h, no_rotate, &o)) return bad;
  arc_angle_arg(s, options_index, w, h, &o.transform);
  ErrorCode code;
  VecShapeRequest r = path_request(kind, x, y, colour);
  r.radius_x = rx, r.radius_y = ry;
  r.width = w, r.height = h;
  // The start angle stays 0 from the request's initial values, which makes this a full turn.
  r.angle_end = 360;
  r.clockwise = 1;
  if (forced_path(s, r, options_index, &code)) return code;
  return shape_build_ellipse(s, 0, nullptr, draw_style_get(), kind, x, y, rx, ry, colour, &o.transform,
                             &o.attributes, 0);
}

}  // namespace

int cmd_circle(VmState* s)
{
  arg_check_count(s, 3, 5, 0, 0);
  const int r = arg_check_int(s, 3);
  return ellipse_command(s, OBJ_CIRCLE, r, r, 5);
}

int cmd_ellipse(VmState* s)
{
  arg_check_count(s, 4, 6, 0, 0);
  return ellipse_command(s, OBJ_ELLIPSE, arg_check_int(s, 3), arg_check_int(s, 4), 6);
}

int cmd_arc(VmState* s)
{
  arg_check_count(s, 6, 9, 0, 0);
  const int x = arg_check_int(s, 1), y = arg_check_int(s, 2);
  const int rx = arg_check_int(s, 3), ry = arg_check_int(s, 4);
  const int start = arg_check_int(s, 5), end = arg_check_int(s, 6);
  const uint32_t colour = draw_colour_arg(s, 7);
  const int w = size_arg(2 * int64_t{rx} + 1), h = size_arg(2 * int64_t{ry} + 1);
  Options o;
  if (const ErrorCode bad = read_options(s, 8, w, h, 0, &o)) return bad;
  // Clockwise unless the table's field or argument 8 says otherwise; in the positional form the
  // angle follows as argument 9.
  int clockwise = 1;
  if (is_table(s, 8)) {
    opt_get_int(s, 8, "clockwise", &clockwise, nullptr);
  } else if (!arg_is_absent(s, 8)) {
    clockwise = arg_check_int(s, 8);
    arc_angle_arg(s, 9, w, h, &o.transform);
  }
  ErrorCode code;
  VecShapeRequest r = path_request(OBJ_ARC, x, y, colour);
  r.radius_x = rx, r.radius_y = ry;
  r.width = w, r.height = h;
  r.angle_start = start, r.angle_end = end;
  r.clockwise = clockwise != 0;
  if (forced_path(s, r, 8, &code)) return code;
  return shape_build_arc(s, 0, nullptr, draw_style_get(), x, y, rx, ry, start, end, colour, clockwise, &o.transform,
                         &o.attributes, 0);
}

int cmd_polygon(VmState* s)
{
  arg_check_count(s, 4, 6, 0, 0);
  const int x = arg_check_int(s, 1), y = arg_check_int(s, 2);
  const int count = arg_check_int(s, 4);
  // The upper bound leaves room for the closing vertex, and the lower one keeps the read-until-nil
  // mode of count 0 out of this command.
  if (count < 2 || count > SHAPE_MAX_VERTICES - 1) return ERR_WRONGUSAGE;
  arg_check_table(s, 3);
  const uint32_t colour = draw_colour_arg(s, 5);
  ShapePoint* read = nullptr;
  int n = 0, w = 0, h = 0, min_x = 0, min_y = 0;
  ErrorCode code = read_polygon_vertices(s, 3, count, &n, &read, &w, &h, &min_x, &min_y);
  if (code) return code;
  // Takes ownership at once, so the returns below free the vertices; read stays valid as a plain
  // view of them.
  const std::unique_ptr<ShapePoint, FreePoints> points(read);
  Options o;
  if (const ErrorCode bad = read_options(s, 6, w, h, 0, &o)) return bad;
  arc_angle_arg(s, 6, w, h, &o.transform);
  int px, py;
  // The vertices are now relative to their box, so its corner moves into the position: x 100 with
  // a minimum of -20 draws at 80. A position that does not fit draws nothing and is no error.
  if (!shifted(x, min_x, &px) || !shifted(y, min_y, &py)) return ERR_NONE;
  VecShapeRequest r = path_request(OBJ_POLYGON, px, py, colour);
  r.width = w, r.height = h;
  r.vertices = read, r.vertex_count = n;
  if (forced_path(s, r, 6, &code)) return code;
  return shape_build_polygon(s, 0, nullptr, draw_style_get(), px, py, w, h, read, n, colour, &o.transform,
                             &o.attributes, 0);
}

int cmd_line(VmState* s)
{
  arg_check_count(s, 4, 7, 0, 0);
  const int x1 = arg_check_int(s, 1), y1 = arg_check_int(s, 2);
  const int x2 = arg_check_int(s, 3), y2 = arg_check_int(s, 4);
  const uint32_t colour = draw_colour_arg(s, 5);
  // Both ends count: from 10 to 4 is 7 pixels, and a horizontal line is 1 high. This box serves
  // the options and the angle; draw_line gets the end points as given.
  const int w = size_arg(std::llabs(int64_t{x2} - x1) + 1), h = size_arg(std::llabs(int64_t{y2} - y1) + 1);
  Options o;
  if (const ErrorCode bad = read_options(s, 6, w, h, ATTR_NO_SIZE, &o)) return bad;
  // The thickness is the line's own, not the draw style's line width.
  int thickness = 1;
  if (is_table(s, 6)) {
    opt_get_int(s, 6, "thickness", &thickness, nullptr);
  } else if (!arg_is_absent(s, 6)) {
    thickness = arg_check_int(s, 6);
    arc_angle_arg(s, 7, w, h, &o.transform);
  }
  return draw_line(s, 0, nullptr, draw_style_get(), 0, 0, x1, y1, x2, y2, colour, thickness, &o.transform,
                   &o.attributes, 0);
}
