// The water ripple and the swirl: each destination pixel reads the source
// at a displaced position, then takes its pixel, mask bit and alpha from
// there, fading through the source alpha plane or blending with a second
// picture by the frame's level.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "pixel/kernels/pixel_channels.h"
#include "pixel/kernels/pixel_format.h"
#include "pixel/kernels/pixel_rows.h"
#include "pixel/kernels/scratch_buffer.h"
#include "pixel/transition/ripple_rows.h"
#include "pixel/transition/transition_kernels.h"

namespace {

constexpr double kWaterCircle = 6.28318530717959;

// A table of 6300 values of f at 0, 0.001, 0.002, ... as repeated additions
// of 0.001 reach them.
template <typename F>
void fill_table(double* table, F f) {
  double a = 0;
  for (int i = 0; i < TRANSITION_TABLE_SIZE; i++, a += 0.001) table[i] = f(a);
}

// trunc(angle / 0.001) within the table (a NaN as 0). The quotient is
// compared before it is converted, which is what truncating it first gives
// (a quotient above -1 truncates to 0) without a call of trunc.
int table_index(double angle) {
  const double i = angle / 0.001;
  if (i > -1 && i < TRANSITION_TABLE_SIZE) return static_cast<int>(i);
  return i > 0 ? TRANSITION_TABLE_SIZE - 1 : 0;
}

// The ripple's angle brought into 0..circle by repeated steps of the circle;
// beyond ten thousand steps (a wave length far below a pixel) the remainder
// is taken at once.
double water_turn(double t) {
  if (!std::isfinite(t)) return 0;
  if (std::fabs(t) > 1e4 * kWaterCircle) t = std::fmod(t, kWaterCircle);
  while (t > kWaterCircle) t -= kWaterCircle;
  while (t < 0) t += kWaterCircle;
  return t;
}

// The frame's level as an alpha byte: frame x 255 / frames, within 0..255.
int frame_level(int64_t frame, int64_t frames) {
  if (frames <= 0) return 0;
  return static_cast<int>(std::clamp<int64_t>(frame * 255 / frames, 0, 255));
}

// What the destination reads, with the copies made before it is drawn.
template <typename Word>
struct Remap {
  Remap(const TransitionPlanes& planes, const void* second_picture, int second_row, int w, int h, int fmt, int fading)
      : p(planes), second(second_picture), second_modulo(second_row), width(w), height(h), format(fmt), fade(fading) {}
  const TransitionPlanes& p;
  const void* second;
  int second_modulo;
  int width, height, format, fade;
  ScratchBuffer<Word> pixels_copy;
  ScratchBuffer<uint8_t> mask_copy, alpha_copy;
  ScratchBuffer<int> columns;  // the source columns, then rows, of a row
  const Word* src = nullptr;
  int src_modulo = 0;
  const uint8_t* mask = nullptr;
  int mask_modulo = 0;

  template <typename T>
  static bool copy_rows(ScratchBuffer<T>& into, const T* from, int64_t row, int rows) {
    if (!into.reset(scratch_count({rows, row}))) return false;
    std::memcpy(into.get(), from, sizeof(T) * static_cast<size_t>(row) * rows);
    return true;
  }

  bool prepare() {
    src = static_cast<const Word*>(p.src);
    src_modulo = p.src_modulo;
    if (!src) {
      if (!pixels_copy.reset(scratch_count({width, height}))) return false;
      for (int y = 0; y < height; y++)
        std::memcpy(pixels_copy.get() + static_cast<size_t>(y) * width, row_at(static_cast<const Word*>(p.dst), p.dst_modulo, y),
                    sizeof(Word) * static_cast<size_t>(width));
      src = pixels_copy.get();
      src_modulo = width;
    }
    if (p.src_alpha) return true;
    mask = p.src_mask;
    mask_modulo = p.src_mask_modulo;
    if (!mask && p.dst_mask) {
      if (!copy_rows(mask_copy, p.dst_mask, p.dst_mask_modulo, height)) return false;
      mask = mask_copy.get();
      mask_modulo = p.dst_mask_modulo;
    }
    return !p.dst_alpha || copy_rows(alpha_copy, p.dst_alpha, p.dst_alpha_modulo, height);
  }

