#include "vector/vector_render.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/mem.h"
#include "core/vm/vm.h"
#include "core/events/draw_attrs.h"
#include "display/coordinates.h"
#include "display/output_state.h"
#include "display/safe_blit.h"
#include "layers/dirty_rects.h"
#include "layers/draw_library.h"
#include "layers/draw_style.h"
#include "layers/layer_rect.h"
#include "layers/object_effects.h"
#include "layers/output_select.h"
#include "layers/shape_coverage.h"
#include "layers/shape_raster.h"
#include "pixel/bitmap/bitmap_blit.h"
#include "pixel/formats/image_memory.h"
#include "vector/path_layers.h"
#include "vector/vector_engine.h"

namespace {

constexpr double kIdentity[4] = {1, 0, 0, 1};

bool is_identity(const double m[4]) { return m[0] == 1 && m[1] == 0 && m[2] == 0 && m[3] == 1; }

// One engine pass: a fill, or a stroke of a width.
struct Pass {
  int32_t fill;
  int32_t width;
};

// The pixel box of a pass in path coordinates (after the matrix, relative
// to the anchor point when turned), and what the engine is told.
struct PassBox {
  int64_t left, top, width, height;
  double x1, y1;              // the exact corner
  double offset_x, offset_y;  // the request's path offset
  double dest_x, dest_y;      // the request's destination offset
};

struct Extents {
  double x1, y1, x2, y2;
};

Extents ask_extents(const PathRenderJob& job, const PathStyleParams& style, Pass pass, double dx, double dy,
                    const double m[4])
{
  PathExtentsRequest r{};
  r.stream = job.stream;
  r.style = &style;
  r.fill = pass.fill;
  r.strokewidth = pass.width;
  r.dx = dx, r.dy = dy;
  r.matrix = m;
  vec_engine_get_extents(job.engine, &r);
  return {r.x1, r.y1, r.x2, r.y2};
}

bool applies_matrix(const VectorEngine* e) { return e && (e->vector_flags & VECTORFLAG_MATRIX); }

// A turn built from sines leaves values a rounding error off a whole pixel
// (cos 90 degrees is 6e-17): those count as the whole pixel, so a box turned
// by 90 degrees keeps its size.
double snapped(double v)
{
  const double r = std::round(v);
  return std::fabs(v - r) < 1e-9 ? r : v;
}

// The pixel size of a box by the engine's rule; false when a value is not
// finite or passes the int range.
bool box_of(const VectorEngine* e, const Extents& x, PassBox* out)
{
  for (double v : {x.x1, x.y1, x.x2, x.y2})
    if (!std::isfinite(v) || std::fabs(v) > 1e15) return false;
  out->x1 = x.x1, out->y1 = x.y1;
  out->left = static_cast<int64_t>(std::floor(snapped(x.x1)));
  out->top = static_cast<int64_t>(std::floor(snapped(x.y1)));
  if (applies_matrix(e)) {
    out->width = static_cast<int64_t>(std::ceil(snapped(x.x2))) - out->left;
    out->height = static_cast<int64_t>(std::ceil(snapped(x.y2))) - out->top;
  } else {
    out->width = static_cast<int64_t>(std::trunc(std::fabs(x.x2 - x.x1) + 0.5));
    out->height = static_cast<int64_t>(std::trunc(std::fabs(x.y2 - x.y1) + 0.5));
  }
  return true;
}

// A picture of the size fits the ceiling of 2^31 - 1 bytes.
bool fits(const PassBox& b) { return b.width <= INT32_MAX && b.height <= INT32_MAX && image_argb_fits(b.width, b.height); }

// The box of a pass under the matrix about the anchor point (ax, ay) of
// the object box; the box's left and top then count from the anchor point.
ErrorCode turned_box(const PathRenderJob& job, const PathStyleParams& style, Pass pass, const PassBox& flat,
                     double ax, double ay, const double m[4], PassBox* out)
{
  if (applies_matrix(job.engine)) {
    const Extents x = ask_extents(job, style, pass, -ax, -ay, m);
    if (!box_of(job.engine, x, out)) return ERR_BITMAP;
    out->width = std::max<int64_t>(out->width, 1), out->height = std::max<int64_t>(out->height, 1);
    // The inbuilt engine subtracts the offset and finds the corner itself.
    out->offset_x = ax, out->offset_y = ay;
    out->dest_x = out->dest_y = 0;
    return ERR_NONE;
  }
  const double w = double(flat.width), h = double(flat.height);
  const VecBox b = vec_transform_box(double(flat.left) - ax, double(flat.top) - ay, w, h,
                                     w > 0 ? (ax - double(flat.left)) / w : 0, h > 0 ? (ay - double(flat.top)) / h : 0, m);
  if (!std::isfinite(b.left) || !std::isfinite(b.top) || std::fabs(b.left) > 1e15 || std::fabs(b.top) > 1e15 ||
      b.width > 1e15 || b.height > 1e15)
    return ERR_BITMAP;
  out->left = static_cast<int64_t>(std::floor(snapped(b.left)));
  out->top = static_cast<int64_t>(std::floor(snapped(b.top)));
  out->width = std::max<int64_t>(static_cast<int64_t>(std::trunc(b.width + 0.5)), 1);
  out->height = std::max<int64_t>(static_cast<int64_t>(std::trunc(b.height + 0.5)), 1);
  // The untransformed corner is the path offset; where it lands in the
  // buffer after the matrix is the destination offset.
  out->offset_x = flat.x1, out->offset_y = flat.y1;
  const double cx = flat.x1 - ax, cy = flat.y1 - ay;
  out->dest_x = cx * m[0] + cy * m[2] - double(out->left);
  out->dest_y = cx * m[1] + cy * m[3] - double(out->top);
  return ERR_NONE;
}

ErrorCode engine_draw(const PathRenderJob& job, const PathStyleParams& style, Pass pass, const PassBox& box,
                      const double m[4], uint8_t* buffer, int bytes_per_row)
{
  DrawPathRequest r{};
  r.stream = job.stream;
  r.style = &style;
  r.fill = pass.fill;
  r.strokewidth = pass.width;
  r.buffer = buffer;
  r.bytesperrow = bytes_per_row;
  r.width = int32_t(box.width), r.height = int32_t(box.height);
  r.destx = box.dest_x, r.desty = box.dest_y;
  r.offsetx = box.offset_x, r.offsety = box.offset_y;
  r.matrix = m;
  return vec_engine_draw_path(job.engine, &r) ? ERR_NONE : ERR_DRAWPATH;
}

ErrorCode rasterise(const PathRenderJob& job, const PathStyleParams& style, Pass pass, const PassBox& box,
                    const double m[4], ScopedCoverage* out)
{
  if (ErrorCode code = out->create(int(box.width), int(box.height))) return code == ERR_MEM ? ERR_ALLOCALPHA : code;
  return engine_draw(job, style, pass, box, m, out->get()->data, out->get()->step);
}

// The engine's coverage straight into the picture's alpha plane.
ErrorCode rasterise_into(const PathRenderJob& job, const PathStyleParams& style, Pass pass, const PassBox& box,
                         const double m[4], BitmapHandle* plane)
{
  BitmapLock lock;
  if (!bitmap_lock(plane, 0, &lock)) return ERR_ALLOCALPHA;
  const ErrorCode code = engine_draw(job, style, pass, box, m, static_cast<uint8_t*>(lock.pixels), lock.modulo);
  bitmap_unlock(&lock);
  return code;
}

// The colour source of a gradient or texture fill, width x height.
ErrorCode fill_source(VmState* vm, const PathRenderJob& job, const TransformRecord* t, int width, int height,
                      OwnedPlanes* out)
{
  if (job.fill.fill_type != FILLGRADIENT && job.fill.fill_type != FILLTEXTURE) return ERR_NONE;
  BitmapHandle* bitmap = bitmap_new(width, height, 0, nullptr);
  if (!bitmap) return ERR_BITMAP;
  out->take(bitmap, nullptr, nullptr, width, height);
  if (job.fill.fill_type == FILLGRADIENT) {
    bitmap_draw_gradient(bitmap, 0, 0, width, height, &job.fill.gradient);
    return ERR_NONE;
  }
  return fill_rect_with_texture(vm, bitmap, 0, 0, width, height, &job.fill, t);
}

// 11. Where the picture lands (its corner from the path's origin, a turned
// one from the anchor point at px, py) and what becomes of it.
ErrorCode place(VmState* vm, OutputState* o, OwnedPlanes& pic, int64_t dx, int64_t dy, bool turned, double px,
                double py, int64_t rx, int64_t ry, const ObjectAttributes* attrs, bool picture_only, PathPicture* out)
{
  if (turned) dx += int64_t(std::floor(px)), dy += int64_t(std::floor(py));
  if (picture_only) {
    if (dx - rx < INT32_MIN || dx - rx > INT32_MAX || dy - ry < INT32_MIN || dy - ry > INT32_MAX) return ERR_BITMAP;
    out->bitmap = pic.bitmap, out->alpha = pic.alpha;
    out->x = int32_t(dx - rx), out->y = int32_t(dy - ry);
    out->width = pic.width, out->height = pic.height;
    pic.bitmap = pic.alpha = nullptr;
    return ERR_NONE;
  }
  if (ErrorCode code = apply_filter_transparency(attrs, &pic)) return code;
  if (dx < INT32_MIN || dx > INT32_MAX || dy < INT32_MIN || dy > INT32_MAX) return ERR_NONE;  // off every picture
  const BgPicRecord* target = o->current_bgpic;
  add_display_dirty_rect(int(dx), int(dy), pic.width, pic.height);
  return safe_blit(vm, pic.bitmap, 0, 0, o->device.target_bitmap, int(dx), int(dy), pic.width, pic.height, pic.width,
                   pic.height, target->width, target->height, SBLIT_HW_DBUF | SBLIT_LAYERS | SBLIT_BACK_BUFFER,
                   pic.mask, pic.alpha, target->clip_region);
}

}  // namespace

