/*
 * Keeps a picture's layers as a linked list from back to front, in which position 1 is the
 * back-most. add_bitmap_layer builds a state for add_layer, which takes over the pixels, links the
 * record, builds a transformed or display-scaled state where needed and may draw the layer;
 * layer_show_added can put a plain one on the output. A layer's base, transformed and current
 * states may be one object, so code that frees or changes them compares the pointers first.
 * Removal detaches the layer, frees its record and then purges objects left without a user.
 */
#include "layers/layer_list.h"

#include <cstring>

#include "base/error_text.h"
#include "base/mem.h"
#include "base/text_encoding.h"
#include "core/args/number_convert.h"
#include "core/events/buttons.h"
#include "core/objects/object_data.h"
#include "core/vm/vm.h"
#include "display/async_draw.h"
#include "display/clip_regions.h"
#include "display/display_list.h"
#include "display/display_record.h"
#include "display/output_state.h"
#include "layers/bgpic_store.h"
#include "layers/brush_store.h"
#include "layers/compositor.h"
#include "layers/dirty_rects.h"
#include "layers/filter_chain.h"
#include "layers/layer_render.h"
#include "layers/layer_transform.h"
#include "layers/layer_use.h"
#include "display/safe_blit.h"
#include "layers/object_effects.h"