  // Draws every pixel from the source position that row(y, columns, rows)
  // gives for each pixel of row y. The planes decide the pixel's work once,
  // not for every pixel.
  template <typename Row>
  bool run(int level, Row&& row) {
    if (!columns.reset(scratch_count({width, 2}))) return false;
    if (p.src_alpha)
      rows(row, [&](int x, int sx, int sy, Word* d, uint8_t* da, uint8_t*) __attribute__((always_inline)) {
        const uint32_t a = row_at(p.src_alpha, p.src_alpha_modulo, sy)[sx];
        if (a) d[x] = *pixel_at(src, src_modulo, sx, sy);
        if (da) da[x] = a ? static_cast<uint8_t>((fade ? 255 - level : level) * a / 255) : 0;
      });
    else if (second)
      mix_rows(level, row);
    else
      rows(row, [&](int x, int sx, int sy, Word* d, uint8_t* da, uint8_t* dm) __attribute__((always_inline)) {
        d[x] = *pixel_at(src, src_modulo, sx, sy);
        if (dm && mask) mask_bit_put(dm, x, mask_bit(row_at(mask, mask_modulo, sy), sx));
        if (da) da[x] = row_at(alpha_copy.get(), p.dst_alpha_modulo, sy)[sx];
      });
    return true;
  }

  // pixel(x, sx, sy, row, alpha row, mask row) for every pixel.
  template <typename Row, typename Pixel>
  void rows(Row& row, Pixel&& pixel) {
    rows_by_line(row, [&](int y, const int* sx, const int* sy, Word* d, uint8_t* da, uint8_t* dm) {
      for (int x = 0; x < width; x++) pixel(x, sx[x], sy[x], d, da, dm);
    });
  }

  // line(y, source columns, source rows, row, alpha row, mask row) for every row.
  template <typename Row, typename Line>
  void rows_by_line(Row& row, Line&& line) {
    auto* dst = static_cast<Word*>(p.dst);
    int* const sx = columns.get();
    int* const sy = sx + width;
    for (int y = 0; y < height; y++) {
      row(y, sx, sy);
      line(y, sx, sy, row_at(dst, p.dst_modulo, y), p.dst_alpha ? row_at(p.dst_alpha, p.dst_alpha_modulo, y) : nullptr,
           p.dst_mask ? row_at(p.dst_mask, p.dst_mask_modulo, y) : nullptr);
    }
  }

