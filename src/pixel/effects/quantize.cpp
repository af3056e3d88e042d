/*
 * Reduces a picture to a palette and indices. The job runner checks its input, then tries the
 * exact path, which collects distinct pixel values and gives up before writing any output if there
 * are too many; only then does the median cut run, with the wanted count still unchanged. The
 * bitmap routine applies this to a locked bitmap, converts the palette to native pixel words and
 * writes the pixels back through the indices.
 */
#include "pixel/effects/quantize.h"

#include <algorithm>
#include <cstring>

#include "pixel/bitmap/bitmap_access.h"
#include "pixel/kernels/pixel_format.h"
#include "pixel/effects/quantize_median_cut.h"
#include "pixel/kernels/scratch_buffer.h"

namespace {

inline const uint8_t* pixel_of(const QuantizeJob& j, int x, int y) {
  return static_cast<const uint8_t*>(j.pixels) + (static_cast<ptrdiff_t>(j.modulo) * y + x) * j.bytes_per_pixel;
}

// The raw value that tells pixels apart: a 2-byte pixel's 16 bits, a 3-byte
// pixel's bytes high first, a 4-byte pixel's colour bits (the upper 24 for
// formats 11 and 12, whose low byte is the alpha, else the lower 24).
uint32_t raw_value(const uint8_t* p, int bytes, int format) {
  // 4-byte pixels that differ only in alpha give the same value and so share one palette entry.
  switch (bytes) {
    case 2: {
      uint16_t w;
      std::memcpy(&w, p, 2);
      return w;
    }
    case 3: return uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
    default: {
      uint32_t w;
      std::memcpy(&w, p, 4);
      return (format == PIXFMT_BGRA32 || format == PIXFMT_RGBA32) ? w >> 8 : w & 0xFFFFFF;
    }
  }
}

// Distinct raw values in order of first appearance, found through a small
// open-addressing table (at most 256 values live in it).
struct ValueSet {
  static constexpr int kSlots = 1024;
  uint32_t value[kSlots];
  int16_t index[kSlots];
  ValueSet() { std::fill(index, index + kSlots, int16_t{-1}); }
  // The value's index, or -1 when absent; *slot is where it goes.
  int find(uint32_t v, int* slot) const {
    // The shift by 22 leaves 10 bits, matching the 1024 slots. With at most 256 values stored,
    // free slots remain and the probe must end.
    int s = static_cast<int>((v * 2654435761u) >> 22);
    while (index[s] >= 0 && value[s] != v) s = (s + 1) & (kSlots - 1);
    *slot = s;
    return index[s];
  }
};

// The exact path: true when the picture has at most limit distinct values,
// which then are the palette in order of first appearance.
bool quantize_exact(QuantizeJob* j, int limit) {
  ValueSet set;
  uint32_t colours[256];
  int n = 0;
  for (int y = 0; y < j->height; y++)
    for (int x = 0; x < j->width; x++) {
      const uint8_t* p = pixel_of(*j, x, y);
      int slot;
      if (set.find(raw_value(p, j->bytes_per_pixel, j->format), &slot) >= 0) continue;
      // The limit is checked only when a new value turns up, so exactly limit values still
      // succeed; returning here leaves *count untouched for the median cut.
      if (n >= limit) return false;
      set.value[slot] = raw_value(p, j->bytes_per_pixel, j->format);
      set.index[slot] = static_cast<int16_t>(n);
      // The entry is the colour of the pixel, read by its format.
      uint8_t rgb[3];
      pix_read_rgb(p, j->format, rgb);
      colours[n++] = uint32_t{rgb[0]} << 16 | uint32_t{rgb[1]} << 8 | rgb[2];
    }
  for (int y = 0; y < j->height; y++) {
    uint8_t* out = j->indices + static_cast<size_t>(y) * j->width;
    for (int x = 0; x < j->width; x++) {
      int slot;
      // The first pass stored every value, so find cannot return -1 here.
      out[x] = static_cast<uint8_t>(set.find(raw_value(pixel_of(*j, x, y), j->bytes_per_pixel, j->format), &slot));
    }
  }
  // Only the first entry equal to the key is recorded, as two raw values may read as the same
  // colour.
  for (int k = 0; k < n; k++) {
    j->palette[k] = colours[k];
    if (j->key != -1 && colours[k] == (static_cast<uint32_t>(j->key) & 0xFFFFFF) && j->key_index < 0) j->key_index = k;
  }
  *j->count = n + (j->reserve ? 1 : 0);
  // n is at most one below the wanted count here, so the reserved entry fits.
  if (j->reserve) j->palette[n] = 0;
  j->result = 1;
  return true;
}

}  // namespace

