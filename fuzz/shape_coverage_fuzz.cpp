// The coverage wrappers and the polygon pen on whatever a shape, a line or
// a plug-in could hand them: point lists of any coordinates, thicknesses
// of any sign and size, anti-aliasing, coverage sizes up to 512, clips and
// colour sources, into a 64 x 64 colour bitmap with a mask or alpha plane.
// Every call ends in a code (OpenCV's refusals caught), a refused call
// leaves its image clear, and nothing is written outside the targets (the
// sanitizers watch).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "layers/raster_polygon.h"
#include "layers/shape_coverage.h"
#include "pixel/bitmap/bitmap_blit.h"
#include "pixel/bitmap/bitmap_handle.h"
#include "fuzz_bytes.h"

namespace {

struct Input : fuzz::Bytes {
  // Mostly coordinates near the targets, sometimes any 32 bits.
  int32_t coordinate() {
    const uint8_t pick = take<uint8_t>();
    return pick < 220 ? int32_t(pick) - 80 : take<int32_t>();
  }
  int32_t thickness() {
    const uint8_t pick = take<uint8_t>();
    return pick < 200 ? pick % 40 : take<int32_t>();
  }
  int32_t size() { return int32_t(take<uint16_t>() % 513); }
};

void check(bool ok) {
  if (!ok) std::abort();
}

bool answer(ErrorCode code) { return code == ERR_NONE || code == ERR_MEM || code == ERR_WRONGUSAGE; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in{{data, size}};
  const uint8_t flags = in.take<uint8_t>();
  std::vector<PixelPoint> points(in.take<uint8_t>() % 48);
  for (PixelPoint& p : points) p = PixelPoint{in.coordinate(), in.coordinate()};
  const int antialias = flags & 1, filled = (flags >> 1) & 1;

  // The wrappers on their own.
  CoverageImage image;
  const ErrorCode made = cv_image_create(in.size(), in.size(), &image);
  check(answer(made));
  if (!made) {
    const int thickness = in.thickness();
    const ErrorCode drawn = cv_draw_points(&image, points.data(), int(points.size()), antialias, thickness);
    check(answer(drawn));
    if (drawn == ERR_WRONGUSAGE)
      for (int64_t i = 0; i < int64_t{image.step} * image.height; i++) check(image.data[i] == 0);
    check(answer(cv_draw_line(&image, in.coordinate(), in.coordinate(), in.coordinate(), in.coordinate(), antialias,
                              in.thickness())));
  }
  cv_image_release(&image);

  // The pen into a 64 x 64 brush.
  BitmapHandle* bitmap = bitmap_new(64, 64, 0, nullptr);
  BitmapHandle* mask = (flags & 4) ? mask_new(bitmap, 64, 64, 1, nullptr, 0) : nullptr;
  BitmapHandle* alpha = (flags & 8) ? alpha_plane_new(64, 64, 1, nullptr, 0) : nullptr;
  BitmapHandle* fill = (flags & 16) ? bitmap_new(in.take<uint8_t>() % 80, in.take<uint8_t>() % 80, 0, nullptr) : nullptr;
  BitmapHandle* clip_mask = (flags & 32) ? mask_new(nullptr, in.take<uint8_t>() % 80, in.take<uint8_t>() % 80, 0,
                                                    nullptr, 0)
                                         : nullptr;
  const RasterClip clip{in.coordinate(), in.coordinate(), in.coordinate(), in.coordinate(), clip_mask};
  const RasterLine line{in.coordinate(), in.coordinate(), in.coordinate(), in.coordinate()};
  RasterPolygon job;
  job.x = in.coordinate(), job.y = in.coordinate();
  job.width = in.size(), job.height = in.size();
  job.bitmap = bitmap, job.mask = mask, job.alpha = alpha;
  job.mask_mode = in.take<uint8_t>() % 7;
  job.points = points.data(), job.count = int32_t(points.size());
  job.colour = in.take<uint32_t>();
  job.transparency = in.take<uint8_t>();
  job.filled = filled;
  job.clip = (flags & 64) ? &clip : nullptr;
  job.fill = fill;
  job.line = (flags & 128) ? &line : nullptr;
  job.line_thickness = in.thickness();
  job.antialias = antialias;
  job.outline_thickness = in.thickness();
  check(answer(raster_polygon(job)));
  plane_free(clip_mask);
  bitmap_free(fill);
  plane_free(alpha);
  plane_free(mask);
  bitmap_free(bitmap);
  return 0;
}
