#include "pixel/effects/filter_convolve.h"

#include <algorithm>
#include <cmath>

#include "pixel/effects/filter_rows.h"
#include "pixel/kernels/pixel_channels.h"
#include "pixel/kernels/pixel_rows.h"
#include "pixel/kernels/scratch_buffer.h"

namespace {

constexpr double kSqrt2Pi = 2.5066282746310002;
constexpr double kPi = 3.141592653589793;
// Far beyond any width a finite sigma reaches (about 125): a bound for the
// width searches, whose sums would otherwise grow without end for odd sigmas.
constexpr int kSearchLimit = 1023;
// Kernels are at most this wide (a radius of a million pixels).
constexpr double kRadiusLimit = 1 << 20;

bool tiny(double sigma) { return std::fabs(sigma) <= 1e-10; }

int radius_width(double radius) { return 2 * static_cast<int>(std::ceil(std::min(radius, kRadiusLimit))) + 1; }

// ---- Pixel kinds as the convolutions see them -----------------------------------------
struct Plane8 {
  using Word = uint8_t;
  static constexpr int channels = 1;
  static Word native(int, Word w) { return w; }
  static uint32_t channel(Word p, int) { return p; }
  static Word pack(int, const uint32_t* c) { return static_cast<Word>(c[0]); }
  static uint32_t kept_bits(int) { return 0xFF; }
  static int64_t row_length(int64_t n) { return (n + 3) & ~int64_t{3}; }
};

template <typename W>
struct Colour {
  using Word = W;
  using PC = PixelChannels<W>;
  static constexpr int channels = 3;
  static Word native(int format, Word w) { return static_cast<Word>(PC::native(format, w)); }
  static uint32_t channel(Word p, int c) {
    Rgb8 v = PC::split(p);
    return c == 0 ? v.r : c == 1 ? v.g : v.b;
  }
  static Word pack(int format, const uint32_t* c) { return PC::write(format, c[0], c[1], c[2]); }
  // The bits of a channel that survive packing (the 5 or 6 top bits of 16-bit pixels).
  static uint32_t kept_bits(int c) { return sizeof(W) == 4 ? 0xFF : c == 1 ? 0xFC : 0xF8; }
  static int64_t row_length(int64_t n) { return (n + 4) & ~int64_t{3}; }
};
using Pixel32 = Colour<uint32_t>;
using Pixel16 = Colour<uint16_t>;

// Elements of a padded copy, and its row length; SIZE_MAX when too large.
template <class P>
size_t pad_size(int width, int height, int k, int* row) {
  int64_t r = P::row_length(int64_t{width} + k);
  if (r > INT32_MAX) return SIZE_MAX;
  *row = static_cast<int>(r);
  return scratch_count({int64_t{height} + k, r});
}

template <class P>
typename P::Word* pad_copy(const typename P::Word* src, int width, int height, int modulo, int format, int k,
                           typename P::Word* buffer, int* row_out) {
  using Word = typename P::Word;
  if (width <= 0 || height <= 0 || k < 1) return nullptr;
  int row;
  size_t n = pad_size<P>(width, height, k, &row);
  if (n == SIZE_MAX) return nullptr;
  Word* buf = buffer;
  if (!buf) {
    ScratchBuffer<Word> fresh(n);
    if (!fresh) return nullptr;
    buf = fresh.release();
  }
  const int half = k / 2;
  for (int r = 0; r < height + k; r++) {
    const Word* s = row_at(src, modulo, std::clamp(r - half, 0, height - 1));
    Word* d = row_at(buf, row, r);
    Word first = P::native(format, s[0]), last = P::native(format, s[width - 1]);
    int c = 0;
    for (; c < half && c < row; c++) d[c] = first;
    for (; c < half + width; c++) d[c] = P::native(format, s[c - half]);
    for (; c < row; c++) d[c] = last;
  }
  *row_out = row;
  return buf;
}

// k x k kernel over a padded copy of the picture.
template <class P>
void square(typename P::Word* pixels, int width, int height, int modulo, int format, const double* kernel, int k,
            const typename P::Word* buf, int row) {
  for (int y = 0; y < height; y++) {
    typename P::Word* out = row_at(pixels, modulo, y);
    for (int x = 0; x < width; x++) {
      double s[3] = {0, 0, 0};
      for (int v = 0; v < k; v++) {
        const typename P::Word* line = row_at(buf, row, y + v) + x;
        const double* kv = kernel + static_cast<ptrdiff_t>(v) * k;
        for (int u = 0; u < k; u++)
          for (int c = 0; c < P::channels; c++) s[c] += P::channel(line[u], c) * kv[u];
      }
      uint32_t c[3];
      for (int i = 0; i < P::channels; i++) c[i] = channel_clamp(s[i]);
      out[x] = P::pack(format, c);
    }
  }
}

// The separable convolution works on planes of 8-bit channel values: a
// padded line per channel for the horizontal pass and the horizontal result
// of the whole picture (as the picture would hold it) for the vertical one.
// Each sum runs over j = 0..k-1 in order, exactly as one sum per pixel of the
// padded copies would; only the loops run along rows.
struct SepScratch {
  ScratchBuffer<uint8_t> bytes;  // lines (channels x (width + k)), planes (channels x width x height), result rows
  ScratchBuffer<const uint8_t*> rows;  // the k rows of one sum

