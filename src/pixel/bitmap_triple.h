// The handles a geometry operation makes: freed together unless handed out,
// so every failure path leaves nothing behind.
#pragma once

#include "pixel/bitmap_handle.h"

struct OwnedTriple {
  BitmapHandle* bitmap = nullptr;
  BitmapHandle* mask = nullptr;
  BitmapHandle* alpha = nullptr;

  OwnedTriple() = default;
  OwnedTriple(const OwnedTriple&) = delete;
  OwnedTriple& operator=(const OwnedTriple&) = delete;
  ~OwnedTriple() {
    bitmap_free(bitmap);
    plane_free(mask);
    plane_free(alpha);
  }
  // Writes the three out-parameters and lets go of the handles.
  void give(BitmapHandle** out_bitmap, BitmapHandle** out_mask, BitmapHandle** out_alpha) {
    *out_bitmap = bitmap;
    *out_mask = mask;
    *out_alpha = alpha;
    bitmap = mask = alpha = nullptr;
  }
};

// A real video source (an adapter video bitmap) read back into a plain
// bitmap of its whole size, with the alpha plane it may carry; other sources
// pass through. The read-back handles live as long as this.
struct ReadableSource {
  const BitmapHandle* bitmap;
  const BitmapHandle* alpha;
  OwnedTriple copies;
};
ErrorCode readable_source(const BitmapHandle* bitmap, const BitmapHandle* alpha, ReadableSource* out);
