/*
 * Fills each block with its top-left pixel and updates the destination's mask or, failing that,
 * its alpha plane. One template serves both pixel sizes.
 */
#include <algorithm>

#include "pixel/kernels/pixel_rows.h"
#include "pixel/transition/transition_kernels.h"

namespace {

template <typename Word>
void pixelate(const TransitionPlanes& p, int width, int height, int block) {
  const int s = std::max(block, 1);
  const auto* src = static_cast<const Word*>(p.src);
  auto* dst = static_cast<Word*>(p.dst);
  for (int by = 0; by < height; by += s) {
    const int bh = std::min(s, height - by);
    for (int bx = 0; bx < width; bx += s) {
      const int bw = std::min(s, width - bx);
      bool shown = true;
      if (p.src_mask)
        shown = mask_bit(row_at(p.src_mask, p.src_mask_modulo, by), bx);
      else if (p.src_alpha)
        shown = row_at(p.src_alpha, p.src_alpha_modulo, by)[bx] != 0;
      // Pixel, alpha and visibility are read before the block is written, so source and
      // destination may be the same buffers.
      const Word pixel = *pixel_at(src, p.src_modulo, bx, by);
      const uint8_t alpha = (shown && p.src_alpha) ? row_at(p.src_alpha, p.src_alpha_modulo, by)[bx] : 0;
      for (int y = by; y < by + bh; y++) {
        // A hidden block skips the pixel fill, but its mask bits or alpha bytes are still written
        // below.
        if (shown) std::fill_n(pixel_at(dst, p.dst_modulo, bx, y), bw, pixel);
        if (p.dst_mask) {
          uint8_t* bits = row_at(p.dst_mask, p.dst_mask_modulo, y);
          for (int x = bx; x < bx + bw; x++) mask_bit_put(bits, x, shown);
        } else if (p.dst_alpha) {
          std::fill_n(row_at(p.dst_alpha, p.dst_alpha_modulo, y) + bx, bw, alpha);
        }
      }
    }
  }
}

}  // namespace

void pix_pixelate32(const TransitionPlanes* p, int width, int height, int block) {
  pixelate<uint32_t>(*p, width, height, block);
}
void pix_pixelate16(const TransitionPlanes* p, int width, int height, int block) {
  pixelate<uint16_t>(*p, width, height, block);
}