namespace {

// Indexed by the bit number of the PURGE_ value. An entry stays null until layer_purge_register
// fills it, and purge_freed_objects skips null entries.
FreedObjectPurge g_purges[5] = {};

// The comparison is exact and covers the matrix alone; an anchor does not make a transform count
// as one.
bool is_identity(const double m[4]) { return m[0] == 1 && m[1] == 0 && m[2] == 0 && m[3] == 1; }

// Covers shadow and border. Transparency and filters are not touched here; add_layer copies them
// itself when it was given attributes.
void copy_style(pmLayer* l, const ObjectAttributes& a)
{
  l->shadow_on = a.shadow.on;
  l->shadow_color = a.shadow.color;
  l->shadow_size = a.shadow.size;
  l->shadow_direction = a.shadow.direction;
  l->shadow_radius = a.shadow.radius;
  l->shadow_sigma = a.shadow.sigma;
  l->border_on = a.border.on;
  l->border_color = a.border.color;
  l->border_size = a.border.size;
}

// The anchor moves the picture back by its share of the drawn size; a line
// keeps its end points.
void apply_anchor(pmLayer* l, LayerState* st, int x, int y, int width, int height)
{
  l->anchor_x = l->transform.anchorx;
  l->anchor_y = l->transform.anchory;
  // A line records its anchor but keeps the coordinates it was given.
  if (l->kind == OBJ_LINE) return;
  st->anchored_x = shift_by_anchor(st->x, width, l->anchor_x, -1);
  st->anchored_y = shift_by_anchor(st->y, height, l->anchor_y, -1);
  // Keeps the distance between the drawn and the logical place: with st->x 100, drawn x 110 and
  // anchored_x 75 the result is 85. The 64-bit sum is clamped, so it can't wrap.
  st->drawn_x = clamp_i32(int64_t{st->anchored_x} + x - st->x);
  st->drawn_y = clamp_i32(int64_t{st->anchored_y} + y - st->y);
}

// Links the layer at the position; true when it was inserted rather than
// appended at the end.
bool insert_at(BgPicRecord* p, pmLayer* l, int position)
{
  // The back-most place has no layer before it to insert after, so it needs a case of its own.
  if (position == 1) {
    list_insert(&p->layers, &l->links, nullptr);
    return true;
  }
  // The count first: a position near the int limit never walks that far.
  if (position > 1 && int64_t{position} - 1 <= layer_count(p)) {
    // With three layers, position 4 still passes the test: the layer goes behind the third and the
    // result is true. Position 5, or 0, is appended below and gives false.
    list_insert_after(&layer_by_index(p, position - 1)->links, &l->links);
    return true;
  }
  list_add_tail(&p->layers, &l->links);
  return false;
}

// The layer gives way to l: its buttons, clip region, flag and object data.
void hand_over(BgPicRecord* p, pmLayer* replaced, pmLayer* l)
{
  // The buttons are pointed at l so that freeing the replaced layer does not remove them.
  for (pmBGPicButton* b = p->buttons.first; b; b = b->next)
    if (b->type == LAYERBUTTON && b->layer == replaced) b->layer = l;
  l->base->clip_region = replaced->base->clip_region;
  // The source pointers are cleared after the copy, so the clip region and the object data keep
  // one holder and are not released with the replaced layer. add_layer calls this with the roles
  // exchanged to take the handover back.
  replaced->base->clip_region = nullptr;
  l->no_clip_transform = replaced->no_clip_transform;
  l->object_data = replaced->object_data;
  replaced->object_data = nullptr;
}

// Copies positions and leaves the sizes alone, so the new layer keeps its own width and height.
void keep_placement(LayerState* to, const LayerState* from)
{
  to->x = from->x, to->y = from->y;
  to->anchored_x = from->anchored_x, to->anchored_y = from->anchored_y;
  to->drawn_x = from->drawn_x, to->drawn_y = from->drawn_y;
}

// Each distinct state of the new layer takes the placement of the replaced
// layer's matching state.
void keep_placements(pmLayer* l, const pmLayer* replaced)
{
  keep_placement(l->base, replaced->base);
  // A state that is shared has been given its placement already. Without the comparisons the
  // replaced layer's transformed or scaled placement would overwrite the base one.
  if (l->transformed != l->base) keep_placement(l->transformed, replaced->transformed);
  if (l->current != l->base && l->current != l->transformed) keep_placement(l->current, replaced->current);
}

void free_record(VmState* s, BgPicRecord* p, pmLayer* l, int with_buttons)
{
  // The buttons are matched by the layer pointer, so they go while the record is still there. The
  // contents are freed next, then the record is unlinked, and its memory goes last.
  if (with_buttons && p) button_remove_for_layer(s, &p->buttons, l);
  layer_free_items(s, l);
  list_remove(&l->links);
  mem_free(l);
}

void detach(VmState* s, pmLayer* l)
{
  const LayerKindOps* ops = layer_kind_ops(static_cast<int>(l->kind));
  if (ops && ops->detach) ops->detach(s, l);
}

bool group_is(const pmLayer* l, const char* name)
{
  const std::string_view g = layer_group(l);
  if (g.empty()) return false;
  // The group is a string_view without a terminating zero, while the comparison wants a C string;
  // the zero-filled buffer supplies it. This relies on layer_group giving at most LAYER_GROUP_SIZE
  // bytes.
  char group[LAYER_GROUP_SIZE + 1] = {};
  std::memcpy(group, g.data(), g.size());
  return text_compare_nocase(group, name) == 0;
}

// Accepts one bit: 4 gives slot 2, while 0 or a combination such as 3 gives -1.
int purge_slot(int bit)
{
  for (int i = 0; i < 5; i++)
    if (bit == 1 << i) return i;
  return -1;
}

}  // namespace

