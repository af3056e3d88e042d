// A loaded picture at another size than it was loaded: a raster picture is
// scaled into the handle's converted copy, a scalable one re-rendered.
#pragma once

#include "base/error_codes.h"

struct PictureHandle;

// Scales the width x height pixels (modulo per row) to new_width x
// new_height into the handle's converted copy (replacing an old one).
ErrorCode picture_scale_converted(PictureHandle* picture, int width, int height, int modulo, int new_width,
                                  int new_height, int smooth);
// Re-renders a scalable picture at new_width x new_height through its
// transform and pixels callbacks into the converted copy; ERR_TFIMAGE when
// it cannot be.
ErrorCode picture_rerender_pixels(PictureHandle* picture, int new_width, int new_height);
