#include "layers/brush_store.h"

ErrorCode brush_copy_record(VmState*, const BrushRecord*, ObjectRef*, int, void*, BrushRecord**)
{
  return ERR_UNIMPLCMD;
}

ErrorCode brush_copy_for_layers(VmState* s, void* record, void** copy)
{
  ObjectRef ref = automatic_ref();
  BrushRecord* b = nullptr;
  ErrorCode code = brush_copy_record(s, static_cast<BrushRecord*>(record), &ref, 0, nullptr, &b);
  if (!code) *copy = b;
  return code;
}
