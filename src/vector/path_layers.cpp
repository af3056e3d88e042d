#include "vector/path_layers.h"

#include <algorithm>
#include <cmath>

#include "base/mem.h"
#include "display/display_list.h"
#include "display/display_record.h"
#include "layers/draw_style.h"
#include "layers/layer_list.h"
#include "layers/layer_rect.h"
#include "layers/layer_render.h"
#include "layers/layer_transform.h"
#include "layers/object_effects.h"

namespace {

PathLayerState* path_state(LayerState* st) { return reinterpret_cast<PathLayerState*>(st); }
const PathLayerState* path_state(const LayerState* st) { return reinterpret_cast<const PathLayerState*>(st); }

bool copy_tail(const LayerState* source, LayerState* copy)
{
  return vec_job_copy(path_state(source)->job, &path_state(copy)->job);
}

void free_tail(LayerState* state) { vec_job_free(&path_state(state)->job); }

// Every state is drawn before it is shown; one that is not yet shows the
// picture as first drawn.
ErrorCode live_pixels(VmState*, const pmLayer* l, const LayerState*, int, LayerPixels* out)
{
  const LayerState* b = l->base;
  if (!b->own_bitmap) return ERR_WRONGUSAGE;
  *out = LayerPixels{b->own_bitmap, b->own_mask, b->own_alpha, b->drawn_width, b->drawn_height, 0};
  return ERR_NONE;
}

// The job as a picture for a caller that places it (no drawing options).
ErrorCode picture_of(VmState* vm, PathRenderJob* job, int x, int y, const TransformRecord& t, uint32_t flags,
                     PathPicture* out)
{
  ObjectAttributes none;
  copy_default_attrs(&none);
  *out = PathPicture{};
  return vec_path_render(vm, job, x, y, &t, &none, VRENDER_PICTURE | flags, out, 0);
}

constexpr int kPassedOptions = LAYER_HIDDEN | LAYER_KEEP_PLACEMENT | LAYER_KEEP_FILTERS;

// The state's job drawn untransformed at (x, y) and added as a layer
// showing ref under transform (its matrix built for the object's size
// first with build_matrix). The state is the layer's, or freed.
ErrorCode add_state_layer(VmState* vm, PathLayerState* st, ObjectRef ref, int x, int y, TransformRecord transform,
                          bool build_matrix, const ObjectAttributes& attrs, int insert, int options, pmLayer** out)
{
  TransformRecord flat = transform;
  flat.matrix[0] = flat.matrix[3] = 1, flat.matrix[1] = flat.matrix[2] = 0;
  PathPicture pic;
  if (ErrorCode code = vec_path_render(vm, &st->job, x, y, &flat, &attrs, VRENDER_PICTURE, &pic, 0)) {
    layer_item_free(OBJ_VECTORPATH, &st->head);
    return code;
  }
  st->rendered = flat;
  st->picture_x = pic.x, st->picture_y = pic.y;
  st->head.x = pic.position_x, st->head.y = pic.position_y;
  st->head.width = pic.object_width, st->head.height = pic.object_height;
  if (build_matrix) transform_matrix_build(&transform, pic.object_width, pic.object_height);
  const int left = clamp_i32(int64_t{pic.position_x} + pic.x), top = clamp_i32(int64_t{pic.position_y} + pic.y);
  return add_layer(vm, OBJ_VECTORPATH, ref, shift_by_anchor(left, pic.width, transform.anchorx, 1),
                   shift_by_anchor(top, pic.height, transform.anchory, 1), pic.width, pic.height, &transform, &attrs,
                   pic.bitmap, nullptr, pic.alpha, &st->head, insert, options, out);
}

// The render row: a state's picture drawn again (the transform and display
// passes), or the layer made again in place of itself from the request's
// tail.
ErrorCode render(VmState* vm, pmLayer* l, const LayerRenderRequest& r)
{
  bitmap_free(r.bitmap);
  if (l->kind != OBJ_VECTORPATH || !r.state || !r.transform) return ERR_WRONGUSAGE;
  auto* from = path_state(r.state);
  if (r.flags & LAYER_RENDER_STATE) {
    double fx = 1, fy = 1;
    if (r.flags & LAYER_RENDER_DISPLAY) {
      if (const DisplayRecord* d = display_current()) fx = d->ev.scale_x, fy = d->ev.scale_y;
    }
    PathPicture pic;
    if (ErrorCode code = vec_path_render_layer(vm, from, path_state(l->current), *r.transform, fx, fy, &pic))
      return code;
    return set_layer_content_bounds(vm, l, nullptr, shift_by_anchor(pic.x, pic.width, l->anchor_x, 1),
                                    shift_by_anchor(pic.y, pic.height, l->anchor_y, 1), pic.width, pic.height,
                                    pic.bitmap, nullptr, pic.alpha, 0);
  }
  auto* st = path_state(layer_state_copy(OBJ_VECTORPATH, r.state));
  if (!st) return ERR_MEM;
  const ObjectAttributes a = layer_style_attrs(l);
  return add_state_layer(vm, st, l->object, r.state->x, r.state->y, *r.transform, true, a, r.position,
                         LAYER_REPLACE | LAYER_DISPLAY_SCALE | (r.flags & kPassedOptions), nullptr);
}

// The border: the path's edge pass, a stroke twice the border's size in its
// colour, drawn as the state's picture was.
ErrorCode border(VmState* vm, pmLayer*, LayerState* state, uint32_t colour, int size, LayerBorderPicture* out)
{
  *out = LayerBorderPicture{};
  PathLayerState* st = path_state(state);
  PathRenderJob edge = st->job;  // the stream and dashes borrowed
  edge.fill.fill_type = FILLNONE;
  edge.fill.form_flags &= ~uint32_t{FORM_EDGE | FORM_SHADOW};
  edge.fill.tail.draw.line_width = static_cast<int32_t>(std::clamp<int64_t>(2 * int64_t{size}, 1, INT32_MAX));
  edge.colour = colour & 0xFFFFFF;
  PathPicture pic;
  const ErrorCode code = picture_of(vm, &edge, 0, 0, st->rendered, VRENDER_RESOLVED, &pic);
  st->job.font_engine = edge.font_engine;
  if (code) return code;
  // Both pictures count from one position.
  *out = LayerBorderPicture{clamp_i32(int64_t{st->picture_x} - pic.x), clamp_i32(int64_t{st->picture_y} - pic.y),
                            pic.width, pic.height, pic.bitmap, nullptr, pic.alpha};
  return ERR_NONE;
}

// An unfilled path whose border has its colour is complete after its border.
int border_is_whole(const pmLayer* l, const LayerState* state)
{
  const PathRenderJob& job = path_state(state)->job;
  return job.fill.fill_type == FILLNONE && l->border_color == job.colour;
}

}  // namespace

