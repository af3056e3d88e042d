// Bit and rounding helpers.
#pragma once

#include <cstdint>

// Index 0..31 of the lowest set bit, -1 for 0.
int lowest_set_bit(uint32_t value);

// Round to nearest, ties to even, by adding 1.5 x 2^52 and taking the low
// 32 bits of the result's bit pattern. Valid for magnitudes below 2^31.
int round_to_int(double value);
