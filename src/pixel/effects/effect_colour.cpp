/*
 * Recolours rectangles of 16- or 32-bit pixels in place. The Word templates hold the work, and the
 * pix_ functions at the end fix the word size and pass their arguments on. Most effects hand
 * map_pixels a function that changes three unpacked channels, while stretch first reads the whole
 * rectangle into a histogram, then builds one table and sends it through channel_lut.
 * bw_from_bytes overwrites pixels without reading them. Contrast works in hue, saturation and
 * brightness but modulation in hue, saturation and lightness, so their conversions must not be
 * mixed.
 */
#include <algorithm>
#include <cmath>

#include "pixel/effects/effect_kernels.h"
#include "pixel/kernels/pixel_channels.h"
#include "pixel/kernels/pixel_rows.h"

namespace {

constexpr double kInv255 = 0.00392156862745098;
constexpr double kPi = 3.141592653589793;

// Runs f on the 8-bit channels of every pixel and writes them back.
template <typename Word, typename F>
void map_pixels(Word* pixels, int width, int height, int modulo, int format, F&& f) {
  using PC = PixelChannels<Word>;
  // Rows step by modulo but stop at width, so padding pixels keep their value; a width or height
  // of 0 or less changes nothing.
  for (int y = 0; y < height; y++) {
    Word* row = row_at(pixels, modulo, y);
    for (int x = 0; x < width; x++) {
      Rgb8 c = PC::read(format, row[x]);
      f(c);
      row[x] = PC::write(format, c.r, c.g, c.b);
    }
  }
}

template <typename Word>
void solarize(Word* p, int w, int h, int modulo, int format, int t) {
  map_pixels(p, w, h, modulo, format, [t](Rgb8& c) {
    // The compare is signed: with t = 128, 200 becomes 55 and 128 stays. Unsigned, a negative t
    // would turn into a huge threshold and invert nothing.
    auto one = [t](uint32_t& v) {
      if (static_cast<int>(v) > t) v = 255 - v;
    };
    one(c.r), one(c.g), one(c.b);
  });
}

template <typename Word>
void channel_lut(Word* p, int w, int h, int modulo, int format, int flags, const uint8_t* red, const uint8_t* green,
                 const uint8_t* blue) {
  map_pixels(p, w, h, modulo, format, [&](Rgb8& c) {
    // A table counts only when its flag is set and its pointer is not null. Pixels are repacked
    // even when no channel changes.
    if ((flags & LUT_RED) && red) c.r = red[c.r];
    if ((flags & LUT_GREEN) && green) c.g = green[c.g];
    if ((flags & LUT_BLUE) && blue) c.b = blue[c.b];
  });
}

template <typename Word>
void contrast(Word* p, int w, int h, int modulo, int format, int sign) {
  map_pixels(p, w, h, modulo, format, [sign](Rgb8& c) { contrast_rgb(sign, &c.r, &c.g, &c.b); });
}

template <typename Word>
void modulate(Word* p, int w, int h, int modulo, int format, double hue, double sat, double light) {
  map_pixels(p, w, h, modulo, format, [=](Rgb8& c) {
    double H, S, L;
    rgb_to_hsl(c.r, c.g, c.b, &H, &S, &L);
    // 100 is neutral: 150 adds a quarter turn, and 0 takes off half a turn.
    H += (hue * 0.01 - 1) * 0.5;
    // Into 0..1 as repeated steps of 1 would bring it: whole steps are exact,
    // only the last addition to a negative value rounds.
    if (H < 0) {
      // For H = -2.3 this adds 2, giving -0.3, and the next line brings it to 0.7.
      H += std::floor(-H);
      if (H < 0) H += 1;
    } else if (H > 1) {
      // 2.3 becomes 0.3, while an exact 2.0 becomes 1.0 rather than 0; both ends of the range mean
      // the same hue to hue_to_channel.
      H -= std::ceil(H) - 1;
    }
    // S and L may pass 1 here; nothing cuts them until hsl_to_rgb sends the finished channels
    // through channel_clamp.
    S *= sat * 0.01;
    L *= light * 0.01;
    hsl_to_rgb(H, S, L, &c.r, &c.g, &c.b);
  });
}

template <typename Word>
void sepia(Word* p, int w, int h, int modulo, int format, double T) {
  map_pixels(p, w, h, modulo, format, [T](Rgb8& c) {
    const double i = channel_intensity(c.r, c.g, c.b);
    // With T = 204 an intensity of 100 gives red 151, green 117 and blue 66: the offsets are 255 -
    // T, 255 - 7T/6 and -T/6, which makes the warm tint.
    uint32_t r = i > T ? 255 : channel_clamp(i + 255 - T);
    uint32_t g = i > 7 * T / 6 ? 255 : channel_clamp(i + 255 - 7 * T / 6);
    uint32_t b = i < T / 6 ? 0 : channel_clamp(i - T / 6);
    // Lifts green and blue in the shadows to about T / 7. At T = 204 black starts as (51, 17, 0),
    // and both low channels rise to about 29; red is left as it is.
    const double t7 = T / 7;
    if (t7 > g) g = channel_clamp(t7);
    if (t7 > b) b = channel_clamp(t7);
    c = {r, g, b};
  });
}

template <typename Word>
void stretch(Word* p, int w, int h, int modulo, int format, double black, double white) {
  using PC = PixelChannels<Word>;
  uint64_t hist[256] = {};
  for (int y = 0; y < h; y++) {
    const Word* row = row_at(p, modulo, y);
    for (int x = 0; x < w; x++) {
      Rgb8 c = PC::read(format, row[x]);
      hist[channel_clamp(channel_intensity(c.r, c.g, c.b))]++;
    }
  }
  // These starting values stay when a running sum never passes its limit.
  int b = 255, wp = 0;
  uint64_t sum = 0;
  // The level where the count from the dark end first exceeds black, so black = 0 gives the
  // darkest level in use.
  for (int i = 0; i < 256; i++)
    if ((sum += hist[i]) > black) {
      b = i;
      break;
    }
  // Multiplied as doubles, so a large rectangle cannot overflow int. With 100 pixels and white =
  // 99 the scan from the bright end stops once more than 1 pixel is counted.
  const double total = static_cast<double>(w) * h;
  sum = 0;
  for (int i = 255; i >= 0; i--)
    if ((sum += hist[i]) > total - white) {
      wp = i;
      break;
    }
  // Equal ends would make the table below divide by zero.
  if (b == wp) return;
  uint8_t map[256];
  // With b = 50 and wp = 200, level 125 becomes 75 * 255 / 150 = 127. If b lies above wp, a level
  // is either below b or above wp, so the division is not reached and the table is a plain split
  // at b.
  for (int v = 0; v < 256; v++) map[v] = v < b ? 0 : v > wp ? 255 : static_cast<uint8_t>((v - b) * 255 / (wp - b));
  channel_lut(p, w, h, modulo, format, LUT_RED | LUT_GREEN | LUT_BLUE, map, map, map);
}

template <typename Word>
void bw_from_bytes(Word* p, int w, int h, int modulo, Word white, const uint8_t* bytes) {
  for (int y = 0; y < h; y++) {
    Word* row = row_at(p, modulo, y);
    // The byte map is packed at w per row, whatever the modulo of the pixels; the product is taken
    // in size_t so it cannot overflow int.
    const uint8_t* b = bytes + static_cast<size_t>(y) * w;
    for (int x = 0; x < w; x++) row[x] = b[x] ? white : 0;
  }
}

// One channel as a function of hue: it climbs from lo to hi over the first sixth, holds hi until
// one half, falls back by two thirds and stays at lo. At h = 0.6 it is 0.4 of the way up from lo.
// A single wrap each way is enough because callers shift a hue in 0..1 by a third at most.
double hue_to_channel(double lo, double hi, double h) {
  if (h < 0) h += 1;
  if (h > 1) h -= 1;
  if (6 * h < 1) return lo + (hi - lo) * 6 * h;
  if (2 * h < 1) return hi;
  if (3 * h < 2) return lo + (hi - lo) * (2.0 / 3 - h) * 6;
  return lo;
}

}  // namespace

