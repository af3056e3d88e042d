// The handles a geometry operation makes: freed together unless handed out,
// so every failure path leaves nothing behind.
#pragma once

#include <algorithm>
#include <cstdint>

#include "pixel/bitmap/bitmap_geometry.h"
#include "pixel/bitmap/bitmap_handle.h"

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

// Clips a source rectangle to every plane given (NULL planes are skipped):
// a negative start moves it in and shrinks it, the size is cut at each
// plane's edge. The result may be empty (w or h 0).
inline void clip_source_rect(const BitmapHandle* const planes[3], int* x, int* y, int* w, int* h) {
  int64_t x0 = *x, y0 = *y, x1 = int64_t{*x} + std::max(*w, 0), y1 = int64_t{*y} + std::max(*h, 0);
  x0 = std::max<int64_t>(x0, 0);
  y0 = std::max<int64_t>(y0, 0);
  for (int i = 0; i < 3; i++) {
    if (!planes[i]) continue;
    x1 = std::min<int64_t>(x1, planes[i]->width);
    y1 = std::min<int64_t>(y1, planes[i]->height);
  }
  *x = static_cast<int>(x0);
  *y = static_cast<int>(y0);
  *w = static_cast<int>(std::max<int64_t>(x1 - x0, 0));
  *h = static_cast<int>(std::max<int64_t>(y1 - y0, 0));
}

// The request for a video bitmap made from a source triple and its rectangle.
inline VideoBitmapRequest source_request(const BitmapHandle* bitmap, const BitmapHandle* mask,
                                         const BitmapHandle* alpha, int x, int y, int w, int h, int smooth,
                                         intptr_t extra) {
  VideoBitmapRequest r{};
  r.kind = 1;
  r.bitmap = bitmap, r.mask = mask, r.alpha = alpha;
  r.x = x, r.y = y, r.width = w, r.height = h;
  r.smooth = smooth;
  r.extra = extra;
  return r;
}
