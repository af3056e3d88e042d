// The 48-bit linear congruential generator of the math library:
// x = (a x + c) mod 2^48 with a = 0x5DEECE66D and c = 11.
#pragma once

#include <cstdint>

struct Rand48State {
  uint16_t x[3];  // low word first
  uint16_t a[3];
  uint16_t c;
};

// x = {0x330E, seed & 0xFFFF, seed >> 16}; resets a and c.
void rand48_seed(uint32_t seed);
// The next value in [0, 1) from the global state.
double rand48_next();
// The same on a state of the caller's.
void rand48_seed_state(Rand48State* state, uint32_t seed);
double rand48_next_state(Rand48State* state);
