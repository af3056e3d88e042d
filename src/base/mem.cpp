#include "base/mem.h"

#include <cstdlib>

void* mem_alloc(size_t size, int clear) {
  if (size == 0) return nullptr;
  return clear ? std::calloc(1, size) : std::malloc(size);
}

void* mem_alloc_aligned(size_t alignment, size_t size) {
  if (size == 0) return nullptr;
  return std::aligned_alloc(alignment, size);
}

void mem_free(void* block) { std::free(block); }

void mem_free_alias(void* block) { std::free(block); }

#include <cstring>

void* link_marker_copy(const void* marker) {
  void* copy = mem_alloc(LINK_MARKER_SIZE, 0);
  if (copy) std::memcpy(copy, marker, LINK_MARKER_SIZE);
  return copy;
}
