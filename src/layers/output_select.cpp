#include "layers/output_select.h"

#include <cstring>

#include "base/mem.h"
#include "display/display_record.h"
#include "display/output_state.h"
#include "layers/bgpic_store.h"
#include "layers/brush_store.h"
#include "layers/layer_select.h"
#include "media/anim/anim_record.h"
#include "pixel/bitmap/bitmap_adapter.h"
#include "pixel/bitmap/bitmap_planes.h"

namespace {

// The target a selection resolves: its planes and size.
struct Target {
  void* record = nullptr;
  BitmapHandle* bitmap = nullptr;
  BitmapHandle* mask = nullptr;
  BitmapHandle* alpha = nullptr;
  int width = 0, height = 0;
  int is_video = 0;
};

ErrorCode resolve_brush(VmState* s, ObjectRef ref, int output_kind, Target* t)
{
  BrushRecord* b = nullptr;
  ErrorCode code = brush_find(s, ref, &b, LOOKUP_RASTER | LOOKUP_HARDWARE);
  if (code) return code;
  if (b->hardware) {
    const int needed = output_kind == OBJ_BRUSH ? 0x40 : 0x80;
    if (!adapter_hardware_bitmap_flags(needed)) return ERR_HWBRUSH;
  }
  *t = Target{b, b->bitmap, b->mask, b->alpha, b->width, b->height, bitmap_is_video_store(b->bitmap) ? 1 : 0};
  return ERR_NONE;
}

// A picture is drawn into through its master; one that a display shows, or
// that is made again at every size (vector), cannot be.
ErrorCode resolve_bgpic(VmState* s, ObjectRef ref, Target* t)
{
  BgPicRecord* p = nullptr;
  ErrorCode code = bgpic_find(s, ref, &p, 0);
  if (code) return code;
  if (p->image_type == IMAGETYPE_VECTOR) return ERR_BGPICTYPE;
  if (bgpic_shown(p)) return ERR_SELECTBGPIC2;
  p->fill.tail.backfill.generated = 0;
  *t = Target{p, p->master_bitmap, p->master_mask, p->master_alpha, p->master_width, p->master_height, 0};
  return ERR_NONE;
}

// ---- ANIM targets ----
// A frame of a memory anim (frame 1-based): a disk anim has no frames to
// draw into.
ErrorCode resolve_anim(VmState* s, ObjectRef ref, int frame, Target* t)
{
  AnimRecord* a = nullptr;
  ErrorCode code = find_anim(s, ref, &a, 0);
  if (code) return code;
  if (a->from_disk) return ERR_ANIMDISK;
  const int i = frame - 1;
  if (i < 0 || i >= a->frame_count) return ERR_ANIMFRAME;
  *t = Target{a, a->bitmaps[i], a->masks[i], a->alphas[i], a->width, a->height, 0};
  return ERR_NONE;
}
// ---- end of the ANIM targets ----

ErrorCode resolve_target(VmState* s, int object_type, ObjectRef ref, int output_kind, int index, Target* t)
{
  switch (object_type) {
    case OBJ_BRUSH: return resolve_brush(s, ref, output_kind, t);
    case OBJ_BGPIC: return resolve_bgpic(s, ref, t);
    case OBJ_LAYER: {
      // Of the display's own picture: a selection ended before this.
      pmLayer* layer = nullptr;
      LayerDrawTarget d;
      ErrorCode code = layer_select_target(s, output_current()->bgpic, ref.id, index, &layer, &d);
      if (code) return code;
      *t = Target{layer, d.bitmap, d.mask, d.alpha, d.width, d.height, 0};
      return ERR_NONE;
    }
    case OBJ_ANIM: return resolve_anim(s, ref, index, t);
    default: return ERR_WRONGUSAGE;
  }
}

}  // namespace

void output_proxy_init(BgPicRecord* p, int proxy_kind, void* target, int frame, ObjectRef ref,
                       BitmapHandle* bitmap, BitmapHandle* mask, BitmapHandle* alpha, int width, int height,
                       int clear)
{
  if (clear) {
    std::memset(p, 0, sizeof *p);
    list_init(&p->layers);
  }
  p->header.type = OBJ_BGPIC;
  p->header.ref = ref;
  p->cur_bitmap = p->logical_bitmap = p->master_bitmap = bitmap;
  p->cur_mask = p->logical_mask = p->master_mask = mask;
  p->cur_alpha = p->logical_alpha = p->master_alpha = alpha;
  p->cur_width = p->width = p->master_width = width;
  p->cur_height = p->height = p->master_height = height;
  p->transparent_color = NOTRANSPARENCY;
  p->proxy_kind = proxy_kind;
  p->proxy_target = target;
  p->proxy_frame = frame;
}