bool vec_job_copy(const PathRenderJob& source, PathRenderJob* copy)
{
  *copy = source;
  copy->stream = nullptr;
  copy->style.dashes = nullptr;
  if (source.stream) {
    if (!(copy->stream = static_cast<uint8_t*>(mem_alloc(size_t(source.used) + 4, 0)))) return false;
    std::memcpy(copy->stream, source.stream, size_t(source.used) + 4);
    copy->capacity = source.used + 4;
  }
  if (!vec_style_copy_dash(&copy->style, &source.style)) {
    mem_free(copy->stream);
    copy->stream = nullptr;
    return false;
  }
  return true;
}

void vec_job_free(PathRenderJob* job)
{
  mem_free(job->stream);
  job->stream = nullptr;
  vec_style_free_dash(&job->style);
}

ErrorCode vec_path_render(VmState* vm, PathRenderJob* job, int x, int y, const TransformRecord* transform,
                          const ObjectAttributes* attrs, uint32_t flags, PathPicture* out, int options_index)
{
  // 1. The stream, its text bound to the drawing engine.
  if (!job->stream) return ERR_EMPTYPATH;
  if (ErrorCode code = vec_path_bind_fonts(job->stream, job->used, job->font_engine, job->engine)) return code;
  job->font_engine = job->engine;

  // 2. The passes.
  const FillStyle& fs = job->fill;
  const DrawStyleTail& tail = fs.tail.draw;
  const bool filled = fs.fill_type != FILLNONE;
  const bool edge = filled && (fs.form_flags & FORM_EDGE);
  const bool shadow = filled && (fs.form_flags & FORM_SHADOW);
  const Pass main = filled ? Pass{1, tail.line_width} : Pass{0, tail.line_width};
  const Pass edge_pass{0, 2 * tail.border_size};
  const PathStyleParams style = vec_style_params(job->style, fs);

  // 3. The extents of the first pass; strokes are placed relative to the
  // filled path's box, the object's box.
  const Pass first = edge ? edge_pass : main;
  PassBox first_box{}, object{}, main_box{}, edge_box{};
  if (!box_of(job->engine, ask_extents(*job, style, first, 0, 0, kIdentity), &first_box)) return ERR_BITMAP;
  if (first_box.width <= 0 || first_box.height <= 0) return ERR_EMPTYPATH;
  if (!fits(first_box)) return ERR_BITMAP;
  if (!box_of(job->engine, ask_extents(*job, style, main, 0, 0, kIdentity), &main_box)) return ERR_BITMAP;
  if (edge) edge_box = first_box;
  object = main_box;
  if (!filled && !box_of(job->engine, ask_extents(*job, style, Pass{1, 1}, 0, 0, kIdentity), &object))
    return ERR_BITMAP;
  if (!fits(main_box) || !fits(object)) return ERR_BITMAP;
  const int object_w = int(std::max<int64_t>(object.width, 0)), object_h = int(std::max<int64_t>(object.height, 0));

  // 4. The drawing options.
  TransformRecord own_t;
  ObjectAttributes own_a;
  if (!transform) {
    // Without options the reader is pointed past the arguments: the defaults.
    const int index = options_index ? options_index : vm_get_top(vm) + 1;
    if (ErrorCode code = read_object_attrs(vm, index, object_w, object_h, 0, 0, 0, &own_t, &own_a, ATTR_INIT))
      return code;
    transform = &own_t, attrs = &own_a;
  }
  OutputState* o = output_current();
  const bool picture_only = flags & VRENDER_PICTURE;
  if (!picture_only && o->layers_on) return vec_path_layer_add(vm, job, x, y, *transform, attrs);
  if (!picture_only && output_needs_prepare(o)) {
    if (ErrorCode code = prepare_output_target(vm)) return code;
  }

  // 5. The position: the path's coordinates count from the resolved point.
  const double ax = transform->anchorx, ay = transform->anchory;
  const bool resolved = flags & VRENDER_RESOLVED;
  const int64_t rx = resolved ? x : resolve_x_coordinate(x, object_w, 0, ax);
  const int64_t ry = resolved ? y : resolve_y_coordinate(y, object_h, 0, ay);
  const int64_t origin_x = rx - int64_t(std::trunc(object_w * ax));
  const int64_t origin_y = ry - int64_t(std::trunc(object_h * ay));
  if (picture_only) {
    // Where the object lies and the point it turns about, for a caller
    // that places the picture itself (a layer at the display's scale).
    out->position_x = int32_t(rx), out->position_y = int32_t(ry);
    out->object_width = object_w, out->object_height = object_h;
    out->anchor_x = clamp_i32(origin_x - rx + int64_t(std::floor(double(object.left) + ax * double(object.width))));
    out->anchor_y = clamp_i32(origin_y - ry + int64_t(std::floor(double(object.top) + ay * double(object.height))));
  }

  // 6. The matrix: passes turned about the anchor point of the object box.
  const double* m = transform->matrix;
  const bool turned = !is_identity(m);
  double px = 0, py = 0;  // where the anchor point lies in path coordinates
  ErrorCode code = ERR_NONE;
  if (turned) {
    px = double(object.left) + ax * double(object.width);
    py = double(object.top) + ay * double(object.height);
    PassBox t{};
    if ((code = turned_box(*job, style, main, main_box, px, py, m, &t)) != ERR_NONE) return code;
    main_box = t;
    if (edge && (code = turned_box(*job, style, edge_pass, edge_box, px, py, m, &t)) != ERR_NONE) return code;
    if (edge) edge_box = t;
  } else {
    // The engine that applies the matrix finds the corner itself; another
    // gets the exact corner.
    const bool own = applies_matrix(job->engine);
    main_box.offset_x = own ? double(main_box.left) : main_box.x1;
    main_box.offset_y = own ? double(main_box.top) : main_box.y1;
    edge_box.offset_x = own ? double(edge_box.left) : edge_box.x1;
    edge_box.offset_y = own ? double(edge_box.top) : edge_box.y1;
    main_box.dest_x = main_box.dest_y = edge_box.dest_x = edge_box.dest_y = 0;
  }
  if (!fits(main_box) || (edge && !fits(edge_box))) return ERR_BITMAP;

  // 7. The union of the pieces, with the shadow's reach.
  const PassBox& base = edge ? edge_box : main_box;
  int64_t left = std::min(base.left, main_box.left), top = std::min(base.top, main_box.top);
  int64_t right = std::max(base.left + base.width, main_box.left + main_box.width);
  int64_t bottom = std::max(base.top + base.height, main_box.top + main_box.height);
  const ShadowMargins sm = shadow ? shadow_margins(tail.shadow_size, tail.shadow_dir) : ShadowMargins{0, 0, 0, 0};
  int64_t total_w = right - left, total_h = bottom - top;
  if (shadow) shadow_dir_offset(tail.shadow_dir, tail.shadow_size, &total_w, &total_h);
  if (total_w > INT32_MAX || total_h > INT32_MAX || !image_argb_fits(total_w, total_h)) return ERR_BITMAP;

  // 8 and 9. Coverage of each pass; the colour source. A plain fill or
  // stroke needs no composition: its coverage is the picture's alpha.
  OwnedPlanes fill, pic;
  if (!edge && !shadow) {
    const int w = int(main_box.width), h = int(main_box.height);
    if ((code = fill_source(vm, *job, transform, w, h, &fill))) return code;
    if (fill.bitmap) {
      pic.take(fill.bitmap, nullptr, nullptr, w, h);
      fill.bitmap = nullptr;
    } else {
      BitmapHandle* bitmap = bitmap_new_filled(w, h, 0xFF000000u | (job->colour & 0xFFFFFF));
      if (!bitmap) return ERR_BITMAP;
      pic.take(bitmap, nullptr, nullptr, w, h);
    }
    if (!(pic.alpha = alpha_plane_new(w, h, 1, nullptr, 0))) return ERR_ALLOCALPHA;
    if ((code = rasterise_into(*job, style, main, main_box, m, pic.alpha))) return code;
    if (const int t = int(job->colour >> 24))
      if ((code = alpha_apply_level(&pic.alpha, &pic.mask, w, h, 255 - t))) return code;
    return place(vm, o, pic, origin_x + main_box.left, origin_y + main_box.top, turned, px, py, rx, ry, attrs,
                 picture_only, out);
  }
  ScopedCoverage main_cov, edge_cov;
  // The edge pass goes first, as the edge lies under the fill.
  if (edge) code = rasterise(*job, style, edge_pass, edge_box, m, &edge_cov);
  if (!code) code = rasterise(*job, style, main, main_box, m, &main_cov);
  if (code) return code;
  if ((code = fill_source(vm, *job, transform, int(main_box.width), int(main_box.height), &fill))) return code;
  BitmapHandle* bitmap = bitmap_new(int(total_w), int(total_h), 0, nullptr);
  if (!bitmap) return ERR_BITMAP;
  pic.take(bitmap, nullptr, nullptr, int(total_w), int(total_h));
  if (!(pic.alpha = alpha_plane_new(int(total_w), int(total_h), 1, nullptr, 0))) return ERR_ALLOCALPHA;

  // 10. Shadow, edge and fill composed into the picture and its alpha plane.
  ShapeComposition c{};
  c.shape = main_cov->plane;
  c.border = edge ? edge_cov->plane : nullptr;
  c.bitmap = pic.bitmap, c.alpha = pic.alpha;
  c.has_shadow = shadow, c.has_border = edge;
  const int base_x = int(base.left - left), base_y = int(base.top - top);
  c.left = sm.left + base_x, c.top = sm.top + base_y;
  c.right = sm.right + base_x, c.bottom = sm.bottom + base_y;
  c.shape_x = sm.left + int(main_box.left - left), c.shape_y = sm.top + int(main_box.top - top);
  c.border_w = edge ? int(edge_box.width) : 0, c.border_h = edge ? int(edge_box.height) : 0;
  c.shape_w = int(main_box.width), c.shape_h = int(main_box.height);
  c.total_w = int(total_w), c.total_h = int(total_h);
  c.colour = job->colour & 0xFFFFFF;
  c.shadow_colour = tail.shadow_color & 0xFFFFFF, c.border_colour = tail.border_color & 0xFFFFFF;
  c.shadow_transp = int(tail.shadow_color >> 24), c.border_transp = int(tail.border_color >> 24);
  c.shape_transp = int(job->colour >> 24);
  c.fill = fill.bitmap;
  if (!shadow) c.right = c.left, c.bottom = c.top;
  blit_shape_with_shadow_border(c);

  return place(vm, o, pic, origin_x + left - sm.left, origin_y + top - sm.top, turned, px, py, rx, ry, attrs,
               picture_only, out);
}

