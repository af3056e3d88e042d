// Effect operations on bitmaps in place, for the layer filter chain and the
// brush commands: each validates and clamps its parameters, locks the bitmap
// (and its mask and alpha plane where it works on them), picks the 32- or
// 16-bit kernel by the bytes per pixel (other sizes are left unchanged), runs
// it and unlocks. w x h is the part of the bitmap to work on (cut to the
// locked store). Results: 0, ERR_LOCKBMAP when a lock fails (nothing
// changed), ERR_MEM when a work buffer cannot be had (nothing changed).
// Operations that take a held lock use it instead of locking (the compound
// effects run several steps under one lock); pass NULL to lock.
#pragma once

#include <cstdint>

#include "base/error_codes.h"
#include "pixel/bitmap/bitmap_handle.h"

// The colour (0xRRGGBB) blended over the rectangle by level (255: a plain fill).
ErrorCode bitmap_tint(BitmapHandle* bitmap, int x, int y, int w, int h, uint32_t colour, int level);
// src blended into dst by level: through a temporary plane of the source
// alpha (alpha_w x alpha_h) scaled by level when one is given (ERR_ALLOCALPHA
// when it cannot be made), else where the source mask (read at sx, sy) is
// set, everywhere without one.
ErrorCode bitmap_mix(BitmapHandle* dst, const BitmapHandle* src, const BitmapHandle* src_mask, int dx, int dy, int sx,
                     int sy, int w, int h, int level, const BitmapHandle* src_alpha, int alpha_w, int alpha_h);
// Mode 0 grey levels, 1 black and white (split at grey 128).
ErrorCode bitmap_to_grey(BitmapHandle* bitmap, int w, int h, int mode, const BitmapLock* held);
ErrorCode bitmap_invert(BitmapHandle* bitmap, int w, int h, const BitmapLock* held);
// Filter letters 'b', 'e', 'g', 's' (FilterKind); a negative radius counts
// as 0, and radius 0 always uses sigma 1. The alpha plane is filtered with
// the bitmap; with no bitmap the plane alone.
ErrorCode bitmap_convolve(int kind, BitmapHandle* bitmap, BitmapHandle* alpha, int w, int h, double radius,
                          double sigma, const BitmapLock* held);
ErrorCode bitmap_solarize(BitmapHandle* bitmap, int w, int h, int threshold);
// Per-channel gamma (1.0 unchanged, negatives 0); all three 1.0 does
// nothing, not even lock.
ErrorCode bitmap_gamma(BitmapHandle* bitmap, int w, int h, double red, double green, double blue);
// 256 entries 255 x (i / 255)^(1 / gamma), rounded; all 0 for gamma 0.
void gamma_table_fill(uint8_t* table, double gamma);
// The contrast kernel count times, raising when raise is set, else lowering.
ErrorCode bitmap_contrast(BitmapHandle* bitmap, int w, int h, int raise, int count, const BitmapLock* held);
// Factors (1.0 unchanged, negatives 0) of brightness, saturation and hue;
// all three 1.0 does nothing, not even lock.
ErrorCode bitmap_modulate(BitmapHandle* bitmap, int w, int h, double brightness, double saturation, double hue);
// Stretches the levels between the ones that black_count pixels reach from
// the dark end and width x height - white_count from the bright end.
ErrorCode bitmap_normalize(BitmapHandle* bitmap, int w, int h, double black_count, double white_count,
                           const BitmapLock* held);
// Sepia with the threshold (0..255), then normalize (2 % and 99 %), then one
// contrast raise, under one lock.
ErrorCode bitmap_sepia(BitmapHandle* bitmap, int w, int h, double threshold);
// Under one lock: grey, edge (radius, sigma 0), blur (radius, sigma),
// normalize (2 % and 99 %), invert, grey.
ErrorCode bitmap_charcoal(BitmapHandle* bitmap, BitmapHandle* alpha, int w, int h, double radius, double sigma);
// Turns the middle by degrees (-359..359; beyond clamped), pixels, mask and alpha.
ErrorCode bitmap_swirl(BitmapHandle* bitmap, BitmapHandle* mask, BitmapHandle* alpha, int w, int h, int degrees);
// Square blocks of min(w, h, size) from a copy of the three; size <= 1 does
// nothing, not even lock.
ErrorCode bitmap_pixelate(BitmapHandle* bitmap, BitmapHandle* mask, BitmapHandle* alpha, int w, int h, int size);
// One still water ripple around (w x cx, h x cy) (fractions clamped to
// 0..1), reaching as far as the larger centre coordinate: wave length
// (below 1 counts as 1), ripple value (the amplitude) and frame value (the
// phase).
ErrorCode bitmap_water_ripple(BitmapHandle* bitmap, BitmapHandle* mask, BitmapHandle* alpha, int w, int h,
                              int wave_length, int ripple, int frame, double cx, double cy);
ErrorCode bitmap_oil_paint(BitmapHandle* bitmap, int w, int h, double radius);
// Dither 0: black and white at grey 128; else two colours with dithering,
// the brighter one painted white and the darker black.
ErrorCode bitmap_monochrome(BitmapHandle* bitmap, int w, int h, int dither);

// A new cleared plane of (w + 2r) x (h + 2r), r = the radius truncated, with
// the source at (r, r) at the level: the alpha source's non-zero bytes, else
// the mask's set bits, else the whole w x h box; then blurred (radius,
// sigma). With harden every non-zero byte becomes 255, and with soften as
// well and an alpha source it is blurred again (radius / 2, radius / 6).
// NULL on failure.
BitmapHandle* shadow_alpha_new(const BitmapHandle* alpha, const BitmapHandle* mask, int x, int y, int w, int h,
                               double radius, double sigma, int level, int harden, int soften);
