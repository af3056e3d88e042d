// Collision tests of two objects or boxes: the rectangles first, then,
// where a mask, an alpha plane or a clip mask has its say, the pixels.
#pragma once

#include "layers/layer_rect.h"

struct BitmapHandle;
struct ClipRegion;

// One side of a test: a rectangle on the picture, the object's mask or
// alpha plane read from (source_x, source_y) at its top-left corner (none:
// inside everywhere), and the clip region in force (its mask placed at its
// box; none: no clip mask).
struct CollisionSide {
  LayerRect rect;
  const BitmapHandle* mask = nullptr;
  const BitmapHandle* alpha = nullptr;
  int source_x = 0, source_y = 0;
  const ClipRegion* clip = nullptr;
};

// True when some pixel lies in both rectangles, inside both objects and
// inside both clip masks (mask bits read most significant first). A side of
// width or height below 1 meets nothing.
bool masks_collide(const CollisionSide& a, const CollisionSide& b);
