/*
 * Paints rectangles of 16- or 32-bit pixels with linear, radial or conical gradients. A fill turns
 * its description into span parameters once, then runs one span per row: a position routine chosen
 * by style computes a 16.16 position for each pixel and hands it to a writer, which asks the
 * walker for the colour and stores it. The walker caches the stop segment it last used, so
 * neighbours in the same segment need no new lookup. It borrows the stop array, which must outlive
 * the span.
 */
#include "pixel/effects/gradient_fill.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/args/number_convert.h"
#include "pixel/kernels/pixel_channels.h"
#include "pixel/kernels/pixel_format.h"
#include "pixel/kernels/pixel_rows.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;

// trunc(v) as a 16.16 value: clamped to the int range in double first, so a
// position far outside the picture pads instead of wrapping.
int32_t fixed_of(double v) { return number_to_i32(std::clamp(v, -2147483648.0, 2147483647.0)); }

GradientStop stop_of(double position, uint32_t colour) {
  GradientStop s{};
  s.position = fixed_of(position);
  s.red = static_cast<uint16_t>(((colour >> 16) & 255) * 257);
  s.green = static_cast<uint16_t>(((colour >> 8) & 255) * 257);
  s.blue = static_cast<uint16_t>((colour & 255) * 257);
  return s;
}

// The pixel each position gives, written at out[i].
template <typename Word>
struct SpanWriter {
  GradientWalker walker;
  Word* out;
  int format;
  int first;  // positions before this index are walked but not written

  void put(int i, int64_t position) {
    if (i < first) return;
    if constexpr (sizeof(Word) == 4)
      out[i - first] = pixel32_from_native(format, gradient_walker_colour32(&walker, position));
    else
      out[i - first] = pixel16_from_native(format, gradient_walker_colour16(&walker, position));
  }
};

// The positions of count pixels from (x, y), handed to put(i, position).
template <typename Put>
void linear_positions(const GradientParams& p, int x, int y, int count, Put&& put) {
  // The position is the pixel centre projected onto the line from (x1, y1) to (x2, y2). For a
  // horizontal line from 0 to 100 pixels, dx is 100 and m 10000, so inc is 655.36 and the first
  // centre, half a pixel in, lands at 327.68, stored as 327.
  double dx = (p.x2 - static_cast<double>(p.x1)) / 65536, dy = (p.y2 - static_cast<double>(p.y1)) / 65536;
  double m = dx * dx + dy * dy;
  // Coinciding end points give no direction and would divide by zero, so the whole span takes the
  // colour of position 0.
  if (m == 0) {
    for (int i = 0; i < count; i++) put(i, 0);
    return;
  }
  double t = -static_cast<double>(p.x1) * dx / m - p.y1 * dy / m +
             dy / m * static_cast<double>((int64_t{y} << 16) + 0x8000) +
             dx / m * static_cast<double>((int64_t{x} << 16) + 0x8000);
  double inc = dx / m * 65536;
  for (int i = 0; i < count; i++, t += inc) put(i, fixed_of(t));
}

// Solves a quadratic in t for the circle through each pixel centre, with det as its discriminant;
// scale folds in the minus sign, the division by 2a and the step to 16.16. With a point start,
// radius 50 and a pixel 25 away, a is -2500 and det 6250000, so t is 2500 * 65536 / 5000 = 32768,
// halfway.
template <typename Put>
void radial_positions(const GradientParams& p, int x, int y, int count, Put&& put) {
  double pdx = x + 0.5 - p.cx / 65536.0, pdy = y + 0.5 - p.cy / 65536.0, r1 = p.r1 / 65536.0;
  double b = -2 * (pdx * p.cdx + pdy * p.cdy + r1 * p.dr);
  double scale = -65536 / (2 * p.a);
  for (int i = 0; i < count; i++) {
    double det = (pdx * pdx + pdy * pdy - r1 * r1) * (-4 * p.a) + b * b;
    double t;
    if (det <= 0)
      t = b * scale;
    else if (p.dr * p.a < 0)
      t = (b + std::sqrt(det)) * scale;
    else
      t = (b - std::sqrt(det)) * scale;
    put(i, fixed_of(t));
    b += -2 * p.cdx;
    pdx += 1;
  }
}

