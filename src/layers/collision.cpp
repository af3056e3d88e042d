// Collision: two brushes, a brush and a box, two boxes, two layers, a
// layer and a box, two on-screen sprites, a sprite and a box or a brush,
// and the pixel test they share.
#include "layers/collision.h"

#include "core/args/command_args.h"
#include "core/args/number_convert.h"
#include "core/vm/vm.h"
#include "display/clip_region.h"
#include "display/display_list.h"
#include "display/display_record.h"
#include "display/output_state.h"
#include "layers/brush_commands.h"
#include "layers/brush_store.h"
#include "layers/layer_commands.h"
#include "layers/layer_list.h"
#include "layers/layer_render.h"
#include "layers/sprite_list.h"
#include "layers/sprite_record.h"
#include "pixel/bitmap/bitmap_access.h"

namespace {

// The collision types that are no object kind of their own.
enum : int { BRUSH_VS_BOX = 46, LAYER_VS_BOX = 47, SPRITE_VS_BOX = 48, SPRITE_VS_BRUSH = 58 };

// A locked mask or alpha plane, read at picture coordinates.
class Plane {
 public:
  Plane(const BitmapHandle* plane, bool is_mask, int origin_x, int origin_y)
      : lock_(plane, BMLOCK_READ_ONLY), is_mask_(is_mask), ox_(origin_x), oy_(origin_y), used_(plane != nullptr)
  {
  }
  // Outside the plane counts as outside the object.
  bool inside(int64_t x, int64_t y) const
  {
    if (!used_) return true;
    if (!lock_) return false;
    const int64_t px = x - ox_, py = y - oy_;
    if (px < 0 || py < 0 || px >= lock_->width || py >= lock_->height) return false;
    const auto* row = lock_.pixels<const uint8_t>() + py * lock_->modulo;
    return is_mask_ ? (row[px >> 3] & (0x80 >> (px & 7))) != 0 : row[px] != 0;
  }

 private:
  ScopedLock lock_;
  bool is_mask_;
  int64_t ox_, oy_;
  bool used_;
};

bool has_pixels(const CollisionSide& s) { return s.mask || s.alpha || (s.clip && s.clip->mask); }

const BitmapHandle* clip_mask(const CollisionSide& s) { return s.clip ? s.clip->mask : nullptr; }

// A box of script numbers: x + width - 1 in 64 bits.
CollisionSide box(int64_t x, int64_t y, int64_t w, int64_t h)
{
  if (w < 1 || h < 1) return CollisionSide{};
  return CollisionSide{LayerRect{clamp_i32(x), clamp_i32(y), clamp_i32(w), clamp_i32(h)}};
}

ErrorCode brush_side(VmState* s, int arg, int x, int y, CollisionSide* out)
{
  BrushRecord* b = nullptr;
  if (ErrorCode code = brush_find(s, arg_ref(s, arg), &b, LOOKUP_HARDWARE)) return code;
  *out = CollisionSide{LayerRect{x, y, b->width, b->height}};
  // A hardware brush's planes live in the adapter: its box stands for it.
  if (!b->hardware) out->mask = b->mask, out->alpha = b->alpha;
  return ERR_NONE;
}

// A layer in its current state: the drawn rectangle cut to its clip
// region's box, its pixels read from the offset the cut leaves.
ErrorCode layer_side(VmState* s, int arg, CollisionSide* out)
{
  const OutputState* o = output_current();
  if (!o->layers_on) return ERR_NOLAYERS;
  int position = 0;
  if (ErrorCode code = layer_arg_index(s, arg, &position)) return code;
  pmLayer* l = layer_by_index(current_bgpic(), position);
  if (!l) return ERR_LAYERRANGE;
  if (l->kind == OBJ_NOOBJECT) return ERR_WRONGUSAGE;
  LayerState* st = l->current;
  const LayerRect drawn{st->drawn_x, st->drawn_y, st->drawn_width, st->drawn_height};
  const ClipRegion* clip = st->clip_region;
  const LayerRect rect = clip ? rect_intersect(drawn, LayerRect{clip->x, clip->y, clip->width, clip->height}) : drawn;
  LayerPixels px;
  if (ErrorCode code = layer_source_bitmaps(s, l, st, 1, 1, -1, &px)) return code;
  int sx = rect.x - drawn.x, sy = rect.y - drawn.y;
  if (!px.filtered) {
    sx += state_source_x(static_cast<int>(l->kind), st);
    sy += state_source_y(static_cast<int>(l->kind), st);
  }
  *out = CollisionSide{rect, px.mask, px.alpha, sx, sy, clip};
  return ERR_NONE;
}

// An on-screen sprite of the current picture with its current frame's
// planes, cut to its clip region's box as it is drawn.
ErrorCode sprite_side(VmState* s, int arg, CollisionSide* out)
{
  const ObjectRef ref = arg_ref(s, arg);
  SpriteRecord* r = nullptr;
  if (ErrorCode code = sprite_find(s, ref, &r, 0)) return code;
  SpriteListEntry* e = nullptr;
  if (ErrorCode code = sprite_find_on_display(ref, &e, nullptr)) return code;
  const BitmapHandle *bitmap = nullptr, *mask = nullptr, *alpha = nullptr;
  if (ErrorCode code = sprite_get_frame(r, e->frame - 1, &bitmap, &mask, &alpha)) return code;
  const LayerRect drawn{e->x, e->y, e->width, e->height};
  const ClipRegion* clip = e->clip;
  const LayerRect rect = clip ? rect_intersect(drawn, LayerRect{clip->x, clip->y, clip->width, clip->height}) : drawn;
  *out = CollisionSide{rect, mask, alpha, rect.x - drawn.x, rect.y - drawn.y, clip};
  return ERR_NONE;
}

int result(VmState* s, bool hit)
{
  vm_push_number(s, hit ? 1 : 0);
  return 1;
}

int64_t num(VmState* s, int arg) { return number_to_i32(arg_check_number(s, arg)); }

}  // namespace

