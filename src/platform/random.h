// Random sources: the system's cryptographic source and the run-time
// library's pseudo-random generator (seeded once by the math library).
#pragma once

#include <cstddef>
#include <cstdint>

// Fills buffer with count bytes of the cryptographic source; non-zero on
// success, 0 when the source fails.
int secure_random_bytes(void* buffer, size_t count);

void platform_random_seed(uint32_t seed);
// The next value of the pseudo-random generator, 0 .. 2147483647 at most.
int platform_random();
