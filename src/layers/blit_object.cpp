#include "layers/blit_object.h"

#include <cmath>

#include "core/args/number_convert.h"
#include "display/coordinates.h"
#include "display/display_list.h"
#include "display/display_record.h"
#include "display/output_state.h"
#include "display/safe_blit.h"
#include "layers/anim_layers.h"
#include "layers/bgpic_store.h"
#include "layers/brush_store.h"
#include "layers/compositor.h"
#include "layers/dirty_rects.h"
#include "layers/filter_chain.h"
#include "layers/layer_list.h"
#include "layers/layer_render.h"
#include "layers/layer_transform.h"
#include "layers/object_effects.h"
#include "layers/output_select.h"
#include "media/anim/anim_frames.h"
#include "media/anim/anim_record.h"
#include "pixel/bitmap/bitmap_blit.h"
#include "pixel/bitmap/bitmap_geometry.h"
#include "pixel/bitmap/bitmap_planes.h"

namespace {

bool is_identity(const double m[4]) { return m[0] == 1 && m[1] == 0 && m[2] == 0 && m[3] == 1; }

// The object as the engine draws it: its planes, a source rectangle of a
// source of src_w x src_h, and whether it is a hardware or vector brush.
struct Source {
  BrushRecord* brush = nullptr;
  const BitmapHandle* bitmap = nullptr;
  const BitmapHandle* mask = nullptr;
  const BitmapHandle* alpha = nullptr;
  int src_w = 0, src_h = 0;
};

ErrorCode resolve_brush(VmState* s, const BlitRequest& r, int lookup, Source* src, int* width, int* height)
{
  OutputState* o = output_current();
  const int kind = o->device.kind;
  const BgPicRecord* p = o->current_bgpic;
  if (output_kind_is_selection(kind) && p && p->proxy_kind == OBJ_BRUSH &&
      object_ref_equal(p->header.ref, r.ref)) {
    ErrorCode code = end_select(s, o, 0);
    if (code) return code;
  }
  if ((o->dbuf_active && o->dbuf_hardware_brushes) || o->device.target_is_video) lookup |= LOOKUP_HARDWARE;
  BrushRecord* b = nullptr;
  ErrorCode code = brush_find(s, r.ref, &b, lookup);
  if (code) return code;
  // A hardware brush belongs to one display: elsewhere it cannot be drawn.
  if (b->hardware && b->display && b->display != display_current()) return ERR_INCOMPATBRUSH;
  if (r.kind == OBJ_BRUSHPART && b->image_type != 0) return ERR_BRUSHTYPE;
  if (b->image_type == 1 && b->vector_transformed && o->layers_on) return ERR_TFVBRUSH;
  src->brush = b;
  src->bitmap = b->bitmap;
  src->mask = b->mask;
  src->alpha = b->alpha;
  src->src_w = b->width;
  src->src_h = b->height;
  if (r.kind == OBJ_BRUSH) {
    *width = b->width;
    *height = b->height;
  }
  return ERR_NONE;
}

// ---- ANIM source ----
// A frame of an anim: the selection drawing into that very frame ends
// first. A disk anim's frame is decoded for this blit into temporaries.
ErrorCode resolve_anim(VmState* s, const BlitRequest& r, int lookup, Source* src, OwnedPlanes* temporaries,
                       AnimLayerFrame* frame, int* width, int* height)
{
  OutputState* o = output_current();
  const BgPicRecord* p = o->current_bgpic;
  if (output_kind_is_selection(o->device.kind) && p && p->proxy_kind == OBJ_ANIM && p->proxy_frame == r.frame &&
      object_ref_equal(p->header.ref, r.ref)) {
    if (ErrorCode code = end_select(s, o, 0)) return code;
  }
  AnimRecord* a = nullptr;
  if (ErrorCode code = find_anim(s, r.ref, &a, lookup)) return code;
  if (r.frame < 0 || r.frame >= a->frame_count) return ERR_ANIMFRAME;
  BitmapHandle *bitmap = nullptr, *mask = nullptr, *alpha = nullptr;
  if (ErrorCode code = get_anim_frame(a, r.frame, 0, 0, &bitmap, &mask, &alpha)) return code;
  if (a->from_disk) temporaries->take(bitmap, mask, alpha, a->width, a->height);
  *frame = AnimLayerFrame{r.frame, a->frame_count, anim_frame_delay(a, r.frame)};
  src->bitmap = bitmap;
  src->mask = mask;
  src->alpha = alpha;
  src->src_w = *width = a->width;
  src->src_h = *height = a->height;
  return ERR_NONE;
}
// ---- end of the ANIM source ----

// The current frame of a video, of the video's displayed size, drawn
// whole. Without a video library nothing is found.
ErrorCode resolve_video(VmState* s, const BlitRequest& r, int lookup, Source* src, int* width, int* height)
{
  const LayerKindOps* ops = layer_kind_ops(OBJ_VIDEO);
  if (!ops || !ops->object_size) return ERR_UNIMPLCMD;
  int frame_w = 0, frame_h = 0;
  if (ErrorCode code = ops->object_size(s, r.ref, lookup, &src->src_w, &src->src_h, &frame_w, &frame_h)) return code;
  src->bitmap = r.source_bitmap;
  *width = src->src_w;
  *height = src->src_h;
  return ERR_NONE;
}

// A rectangle of a picture: id -1 is the current display's own (even
// orphaned). A selection drawing into the picture ends first, so that the
// rectangle is read from what was drawn.
ErrorCode resolve_bgpic_part(VmState* s, const BlitRequest& r, int lookup, Source* src, BgPicRecord** out)
{
  BgPicRecord* p = nullptr;
  if (!r.ref.handle && r.ref.id == -1) {
    const DisplayRecord* d = display_current();
    if (!d || !(p = d->output.bgpic)) return object_not_found(r.ref, ERR_FINDBGPIC);
  } else if (ErrorCode code = bgpic_find(s, r.ref, &p, lookup)) {
    return code;
  }
  OutputState* o = output_current();
  const BgPicRecord* proxy = o->current_bgpic;
  if (output_kind_is_selection(o->device.kind) && proxy && proxy->proxy_kind == OBJ_BGPIC && proxy->proxy_target == p) {
    if (ErrorCode code = end_select(s, o, 0)) return code;
  }
  src->bitmap = p->logical_bitmap;
  src->mask = p->logical_mask;
  src->alpha = p->logical_alpha;
  src->src_w = p->width;
  src->src_h = p->height;
  *out = p;
  return ERR_NONE;
}

// Bitmap-out mode: the rectangle of the source handed back instead of drawn
// (the source itself when it is the whole picture and not a temporary).
ErrorCode hand_out(const BlitRequest& r, const BitmapHandle* bitmap, bool temporary, int sx, int sy, int width,
                   int height, int src_w, int src_h, OwnedPlanes* composed)
{
  if (output_current()->layers_on) return ERR_NONE;
  if (sx == 0 && sy == 0 && width == src_w && height == src_h) {
    *r.bitmap_out = const_cast<BitmapHandle*>(bitmap);
    if (temporary) {
      composed->bitmap = nullptr;  // the caller owns it now
      *r.owned_out = 1;
    }
    return ERR_NONE;
  }
  BitmapHandle *copy = nullptr, *no_mask = nullptr, *no_alpha = nullptr;
  ErrorCode code = bitmap_copy_convert(bitmap, nullptr, nullptr, sx, sy, width, height, 0, nullptr, nullptr, &copy,
                                       &no_mask, &no_alpha);
  if (code) return code;
  *r.bitmap_out = copy;
  *r.owned_out = 1;
  return ERR_NONE;
}

// The transparency of an object that has no temporaries of its own: a new
// plane over the rectangle (of its size when the rectangle starts at 0, 0,
// else of the source's), from the source alpha scaled, the mask at the
// level, or the level alone.
ErrorCode transparency_plane(const Source& src, int sx, int sy, int w, int h, int level, OwnedPlanes* plane)
{
  const bool at_origin = sx == 0 && sy == 0;
  const int pw = at_origin ? w : src.src_w, ph = at_origin ? h : src.src_h;
  BitmapHandle* a = alpha_plane_new(pw, ph, 1, nullptr, 0);
  if (!a) return ERR_ALLOCALPHA;
  if (src.alpha) {
    alpha_copy(src.alpha, sx, sy, a, sx, sy, w, h, ALPHA_COPY, 0);
    alpha_copy_scaled(a, a, ph, level);
  } else if (src.mask) {
    mask_to_alpha(src.mask, sx, sy, a, sx, sy, w, h, static_cast<uint8_t>(level));
  } else {
    alpha_fill_rect(a, sx, sy, w, h, static_cast<uint8_t>(level));
  }
  plane->alpha = a;
  plane->width = pw;
  plane->height = ph;
  return ERR_NONE;
}

// ---- With layers on ------------------------------------------------------------------

// The object as a layer of the current picture (the source rectangle and
// the position resolved, the anchor not yet applied). A plain front-most
// layer is shown here; the layer system draws any other.
// The layer adders take the pixels they are given (also when they fail):
// a disk anim's decoded frame, a video's frame, a composed picture part.
struct LayerSource {
  const Source& src;
  const BgPicRecord* picture;
  OwnedPlanes* frame;        // ANIM: a disk anim's decoded frame, or empty
  AnimLayerFrame anim;       // ANIM: the frame shown
  BitmapHandle* video;       // VIDEO: the frame
};

ErrorCode add_object_layer(VmState* s, const BlitRequest& r, const LayerSource& from, int sx, int sy, int x, int y,
                           int width, int height, const TransformRecord& t, const ObjectAttributes& a)
{
  const Source& src = from.src;
  const BgPicRecord* picture = from.picture;
  const BitmapHandle* bitmap = src.bitmap;
  const BitmapHandle *mask = src.mask, *alpha = src.alpha;
  int src_w = src.src_w, src_h = src.src_h;
  BitmapHandle* own = from.video;  // add_bitmap_layer takes it, also when it fails
  if (picture && r.compose) {
    // The composed rectangle is the layer's own: later layers on the
    // picture do not show through it.
    if (!(own = bitmap_new(width, height, 0, nullptr))) return ERR_BITMAP;
    bitmap_blit(src.bitmap, sx, sy, own, 0, 0, width, height);
    bitmap = own, mask = alpha = nullptr;
    sx = sy = 0;
    src_w = width, src_h = height;
  }
  const int insert = (r.flags & BLIT_REPLACE) ? layer_position(r.layer) : -1;
  pmLayer* layer = nullptr;
  ErrorCode code;
  if (r.kind == OBJ_ANIM) {
    AnimLayerRequest q;
    q.ref = r.ref;
    q.x = x, q.y = y, q.width = width, q.height = height;
    q.transform = &t;
    q.attrs = &a;
    q.bitmap = from.frame->bitmap, q.mask = from.frame->mask, q.alpha = from.frame->alpha;
    from.frame->bitmap = from.frame->mask = from.frame->alpha = nullptr;  // the layer's now
    q.frame = from.anim;
    q.insert = insert;
    q.flags = r.flags;
    void* added = nullptr;
    code = add_anim_layer(s, &q, &added);
    layer = static_cast<pmLayer*>(added);
  } else {
    const ObjectRef ref = src.brush ? src.brush->header.ref : r.kind == OBJ_VIDEO ? r.ref : picture->header.ref;
    code = add_bitmap_layer(s, r.kind, ref, sx, sy, x, y, width, height, &t, &a, own, nullptr, nullptr, insert,
                            r.flags | LAYER_DISPLAY_SCALE, &layer);
  }
  if (code) return code;
  if (r.layer_out) *r.layer_out = layer;
  if (!is_identity(t.matrix) || (r.flags & (BLIT_LAYER_DRAWS | BLIT_REPLACE | BLIT_NO_DRAW)) || a.hidden)
    return ERR_NONE;

  x = shift_by_anchor(x, width, t.anchorx, -1);
  y = shift_by_anchor(y, height, t.anchory, -1);
  OutputState* o = output_current();
  DisplayRecord* d = display_current();
  if (o->device.kind == OBJ_BGPIC) {
    // A picture selected in layer mode: shown when the selection ends.
    if (d) push_layer_bounds(s, d->output.dbuf_dirty, layer, layer->current);
    return ERR_NONE;
  }
  if (o->device.kind == OBJ_DISPLAY && d && d->layerscale && d->scale_width && d->scale_height &&
      (d->ev.scale_x != 1.0 || d->ev.scale_y != 1.0)) {
    // The picture is shown at the display's scale: only the layer system
    // has the layer's pixels at that scale.
    draw_layer(s, layer, 0);
    return ERR_NONE;
  }
  const BgPicRecord* target = o->current_bgpic;
  return safe_blit(s, bitmap, sx, sy, o->device.target_bitmap, x, y, width, height, src_w, src_h, target->width,
                   target->height, SBLIT_HW_DBUF | SBLIT_LAYERS | SBLIT_BACK_BUFFER, mask, alpha,
                   target->clip_region);
}

// Flag 0x10: the layer's source drawn again through the transform into its
// current state, which takes the result as its content.
ErrorCode rerender_layer(VmState* s, const BlitRequest& r)
{
  pmLayer* l = r.layer;
  if (!l || !r.transform) return ERR_WRONGUSAGE;
  LayerPixels px;
  if (ErrorCode code = layer_source_bitmaps(s, l, l->base, 0, 0, -1, &px)) return code;
  TransformSource ts;
  if ((l->kind == OBJ_BRUSH || l->kind == OBJ_BRUSHPART) && !l->base->own_bitmap) {
    BrushRecord* b = nullptr;
    if (brush_find(s, l->object, &b, LOOKUP_ORPHANS | LOOKUP_HARDWARE) == ERR_NONE && b->image_type == 1) {
      ts.vector = 1;
      ts.picture = b->picture;
    }
  }
  ts.bitmap = px.bitmap, ts.mask = px.mask, ts.alpha = px.alpha;
  ts.x = r.src_x, ts.y = r.src_y;
  ts.width = r.width > 0 ? r.width : px.width - r.src_x;
  ts.height = r.height > 0 ? r.height : px.height - r.src_y;
  TransformRecord t = *r.transform;
  t.anchorx = l->anchor_x;
  t.anchory = l->anchor_y;
  int x = r.x, y = r.y;
  OwnedPlanes out;
  if (ErrorCode code = draw_transformed(s, ts, &x, &y, t, nullptr, &out)) return code;
  BitmapHandle *b = out.bitmap, *m = out.mask, *a = out.alpha;
  out.bitmap = out.mask = out.alpha = nullptr;
  return set_layer_content_bounds(s, l, nullptr, x, y, out.width, out.height, b, m, a, 0);
}

}  // namespace

