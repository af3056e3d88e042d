// What the standard drawing options do to an object drawn without layers:
// its transform, filters and transparency, applied to temporaries that the
// caller owns.
#pragma once

#include <cmath>
#include <cstdint>

#include "core/args/number_convert.h"
#include "base/error_codes.h"
#include "pixel/bitmap/bitmap_handle.h"

// A position moved by the anchor's share of a size (sign -1 back to the
// picture's edge, +1 forward to the anchor), summed in 64 bits and wrapped
// back to an int as special positions wrap: a position at the end of the int
// range moves off every target instead of overflowing.
inline int shift_by_anchor(int position, int size, double anchor, int sign)
{
  return static_cast<int>(int64_t{position} + sign * int64_t{number_to_i32(std::trunc(size * anchor))});
}

struct ObjectAttributes;

// Gives owned temporaries a constant transparency level (0..255): an alpha
// plane is scaled by level / 255 in place; else a new one is made, the level
// where the mask is set (the mask is then freed and *mask NULL) or
// everywhere. ERR_ALLOCALPHA when the plane cannot be made.
ErrorCode alpha_apply_level(BitmapHandle** alpha, BitmapHandle** mask, int width, int height, int level);

struct PictureHandle;
struct TransformRecord;
struct VmState;

// What a transform renders: a rectangle of a bitmap triple, or, for a vector
// source, its picture re-rendered.
struct TransformSource {
  int vector = 0;
  PictureHandle* picture = nullptr;
  const BitmapHandle* bitmap = nullptr;
  const BitmapHandle* mask = nullptr;
  const BitmapHandle* alpha = nullptr;
  int x = 0, y = 0, width = 0, height = 0;
};
// Handles made for one drawing, freed together unless handed on.
struct OwnedPlanes {
  BitmapHandle* bitmap = nullptr;
  BitmapHandle* mask = nullptr;
  BitmapHandle* alpha = nullptr;
  int width = 0, height = 0;
  OwnedPlanes() = default;
  OwnedPlanes(const OwnedPlanes&) = delete;
  OwnedPlanes& operator=(const OwnedPlanes&) = delete;
  ~OwnedPlanes() { release(); }
  void release();
  // Takes new handles in place of the ones held.
  void take(BitmapHandle* b, BitmapHandle* m, BitmapHandle* a, int w, int h);
  bool any() const { return bitmap || mask || alpha; }
};

// Renders the source through the transform's matrix into new handles (for
// the display of a hardware source when display is given). *x and *y, the
// anchor's position, move by the transform about the anchor: afterwards
// x - trunc(width x anchor x) is the left edge of the result's box.
ErrorCode draw_transformed(VmState* s, const TransformSource& source, int* x, int* y, const TransformRecord& t,
                           void* display, OwnedPlanes* out);

// Copies the rectangle of a triple into new handles of its size.
ErrorCode copy_planes(const BitmapHandle* bitmap, const BitmapHandle* mask, const BitmapHandle* alpha, int x, int y,
                      int width, int height, OwnedPlanes* out);

// Without layers, the drawing options' filters and then their transparency
// are applied to the owned temporaries (which may get a new alpha plane).
ErrorCode apply_filter_transparency(const ObjectAttributes* attrs, OwnedPlanes* planes);