namespace {

// The job of the path with the current styles, rendered at x, y; its layer
// shows shown.
ErrorCode draw_path(VmState* vm, VectorPath* path, ObjectRef shown, int x, int y, uint32_t colour, int options_index)
{
  PathRenderJob job{};
  job.stream = path->buffer;
  job.used = path->used;
  job.capacity = path->capacity;
  job.style = *vec_current_style();
  job.fill = *draw_style_get();
  job.colour = colour;
  job.engine = vec_current_engine();
  job.font_engine = path->font_engine ? path->font_engine : job.engine;
  job.ref = shown;
  ErrorCode code = vec_path_render(vm, &job, x, y, nullptr, nullptr, 0, nullptr, options_index);
  // The stream's text now belongs to the engine it was bound to.
  if (job.font_engine == job.engine) path->font_engine = job.engine;
  return code;
}

}  // namespace

ErrorCode vec_path_draw_at(VmState* vm, ObjectRef ref, int x, int y, uint32_t colour, int options_index)
{
  VectorPath* path;
  if (ErrorCode code = vec_path_find(ref, &path)) return code;
  return draw_path(vm, path, ref, x, y, colour, options_index);
}

VecBox vec_transform_box(double x, double y, double width, double height, double anchor_x, double anchor_y,
                         const double m[4])
{
  const double cx[4] = {0, width - 1, width - 1, 0}, cy[4] = {0, 0, height - 1, height - 1};
  const double ax = width * anchor_x, ay = height * anchor_y;
  double lo_x = 0, lo_y = 0, hi_x = 0, hi_y = 0;
  for (int i = 0; i < 4; i++) {
    const double u = cx[i] - ax, v = cy[i] - ay;
    const double tx = u * m[0] + v * m[2] + ax, ty = u * m[1] + v * m[3] + ay;
    // The limits start at the first corner.
    if (i == 0 || tx < lo_x) lo_x = tx;
    if (i == 0 || tx > hi_x) hi_x = tx;
    if (i == 0 || ty < lo_y) lo_y = ty;
    if (i == 0 || ty > hi_y) hi_y = ty;
  }
  return {x + lo_x, y + lo_y, hi_x - lo_x + 1, hi_y - lo_y + 1};
}