void contrast_rgb(int sign, uint32_t* red, uint32_t* green, uint32_t* blue) {
  const uint32_t r = *red, g = *green, b = *blue;
  const uint32_t mx = std::max({r, g, b}), mn = std::min({r, g, b});
  double hue = 0, sat = 0, bri = 0;
  // Black keeps hue and saturation 0, which avoids dividing by mx = 0; the inner test does the
  // same for greys, where d would be 0.
  if (mx != 0) {
    bri = mx * kInv255;
    sat = static_cast<double>(mx - mn) / mx;
    if (mx != mn) {
      const double d = mx - mn;
      // Signed copies, since the differences below can be negative and would wrap as uint32_t.
      const int ir = static_cast<int>(r), ig = static_cast<int>(g), ib = static_cast<int>(b);
      if (r == mx)
        hue = (ig - ib) / d;
      else if (g == mx)
        hue = 2 + (ib - ir) / d;
      else
        hue = 4 + (ir - ig) / d;
      hue /= 6;
      // Happens when red is largest and blue exceeds green: (255, 0, 128) gives about -0.084,
      // which becomes 0.916.
      if (hue < 0) hue += 1;
    }
  }
  // Moves brightness halfway to (or, with sign -1, away from) a sine curve that meets the straight
  // line at 0, 0.5 and 1. So black and white stay put, while 0.25 goes to about 0.198 when raised
  // and 0.302 when lowered.
  bri += 0.5 * sign * (0.5 * (std::sin(kPi * (bri - 0.5)) + 1) - bri);
  bri = std::clamp(bri, 0.0, 1.0);
  hsb_to_rgb(hue, sat, bri, red, green, blue);
}

