// The colour effect operations: tint, mix, grey, invert, filters, solarize,
// gamma, contrast, modulation, normalize, sepia, charcoal, oil paint and
// monochrome.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/args/number_convert.h"
#include "pixel/bitmap/bitmap_blit.h"
#include "pixel/bitmap/bitmap_planes.h"
#include "pixel/kernels/blit_kernels.h"
#include "pixel/effects/effect_kernels.h"
#include "pixel/effects/effect_lock.h"
#include "pixel/effects/effect_ops.h"
#include "pixel/effects/filter_convolve.h"
#include "pixel/kernels/pixel_format.h"
#include "pixel/kernels/pixel_format_kernels.h"
#include "pixel/kernels/pixel_rows.h"
#include "pixel/effects/quantize.h"
#include "pixel/kernels/scratch_buffer.h"

namespace {

int clamp_level(int level) { return std::clamp(level, 0, 255); }
double not_negative(double v) { return v > 0 ? v : 0; }  // NaN counts as 0 too

}  // namespace

ErrorCode bitmap_tint(BitmapHandle* bitmap, int x, int y, int w, int h, uint32_t colour, int level) {
  ScopedLock lock(bitmap, 0);
  if (!lock) return ERR_LOCKBMAP;
  // A rectangle with nothing left after the cut is a success, not an error.
  if (!clip_one(x, y, lock->width, lock->height, w, h)) return ERR_NONE;
  pix_fill_rect(lock->pixels, x, y, lock->modulo, w, h, colour, clamp_level(level), lock->format,
                lock->bytes_per_pixel);
  return ERR_NONE;
}

ErrorCode bitmap_mix(BitmapHandle* dst, const BitmapHandle* src, const BitmapHandle* src_mask, int dx, int dy, int sx,
                     int sy, int w, int h, int level, const BitmapHandle* src_alpha, int alpha_w, int alpha_h) {
  // Done before the paths split, so both the alpha plane and the mask kernels get a level in
  // 0..255.
  level = clamp_level(level);
  if (src_alpha) {
    // The level is worked into a temporary plane, so the caller's alpha stays as it was. This path
    // does not look at src_mask, and it hands whole handles to the blit instead of taking locks
    // here. The plane belongs to this function and must be freed before returning.
    BitmapHandle* scaled = alpha_plane_new(alpha_w, alpha_h, 0, nullptr, 0);
    if (!scaled) return ERR_ALLOCALPHA;
    alpha_copy_scaled(src_alpha, scaled, alpha_h, level);
    bitmap_alpha_blit(src, sx, sy, dst, dx, dy, w, h, scaled);
    plane_free(scaled);
    return ERR_NONE;
  }
  ScopedLock s(src, BMLOCK_READ_ONLY), d(dst, 0), m(src_mask, BMLOCK_READ_ONLY);
  // A null src_mask is allowed, so a failed m counts as an error only when a mask was given.
  if (!s || !d || (src_mask && !m)) return ERR_LOCKBMAP;
  // The kernels take one word type for both sides, so differing pixel sizes are left unmixed.
  if (s->bytes_per_pixel != d->bytes_per_pixel) return ERR_NONE;
  if (!clip_pair(sx, sy, s->width, s->height, dx, dy, d->width, d->height, w, h)) return ERR_NONE;
  if (src_mask) {  // the mask lies over the source: cut to it as well
    // Without this the kernel would read past a mask smaller than the source: with sx = 60, w = 40
    // and a mask 80 wide, w drops to 20. The subtraction is in 64 bits so it cannot overflow.
    w = std::min<int64_t>(w, int64_t{m->width} - sx), h = std::min<int64_t>(h, int64_t{m->height} - sy);
    if (w <= 0 || h <= 0) return ERR_NONE;
  }
  const uint8_t* bits = src_mask ? m.pixels<const uint8_t>() : nullptr;
  const int mmod = src_mask ? m->modulo : 0;
  if (d->bytes_per_pixel == 4)
    pix_mix_masked32(s.pixels<const uint32_t>(), sx, sy, s->modulo, d.pixels<uint32_t>(), dx, dy, d->modulo, w, h,
                     bits, sx, sy, mmod, level, d->format);
  else if (d->bytes_per_pixel == 2)
    pix_mix_masked16(s.pixels<const uint16_t>(), sx, sy, s->modulo, d.pixels<uint16_t>(), dx, dy, d->modulo, w, h,
                     bits, sx, sy, mmod, level, d->format);
  return ERR_NONE;
}