void vec_transform_points(const double m[4], double anchor_x, double anchor_y, double size_x, double size_y,
                          double* points, int count, bool shift, VecBox* bounds)
{
  const double ax = size_x * anchor_x, ay = size_y * anchor_y;
  double lo_x = 0, lo_y = 0, hi_x = 0, hi_y = 0;
  for (int i = 0; i < count; i++) {
    const double u = points[2 * i] - ax, v = points[2 * i + 1] - ay;
    const double tx = ax + u * m[0] + v * m[2], ty = ay + u * m[1] + v * m[3];
    points[2 * i] = tx, points[2 * i + 1] = ty;
    if (i == 0 || tx < lo_x) lo_x = tx;
    if (i == 0 || tx > hi_x) hi_x = tx;
    if (i == 0 || ty < lo_y) lo_y = ty;
    if (i == 0 || ty > hi_y) hi_y = ty;
  }
  if (shift)
    for (int i = 0; i < count; i++) points[2 * i] -= lo_x, points[2 * i + 1] -= lo_y;
  if (bounds) *bounds = {shift ? 0 : lo_x, shift ? 0 : lo_y, hi_x - lo_x, hi_y - lo_y};
}

ErrorCode vec_draw_shape(VmState* vm, const VecShapeRequest& shape)
{
  VectorPath* path;
  if (ErrorCode code = vec_path_new(vm, ObjectRef{}, true, &path)) return code;
  const double rx = shape.radius_x, ry = shape.radius_y;
  ErrorCode code = ERR_NONE;
  auto arc = [&](double a, double b, int32_t cw) {
    PathArg args[7];
    args[0].d = rx, args[1].d = ry, args[2].d = rx, args[3].d = ry, args[4].d = a, args[5].d = b, args[6].i = cw;
    return vec_path_append(path, PATHCMD_ARC, args);
  };
  auto point = [&](int opcode, double x, double y) {
    PathArg args[3];
    args[0].i = 0, args[1].d = x, args[2].d = y;
    return vec_path_append(path, opcode, args);
  };
  switch (shape.kind) {
    case OBJ_BOX: {
      PathArg args[8];
      args[0].d = 0, args[1].d = 0, args[2].d = shape.width, args[3].d = shape.height;
      for (int i = 0; i < 4; i++) args[4 + i].i = shape.corners ? shape.corners[i] : 0;
      code = vec_path_append(path, PATHCMD_BOX, args);
      break;
    }
    case OBJ_CIRCLE:
    case OBJ_ELLIPSE: code = arc(0, 360, 1); break;
    case OBJ_POLYGON:
      for (int i = 0; i < shape.vertex_count && !code; i++)
        code = point(i == 0 ? PATHCMD_MOVE : PATHCMD_LINE, shape.vertices[i].x, shape.vertices[i].y);
      break;
    case OBJ_ARC:
      code = point(PATHCMD_MOVE, rx, ry);
      if (!code) code = arc(shape.angle_start, shape.angle_end, shape.clockwise);
      break;
    default: code = ERR_WRONGUSAGE; break;
  }
  if (!code) code = vec_path_append(path, PATHCMD_CLOSE, nullptr);
  // A layer of the shape shows no path: this one goes now.
  if (!code) code = draw_path(vm, path, ObjectRef{0, nullptr}, shape.x, shape.y, shape.colour, shape.options_index);
  vec_path_free(vm, path);
  return code;
}
