/*
 * Combines 1-bit masks and 8-bit planes row by row, finding each row from its modulo. Mask-to-mask
 * work and mask fills go a byte at a time, with bit masks that protect the neighbouring bits; work
 * between masks and planes goes pixel by pixel. pix_mask_line is a one-row call of mask_fill_bits,
 * and alpha_combine holds the per-byte rule that pix_alpha_copy applies to a rectangle. Nothing is
 * kept between calls, and coordinates are used as given.
 */
#include "pixel/kernels/mask_kernels.h"

#include <algorithm>
#include <cstring>

#include "pixel/kernels/pixel_rows.h"

namespace {

// n (1..8) bits from bit position pos of a row, left-aligned in a byte. The
// second byte is read only when the bits reach into it, so a rectangle that
// ends at the last byte of a block never reads past it.
inline unsigned read_bits8(const uint8_t* row, int64_t pos, int n) {
  const uint8_t* p = row + (pos >> 3);
  int off = static_cast<int>(pos & 7);
  unsigned v = static_cast<unsigned>(p[0]) << off;
  if (off + n > 8) v |= static_cast<unsigned>(p[1]) >> (8 - off);
  // Keeps the top n bits and drops those the left shift pushed above bit 7. For pos 13 and n 6,
  // off is 5: three bits come from p[0], three from p[1], and the mask is 0xFC.
  return v & (0xFF00u >> n) & 0xFFu;
}

inline uint8_t combine(uint8_t d, unsigned s, unsigned m, int mode) {
  // Source bits outside m become 0, which is neutral for OR, clear and XOR. Copy and AND need m
  // again to keep the neighbours: with d 0xF0, s 0x24 and m 0x3C, AND uses 0xE7 and gives 0xE0.
  s &= m;
  switch (mode) {
    case MASKVISIBLE:
    case MASKOR: return static_cast<uint8_t>(d | s);
    case MASKINVISIBLE: return static_cast<uint8_t>(d & ~s);
    case MASKVANILLACOPY: return static_cast<uint8_t>((d & ~m) | s);
    case MASKXOR: return static_cast<uint8_t>(d ^ s);
    case MASKAND: return static_cast<uint8_t>(d & (s | ~m));
    default: return d;
  }
}

// Byte-wise walk over bits [x, x + width) of a row: f(byte index, bit mask)
// for each byte the range touches.
template <typename F>
inline void for_bit_bytes(int x, int width, F f) {
  // Needs width of at least 1. Bits 5 to 10 (x 5, width 6) touch bytes 0 and 1 with head 0x07 and
  // tail 0xE0; a range within one byte takes the overlap of both masks.
  int first = x >> 3, last = (x + width - 1) >> 3;
  unsigned head = 0xFFu >> (x & 7);
  unsigned tail = (0xFF00u >> (((x + width - 1) & 7) + 1)) & 0xFFu;
  if (first == last) {
    f(first, head & tail);
    return;
  }
  f(first, head);
  for (int i = first + 1; i < last; i++) f(i, 0xFFu);
  f(last, tail);
}

template <typename F>
inline void for_plane_pairs(const uint8_t* src, int sx, int sy, int smod, uint8_t* dst, int dx, int dy, int dmod,
                            int width, int height, F f) {
  for (int y = 0; y < height; y++) {
    const uint8_t* s = pixel_at(src, smod, sx, sy + y);
    uint8_t* d = pixel_at(dst, dmod, dx, dy + y);
    for (int x = 0; x < width; x++) d[x] = f(s[x], d[x]);
  }
}

}  // namespace

void mask_combine_bits(const uint8_t* src, int sx, int sy, uint8_t* dst, int dx, int dy, int width, int height,
                       int mode, int src_modulo, int dst_modulo) {
  if (width <= 0 || height <= 0 || mode < 0 || mode > 5) return;
  for (int y = 0; y < height; y++) {
    const uint8_t* srow = row_at(src, src_modulo, sy + y);
    uint8_t* drow = row_at(dst, dst_modulo, dy + y);
    int64_t s = sx;
    int64_t d = dx;
    int left = width;
    while (left > 0) {
      int off = static_cast<int>(d & 7);
      // Each pass ends at a destination byte boundary or at the end of the width, so it writes
      // exactly one byte, while the source bits may straddle two.
      int n = std::min(8 - off, left);
      unsigned bits = read_bits8(srow, s, n) >> off;
      // Source bits and mask are both shifted to the destination offset. With dx 6 and width 5,
      // the first pass takes 2 bits with m 0x03, the second 3 bits with m 0xE0.
      unsigned m = ((0xFF00u >> n) & 0xFFu) >> off;
      uint8_t* p = drow + (d >> 3);
      *p = combine(*p, bits, m, mode);
      s += n;
      d += n;
      left -= n;
    }
  }
}