// Turns the angle around the centre into a position that falls as the angle grows. A full turn is
// added first because atan2 can be negative and fmod keeps the sign. With angle 0, a pixel
// straight below the centre is a quarter turn on and gets 0.75, or 49152.
template <typename Put>
void conical_positions(const GradientParams& p, int x, int y, int count, Put&& put) {
  double dx = x + 0.5 - p.cx / 65536.0, dy = y + 0.5 - p.cy / 65536.0;
  double turn = static_cast<double>(p.angle) * 3.141592653589793 / 180 / 65536;
  for (int i = 0; i < count; i++, dx += 1)
    put(i, fixed_of((1 - std::fmod(std::atan2(dy, dx) + kTwoPi + turn, kTwoPi) / kTwoPi) * 65536));
}

template <typename Word>
void span(const GradientParams& p, int x, int y, int count, Word* out, int format, int first) {
  SpanWriter<Word> w{{}, out, format, first};
  gradient_walker_init(&w.walker, p.stops, p.stop_count, p.style == GRADIENT_CONICAL ? GRADIENT_REFLECT : GRADIENT_PAD);
  auto put = [&w](int i, int64_t position) { w.put(i, position); };
  switch (p.style) {
    case GRADIENT_LINEAR: linear_positions(p, x, y, count, put); break;
    case GRADIENT_RADIAL: radial_positions(p, x, y, count, put); break;
    case GRADIENT_CONICAL: conical_positions(p, x, y, count, put); break;
    default: break;
  }
}

void span_any(const GradientParams& p, int x, int y, int count, void* out, int bpp, int format, int first) {
  if (bpp == 4)
    span(p, x, y, count, static_cast<uint32_t*>(out), format, first);
  else if (bpp == 2)
    span(p, x, y, count, static_cast<uint16_t*>(out), format, first);
}

// The end points of a linear gradient at angle degrees over w x h.
void linear_end_points(GradientParams* p, int angle, double w, double h) {
  // The remainder of a negative angle is negative in C++, so a turn is added before reducing
  // again: -90 becomes 270.
  int a = ((angle % 360) + 360) % 360;
  double px1 = 0, py1 = 0, px2 = 0, py2 = 0;
  switch (a) {
    case 0: py2 = h; break;
    case 90: px2 = w; break;
    case 180: py1 = h; break;
    case 270: px1 = w; break;
    default: {
      // (X, Y) is where the line of slope u through (q, pp) meets its perpendicular through the
      // origin, with Y pointing up; the branches move it into the rectangle. For 45 degrees over
      // 100 x 100, c is -200, X 100 and Y -100, which gives (0, 0) to (100, 100). Multiples of 90
      // are handled apart because u or 1 / u blows up there.
      double u = std::tan(a * 3.141592653589793 / 180);
      double pp = (a < 90 || a > 270) ? -h : h;
      double q = a > 180 ? -w : w;
      double c = pp - u * q;
      double X = c / (-1 / u - u);
      double Y = u * X + c;
      if (X > 0 && Y > 0)
        py1 = h, px2 = X, py2 = h - Y;
      else if (X >= 0 && Y <= 0)
        px2 = X, py2 = -Y;
      else if (X <= 0 && Y >= 0)
        px1 = -X, py1 = Y;
      else
        px1 = w, px2 = X + w, py2 = -Y;
    }
  }
  p->x1 = fixed_of(px1 * 65536);
  p->y1 = fixed_of(py1 * 65536);
  p->x2 = fixed_of(px2 * 65536);
  p->y2 = fixed_of(py2 * 65536);
}

}  // namespace

void gradient_defaults(GradientSpec* g, int keep) {
  g->style = GRADIENT_LINEAR;
  g->center_x = g->center_y = g->balance = 0.5;
  g->border = 0;
  if (!keep) {
    g->stop_count = 0;
    g->angle = 0;
  }
}

// Starts the walker without a segment; reset makes the first colour request look one up. The stops
// are kept by pointer, not copied.
void gradient_walker_init(GradientWalker* w, const GradientStop* stops, int count, int repeat) {
  *w = GradientWalker{};
  w->stops = stops;
  w->stop_count = count;
  w->repeat = repeat;
  w->reset = 1;
}