// Takes ownership of state, bitmap, mask and alpha on success and on failure alike, so the caller
// must not free them after the call. On failure *out is null and the list is as it was before.
ErrorCode add_layer(VmState* s, int kind, ObjectRef ref, int x, int y, int width, int height,
                    const TransformRecord* transform, const ObjectAttributes* attrs, BitmapHandle* bitmap,
                    BitmapHandle* mask, BitmapHandle* alpha, LayerState* state, int insert_position, int options,
                    pmLayer** out)
{
  if (out) *out = nullptr;
  BgPicRecord* p = current_bgpic();
  auto* l = static_cast<pmLayer*>(state && p ? mem_alloc(sizeof(pmLayer), 1) : nullptr);
  // A missing state or picture ends here as well and is reported as ERR_MEM. The pixels are freed
  // one by one because the state does not own them yet.
  if (!l) {
    layer_item_free(kind, state);
    bitmap_free(bitmap);
    plane_free(mask);
    plane_free(alpha);
    return ERR_MEM;
  }
  // From here the state owns the pixels and the record owns the state.
  state->own_bitmap = bitmap, state->own_mask = mask, state->own_alpha = alpha;
  state->anchored_x = state->x, state->anchored_y = state->y;
  state->drawn_x = x, state->drawn_y = y;
  state->drawn_width = width, state->drawn_height = height;
  l->kind = static_cast<uint32_t>(kind);
  // All three start as the same state; build_layer_transform is called further down when a
  // separate one may be needed.
  l->base = l->transformed = l->current = state;
  // Meant for the time before the layer is linked, as it does not take the record out of the list;
  // unlink_fail does that first.
  auto fail = [&](ErrorCode code) {
    layer_free_items(s, l);
    mem_free(l);
    return code;
  };

  // The replaced layer is the one at the given position; an insert position
  // in the attributes would name another.
  pmLayer* replaced = (options & LAYER_REPLACE) ? layer_by_index(p, insert_position) : nullptr;
  ObjectAttributes defaults;
  if (!attrs) copy_default_attrs(&defaults);
  copy_style(l, attrs ? *attrs : defaults);
  if (attrs) {
    l->transparency = attrs->transparency;
    std::memcpy(l->filters, attrs->filters, sizeof l->filters);
    l->shape_filters = filters_shape_enabled(l->filters);
    if (attrs->hidden) options |= LAYER_HIDDEN;
    if (attrs->name[0]) {
      // The replaced layer is passed as the one to skip, so its successor can take the same name
      // while both exist.
      if (ErrorCode code = layer_set_name(l, attrs->name, replaced)) return fail(code);
    }
    if (attrs->insert_position > 0 && !replaced) {
      const int n = layer_count(p);
      // With three layers an attribute position of 9 becomes 4. On an empty picture it stays 9,
      // which insert_at appends anyway.
      insert_position = n > 0 && attrs->insert_position > n + 1 ? n + 1 : attrs->insert_position;
    }
  }
  if (transform)
    l->transform = *transform;
  else
    copy_default_transform(&l->transform);
  DisplayRecord* d = display_current();

  l->hidden = (options & LAYER_HIDDEN) ? 1 : 0;
  // Marks a visible layer added to the display's own picture while a picture is the output.
  l->pending = !l->hidden && output_current()->device.kind == OBJ_BGPIC && d && d->output.bgpic == p;
  // A replacing layer takes its clip region from the replaced one in hand_over instead.
  if (!(options & LAYER_REPLACE)) state->clip_region = p->clip_region;
  p->layers_changed = 1;
  apply_anchor(l, state, x, y, width, height);
  l->object = l->undo_object = ref;

  // insert_at stands first in the condition, so it runs for a replacement too. The new layer then
  // sits at the position and the old one moves one forward: replacing 2 of 3 gives four layers
  // until the old record is freed.
  bool full_redraw = insert_at(p, l, insert_position) && !(options & LAYER_REPLACE);
  if (replaced) {
    options |= LAYER_CALLER_DRAWS;
    hand_over(p, replaced, l);
  }
  // The transformed state, with its display pass, and a plain layer's
  // display-scaled state: a failure takes the new layer out again.
  auto unlink_fail = [&](ErrorCode code) {
    if (replaced) {
      // The replaced layer keeps what it handed over.
      hand_over(p, l, replaced);
    }
    list_remove(&l->links);
    return fail(code);
  };
  ErrorCode code = ERR_NONE;
  if (!is_identity(l->transform.matrix)) {
    code = build_layer_transform(s, l, LAYER_PASS_FOLLOW);
    // A transformed layer needs the layer system to draw it, unless the caller has said that it
    // draws.
    if (!code && !(options & LAYER_CALLER_DRAWS)) full_redraw = true;
  } else if ((options & LAYER_DISPLAY_SCALE) && display_scales_layers(d, p)) {
    code = build_layer_transform(s, l, LAYER_PASS_DISPLAY);
  }
  // The last point of failure. The replaced layer is still whole up to here and is given up below.
  if (code) return unlink_fail(code);
  if (replaced) {
    if (options & LAYER_KEEP_PLACEMENT) keep_placements(l, replaced);
    if (options & LAYER_KEEP_FILTERS) {
      std::memcpy(l->filters, replaced->filters, sizeof l->filters);
      l->shape_filters = replaced->shape_filters;
      // The filters are applied after the transform step, so they are run here when no filtered
      // bitmap of the base state exists yet.
      if (filters_any_enabled(l->filters) && !l->base->filtered_bitmap) layer_apply_filters(s, l, l->base, 1);
    }
    // The notice and the hook below get the replaced layer while its record is still valid, so
    // both come before free_record.
    async_draw_notify(ADEV_LAYER_REPLACED, replaced);
    if (const LayerKindOps* ops = layer_kind_ops(static_cast<int>(replaced->kind)); ops && ops->replaced)
      ops->replaced(s, replaced, l);
    // The kind is read before free_record releases the record, and the purge follows the freeing.
    const int purge = layer_kind_purge_bit(static_cast<int>(replaced->kind));
    free_record(s, p, replaced, 1);
    purge_freed_objects(s, purge);
  }
  const bool plain = !full_redraw && !filters_any_enabled(l->filters) && !l->transparency && !l->shadow_on &&
                     !l->border_on;
  // A layer with filters, transparency, shadow or border, or one put in at a place, is drawn here
  // even with LAYER_CALLER_DRAWS. A plain one at the end of the list is left undrawn.
  if (!plain && !(options & LAYER_REPLACE) && !l->hidden) draw_layer(s, l, 0);
  if (out) *out = l;
  return ERR_NONE;
}