ErrorCode select_output(VmState* s, int object_type, ObjectRef ref, int output_kind, int index, int mode, int value)
{
  OutputState* o = output_current();
  // Anim frames and layer frames are kept 0-based (-1: a layer without one).
  const int frame = object_type == OBJ_ANIM || object_type == OBJ_LAYER ? index - 1 : index;
  const BgPicRecord* p = o->current_bgpic;
  if (o->device.kind == output_kind && p && p == o->select_bgpic && p->proxy_kind == object_type &&
      p->proxy_frame == frame && object_ref_equal(p->header.ref, ref))
    return ERR_NONE;
  if (o->device.kind != OBJ_DISPLAY && !o->dbuf_active) {
    ErrorCode code = end_select(s, o, 0);
    if (code) return code;
  }
  Target t;
  ErrorCode code = resolve_target(s, object_type, ref, output_kind, index, &t);
  if (code) return code;
  if (!o->select_bgpic && !(o->select_bgpic = static_cast<BgPicRecord*>(mem_alloc(sizeof(BgPicRecord), 1))))
    return ERR_MEM;
  o->current_bgpic = o->select_bgpic;
  output_proxy_init(o->select_bgpic, object_type, t.record, frame, ref, nullptr, nullptr, nullptr, t.width, t.height,
                    1);
  display_save_output_state(o, output_kind, t.width);
  OutputDevice& d = o->device;
  d.kind = output_kind;
  d.target_is_video = t.is_video;
  if (o->dbuf_active) {
    o->dbuf_suspended = 1;
    o->dbuf_hardware_saved = o->dbuf_hardware;
    o->dbuf_active = 0;
    o->dbuf_hardware = 0;
  }
  d.target_bitmap = d.target_mask = d.target_alpha = nullptr;
  o->select_mode = mode;
  o->combo_alpha_mode = 0;
  if (output_kind == OBJ_BRUSH) {
    d.target_bitmap = t.bitmap;
    if (mode == SELMODE_COMBO) {
      d.target_alpha = t.alpha;
      d.target_mask = t.mask;
      o->combo_alpha_mode = value;
    }
  } else if (t.is_video) {
    d.target_bitmap = t.bitmap;  // the adapter draws into the video bitmap's own planes
  } else if (output_kind == OBJ_MASK) {
    d.target_mask = t.mask;
  } else {
    d.target_alpha = t.alpha;
  }
  return ERR_NONE;
}

bool output_needs_prepare(const OutputState* o)
{
  return output_kind_is_selection(o->device.kind) && o->current_bgpic && o->current_bgpic->proxy_kind &&
         !o->current_bgpic->proxy_drawn;
}

namespace {

// The planes of the object a proxy stands for, found again for modification
// (layers that show it keep their pixels).
struct PlanesOf {
  BitmapHandle** bitmap;
  BitmapHandle** mask;
  BitmapHandle** alpha;
  int width, height;
  int32_t* transparent_color;
  BgPicRecord* bgpic;  // the picture whose master the planes are
};

ErrorCode find_target_planes(VmState* s, const BgPicRecord* p, int is_video, PlanesOf* out)
{
  if (p->proxy_kind == OBJ_BRUSH) {
    BrushRecord* b = nullptr;
    ErrorCode code = brush_find(s, p->header.ref, &b, LOOKUP_MODIFY | (is_video ? LOOKUP_HARDWARE : 0));
    if (code) return code;
    *out = PlanesOf{&b->bitmap, &b->mask, &b->alpha, b->width, b->height, &b->transparent_color, nullptr};
    return ERR_NONE;
  }
  if (p->proxy_kind == OBJ_BGPIC) {
    BgPicRecord* g = nullptr;
    ErrorCode code = bgpic_find(s, p->header.ref, &g, LOOKUP_MODIFY);
    if (code) return code;
    *out = PlanesOf{&g->master_bitmap, &g->master_mask, &g->master_alpha, g->master_width, g->master_height,
                    reinterpret_cast<int32_t*>(&g->transparent_color), g};
    return ERR_NONE;
  }
  if (p->proxy_kind == OBJ_ANIM) {
    // ANIM: the frame's planes; the anim's transparent colour stays, as
    // the other frames keep their masks.
    AnimRecord* a = nullptr;
    ErrorCode code = find_anim(s, p->header.ref, &a, LOOKUP_MODIFY);
    if (code) return code;
    const int f = p->proxy_frame;
    if (a->from_disk) return ERR_ANIMDISK;
    if (f < 0 || f >= a->frame_count) return ERR_ANIMFRAME;
    *out = PlanesOf{&a->bitmaps[f], &a->masks[f], &a->alphas[f], a->width, a->height, nullptr, nullptr};
    return ERR_NONE;
  }
  if (p->proxy_kind == OBJ_LAYER) {
    // The layer was made drawable when it was selected: only a plane it
    // lacks is still to be made, where its pixels come from.
    LayerPlaneSlots slots;
    ErrorCode code = layer_source_plane_slots(s, static_cast<pmLayer*>(p->proxy_target), p->proxy_frame + 1, &slots);
    if (code) return code;
    *out = PlanesOf{slots.bitmap, slots.mask, slots.alpha, slots.width, slots.height, slots.transparent_color,
                    slots.bgpic};
    return ERR_NONE;
  }
  return ERR_WRONGUSAGE;
}

}  // namespace

