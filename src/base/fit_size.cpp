#include "base/fit_size.h"

#include <cmath>

void fit_size_keep_aspect(int box_w, int box_h, int picture_w, int picture_h, int* out_w,
                          int* out_h)
{
  if (picture_w < 1 || picture_h < 1 || box_w < 1 || box_h < 1) {
    *out_w = *out_h = 0;
    return;
  }
  // The truncated height is compared before it becomes an int, so the size
  // taken never exceeds the box and converts safely.
  const double height = std::trunc(double(picture_h) / picture_w * box_w);
  if (height <= box_h) {
    *out_w = box_w;
    *out_h = static_cast<int>(height);
  } else {
    *out_w = static_cast<int>(double(picture_w) / picture_h * box_h);
    *out_h = box_h;
  }
}

Letterbox letterbox_fit(int box_w, int box_h, int picture_w, int picture_h)
{
  Letterbox l{};
  fit_size_keep_aspect(box_w, box_h, picture_w, picture_h, &l.width, &l.height);
  if (l.width == 0) return l;
  l.left = (box_w - l.width) / 2;
  l.right = box_w - l.left - l.width;
  l.top = (box_h - l.height) / 2;
  l.bottom = box_h - l.top - l.height;
  return l;
}
