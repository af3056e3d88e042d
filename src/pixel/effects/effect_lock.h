// The lock of an effect operation (internal): its own lock of the bitmap, or
// the one the caller holds; the rectangle cut to the store; the kernel
// chosen by the bytes per pixel.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>

#include "pixel/bitmap/bitmap_access.h"
#include "pixel/bitmap/bitmap_handle.h"

class EffectLock {
 public:
  EffectLock(const BitmapHandle* bitmap, const BitmapLock* held, int flags = 0) {
    if (held) {
      view_ = *held;
      ok_ = held->token != nullptr;
    } else if (bitmap) {
      own_.emplace(bitmap, flags);
      ok_ = static_cast<bool>(*own_);
      if (ok_) view_ = **own_;
    }
  }
  explicit operator bool() const { return ok_; }
  const BitmapLock& operator*() const { return view_; }
  const BitmapLock* operator->() const { return &view_; }
  // Cuts w x h to the store; false when nothing is left.
  bool fit(int& w, int& h) const {
    w = std::min(w, view_.width);
    h = std::min(h, view_.height);
    return w > 0 && h > 0;
  }

 private:
  BitmapLock view_{};
  std::optional<ScopedLock> own_;
  bool ok_ = false;
};

// Runs f32 on 4-byte pixels, f16 on 2-byte ones; other sizes do nothing.
template <typename F32, typename F16>
auto by_pixel_size(const BitmapLock& l, F32&& f32, F16&& f16) {
  using R = decltype(f32(static_cast<uint32_t*>(nullptr)));
  if (l.bytes_per_pixel == 4) return f32(static_cast<uint32_t*>(l.pixels));
  if (l.bytes_per_pixel == 2) return f16(static_cast<uint16_t*>(l.pixels));
  return R();
}
