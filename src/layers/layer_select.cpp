/*
 * Makes the pixels behind a layer drawable and brings the layer up to date when drawing ends.
 * layer_select_target checks position and frame, then layer_prepare_draw_target turns pixel-less
 * kinds into brush layers and hands over to the target function of the kind. These give the layer
 * an object of its own through make_private, so that drawing does not show in other layers.
 * layer_selection_ended later drops what was derived from the old pixels and draws the layer
 * again. Separately, select_bgpic_layers and bgpic_layer_mode_ended bracket the layer mode of a
 * picture and share the area list in dbuf_dirty.
 */
#include "layers/layer_select.h"

#include "display/async_draw.h"
#include "display/display_list.h"
#include "display/display_record.h"
#include "display/output_state.h"
#include "layers/anim_layers.h"
#include "layers/bgpic_store.h"
#include "layers/brush_store.h"
#include "layers/compositor.h"
#include "layers/dirty_rects.h"
#include "layers/layer_list.h"
#include "layers/layer_render.h"
#include "layers/layer_transform.h"
#include "layers/layer_use.h"
#include "layers/output_select.h"
#include "media/anim/anim_record.h"
#include "pixel/bitmap/bitmap_geometry.h"
#include "pixel/bitmap/picture.h"

namespace {

// Compared exactly: a matrix of 1.0001, 0, 0, 1 already counts as a transform.
bool is_identity(const double m[4]) { return m[0] == 1 && m[1] == 0 && m[2] == 0 && m[3] == 1; }

bool shown_elsewhere(int kind, ObjectRef ref, const pmLayer* layer)
{
  BgPicRecord* p = nullptr;
  void* other = nullptr;
  return find_layer_using(kind, ref, layer, &p, &other) != 0;
}

// The layer shows a copy of its object that only it shows, unless it
// already shows such an orphan: copy makes one and the layer is repointed.
template <typename Record>
ErrorCode make_private(VmState* s, pmLayer* l, int kind, Record** record, int orphaned, LayerObjectCopier copy)
{
  // Being orphaned is not enough, as two layers can show the same orphan: the first one selected
  // gets a copy, the other keeps the original.
  if (orphaned && !shown_elsewhere(kind, l->object, l)) return ERR_NONE;
  void* made = nullptr;
  // A failed copy leaves both the layer and *record on the old object.
  if (ErrorCode code = copy(s, *record, &made)) return code;
  *record = static_cast<Record*>(made);
  // Repointed before the purge, which could not let go of the old object while this layer still
  // showed it. The caller's *record is the copy by now, so the purge cannot leave it dangling.
  layer_set_object(l, (*record)->header.ref);
  // The object it showed may have been waiting for its last layer.
  purge_freed_objects(s, layer_kind_purge_bit(kind));
  return ERR_NONE;
}

// Text, shape and vector-path layers: their pixels become a brush that only
// this layer shows, and the layer a BRUSH layer in the same place.
ErrorCode become_brush_layer(VmState* s, pmLayer* l)
{
  // Kept because l->kind changes at the end, while the old states must be freed as the kind they
  // were made for.
  const int kind = static_cast<int>(l->kind);
  LayerState* base = l->base;
  LayerPixels px;
  if (kind == OBJ_TEXTOBJECT) {
    if (ErrorCode code = layer_source_bitmaps(s, l, base, 0, 0, -1, &px)) return code;
  } else {
    // A base without pixels is drawn once with the default transform, so the brush gets the
    // untransformed picture. With separate transformed states nothing is drawn here and a missing
    // bitmap ends in ERR_WRONGUSAGE.
    if (!base->own_bitmap && l->current == base) {
      TransformRecord plain;
      copy_default_transform(&plain);
      if (ErrorCode code = layer_render_item(s, l, 0, nullptr, base, nullptr, &plain, LAYER_RENDER_STATE))
        return code;
    }
    if (!base->own_bitmap) return ERR_WRONGUSAGE;
    px = LayerPixels{base->own_bitmap, base->own_mask, base->own_alpha, base->drawn_width, base->drawn_height, 0};
  }
  const int w = px.width, h = px.height;
  BitmapHandle *bitmap = nullptr, *mask = nullptr, *alpha = nullptr;
  // Copies, because the states that px may point into are freed below.
  if (ErrorCode code = bitmap_copy_convert(px.bitmap, px.mask, px.alpha, 0, 0, w, h, 0, nullptr, nullptr, &bitmap,
                                           &mask, &alpha))
    return code;
  auto* st = reinterpret_cast<BitmapLayerState*>(layer_state_new(OBJ_BRUSH));
  ObjectRef ref = automatic_ref();
  BrushRecord* b = nullptr;
  ErrorCode code = st ? brush_add_record(&ref, 0, w, h, w, 0, nullptr, bitmap, mask ? TRANSPARENT_FROM_LAYER_MASK : -1,
                                         mask, alpha, nullptr, &b)
                      : ERR_MEM;
  // Whatever failed, a missing state or the brush record, ends here: the copies are given back,
  // and the layer still has its old states and kind.
  if (code) {
    bitmap_free(bitmap);
    plane_free(mask);
    plane_free(alpha);
    layer_item_free(OBJ_BRUSH, st ? &st->head : nullptr);
    return code;
  }
  // Lets make_private in brush_target see an orphan that only this layer shows, so the pixels are
  // not copied a second time.
  b->orphaned = 1;
  // The old placement, without pixels or clip region.
  LayerState& head = st->head;
  head.x = base->x, head.y = base->y, head.width = w, head.height = h;
  head.anchored_x = base->anchored_x, head.anchored_y = base->anchored_y;
  head.drawn_x = base->drawn_x, head.drawn_y = base->drawn_y;
  head.drawn_width = w, head.drawn_height = h;
  // The three pointers may share states, and each state must be freed once. With current equal to
  // transformed but not to base, the first test skips, the second frees that state and the last
  // call frees the base.
  if (l->current != l->transformed && l->current != base) layer_item_free(kind, l->current);
  if (l->transformed != base) layer_item_free(kind, l->transformed);
  layer_item_free(kind, base);
  // The transformed states are gone but l->transform is kept; layer_selection_ended builds them
  // again from it.
  l->base = l->transformed = l->current = &head;
  l->kind = OBJ_BRUSH;
  layer_set_object(l, b->header.ref);
  l->undo_object = b->header.ref;
  return ERR_NONE;
}

ErrorCode brush_target(VmState* s, pmLayer* l, LayerDrawTarget* out)
{
  BrushRecord* b = nullptr;
  if (ErrorCode code = brush_find(s, l->object, &b, LOOKUP_ORPHANS | LOOKUP_HARDWARE)) return code;
  if (ErrorCode code = make_private(s, l, OBJ_BRUSH, &b, b->orphaned, brush_copy_for_layers)) return code;
  // Marks the copy as the layer's own, so the next selection draws into it again instead of
  // copying it once more.
  b->orphaned = 1;
  if (b->image_type != IMAGETYPE_RASTER) {
    // Drawn into, it is pixels from now on.
    b->image_type = IMAGETYPE_RASTER;
    // Done after make_private, so it is the private record that gives up its picture, not one that
    // other layers show.
    picture_unref(b->picture);
    b->picture = nullptr;
  }
  *out = LayerDrawTarget{b->bitmap, b->mask, b->alpha, b->width, b->height};
  return ERR_NONE;
}

// For anims the freed flag plays the part that orphaned has for brushes. Disk anims and bad frames
// are refused only after the copy; layer_select_target tests both beforehand, so on that path no
// copy is made in vain.
ErrorCode anim_target(VmState* s, pmLayer* l, int frame, LayerDrawTarget* out)
{
  AnimRecord* a = nullptr;
  if (ErrorCode code = find_anim(s, l->object, &a, LOOKUP_ORPHANS)) return code;
  if (ErrorCode code = make_private(s, l, OBJ_ANIM, &a, a->freed, anim_copy_for_layers)) return code;
  a->freed = 1;
  // Frames count from 1: frame 3 is index 2, and frame 0 becomes -1 and is refused.
  const int f = frame - 1;
  if (a->from_disk) return ERR_ANIMDISK;
  if (f < 0 || f >= a->frame_count) return ERR_ANIMFRAME;
  *out = LayerDrawTarget{a->bitmaps[f], a->masks[f], a->alphas[f], a->width, a->height};
  return ERR_NONE;
}

ErrorCode bgpic_part_target(VmState* s, pmLayer* l, LayerDrawTarget* out)
{
  LayerState* st = l->base;
  // Pixels held by the state itself belong to this layer already, so no private copy is needed.
  if (st->own_bitmap) {
    *out = LayerDrawTarget{st->own_bitmap, st->own_mask, st->own_alpha, st->drawn_width, st->drawn_height};
    return ERR_NONE;
  }
  BgPicRecord* p = nullptr;
  if (ErrorCode code = bgpic_find(s, l->object, &p, LOOKUP_ORPHANS)) return code;
  // Its master is what would be drawn into, at another size than the one
  // the layer shows.
  if (p->width != p->master_width || p->height != p->master_height) return ERR_WRONGUSAGE;
  if (ErrorCode code = make_private(s, l, OBJ_BGPICPART, &p, p->orphaned, bgpic_copy_for_layers)) return code;
  p->orphaned = 1;
  p->image_type = IMAGETYPE_RASTER;
  picture_unref(static_cast<PictureHandle*>(p->picture));
  p->picture = nullptr;
  // The derived planes go first, then the logical and current sets become aliases of the master,
  // so one drawing reaches all three. The size check above is what makes this possible.
  bgpic_free_derived(p);
  p->logical_bitmap = p->cur_bitmap = p->master_bitmap;
  p->logical_mask = p->cur_mask = p->master_mask;
  p->logical_alpha = p->cur_alpha = p->master_alpha;
  *out = LayerDrawTarget{p->master_bitmap, p->master_mask, p->master_alpha, p->master_width, p->master_height};
  return ERR_NONE;
}

}  // namespace

