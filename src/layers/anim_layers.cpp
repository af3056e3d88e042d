#include "layers/anim_layers.h"

#include "layers/layer_list.h"
#include "layers/layer_render.h"
#include "media/anim/anim_record.h"

namespace {

// The frame asked for (-1: the one the layer's base state shows) of the
// anim, accepting an anim freed while shown; a disk anim has no live
// planes (the layer holds the frame it decoded).
ErrorCode live_pixels(VmState* s, const pmLayer* l, const LayerState*, int frame, LayerPixels* out)
{
  const int index = frame < 0 ? anim_layer_frame(l->base) : frame;
  int w = 0, h = 0;
  const BitmapHandle *b = nullptr, *m = nullptr, *a = nullptr;
  if (ErrorCode code = anim_layer_source(s, l->object, index, &b, &m, &a, &w, &h)) return code;
  if (!b) return ERR_WRONGUSAGE;
  *out = LayerPixels{b, m, a, w, h, 0};
  return ERR_NONE;
}

ErrorCode add(VmState* s, AnimLayerRequest* r, void** layer_out)
{
  auto* st = reinterpret_cast<AnimLayerState*>(layer_state_new(OBJ_ANIM));
  if (!st) {
    bitmap_free(r->bitmap);
    plane_free(r->mask);
    plane_free(r->alpha);
    r->bitmap = r->mask = r->alpha = nullptr;
    return ERR_MEM;
  }
  st->head.x = r->x, st->head.y = r->y, st->head.width = r->width, st->head.height = r->height;
  st->frame = r->frame;
  pmLayer* layer = nullptr;
  BitmapHandle *b = r->bitmap, *m = r->mask, *a = r->alpha;
  r->bitmap = r->mask = r->alpha = nullptr;
  ErrorCode code = add_layer(s, OBJ_ANIM, r->ref, r->x, r->y, r->width, r->height, r->transform, r->attrs, b, m, a,
                             &st->head, r->insert, r->flags | LAYER_DISPLAY_SCALE, &layer);
  if (layer_out) *layer_out = layer;
  return code;
}

}  // namespace

void anim_layers_install()
{
  LayerKindOps ops{};
  ops.state_size = sizeof(AnimLayerState);
  ops.live_pixels = live_pixels;
  ops.render = bitmap_layer_render;
  layer_kind_register(OBJ_ANIM, ops);
  anim_layer_set_adder(add);
  // Anims freed while shown live on as orphans until their last layer goes.
  layer_purge_register(PURGE_ANIMS, purge_freed_anims);
}
