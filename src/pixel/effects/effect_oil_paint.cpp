/*
 * Gives an oil paint look by replacing each pixel with one that represents the commonest intensity
 * around it. The picture is first copied with its edges repeated, along with an intensity bin per
 * pixel, because results are written over the source and later windows must still see the old
 * pixels. Both buffers are obtained before the first write.
 */
#include <algorithm>

#include "pixel/effects/effect_kernels.h"
#include "pixel/effects/filter_convolve.h"
#include "pixel/kernels/pixel_channels.h"
#include "pixel/kernels/pixel_rows.h"
#include "pixel/kernels/scratch_buffer.h"

namespace {

template <typename Word>
ErrorCode oil_paint(Word* pixels, int width, int height, int modulo, int format, double radius) {
  using PC = PixelChannels<Word>;
  if (width <= 0 || height <= 0) return ERR_NONE;
  const int k = gauss_width_2d(radius, 0.5), half = k / 2;
  const int64_t row = int64_t{width} + k;
  // The picture with repeated edges, as raw words, and the intensity bin of each.
  ScratchBuffer<Word> copy(scratch_count({int64_t{height} + k, row}));
  ScratchBuffer<uint8_t> bins(scratch_count({int64_t{height} + k, row}));
  if (!copy || !bins) return ERR_MEM;
  for (int64_t r = 0; r < height + k; r++) {
    // Row r of the copy is picture row r - half, so the window of output (x, y) starts at copy
    // position (x, y) and needs no edge tests.
    const Word* src = row_at(pixels, modulo, static_cast<int>(std::clamp<int64_t>(r - half, 0, height - 1)));
    for (int64_t c = 0; c < row; c++) {
      Word p = src[std::clamp<int64_t>(c - half, 0, width - 1)];
      Rgb8 v = PC::read(format, p);
      copy[r * row + c] = p;
      bins[r * row + c] = static_cast<uint8_t>(channel_clamp(channel_intensity(v.r, v.g, v.b)));
    }
  }
  uint32_t hist[256] = {};
  for (int y = 0; y < height; y++) {
    Word* out = row_at(pixels, modulo, y);
    for (int x = 0; x < width; x++) {
      uint32_t most = 0;
      Word best = 0;
      // Ties keep the earlier winner: bins 5, 9, 9, 5 choose the second 9.
      for (int v = 0; v < k; v++) {
        const size_t at = static_cast<size_t>(y + v) * row + x;
        for (int u = 0; u < k; u++)
          if (++hist[bins[at + u]] > most) {
            most = hist[bins[at + u]];
            best = copy[at + u];
          }
      }
      // Revisits the same window so hist is all zero again for the next pixel.
      for (int v = 0; v < k; v++) {
        const size_t at = static_cast<size_t>(y + v) * row + x;
        for (int u = 0; u < k; u++) hist[bins[at + u]] = 0;
      }
      out[x] = best;
    }
  }
  return ERR_NONE;
}

}  // namespace

ErrorCode pix_oil_paint32(uint32_t* p, int w, int h, int m, int f, double radius) {
  return oil_paint(p, w, h, m, f, radius);
}
ErrorCode pix_oil_paint16(uint16_t* p, int w, int h, int m, int f, double radius) {
  return oil_paint(p, w, h, m, f, radius);
}
