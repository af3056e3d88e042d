// Writing ARGB pixels as a picture file in a built-in format or a format a
// saver plug-in offers. A built-in format is written whole beside its
// target and only then takes the target's place: a failure leaves the old
// file as it was and no partial one. A saver plug-in writes the file itself.
#pragma once

#include <cstdint>

#include "base/error_codes.h"

struct VmState;

enum ImageFormat : int { IMGFMT_BMP = 0, IMGFMT_PNG = 1, IMGFMT_JPEG = 2, IMGFMT_GIF = 3, IMGFMT_ILBM = 4 };

struct ImageSaveOptions {
  int quality = 90;  // JPEG, clamped to 1..100
  int colours = 256;  // GIF: 1..256
  int dither = 0;
};

// Writes width x height words 0xAARRGGBB (rows top-down, contiguous).
// transparent: a colour made transparent (GIF), -1 for none; alpha: the
// alpha bytes count (PNG and savers). 0, ERR_UNKNOWNIMGOUT (no file is made),
// ERR_WRONGUSAGE (a GIF of colours outside 1..256, a BMP past 4 GiB), and
// the writers' errors.
ErrorCode image_save_argb(int format, const uint32_t* pixels, int width, int height, const char* file,
                          int32_t transparent, int alpha, const ImageSaveOptions& options);

struct BitmapHandle;
// Saves a bitmap with its mask or alpha plane: read back from the adapter
// when it is a video bitmap, else as ARGB where the pixels the mask or alpha
// plane hides take the colour key (-1: they keep their colour); the alpha
// bytes are written when an alpha plane is given (or the video bitmap has
// one).
ErrorCode bitmap_save_image(int format, const BitmapHandle* bitmap, int width, int height, const char* file,
                            const BitmapHandle* mask, int32_t colour_key, const BitmapHandle* alpha,
                            const ImageSaveOptions& options, int video);

// The options argument of the saving commands, when it is the last one: a
// table gives "quality", "colors" and "dither", a number the quality.
void arg_image_save_options(VmState* s, int index, ImageSaveOptions* options);

// Saver plug-ins, asked for every format that is not built in. The plug-in
// host installs the search: 1 when a saver took the format (its result in
// *code), 0 when none offers it.
using ImageSaverHook = int (*)(int format, const uint32_t* pixels, int width, int height, const char* file,
                               int32_t transparent, int alpha, const ImageSaveOptions& options, ErrorCode* code);
void image_set_saver_hook(ImageSaverHook hook);