void mask_fill_bits(uint8_t* bits, int x, int y, int width, int height, int mode, int modulo) {
  // for_bit_bytes relies on this check, as an empty range has no last bit.
  if (width <= 0 || height <= 0) return;
  int op;  // 1 set, 2 clear, 3 toggle
  switch (mode) {
    case MASKVISIBLE:
    case MASKVANILLACOPY:
    case MASKOR: op = 1; break;
    case MASKINVISIBLE: op = 2; break;
    case MASKXOR: op = 3; break;
    default: return;
  }
  for (int r = 0; r < height; r++) {
    uint8_t* row = row_at(bits, modulo, y + r);
    for_bit_bytes(x, width, [&](int i, unsigned m) {
      if (op == 1)
        row[i] = static_cast<uint8_t>(row[i] | m);
      else if (op == 2)
        row[i] = static_cast<uint8_t>(row[i] & ~m);
      else
        row[i] = static_cast<uint8_t>(row[i] ^ m);
    });
  }
}

void pix_mask_line(uint8_t* mask, int modulo, int x1, int y, int x2) {
  if (x2 < x1) return;
  mask_fill_bits(mask, x1, y, x2 - x1 + 1, 1, MASKVISIBLE, modulo);
}

uint8_t alpha_combine(uint8_t s, uint8_t d, int mode, int level) {
  switch (mode) {
    case ALPHA_COPY_NONZERO: return s ? s : d;
    case ALPHA_INVERT_NONZERO: return s ? static_cast<uint8_t>(255 - s) : d;
    case ALPHA_OPAQUE_NONZERO: return s ? 255 : d;
    // Truncates: level 128 and s 100 give 12800 / 255 = 50. The level is not masked here, so a
    // direct caller has to keep it within 0 to 255.
    case ALPHA_SCALE_NONZERO: return s ? static_cast<uint8_t>(level * s / 255) : d;
    case ALPHA_INVERT_BOTH: return (s && d) ? static_cast<uint8_t>(255 - s) : d;
    case ALPHA_LEVEL_NONZERO: return s ? static_cast<uint8_t>(level) : d;
    case ALPHA_INTERSECT: return (s && d) ? s : 0;
    case ALPHA_OPAQUE_FULL: return s == 255 ? 255 : d;
    case ALPHA_OVER:
      if (s == 255) return 255;
      if (s == 0) return d;
      // Adding 127 rounds to nearest: s 128 over d 64 gives 40895 / 255 = 160, where plain
      // truncation would give 159.
      return static_cast<uint8_t>(std::min(255, ((255 - s) * d + 255 * s + 127) / 255));
    default: return s;
  }
}

void pix_alpha_copy(const uint8_t* src, int sx, int sy, int src_modulo, uint8_t* dst, int dx, int dy, int dst_modulo,
                    int width, int height, int mode, int level) {
  if (width <= 0 || height <= 0) return;
  level &= 255;
  if (mode < 1 || mode > 9) {  // plain copy, also for unlisted modes
    // memmove allows source and destination to overlap within a row.
    for (int y = 0; y < height; y++)
      std::memmove(pixel_at(dst, dst_modulo, dx, dy + y), pixel_at(src, src_modulo, sx, sy + y),
                   static_cast<size_t>(width));
    return;
  }
  for_plane_pairs(src, sx, sy, src_modulo, dst, dx, dy, dst_modulo, width, height,
                  [mode, level](uint8_t s, uint8_t d) { return alpha_combine(s, d, mode, level); });
}

