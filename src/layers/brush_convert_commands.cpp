// Brushes made from other objects: the pixels of a brush, a background
// picture, an anim frame, a text object, a layer, a sprite frame or the
// desktop (and, once they are built, of paths) copied into a new brush.
#include <algorithm>

#include "core/args/command_args.h"
#include "core/auxlib/auxlib.h"
#include "core/vm/vm.h"
#include "display/display_dispatch.h"
#include "display/display_list.h"
#include "display/output_state.h"
#include "layers/bgpic_store.h"
#include "layers/brush_commands.h"
#include "layers/brush_store.h"
#include "layers/anim_layers.h"
#include "layers/layer_list.h"
#include "layers/layer_render.h"
#include "layers/sprite_record.h"
#include "media/anim/anim_frames.h"
#include "media/anim/anim_record.h"
#include "pixel/bitmap/bitmap_geometry.h"
#include "text/text_objects.h"
#include "vector/path_brush.h"

namespace {

// The planes a new brush copies and what it records of them.
struct SourcePlanes {
  const BitmapHandle* bitmap = nullptr;
  const BitmapHandle* mask = nullptr;
  const BitmapHandle* alpha = nullptr;
  int width = 0, height = 0;
  int32_t transparent_color = -1;
};

// What a layer shows at frame (1-based; anim layers only): its source
// pixels, from the part's offset for BRUSHPART and BGPICPART layers; a
// masked one records the transparent colour of layer copies.
ErrorCode layer_planes(VmState* s, ObjectRef source, int frame, SourcePlanes* out, int* sx, int* sy)
{
  pmLayer* l = layer_by_index(current_bgpic(), source.id);
  if (!l) return ERR_LAYERRANGE;
  int f = -1;
  if (l->kind == OBJ_ANIM) {
    if (frame < 1 || frame > reinterpret_cast<const AnimLayerState*>(l->base)->frame.frame_count)
      return ERR_ANIMFRAME;
    f = frame - 1;
  }
  LayerPixels px;
  if (ErrorCode code = layer_source_bitmaps(s, l, l->base, 0, 1, f, &px)) return code;
  *out = SourcePlanes{px.bitmap, px.mask, px.alpha, px.width, px.height, px.mask ? TRANSPARENT_FROM_LAYER_MASK : -1};
  if (l->kind == OBJ_BRUSHPART || l->kind == OBJ_BGPICPART) {
    *sx = state_source_x(static_cast<int>(l->kind), l->base);
    *sy = state_source_y(static_cast<int>(l->kind), l->base);
    out->width = l->base->width;
    out->height = l->base->height;
  }
  return ERR_NONE;
}

// An anim frame (1-based) as a new brush.
ErrorCode brush_from_anim_frame(VmState* s, ObjectRef source, ObjectRef* ref, int frame)
{
  AnimRecord* a = nullptr;
  ErrorCode code = find_anim(s, source, &a, 0);
  if (code) return code;
  if (frame < 1 || frame > a->frame_count) return ERR_ANIMFRAME;
  return anim_frame_to_brush(a, frame - 1, ref);
}

ErrorCode brush_from_object(VmState* s, int type, ObjectRef source, ObjectRef* ref, int frame)
{
  if (type == OBJ_BRUSH && object_ref_equal(source, *ref)) return ERR_WRONGUSAGE;
  if (type < 1 || type > OBJ_VECTORPATH) return ERR_WRONGUSAGE;
  switch (type) {
    case OBJ_BRUSH:
    case OBJ_BGPIC:
    case OBJ_TEXTOBJECT:
    case OBJ_SPRITE: break;
    case OBJ_LAYER: break;  // layers on: checked with the argument
    case OBJ_ANIM: {
      ErrorCode code = free_for_reuse(s, *ref);
      return code ? code : brush_from_anim_frame(s, source, ref, frame);
    }
    case OBJ_VECTORPATH: return ERR_UNIMPLCMD;
    default: return ERR_WRONGUSAGE;
  }
  ErrorCode code = free_for_reuse(s, *ref);
  if (code) return code;
  SourcePlanes from;
  int sx = 0, sy = 0;
  if (type == OBJ_LAYER) {
    if ((code = layer_planes(s, source, frame, &from, &sx, &sy)) != ERR_NONE) return code;
  } else if (type == OBJ_BGPIC) {
    // A picture gives what scripts see of it: its logical triple.
    BgPicRecord* p = nullptr;
    if ((code = bgpic_find(s, source, &p, 0)) != ERR_NONE) return code;
    from = SourcePlanes{p->logical_bitmap, p->logical_mask, p->logical_alpha, p->width, p->height,
                        static_cast<int32_t>(p->transparent_color)};
  } else if (type == OBJ_SPRITE) {
    SpriteRecord* r = nullptr;
    if ((code = sprite_find(s, source, &r, 0)) != ERR_NONE) return code;
    if (frame < 1 || frame > r->frame_count) return ERR_ANIMFRAME;
    from = SourcePlanes{nullptr, nullptr, nullptr, r->width, r->height, static_cast<int32_t>(r->transparent_color)};
    if ((code = sprite_get_frame(r, frame - 1, &from.bitmap, &from.mask, &from.alpha)) != ERR_NONE) return code;
  } else if (type == OBJ_TEXTOBJECT) {
    TextObjectRecord* t = nullptr;
    if ((code = textobject_find(s, source, &t, 0)) != ERR_NONE) return code;
    from = SourcePlanes{t->bitmap, t->mask, t->alpha, t->width, t->height, -1};
  } else {
    BrushRecord* b = nullptr;
    if ((code = brush_find(s, source, &b, 0)) != ERR_NONE) return code;
    from = SourcePlanes{b->bitmap, b->mask, b->alpha, b->width, b->height, b->transparent_color};
  }
  BitmapHandle *bitmap = nullptr, *mask = nullptr, *alpha = nullptr;
  code = bitmap_copy_convert(from.bitmap, from.mask, from.alpha, sx, sy, from.width, from.height, 0, nullptr, nullptr,
                             &bitmap, &mask, &alpha);
  if (code) return code;
  code = brush_add_record(ref, 0, from.width, from.height, from.width, 0, nullptr, bitmap, from.transparent_color,
                          mask, alpha, nullptr, nullptr);
  if (code) {
    bitmap_free(bitmap);
    plane_free(mask);
    plane_free(alpha);
  }
  return code;
}

// The source argument: a layer's position or name (of the current
// picture); every other kind is an id.
ErrorCode arg_source(VmState* s, int type, int index, ObjectRef* out)
{
  *out = ObjectRef{0, nullptr};
  if (type == OBJ_LAYER) {
    if (!output_current()->layers_on) return ERR_NOLAYERS;
    return layer_arg_index(s, index, &out->id);
  }
  *out = arg_ref(s, index);
  return ERR_NONE;
}

}  // namespace

