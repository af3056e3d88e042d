#include "layers/brush_hardware.h"

#include "layers/brush_store.h"

ErrorCode hardware_bitmap_new(int, int, uint32_t, int, int, void*, BitmapHandle** out)
{
  *out = nullptr;
  return ERR_NONE;
}

ErrorCode brushes_unrealize_for_display(void*) { return ERR_NONE; }
ErrorCode brushes_realize_for_display(void*) { return ERR_NONE; }
void brushes_free_hardware_of_display(VmState*, void*) {}
