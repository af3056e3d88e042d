// The fuzz input read as a stream of numbers: each take copies the next
// bytes into a value, and gives zero once the input has run out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace fuzz {

struct Bytes {
  const uint8_t* p;
  size_t n;
  template <typename T>
  T take() {
    T v{};
    if (n >= sizeof v) {
      std::memcpy(&v, p, sizeof v);
      p += sizeof v, n -= sizeof v;
    }
    return v;
  }
};

}  // namespace fuzz