void hsb_to_rgb(double hue, double sat, double bri, uint32_t* red, uint32_t* green, uint32_t* blue) {
  if (sat == 0) {
    *red = *green = *blue = channel_clamp(bri * 255);
    return;
  }
  // floor folds any finite hue into one turn, so 1.0 equals 0. Hue 0.25 gives h = 1.5: sector 1,
  // half way through it.
  const double h = 6 * (hue - std::floor(hue)), f = h - std::floor(h);
  const double V = bri * 255;
  const uint32_t v = channel_clamp(V), p = channel_clamp(V * (1 - sat)), q = channel_clamp(V * (1 - sat * f)),
                 t = channel_clamp(V * (1 - sat * (1 - f)));
  uint32_t rgb[6][3] = {{v, t, p}, {q, v, p}, {p, v, t}, {p, q, v}, {t, p, v}, {v, p, q}};
  // A tiny negative hue can round up to h = 6, and a NaN fails both tests; either would index
  // outside the six rows, so both use row 0.
  const int sector = h >= 0 && h < 6 ? static_cast<int>(h) : 0;
  *red = rgb[sector][0], *green = rgb[sector][1], *blue = rgb[sector][2];
}

void rgb_to_hsl(uint32_t red, uint32_t green, uint32_t blue, double* hue, double* sat, double* light) {
  const double r = red * kInv255, g = green * kInv255, b = blue * kInv255;
  const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
  const double L = (mx + mn) / 2, d = mx - mn;
  *light = L;
  // Greys have no hue, and the formulas below divide by d.
  if (d == 0) {
    *hue = *sat = 0;
    return;
  }
  *sat = L < 0.5 ? d / (mx + mn) : d / (2 - mx - mn);
  const double dr = (mx - r) / 6 + d / 2, dg = (mx - g) / 6 + d / 2, db = (mx - b) / 6 + d / 2;
  double H;
  // Exact comparison works because mx is a copy of one of the three values. Pure green has dr = db
  // = 2/3, so H is exactly the 1/3 offset.
  if (r == mx)
    H = (db - dg) / d;
  else if (g == mx)
    H = 1.0 / 3 + (dr - db) / d;
  else
    H = 2.0 / 3 + (dg - dr) / d;
  if (H < 0) H += 1;
  if (H > 1) H -= 1;
  *hue = H;
}