// The checks change nothing in the layer. *layer is set once they pass, so it is filled even when
// the preparation then fails.
ErrorCode layer_select_target(VmState* s, BgPicRecord* p, int position, int frame, pmLayer** layer,
                              LayerDrawTarget* out)
{
  pmLayer* l = p ? layer_by_index(p, position) : nullptr;
  if (!l) return ERR_LAYERRANGE;
  if (l->kind == OBJ_ANIM) {
    // Frame 0 means that none was given, hence a different error from a frame out of range.
    if (!frame) return ERR_MISSINGPARAMTR;
    AnimRecord* a = nullptr;
    if (ErrorCode code = find_anim(s, l->object, &a, LOOKUP_ORPHANS)) return code;
    if (a->from_disk) return ERR_ANIMDISK;
    if (frame < 1 || frame > a->frame_count) return ERR_ANIMFRAME;
  } else if (frame) {
    return ERR_NOANMLAYER;
  }
  *layer = l;
  return layer_prepare_draw_target(s, l, frame, out);
}

ErrorCode layer_prepare_draw_target(VmState* s, pmLayer* l, int frame, LayerDrawTarget* out)
{
  if (is_async_draw_target(l)) return ERR_RENDERADLAYER;
  const int kind = static_cast<int>(l->kind);
  if (kind == OBJ_VIDEO) return ERR_VIDEOLAYER;
  if (kind == OBJ_TEXTOBJECT || kind == OBJ_TEXTOUT || kind == OBJ_PRINT || kind == OBJ_VECTORPATH ||
      is_shape_layer_kind(kind)) {
    if (ErrorCode code = become_brush_layer(s, l)) return code;
  }
  // Reads l->kind afresh, not the local kind: a text layer has become OBJ_BRUSH by now and must go
  // to brush_target.
  switch (l->kind) {
    case OBJ_BRUSH:
    case OBJ_BRUSHPART: return brush_target(s, l, out);
    case OBJ_ANIM: return anim_target(s, l, frame, out);
    case OBJ_BGPICPART: return bgpic_part_target(s, l, out);
    default: return ERR_WRONGUSAGE;
  }
}