void path_layers_install()
{
  LayerKindOps ops{};
  ops.state_size = sizeof(PathLayerState);
  ops.copy_tail = copy_tail;
  ops.free_tail = free_tail;
  ops.live_pixels = live_pixels;
  ops.render = render;
  ops.border = border;
  ops.border_is_whole = border_is_whole;
  layer_kind_register(OBJ_VECTORPATH, ops);
}

ErrorCode vec_path_layer_add(VmState* vm, PathRenderJob* job, int x, int y, const TransformRecord& transform,
                             const ObjectAttributes* attrs)
{
  auto* st = path_state(layer_state_new(OBJ_VECTORPATH));
  if (!st) return ERR_MEM;
  if (!vec_job_copy(*job, &st->job)) {
    mem_free(st);
    return ERR_MEM;
  }
  // Border, shadow, thick outline and transparency are the layer's to draw.
  ObjectAttributes a;
  if (attrs)
    a = *attrs;
  else
    copy_default_attrs(&a);
  style_bits_to_attrs(&st->job.fill, &a, &st->job.colour);
  pmLayer* added = nullptr;
  const ErrorCode code =
      add_state_layer(vm, st, job->ref, x, y, transform, false, a, -1, LAYER_DISPLAY_SCALE, &added);
  // What is not a plain untransformed layer the layer system has drawn.
  if (code || a.changed) return code;
  return layer_show_added(vm, added);
}

ErrorCode vec_path_render_layer(VmState* vm, PathLayerState* from, PathLayerState* state,
                                const TransformRecord& transform, double scale_x, double scale_y, PathPicture* out)
{
  if (ErrorCode code = picture_of(vm, &from->job, 0, 0, transform, VRENDER_RESOLVED, out)) return code;
  state->rendered = transform;
  state->picture_x = out->x, state->picture_y = out->y;
  // The picture lies about the point the path turns about, which the
  // display's scale moves with the layer's position.
  auto place = [](int position, int anchor, int offset, double scale) {
    const double turned = std::nearbyint(scale * (double(position) + anchor));
    return clamp_i32(static_cast<int64_t>(std::clamp(turned, -2147483648.0, 2147483647.0)) + offset - anchor);
  };
  out->x = place(from->head.x, out->anchor_x, out->x, scale_x);
  out->y = place(from->head.y, out->anchor_y, out->y, scale_y);
  return ERR_NONE;
}