  // The second picture blended over the source by level, both read at the
  // displaced position.
  template <typename Row>
  void mix_rows(int level, Row& row) {
    const auto* two = static_cast<const Word*>(second);
    const uint32_t w = static_cast<uint32_t>(level);
    if constexpr (sizeof(Word) == 4) {
      // Each 32-bit format keeps its three colour channels in three byte
      // lanes and writes 0 into the fourth, and the channels mix alike: the
      // mix of the lanes in place, the fourth cleared, is the mix of the
      // channels in the native order.
      const uint32_t colour = format == PIXFMT_BGRA32 || format == PIXFMT_RGBA32 ? 0xFFFFFF00u : 0x00FFFFFFu;
      rows_by_line(row, [&](int, const int* sx, const int* sy, Word* d, uint8_t*, uint8_t*) {
        mix_row32(src, src_modulo, two, second_modulo, height, sx, sy, width, w, colour, d);
      });
    } else {
      using PC = PixelChannels<Word>;
      rows(row, [&](int x, int sx, int sy, Word* d, uint8_t*, uint8_t*) __attribute__((always_inline)) {
        const uint32_t t = PC::native(format, *pixel_at(two, second_modulo, sx, sy));
        const uint32_t n = PC::native(format, *pixel_at(src, src_modulo, sx, sy));
        d[x] = PC::from_native(format, native16_mix(t, n, w));
      });
    }
  }
};

template <typename Word>
ErrorCode water(WaterJob* j, int f) {
  const int w = j->width, h = j->height, n = j->half_frames;
  if (w <= 0 || h <= 0 || !j->distances || !j->sines) return ERR_NONE;
  if (f != -1) {
    j->amplitude = j->amplitude_factor * (f < n ? f : 2.0 * n - f);
    j->stored_frame = f;
  }
  const double phase = j->stored_frame;
  const int level = frame_level(j->stored_frame, 2 * int64_t{n});
  // The displacement depends on the distance alone: one per distance.
  const int32_t most = std::max(j->largest_distance, 0);
  ScratchBuffer<double> offsets(static_cast<size_t>(most) + 1);
  Remap<Word> remap(j->planes, j->second, j->second_modulo, w, h, j->format, j->fade);
  if (!offsets || !remap.prepare()) return ERR_MEM;
  const double lambda = j->wave_length;
  for (int32_t d = 0; d <= most; d++) {
    double o = 0;
    if (j->radius != 0) {
      o = j->sines[table_index(water_turn(d / lambda * kWaterCircle - phase))] * j->amplitude * (j->radius - d) /
          j->radius;
      if (d != 0) o = lambda / d * o;
    }
    offsets[static_cast<size_t>(d)] = o;
  }
  const WaterRows rows{j->distances, offsets.get(), j->cx, j->cy, w, h};
  if (!remap.run(level, [&](int y, int* sx, int* sy) { water_row(rows, y, sx, sy); })) return ERR_MEM;
  return ERR_NONE;
}

template <typename Word>
ErrorCode swirl(SwirlJob* j, int f) {
  const int w = j->width, h = j->height;
  if (w <= 0 || h <= 0 || !j->sines || !j->cosines) return ERR_NONE;
  const double cx = w * 0.5, cy = h * 0.5, R = std::max(cx, cy);
  double kx = 1, ky = 1;
  if (h < w)
    ky = static_cast<double>(w) / h;
  else
    kx = static_cast<double>(h) / w;
  const int turn = f < 360 ? f : 720 - f;
  const double m = turn * 0.017453292519943295;
  // The turn depends on the whole distance D alone, and D < R inside the
  // circle (and D <= isqrt(2^31 - 1) = 46340): its sine and cosine once for
  // each D.
  const size_t distances = static_cast<size_t>(std::min(R, 46340.0)) + 1;
  ScratchBuffer<double> turns(2 * distances);
  Remap<Word> remap(j->planes, j->second, j->second_modulo, w, h, j->format, j->fade);
  if (!turns || !remap.prepare()) return ERR_MEM;
  double* const sines = turns.get();
  double* const cosines = sines + distances;
  for (size_t D = 0; D < distances; D++) {
    const double theta = (1 - static_cast<double>(D) / R) * m * (1 - static_cast<double>(D) / R);
    if (turn < 0) {  // the tables hold no negative angles
      sines[D] = std::sin(theta);
      cosines[D] = std::cos(theta);
    } else {
      const int i = table_index(theta);
      sines[D] = j->sines[i];
      cosines[D] = j->cosines[i];
    }
  }
  const SwirlRows rows{sines, cosines, static_cast<int>(distances), cx, cy, kx, ky, R, w, h, h < w};
  if (!remap.run(frame_level(f, 720), [&](int y, int* sx, int* sy) { swirl_row(rows, y, sx, sy); })) return ERR_MEM;
  return ERR_NONE;
}

}  // namespace

void pix_water_init(WaterJob* j) {
  if (j->sines) fill_table(j->sines, [](double a) { return std::sin(a); });
  j->largest_distance = 0;
  if (!j->distances) return;
  for (int y = 0; y < j->height; y++)
    for (int x = 0; x < j->width; x++) {
      const int64_t dx = int64_t{x} - j->cx, dy = int64_t{y} - j->cy;
      const int d = isqrt(static_cast<int>(std::min<int64_t>(dy * dy + dx * dx, INT32_MAX)));
      j->distances[static_cast<size_t>(y) * j->width + x] = d;
      j->largest_distance = std::max(j->largest_distance, d);
    }
}

ErrorCode pix_water32(WaterJob* j, int frame) { return water<uint32_t>(j, frame); }
ErrorCode pix_water16(WaterJob* j, int frame) { return water<uint16_t>(j, frame); }

void pix_swirl_init(SwirlJob* j) {
  if (j->sines) fill_table(j->sines, [](double a) { return std::sin(a); });
  if (j->cosines) fill_table(j->cosines, [](double a) { return std::cos(a); });
}

ErrorCode pix_swirl32(SwirlJob* j, int frame) { return swirl<uint32_t>(j, frame); }
ErrorCode pix_swirl16(SwirlJob* j, int frame) { return swirl<uint16_t>(j, frame); }
