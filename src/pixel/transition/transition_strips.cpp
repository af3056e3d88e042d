// Dissolve masks, masked rectangle copies and the strips of the roll.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "pixel/kernels/pixel_rows.h"
#include "pixel/transition/transition_kernels.h"

namespace {

// Copies a w by h rectangle from (sx, sy) to (dx, dy). Nothing is clipped, so the caller must keep
// it inside both pictures. A source mask takes precedence over a source alpha plane. With either
// one, a hidden pixel leaves the destination's colour alone, but the destination's own mask or
// alpha is still overwritten.
template <typename Word>
void copy_masked(const TransitionPlanes& p, int sx, int sy, int w, int h, int dx, int dy) {
  const auto* src = static_cast<const Word*>(p.src);
  auto* dst = static_cast<Word*>(p.dst);
  for (int r = 0; r < h; r++) {
    const Word* s = pixel_at(src, p.src_modulo, sx, sy + r);
    Word* d = pixel_at(dst, p.dst_modulo, dx, dy + r);
    if (p.src_mask) {
      const uint8_t* sb = row_at(p.src_mask, p.src_mask_modulo, sy + r);
      uint8_t* db = p.dst_mask ? row_at(p.dst_mask, p.dst_mask_modulo, dy + r) : nullptr;
      for (int c = 0; c < w; c++) {
        // Mask rows hold bits, so the column goes into the bit index; the alpha rows below are
        // advanced by sx and dx instead.
        const int on = mask_bit(sb, sx + c);
        if (on) d[c] = s[c];
        if (db) mask_bit_put(db, dx + c, on);
      }
    } else if (p.src_alpha) {
      const uint8_t* sa = row_at(p.src_alpha, p.src_alpha_modulo, sy + r) + sx;
      uint8_t* da = p.dst_alpha ? row_at(p.dst_alpha, p.dst_alpha_modulo, dy + r) + dx : nullptr;
      for (int c = 0; c < w; c++) {
        if (sa[c]) d[c] = s[c];
        if (da) da[c] = sa[c];
      }
    } else {
      std::memmove(d, s, sizeof(Word) * static_cast<size_t>(w));
    }
  }
}

}  // namespace

void pix_copy_masked_rect32(const TransitionPlanes* p, int sx, int sy, int w, int h, int dx, int dy) {
  copy_masked<uint32_t>(*p, sx, sy, w, h, dx, dy);
}
void pix_copy_masked_rect16(const TransitionPlanes* p, int sx, int sy, int w, int h, int dx, int dy) {
  copy_masked<uint16_t>(*p, sx, sy, w, h, dx, dy);
}

// Writes the mask of one dissolve step. Without invert a pixel shows while its random byte is
// below threshold: at 64, a byte of 63 shows and 64 is hidden. Threshold 0 hides every pixel and
// 256 shows every one.
void pix_dissolve_mask(const uint8_t* src, uint8_t* dst, const uint8_t* random, int width, int height, int src_modulo,
                       int dst_modulo, int alpha, int invert, int threshold) {
  for (int y = 0; y < height; y++) {
    // The random bytes are packed, width to a row without a modulo, so the table needs width x
    // height of them.
    const uint8_t* rnd = random + static_cast<size_t>(y) * width;
    const uint8_t* s = src ? row_at(src, src_modulo, y) : nullptr;
    uint8_t* d = row_at(dst, dst_modulo, y);
    for (int x = 0; x < width; x++) {
      const bool hidden = (rnd[x] >= threshold) != (invert != 0);
      // A shown pixel keeps the source's own alpha or mask bit, so what is transparent there stays
      // transparent. Without a source it becomes fully opaque.
      if (alpha)
        d[x] = hidden ? 0 : s ? s[x] : 255;
      else
        mask_bit_put(d, x, !hidden && (!s || mask_bit(s, x)));
    }
  }
}

void pix_roll_copy(RollJob* j) {
  j->lines_copied = 0;
  // No real line is negative, so this value remains when nothing was copied.
  j->first_line = -100000;
  const int n = j->length;
  if (n <= 0 || !j->angles || (j->bytes_per_pixel != 2 && j->bytes_per_pixel != 4)) return;
  const double step = 6.283185307179586 / n;
  const int64_t limit = j->columns ? j->width : j->height;
  for (int k = 0; k < n; k++) {
    const int64_t i = int64_t{j->position} - n + 1 + k;
    // Checked in double first: an angle far outside the circle (or NaN) reads no line.
    const double turns = std::trunc(j->angles[k] / step);
    if (!(std::fabs(turns) <= 4294967296.0)) continue;
    const int64_t c = int64_t{j->position} + static_cast<int64_t>(turns);
    // Lines off the picture are skipped one by one, so lines_copied can be less than length.
    if (i < 0 || i >= limit || c < 0 || c >= limit) continue;
    const int line = static_cast<int>(i), from = static_cast<int>(c);
    if (j->columns) {
      if (j->bytes_per_pixel == 4)
        pix_copy_masked_rect32(&j->planes, from, 0, 1, j->height, line, 0);
      else
        pix_copy_masked_rect16(&j->planes, from, 0, 1, j->height, line, 0);
    } else {
      if (j->bytes_per_pixel == 4)
        pix_copy_masked_rect32(&j->planes, 0, from, j->width, 1, 0, line);
      else
        pix_copy_masked_rect16(&j->planes, 0, from, j->width, 1, 0, line);
    }
    // Target lines rise with k, so the first one copied is also the lowest.
    if (j->lines_copied++ == 0) j->first_line = line;
  }
}