void gradient_walker_reset(GradientWalker* w, int64_t t) {
  const GradientStop* s = w->stops;
  const int count = w->stop_count;
  if (count <= 0) {
    *w = GradientWalker{0, 0, 0, 0, 0, 0, 0, 0, s, w->repeat, 0};
    return;
  }
  // Counts the leading stops at or before v. The scan ends at the first later stop, so the stops
  // need rising positions; one exactly at v counts as the left end.
  auto lookup = [&](int64_t v) {
    int n = 0;
    while (n < count && s[n].position <= v) n++;
    return n;
  };
  GradientStop left, right;
  int64_t lx, rx;
  if (w->repeat == GRADIENT_REFLECT) {
    const int64_t base = t & ~int64_t{0xFFFF};
    // Odd periods run backwards. With stops at 0 and 0x10000, position 0x14000 folds to 0xC000,
    // and the segment becomes 0x10000..0x20000 with its colours swapped.
    const bool mirrored = (t & 0x10000) != 0;
    int64_t x = t & 0xFFFF;
    if (mirrored) x = 0x10000 - x;
    int n = lookup(x);
    left = n > 0 ? s[n - 1] : s[0];
    right = n < count ? s[n] : s[count - 1];
    int64_t lpos = n > 0 ? s[n - 1].position : -int64_t{s[0].position};
    int64_t rpos = n < count ? s[n].position : 0x20000 - int64_t{s[count - 1].position};
    if (mirrored) {
      lx = base + 0x10000 - rpos;
      rx = base + 0x10000 - lpos;
      std::swap(left, right);
    } else {
      lx = base + lpos;
      rx = base + rpos;
    }
  } else {
    int n = lookup(t);
    left = n > 0 ? s[n - 1] : s[0];
    right = n < count ? s[n] : s[count - 1];
    lx = n > 0 ? s[n - 1].position : INT32_MIN;
    rx = n < count ? s[n].position : INT32_MAX;
  }
  w->left_x = lx;
  w->right_x = rx;
  w->left_green = left.green >> 8;
  w->right_green = right.green >> 8;
  w->left_rb = uint32_t(left.red >> 8) << 16 | (left.blue >> 8);
  w->right_rb = uint32_t(right.red >> 8) << 16 | (right.blue >> 8);
  // stepper is 2^24 over the segment length, so an offset times stepper >> 16 runs from 0 to 256.
  // A length of 0x8000 gives 512, and its middle, 0x4000, gives 128. An empty or single-colour
  // segment uses 0, which avoids the division and stays on the left colour.
  if (lx == rx || (w->left_green == w->right_green && w->left_rb == w->right_rb))
    w->stepper = 0;
  else
    w->stepper = ((rx - lx) / 2 + 0x1000000) / (rx - lx);
  w->reset = 0;
}

namespace {

// dist and idist of a position, resetting the walker when it left the segment.
inline void walker_weights(GradientWalker* w, int64_t t, uint32_t* dist, uint32_t* idist) {
  if (w->reset || t < w->left_x || t >= w->right_x) gradient_walker_reset(w, t);
  // Never past the right end, even for stops outside 0..1 (whose segments
  // are too long for the stepper's precision).
  int64_t d = std::min<int64_t>((w->stepper * (t - w->left_x)) >> 16, 256);
  *dist = static_cast<uint32_t>(d);
  *idist = static_cast<uint32_t>(256 - d);
}

}  // namespace

uint32_t gradient_walker_colour32(GradientWalker* w, int64_t t) {
  uint32_t dist, idist;
  walker_weights(w, t, &dist, &idist);
  uint32_t green16 = (idist * w->left_green + dist * w->right_green) & 0xFF00;
  // Red and blue are blended in one word: the weights add up to 256, so blue reaches at most 255 *
  // 256 = 65280 and cannot carry into red.
  uint32_t rb = idist * w->left_rb + dist * w->right_rb;
  return ((rb >> 8) & 0xFF00FF) | green16;
}

uint16_t gradient_walker_colour16(GradientWalker* w, int64_t t) {
  uint32_t dist, idist;
  walker_weights(w, t, &dist, &idist);
  uint32_t g = idist * w->left_green + dist * w->right_green;
  uint32_t rb = idist * w->left_rb + dist * w->right_rb;
  return static_cast<uint16_t>((((g >> 10) << 5) & 0x7E0) | ((rb >> 11) & 0x1F) | ((rb >> 27) << 11));
}

