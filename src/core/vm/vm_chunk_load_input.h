// Byte input of the chunk loader: pulls blocks from a ChunkReader and hands
// out fixed-size items, reversing multi-byte values when the chunk was
// written in the other byte order.
//
// A chunk is outside input, so before an array is allocated the loader asks
// `require` for the bytes its items need at the least: a count that the rest
// of the input cannot hold fails as a short input instead of as a huge
// allocation. Bytes gathered across blocks live in a private buffer that is
// never larger than the input itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/error_codes.h"

// Pulls the next block: returns its start and stores its size; NULL or a size
// of 0 ends the input.
using ChunkInputPull = const char* (*)(void* user, size_t* size);

class ChunkInput {
 public:
  // `fail` is called with an ErrorCode and must not return (it throws).
  ChunkInput(ChunkInputPull pull, void* user, void (*fail)(void* ctx, ErrorCode), void* fail_ctx)
      : pull_(pull), user_(user), fail_(fail), fail_ctx_(fail_ctx) {}

  void set_reverse(bool reverse) { reverse_ = reverse; }
  bool reverse() const { return reverse_; }

  // The next byte without consuming it; -1 at the end of the input.
  int peek() {
    if (avail_ == 0 && !pull_block()) return -1;
    return *cur_;
  }

  // Makes sure that `count` more bytes can be read; ERR_UNEXPECTEDEOF when the
  // input ends before.
  void require(size_t count) {
    if (avail_ >= count) return;
    gather(count);
  }
  // require(count * size) with overflow treated as a short input.
  void require_items(size_t count, size_t size) {
    if (size != 0 && count > SIZE_MAX / size) fail(ERR_UNEXPECTEDEOF);
    require(count * size);
  }

  void read_bytes(void* dst, size_t count) {
    require(count);
    if (count) std::memcpy(dst, cur_, count);
    cur_ += count;
    avail_ -= count;
  }
  // Points at `count` contiguous bytes (valid until the next read).
  const uint8_t* take(size_t count) {
    require(count);
    const uint8_t* p = cur_;
    cur_ += count;
    avail_ -= count;
    return p;
  }

  uint8_t read_u8() { return *take(1); }

  // A multi-byte value of `size` bytes (2, 4 or 8) in the chunk's byte order.
  uint64_t read_unsigned(size_t size) {
    const uint8_t* p = take(size);
    uint64_t v = 0;
    // Little-endian unless reversed (the writer's order byte was not 1).
    if (!reverse_)
      for (size_t k = size; k-- > 0;) v = (v << 8) | p[k];
    else
      for (size_t k = 0; k < size; k++) v = (v << 8) | p[k];
    return v;
  }
  uint32_t read_u32() { return static_cast<uint32_t>(read_unsigned(4)); }
  double read_double() {
    uint64_t bits = read_unsigned(8);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
  }

  [[noreturn]] void fail(ErrorCode code) {
    fail_(fail_ctx_, code);
    __builtin_unreachable();
  }

 private:
  bool pull_block() {
    if (ended_) return false;
    size_t size = 0;
    const char* block = pull_(user_, &size);
    if (block == nullptr || size == 0) {
      ended_ = true;
      return false;
    }
    own_.clear();
    cur_ = reinterpret_cast<const uint8_t*>(block);
    avail_ = size;
    return true;
  }

  // Joins the rest of the current block and as many further blocks as needed
  // into the private buffer.
  void gather(size_t count) {
    if (avail_ == 0 && own_.empty() && !ended_) {
      // Fast path: a fresh block may already hold everything.
      if (pull_block() && avail_ >= count) return;
    }
    std::vector<uint8_t> joined;
    joined.reserve(avail_ + 64);
    joined.insert(joined.end(), cur_, cur_ + avail_);
    while (joined.size() < count) {
      size_t size = 0;
      const char* block = ended_ ? nullptr : pull_(user_, &size);
      if (block == nullptr || size == 0) {
        ended_ = true;
        // Keep what was there for peek-free error paths, then fail.
        own_ = std::move(joined);
        cur_ = own_.data();
        avail_ = own_.size();
        fail(ERR_UNEXPECTEDEOF);
      }
      joined.insert(joined.end(), block, block + size);
    }
    own_ = std::move(joined);
    cur_ = own_.data();
    avail_ = own_.size();
  }

  ChunkInputPull pull_;
  void* user_;
  void (*fail_)(void*, ErrorCode);
  void* fail_ctx_;
  const uint8_t* cur_ = nullptr;
  size_t avail_ = 0;
  std::vector<uint8_t> own_;
  bool ended_ = false;
  bool reverse_ = false;
};
