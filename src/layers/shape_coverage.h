// Coverage images of the shape rasteriser: 8-bit one-channel images, 0
// outside a shape, 255 inside and partial values on anti-aliased edges,
// that OpenCV's polygon and line drawing writes into. The bytes are our
// own (zeroed, rows rounded up to 4 bytes) and are also an alpha plane
// handle, so that the alpha kernels blend a coverage without a copy.
//
// This is the one file that talks to OpenCV. OpenCV reports refusals as
// C++ exceptions; none leaves these functions: a refused call leaves the
// image as it was (a refused polygon draws nothing) and prints the
// library's text on the debug output, and its out-of-memory becomes
// ERR_MEM.
#pragma once

#include <cstdint>

#include "base/error_codes.h"
#include "layers/shape_record.h"
#include "pixel/bitmap/bitmap_handle.h"

struct CoverageImage {
  uint8_t* data;  // step x height bytes
  int32_t width, height;
  int32_t step;           // bytes per row: width rounded up to 4
  BitmapHandle* plane;    // alpha plane over data
};

// A zeroed width x height image. ERR_MEM when its bytes or its plane
// cannot be had or would pass 2^31 - 1 bytes (nothing is kept then);
// ERR_WRONGUSAGE for a size below 1.
ErrorCode cv_image_create(int width, int height, CoverageImage* out);
// Frees bytes and plane; an image never made (all zero) is fine.
void cv_image_release(CoverageImage* image);

// What a drawing call answers: ERR_NONE drawn; ERR_MEM out of memory;
// ERR_WRONGUSAGE refused (a point list without points; OpenCV refuses a
// thickness outside 1..32767), the image unchanged.
//
// One contour of count points, colour 255, no fractional bits: filled
// (thickness 0; scan-filled, anti-aliased edges with antialias) or as a
// closed outline of that thickness, anti-aliased or 8-connected.
ErrorCode cv_draw_points(CoverageImage* image, const PixelPoint* points, int count, int antialias, int thickness);
// A line of the thickness from (x1, y1) to (x2, y2), the same line types.
ErrorCode cv_draw_line(CoverageImage* image, int x1, int y1, int x2, int y2, int antialias, int thickness);

// Only an out-of-memory answer stops a render: a refused coverage stays
// undrawn and the render goes on.
inline ErrorCode coverage_stop(ErrorCode code) { return code == ERR_MEM ? code : ERR_NONE; }

// Owns one image for a scope.
class ScopedCoverage {
 public:
  ScopedCoverage() : image_{} {}
  ~ScopedCoverage() { cv_image_release(&image_); }
  ScopedCoverage(const ScopedCoverage&) = delete;
  ScopedCoverage& operator=(const ScopedCoverage&) = delete;
  ErrorCode create(int width, int height)
  {
    cv_image_release(&image_);
    return cv_image_create(width, height, &image_);
  }
  CoverageImage* get() { return &image_; }
  const CoverageImage* operator->() const { return &image_; }
  CoverageImage* operator->() { return &image_; }

 private:
  CoverageImage image_;
};