ErrorCode blit_object(VmState* s, const BlitRequest& r)
{
  OwnedPlanes video_frame;  // the request's frame, unless a layer takes it
  video_frame.bitmap = r.source_bitmap;
  if (r.flags & BLIT_RERENDER) return rerender_layer(s, r);
  if (r.layer_out) *r.layer_out = nullptr;
  if (r.bitmap_out) *r.bitmap_out = nullptr;
  if (r.owned_out) *r.owned_out = 0;
  const int lookup = (r.flags & (BLIT_REPLACE | BLIT_ACCEPT_FREED)) ? LOOKUP_ORPHANS : 0;
  int width = r.width, height = r.height;
  Source src;
  BgPicRecord* picture = nullptr;
  OwnedPlanes disk_frame;  // ANIM: a disk anim's frame, freed after the blit
  AnimLayerFrame anim_frame{};
  ErrorCode code;
  if (r.kind == OBJ_BRUSH || r.kind == OBJ_BRUSHPART)
    code = resolve_brush(s, r, lookup, &src, &width, &height);
  else if (r.kind == OBJ_ANIM)
    code = resolve_anim(s, r, lookup, &src, &disk_frame, &anim_frame, &width, &height);
  else if (r.kind == OBJ_BGPICPART)
    code = resolve_bgpic_part(s, r, lookup, &src, &picture);
  else if (r.kind == OBJ_VIDEO)
    code = resolve_video(s, r, lookup, &src, &width, &height);
  else
    code = ERR_UNIMPLCMD;
  if (code) return code;
  if (width < 1 || height < 1) return ERR_BADDIMENSIONS;

  TransformRecord t;
  ObjectAttributes a;
  if (r.transform) {
    t = *r.transform;
    if (r.flags & BLIT_REPLACE) transform_matrix_build(&t, width, height);
  } else if (r.option_arg) {
    // A picture part's last argument may be a number (its layers flag).
    const int mode = picture ? ATTR_INIT : ATTR_INIT | ATTR_TABLE_REQUIRED;
    code = read_object_attrs(s, r.option_arg, width, height, 0, 0, 0, &t, &a, mode);
    if (code) return code;
  } else {
    copy_default_transform(&t);
  }
  if (r.attrs)
    a = *r.attrs;
  else if (r.transform || !r.option_arg)
    copy_default_attrs(&a);

  int x = resolve_x_coordinate(r.x, width, 0, t.anchorx);
  int y = resolve_y_coordinate(r.y, height, 0, t.anchory);
  int sx = resolve_x_coordinate(r.src_x, width, src.src_w, 0);
  int sy = resolve_y_coordinate(r.src_y, height, src.src_h, 0);
  if (picture && r.x == -1) x = sx;
  if (picture && r.y == -1) y = sy;
  if (sx < 0 || sy < 0) return ERR_NEGCOORDS;
  if (sx >= src.src_w || sy >= src.src_h) return ERR_COORDSRANGE;
  if (width > src.src_w - sx) width = src.src_w - sx;
  if (height > src.src_h - sy) height = src.src_h - sy;

  OutputState* o = output_current();
  if (output_needs_prepare(o) && (code = prepare_output_target(s)) != ERR_NONE) return code;

  // A picture part with its layers is read from a composition of them.
  OwnedPlanes composed;
  bool composed_temporary = false;
  if (picture && r.compose) {
    BitmapHandle* b = nullptr;
    int allocated = 0;
    if ((code = bgpic_compose_to_bitmap(s, picture, sx, sy, width, height, &b, &allocated)) != ERR_NONE) return code;
    src.bitmap = b;
    src.mask = src.alpha = nullptr;
    if (allocated) composed.take(b, nullptr, nullptr, b->width, b->height);
    composed_temporary = allocated != 0;
  }
  if (r.bitmap_out)
    return hand_out(r, src.bitmap, composed_temporary, sx, sy, width, height, src.src_w, src.src_h, &composed);
  if (o->layers_on) {
    BitmapHandle* frame = video_frame.bitmap;
    video_frame.bitmap = nullptr;  // the layer's, also when adding fails
    const LayerSource from{src, picture, &disk_frame, anim_frame, frame};
    return add_object_layer(s, r, from, sx, sy, x, y, width, height, t, a);
  }

  // Without layers the effects go into temporaries, made by the first one
  // that needs them.
  OwnedPlanes owned, level_plane;
  const BitmapHandle* bitmap = src.bitmap;
  const BitmapHandle* mask = src.mask;
  const BitmapHandle* alpha = src.alpha;
  int src_w = src.src_w, src_h = src.src_h;
  const bool hardware = src.brush && src.brush->hardware;
  if (!is_identity(t.matrix)) {
    TransformSource ts;
    ts.vector = src.brush && src.brush->image_type == 1;
    ts.picture = src.brush ? src.brush->picture : nullptr;
    ts.bitmap = bitmap, ts.mask = mask, ts.alpha = alpha;
    ts.x = sx, ts.y = sy, ts.width = width, ts.height = height;
    code = draw_transformed(s, ts, &x, &y, t, hardware ? src.brush->display : nullptr, &owned);
    if (code) return code;
    sx = sy = 0;
    width = src_w = owned.width;
    height = src_h = owned.height;
  }
  const bool filters = filters_any_enabled(a.filters);
  if ((filters || a.transparency) && hardware) return ERR_HWBRUSHFUNC;
  if (filters && !owned.any()) {
    if ((code = copy_planes(bitmap, mask, alpha, sx, sy, width, height, &owned)) != ERR_NONE) return code;
    sx = sy = 0;
    src_w = width, src_h = height;
  }
  if (owned.any()) {
    if ((filters || a.transparency) && (code = apply_filter_transparency(&a, &owned)) != ERR_NONE) return code;
    bitmap = owned.bitmap, mask = owned.mask, alpha = owned.alpha;
  } else if (a.transparency) {
    if ((code = transparency_plane(src, sx, sy, width, height, 255 - a.transparency, &level_plane)) != ERR_NONE)
      return code;
    mask = nullptr;  // the plane stands for it in this blit
    alpha = level_plane.alpha;
  }
  if (r.flags & (BLIT_REPLACE | BLIT_NO_DRAW)) return ERR_NONE;

  x = shift_by_anchor(x, width, t.anchorx, -1);
  y = shift_by_anchor(y, height, t.anchory, -1);
  add_display_dirty_rect(x, y, width, height);  // for the next Flip
  const BgPicRecord* target = o->current_bgpic;
  return safe_blit(s, bitmap, sx, sy, o->device.target_bitmap, x, y, width, height, src_w, src_h, target->width,
                   target->height, SBLIT_HW_DBUF | SBLIT_LAYERS | SBLIT_BACK_BUFFER, mask, alpha,
                   target->clip_region);
}

ErrorCode display_brush_for_layer(VmState* s, ObjectRef ref, int x, int y, int option_arg)
{
  BlitRequest r;
  r.kind = OBJ_BRUSH;
  r.ref = ref;
  r.x = x;
  r.y = y;
  r.option_arg = option_arg;
  return blit_object(s, r);
}