ErrorCode layer_show_added(VmState* s, pmLayer* l)
{
  // Hidden and transformed layers are passed over without an error.
  if (!l || l->hidden || !is_identity(l->transform.matrix)) return ERR_NONE;
  OutputState* o = output_current();
  DisplayRecord* d = display_current();
  if (o->device.kind == OBJ_BGPIC) {
    // A picture selected in layer mode: shown when the selection ends.
    if (d) push_layer_bounds(s, d->output.dbuf_dirty, l, l->current);
    return ERR_NONE;
  }
  if (o->device.kind == OBJ_DISPLAY && d && d->layerscale && d->scale_width && d->scale_height &&
      (d->ev.scale_x != 1.0 || d->ev.scale_y != 1.0)) {
    // Only the layer system has the layer's pixels at the display's scale.
    draw_layer(s, l, 0);
    return ERR_NONE;
  }
  // On a software display with a work buffer the layer is still drawn by draw_layer, in a
  // different mode; the direct blit below is for what remains.
  if (o->device.kind == OBJ_DISPLAY && !o->dbuf_active && !o->dbuf_hardware && d && d->work_buffer) {
    draw_layer(s, l, 1);
    return ERR_NONE;
  }
  LayerPixels px;
  if (ErrorCode code = layer_source_bitmaps(s, l, l->current, 0, 0, -1, &px)) return code;
  const BgPicRecord* target = o->current_bgpic;
  if (!target) return ERR_NONE;
  const LayerState* st = l->current;
  // The source offset counts for unfiltered pixels; a filtered bitmap is read from its corner at
  // 0, 0.
  const int sx = px.filtered ? 0 : state_source_x(static_cast<int>(l->kind), st);
  const int sy = px.filtered ? 0 : state_source_y(static_cast<int>(l->kind), st);
  return safe_blit(s, px.bitmap, sx, sy, o->device.target_bitmap, st->drawn_x, st->drawn_y, st->drawn_width,
                   st->drawn_height, px.width, px.height, target->width, target->height,
                   SBLIT_HW_DBUF | SBLIT_LAYERS | SBLIT_BACK_BUFFER, px.mask, px.alpha, target->clip_region);
}

