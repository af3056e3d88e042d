/*
 * Makes 8-bit coverage images in memory of its own and lets OpenCV draw polygons and lines into
 * them through a header over the same bytes. Each drawing call runs inside guarded, which turns
 * exceptions into error codes, so an image must be created first and can be released after a
 * failed call.
 */
#include "layers/shape_coverage.h"

#include <new>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "base/mem.h"
#include "core/error/error.h"

namespace {

int line_type(int antialias) { return antialias ? cv::LINE_AA : cv::LINE_8; }

// Runs one drawing call with OpenCV's exceptions turned into answers.
template <typename Draw>
ErrorCode guarded(const char* what, Draw draw)
{
  // The order of the handlers matters: cv::Exception and std::bad_alloc both derive from
  // std::exception, which would catch them first if it stood above them.
  try {
    draw();
    return ERR_NONE;
  } catch (const cv::Exception& e) {
    console_printf("ERROR! %s() FAILED: %s\n", what, e.err.c_str());
    return ERR_WRONGUSAGE;
  } catch (const std::bad_alloc&) {
    return ERR_MEM;
  } catch (const std::exception& e) {
    console_printf("ERROR! %s() FAILED: %s\n", what, e.what());
    return ERR_WRONGUSAGE;
  }
}

// The image as OpenCV sees it: a header over our bytes, no copy.
cv::Mat mat_of(CoverageImage* image) { return cv::Mat(image->height, image->width, CV_8UC1, image->data, image->step); }

}  // namespace

ErrorCode cv_image_create(int width, int height, CoverageImage* out)
{
  *out = CoverageImage{};
  // The image was cleared just before, so after any failure here it can still be given to
  // cv_image_release.
  if (width < 1 || height < 1) return ERR_WRONGUSAGE;
  // A width of 5 gives a step of 8, a width of 8 stays 8.
  const int64_t step = (int64_t{width} + 3) & ~int64_t{3};
  if (step * height > INT32_MAX) return ERR_MEM;
  auto* data = static_cast<uint8_t*>(mem_alloc(static_cast<size_t>(step * height), 1));
  if (!data) return ERR_MEM;
  BitmapHandle* plane = alpha_plane_new(width, height, 0, data, static_cast<int>(step));
  if (!plane) {
    // Without a plane nothing else owns the bytes yet.
    mem_free(data);
    return ERR_MEM;
  }
  *out = CoverageImage{data, width, height, static_cast<int32_t>(step), plane};
  return ERR_NONE;
}

void cv_image_release(CoverageImage* image)
{
  plane_free(image->plane);  // never frees the caller's bytes
  mem_free(image->data);
  *image = CoverageImage{};
}

ErrorCode cv_draw_points(CoverageImage* image, const PixelPoint* points, int count, int antialias, int thickness)
{
  // OpenCV would read before an empty contour's start.
  if (!image->data || !points || count < 1) return ERR_WRONGUSAGE;
  static_assert(sizeof(PixelPoint) == sizeof(cv::Point), "a pixel point is two ints, as OpenCV's");
  return guarded("CV_DRAW_POINTS", [&] {
    cv::Mat img = mat_of(image);
    // The points are read in place as a column of int pairs. The cast is there only because a Mat
    // header takes a non-const pointer.
    const cv::Mat contour(count, 1, CV_32SC2, const_cast<PixelPoint*>(points));
    if (thickness == 0)
      cv::fillPoly(img, contour, cv::Scalar(255), line_type(antialias), 0);
    else
      cv::polylines(img, contour, true, cv::Scalar(255), thickness, line_type(antialias), 0);
  });
}

ErrorCode cv_draw_line(CoverageImage* image, int x1, int y1, int x2, int y2, int antialias, int thickness)
{
  if (!image->data) return ERR_WRONGUSAGE;
  return guarded("CV_DRAW_LINE", [&] {
    cv::Mat img = mat_of(image);
    cv::line(img, cv::Point(x1, y1), cv::Point(x2, y2), cv::Scalar(255), thickness, line_type(antialias), 0);
  });
}