bool masks_collide(const CollisionSide& a, const CollisionSide& b)
{
  const LayerRect common = rect_intersect(a.rect, b.rect);
  if (a.rect.empty() || b.rect.empty() || common.empty()) return false;
  if (!has_pixels(a) && !has_pixels(b)) return true;
  const Plane pa(a.mask ? a.mask : a.alpha, a.mask != nullptr, a.rect.x - a.source_x, a.rect.y - a.source_y);
  const Plane pb(b.mask ? b.mask : b.alpha, b.mask != nullptr, b.rect.x - b.source_x, b.rect.y - b.source_y);
  const Plane ca(clip_mask(a), true, a.clip ? a.clip->x : 0, a.clip ? a.clip->y : 0);
  const Plane cb(clip_mask(b), true, b.clip ? b.clip->x : 0, b.clip ? b.clip->y : 0);
  for (int64_t y = common.y; y < int64_t{common.y} + common.height; y++)
    for (int64_t x = common.x; x < int64_t{common.x} + common.width; x++)
      if (pa.inside(x, y) && pb.inside(x, y) && ca.inside(x, y) && cb.inside(x, y)) return true;
  return false;
}

int cmd_collision(VmState* s)
{
  arg_check_count(s, 3, -1, 0, 0);
  const int type = arg_check_int(s, 1);
  CollisionSide a, b;
  ErrorCode code = ERR_NONE;
  switch (type) {
    case OBJ_BRUSH:
      arg_check_count(s, 7, 7, 0, 0);
      if (!(code = brush_side(s, 2, static_cast<int>(num(s, 3)), static_cast<int>(num(s, 4)), &a)))
        code = brush_side(s, 5, static_cast<int>(num(s, 6)), static_cast<int>(num(s, 7)), &b);
      break;
    case BRUSH_VS_BOX:
      arg_check_count(s, 8, 8, 0, 0);
      code = brush_side(s, 2, static_cast<int>(num(s, 3)), static_cast<int>(num(s, 4)), &a);
      b = box(num(s, 5), num(s, 6), num(s, 7), num(s, 8));
      break;
    case OBJ_BOX:
      arg_check_count(s, 9, 9, 0, 0);
      a = box(num(s, 2), num(s, 3), num(s, 4), num(s, 5));
      b = box(num(s, 6), num(s, 7), num(s, 8), num(s, 9));
      break;
    case OBJ_LAYER:
      arg_check_count(s, 3, 3, 0, 0);
      if (!(code = layer_side(s, 2, &a))) code = layer_side(s, 3, &b);
      break;
    case LAYER_VS_BOX: {
      arg_check_count(s, 6, 6, 0, 0);
      // The box is in the picture's numbers; the layers are at the display's scale.
      const DisplayRecord* d = display_current();
      const double fx = d ? d->ev.scale_x : 1.0, fy = d ? d->ev.scale_y : 1.0;
      if (!(code = layer_side(s, 2, &a)))
        b = box(number_to_i32(num(s, 3) * fx), number_to_i32(num(s, 4) * fy), number_to_i32(num(s, 5) * fx),
                number_to_i32(num(s, 6) * fy));
      break;
    }
    case OBJ_SPRITE:
      arg_check_count(s, 3, 3, 0, 0);
      if (!(code = sprite_side(s, 2, &a))) code = sprite_side(s, 3, &b);
      break;
    case SPRITE_VS_BOX:
      arg_check_count(s, 6, 6, 0, 0);
      code = sprite_side(s, 2, &a);
      b = box(num(s, 3), num(s, 4), num(s, 5), num(s, 6));
      break;
    case SPRITE_VS_BRUSH:
      arg_check_count(s, 5, 5, 0, 0);
      if (!(code = sprite_side(s, 2, &a)))
        code = brush_side(s, 3, static_cast<int>(num(s, 4)), static_cast<int>(num(s, 5)), &b);
      break;
    default: return ERR_WRONGUSAGE;
  }
  if (code) return code;
  return result(s, masks_collide(a, b));
}