  template <class P>
  bool reset(int width, int height, int k) {
    // One result row per channel after the planes: room for one more plane
    // would fall short on pictures less than three rows high.
    size_t lines = scratch_count({P::channels, int64_t{width} + k}),
           planes = scratch_count({P::channels, width, int64_t{height} + 1});
    if (lines == SIZE_MAX || planes == SIZE_MAX || lines > SIZE_MAX - planes) return false;
    return bytes.reset(lines + planes) && rows.reset(static_cast<size_t>(k));
  }
};

template <class P>
void separable(typename P::Word* pixels, int width, int height, int modulo, int format, const double* kernel, int k,
               SepScratch& scratch) {
  using Word = typename P::Word;
  constexpr int C = P::channels;
  const int half = k / 2, n = width + k - 1;
  const size_t plane_size = static_cast<size_t>(width) * height;
  uint8_t* lines = scratch.bytes.get();
  uint8_t* planes = lines + static_cast<size_t>(C) * (n + 1);
  uint8_t* result = planes + C * plane_size;  // C rows of width
  const uint8_t** rows = scratch.rows.get();
  auto line = [&](int c) { return lines + static_cast<ptrdiff_t>(c) * (n + 1); };
  auto plane_row = [&](int c, int y) { return planes + c * plane_size + static_cast<size_t>(y) * width; };
  auto split = [&](int i, Word raw) {
    Word p = P::native(format, raw);
    for (int c = 0; c < C; c++) line(c)[i] = static_cast<uint8_t>(P::channel(p, c));
  };
  for (int y = 0; y < height; y++) {
    const Word* src = row_at(pixels, modulo, y);
    for (int i = 0; i < half; i++) split(i, src[0]);
    for (int i = half; i < half + width; i++) split(i, src[i - half]);
    for (int i = half + width; i < n; i++) split(i, src[width - 1]);
    for (int c = 0; c < C; c++) {
      for (int t = 0; t < k; t++) rows[t] = line(c) + t;
      filter_row_convolve(rows, kernel, k, plane_row(c, y), width, static_cast<uint8_t>(P::kept_bits(c)));
    }
  }
  for (int y = 0; y < height; y++) {
    for (int c = 0; c < C; c++) {
      for (int t = 0; t < k; t++) rows[t] = plane_row(c, std::clamp(y + t - half, 0, height - 1));
      filter_row_convolve(rows, kernel, k, result + static_cast<ptrdiff_t>(c) * width, width, 0xFF);
    }
    Word* out = row_at(pixels, modulo, y);
    for (int x = 0; x < width; x++) {
      uint32_t v[3];
      for (int c = 0; c < C; c++) v[c] = result[static_cast<ptrdiff_t>(c) * width + x];
      out[x] = P::pack(format, v);
    }
  }
}

// One picture (or plane) with the buffers it needs, allocated before
// anything is changed.
template <class P>
struct Target {
  typename P::Word* pixels = nullptr;
  int modulo = 0, format = 0, row = 0;
  ScratchBuffer<typename P::Word> buf;  // the padded copy of a square convolution
  SepScratch sep;

