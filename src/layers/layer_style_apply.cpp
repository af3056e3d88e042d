// Applying style tables to layers (SetLayerStyle and the commands built on
// it): each table is read whole into a working copy of the layer, so a key
// that is refused leaves the layer as it was; then the copy is written into
// the layer and the layer moved, transformed again or drawn again, and its
// old and new areas collected for one redraw at the end of the command.
#include <cmath>
#include <cstring>
#include <exception>
#include <string>

#include "base/error_text.h"
#include "base/mem.h"
#include "core/args/command_args.h"
#include "core/args/number_convert.h"
#include "core/auxlib/auxlib.h"
#include "core/vm/vm.h"
#include "display/async_draw.h"
#include "display/clip_regions.h"
#include "display/coordinates.h"
#include "display/display_list.h"
#include "display/display_record.h"
#include "display/output_state.h"
#include "layers/anim_layers.h"
#include "layers/compositor.h"
#include "layers/filter_chain.h"
#include "layers/dirty_rects.h"
#include "layers/layer_commands.h"
#include "layers/layer_list.h"
#include "layers/layer_render.h"
#include "layers/layer_style.h"
#include "layers/layer_style_internal.h"
#include "layers/layer_transform.h"
#include "layers/object_effects.h"

namespace {

bool is_identity(const double m[4]) { return m[0] == 1 && m[1] == 0 && m[2] == 0 && m[3] == 1; }

// Where one command's areas go: its own list, or, while a picture is the
// output, the display's refresh list (refresh_rect), drawn at EndSelect.
struct Damage {
  VmState* s;
  DirtyRectList* list;
  void push(const LayerRect& r) const
  {
    if (list)
      dirty_rects_push(list, r.x, r.y, r.width, r.height, 1);
    else
      refresh_rect(s, r.x, r.y, r.width, r.height);
  }
  void push_layer(pmLayer* l) const { push(layer_bounds(s, l, l->current)); }
};

// A number key that must be finite; 1 when present.
int finite_key(VmState* s, int index, const char* key, double* out, ErrorCode* code)
{
  if (!opt_get_double(s, index, key, out, nullptr)) return 0;
  if (!std::isfinite(*out)) *code = ERR_WRONGUSAGE;
  return 1;
}

// A size key: an integer, or a percentage that is a scale factor.
ErrorCode size_key(VmState* s, int index, const char* key, int32_t* size, double* scale, bool* changed)
{
  double v = 0;
  int percent = 0;
  if (!opt_get_number_or_percent(s, index, key, 0, 1, &v, &percent, nullptr)) return ERR_NONE;
  if (!std::isfinite(v)) return ERR_WRONGUSAGE;
  if (v < 0) return ERR_BADDIMENSIONS;
  if (percent) {
    if (v == 0) return ERR_BADDIMENSIONS;
    if (*scale != v || *size != 0) *changed = true;
    *scale = v;
    *size = 0;
  } else if (const int n = number_to_i32(v); n != 0) {
    if (*size != n || *scale != 1) *changed = true;
    *size = n;
    *scale = 1;
  } else if (*size != 0) {
    // 0: no target size (the scale factor stays).
    *size = 0;
    *changed = true;
  }
  return ERR_NONE;
}

// Step 3: transform, anchor, position.
ErrorCode read_geometry_keys(VmState* s, int index, StyleWork* w)
{
  TransformRecord& t = w->copy.transform;
  double m[4];
  int have_matrix = 0;
  opt_get_matrix(s, index, "transform", m, &have_matrix);
  bool scale_changed = false;
  if (have_matrix) {
    for (double v : m)
      if (!std::isfinite(v)) return ERR_WRONGUSAGE;
    if (m[0] == 0 || m[3] == 0) return ERR_WRONGUSAGE;
    // The matrix in use given again (a table read back) changes nothing.
    const bool explicit_now = t.explicit_matrix[0] != 0 || t.explicit_matrix[1] != 0 ||
                              t.explicit_matrix[2] != 0 || t.explicit_matrix[3] != 0;
    const double identity[4] = {1, 0, 0, 1};
    const bool same = std::memcmp(m, explicit_now ? t.explicit_matrix : identity, sizeof m) == 0 &&
                      (explicit_now || (is_identity(t.matrix) && !t.width && !t.height && t.rotate == 0));
    if (!same) {
      std::memcpy(t.explicit_matrix, m, sizeof m);
      t.rotate = 0, t.width = t.height = 0, t.scalex = t.scaley = 1;
      w->transform_changed = true;
    }
  } else {
    ErrorCode code = ERR_NONE;
    double v = 0;
    if (finite_key(s, index, "scalex", &v, &code)) {
      if (code) return code;
      if (v == 0) return ERR_BADDIMENSIONS;
      if (v != t.scalex || t.width) scale_changed = true;
      t.scalex = v, t.width = 0;
    }
    if (finite_key(s, index, "scaley", &v, &code)) {
      if (code) return code;
      if (v == 0) return ERR_BADDIMENSIONS;
      if (v != t.scaley || t.height) scale_changed = true;
      t.scaley = v, t.height = 0;
    }
    if ((code = size_key(s, index, "width", &t.width, &t.scalex, &scale_changed)) != ERR_NONE) return code;
    if ((code = size_key(s, index, "height", &t.height, &t.scaley, &scale_changed)) != ERR_NONE) return code;
    if (finite_key(s, index, "rotate", &v, &code)) {
      if (code) return code;
      if (v != t.rotate) {
        t.rotate = std::fmod(v, 360.0);
        scale_changed = true;
      }
    }
  }
  double v = 0;
  if (scale_changed) {
    // A size, scale or turn of its own replaces an explicit matrix.
    std::memset(t.explicit_matrix, 0, sizeof t.explicit_matrix);
    w->transform_changed = true;
  }
  for (int axis = 0; axis < 2; axis++) {
    const char* key = axis ? "anchory" : "anchorx";
    double* anchor = axis ? &w->copy.anchor_y : &w->copy.anchor_x;
    if (!opt_get_double(s, index, key, &v, nullptr)) continue;
    // NaN passes "outside 0..1" and would reach an integer cast.
    if (!(v >= 0 && v <= 1)) return ERR_WRONGUSAGE;
    if (v != *anchor) w->anchor_changed = true;
    *anchor = v;
    (axis ? t.anchory : t.anchorx) = v;
  }
  if (!w->line_points) {
    int n = 0;
    if (opt_get_int(s, index, "translatex", &n, nullptr))
      w->x_given = w->x_relative = true, w->x = n;
    else if (opt_get_int(s, index, "x", &n, nullptr))
      w->x_given = true, w->x = n;
    if (opt_get_int(s, index, "translatey", &n, nullptr))
      w->y_given = w->y_relative = true, w->y = n;
    else if (opt_get_int(s, index, "y", &n, nullptr))
      w->y_given = true, w->y = n;
  }
  if (w->cursor_given && (w->x_given || w->y_given || w->anchor_changed)) return ERR_WRONGUSAGE;
  return ERR_NONE;
}

int clamp255(double v) { return number_to_i32(std::isnan(v) ? 0 : v < 0 ? 0 : v > 255 ? 255 : v); }

// Step 4: smoothing, transparency and filters.
ErrorCode read_look_keys(VmState* s, int index, StyleWork* w)
{
  pmLayer& c = w->copy;
  int n = 0;
  if (opt_get_int(s, index, "smoothscale", &n, nullptr) && (n != 0) != (c.transform.smooth != 0)) {
    c.transform.smooth = n != 0;
    if (!is_identity(c.transform.matrix)) w->transform_changed = true;
  }
  double v = 0;
  if (opt_get_number_or_percent(s, index, "transparency", 255, 0, &v, nullptr, nullptr)) {
    const int t = clamp255(v);
    if (t != c.transparency) w->restyled = true;
    c.transparency = t;
  }
  if (ErrorCode code = parse_layer_filters(s, index, c.filters, nullptr)) return code;
  FilterSlot& tint = c.filters[FILTER_TINT];
  if (opt_get_number_or_percent(s, index, "tint", 255, 0, &v, nullptr, nullptr)) {
    tint.ints[FILTER_TINT_LEVEL] = clamp255(v);
    tint.enabled = tint.ints[FILTER_TINT_LEVEL] != 0;
  }
  uint32_t colour = 0;
  if (opt_get_color(s, index, "tintcolor", &colour, nullptr)) tint.ints[FILTER_TINT_COLOUR] = static_cast<int32_t>(colour);
  if (opt_get_int(s, index, "clearfilters", &n, nullptr) && n) std::memset(c.filters, 0, sizeof c.filters);
  if (std::memcmp(c.filters, w->layer->filters, sizeof c.filters) != 0) {
    w->filters_changed = w->restyled = true;
    c.shape_filters = filters_shape_enabled(c.filters);
  }
  return ERR_NONE;
}

// Step 5: visibility, shadow, border, clip region and stacking.
ErrorCode read_state_keys(VmState* s, int index, StyleWork* w)
{
  pmLayer& c = w->copy;
  const pmLayer& l = *w->layer;
  int n = 0;
  if (opt_get_int(s, index, "hidden", &n, nullptr)) {
    c.hidden = n != 0;
    if (c.hidden != l.hidden) w->restyled = true;
  }
  ShadowAttrs shadow{c.shadow_on, c.shadow_color, c.shadow_size, c.shadow_direction, c.shadow_radius, c.shadow_sigma};
  if (opt_get_int(s, index, "shadow", &n, nullptr) && !n) shadow.on = 0;
  if (ErrorCode code = read_shadow_attrs(s, index, &shadow)) return code;
  c.shadow_on = shadow.on, c.shadow_color = shadow.color, c.shadow_size = shadow.size;
  c.shadow_direction = shadow.direction, c.shadow_radius = shadow.radius, c.shadow_sigma = shadow.sigma;
  w->shadow_changed = c.shadow_on != l.shadow_on ||
                      (c.shadow_on && (c.shadow_color != l.shadow_color || c.shadow_size != l.shadow_size ||
                                       c.shadow_direction != l.shadow_direction ||
                                       c.shadow_radius != l.shadow_radius || c.shadow_sigma != l.shadow_sigma));
  BorderAttrs border{c.border_on, c.border_color, c.border_size};
  if (ErrorCode code = read_border_attrs(s, index, 1, &border)) return code;
  c.border_on = border.on, c.border_color = border.color, c.border_size = border.size;
  w->border_changed = c.border_on != l.border_on ||
                      (c.border_on && (c.border_color != l.border_color || c.border_size != l.border_size));
  ObjectRef ref{0, nullptr};
  w->clip = l.base->clip_region;
  if (opt_get_object_ref(s, index, "clipregion", &ref, nullptr)) {
    ClipRegion* region = nullptr;
    if (!(ref.id == -1 && !ref.handle)) {
      if (ErrorCode code = clip_region_find(ref, 0, &region)) return code;
    }
    if (region != w->clip) w->clip_changed = true;
    w->clip = region;
  }
  if (opt_get_int(s, index, "nocliptransform", &n, nullptr)) c.no_clip_transform = n != 0;
  if (opt_get_layer_id(s, index, "z", &w->z, nullptr)) {
    if (w->z < 0) return ERR_WRONGUSAGE;
    w->z_given = true;
  }
  if (w->shadow_changed || w->border_changed) w->restyled = true;
  return ERR_NONE;
}

// Moves each separate state's anchored and drawn place with the anchor.
void reanchor(pmLayer* l)
{
  if (l->kind == OBJ_LINE) return;
  LayerState* states[] = {l->base, l->transformed, l->current};
  for (int i = 0; i < 3; i++) {
    LayerState* st = states[i];
    if ((i > 0 && st == l->base) || (i > 1 && st == l->transformed)) continue;
    const int ax = shift_by_anchor(st->x, st->width, l->anchor_x, -1);
    const int ay = shift_by_anchor(st->y, st->height, l->anchor_y, -1);
    st->drawn_x = clamp_i32(int64_t{st->drawn_x} + ax - st->anchored_x);
    st->drawn_y = clamp_i32(int64_t{st->drawn_y} + ay - st->anchored_y);
    st->anchored_x = ax, st->anchored_y = ay;
  }
}

// The private clip copies of the transformed and current states go.
void drop_state_clips(VmState* s, pmLayer* l)
{
  for (LayerState* st : {l->transformed, l->current}) {
    if (st == l->base || !st->clip_region) continue;
    if (st->clip_region->is_private) clip_region_free(s, st->clip_region);
    st->clip_region = nullptr;
    if (l->current == l->transformed) break;
  }
}

// The layer's transform made again from its record: an identity drops the
// transformed states, anything else draws them again. On failure the
// record and states are those of before.
ErrorCode rebuild_transform(VmState* s, pmLayer* l, const TransformRecord& old)
{
  TransformRecord& t = l->transform;
  transform_matrix_build(&t, l->base->width, l->base->height);
  LayerState *old_transformed = l->transformed, *old_current = l->current;
  ErrorCode code = ERR_NONE;
  if (is_identity(t.matrix)) {
    t.matrix_used = 0;
    l->transformed = l->current = l->base;
    if (display_scales_layers(display_current(), current_bgpic()))
      code = build_layer_transform(s, l, LAYER_PASS_DISPLAY);
    if (code) {
      l->transformed = old_transformed, l->current = old_current;
    } else {
      const int kind = static_cast<int>(l->kind);
      if (old_current != old_transformed && old_current != l->base && old_current != l->current)
        layer_item_free(kind, old_current);
      if (old_transformed != l->base) layer_item_free(kind, old_transformed);
    }
  } else {
    code = build_layer_transform(s, l, LAYER_PASS_FOLLOW);
  }
  if (code) t = old;
  return code;
}

// A record drawn as another kind is freed as that kind when it is
// replaced: while it is drawn its states give way to a stand-in of the new
// kind with the base's placement and clip region, and they go with their
// own kind once the drawing has replaced the record (or come back).
struct KindSwap {
  int old_kind = 0;
  LayerState* states[3] = {};  // base, transformed, current while swapped
  bool swap(pmLayer* l, int new_kind)
  {
    LayerState* stand_in = layer_state_new(new_kind);
    if (!stand_in) return false;
    const LayerState* b = l->base;
    stand_in->clip_region = b->clip_region;
    stand_in->x = b->x, stand_in->y = b->y, stand_in->width = b->width, stand_in->height = b->height;
    stand_in->drawn_x = b->drawn_x, stand_in->drawn_y = b->drawn_y;
    stand_in->anchored_x = b->anchored_x, stand_in->anchored_y = b->anchored_y;
    stand_in->drawn_width = b->drawn_width, stand_in->drawn_height = b->drawn_height;
    old_kind = static_cast<int>(l->kind);
    states[0] = l->base, states[1] = l->transformed, states[2] = l->current;
    l->base = l->transformed = l->current = stand_in;
    return true;
  }
  // The drawing failed: the record is as it was.
  void restore(pmLayer* l)
  {
    if (!states[0]) return;
    l->base->clip_region = nullptr;  // the old base's
    layer_item_free(static_cast<int>(l->kind), l->base);
    l->base = states[0], l->transformed = states[1], l->current = states[2];
    states[0] = nullptr;
  }
  // The record was replaced: its old states go, each once.
  void release()
  {
    if (!states[0]) return;
    states[0]->clip_region = nullptr;  // the new layer's now
    if (states[2] != states[1] && states[2] != states[0]) layer_item_free(old_kind, states[2]);
    if (states[1] != states[0]) layer_item_free(old_kind, states[1]);
    layer_item_free(old_kind, states[0]);
    states[0] = nullptr;
  }
};

// Case b: the layer drawn again from the working tail at its position, in
// place of its record; *layer becomes the new record.
ErrorCode rerender(VmState* s, pmLayer** layer, StyleWork* w, const Damage& damage)
{
  pmLayer* l = *layer;
  BgPicRecord* p = current_bgpic();
  LayerState* tail = w->tail.get();
  const LayerState* base = l->base;
  // The new place: moved by the translate keys, or given (100000 keeps).
  const int64_t nx = !w->x_given || (!w->x_relative && w->x == USELAYERPOSITION) ? base->x
                     : w->x_relative                                               ? int64_t{base->x} + w->x
                                                                                   : w->x;
  const int64_t ny = !w->y_given || (!w->y_relative && w->y == USELAYERPOSITION) ? base->y
                     : w->y_relative                                               ? int64_t{base->y} + w->y
                                                                                   : w->y;
  if (!w->line_points) {
    tail->x = clamp_i32(nx);
    tail->y = clamp_i32(ny);
  }
  damage.push_layer(l);
  const pmLayer kept = *l;
  std::string name = l->name ? l->name : "";
  const bool named = l->name != nullptr;
  const int position = layer_position(l);
  const TransformRecord transform = w->copy.transform;
  // The record is drawn as the kind and object the table asks for; it goes
  // with the replace, or is put back when drawing fails.
  KindSwap swapped;
  if (w->kind != static_cast<int>(l->kind)) {
    // What plays into the layer stops: it would draw into a freed record.
    const LayerKindOps* old_ops = layer_kind_ops(static_cast<int>(l->kind));
    if (old_ops && old_ops->detach) old_ops->detach(s, l);
    if (!swapped.swap(l, w->kind)) return ERR_MEM;
  }
  l->kind = static_cast<uint32_t>(w->kind);
  layer_set_object(l, w->object);
  const int flags = LAYER_RENDER_REPLACE | (w->copy.hidden ? LAYER_HIDDEN : 0);
  const LayerKindOps* ops = layer_kind_ops(w->kind);
  ErrorCode code = ops && ops->render ? layer_render_item(s, l, position, nullptr, tail, nullptr, &transform, flags)
                                      : ERR_UNIMPLCMD;
  if (code) {
    swapped.restore(l);
    l->kind = kept.kind;
    layer_set_object(l, kept.object);
    return code;
  }
  swapped.release();
  pmLayer* fresh = layer_by_index(p, position);
  if (!fresh) return ERR_INTERNAL;
  layer_take_style(fresh, kept);
  std::memcpy(fresh->group, kept.group, sizeof fresh->group);
  if (named) {
    char* copy = static_cast<char*>(mem_alloc(name.size() + 1, 0));
    if (!copy) return ERR_MEM;
    std::memcpy(copy, name.c_str(), name.size() + 1);
    mem_free(fresh->name);
    fresh->name = copy;
  }
  *layer = fresh;
  return ERR_NONE;
}

// Steps 6 to 9 for the table read into w.
ErrorCode update_layer(VmState* s, pmLayer** layer, StyleWork* w, const Damage& damage)
{
  pmLayer* l = *layer;
  if (w->shadow_changed || w->filters_changed) {
    layer_free_shadows(l);
    damage.push_layer(l);
  }
  if (w->border_changed || w->filters_changed) {
    damage.push_layer(l);
    layer_free_style(l);
  }
  if (w->filters_changed) layer_free_filtered(l);
  // Step 7: the style of the working copy.
  const TransformRecord old_transform = l->transform;
  const pmLayer& c = w->copy;
  l->hidden = c.hidden;
  l->transparency = c.transparency;
  l->shadow_on = c.shadow_on, l->shadow_color = c.shadow_color, l->shadow_size = c.shadow_size;
  l->shadow_direction = c.shadow_direction, l->shadow_radius = c.shadow_radius, l->shadow_sigma = c.shadow_sigma;
  l->border_on = c.border_on, l->border_color = c.border_color, l->border_size = c.border_size;
  std::memcpy(l->filters, c.filters, sizeof l->filters);
  l->shape_filters = c.shape_filters;
  l->no_clip_transform = c.no_clip_transform;
  if (w->z_given && layer_set_z(l, w->z)) w->restyled = true;

  ErrorCode code = ERR_NONE;
  const bool moved = w->x_given || w->y_given;
  if (w->rerender) {
    l->anchor_x = c.anchor_x, l->anchor_y = c.anchor_y;
    if (w->clip_changed) {
      drop_state_clips(s, l);
      l->base->clip_region = w->clip;
    }
    code = rerender(s, layer, w, damage);
    l = *layer;
  } else if (moved || w->anchor_changed || w->transform_changed || w->clip_changed) {
    damage.push_layer(l);
    if (w->anchor_changed) {
      l->anchor_x = c.anchor_x, l->anchor_y = c.anchor_y;
      l->transform.anchorx = c.anchor_x, l->transform.anchory = c.anchor_y;
      reanchor(l);
    }
    if (moved) {
      const LayerState* b = l->base;
      int x = USELAYERPOSITION, y = USELAYERPOSITION, relative = 0;
      if (w->x_given) {
        x = w->x_relative || w->x == USELAYERPOSITION ? w->x : resolve_x_coordinate(w->x, b->width, 0, l->anchor_x);
        if (w->x_relative) relative |= MOVE_RELATIVE_X;
      }
      if (w->y_given) {
        y = w->y_relative || w->y == USELAYERPOSITION ? w->y : resolve_y_coordinate(w->y, b->height, 0, l->anchor_y);
        if (w->y_relative) relative |= MOVE_RELATIVE_Y;
      }
      move_layer(s, l, -1, -1, x, y, 1, relative, nullptr);
    }
    const bool separate = l->transformed != l->base || l->current != l->base;
    if (w->clip_changed) {
      drop_state_clips(s, l);
      l->base->clip_region = w->clip;
    }
    if (w->transform_changed || (w->clip_changed && w->clip && separate) || (w->anchor_changed && separate)) {
      TransformRecord t = c.transform;
      t.anchorx = l->anchor_x, t.anchory = l->anchor_y;
      l->transform = t;
      code = rebuild_transform(s, l, old_transform);
    }
  } else if (w->restyled) {
    if (w->filters_changed && is_async_draw_target(l)) async_draw_notify(ADEV_LAYER_CHANGED, l);
    damage.push_layer(l);
  }
  // Step 9: the new area, also after a refused rebuild (the old picture).
  damage.push_layer(l);
  return code;
}

// One table (argument index) applied to one layer.
ErrorCode apply_layer_style(VmState* s, pmLayer** layer, int index, int group_member, int* purge,
                            const Damage& damage)
{
  layer_style_release_scratch();
  if (vm_type(s, index) != VMAPI_TTABLE) {
    set_error_arg_index(index);
    return ERR_TABEXPECTED;
  }
  StyleWork w{*layer, **layer, static_cast<int>((*layer)->kind)};
  w.object = (*layer)->object;
  w.copy.anchor_x = (*layer)->anchor_x, w.copy.anchor_y = (*layer)->anchor_y;
  ErrorCode code = ERR_NONE;
  if (!group_member && (code = read_kind_keys(s, index, &w)) != ERR_NONE) return code;
  if ((code = read_geometry_keys(s, index, &w)) != ERR_NONE) return code;
  if ((code = read_look_keys(s, index, &w)) != ERR_NONE) return code;
  if ((code = read_state_keys(s, index, &w)) != ERR_NONE) return code;
  *purge |= w.purge;
  return update_layer(s, layer, &w, damage);
}

bool any_effect(const BgPicRecord* p)
{
  for (const pmLayer* l = layer_first(p); l; l = layer_next(l))
    if (l->effect_flag) return true;
  return false;
}

// The end of a style command, also when a key raised an error: what was
// collected is redrawn, the replaced objects purged.
struct StyleCommand {
  VmState* s;
  BgPicRecord* picture;
  int no_redraw;
  LocalDirtyRects local;
  int purge = 0;
  StyleCommand(VmState* vm, BgPicRecord* p, int quiet) : s(vm), picture(p), no_redraw(quiet) {}
  StyleCommand(const StyleCommand&) = delete;
  StyleCommand& operator=(const StyleCommand&) = delete;
  ~StyleCommand()
  {
    if (!no_redraw && !any_effect(picture)) dirty_rects_redraw(s, &local.list);
    purge_freed_objects(s, purge);
    picture->layers_changed = 1;
  }
};

}  // namespace

