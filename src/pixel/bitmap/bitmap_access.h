// Helpers of the handle-level operations: a lock released on every path, and
// rectangle clipping against the stores actually locked, so that a bad
// rectangle from a caller draws less instead of writing past a block.
#pragma once

#include <algorithm>
#include <cstdint>

#include "pixel/bitmap/bitmap_handle.h"

class ScopedLock {
 public:
  ScopedLock(const BitmapHandle* h, int flags) { ok_ = h && bitmap_lock(h, flags, &lock_); }
  ~ScopedLock() { bitmap_unlock(&lock_); }
  ScopedLock(const ScopedLock&) = delete;
  ScopedLock& operator=(const ScopedLock&) = delete;
  explicit operator bool() const { return ok_; }
  const BitmapLock& operator*() const { return lock_; }
  const BitmapLock* operator->() const { return &lock_; }
  template <typename T>
  T* pixels() const {
    return static_cast<T*>(lock_.pixels);
  }

 private:
  BitmapLock lock_{};
  bool ok_ = false;
};

// Clips a copy from a source of src_w x src_h at (sx, sy) to a destination of
// dst_w x dst_h at (dx, dy): a negative start on either side moves both
// starts and shrinks the size. False when nothing is left.
inline bool clip_pair(int& sx, int& sy, int64_t src_w, int64_t src_h, int& dx, int& dy, int64_t dst_w, int64_t dst_h,
                      int& w, int& h) {
  int64_t x0 = sx, y0 = sy, x1 = dx, y1 = dy, cw = w, ch = h;
  int64_t shift = std::max({-x0, -x1, int64_t{0}});
  x0 += shift, x1 += shift, cw -= shift;
  shift = std::max({-y0, -y1, int64_t{0}});
  y0 += shift, y1 += shift, ch -= shift;
  cw = std::min({cw, src_w - x0, dst_w - x1});
  ch = std::min({ch, src_h - y0, dst_h - y1});
  if (cw <= 0 || ch <= 0) return false;
  sx = static_cast<int>(x0), sy = static_cast<int>(y0), dx = static_cast<int>(x1), dy = static_cast<int>(y1);
  w = static_cast<int>(cw), h = static_cast<int>(ch);
  return true;
}

// Clips one rectangle to 0..lim_w x 0..lim_h.
inline bool clip_one(int& x, int& y, int64_t lim_w, int64_t lim_h, int& w, int& h) {
  int sx = x, sy = y;
  return clip_pair(sx, sy, lim_w, lim_h, x, y, lim_w, lim_h, w, h);
}
