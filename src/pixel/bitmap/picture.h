// Loaded pictures: the reference-counted PictureHandle that brushes and
// background pictures keep, its opening through the loaders a LoaderList
// admits (image plug-ins first, through the hook the plug-in host installs,
// then the built-in readers), and the re-rendering of scalable pictures.
//
// A built-in picture holds the decoded image and its ARGB pixels at the
// loaded size. A callback picture comes from code of this system (a vector
// brush's paths) or of a plug-in: it is re-rendered through its callbacks
// at every transform instead of being resampled.
#pragma once

#include <cstdint>

#include "base/error_codes.h"
#include "pixel/bitmap/bitmap_handle.h"

// The callbacks of a callback picture. transform: re-render the image at the
// transform {m11, m12, m21, m22, x, y} and the size (non-zero on success);
// pixels: the ARGB pixels after it, with their size, row length and whether
// they carry alpha; free: release the image; render, when given, does the
// whole re-rendering into new handles and the free callback is not called.
using PictureTransformFn = int (*)(void* image, const double transform[6], int width, int height);
using PicturePixelsFn = uint32_t* (*)(void* image, int* width, int* height, int* modulo, int* has_alpha);
using PictureFreeFn = void (*)(void* image);
using PictureRenderFn = ErrorCode (*)(void* image, const double matrix[4], double x, double y, int width, int height,
                                      BitmapHandle** bitmap, BitmapHandle** mask, BitmapHandle** alpha);

struct PictureHandle {
  const void* loader;   // the image plug-in that opened it; NULL for the readers and callbacks
  void* image;          // the decoded image, the plug-in's image or the creator's
  uint32_t* pixels;     // ARGB at the loaded size
  uint32_t* converted;  // a scaled copy owned by the handle, or NULL
  int32_t refcount;
  int32_t ownspixels;  // pixels are freed with the handle
  int32_t custom;      // a callback picture
  int32_t foreign;     // the callbacks are of the foreign code kind (never called)
  PicturePixelsFn pixelscallback;
  PictureFreeFn freecallback;
  PictureTransformFn transformcallback;
  PictureRenderFn rendercallback;
  int32_t width, height;  // the stored size (a scalable picture: the size it is shown at)
};

// What the caller asks of picture_open.
struct PictureOpenRequest {
  const char* loaders = nullptr;   // LoaderList ("loader" option)
  const char* adapters = nullptr;  // the file adapters' LoaderList ("adapter" option)
  const uint32_t* palette = nullptr;  // a caller palette ended by 0xFFFFFFFF, or NULL
  int32_t reader_arg1 = -1;  // passed to the readers unchanged (the pen colour)
  int32_t reader_arg2 = 0;   // likewise (the transparency mode)
  int alpha_mode = 0;        // 0 no alpha plane, 1 one is required, 2 one when present
  int transparency = 0;      // the caller asks for the transparent pen
  int width = 0, height = 0;  // wanted size: 0 the loaded one, negative a percentage
  int smooth = 0;
};

// What it hands out; the caller owns picture (one reference), alpha and palette.
struct PictureOpenResult {
  PictureHandle* picture = nullptr;
  BitmapHandle* alpha = nullptr;  // when alpha was asked for and found
  uint32_t* palette = nullptr;    // 256 colours of an indexed picture, or NULL
  int32_t transparent = -1;       // the transparent pen's colour, -1 for none
  int width = 0, height = 0, modulo = 0;
  int has_alpha = 0, scalable = 0;
  const void* loader = nullptr;  // NULL: the built-in readers
  int sized = 0;       // the loader delivered the requested size: no scaling follows
  int load_alpha = 0;  // the loader hands its alpha plane out even unasked
};

// Opens file. 0, or ERR_MEM, ERR_BITMAP (a picture past the size ceiling),
// ERR_NOALPHA, ERR_NOTRANSPARENCY (file name in ErrorArgs) and the readers'
// errors (ERR_READFILE, ERR_LOADPICTURE2); nothing is left after a failure.
ErrorCode picture_open(const char* file, const PictureOpenRequest& request, PictureOpenResult* out);

// A handle owning an uninitialised width x height ARGB buffer; NULL on failure.
PictureHandle* picture_new_raw(int width, int height);
PictureHandle* picture_new_from_callbacks(void* image, PicturePixelsFn pixels, PictureFreeFn free_image,
                                          PictureTransformFn transform, PictureRenderFn render, int foreign);
void picture_ref(PictureHandle* picture);
// At zero the image, the owned pixels and the converted copy go; NULL allowed.
void picture_unref(PictureHandle* picture);
// The converted copy when there is one, else the pixels.
uint32_t* picture_pixels(const PictureHandle* picture);
void picture_get_size(const PictureHandle* picture, int* width, int* height);
void picture_set_size(PictureHandle* picture, int width, int height);
int picture_owns_pixels(const PictureHandle* picture);

// Re-renders a scalable picture at the matrix {m11, m12, m21, m22}, moved by
// (x, y), into new width x height handles (an alpha plane when the
// rendering has alpha).
// ERR_TFIMAGE when the picture cannot be transformed (a plain decoded one,
// or a loader that refuses).
ErrorCode picture_render_transformed(PictureHandle* picture, const double matrix[4], double x, double y, int width,
                                     int height, BitmapHandle** out_bitmap, BitmapHandle** out_mask,
                                     BitmapHandle** out_alpha);

// The image plug-ins, tried before the built-in readers. The plug-in host
// installs its walk of the image loader list: it returns 1 with *out filled
// when a plug-in opened the file (the error, if any, in *code), 0 when none did.
using PicturePluginOpen = int (*)(const char* file, const PictureOpenRequest& request, PictureOpenResult* out,
                                  ErrorCode* code);
void picture_set_plugin_open(PicturePluginOpen open);

// What identifying a picture file tells.
struct PictureIdentity {
  int scalable = 0;
  int width = 0, height = 0;
  int has_alpha = 0;
  int has_transparent_pen = 0;
};
// 1 when an image plug-in the list admits, or else a built-in reader, knows
// the file as a picture (ERR_MEM gives -1).
int picture_identify(const char* file, const char* loaders, const char* adapters, PictureIdentity* out);
// The image plug-ins' part of it, installed by the plug-in host: 1 with *out
// filled when one of them knows the file.
using PicturePluginIdentify = int (*)(const char* file, const char* loaders, const char* adapters,
                                      PictureIdentity* out);
void picture_set_plugin_identify(PicturePluginIdentify identify);