int layer_set_z(pmLayer* l, int z)
{
  BgPicRecord* p = current_bgpic();
  const int n = layer_count(p);
  const int target = z == 0 || z > n ? n : z;
  const int from = layer_position(l);
  if (from == target || from < 0) return 0;
  list_remove(&l->links);
  // Among the other n - 1 layers, it goes after the (target - 1)-th.
  if (target == 1)
    list_insert(&p->layers, &l->links, nullptr);
  else
    list_insert_after(&layer_by_index(p, target - 1)->links, &l->links);
  return 1;
}

ErrorCode set_layer_style_args(VmState* s, int count, int no_redraw)
{
  if (ErrorCode code = layer_guard(output_current())) return code;
  DisplayRecord* d = nullptr;
  if (ErrorCode code = display_current_required(&d)) return code;
  BgPicRecord* p = current_bgpic();
  if (!p) return ERR_NOLAYERS;
  StyleCommand command(s, p, no_redraw);
  const Damage damage{s, output_current()->device.kind == OBJ_BGPIC ? nullptr : &command.local.list};
  for (int arg = 1; arg <= count; arg += 2) {
    int running = 0, is_group = 0;
    do {
      pmLayer* l = nullptr;
      if (ErrorCode code = layer_arg_lookup(s, arg, p, &l, &running, &is_group)) return code;
      if (ErrorCode code = apply_layer_style(s, &l, arg + 1, is_group, &command.purge, damage)) return code;
    } while (running >= 0);
  }
  return ERR_NONE;
}

ErrorCode set_layer_pos_frame(VmState* s, pmLayer* layer, int x, int y, int frame, int no_redraw)
{
  const int top = vm_get_top(s);
  if (layer->name)
    vm_push_string(s, layer->name);
  else
    vm_push_number(s, layer_position(layer));
  vm_new_table(s);
  table_set_int(s, "x", x);
  table_set_int(s, "y", y);
  if (layer->kind == OBJ_ANIM) table_set_int(s, "frame", frame);
  // The worker reads its pairs from argument 1: they go below the arguments
  // of the caller for the call.
  vm_insert(s, 1);
  vm_insert(s, 1);
  const ErrorCode code = set_layer_style_args(s, 2, no_redraw);
  vm_remove(s, 1);
  vm_remove(s, 1);
  vm_set_top(s, top);
  return code;
}