ErrorCode bitmap_to_grey(BitmapHandle* bitmap, int w, int h, int mode, const BitmapLock* held) {
  // With a held lock the bitmap argument is not used at all, which is why the compound effects may
  // pass null for it.
  EffectLock l(bitmap, held);
  if (!l) return ERR_LOCKBMAP;
  if (!l.fit(w, h)) return ERR_NONE;
  // Mode 1 alone selects black and white; other values give grey levels.
  const int bw = mode == 1;
  by_pixel_size(
      *l, [&](uint32_t* p) { grey32(p, w, h, l->format, l->modulo, bw); },
      [&](uint16_t* p) { grey16(p, w, h, l->format, l->modulo, bw); });
  return ERR_NONE;
}

ErrorCode bitmap_invert(BitmapHandle* bitmap, int w, int h, const BitmapLock* held) {
  EffectLock l(bitmap, held);
  if (!l) return ERR_LOCKBMAP;
  if (!l.fit(w, h)) return ERR_NONE;
  by_pixel_size(
      *l, [&](uint32_t* p) { invert32(p, w, h, l->modulo); }, [&](uint16_t* p) { invert16(p, w, h, l->modulo); });
  return ERR_NONE;
}

ErrorCode bitmap_convolve(int kind, BitmapHandle* bitmap, BitmapHandle* alpha, int w, int h, double radius,
                          double sigma, const BitmapLock* held) {
  radius = not_negative(radius);
  // Tested after the clamp, so negative and NaN radii get sigma 1 as well, whatever the caller
  // passed.
  if (radius == 0) sigma = 1.0;
  FilterJob job{};
  job.width = w, job.height = h, job.radius = radius, job.sigma = sigma, job.filter = kind;
  // held describes the bitmap, so it is dropped when there is none; l then stays false, which is
  // not an error when filtering a plane alone.
  EffectLock l(bitmap, bitmap ? held : nullptr);
  if (bitmap) {
    if (!l) return ERR_LOCKBMAP;
    if (!l.fit(job.width, job.height)) return ERR_NONE;
    job.pixels = l->pixels, job.modulo = l->modulo, job.format = l->format, job.bytes_per_pixel = l->bytes_per_pixel;
  }
  // The plane takes its own lock even when the bitmap's lock is held by the caller.
  ScopedLock a(alpha, 0);
  if (alpha) {
    if (!a) return ERR_LOCKBMAP;
    // Bitmap and plane are filtered over one common size: a bitmap 100 wide with a plane 80 wide
    // is filtered 80 wide in both.
    job.width = std::min(job.width, a->width), job.height = std::min(job.height, a->height);
    job.alpha = a.pixels<uint8_t>(), job.alpha_modulo = a->modulo;
  }
  // Needed for a plane alone, whose size has not been through fit.
  if (job.width <= 0 || job.height <= 0 || (!job.pixels && !job.alpha)) return ERR_NONE;
  return pix_filter(&job);
}

ErrorCode bitmap_solarize(BitmapHandle* bitmap, int w, int h, int threshold) {
  EffectLock l(bitmap, nullptr);
  if (!l) return ERR_LOCKBMAP;
  if (!l.fit(w, h)) return ERR_NONE;
  // At 255 no channel lies above the threshold, and at 0 every non-zero channel is inverted.
  threshold = std::clamp(threshold, 0, 255);
  by_pixel_size(
      *l, [&](uint32_t* p) { pix_solarize32(p, w, h, l->modulo, l->format, threshold); },
      [&](uint16_t* p) { pix_solarize16(p, w, h, l->modulo, l->format, threshold); });
  return ERR_NONE;
}