  bool prepare(int width, int height, int k, bool separable_kernel) {
    if (!pixels) return true;
    if (separable_kernel) return sep.reset<P>(width, height, k);
    return buf.reset(pad_size<P>(width, height, k, &row));
  }
  void run(int width, int height, const double* kernel, int k, bool separable_kernel) {
    if (!pixels) return;
    if (separable_kernel) {
      separable<P>(pixels, width, height, modulo, format, kernel, k, sep);
      return;
    }
    pad_copy<P>(pixels, width, height, modulo, format, k, buf.get(), &row);
    square<P>(pixels, width, height, modulo, format, kernel, k, buf.get(), row);
  }
};

template <class P>
ErrorCode convolve_one(typename P::Word* pixels, int width, int height, int modulo, int format, const double* kernel,
                       int k, bool separable_kernel) {
  if (!pixels || width <= 0 || height <= 0 || !kernel || k < 1) return ERR_NONE;
  Target<P> t;
  t.pixels = pixels, t.modulo = modulo, t.format = format;
  if (!t.prepare(width, height, k, separable_kernel)) return ERR_MEM;
  t.run(width, height, kernel, k, separable_kernel);
  return ERR_NONE;
}

// The pixels in their kind and the alpha plane, all buffers first.
ErrorCode convolve_job(const FilterJob& j, const double* kernel, int k, bool separable_kernel) {
  Target<Pixel32> p32;
  Target<Pixel16> p16;
  Target<Plane8> a;
  if (j.bytes_per_pixel == 4) p32.pixels = static_cast<uint32_t*>(j.pixels);
  if (j.bytes_per_pixel == 2) p16.pixels = static_cast<uint16_t*>(j.pixels);
  p32.modulo = p16.modulo = j.modulo;
  p32.format = p16.format = j.format;
  a.pixels = j.alpha;
  a.modulo = j.alpha_modulo;
  if (!p32.prepare(j.width, j.height, k, separable_kernel) || !p16.prepare(j.width, j.height, k, separable_kernel) ||
      !a.prepare(j.width, j.height, k, separable_kernel))
    return ERR_MEM;
  p32.run(j.width, j.height, kernel, k, separable_kernel);
  p16.run(j.width, j.height, kernel, k, separable_kernel);
  a.run(j.width, j.height, kernel, k, separable_kernel);
  return ERR_NONE;
}

// The k x k kernel of emboss, edge or sharpen, before normalising.
void square_kernel(double* kern, int k, int filter, double sigma) {
  const double s = tiny(sigma) ? 1 : sigma;
  const int half = k / 2;
  for (int v = -half; v <= half; v++)
    for (int u = -half; u <= half; u++) {
      double& e = kern[static_cast<ptrdiff_t>(v + half) * k + (u + half)];
      const double g = std::exp(-static_cast<double>(u * u + v * v) / (2 * s * s));
      switch (filter) {
        case FILTER_EMBOSS: e = u == -v ? ((u < 0 || v < 0) ? -8 : 8) * g / (2 * kPi * s * s) : 0; break;
        case FILTER_EDGE: e = (u == 0 && v == 0) ? static_cast<double>(k) * k - 1 : -1; break;
        default: e = -g / (2 * kPi * s * s); break;
      }
    }
  const size_t n = static_cast<size_t>(k) * k;
  if (filter == FILTER_SHARPEN) {
    double sum = 0;
    for (size_t i = 0; i < n; i++) sum += kern[i];
    kern[static_cast<size_t>(half) * k + half] = -2 * sum;
  }
  double sum = 0;
  for (size_t i = 0; i < n; i++) sum += kern[i];
  const double factor = std::fabs(sum) <= 1e-10 ? 1 : 1 / sum;
  for (size_t i = 0; i < n; i++) kern[i] *= factor;
}

}  // namespace

namespace {

// The width search of both Gaussians: for w = 5, 7, 9, ... the sum of the
// samples of w (sum(w)) and the stop test on the outermost exponential and
// that sum (each in the order its rule gives); the width found is w - 2.
template <typename Sum, typename Stop>
int width_search(double radius, double sigma, Sum sum, Stop stop) {
  if (radius > 0) return radius_width(radius);
  if (tiny(sigma) || !std::isfinite(sigma)) return 1;
  for (int w = 5; w <= kSearchLimit; w += 2) {
    const double total = sum(w), h = w / 2;
    if (stop(std::exp(-(h * h) / (2 * sigma * sigma)), total)) return w - 2;
  }
  return kSearchLimit;
}

}  // namespace

int gauss_width_1d(double radius, double sigma) {
  auto sum = [sigma](int w) {
    double total = 0;
    for (int u = -(w / 2); u <= w / 2; u++)
      total += std::exp(-static_cast<double>(u * u) / (2 * sigma * sigma)) / (sigma * kSqrt2Pi);
    return total;
  };
  return width_search(radius, sigma, sum, [sigma](double outer, double total) {
    return std::trunc(255 * outer / (sigma * kSqrt2Pi) / total) <= 0;
  });
}