void pix_alpha_to_mask(const uint8_t* plane, int px, int py, int plane_modulo, uint8_t* mask, int mx, int my,
                       int mask_modulo, int width, int height, int mode) {
  if (mode < 0 || mode > 5) return;
  for (int y = 0; y < height; y++) {
    const uint8_t* p = pixel_at(plane, plane_modulo, px, py + y);
    uint8_t* m = row_at(mask, mask_modulo, my + y);
    for (int x = 0; x < width; x++) {
      int visible = p[x] == 255;
      // Counted from the start of the row, so mx may lie beyond the first byte.
      int bit = mx + x;
      switch (mode) {
        case MASKVISIBLE:
        case MASKVANILLACOPY: mask_bit_put(m, bit, visible); break;
        case MASKINVISIBLE: mask_bit_put(m, bit, !visible); break;
        case MASKXOR:
          if (visible) mask_bit_toggle(m, bit);
          break;
        case MASKAND:
          if (!visible) mask_bit_clear(m, bit);
          break;
        default:  // MASKOR
          if (visible) mask_bit_set(m, bit);
          break;
      }
    }
  }
}

void pix_mask_to_plane(const ClipMaskCombine& a) {
  for (int y = 0; y < a.height; y++) {
    // Destination coordinates become region coordinates by subtracting the region's origin: dx 50
    // with region_x 40 reads from bit 10.
    const uint8_t* region = row_at(a.region, a.region_modulo, a.dy + y - a.region_y);
    int rx = a.dx - a.region_x;
    // Source alpha takes precedence: the continue below skips the bit form, so src_mask is not
    // read.
    if (a.src_alpha) {
      const uint8_t* alpha = pixel_at(a.src_alpha, a.src_alpha_modulo, a.sx, a.sy + y);
      uint8_t* out = pixel_at(a.scratch, a.scratch_modulo, a.sx, a.sy + y);
      for (int x = 0; x < a.width; x++) out[x] = mask_bit(region, rx + x) ? alpha[x] : 0;
      continue;
    }
    uint8_t* out = row_at(a.scratch, a.scratch_modulo, a.sy + y);
    const uint8_t* src = a.src_mask ? row_at(a.src_mask, a.src_mask_modulo, a.sy + y) : nullptr;
    for (int x = 0; x < a.width; x++) {
      int on = mask_bit(region, rx + x);
      if (src && on) on = mask_bit(src, a.sx + x);
      // Writes zeros as well as ones, so old scratch bits inside the rectangle do not matter.
      mask_bit_put(out, a.sx + x, on);
    }
  }
}

void pix_fill_plane_masked(const uint8_t* mask, int mx, int my, int mask_modulo, uint8_t* plane, int px, int py,
                           int plane_modulo, int width, int height, uint8_t value) {
  for (int y = 0; y < height; y++) {
    const uint8_t* m = row_at(mask, mask_modulo, my + y);
    uint8_t* p = pixel_at(plane, plane_modulo, px, py + y);
    for (int x = 0; x < width; x++)
      if (mask_bit(m, mx + x)) p[x] = value;
  }
}

void pix_mask_to_alpha(const uint8_t* mask, int mx, int my, int mask_modulo, uint8_t* plane, int px, int py,
                       int plane_modulo, int width, int height, uint8_t value) {
  for (int y = 0; y < height; y++) {
    const uint8_t* m = row_at(mask, mask_modulo, my + y);
    uint8_t* p = pixel_at(plane, plane_modulo, px, py + y);
    for (int x = 0; x < width; x++) p[x] = mask_bit(m, mx + x) ? value : 0;
  }
}

void pix_fill_plane_rect(uint8_t* plane, int x, int y, int modulo, int width, int height, uint8_t value) {
  // A negative width would turn into a huge size_t in memset; a height of 0 or less just runs no
  // pass.
  if (width <= 0) return;
  for (int r = 0; r < height; r++) std::memset(pixel_at(plane, modulo, x, y + r), value, static_cast<size_t>(width));
}

void pix_scale_plane_level(const uint8_t* src, uint8_t* dst, size_t count, int level) {
  level &= 255;
  // Level 255 leaves bytes unchanged, while 128 turns 200 into 100. Each byte is read before its
  // own slot is written, which is what makes working in place possible.
  for (size_t i = 0; i < count; i++) dst[i] = static_cast<uint8_t>(level * src[i] / 255);
}
