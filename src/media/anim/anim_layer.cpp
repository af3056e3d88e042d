/*
 * Connects anims to the layer system and to the object blit engine. New layers go through one
 * function pointer shared by the whole program, so anim_layer_set_adder must run before
 * add_anim_layer can succeed. Memory anims lend their live planes, while disk anims report only
 * their size.
 */
#include "media/anim/anim_layer.h"

#include "layers/blit_object.h"
#include "media/anim/anim_record.h"

namespace {

AnimLayerAdder g_adder = nullptr;

}  // namespace

void anim_layer_set_adder(AnimLayerAdder adder) { g_adder = adder; }

ErrorCode add_anim_layer(VmState* s, AnimLayerRequest* r, void** layer_out)
{
  if (layer_out) *layer_out = nullptr;
  if (g_adder) return g_adder(s, r, layer_out);
  bitmap_free(r->bitmap);
  plane_free(r->mask);
  plane_free(r->alpha);
  // Cleared so that the caller, who has given the handles up, cannot free them a second time.
  r->bitmap = r->mask = r->alpha = nullptr;
  return ERR_UNIMPLCMD;
}

ErrorCode anim_layer_source(VmState* s, ObjectRef ref, int frame, const BitmapHandle** bitmap,
                            const BitmapHandle** mask, const BitmapHandle** alpha, int* width, int* height)
{
  *bitmap = *mask = *alpha = nullptr;
  AnimRecord* a = nullptr;
  if (ErrorCode code = find_anim(s, ref, &a, LOOKUP_ORPHANS)) return code;
  // Checked before the size is written, so width and height keep their old values on an error.
  if (frame < 0 || frame >= a->frame_count) return ERR_ANIMFRAME;
  *width = a->width;
  *height = a->height;
  if (a->from_disk) return ERR_NONE;
  *bitmap = a->bitmaps[frame];
  *mask = a->masks[frame];
  *alpha = a->alphas[frame];
  return ERR_NONE;
}

ErrorCode anim_blit_frame(VmState* s, ObjectRef ref, int x, int y, int frame, int option_arg)
{
  BlitRequest r;
  r.kind = OBJ_ANIM;
  r.ref = ref;
  r.frame = frame;
  r.x = x;
  r.y = y;
  r.option_arg = option_arg;
  return blit_object(s, r);
}
