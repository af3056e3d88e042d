#include "layers/layer_transform.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/events/draw_attrs.h"
#include "display/async_draw.h"
#include "display/clip_region.h"
#include "display/clip_regions.h"
#include "display/display_list.h"
#include "display/display_record.h"
#include "display/output_state.h"
#include "layers/bgpic_store.h"
#include "layers/layer_list.h"
#include "layers/layer_render.h"
#include "layers/shape_outline.h"

namespace {

int sign_of(double v) { return std::fabs(v) < 1e-9 ? 0 : (v > 0 ? 1 : -1); }

// Whether some whole degree of the tables fits a row of the matrix: its
// cosine has the sign of the row's diagonal element, and m00 sin - m01 cos
// (first row) or m11 sin + m10 cos (second row) vanishes, which is m00 / cos
// = m01 / sin and -m10 / sin = m11 / cos without dividing by zero.
bool row_angle(double diagonal, double cross, bool second_row)
{
  const double tolerance = 1e-4 * std::max({std::fabs(diagonal), std::fabs(cross), 1.0});
  for (int i = 0; i <= 360; i++) {
    if (sign_of(cos_table[i]) != sign_of(diagonal)) continue;
    const double d = second_row ? diagonal * sin_table[i] + cross * cos_table[i]
                                : diagonal * sin_table[i] - cross * cos_table[i];
    if (std::fabs(d) < tolerance) return true;
  }
  return false;
}

}  // namespace

bool matrix_decompose(const double m[4], double* scale_x, double* scale_y)
{
  if (!row_angle(m[0], m[1], false) || !row_angle(m[3], m[2], true)) return false;
  *scale_x = std::hypot(m[0], m[1]);
  *scale_y = std::hypot(m[2], m[3]);
  return true;
}

