/*
 * Converts planar YUV rows to display pixels in integer arithmetic. Both frame entry points check
 * their arguments and turn the pixel modulo into bytes. with_store then picks a Store type, so the
 * row loops are compiled once per packing. Each loop builds a Chroma from one U and V sample, adds
 * luma to it and hands the 0x00RRGGBB result to the store.
 */
#include "pixel/geometry/yuv_kernels.h"

#include <algorithm>

#include "pixel/kernels/pixel_format.h"
#include "pixel/kernels/pixel_rows.h"

namespace {

inline int clamp255(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// The chroma terms of one chroma sample, shared by its luma pixels.
struct Chroma {
  // Holds the channel numerators without luma. For 8-bit samples every sum fits a signed 32-bit
  // int.
  int r, g, b;
  Chroma(int u, int v)
      : r(2609823 * v - 363703744), g(-1287801 * u - 2672387 * v + 447306710), b(1649289 * u - 225932192) {}
  // The constants include half a divisor for rounding. With U = V = 128, r is -29646400: Y = 16
  // gives 817600 / 1635200 = 0 and Y = 235 gives 417793600 / 1635200 = 255. Clamping must come
  // before the shifts, or an out-of-range channel would spill into its neighbours.
  uint32_t rgb(int y) const {
    return uint32_t(clamp255((r + 1904000 * y) / 1635200)) << 16 |
           uint32_t(clamp255((3827562 * y + g) / 3287200)) << 8 | uint32_t(clamp255((952000 * y + b) / 817600));
  }
};

// Stores a 0x00RRGGBB result in the packing of a format.
template <int Bytes, bool Native>
struct Store {
  int format;
  void operator()(uint8_t* row, int x, uint32_t rgb) const {
    if constexpr (Bytes == 4) {
      reinterpret_cast<uint32_t*>(row)[x] = Native ? rgb : pixel32_from_native(format, rgb);
    } else if constexpr (Bytes == 2) {
      const uint16_t p = rgb565_pack(rgb >> 16 & 255, rgb >> 8 & 255, rgb & 255);
      reinterpret_cast<uint16_t*>(row)[x] = Native ? p : pixel16_from_native(format, p);
    } else {
      // Widened before scaling, since a 3-byte pixel has no integer type to index by.
      uint8_t* p = row + 3 * static_cast<ptrdiff_t>(x);
      const uint8_t r = uint8_t(rgb >> 16), g = uint8_t(rgb >> 8), b = uint8_t(rgb);
      p[0] = format == PIXFMT_BGR24 ? b : r;
      p[1] = g;
      p[2] = format == PIXFMT_BGR24 ? r : b;
    }
  }
};

// Calls f with the store for the format (nothing for an unknown code).
template <typename F>
void with_store(int format, F&& f) {
  // The format is tested here once, so the branch on native order is settled at compile time and
  // not per pixel.
  switch (pixel_format_bytes(format)) {
    case 4:
      if (format == PIXFMT_ARGB32)
        f(Store<4, true>{format});
      else
        f(Store<4, false>{format});
      break;
    case 2:
      if (format == PIXFMT_RGB565)
        f(Store<2, true>{format});
      else
        f(Store<2, false>{format});
      break;
    case 3: f(Store<3, false>{format}); break;
    default: break;
  }
}

template <typename S>
void convert_frame(const YuvFrame& fr, uint8_t* dst, int width, int height, ptrdiff_t dst_row_bytes, S store) {
  for (int i = 0; i < height; i++) {
    const uint8_t* yrow = row_at(fr.y, fr.y_stride, i);
    const uint8_t* urow = row_at(fr.u, fr.u_stride, i / 2);
    const uint8_t* vrow = row_at(fr.v, fr.v_stride, i / 2);
    uint8_t* d = dst + dst_row_bytes * i;
    int j = 0;
    // Two luma pixels share one Chroma, which saves computing its products twice.
    for (; j + 1 < width; j += 2) {
      const Chroma c(urow[j / 2], vrow[j / 2]);
      store(d, j, c.rgb(yrow[j]));
      store(d, j + 1, c.rgb(yrow[j + 1]));
    }
    // An odd width leaves one column with a chroma sample of its own: width 5 ends at j = 4 with
    // chroma index 2, so chroma rows need (width + 1) / 2 samples.
    if (j < width) store(d, j, Chroma(urow[j / 2], vrow[j / 2]).rgb(yrow[j]));
  }
}

template <typename S>
void convert_scaled(const YuvFrame& fr, uint8_t* dst, int sw, int sh, int dw, int dh, ptrdiff_t dst_row_bytes,
                    S store) {
  const float col_ratio = static_cast<float>(sw) / static_cast<float>(dw);
  // 16.16 fixed point: 320 columns onto 640 give step 32768, so x runs 0, 0, 1, 1, 2.
  const auto step = static_cast<int64_t>(65536.0f * col_ratio);
  const float row_step = static_cast<float>(sh) / static_cast<float>(dh);
  float acc = 0;
  for (int i = 0; i < dh; i++) {
    // The float accumulator drifts on tall frames: rows are held to the last.
    const int sy = static_cast<double>(acc) >= sh - 1 ? sh - 1 : static_cast<int>(acc);
    acc += row_step;
    const uint8_t* yrow = row_at(fr.y, fr.y_stride, sy);
    const uint8_t* urow = row_at(fr.u, fr.u_stride, sy / 2);
    const uint8_t* vrow = row_at(fr.v, fr.v_stride, sy / 2);
    uint8_t* d = dst + dst_row_bytes * i;
    int64_t p = 0;
    for (int j = 0; j < dw; j++, p += step) {
      // The float ratio may have been rounded up, so the column is held to the last one.
      const int x = static_cast<int>(std::min<int64_t>(p >> 16, sw - 1));
      store(d, j, Chroma(urow[x >> 1], vrow[x >> 1]).rgb(yrow[x]));
    }
  }
}

}  // namespace

uint32_t yuv_to_rgb(int y, int u, int v) { return Chroma(u, v).rgb(y); }

void pix_yuv420_to_rgb(const YuvFrame& frame, void* dst, int width, int height, int dst_modulo, int format,
                       int bytes_per_pixel) {
  if (width <= 0 || height <= 0 || bytes_per_pixel != pixel_format_bytes(format)) return;
  // Widened before the multiplication so that a large modulo cannot overflow int.
  const ptrdiff_t row_bytes = static_cast<ptrdiff_t>(dst_modulo) * bytes_per_pixel;
  with_store(format, [&](auto store) {
    convert_frame(frame, static_cast<uint8_t*>(dst), width, height, row_bytes, store);
  });
}

void pix_yuv420_to_rgb_scaled(const YuvFrame& frame, void* dst, int src_w, int src_h, int dst_w, int dst_h,
                              int dst_modulo, int format) {
  if (src_w <= 0 || src_h <= 0 || dst_w <= 0 || dst_h <= 0) return;
  const ptrdiff_t row_bytes = static_cast<ptrdiff_t>(dst_modulo) * pixel_format_bytes(format);
  with_store(format, [&](auto store) {
    convert_scaled(frame, static_cast<uint8_t*>(dst), src_w, src_h, dst_w, dst_h, row_bytes, store);
  });
}
