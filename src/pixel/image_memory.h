// Blocks of mem_alloc owned by the scope that allocated them.
#pragma once

#include <cstddef>
#include <memory>

#include "core/util/mem.h"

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