void pix_read_rgb(const void* pixel, int format, uint8_t* rgb) {
  const auto* p = static_cast<const uint8_t*>(pixel);
  if (format == PIXFMT_RGB24 || format == PIXFMT_BGR24) {
    const bool bgr = format == PIXFMT_BGR24;
    rgb[0] = p[bgr ? 2 : 0], rgb[1] = p[1], rgb[2] = p[bgr ? 0 : 2];
    return;
  }
  pixel_read_rgb(pixel, format, &rgb[0], &rgb[1], &rgb[2]);
}

void quantize_image(QuantizeJob* j) {
  j->key_index = -1;
  j->result = 0;
  const int bpp = j->bytes_per_pixel;
  if ((bpp != 2 && bpp != 3 && bpp != 4) || !j->pixels || !j->indices || !j->palette || !j->count || j->width < 0 ||
      j->height < 0)
    return;
  // A wanted count of 1 with a reserved slot gives a limit of 0, which the exact path refuses at
  // the first pixel; the median cut then raises its own count to at least 1.
  const int wanted = std::min(*j->count, 256);
  if (quantize_exact(j, wanted - (j->reserve ? 1 : 0))) return;
  quantize_median_cut(j);
}

int quantize_colors(const void* pixels, int format, int bytes_per_pixel, int width, int height, int modulo,
                    uint8_t* indices, uint32_t* palette, int32_t* count, int key, int reserve, int dither,
                    int32_t* key_index) {
  QuantizeJob j{};
  j.pixels = pixels, j.format = format, j.bytes_per_pixel = bytes_per_pixel;
  j.width = width, j.height = height, j.modulo = modulo;
  j.indices = indices, j.palette = palette, j.count = count;
  j.key = key, j.reserve = reserve, j.dither = dither;
  quantize_image(&j);
  if (key_index) *key_index = j.key_index;
  return j.result;
}

ErrorCode bitmap_quantize(BitmapHandle* bitmap, int width, int height, int colours, int dither) {
  if (width <= 0 || height <= 0) return ERR_NONE;
  // The buffer is sized for the requested area before locking; clamping to the bitmap can only
  // shrink that area, so it still fits.
  ScratchBuffer<uint8_t> indices(scratch_count({width, height}));
  if (!indices) return ERR_MEM;
  ScopedLock lock(bitmap, 0);
  if (!lock) return ERR_LOCKBMAP;
  width = std::min(width, lock->width);
  height = std::min(height, lock->height);
  uint32_t palette[256];
  int32_t count = std::clamp(colours, 1, 256);
  if (!quantize_colors(lock->pixels, lock->format, lock->bytes_per_pixel, width, height, lock->modulo, indices.get(),
                       palette, &count, -1, 0, dither, nullptr))
    return ERR_MEM;
  uint32_t words[256];
  // Each palette entry is converted once, and the pixel loop then only looks words up.
  for (int i = 0; i < count; i++) words[i] = argb_to_pixel(palette[i], lock->format, 0);
  const int bpp = lock->bytes_per_pixel;
  for (int y = 0; y < height; y++) {
    uint8_t* row = lock.pixels<uint8_t>() + static_cast<ptrdiff_t>(lock->modulo) * bpp * y;
    // Index rows are packed to the clamped width, while bitmap rows are modulo pixels apart.
    const uint8_t* idx = indices.get() + static_cast<size_t>(y) * width;
    for (int x = 0; x < width; x++) {
      const uint32_t v = words[idx[x]];
      uint8_t* p = row + static_cast<ptrdiff_t>(x) * bpp;
      if (bpp == 2) {
        const uint16_t w16 = static_cast<uint16_t>(v);
        std::memcpy(p, &w16, 2);
      } else if (bpp == 3) {
        p[0] = static_cast<uint8_t>(v >> 16), p[1] = static_cast<uint8_t>(v >> 8), p[2] = static_cast<uint8_t>(v);
      } else if (bpp == 4) {
        std::memcpy(p, &v, 4);
      }
    }
  }
  return ERR_NONE;
}
