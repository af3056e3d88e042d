// Addressing inside raw buffers, shared by the kernels: row starts in wide
// arithmetic (a row offset of a large picture passes 2^31 elements before
// its byte count does) and single bits of 1-bit masks, most significant first.
#pragma once

#include <cstddef>
#include <cstdint>

template <typename T>
inline T* row_at(T* base, int modulo, int y) {
  return base + static_cast<ptrdiff_t>(modulo) * y;
}
template <typename T>
inline T* pixel_at(T* base, int modulo, int x, int y) {
  return base + static_cast<ptrdiff_t>(modulo) * y + x;
}

// Bit x of a mask row.
inline int mask_bit(const uint8_t* row, int x) { return (row[x >> 3] >> (7 - (x & 7))) & 1; }
inline void mask_bit_set(uint8_t* row, int x) { row[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7)); }
inline void mask_bit_clear(uint8_t* row, int x) { row[x >> 3] &= static_cast<uint8_t>(~(0x80 >> (x & 7))); }
inline void mask_bit_toggle(uint8_t* row, int x) { row[x >> 3] ^= static_cast<uint8_t>(0x80 >> (x & 7)); }
inline void mask_bit_put(uint8_t* row, int x, int on) {
  if (on)
    mask_bit_set(row, x);
  else
    mask_bit_clear(row, x);
}