void gamma_table_fill(uint8_t* table, double gamma) {
  for (int i = 0; i < 256; i++) {
    // Gamma 0 would divide by zero in the exponent.
    if (gamma == 0) {
      table[i] = 0;
      continue;
    }
    // Gamma 2 takes entry 64 to 255 * sqrt(64 / 255), about 127.7, stored as 128; entries 0 and
    // 255 map to themselves.
    const double v = 255 * std::pow(i / 255.0, 1 / gamma);
    // Written as !(v > 0) so that a NaN also gives 0 instead of reaching the cast.
    table[i] = !(v > 0) ? 0 : v > 255 ? 255 : static_cast<uint8_t>(v + 0.5);
  }
}

ErrorCode bitmap_gamma(BitmapHandle* bitmap, int w, int h, double red, double green, double blue) {
  red = not_negative(red), green = not_negative(green), blue = not_negative(blue);
  // A channel at exactly 1.0 gets no flag, hence no table, and its pointer stays null.
  const int flags = (red != 1.0 ? LUT_RED : 0) | (green != 1.0 ? LUT_GREEN : 0) | (blue != 1.0 ? LUT_BLUE : 0);
  if (!flags) return ERR_NONE;
  EffectLock l(bitmap, nullptr);
  if (!l) return ERR_LOCKBMAP;
  if (!l.fit(w, h)) return ERR_NONE;
  // A channel of an earlier channel's gamma reuses its table.
  uint8_t tables[3][256];
  const uint8_t* r = nullptr;
  const uint8_t* g = nullptr;
  const uint8_t* b = nullptr;
  if (flags & LUT_RED) gamma_table_fill(tables[0], red), r = tables[0];
  // Filling a table costs 256 pow calls, so equal gammas share one. Red 2.0 with green and blue
  // 1.5 fills two tables, and blue points at green's. The pointers refer to the local array and
  // are valid only during this call.
  if (flags & LUT_GREEN) {
    if (r && green == red)
      g = r;
    else
      gamma_table_fill(tables[1], green), g = tables[1];
  }
  if (flags & LUT_BLUE) {
    if (r && blue == red)
      b = r;
    else if (g && blue == green)
      b = g;
    else
      gamma_table_fill(tables[2], blue), b = tables[2];
  }
  by_pixel_size(
      *l, [&](uint32_t* p) { pix_channel_lut32(p, w, h, l->modulo, l->format, flags, r, g, b); },
      [&](uint16_t* p) { pix_channel_lut16(p, w, h, l->modulo, l->format, flags, r, g, b); });
  return ERR_NONE;
}

namespace {

// The contrast maps every pixel by its own colour alone, so a pass that
// changes nothing leaves every later pass nothing to change: the passes end
// there, and a count in the billions no longer runs for hours over a
// picture that stopped moving. Without room for the copy all passes run.
template <typename Word>
void contrast_passes(Word* p, int w, int h, int modulo, int format, int sign, int count,
                     void (*pass)(Word*, int, int, int, int, int)) {
  // A single pass has no later pass to save, so no copy is asked for.
  ScratchBuffer<Word> before(count > 1 ? scratch_count({w, h}) : 0);
  const size_t row_bytes = static_cast<size_t>(w) * sizeof(Word);
  for (int i = 0; i < count; i++) {
    // The copy is packed, so its modulo is w, while the picture keeps its own. Pixels right of w
    // are neither copied nor compared.
    if (before)
      for (int y = 0; y < h; y++) std::memcpy(row_at(before.get(), w, y), row_at(p, modulo, y), row_bytes);
    pass(p, w, h, modulo, format, sign);
    if (!before) continue;
    // Stops at the first row that differs; reaching h means the pass changed nothing. Whole words
    // are compared, so a 32-bit pass that merely clears alpha bytes still counts as a change.
    int y = 0;
    while (y < h && std::memcmp(row_at(before.get(), w, y), row_at(p, modulo, y), row_bytes) == 0) y++;
    if (y == h) return;
  }
}

}  // namespace