int cmd_convert_to_brush(VmState* s)
{
  arg_check_count(s, 3, 4, 0, 0);
  const int type = arg_check_int(s, 1);
  // A vector brush of paths: the path table in the frame's place.
  if (type == OBJ_VECTORPATH) return path_to_brush(s, 3, 4);
  ObjectRef source{0, nullptr};
  if (ErrorCode code = arg_source(s, type, 2, &source)) return code;
  ObjectRef ref = arg_new_ref(s, 3);
  const int frame = arg_opt_int(s, 4, 1);
  const ObjectRef requested = ref;
  ErrorCode code = brush_from_object(s, type, source, &ref, frame);
  return code ? code : created(s, requested, ref);
}

int cmd_get_brush_link(VmState* s)
{
  arg_check_count(s, 3, 4, 0, 0);
  const int type = arg_check_int(s, 2);
  // As ConvertToBrush: the path table in the frame's place.
  if (type == OBJ_VECTORPATH) return path_to_brush(s, 1, 4);
  ObjectRef ref = arg_new_ref(s, 1);
  ObjectRef source{0, nullptr};
  if (ErrorCode code = arg_source(s, type, 3, &source)) return code;
  const int frame = arg_opt_int(s, 4, 1);
  const ObjectRef requested = ref;
  ErrorCode code = brush_from_object(s, type, source, &ref, frame);
  return code ? code : created(s, requested, ref);
}

// The screen within the monitor of the current display, or a part of it.
int cmd_grab_desktop(VmState* s)
{
  arg_check_count(s, 1, 2, 0, 0);
  ObjectRef ref = arg_new_ref(s, 1);
  const ObjectRef requested = ref;
  if (ErrorCode code = free_for_reuse(s, ref)) return code;
  DisplayRecord* d = display_current();
  if (!d) return ERR_FINDDISPLAY;
  MonitorRect m{};
  if (ErrorCode code = display_monitor_rect(d, &m)) return code;
  int x = m.x, y = m.y, w = m.width, h = m.height;
  if (!arg_is_absent(s, 2)) {
    opt_get_int(s, 2, "x", &x, nullptr);
    opt_get_int(s, 2, "y", &y, nullptr);
    opt_get_int(s, 2, "width", &w, nullptr);
    opt_get_int(s, 2, "height", &h, nullptr);
  }
  if (x < 0 || y < 0) return ERR_WRONGUSAGE;
  // Cut at the monitor's right and bottom edges, wherever it lies on the desktop.
  const int64_t right = static_cast<int64_t>(m.x) + m.width, bottom = static_cast<int64_t>(m.y) + m.height;
  if (static_cast<int64_t>(x) + w > right) w = static_cast<int>(std::max<int64_t>(right - x, 0));
  if (static_cast<int64_t>(y) + h > bottom) h = static_cast<int>(std::max<int64_t>(bottom - y, 0));
  if (w < 1 || h < 1) return ERR_WRONGUSAGE;
  BitmapHandle* bitmap = nullptr;
  if (ErrorCode code = display_grab_screen(d, x, y, w, h, &bitmap)) return code;
  if (ErrorCode code = brush_add_record(&ref, 0, w, h, w, 0, nullptr, bitmap, -1, nullptr, nullptr, nullptr, nullptr)) {
    bitmap_free(bitmap);
    return code;
  }
  return created(s, requested, ref);
}
