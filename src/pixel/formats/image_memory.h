// Blocks of mem_alloc owned by the scope that allocated them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/mem.h"

struct MemFree {
  void operator()(void* block) const { mem_free(block); }
};

template <typename T>
using MemBlock = std::unique_ptr<T[], MemFree>;

// count elements of T, zeroed when clear is set; empty when out of memory
// (or for a count of 0).
template <typename T>
MemBlock<T> mem_block(size_t count, bool clear = false) {
  return MemBlock<T>(static_cast<T*>(mem_alloc(count * sizeof(T), clear ? 1 : 0)));
}

// The ceiling of every decoded picture, as of every bitmap: its ARGB block
// of width x height words stays within 2^31 - 1 bytes. A file can declare
// 65535 x 65535 in a few bytes; past the ceiling nothing is allocated.
constexpr int64_t IMAGE_ARGB_MAX_BYTES = 0x7FFFFFFF;
inline bool image_argb_fits(int64_t width, int64_t height) {
  return width >= 0 && height >= 0 && (width == 0 || height <= IMAGE_ARGB_MAX_BYTES / 4 / width);
}
// A new ARGB block (mem_alloc) within the ceiling, cleared when asked; NULL
// past it or when out of memory.
inline uint32_t* image_argb_alloc(int64_t width, int64_t height, bool clear = false) {
  if (!image_argb_fits(width, height) || width == 0 || height == 0) return nullptr;
  return static_cast<uint32_t*>(mem_alloc(static_cast<size_t>(width * height) * 4, clear ? 1 : 0));
}