void pix_gradient_linear_span(const GradientParams* p, int x, int y, int count, void* out, int bpp, int format) {
  GradientParams q = *p;
  q.style = GRADIENT_LINEAR;
  span_any(q, x, y, count, out, bpp, format, 0);
}
void pix_gradient_radial_span(const GradientParams* p, int x, int y, int count, void* out, int bpp, int format) {
  GradientParams q = *p;
  q.style = GRADIENT_RADIAL;
  span_any(q, x, y, count, out, bpp, format, 0);
}
void pix_gradient_conical_span(const GradientParams* p, int x, int y, int count, void* out, int bpp, int format) {
  GradientParams q = *p;
  q.style = GRADIENT_CONICAL;
  span_any(q, x, y, count, out, bpp, format, 0);
}

void gradient_params_setup(GradientParams* p, const GradientSpec* g, int width, int height) {
  // The zeros matter for radial fills: r1, cdx and cdy stay 0, so the inner circle is a point at
  // the centre.
  std::memset(p, 0, sizeof *p);
  p->style = g->style;
  const int n = std::clamp(g->stop_count, 0, GRADIENT_MAX_STOPS);
  if (n > 0) {
    for (int i = 0; i < n; i++) p->stops[i] = stop_of(g->stops[i].position * 65536, g->stops[i].colour);
    p->stop_count = n;
  } else if (g->style == GRADIENT_CONICAL) {
    // Starting and ending on end_color closes the ring without a seam.
    p->stops[0] = stop_of(0, g->end_color);
    p->stops[1] = stop_of(g->balance * 65536, g->start_color);
    p->stops[2] = stop_of(0x10000, g->end_color);
    p->stop_count = 3;
  } else {
    p->stops[0] = stop_of(0, g->start_color);
    p->stops[1] = stop_of(0x10000, g->end_color);
    p->stop_count = 2;
  }
  const double w = width, h = height;
  switch (g->style) {
    case GRADIENT_LINEAR: linear_end_points(p, g->angle, w, h); break;
    case GRADIENT_RADIAL: {
      p->cx = fixed_of(w * g->center_x * 65536);
      p->cy = fixed_of(h * g->center_y * 65536);
      // A border of 1 would make the radius, and with it a, zero, and the radial span divides by
      // a.
      double border = g->border == 1 ? 0.99 : g->border;
      // A centred gradient gets half the diagonal as its radius (spread 0.5), one centred on a
      // corner the full diagonal (spread 1).
      double spread = std::max(std::fabs(0.5 - g->center_x), std::fabs(0.5 - g->center_y)) + 0.5;
      int32_t r = fixed_of(std::sqrt(w * w + h * h) * spread * (1 - border) * 65536);
      p->dr = r / 65536.0;
      p->a = p->cdx * p->cdx + p->cdy * p->cdy - p->dr * p->dr;
      break;
    }
    case GRADIENT_CONICAL:
      p->cx = fixed_of(w * g->center_x * 65536);
      p->cy = fixed_of(h * g->center_y * 65536);
      p->angle = int64_t{g->angle} << 16;
      break;
    default: break;
  }
}

void pix_gradient_fill(const GradientFill* f) { pix_gradient_fill_part(f, 0, 0, f->width, f->height); }

void pix_gradient_fill_part(const GradientFill* f, int vx, int vy, int vw, int vh) {
  if ((f->bytes_per_pixel != 2 && f->bytes_per_pixel != 4) || !f->gradient || vw <= 0 || vh <= 0) return;
  GradientParams p;
  // The parameters come from the full rectangle, not from the part, so that pieces painted
  // separately join up.
  gradient_params_setup(&p, f->gradient, f->width, f->height);
  auto* base = static_cast<uint8_t*>(f->pixels);
  const ptrdiff_t row_bytes = static_cast<ptrdiff_t>(f->modulo) * f->bytes_per_pixel;
  for (int r = vy; r < vy + vh; r++) {
    uint8_t* out = base + row_bytes * (f->y + r) + static_cast<ptrdiff_t>(f->x + vx) * f->bytes_per_pixel;
    // Each span is walked from column 0 though only vx onwards is written: linear and radial
    // positions build up by repeated addition, and starting at vx could round differently.
    span_any(p, 0, r, vx + vw, out, f->bytes_per_pixel, f->format, vx);
  }
}
