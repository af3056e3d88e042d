// Row forms of the hot blend kernel, chosen once by the CPU (blit_kernels.h
// has the public switch). Internal to the pixel engine.
#pragma once

#include <cstdint>

// Blends n 32-bit pixels through n alpha bytes: a = 0 keeps d, a = 255 copies
// s, else each byte becomes channel_mix(d, s, a) and the alpha byte (the bits
// of alpha_byte_mask) becomes 0. Any byte order of the 32-bit formats works
// because the mix is the same on every colour byte.
using BlendRow32 = void (*)(const uint32_t* s, uint32_t* d, const uint8_t* a, int n, uint32_t alpha_byte_mask);

void blend_row32_scalar(const uint32_t* s, uint32_t* d, const uint8_t* a, int n, uint32_t alpha_byte_mask);
void blend_row32_sse41(const uint32_t* s, uint32_t* d, const uint8_t* a, int n, uint32_t alpha_byte_mask);
void blend_row32_avx2(const uint32_t* s, uint32_t* d, const uint8_t* a, int n, uint32_t alpha_byte_mask);

// The form for the current level.
BlendRow32 blend_row32();