// Gathers the look of an existing layer in the form add_layer takes. The name and the insert
// position keep their defaults, so a layer built from it does not inherit them.
ObjectAttributes layer_style_attrs(const pmLayer* l)
{
  ObjectAttributes a;
  copy_default_attrs(&a);
  a.hidden = l->hidden;
  a.transparency = l->transparency;
  a.shadow.on = l->shadow_on;
  a.shadow.color = l->shadow_color;
  a.shadow.size = l->shadow_size;
  a.shadow.direction = l->shadow_direction;
  a.shadow.radius = l->shadow_radius;
  a.shadow.sigma = l->shadow_sigma;
  a.border.on = l->border_on;
  a.border.color = l->border_color;
  a.border.size = l->border_size;
  std::memcpy(a.filters, l->filters, sizeof a.filters);
  return a;
}

ErrorCode add_bitmap_layer(VmState* s, int kind, ObjectRef ref, int source_x, int source_y, int x, int y, int width,
                           int height, const TransformRecord* transform, const ObjectAttributes* attrs,
                           BitmapHandle* bitmap, BitmapHandle* mask, BitmapHandle* alpha, int insert_position,
                           int options, pmLayer** out)
{
  // A kind that is not a bitmap layer kind gives no state either and ends in ERR_MEM below, with
  // the pixels freed as the caller expects.
  auto* st = reinterpret_cast<BitmapLayerState*>(is_bitmap_layer_kind(kind) ? layer_state_new(kind) : nullptr);
  if (!st) {
    bitmap_free(bitmap);
    plane_free(mask);
    plane_free(alpha);
    if (out) *out = nullptr;
    return ERR_MEM;
  }
  st->head.x = x, st->head.y = y, st->head.width = width, st->head.height = height;
  st->source_x = source_x, st->source_y = source_y;
  // The same x, y and size serve as the logical and the drawn values, so the layer starts
  // unscaled. From this call on add_layer answers for the state and the pixels.
  return add_layer(s, kind, ref, x, y, width, height, transform, attrs, bitmap, mask, alpha, &st->head,
                   insert_position, options, out);
}

void remove_layer_record(VmState* s, pmLayer* layer, int no_refresh, LayerRect* bounds, DirtyRectList* dirty,
                         int stop_video)
{
  // The area with the border and the shadow, found while the layer still
  // has its kind (a border not built yet is built from its pixels).
  const LayerRect area = layer_bounds(s, layer, layer->current);
  // Handed out before the record is freed, for callers that do their own drawing.
  if (bounds) *bounds = area;
  if (!no_refresh) {
    // Without its kind the rebuilt area no longer holds the layer.
    const uint32_t kind = layer->kind;
    // An immediate refresh runs while the layer is still linked, hence the changed kind. It is put
    // back below because the detach hook, the purge bit and the freeing of the states depend on
    // it.
    layer->kind = OBJ_NOOBJECT;
    if (dirty)
      dirty_rects_push(dirty, area.x, area.y, area.width, area.height, 1);
    else
      refresh_rect(s, area.x, area.y, area.width, area.height);
    layer->kind = kind;
  }
  if (stop_video) detach(s, layer);
  // The picture is found through the layer itself, so this has to come before the record is
  // unlinked.
  BgPicRecord* p = bgpic_of_layer(layer);
  if (p) p->layers_changed = 1;
  const int purge = layer_kind_purge_bit(static_cast<int>(layer->kind));
  free_record(s, p, layer, 1);
  purge_freed_objects(s, purge);
}

