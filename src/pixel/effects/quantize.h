// The colour quantizer: a picture reduced to a palette of at most 256
// colours and an 8-bit index per pixel, for the palette savers (GIF,
// animations), QuantizeBrush, the quantize filter and two-colour dithering.
// A picture with few enough distinct pixel values keeps them exactly, in
// order of first appearance; otherwise the palette comes from a median cut
// over a 5-6-5 histogram and pixels are mapped through an inverse colour map,
// optionally with Floyd-Steinberg dithering, as the two-pass quantizer of
// the IJG JPEG library does (its RGB weights 2, 3, 1), here over the
// system's own pixel formats.
#pragma once

#include <cstdint>

#include "base/error_codes.h"
#include "pixel/bitmap/bitmap_handle.h"

struct QuantizeJob {
  const void* pixels;  // first pixel
  int32_t format;  // PixelFormat
  int32_t bytes_per_pixel;  // 2, 3 or 4
  int32_t width, height;
  int32_t modulo;  // pixels per row
  uint8_t* indices;  // width x height, row after row
  uint32_t* palette;  // up to 256 entries 0x00RRGGBB
  int32_t* count;  // in: colours wanted; out: palette entries
  int32_t key;  // transparent colour 0xRRGGBB, or -1
  int32_t reserve;  // keep one palette slot free
  int32_t dither;  // Floyd-Steinberg on
  int32_t result;  // out: 1 success, 0 failure (no memory)
  int32_t key_index;  // out: the key's palette index, -1 when none
};

void quantize_image(QuantizeJob* job);
// Fills a job and runs it; its result flag.
int quantize_colors(const void* pixels, int format, int bytes_per_pixel, int width, int height, int modulo,
                    uint8_t* indices, uint32_t* palette, int32_t* count, int key, int reserve, int dither,
                    int32_t* key_index);
// Reduces a bitmap's w x h pixels to colours (1..256) in place. ERR_MEM
// (the bitmap untouched) when a buffer cannot be had or the job fails,
// ERR_LOCKBMAP when the bitmap cannot be locked.
ErrorCode bitmap_quantize(BitmapHandle* bitmap, int width, int height, int colours, int dither);

// Red, green and blue bytes of one pixel of any PixelFormat: 5-bit fields
// << 3, 6-bit fields << 2; formats 8 and 9 are byte triples R, G, B and B,
// G, R; 32-bit formats take the bytes of their colour positions.
void pix_read_rgb(const void* pixel, int format, uint8_t* rgb);
