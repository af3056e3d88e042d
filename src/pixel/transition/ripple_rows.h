// Where each pixel of a row of the water ripple and the swirl reads its
// source: the double arithmetic of the two kernels, a row at a time, four
// pixels at once where the CPU has AVX2 (the same operations in the same
// order, so the same coordinates to the bit), and the blend of two pictures
// read there. Internal to the pixel engine.
#pragma once

#include <cstdint>

struct WaterRows {
  const int32_t* distances;  // width x height
  const double* offsets;  // the displacement of each distance
  int cx, cy;
  int width, height;
};

struct SwirlRows {
  const double* sines;  // the turn's sine and cosine of each whole distance
  const double* cosines;
  int entries;  // of each table
  double cx, cy, kx, ky, radius;
  int width, height;
  int wide;  // 1: kx is 1 and ky divides, else ky is 1 and kx divides
};

// The source column and row of every pixel of row y.
void water_row(const WaterRows& job, int y, int* sx, int* sy);
void swirl_row(const SwirlRows& job, int y, int* sx, int* sy);

// d[x] = the mix of two's and src's pixels at (sx[x], sy[x]) by level
// (channel_mix of each byte lane, two's towards src's), the bits outside
// colour cleared, for x = 0..n-1; both pictures are height rows high.
void mix_row32(const uint32_t* src, int src_modulo, const uint32_t* two, int two_modulo, int height, const int* sx,
               const int* sy, int n, uint32_t level, uint32_t colour, uint32_t* d);