void layers_free_all(VmState* s, BgPicRecord* p, int purge, int with_buttons)
{
  // free_record unlinks the layer, so the first one is fetched anew on each turn. Nothing is
  // redrawn and async draw targets are not looked for; callers have to do both.
  while (pmLayer* l = layer_first(p)) {
    detach(s, l);
    free_record(s, p, l, with_buttons);
  }
  if (purge) purge_freed_objects(s, PURGE_ALL);
}

void layer_purge_register(int bit, FreedObjectPurge purge)
{
  // An unknown bit is ignored, and a second registration for the same bit replaces the first.
  if (int i = purge_slot(bit); i >= 0) g_purges[i] = purge;
}

void purge_freed_objects(VmState* s, int kinds)
{
  if (kinds & PURGE_BRUSHES) brush_free_orphans(s);
  // Brushes and pictures have direct calls, so these three slots are the ones run through the
  // table.
  for (int slot : {1, 2, 4})  // anims, text objects, videos
    if ((kinds & (1 << slot)) && g_purges[slot]) g_purges[slot](s);
  if (kinds & PURGE_BGPICS) bgpic_free_orphans(s);
  // Runs for a kinds value of 0 too, which is what layer_kind_purge_bit gives for kinds without a
  // purge of their own.
  free_orphan_clip_regions(s);
}

int layer_kind_purge_bit(int kind)
{
  switch (kind) {
    case OBJ_BRUSH:
    case OBJ_BRUSHPART: return PURGE_BRUSHES;
    case OBJ_ANIM: return PURGE_ANIMS;
    case OBJ_TEXTOBJECT: return PURGE_TEXTOBJECTS;
    case OBJ_BGPICPART: return PURGE_BGPICS;
    case OBJ_VIDEO: return PURGE_VIDEOS;
    default: return 0;
  }
}

void layer_free_items(VmState* s, pmLayer* l)
{
  const int kind = static_cast<int>(l->kind);
  // Distinct states are freed once. current is compared with both others, because it may share
  // either of them and would otherwise be freed twice.
  if (l->current != l->transformed && l->current != l->base) layer_item_free(kind, l->current);
  if (l->transformed != l->base) layer_item_free(kind, l->transformed);
  layer_item_free(kind, l->base);
  // The record itself stays allocated; the cleared pointers leave nothing that leads to the freed
  // states.
  l->base = l->transformed = l->current = nullptr;
  mem_free(l->name);
  l->name = nullptr;
  objdata_free_all(s, &l->object_data);
}

ErrorCode layer_set_name(pmLayer* layer, const char* name, const pmLayer* skip)
{
  const size_t length = std::strlen(name);
  // The length excludes the final zero, so a name of exactly LAYER_NAME_MAX bytes is accepted.
  if (length > LAYER_NAME_MAX) return ERR_NAMETOOLONG;
  if (const BgPicRecord* p = current_bgpic()) {
    for (const pmLayer* l = layer_first(p); l; l = layer_next(l)) {
      if (l == skip) continue;
      // Its own old name is no clash (the command frees it first); its group is.
      if (l != layer && l->name && text_compare_nocase(l->name, name) == 0) return ERR_NAMEUSED;
      // Names and groups share one namespace, since an argument string may mean either. The
      // comparison ignores case.
      if (group_is(l, name)) return ERR_NAMEUSED;
    }
  }
  // The copy is made before the old name is freed, so running out of memory leaves the layer named
  // as it was.
  auto* copy = static_cast<char*>(mem_alloc(length + 1, 0));
  if (!copy) return ERR_MEM;
  std::memcpy(copy, name, length + 1);
  mem_free(layer->name);
  layer->name = copy;
  return ERR_NONE;
}

// Walks the list, so the cost grows with its length.
int layer_count(const BgPicRecord* p)
{
  int n = 0;
  for (const pmLayer* l = layer_first(p); l; l = layer_next(l)) n++;
  return n;
}

