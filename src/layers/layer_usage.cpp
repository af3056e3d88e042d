// Which layers of which pictures show an object: the layer system's answers
// to the free, purge and modify paths of every object kind.
#include "display/clip_region.h"
#include "layers/bgpic_store.h"
#include "layers/layer_record.h"
#include "layers/layer_use.h"

namespace {

// A layer shows the object when its kind is the object's kind, its part
// (BRUSHPART of a BRUSH) or, while its area is erased, NOOBJECT; for a clip
// region, when its base state clips with it.
bool shows(const pmLayer* l, int kind, ObjectRef ref)
{
  if (kind == OBJ_CLIPREGION) return l->base && l->base->clip_region == ref.handle;
  const int k = static_cast<int>(l->kind);
  const bool kind_matches =
      k == kind || (kind == OBJ_BRUSH && k == OBJ_BRUSHPART) || (kind != OBJ_BRUSH && k == OBJ_NOOBJECT);
  return kind_matches && object_ref_equal(l->object, ref);
}

int find_using(int kind, ObjectRef ref, const void* skip, BgPicRecord** bgpic, void** layer)
{
  for (BgPicRecord* p = bgpic_first(); p; p = bgpic_next(p)) {
    for (pmLayer* l = layer_first(p); l; l = layer_next(l)) {
      if (l == skip || !shows(l, kind, ref)) continue;
      if (bgpic) *bgpic = p;
      if (layer) *layer = l;
      return 1;
    }
  }
  return 0;
}

int retarget(int kind, ObjectRef ref, void* record)
{
  if (kind == OBJ_CLIPREGION) return find_using(kind, ref, nullptr, nullptr, nullptr);
  int any = 0;
  for (BgPicRecord* p = bgpic_first(); p; p = bgpic_next(p)) {
    for (pmLayer* l = layer_first(p); l; l = layer_next(l)) {
      if (!shows(l, kind, ref)) continue;
      layer_set_object(l, ObjectRef{0, record});
      any = 1;
    }
  }
  return any;
}

}  // namespace

const LayerUseOps kLayerUse = {find_using, retarget};

BgPicRecord* bgpic_of_layer(const void* layer)
{
  for (BgPicRecord* p = bgpic_first(); p; p = bgpic_next(p))
    for (const pmLayer* l = layer_first(p); l; l = layer_next(l))
      if (l == layer) return p;
  return nullptr;
}

void layers_forget_clip_region(const void* region)
{
  for (BgPicRecord* p = bgpic_first(); p; p = bgpic_next(p)) {
    for (pmLayer* l = layer_first(p); l; l = layer_next(l)) {
      for (LayerState* st : {l->base, l->transformed, l->current})
        if (st && st->clip_region == region) st->clip_region = nullptr;
    }
  }
}
