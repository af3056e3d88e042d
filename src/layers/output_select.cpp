#include "layers/output_select.h"

#include <cstring>

#include "base/mem.h"
#include "display/output_state.h"
#include "layers/brush_store.h"
#include "pixel/bitmap/bitmap_adapter.h"
#include "pixel/bitmap/bitmap_planes.h"

namespace {

bool is_selection_kind(int kind) { return kind == OBJ_BRUSH || kind == OBJ_MASK || kind == OBJ_ALPHACHANNEL; }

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

ErrorCode resolve_target(VmState* s, int object_type, ObjectRef ref, int output_kind, Target* t)
{
  switch (object_type) {
    case OBJ_BRUSH: return resolve_brush(s, ref, output_kind, t);
    // No layer exists until the layer system is built.
    case OBJ_LAYER: return ERR_LAYERRANGE;
    case OBJ_BGPIC:
    case OBJ_ANIM: return ERR_UNIMPLCMD;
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
  const int frame = object_type == OBJ_ANIM ? index - 1 : index;
  const BgPicRecord* p = o->current_bgpic;
  if (o->device.kind == output_kind && p && p == o->select_bgpic && p->proxy_kind == object_type &&
      p->proxy_frame == frame && object_ref_equal(p->header.ref, ref))
    return ERR_NONE;
  if (o->device.kind != OBJ_DISPLAY && !o->dbuf_active) {
    ErrorCode code = end_select(s, o, 0);
    if (code) return code;
  }
  Target t;
  ErrorCode code = resolve_target(s, object_type, ref, output_kind, &t);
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
  return is_selection_kind(o->device.kind) && o->current_bgpic && o->current_bgpic->proxy_kind &&
         !o->current_bgpic->proxy_drawn;
}

ErrorCode prepare_output_target(VmState* s)
{
  OutputState* o = output_current();
  BgPicRecord* p = o->current_bgpic;
  if (!p || p == o->dbuf_bgpic) return ERR_NONE;
  OutputDevice& d = o->device;
  if (p->proxy_kind != OBJ_BRUSH) return ERR_WRONGUSAGE;
  BrushRecord* b = nullptr;
  ErrorCode code = brush_find(s, p->header.ref, &b, LOOKUP_MODIFY | (d.target_is_video ? LOOKUP_HARDWARE : 0));
  if (code) return code;
  if (d.kind == OBJ_MASK) {
    if (d.target_is_video) {
      video_bitmap_enable_alpha(b->bitmap, 0);
    } else if (!b->mask) {
      BitmapHandle* mask = mask_new(b->bitmap, b->width, b->height, 1, nullptr, 0);
      if (!mask) return ERR_ALLOCMASK;
      mask_fill_rect(mask, 0, 0, b->width, b->height, MASKVISIBLE);
      plane_free(b->alpha);
      b->alpha = nullptr;
      b->mask = d.target_mask = mask;
    }
  } else if (d.kind == OBJ_ALPHACHANNEL) {
    if (d.target_is_video) {
      video_bitmap_enable_alpha(b->bitmap, 0);
    } else if (!b->alpha) {
      BitmapHandle* alpha = alpha_plane_new(b->width, b->height, 0, nullptr, 0);
      if (!alpha) return ERR_ALLOCALPHA;
      alpha_fill_rect(alpha, 0, 0, b->width, b->height, 255);
      plane_free(b->mask);
      b->mask = nullptr;
      b->transparent_color = -1;
      b->alpha = d.target_alpha = alpha;
    }
  }
  p->proxy_drawn = 1;
  return ERR_NONE;
}

ErrorCode end_select(VmState*, OutputState* o, int)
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
    o->dbuf_suspended = 0;
    display_restore_output_state(o);
    return ERR_NONE;
  }
  d.target_bitmap = d.target_mask = d.target_alpha = nullptr;
  d.kind = OBJ_DISPLAY;
  d.target_is_video = 0;
  o->current_bgpic = o->bgpic;
  display_restore_output_state(o);
  return ERR_NONE;
}
