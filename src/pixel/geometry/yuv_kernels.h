// Planar YUV 4:2:0 frames of the video player into pixels of the display's
// format, at the frame's size or scaled (nearest neighbour). Studio-range
// BT.601 in integers: each sample is exact and the same on every machine.
#pragma once

#include <cstdint>

// One chroma sample (U = Cb, V = Cr) per 2 x 2 luma pixels: luma (x, y)
// uses chroma (x / 2, y / 2). Strides are in bytes.
struct YuvFrame {
  const uint8_t* y;
  const uint8_t* u;
  const uint8_t* v;
  int y_stride, u_stride, v_stride;
};

// One sample as 0x00RRGGBB, each channel clamped to 0..255:
// R = (2609823 V + 1904000 Y - 363703744) / 1635200,
// G = (3827562 Y - 1287801 U - 2672387 V + 447306710) / 3287200,
// B = (952000 Y + 1649289 U - 225932192) / 817600, divisions toward zero.
uint32_t yuv_to_rgb(int y, int u, int v);

// The whole frame at its own size into dst (modulo in pixels), packed in the
// format: top bits for the 2-byte codes 0-7, bytes R G B (8) and B G R (9),
// alpha byte 0 for the 4-byte codes 10-13. bytes_per_pixel must be the
// format's; otherwise nothing is written.
void pix_yuv420_to_rgb(const YuvFrame& frame, void* dst, int width, int height, int dst_modulo, int format,
                       int bytes_per_pixel);
// Scaled to dst_w x dst_h: column step trunc(65536 * (float) (src_w / dst_w))
// with luma at p >> 16 and chroma at p >> 17; source rows from a float
// accumulator of src_h / dst_h, chroma row = row / 2. All fourteen codes.
void pix_yuv420_to_rgb_scaled(const YuvFrame& frame, void* dst, int src_w, int src_h, int dst_w, int dst_h,
                              int dst_modulo, int format);