ErrorCode bitmap_contrast(BitmapHandle* bitmap, int w, int h, int raise, int count, const BitmapLock* held) {
  EffectLock l(bitmap, held);
  if (!l) return ERR_LOCKBMAP;
  if (!l.fit(w, h)) return ERR_NONE;
  // Any non-zero raise means up; a count of 0 or less runs no pass.
  const int sign = raise ? 1 : -1;
  by_pixel_size(
      *l, [&](uint32_t* p) { contrast_passes(p, w, h, l->modulo, l->format, sign, count, pix_contrast32); },
      [&](uint16_t* p) { contrast_passes(p, w, h, l->modulo, l->format, sign, count, pix_contrast16); });
  return ERR_NONE;
}

ErrorCode bitmap_modulate(BitmapHandle* bitmap, int w, int h, double brightness, double saturation, double hue) {
  brightness = not_negative(brightness), saturation = not_negative(saturation), hue = not_negative(hue);
  // Follows the clamp, so a NaN factor has become 0 here and does not count as unchanged.
  if (brightness == 1.0 && saturation == 1.0 && hue == 1.0) return ERR_NONE;
  EffectLock l(bitmap, nullptr);
  if (!l) return ERR_LOCKBMAP;
  if (!l.fit(w, h)) return ERR_NONE;
  // Factors become the kernel's percentages. Hue goes through an integer, so it moves in whole
  // percents, while the other two keep their fractions: hue 1.5 becomes 150, a quarter turn. The
  // kernel takes hue first and lightness last, the reverse of this function's parameters.
  const double hue_percent = number_to_i32(hue * 100), sat_percent = saturation * 100,
               light_percent = brightness * 100;
  by_pixel_size(
      *l, [&](uint32_t* p) { pix_modulate32(p, w, h, l->modulo, l->format, hue_percent, sat_percent, light_percent); },
      [&](uint16_t* p) { pix_modulate16(p, w, h, l->modulo, l->format, hue_percent, sat_percent, light_percent); });
  return ERR_NONE;
}

ErrorCode bitmap_normalize(BitmapHandle* bitmap, int w, int h, double black_count, double white_count,
                           const BitmapLock* held) {
  EffectLock l(bitmap, held);
  if (!l) return ERR_LOCKBMAP;
  if (!l.fit(w, h)) return ERR_NONE;
  // The stretch picks the word type itself from the bytes per pixel, so by_pixel_size is not
  // needed. The counts are passed on as given.
  pix_contrast_stretch(l->pixels, w, h, l->modulo, l->format, l->bytes_per_pixel, black_count, white_count);
  return ERR_NONE;
}

namespace {

// The 2 % and 99 % stretch of the compound effects.
ErrorCode normalize_levels(int w, int h, const BitmapLock& l) {
  // Counts pixels of the cut rectangle, the same area the stretch will see, and multiplies in
  // double to avoid int overflow. 200 x 100 gives 400 and 19800, so the bright end is reached
  // after more than 200 pixels.
  const double n = static_cast<double>(std::min(w, l.width)) * std::min(h, l.height);
  return bitmap_normalize(nullptr, w, h, n * 0.02, n * 0.99, &l);
}

}  // namespace

ErrorCode bitmap_sepia(BitmapHandle* bitmap, int w, int h, double threshold) {
  EffectLock l(bitmap, nullptr);
  if (!l) return ERR_LOCKBMAP;
  if (!l.fit(w, h)) return ERR_NONE;
  // not_negative comes first because clamp would let a NaN through.
  const double t = std::clamp(not_negative(threshold), 0.0, 255.0);
  by_pixel_size(
      *l, [&](uint32_t* p) { pix_sepia32(p, w, h, l->modulo, l->format, t); },
      [&](uint16_t* p) { pix_sepia16(p, w, h, l->modulo, l->format, t); });
  // The later steps receive l's view as their held lock and do not lock again, so l has to outlive
  // them. The order matters: levels are stretched on the toned picture, and contrast is raised on
  // the stretched one.
  normalize_levels(w, h, *l);
  return bitmap_contrast(nullptr, w, h, 1, 1, &*l);
}

