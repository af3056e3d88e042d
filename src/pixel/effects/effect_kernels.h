// Per-pixel colour effects on 16- and 32-bit pixel buffers, in place:
// solarize, channel tables, contrast, hue/saturation/lightness modulation,
// sepia, contrast stretch, black and white from a byte map, and oil paint
// (from each pixel's neighbourhood). They work on 8-bit channels: native
// 0x00RRGGBB for 32-bit formats (the alpha byte of a result is 0) and the
// widened channels of RGB565 for 16-bit ones, packed back with their top
// bits. Every kernel takes the first pixel, width, height, modulo (pixels
// per row) and PixelFormat, then its parameters. The intensity of a pixel is
// 0.587 G + 0.299 R + 0.114 B in double precision.
#pragma once

#include <cstdint>

#include "base/error_codes.h"

// Each channel c > threshold becomes 255 - c (a 16-bit field is inverted).
void pix_solarize32(uint32_t* pixels, int width, int height, int modulo, int format, int threshold);
void pix_solarize16(uint16_t* pixels, int width, int height, int modulo, int format, int threshold);

// Channel c becomes table[c]: red with flag 1, green with 2, blue with 4.
enum : int { LUT_RED = 1, LUT_GREEN = 2, LUT_BLUE = 4 };
void pix_channel_lut32(uint32_t* pixels, int width, int height, int modulo, int format, int flags,
                       const uint8_t* red, const uint8_t* green, const uint8_t* blue);
void pix_channel_lut16(uint16_t* pixels, int width, int height, int modulo, int format, int flags,
                       const uint8_t* red, const uint8_t* green, const uint8_t* blue);

// Each colour through contrast_rgb with sign +1 (raise) or -1 (lower).
void pix_contrast32(uint32_t* pixels, int width, int height, int modulo, int format, int sign);
void pix_contrast16(uint16_t* pixels, int width, int height, int modulo, int format, int sign);

// HSL modulation by percentages (100 = unchanged): hue turns by
// (hue - 100) / 200 of a circle, saturation and lightness are scaled.
void pix_modulate32(uint32_t* pixels, int width, int height, int modulo, int format, double hue, double saturation,
                    double lightness);
void pix_modulate16(uint16_t* pixels, int width, int height, int modulo, int format, double hue, double saturation,
                    double lightness);

// Sepia tone of threshold T (white at T 204 is (255, 255, 221)).
void pix_sepia32(uint32_t* pixels, int width, int height, int modulo, int format, double threshold);
void pix_sepia16(uint16_t* pixels, int width, int height, int modulo, int format, double threshold);

// Stretches the channel levels between the intensity reached by black_count
// pixels from the dark end and the one reached by width x height -
// white_count pixels from the bright end; nothing when the two meet.
void pix_contrast_stretch(void* pixels, int width, int height, int modulo, int format, int bytes_per_pixel,
                          double black_count, double white_count);

// Pixel = white where the byte (width x height, packed) is non-zero, else 0.
// White is 0x00FFFFFF for formats 10 and 13, 0xFFFFFF00 for 11 and 12 (0 for
// other 32-bit codes) and 0xFFFF for 16-bit pixels.
void pix_bw_from_bytes32(uint32_t* pixels, int width, int height, int modulo, int format, const uint8_t* bytes);
void pix_bw_from_bytes16(uint16_t* pixels, int width, int height, int modulo, int format, const uint8_t* bytes);

// Each pixel takes the value (unchanged) of the first pixel of its
// neighbourhood (gauss_width_2d(radius, 0.5) wide, edges repeated) whose
// intensity bin becomes the most frequent. ERR_MEM (nothing changed) when
// the copy cannot be had.
ErrorCode pix_oil_paint32(uint32_t* pixels, int width, int height, int modulo, int format, double radius);
ErrorCode pix_oil_paint16(uint16_t* pixels, int width, int height, int modulo, int format, double radius);

// ---- The colour models --------------------------------------------------------------
// The contrast step of one colour: to hue, saturation and brightness, the
// brightness pushed along a sine by half the sign, and back.
void contrast_rgb(int sign, uint32_t* red, uint32_t* green, uint32_t* blue);
// Channels of hue, saturation and brightness (each 0..1).
void hsb_to_rgb(double hue, double saturation, double brightness, uint32_t* red, uint32_t* green, uint32_t* blue);
void rgb_to_hsl(uint32_t red, uint32_t green, uint32_t blue, double* hue, double* saturation, double* lightness);
void hsl_to_rgb(double hue, double saturation, double lightness, uint32_t* red, uint32_t* green, uint32_t* blue);