// Hands out the addresses of the plane pointers, so that a new plane can be stored in the record
// itself. It makes no private copy and relies on layer_prepare_draw_target having done so; the
// addresses hold only as long as the record does.
ErrorCode layer_source_plane_slots(VmState* s, pmLayer* l, int frame, LayerPlaneSlots* out)
{
  switch (l->kind) {
    case OBJ_BRUSH:
    case OBJ_BRUSHPART: {
      BrushRecord* b = nullptr;
      if (ErrorCode code = brush_find(s, l->object, &b, LOOKUP_ORPHANS | LOOKUP_HARDWARE)) return code;
      *out = LayerPlaneSlots{&b->bitmap, &b->mask, &b->alpha, b->width, b->height, &b->transparent_color, nullptr};
      return ERR_NONE;
    }
    case OBJ_ANIM: {
      AnimRecord* a = nullptr;
      if (ErrorCode code = find_anim(s, l->object, &a, LOOKUP_ORPHANS)) return code;
      const int f = frame - 1;
      if (a->from_disk || f < 0 || f >= a->frame_count) return ERR_ANIMFRAME;
      *out = LayerPlaneSlots{&a->bitmaps[f], &a->masks[f], &a->alphas[f], a->width, a->height, nullptr, nullptr};
      return ERR_NONE;
    }
    case OBJ_BGPICPART: {
      LayerState* st = l->base;
      if (st->own_bitmap) {
        *out = LayerPlaneSlots{&st->own_bitmap, &st->own_mask, &st->own_alpha, st->drawn_width, st->drawn_height,
                               nullptr, nullptr};
        return ERR_NONE;
      }
      BgPicRecord* p = nullptr;
      if (ErrorCode code = bgpic_find(s, l->object, &p, LOOKUP_ORPHANS)) return code;
      *out = LayerPlaneSlots{&p->master_bitmap, &p->master_mask,  &p->master_alpha,
                             p->master_width,   p->master_height, reinterpret_cast<int32_t*>(&p->transparent_color),
                             p};
      return ERR_NONE;
    }
    default: return ERR_WRONGUSAGE;
  }
}

