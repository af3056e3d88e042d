/*
 * Steps a 48-bit generator whose state is three 16-bit words, either the caller's or one shared by
 * the global pair. The shared state starts out as if seeded with 0.
 */
#include "base/rand48.h"

static Rand48State g_state = {{0x330E, 0, 0}, {0xE66D, 0xDEEC, 0x5}, 11};

void rand48_seed_state(Rand48State* s, uint32_t seed) {
  s->x[0] = 0x330E;
  s->x[1] = static_cast<uint16_t>(seed & 0xFFFF);
  s->x[2] = static_cast<uint16_t>(seed >> 16);
  s->a[0] = 0xE66D;
  s->a[1] = 0xDEEC;
  s->a[2] = 0x5;
  s->c = 11;
}

double rand48_next_state(Rand48State* s) {
  uint64_t x = uint64_t(s->x[0]) | uint64_t(s->x[1]) << 16 | uint64_t(s->x[2]) << 32;
  uint64_t a = uint64_t(s->a[0]) | uint64_t(s->a[1]) << 16 | uint64_t(s->a[2]) << 32;
  // The product can overflow 64 bits, but wrapping drops multiples of 2^64, so the low 48 bits
  // that the mask keeps are still exact.
  x = (a * x + s->c) & 0xFFFFFFFFFFFFull;
  s->x[0] = static_cast<uint16_t>(x);
  s->x[1] = static_cast<uint16_t>(x >> 16);
  s->x[2] = static_cast<uint16_t>(x >> 32);
  // Each term is exact in a double, and so is their sum (48 bits).
  return s->x[0] * 0x1p-48 + s->x[1] * 0x1p-32 + s->x[2] * 0x1p-16;
}

void rand48_seed(uint32_t seed) { rand48_seed_state(&g_state, seed); }

double rand48_next() { return rand48_next_state(&g_state); }
