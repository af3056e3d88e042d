/*
 * Answers one size query: a NULL handle or unknown code is rejected first, so the later selections
 * can treat anything but BACKEND_WIDTH as the height.
 */
#include "pixel/bitmap/bitmap_backend_size.h"

#include "pixel/bitmap/bitmap_adapter.h"

int64_t bitmap_backend_size(const BitmapHandle* bitmap, int which) {
  if (!bitmap || (which != BACKEND_WIDTH && which != BACKEND_HEIGHT)) return 0;
  if (display_adapter_flags() & ADAPTER_OWN_BITMAPS)
    return adapter_bitmap_attr(bitmap->store, which == BACKEND_WIDTH ? ADAPTER_ATTR_WIDTH : ADAPTER_ATTR_HEIGHT);
  return which == BACKEND_WIDTH ? bitmap->width : bitmap->height;
}