int gauss_width_2d(double radius, double sigma) {
  auto sum = [sigma](int w) {
    double total = 0;
    for (int v = -(w / 2); v <= w / 2; v++)
      for (int u = -(w / 2); u <= w / 2; u++)
        total += std::exp(-static_cast<double>(u * u + v * v) / (2 * sigma * sigma)) / (2 * kPi * sigma * sigma);
    return total;
  };
  return width_search(radius, sigma, sum, [sigma](double outer, double total) {
    return outer / (sigma * kSqrt2Pi) / total < 0.00392156862745098;
  });
}

double* gauss_kernel_1d(int width, double sigma) {
  if (width < 1 || width % 2 == 0) return nullptr;
  ScratchBuffer<double> kern(static_cast<size_t>(width), true);
  if (!kern) return nullptr;
  const double s = tiny(sigma) ? 1 : sigma;
  const int half = static_cast<int>((3 * int64_t{width}) / 2);
  int n = 0;
  for (int i = -half; i <= half; i++, n++)
    kern[n / 3] += std::exp(-(static_cast<double>(i) * i) / (18 * s * s)) / (sigma * kSqrt2Pi);
  double sum = 0;
  for (int i = 0; i < width; i++) sum += kern[i];
  for (int i = 0; i < width; i++) kern[i] /= sum;
  return kern.release();
}

uint32_t* pix_pad_copy32(const uint32_t* src, int width, int height, int modulo, int format, int k, uint32_t* buffer,
                         int* row) {
  return pad_copy<Pixel32>(src, width, height, modulo, format, k, buffer, row);
}
uint16_t* pix_pad_copy16(const uint16_t* src, int width, int height, int modulo, int format, int k, uint16_t* buffer,
                         int* row) {
  return pad_copy<Pixel16>(src, width, height, modulo, format, k, buffer, row);
}
uint8_t* pix_pad_copy8(const uint8_t* src, int width, int height, int modulo, int k, uint8_t* buffer, int* row) {
  return pad_copy<Plane8>(src, width, height, modulo, 0, k, buffer, row);
}

ErrorCode pix_convolve32(uint32_t* p, int w, int h, int modulo, int format, const double* kernel, int k) {
  return convolve_one<Pixel32>(p, w, h, modulo, format, kernel, k, false);
}
ErrorCode pix_convolve16(uint16_t* p, int w, int h, int modulo, int format, const double* kernel, int k) {
  return convolve_one<Pixel16>(p, w, h, modulo, format, kernel, k, false);
}
ErrorCode pix_convolve8(uint8_t* p, int w, int h, int modulo, const double* kernel, int k) {
  return convolve_one<Plane8>(p, w, h, modulo, 0, kernel, k, false);
}
ErrorCode pix_convolve_sep32(uint32_t* p, int w, int h, int modulo, int format, const double* kernel, int k) {
  return convolve_one<Pixel32>(p, w, h, modulo, format, kernel, k, true);
}
ErrorCode pix_convolve_sep16(uint16_t* p, int w, int h, int modulo, int format, const double* kernel, int k) {
  return convolve_one<Pixel16>(p, w, h, modulo, format, kernel, k, true);
}
ErrorCode pix_convolve_sep8(uint8_t* p, int w, int h, int modulo, const double* kernel, int k) {
  return convolve_one<Plane8>(p, w, h, modulo, 0, kernel, k, true);
}

ErrorCode pix_filter(const FilterJob* j) {
  if (j->width <= 0 || j->height <= 0) return ERR_NONE;
  if (j->filter == FILTER_BLUR) {
    if (tiny(j->sigma)) return ERR_NONE;
    const int k = gauss_width_1d(j->radius, j->sigma);
    ScratchBuffer<double> kernel;
    kernel.adopt(gauss_kernel_1d(k, j->sigma));
    if (!kernel) return ERR_MEM;
    return convolve_job(*j, kernel.get(), k, true);
  }
  if (j->filter != FILTER_EMBOSS && j->filter != FILTER_EDGE && j->filter != FILTER_SHARPEN) return ERR_NONE;
  const int k = j->filter == FILTER_EDGE ? gauss_width_1d(j->radius, 0.5) : gauss_width_2d(j->radius, j->sigma);
  if (k % 2 == 0 || k > j->width || k > j->height) return ERR_NONE;
  ScratchBuffer<double> kernel(static_cast<size_t>(k) * k);
  if (!kernel) return ERR_MEM;
  square_kernel(kernel.get(), k, j->filter, j->sigma);
  return convolve_job(*j, kernel.get(), k, false);
}
