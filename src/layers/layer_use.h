// Which layers show an object, for the free, purge and modify paths of every
// object kind: an object a layer shows is only orphaned when freed, and
// modifying it first gives the layers a private copy. The layer system
// answers through the table it installs (kLayerUse, at start-up); until
// then, and in tests that install their own, no layer exists.
#pragma once

#include "base/error_codes.h"
#include "core/objects/object_registry.h"

struct VmState;
struct BgPicRecord;

struct LayerUseOps {
  // The first layer of any picture, other than skip, that shows the object
  // (kind, its part or removed form, ref in both parts): 1 with its picture
  // and layer, else 0.
  int (*find_layer_using)(int kind, ObjectRef ref, const void* skip, BgPicRecord** bgpic, void** layer);
  // Repoints every such layer at record (id 0, handle record); 1 when any matched.
  int (*retarget_layers_of)(int kind, ObjectRef ref, void* record);
};
// NULL puts back the answer "no layer".
void layer_use_install(const LayerUseOps* ops);

int find_layer_using(int kind, ObjectRef ref, const void* skip, BgPicRecord** bgpic, void** layer);
int retarget_layers_of(int kind, ObjectRef ref, void* record);

// The real answers, over the layers of every picture (layer_usage.cpp).
extern const LayerUseOps kLayerUse;

// The picture whose layer list holds the layer, or NULL.
BgPicRecord* bgpic_of_layer(const void* layer);
// A freed clip region leaves the three states of every layer of every picture.
void layers_forget_clip_region(const void* region);

// Makes a copy under an automatic id and hands back its record.
using LayerObjectCopier = ErrorCode (*)(VmState* s, void* object, void** copy);
// When a layer shows the object: copies it, repoints every such layer at the
// copy and hands the copy back in *out; otherwise *out is NULL. The copier's
// error is returned.
ErrorCode layers_copy_on_write(VmState* s, int kind, ObjectRef ref, LayerObjectCopier copy, void* object,
                               void** out);
