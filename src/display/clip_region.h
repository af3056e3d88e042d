// A clip region (ObjectType CLIPREGION 35): drawing into a picture is kept to
// a box, or to the set pixels of a 1-bit mask placed at the box. The central
// blit and the compositor honour the region in force on the picture they
// draw into (BgPicRecord::clip_region).
#pragma once

#include <cstdint>

#include "core/objects/object_registry.h"
#include "pixel/bitmap/bitmap_handle.h"

struct ClipRegion {
  ObjectHeader header;
  int32_t x, y, width, height;  // the box on the picture, never negative
  BitmapHandle* mask;           // width x height, set bits visible; NULL: the plain box
  int32_t mask_modulo;          // bytes per mask row
  int32_t orphaned;             // freed while a layer still uses it
  int32_t locked;
  int32_t is_private;           // a transformed copy that belongs to one layer
};
