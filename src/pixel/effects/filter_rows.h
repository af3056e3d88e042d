// The row primitive of the separable convolution: out[x] = the sum over
// t = 0..k-1 of rows[t][x] * kernel[t], summed in that order from 0 in double
// precision, clamped to 0..255, truncated and masked with keep. It runs in
// SSE2 or AVX2 lanes when the CPU has them; each lane does the scalar steps
// (one IEEE multiply and one add per tap), so every level gives the same
// bits (pixel_simd_limit caps the level for tests). Internal to the pixel
// engine.
#pragma once

#include <cstdint>

void filter_row_convolve(const uint8_t* const* rows, const double* kernel, int k, uint8_t* out, int n, uint8_t keep);