ErrorCode prepare_output_target(VmState* s)
{
  OutputState* o = output_current();
  BgPicRecord* p = o->current_bgpic;
  if (!p || p == o->dbuf_bgpic) return ERR_NONE;
  OutputDevice& d = o->device;
  PlanesOf t{};
  ErrorCode code = find_target_planes(s, p, d.target_is_video, &t);
  if (code) return code;
  if (d.kind == OBJ_MASK) {
    if (d.target_is_video) {
      video_bitmap_enable_alpha(*t.bitmap, 0);
    } else if (!*t.mask) {
      BitmapHandle* mask = mask_new(*t.bitmap, t.width, t.height, 1, nullptr, 0);
      if (!mask) return ERR_ALLOCMASK;
      mask_fill_rect(mask, 0, 0, t.width, t.height, MASKVISIBLE);
      plane_free(*t.alpha);
      *t.alpha = nullptr;
      *t.mask = d.target_mask = mask;
    }
  } else if (d.kind == OBJ_ALPHACHANNEL) {
    if (d.target_is_video) {
      video_bitmap_enable_alpha(*t.bitmap, 0);
    } else if (!*t.alpha) {
      BitmapHandle* alpha = alpha_plane_new(t.width, t.height, 0, nullptr, 0);
      if (!alpha) return ERR_ALLOCALPHA;
      alpha_fill_rect(alpha, 0, 0, t.width, t.height, 255);
      plane_free(*t.mask);
      *t.mask = nullptr;
      if (t.transparent_color) *t.transparent_color = -1;
      *t.alpha = d.target_alpha = alpha;
    }
  }
  // The picture's derived triples that shared the plane just freed take the
  // new one now: none may keep a freed handle until the selection ends.
  if (t.bgpic) bgpic_share_master_planes(t.bgpic);
  p->proxy_drawn = 1;
  return ERR_NONE;
}

ErrorCode end_select(VmState* s, OutputState* o, int no_redraw)
{
  OutputDevice& d = o->device;
  if (o->dbuf_suspended) {
    // The selection paused double buffering: drawing goes on into it.
    o->current_bgpic = o->dbuf_bgpic;
    d.target_bitmap = o->dbuf_back;
    d.target_mask = d.target_alpha = nullptr;
    d.kind = OBJ_BRUSH;
    o->dbuf_active = 1;
    o->dbuf_hardware = o->dbuf_hardware_saved;
    o->dbuf_suspended = o->dbuf_hardware_saved = 0;
    display_restore_output_state(o);
    return ERR_NONE;
  }
  const bool selection = output_kind_is_selection(d.kind);
  const bool planes = d.kind != OBJ_BRUSH && selection;
  const bool layer_mode = d.kind == OBJ_BGPIC;
  d.target_bitmap = d.target_mask = d.target_alpha = nullptr;
  d.kind = OBJ_DISPLAY;
  d.target_is_video = 0;
  // The shown picture in layer mode: what was drawn appears now.
  if (layer_mode && o->current_bgpic == o->bgpic) bgpic_layer_mode_ended(s, o, no_redraw);
  // A picture drawn into through its master: its derived triples follow.
  ErrorCode code = ERR_NONE;
  const BgPicRecord* proxy = o->current_bgpic;
  if (selection && proxy && proxy == o->select_bgpic && proxy->proxy_kind == OBJ_BGPIC && proxy->proxy_drawn &&
      object_list_contains(bgpic_list, proxy->proxy_target))
    code = bgpic_refresh_derived(static_cast<BgPicRecord*>(proxy->proxy_target));
  o->current_bgpic = o->bgpic;
  // A layer drawn into shows its new pixels.
  if (selection && proxy && proxy == o->select_bgpic && proxy->proxy_kind == OBJ_LAYER && proxy->proxy_drawn) {
    const ErrorCode layer_code = layer_selection_ended(s, o, proxy, planes);
    if (!code) code = layer_code;
  }
  display_restore_output_state(o);
  return code;
}

void display_output_save(DisplayRecord* d, OutputDevice* saved)
{
  if (saved) *saved = d->output.device;
  d->output.device = OutputDevice{nullptr, nullptr, nullptr, OBJ_DISPLAY, 0};
}

void display_output_restore(DisplayRecord* d, const OutputDevice& saved) { d->output.device = saved; }