ErrorCode bitmap_charcoal(BitmapHandle* bitmap, BitmapHandle* alpha, int w, int h, double radius, double sigma) {
  radius = not_negative(radius);
  EffectLock l(bitmap, nullptr);
  if (!l) return ERR_LOCKBMAP;
  if (!l.fit(w, h)) return ERR_NONE;
  bitmap_to_grey(bitmap, w, h, 0, &*l);
  // The alpha plane goes through both filters, while the grey, level and invert steps touch the
  // bitmap alone. Sigma 0 is passed on unless the radius is 0, when bitmap_convolve replaces it by
  // 1.
  if (ErrorCode e = bitmap_convolve(FILTER_EDGE, bitmap, alpha, w, h, radius, 0, &*l)) return e;
  if (ErrorCode e = bitmap_convolve(FILTER_BLUR, bitmap, alpha, w, h, radius, sigma, &*l)) return e;
  normalize_levels(w, h, *l);
  // The edge filter's result is inverted after the stretch, so bright lines on dark turn into dark
  // lines on light.
  bitmap_invert(bitmap, w, h, &*l);
  return bitmap_to_grey(bitmap, w, h, 0, &*l);
}

ErrorCode bitmap_oil_paint(BitmapHandle* bitmap, int w, int h, double radius) {
  EffectLock l(bitmap, nullptr);
  if (!l) return ERR_LOCKBMAP;
  if (!l.fit(w, h)) return ERR_NONE;
  radius = not_negative(radius);
  // The kernel's result is returned, since it can run out of memory; other pixel sizes return a
  // zero ErrorCode, which means success.
  return by_pixel_size(
      *l, [&](uint32_t* p) { return pix_oil_paint32(p, w, h, l->modulo, l->format, radius); },
      [&](uint16_t* p) { return pix_oil_paint16(p, w, h, l->modulo, l->format, radius); });
}

ErrorCode bitmap_monochrome(BitmapHandle* bitmap, int w, int h, int dither) {
  // Leaves before a lock is taken here, because bitmap_to_grey is given no held lock and makes its
  // own.
  if (!dither) return bitmap_to_grey(bitmap, w, h, 1, nullptr);
  EffectLock l(bitmap, nullptr);
  if (!l) return ERR_LOCKBMAP;
  if (!l.fit(w, h)) return ERR_NONE;
  // One palette index per pixel, packed at w per row as the byte kernels expect.
  ScratchBuffer<uint8_t> indices(scratch_count({w, h}));
  if (!indices) return ERR_MEM;
  uint32_t palette[256];
  // Goes in as the number of colours wanted and is read again afterwards, since a picture of one
  // colour may yield fewer.
  int32_t count = 2;
  if (!quantize_colors(l->pixels, l->format, l->bytes_per_pixel, w, h, l->modulo, indices.get(), palette, &count, -1,
                       0, 1, nullptr))
    return ERR_MEM;
  // White for the brighter of the two colours (one colour: white above grey 128).
  auto grey = [&](int i) { return grey_value(palette[i] >> 16, (palette[i] >> 8) & 255, palette[i] & 255, 0); };
  // One flag per palette entry. With two colours exactly one is white; equal greys choose entry 0,
  // as the test is strict.
  uint8_t white[2] = {0, 0};
  if (count == 2)
    white[grey(1) > grey(0) ? 1 : 0] = 1;
  else
    white[0] = grey(0) > 128;
  const size_t n = static_cast<size_t>(w) * h;
  // Turns indices into white flags in the same buffer. The & 1 keeps the lookup inside the two
  // flags.
  for (size_t i = 0; i < n; i++) indices[i] = white[indices[i] & 1];
  by_pixel_size(
      *l, [&](uint32_t* p) { pix_bw_from_bytes32(p, w, h, l->modulo, l->format, indices.get()); },
      [&](uint16_t* p) { pix_bw_from_bytes16(p, w, h, l->modulo, l->format, indices.get()); });
  return ERR_NONE;
}
