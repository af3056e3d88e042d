// Rectangle kernels that key, recolour, grey, invert and convert raw pixel
// buffers. Unless said otherwise a pixel pointer points to the rectangle's
// first pixel and the modulo is the row length in pixels; rows run top to
// bottom, pixels left to right.
#pragma once

#include <cstdint>

struct PixelRect {
  int x, y, width, height;
};

// Mask bit cleared where (pixel AND compare_mask) equals key, set elsewhere;
// each mask row starts at bit 7 of its first byte (mask_modulo in bytes). Only
// the width bits of a row are written.
void mask_from_colorkey32(const uint32_t* pixels, uint8_t* mask, int width, int height, int mask_modulo, uint32_t key,
                          int pixel_modulo, uint32_t compare_mask);
// The same for 16-bit pixels: the key is compared with the whole pixel.
void mask_from_colorkey16(const uint16_t* pixels, uint8_t* mask, int width, int height, int mask_modulo, uint16_t key,
                          int pixel_modulo);

// Pairs (from, to) ended by a from of 0xFFFFFFFF, walked in order for every
// pixel: each pair whose from equals (pixel AND compare_mask) replaces the
// pixel by to, and later pairs compare against the replaced value.
void pix_replace_colors32(int width, int height, const uint32_t* pairs, uint32_t* pixels, int modulo,
                          uint32_t compare_mask);
// The same on 16-bit pixels with the low 16 bits of from and to, no mask.
void pix_replace_colors16(int width, int height, const uint32_t* pairs, uint16_t* pixels, int modulo);

// grey = 0.587 G + 0.299 R + 0.114 B summed in double precision in that
// order; the integer part, or with black_white 0 for an integer part of at
// most 128 and 255 above. The pixel becomes (grey, grey, grey) in the format.
void grey32(uint32_t* pixels, int width, int height, int format, int modulo, int black_white);
// The same on 8-bit expanded channels of RGB565; packed back as green =
// grey >> 2, red = blue = grey >> 3.
void grey16(uint16_t* pixels, int width, int height, int format, int modulo, int black_white);
// The grey value of 8-bit channels as both kernels compute it (0..255).
int grey_value(uint32_t red, uint32_t green, uint32_t blue, int black_white);

// Every pixel word complemented bitwise (the alpha byte of 32-bit words too).
void invert32(uint32_t* pixels, int width, int height, int modulo);
void invert16(uint16_t* pixels, int width, int height, int modulo);
// Every byte of rows x bytes_per_row complemented (planes, and masks with
// their padding bits).
void pix_invert_plane(uint8_t* bytes, int rows, int bytes_per_row);

// Native 0xAARRGGBB words into a 32-bit format, from (sx, sy) of the source
// to (dx, dy) of the destination (both pointers at the buffer origins): code
// 10 copies the word with its alpha byte, 11-13 as pixel32_from_native; any
// other code writes nothing.
void pix_convert32(const uint32_t* src, uint32_t* dst, int sx, int sy, int dx, int dy, int width, int height,
                   int src_modulo, int dst_modulo, int format);
// The same into a 16-bit format 0-7 (red and blue >> 3, green >> 2 or >> 3);
// other codes write nothing.
void pix_convert32_to16(const uint32_t* src, uint16_t* dst, int sx, int sy, int dx, int dy, int width, int height,
                        int src_modulo, int dst_modulo, int format);
// A rectangle of a buffer (src at its origin, bytes_per_pixel wide pixels)
// into packed ARGB words (rect.width per row): code 4 widened by shifting,
// 10 copied, 11 the four bytes reversed, 12 word >> 8, 13 red and blue
// exchanged (alpha kept); other codes write nothing.
void pix_to_argb(const void* src, uint32_t* dst, const PixelRect& rect, int src_modulo, int bytes_per_pixel, int format);
// Each plane byte is the alpha (top) byte of the ARGB word; plane_modulo in bytes.
void pix_extract_alpha(const uint32_t* argb, int width, int height, int src_modulo, uint8_t* plane, int plane_modulo);
