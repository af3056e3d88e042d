// The GIF form of a picture save: the pixels reduced to a palette of at
// most colours entries (dithered when asked), the transparent colour mapped
// to a transparent index, written as one frame.
#pragma once

#include <cstdint>

#include "base/error_codes.h"

ErrorCode image_save_gif(const char* name, const uint32_t* pixels, int width, int height, int32_t transparent,
                         int colours, int dither);
