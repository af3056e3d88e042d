// Convolution filters: blur (a separable Gaussian), emboss, edge detection
// and sharpen (square kernels built from a radius and a sigma), run in place
// on a 16- or 32-bit pixel buffer and on its 8-bit alpha plane. Borders
// repeat the edge pixels: every convolution reads an edge-padded copy, so
// the inner loops need no bounds tests.
#pragma once

#include <cstdint>

#include "base/error_codes.h"

enum FilterKind : int { FILTER_BLUR = 'b', FILTER_EMBOSS = 'e', FILTER_EDGE = 'g', FILTER_SHARPEN = 's' };

struct FilterJob {
  void* pixels;  // or NULL: the alpha plane alone
  int width, height;
  int modulo;  // pixels per row
  int format;  // PixelFormat
  int bytes_per_pixel;  // 2 or 4; other sizes leave the pixels alone
  uint8_t* alpha;  // or NULL
  int alpha_modulo;  // bytes per row
  double radius, sigma;
  int filter;  // FilterKind
};

// ERR_MEM when a buffer or the kernel cannot be had: then nothing changed.
// An unknown filter letter, a blur with sigma 0 and a square kernel wider
// than the picture do nothing.
ErrorCode pix_filter(const FilterJob* job);

// Odd kernel widths: 2 ceil(radius) + 1 for a radius > 0, else the width at
// which the sampled Gaussian of sigma falls below 1/255 of its sum (1 for a
// sigma of about 0, which has no such width).
int gauss_width_1d(double radius, double sigma);
int gauss_width_2d(double radius, double sigma);
// A new normalised kernel of width entries (mem_alloc), each the sum of three
// samples at thirds of a pixel; NULL for an even width or without memory.
double* gauss_kernel_1d(int width, double sigma);

// Edge-padded copies: height + k rows of width + k values (pixel rows
// padded to a multiple of four with at least one spare, plane rows to a
// multiple of four bytes); row r and column c repeat source row
// clamp(r - k/2, 0, height - 1) and column clamp(c - k/2, 0, width - 1).
// Pixels are stored native (0x00RRGGBB, RGB565). The buffer is new
// (mem_alloc) when none is passed, else refilled; *row is its row length.
uint32_t* pix_pad_copy32(const uint32_t* src, int width, int height, int modulo, int format, int k, uint32_t* buffer,
                         int* row);
uint16_t* pix_pad_copy16(const uint16_t* src, int width, int height, int modulo, int format, int k, uint16_t* buffer,
                         int* row);
uint8_t* pix_pad_copy8(const uint8_t* src, int width, int height, int modulo, int k, uint8_t* buffer, int* row);

// In-place convolutions with a k x k kernel (row order) or a k-entry
// separable one: each channel sum is clamped to 0..255 and truncated; 32-bit
// results have a 0 alpha byte. ERR_MEM when the padded copy cannot be had.
ErrorCode pix_convolve32(uint32_t* pixels, int width, int height, int modulo, int format, const double* kernel, int k);
ErrorCode pix_convolve16(uint16_t* pixels, int width, int height, int modulo, int format, const double* kernel, int k);
ErrorCode pix_convolve8(uint8_t* plane, int width, int height, int modulo, const double* kernel, int k);
ErrorCode pix_convolve_sep32(uint32_t* pixels, int width, int height, int modulo, int format, const double* kernel,
                             int k);
ErrorCode pix_convolve_sep16(uint16_t* pixels, int width, int height, int modulo, int format, const double* kernel,
                             int k);
ErrorCode pix_convolve_sep8(uint8_t* plane, int width, int height, int modulo, const double* kernel, int k);