void hsl_to_rgb(double H, double S, double L, uint32_t* red, uint32_t* green, uint32_t* blue) {
  if (S == 0) {
    *red = *green = *blue = channel_clamp(L * 255);
    return;
  }
  // lo and hi lie evenly around L: L = 0.25 with S = 0.5 gives hi = 0.375 and lo = 0.125.
  const double hi = L <= 0.5 ? L * (1 + S) : L + S - S * L;
  const double lo = 2 * L - hi;
  *red = channel_clamp(hue_to_channel(lo, hi, H + 1.0 / 3) * 255);
  *green = channel_clamp(hue_to_channel(lo, hi, H) * 255);
  *blue = channel_clamp(hue_to_channel(lo, hi, H - 1.0 / 3) * 255);
}

void pix_solarize32(uint32_t* p, int w, int h, int m, int f, int t) { solarize(p, w, h, m, f, t); }
void pix_solarize16(uint16_t* p, int w, int h, int m, int f, int t) { solarize(p, w, h, m, f, t); }
void pix_channel_lut32(uint32_t* p, int w, int h, int m, int f, int flags, const uint8_t* r, const uint8_t* g,
                       const uint8_t* b) {
  channel_lut(p, w, h, m, f, flags, r, g, b);
}
void pix_channel_lut16(uint16_t* p, int w, int h, int m, int f, int flags, const uint8_t* r, const uint8_t* g,
                       const uint8_t* b) {
  channel_lut(p, w, h, m, f, flags, r, g, b);
}
void pix_contrast32(uint32_t* p, int w, int h, int m, int f, int sign) { contrast(p, w, h, m, f, sign); }
void pix_contrast16(uint16_t* p, int w, int h, int m, int f, int sign) { contrast(p, w, h, m, f, sign); }
void pix_modulate32(uint32_t* p, int w, int h, int m, int f, double hue, double s, double l) {
  modulate(p, w, h, m, f, hue, s, l);
}
void pix_modulate16(uint16_t* p, int w, int h, int m, int f, double hue, double s, double l) {
  modulate(p, w, h, m, f, hue, s, l);
}
void pix_sepia32(uint32_t* p, int w, int h, int m, int f, double t) { sepia(p, w, h, m, f, t); }
void pix_sepia16(uint16_t* p, int w, int h, int m, int f, double t) { sepia(p, w, h, m, f, t); }

void pix_contrast_stretch(void* p, int w, int h, int m, int f, int bpp, double black, double white) {
  // bpp counts bytes, not bits; sizes other than 4 and 2 leave the pixels alone.
  if (bpp == 4)
    stretch(static_cast<uint32_t*>(p), w, h, m, f, black, white);
  else if (bpp == 2)
    stretch(static_cast<uint16_t*>(p), w, h, m, f, black, white);
}

void pix_bw_from_bytes32(uint32_t* p, int w, int h, int m, int f, const uint8_t* bytes) {
  const uint32_t white = (f == PIXFMT_ARGB32 || f == PIXFMT_ABGR32)   ? 0x00FFFFFFu
                         : (f == PIXFMT_BGRA32 || f == PIXFMT_RGBA32) ? 0xFFFFFF00u
                                                                      : 0u;
  bw_from_bytes(p, w, h, m, white, bytes);
}
void pix_bw_from_bytes16(uint16_t* p, int w, int h, int m, int, const uint8_t* bytes) {
  bw_from_bytes(p, w, h, m, uint16_t{0xFFFF}, bytes);
}
