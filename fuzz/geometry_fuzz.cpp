// The numbers a script hands the geometry operations, arbitrary: a matrix
// for bitmap_transform, sizes for bitmap_resize and a distortion's kind and
// numbers for bitmap_distort, on a small picture with a mask or an alpha
// plane. Whatever they are, the calls return a code and the handles they
// give are sound; huge, NaN and infinite values must not reach an
// undefined conversion or an unbounded loop.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/affine_matrix.h"
#include "base/mem.h"
#include "pixel/bitmap/bitmap_distort.h"
#include "pixel/bitmap/bitmap_geometry.h"
#include "pixel/bitmap/bitmap_pixels.h"
#include "pixel/geometry/distort_mapping.h"
#include "fuzz_bytes.h"

namespace {

using fuzz::Bytes;

// Results of a few million pixels are sound but only make a run slow;
// boxes that cannot be made still go through, to their error.
constexpr double kMostPixels = 1 << 22;
bool slow(double w, double h) {
  w = w < 1 ? 1 : w, h = h < 1 ? 1 : h;  // a side below one pixel is made one pixel
  return w * h > kMostPixels && w <= 2147483647.0 && h <= 2147483647.0;
}

void release(BitmapHandle* b, BitmapHandle* m, BitmapHandle* a, int w, int h) {
  if (b && w > 0 && h > 0 && static_cast<int64_t>(w) * h <= (1 << 22)) {
    uint32_t* px = bitmap_read_argb(b, 0, 0, w, h, BMLOCK_READ_ONLY);
    mem_free(px);
  }
  bitmap_free(b);
  plane_free(m);
  plane_free(a);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Bytes in{data, size};
  const uint8_t flags = in.take<uint8_t>();
  const int w = 1 + in.take<uint8_t>() % 12, h = 1 + in.take<uint8_t>() % 12;
  BitmapHandle* src = bitmap_new(w, h, 0, nullptr);
  BitmapHandle* mask = (flags & 1) ? mask_new(src, w, h, 1, nullptr, 0) : nullptr;
  BitmapHandle* alpha = (flags & 2) ? alpha_plane_new(w, h, 1, nullptr, 0) : nullptr;
  const int smooth = (flags >> 2) & 1;

  double m[4];
  for (double& v : m) v = in.take<double>();
  BitmapHandle *b = nullptr, *om = nullptr, *oa = nullptr;
  int ow = 0, oh = 0;
  double ew, eh;
  transform_box_extent(m, w, h, &ew, &eh, nullptr, nullptr);
  if (!slow(ew, eh) && bitmap_transform(src, mask, alpha, in.take<int8_t>(), in.take<int8_t>(), w, h, m, smooth, 0, &b, &om, &oa, &ow,
                       &oh) == ERR_NONE)
    release(b, om, oa, ow, oh);

  const int dw = in.take<uint16_t>() % 600, dh = in.take<uint16_t>() % 600;
  b = om = oa = nullptr;
  if (bitmap_resize(src, mask, alpha, in.take<int8_t>(), in.take<int8_t>(), nullptr, in.take<int8_t>(),
                    in.take<int8_t>(), dw, dh, smooth, 0, &b, &om, &oa) == ERR_NONE)
    release(b, om, oa, dw, dh);

  static const int kinds[4] = {DISTORT_PERSPECTIVE, DISTORT_ARC, DISTORT_POLAR, DISTORT_BARREL};
  const int kind = kinds[(flags >> 3) & 3];
  const int count = in.take<uint8_t>() % 17;
  double args[16];
  for (int i = 0; i < count; i++) args[i] = in.take<double>();
  b = om = oa = nullptr;
  DistortMapping box;
  if ((distort_setup(kind, count, args, w, h, &box) || !slow(box.out_w, box.out_h)) &&
      bitmap_distort(src, mask, alpha, w, h, kind, count, args, smooth, &b, &om, &oa, &ow, &oh) == ERR_NONE)
    release(b, om, oa, ow, oh);
  bitmap_free(src);
  plane_free(mask);
  plane_free(alpha);
  return 0;
}
