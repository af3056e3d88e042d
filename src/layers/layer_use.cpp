/*
 * Sends questions about which layers show an object through one replaceable table, which starts
 * with stubs that answer 0, so the forwarding calls need no null check before an install.
 */
#include "layers/layer_use.h"

namespace {

int no_layer(int, ObjectRef, const void*, BgPicRecord**, void**) { return 0; }
int no_retarget(int, ObjectRef, void*) { return 0; }

const LayerUseOps kNone = {no_layer, no_retarget};
const LayerUseOps* g_ops = &kNone;

}  // namespace

void layer_use_install(const LayerUseOps* ops) { g_ops = ops ? ops : &kNone; }

int find_layer_using(int kind, ObjectRef ref, const void* skip, BgPicRecord** bgpic, void** layer)
{
  return g_ops->find_layer_using(kind, ref, skip, bgpic, layer);
}

int retarget_layers_of(int kind, ObjectRef ref, void* record) { return g_ops->retarget_layers_of(kind, ref, record); }

ErrorCode layers_copy_on_write(VmState* s, int kind, ObjectRef ref, LayerObjectCopier copy, void* object,
                               void** out)
{
  *out = nullptr;
  if (!find_layer_using(kind, ref, nullptr, nullptr, nullptr)) return ERR_NONE;
  void* record = nullptr;
  ErrorCode code = copy(s, object, &record);
  if (code) return code;
  // Repointing waits until the copier has succeeded, so on its error the layers keep the object
  // they had and *out stays null.
  retarget_layers_of(kind, ref, record);
  *out = record;
  return ERR_NONE;
}