ErrorCode layer_selection_ended(VmState* s, OutputState* o, const BgPicRecord* proxy, bool planes)
{
  auto* l = static_cast<pmLayer*>(proxy->proxy_target);
  const DisplayRecord* d = display_current();
  // Must stand before the first read through l, as the layer may have been removed during the
  // selection.
  if (!d || &d->output != o || !o->bgpic || bgpic_of_layer(l) != o->bgpic) return ERR_NONE;
  // Drawing into frame 3 while the layer shows frame 2 changes nothing on the display.
  if (l->kind == OBJ_ANIM && anim_layer_frame(l->base) != proxy->proxy_frame) return ERR_NONE;
  const bool scaled = d && d->layerscale && (d->ev.scale_x != 1.0 || d->ev.scale_y != 1.0);
  // What was made from the old pixels goes.
  layer_free_filtered(l);
  // These are often one and the same state, so the call must bear being repeated on it.
  for (LayerState* st : {l->base, l->transformed, l->current}) layer_item_free_border(st);
  if (planes) layer_free_shadows(l);
  ErrorCode code = ERR_NONE;
  if (!is_identity(l->transform.matrix))
    code = build_layer_transform(s, l, LAYER_PASS_FOLLOW);
  else if (scaled)
    code = rebuild_layer(s, l);
  // Drawn even when the rebuild failed; the error is returned afterwards.
  if (!l->hidden) draw_layer(s, l, 0);
  return code;
}

ErrorCode select_bgpic_layers(VmState* s, const ObjectRef* ref)
{
  DisplayRecord* d = display_current();
  OutputState* o = output_current();
  BgPicRecord* target = d ? d->output.bgpic : nullptr;
  if (ref) {
    if (ErrorCode code = bgpic_find(s, *ref, &target, 0)) return code;
  }
  // Selecting the same picture again keeps the areas collected so far.
  if (o->device.kind == OBJ_BGPIC && target == o->current_bgpic) return ERR_NONE;
  // The previous selection is ended before the remaining checks, so an error below does not bring
  // it back.
  if (o->device.kind != OBJ_DISPLAY && !o->dbuf_active) {
    if (ErrorCode code = end_select(s, o, 0)) return code;
  }
  // Double buffering needs layers off: a picture cannot take layers then.
  if (!d || !o->layers_on || o->dbuf_active || !target) return ERR_NOLAYERS;
  // The display's own picture may be selected although it is shown; one shown elsewhere may not.
  if (target != o->bgpic && bgpic_shown(target)) return ERR_SELECTBGPIC;
  // The list is made once and reused. Allocating it before the state is saved means that ERR_MEM
  // does not leave the output half switched.
  if (!o->dbuf_dirty && !(o->dbuf_dirty = dirty_rects_new())) return ERR_MEM;
  dirty_rects_clear(o->dbuf_dirty);
  o->device.target_bitmap = o->device.target_mask = o->device.target_alpha = nullptr;
  // Saved while the output still has its old kind and picture, which the next lines overwrite.
  display_save_output_state(o, OBJ_BGPIC, target->width);
  o->current_bgpic = target;
  o->device.kind = OBJ_BGPIC;
  return ERR_NONE;
}

void bgpic_layer_mode_ended(VmState* s, OutputState* o, int no_redraw)
{
  BgPicRecord* p = o->current_bgpic;
  // Cleared before the redraw below, so that the added layers take part in it.
  for (pmLayer* l = layer_first(p); l; l = layer_next(l)) l->pending = 0;
  const DisplayRecord* d = display_current();
  if (!no_redraw && o->dbuf_dirty && d && &d->output == o) {
    dirty_rects_merge(o->dbuf_dirty);
    dirty_rects_redraw(s, o->dbuf_dirty);
  }
  // Emptied even when nothing was redrawn, or the next use of the list would start with stale
  // areas.
  dirty_rects_clear(o->dbuf_dirty);
}
