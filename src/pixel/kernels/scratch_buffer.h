// Scratch memory of the pixel kernels: a mem_alloc block freed with its
// owner. Element counts are products checked for overflow, so a huge picture
// gets no block (and the kernel leaves the picture unchanged) instead of a
// short one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "base/mem.h"

// The product of the factors, or SIZE_MAX when one is negative or it overflows.
inline size_t scratch_count(std::initializer_list<int64_t> factors) {
  size_t n = 1;
  for (int64_t f : factors) {
    if (f < 0) return SIZE_MAX;
    if (f && n > SIZE_MAX / static_cast<size_t>(f)) return SIZE_MAX;
    n *= static_cast<size_t>(f);
  }
  return n;
}

template <typename T>
class ScratchBuffer {
 public:
  ScratchBuffer() = default;
  explicit ScratchBuffer(size_t count, bool clear = false) { reset(count, clear); }
  ~ScratchBuffer() { mem_free(p_); }
  ScratchBuffer(const ScratchBuffer&) = delete;
  ScratchBuffer& operator=(const ScratchBuffer&) = delete;

  // A new block of count elements (the old one freed); false when it cannot be had.
  bool reset(size_t count, bool clear = false) {
    mem_free(p_);
    p_ = nullptr;
    if (count && count <= SIZE_MAX / sizeof(T)) p_ = static_cast<T*>(mem_alloc(count * sizeof(T), clear));
    return p_ != nullptr;
  }
  // Takes over a mem_alloc block.
  void adopt(T* block) {
    mem_free(p_);
    p_ = block;
  }
  T* get() const { return p_; }
  T& operator[](size_t i) const { return p_[i]; }
  explicit operator bool() const { return p_ != nullptr; }
  // Hands the block over to the caller.
  T* release() {
    T* p = p_;
    p_ = nullptr;
    return p;
  }

 private:
  T* p_ = nullptr;
};