// Positions start at 1. For n = 3 the count falls to 2, 1 and 0, and the third layer is returned;
// past the end the result is null.
pmLayer* layer_by_index(const BgPicRecord* p, int n)
{
  if (n < 1) return nullptr;
  for (pmLayer* l = layer_first(p); l; l = layer_next(l))
    if (--n == 0) return l;
  return nullptr;
}

// Searches the current picture, so a layer of another picture gives -1 even though it is listed
// there.
int layer_position(const pmLayer* layer)
{
  const BgPicRecord* p = current_bgpic();
  int n = 1;
  for (const pmLayer* l = p ? layer_first(p) : nullptr; l; l = layer_next(l), n++)
    if (l == layer) return n;
  return -1;
}

// Gives the first match from the back, or 0 when there is none, a value that is no position.
int layer_index_by_name(const BgPicRecord* p, const char* name)
{
  int n = 1;
  for (const pmLayer* l = layer_first(p); l; l = layer_next(l), n++)
    if (l->name && text_compare_nocase(l->name, name) == 0) return n;
  return 0;
}

ErrorCode layer_arg_index(VmState* s, int arg, int* out) { return layer_arg_index_of(s, arg, current_bgpic(), out); }

ErrorCode layer_arg_index_of(VmState* s, int arg, const BgPicRecord* p, int* out)
{
  const int type = vm_type(s, arg);
  // A number is passed on as it stands, without a range check. A string of digits is taken as a
  // name, not as a position.
  if (type == VM_TNUMBER) {
    *out = number_to_i32(vm_to_number(s, arg));
    return ERR_NONE;
  }
  if (type == VM_TSTRING) {
    const char* name = vm_to_string(s, arg);
    if ((*out = p ? layer_index_by_name(p, name) : 0) > 0) return ERR_NONE;
    set_error_arg_string(name);
    return ERR_FINDLAYER;
  }
  set_error_arg_index(arg);
  return ERR_STRORNUM;
}

// One step of a walk over the layers an argument names. The caller starts running at 0 and calls
// again while it is not negative; a number or a layer's name ends the walk after one layer.
ErrorCode layer_arg_lookup(VmState* s, int arg, BgPicRecord* p, pmLayer** out, int* running, int* is_group)
{
  *out = nullptr;
  *is_group = 0;
  const int type = vm_type(s, arg);
  if (type == VM_TNUMBER) {
    *running = -1;
    return (*out = layer_by_index(p, number_to_i32(vm_to_number(s, arg)))) ? ERR_NONE : ERR_LAYERRANGE;
  }
  if (type != VM_TSTRING) {
    set_error_arg_index(arg);
    return ERR_STRORNUM;
  }
  const char* name = vm_to_string(s, arg);
  // A layer's own name is tried before the groups.
  if (int n = layer_index_by_name(p, name); n > 0) {
    *out = layer_by_index(p, n);
    *running = -1;
    return ERR_NONE;
  }
  // A group: the first member at or after the running index.
  int index = 0;
  pmLayer* l = layer_first(p);
  // index counts from 0, unlike the positions elsewhere, and stays in step with l so that it can
  // be compared with running.
  for (; l && (index < *running || !group_is(l, name)); l = layer_next(l)) index++;
  // A negative running means the walk had ended before, so another call fails.
  if (!l || *running < 0) {
    set_error_arg_string(name);
    return ERR_FINDLAYER;
  }
  *out = l;
  *is_group = 1;
  *running = -1;
  // Looks ahead so that the caller learns now whether there is more. With members at indexes 1 and
  // 4 the first call returns the one at 1 and sets running to 4; the second returns the other and
  // leaves -1.
  for (const pmLayer* m = layer_next(l); m; m = layer_next(m)) {
    ++index;
    if (group_is(m, name)) {
      *running = index;
      break;
    }
  }
  return ERR_NONE;
}
