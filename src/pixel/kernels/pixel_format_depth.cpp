/*
 * Looks the code up in a table after a range check; 555 layouts count 15 bits although they occupy
 * two bytes.
 */
#include "pixel/kernels/pixel_format_depth.h"

int pixel_format_depth(int format)
{
  static constexpr int depths[14] = {15, 15, 15, 15, 16, 16, 16, 16, 24, 24, 32, 32, 32, 32};
  return format >= 0 && format < 14 ? depths[format] : 0;
}
