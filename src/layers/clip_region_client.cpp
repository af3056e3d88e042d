#include "layers/clip_region_client.h"

#include "display/clip_region.h"
#include "display/display_client.h"
#include "layers/brush_store.h"
#include "layers/layer_use.h"

namespace {

// A layer's base state that clips with the region counts as a use of it.
int layer_uses_clip_region(const ClipRegion* region)
{
  return find_layer_using(OBJ_CLIPREGION, ObjectRef{0, const_cast<ClipRegion*>(region)}, nullptr, nullptr, nullptr);
}

ErrorCode brush_mask(VmState* s, ObjectRef ref, const BitmapHandle** mask, int* width, int* height)
{
  BrushRecord* b = nullptr;
  if (ErrorCode code = brush_find(s, ref, &b, 0)) return code;
  *mask = b->mask;
  *width = b->width;
  *height = b->height;
  return ERR_NONE;
}

}  // namespace

void clip_region_client_install(DisplayClient* client)
{
  client->layer_uses_clip_region = layer_uses_clip_region;
  client->brush_mask = brush_mask;
}
