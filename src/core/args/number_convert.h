// The one conversion from a script number to a 32-bit integer that every
// argument reader uses. Truncates toward zero and keeps the low 32 bits of
// the result (so -1 and 4294967295 both give 0xFFFFFFFF); NaN and infinities
// give 0. Defined for every double, so no reader can hit undefined behaviour
// on a huge or odd value.
#pragma once

#include <cmath>
#include <cstdint>

inline uint32_t number_to_u32(double d) {
  if (!std::isfinite(d)) return 0;
  double t = std::trunc(d);
  // Within 64 bits the cast is the same value modulo 2^32, without fmod.
  if (t >= -9223372036854775808.0 && t < 9223372036854775808.0)
    return static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(t)));
  // fmod is exact for doubles, so this is the true value modulo 2^32.
  double m = std::fmod(t, 4294967296.0);
  if (m < 0) m += 4294967296.0;
  return static_cast<uint32_t>(m);
}

inline int32_t number_to_i32(double d) {
  return static_cast<int32_t>(number_to_u32(d));  // two's complement wrap (C++20)
}

// The same over 64 bits: the truncation modulo 2^64 (addresses given as
// numbers, whose values of 2^63 and above stand for the upper half).
inline uint64_t number_to_u64(double d) {
  if (!std::isfinite(d)) return 0;
  const double t = std::trunc(d);
  if (t >= -9223372036854775808.0 && t < 9223372036854775808.0) return static_cast<uint64_t>(static_cast<int64_t>(t));
  double m = std::fmod(t, 18446744073709551616.0);  // exact, |m| < 2^64
  if (m >= 0) return static_cast<uint64_t>(m);
  if (m >= -9223372036854775808.0) return static_cast<uint64_t>(static_cast<int64_t>(m));
  return static_cast<uint64_t>(m + 18446744073709551616.0);  // exact at this magnitude
}
