#include "base/math_util.h"

#include <cstring>

int lowest_set_bit(uint32_t value) {
  if (value == 0) return -1;
  return __builtin_ctz(value);
}

int round_to_int(double value) {
  double d = value + 6755399441055744.0;  // 1.5 x 2^52
  uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  return static_cast<int>(static_cast<uint32_t>(bits));
}