void transform_check_uniform(TransformRecord* t)
{
  if (t->matrix[1] == 0 && t->matrix[2] == 0) return;
  t->non_uniform = 1;
  double x = 0, y = 0;
  if (!matrix_decompose(t->matrix, &x, &y)) return;
  t->decomposed_x = x;
  t->decomposed_y = y;
  if (std::fabs(x - y) <= 0.01) t->non_uniform = 0;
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

LayerRect rect_scale(int x, int y, int width, int height, double fx, double fy)
{
  auto axis = [](int v, int size, double f, int32_t* out_v, int32_t* out_size) {
    const double a = std::nearbyint(v * f), b = std::nearbyint((int64_t{v} + size - 1) * f);
    const double lo = INT32_MIN, hi = INT32_MAX;
    *out_v = static_cast<int32_t>(std::clamp(a, lo, hi));
    *out_size = static_cast<int32_t>(std::clamp(b - a + 1, lo, hi));
  };
  LayerRect r;
  axis(x, width, fx, &r.x, &r.width);
  axis(y, height, fy, &r.y, &r.height);
  return r;
}

bool display_scales_layers(const DisplayRecord* d, const BgPicRecord* p)
{
  if (!d || !d->layerscale || !d->scale_width || !d->scale_height) return false;
  if (d->output.bgpic != p && async_draw_transition_bgpic() != p) return false;
  return d->ev.scale_x != 1.0 || d->ev.scale_y != 1.0;
}

void layer_state_factors(const pmLayer* l, const LayerState* st, double* fx, double* fy)
{
  *fx = *fy = 1.0;
  const DisplayRecord* d = display_current();
  if (d && st == l->current && st != l->transformed) *fx = d->ev.scale_x, *fy = d->ev.scale_y;
}

namespace {

bool is_text_kind(int kind) { return kind == OBJ_TEXTOBJECT || kind == OBJ_TEXTOUT || kind == OBJ_PRINT; }

// A drawing copy triple in transit from one state to another.
struct DrawingCopy {
  BitmapHandle* bitmap = nullptr;
  BitmapHandle* mask = nullptr;
  BitmapHandle* alpha = nullptr;
  void take(LayerState* from)
  {
    bitmap = from->copy_bitmap, mask = from->copy_mask, alpha = from->copy_alpha;
    from->copy_bitmap = from->copy_mask = from->copy_alpha = nullptr;
  }
  void give(LayerState* to) const { to->copy_bitmap = bitmap, to->copy_mask = mask, to->copy_alpha = alpha; }
};

// What a request changes, so that a failure puts every state back.
struct PassRecord {
  pmLayer* layer;
  LayerState* old_transformed;
  LayerState* old_current;
  DrawingCopy old_copy;           // the current state's drawing copy at the start
  std::vector<LayerState*> made;  // the new states, in order
  int kind() const { return static_cast<int>(layer->kind); }
  bool in_use(const LayerState* s) const
  {
    return s == layer->base || s == layer->transformed || s == layer->current;
  }
  // The layer's old states come back; the new ones go. The drawing copy
  // goes back to the current state it came from, or, when a render made it
  // again on the way, an empty one of its form at the old size.
  void roll_back()
  {
    layer->transformed = old_transformed;
    layer->current = old_current;
    const bool had = old_copy.bitmap || old_copy.mask || old_copy.alpha;
    bool back = false;
    for (LayerState* s : made) {
      const bool same = s->copy_bitmap == old_copy.bitmap && s->copy_mask == old_copy.mask &&
                        s->copy_alpha == old_copy.alpha;
      if (had && same) {
        DrawingCopy copy;
        copy.take(s);
        copy.give(old_current);
        back = true;
      }
      layer_item_free(kind(), s);
    }
    made.clear();
    if (had && !back)
      layer_state_make_copy(old_current, old_current->drawn_width, old_current->drawn_height, old_copy.bitmap,
                            old_copy.mask, old_copy.alpha);
  }
  // The old states nothing points to any more go, each record once.
  void commit()
  {
    if (old_current != old_transformed && !in_use(old_current)) layer_item_free(kind(), old_current);
    if (!in_use(old_transformed)) layer_item_free(kind(), old_transformed);
    for (LayerState* s : made)
      if (!in_use(s)) layer_item_free(kind(), s);
    made.clear();
  }
};

// The state's private copy of a clip region, transformed as the pass asks.
ErrorCode transform_clip(const pmLayer* l, const ClipRegion* region, const TransformRecord& t, bool display_pass,
                         LayerState* to)
{
  if (!region) return ERR_NONE;
  if (!display_pass && l->no_clip_transform) {
    to->clip_region = const_cast<ClipRegion*>(region);
    return ERR_NONE;
  }
  ClipRegionTransform ct{l->anchor_x, l->anchor_y, {t.matrix[0], t.matrix[1], t.matrix[2], t.matrix[3]},
                         display_pass ? 1 : 0, 0};
  return clip_region_transform(region, ct, &to->clip_region);
}

// One pass: a new state drawn from the base state becomes the transformed
// (transform pass) or current (display pass) state. The old states are
// left to the record.
ErrorCode one_pass(VmState* s, PassRecord* rec, bool display_pass, bool natural)
{
  pmLayer* l = rec->layer;
  const int kind = rec->kind();
  const DisplayRecord* d = display_current();
  const double fx = display_pass && d ? d->ev.scale_x : 1.0, fy = display_pass && d ? d->ev.scale_y : 1.0;
  // Nothing to scale: the current state is the transformed one already.
  if (display_pass && fx == 1.0 && fy == 1.0 && l->current == l->transformed) return ERR_NONE;

  TransformRecord t = l->transform;
  if (is_text_kind(kind) && (t.matrix[1] != 0 || t.matrix[2] != 0)) {
    // Text is rendered again at one scale rather than distorted.
    t.non_uniform = 1;
    double a = 0, b = 0;
    if (matrix_decompose(t.matrix, &a, &b) && std::fabs(a - b) <= 0.01) t.non_uniform = 0;
  }
  if (display_pass) {
    // The display scale after the layer's: x' = fx (m0 u + m2 v), y' = fy (m1 u + m3 v).
    t.matrix[0] *= fx, t.matrix[2] *= fx;
    t.matrix[1] *= fy, t.matrix[3] *= fy;
    t.smooth = d ? d->smooth_scale : t.smooth;
    t.decomposed_x *= fx, t.decomposed_y *= fy;
    if (std::fabs(fx - fy) > 0.01) t.non_uniform = 1;
  }

  LayerState* fresh = layer_state_copy(kind, l->base);
  if (!fresh) return layer_kind_ops(kind) ? ERR_MEM : ERR_NONE;
  rec->made.push_back(fresh);
  if (is_bitmap_layer_kind(kind)) {
    auto* b = reinterpret_cast<BitmapLayerState*>(fresh);
    b->source_x = b->source_y = 0;
  }
  DrawingCopy copy;
  copy.take(l->current);
  copy.give(fresh);

  const LayerState* sized = display_pass ? l->current : l->transformed;
  LayerRect geometry{sized->drawn_x, sized->drawn_y, natural ? -1 : sized->drawn_width, sized->drawn_height};
  const ClipRegion* region = display_pass ? l->transformed->clip_region : l->base->clip_region;
  if (ErrorCode code = transform_clip(l, region, t, display_pass, fresh)) return code;

  const LayerState* base = l->base;
  fresh->x = base->x, fresh->y = base->y, fresh->width = base->width, fresh->height = base->height;
  if (display_pass) {
    const bool line = kind == OBJ_LINE;
    const LayerRect r = rect_scale(line ? base->drawn_x : base->x, line ? base->drawn_y : base->y, base->width,
                                   base->height, fx, fy);
    fresh->x = r.x, fresh->y = r.y, fresh->width = r.width, fresh->height = r.height;
  }
  if (!display_pass) l->transformed = fresh;
  l->current = fresh;
  const int flags = LAYER_RENDER_STATE | (display_pass ? LAYER_RENDER_DISPLAY : 0);
  return layer_render_item(s, l, layer_position(l), nullptr, l->base, &geometry, &t, flags);
}

}  // namespace

ErrorCode build_layer_transform(VmState* s, pmLayer* l, int mode)
{
  PassRecord rec{l, l->transformed, l->current, {}, {}};
  rec.old_copy = DrawingCopy{l->current->copy_bitmap, l->current->copy_mask, l->current->copy_alpha};
  const bool natural = mode & LAYER_PASS_NATURAL;
  ErrorCode code = one_pass(s, &rec, mode & LAYER_PASS_DISPLAY, natural);
  if (!code && !(mode & LAYER_PASS_DISPLAY) && display_scales_layers(display_current(), current_bgpic()))
    code = one_pass(s, &rec, true, natural);
  if (code) {
    rec.roll_back();
    return code;
  }
  rec.commit();
  return ERR_NONE;
}

ErrorCode rebuild_layer(VmState* s, pmLayer* layer)
{
  return build_layer_transform(s, layer, LAYER_PASS_DISPLAY | LAYER_PASS_FOLLOW);
}

ErrorCode rebuild_display_layers(VmState* s, DisplayRecord* d, BgPicRecord* p)
{
  DisplayRecord* old_display = display_current();
  if (!d || !p) return ERR_NONE;
  display_set_current(d);
  BgPicRecord* old_picture = d->output.current_bgpic;
  d->output.current_bgpic = p;
  ErrorCode code = ERR_NONE;
  for (pmLayer* l = layer_first(p); l && !code; l = layer_next(l))
    if (l->kind != OBJ_NOOBJECT) code = rebuild_layer(s, l);
  d->output.current_bgpic = old_picture;
  display_set_current(old_display);
  return code;
}

ErrorCode layers_drop_display_states(BgPicRecord* p)
{
  ErrorCode result = ERR_NONE;
  for (pmLayer* l = layer_first(p); l; l = layer_next(l)) {
    LayerState* scaled = l->current;
    if (scaled == l->transformed || scaled == l->base) continue;
    const bool had_copy = scaled->copy_bitmap || scaled->copy_mask || scaled->copy_alpha;
    LayerState* t = l->transformed;
    l->current = t;
    if (had_copy || l->effect_copy) {
      if (is_async_draw_target(l)) {
        async_draw_notify(ADEV_LAYER_CHANGED, l);
      } else {
        // A fresh empty copy of the same form (a plain one for an effect's).
        const bool bitmap = !had_copy || scaled->copy_bitmap;
        if (ErrorCode code = layer_state_make_copy(t, t->drawn_width, t->drawn_height, bitmap,
                                                   scaled->copy_mask != nullptr, scaled->copy_alpha != nullptr))
          result = code;
      }
    }
    layer_item_free(static_cast<int>(l->kind), scaled);
  }
  return result;
}

ErrorCode bgpic_reset_scaled_layers(VmState*, DisplayRecord* d, BgPicRecord* p, int recreate_buffers)
{
  if (!p) return ERR_NONE;
  const ErrorCode layers = layers_drop_display_states(p);
  bgpic_drop_display_scale(p);
  const ErrorCode code = recreate_buffers && d ? display_alloc_backbuffers(d, p) : ERR_NONE;
  return code ? code : layers;
}
