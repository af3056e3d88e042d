// Pictures as plain arrays, for tests of the operations that take and give
// a colour bitmap, its mask and its alpha plane together: build the three
// handles from a Picture, read them back into one, compare. Header-only.
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

#include "pixel/bitmap/bitmap_handle.h"
#include "pixel/bitmap/bitmap_pixels.h"
#include "base/mem.h"

namespace pm_test {

struct Picture {
  int w = 0, h = 0;
  std::vector<uint32_t> rgb;  // 0x00RRGGBB per pixel, rows top to bottom; empty: no colour bitmap
  std::vector<uint8_t> mask;  // 1 visible, 0 not; empty: no mask
  std::vector<uint8_t> alpha;  // empty: no alpha plane
  size_t at(int x, int y) const { return static_cast<size_t>(y) * w + x; }
  bool operator==(const Picture&) const = default;
};

inline std::ostream& operator<<(std::ostream& o, const Picture& p) {
  o << p.w << "x" << p.h;
  auto dump = [&](const char* what, auto& v, bool hex) {
    if (v.empty()) return;
    o << "\n " << what << ":";
    for (size_t i = 0; i < v.size(); i++) {
      if (i % p.w == 0) o << "\n  ";
      if (hex)
        o << std::hex << uint32_t(v[i]) << std::dec << " ";
      else
        o << int(v[i]) << " ";
    }
  };
  dump("rgb", p.rgb, true);
  dump("mask", p.mask, false);
  dump("alpha", p.alpha, false);
  return o;
}

// A w x h picture with distinct colours (0x00YYXX00 + seed), and optionally
// a mask and an alpha plane with patterns of their own.
inline Picture numbered_picture(int w, int h, bool with_mask, bool with_alpha, uint32_t seed = 0x11) {
  Picture p;
  p.w = w, p.h = h;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      p.rgb.push_back((uint32_t(y) << 16 | uint32_t(x) << 8) + seed);
      if (with_mask) p.mask.push_back(static_cast<uint8_t>((x * 7 + y * 3) % 5 != 0));
      if (with_alpha) p.alpha.push_back(static_cast<uint8_t>(x * 37 + y * 11 + 5));
    }
  return p;
}

// The three handles of a picture; freed with it.
struct Handles {
  BitmapHandle* bitmap = nullptr;
  BitmapHandle* mask = nullptr;
  BitmapHandle* alpha = nullptr;
  Handles() = default;
  Handles(const Handles&) = delete;
  Handles& operator=(const Handles&) = delete;
  ~Handles() {
    bitmap_free(bitmap);
    plane_free(mask);
    plane_free(alpha);
  }
};

inline void make_handles(const Picture& p, Handles* out) {
  if (!p.rgb.empty()) {
    out->bitmap = bitmap_new(p.w, p.h, 0, nullptr);
    bitmap_write_argb(p.rgb.data(), 0, 0, p.w * 4, out->bitmap, 0, 0, p.w, p.h);
  }
  if (!p.mask.empty()) {
    out->mask = mask_new(out->bitmap, p.w, p.h, 1, nullptr, 0);
    for (int y = 0; y < p.h; y++)
      for (int x = 0; x < p.w; x++)
        if (p.mask[p.at(x, y)]) bitmap_write_pixel(out->mask, x, y, 0, 1);
  }
  if (!p.alpha.empty()) {
    out->alpha = alpha_plane_new(p.w, p.h, 1, nullptr, 0);
    BitmapLock l;
    bitmap_lock(out->alpha, 0, &l);
    for (int y = 0; y < p.h; y++)
      for (int x = 0; x < p.w; x++) static_cast<uint8_t*>(l.pixels)[static_cast<size_t>(y) * l.modulo + x] = p.alpha[p.at(x, y)];
    bitmap_unlock(&l);
  }
}

inline Picture read_picture(const BitmapHandle* bitmap, const BitmapHandle* mask, const BitmapHandle* alpha, int w,
                            int h) {
  Picture p;
  p.w = w, p.h = h;
  if (bitmap) {
    uint32_t* argb = bitmap_read_argb(bitmap, 0, 0, w, h, BMLOCK_READ_ONLY);
    if (argb)
      for (int i = 0; i < w * h; i++) p.rgb.push_back(argb[i] & 0xFFFFFF);
    mem_free(argb);
  }
  if (mask)
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) p.mask.push_back(static_cast<uint8_t>(bitmap_read_pixel(mask, x, y, 1)));
  if (alpha) {
    BitmapLock l;
    if (bitmap_lock(alpha, BMLOCK_READ_ONLY, &l))
      for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) p.alpha.push_back(static_cast<const uint8_t*>(l.pixels)[static_cast<size_t>(y) * l.modulo + x]);
    bitmap_unlock(&l);
  }
  return p;
}

inline Picture read_handles(const Handles& t, int w, int h) { return read_picture(t.bitmap, t.mask, t.alpha, w, h); }

// The w x h part at (x, y); pixels outside the picture read as 0 / invisible.
inline Picture crop(const Picture& p, int x, int y, int w, int h) {
  Picture c;
  c.w = w, c.h = h;
  for (int r = y; r < y + h; r++)
    for (int k = x; k < x + w; k++) {
      bool in = k >= 0 && r >= 0 && k < p.w && r < p.h;
      if (!p.rgb.empty()) c.rgb.push_back(in ? p.rgb[p.at(k, r)] : 0);
      if (!p.mask.empty()) c.mask.push_back(in ? p.mask[p.at(k, r)] : 0);
      if (!p.alpha.empty()) c.alpha.push_back(in ? p.alpha[p.at(k, r)] : 0);
    }
  return c;
}

// Out-parameters preset to a marker, so a test sees which ones a call set;
// the handles it set are freed with this.
inline BitmapHandle* const kUntouched = reinterpret_cast<BitmapHandle*>(0x5A5A);
struct Outs {
  BitmapHandle* bitmap = kUntouched;
  BitmapHandle* mask = kUntouched;
  BitmapHandle* alpha = kUntouched;
  int w = -7, h = -7;
  Outs() = default;
  Outs(const Outs&) = delete;
  Outs& operator=(const Outs&) = delete;
  bool untouched() const { return bitmap == kUntouched && mask == kUntouched && alpha == kUntouched && w == -7; }
  // What the call handed out (NULL for what it did not).
  BitmapHandle* got(BitmapHandle* h) const { return h == kUntouched ? nullptr : h; }
  Picture read() const { return read_picture(got(bitmap), got(mask), got(alpha), w, h); }
  ~Outs() {
    bitmap_free(got(bitmap));
    plane_free(got(mask));
    plane_free(got(alpha));
  }
};

}  // namespace pm_test
