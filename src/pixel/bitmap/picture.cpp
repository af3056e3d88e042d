/*
 * Opens, identifies, counts references to and re-renders pictures. picture_open takes a picture
 * from the plug-in hook or else from the built-in reader, brings it to the wanted size, and then
 * splits off alpha and checks transparency, both at that final size. Its failures after a handle
 * exists go through fail(), which empties the result. Scaled or re-rendered pixels live in the
 * handle's converted copy, which picture_pixels prefers over the loaded ones. Callback pictures
 * are drawn anew by picture_render_transformed.
 */
#include "pixel/bitmap/picture.h"

#include <cstring>

#include "core/error/error.h"
#include "base/mem.h"
#include "pixel/bitmap/bitmap_pixels.h"
#include "pixel/formats/image_load.h"
#include "pixel/formats/image_memory.h"
#include "pixel/bitmap/picture_scale.h"

namespace {

// Both hooks may stay null; they are tested before each call, and then the built-in reader does
// the work alone.
PicturePluginOpen g_plugin_open = nullptr;
PicturePluginIdentify g_plugin_identify = nullptr;

PictureHandle* handle_new()
{
  // Only the count is set here. The creators fill in just the fields they need, and picture_unref
  // reads the others as zero or null, so the memory has to come zeroed.
  auto* p = static_cast<PictureHandle*>(mem_alloc(sizeof(PictureHandle), 1));
  if (p) p->refcount = 1;
  return p;
}

// The size a request asks for: 0 keeps the loaded one, a negative number is
// a percentage of it; at least one pixel.
int wanted_size(int request, int loaded)
{
  if (request == 0) return loaded;
  // A request of -50 on 301 gives 15050 / 100 = 150, and -1 on 20 gives 0, raised to 1. The 64-bit
  // arithmetic also keeps the negation of INT32_MIN in range.
  int64_t n = request > 0 ? request : int64_t{loaded} * -int64_t{request} / 100;
  return n < 1 ? 1 : n > INT32_MAX ? INT32_MAX : static_cast<int>(n);
}

// Releases whatever a half-finished open has put in *out, so handles must be stored there as soon
// as they exist. Returns the code it was given, for use in a return statement.
ErrorCode fail(PictureOpenResult* out, const char* file, ErrorCode code)
{
  picture_unref(out->picture);
  plane_free(out->alpha);
  mem_free(out->palette);
  *out = PictureOpenResult{};
  if (code == ERR_NOALPHA || code == ERR_NOTRANSPARENCY) set_error_arg_string(file);
  return code;
}

}  // namespace

void picture_set_plugin_open(PicturePluginOpen open) { g_plugin_open = open; }
void picture_set_plugin_identify(PicturePluginIdentify identify) { g_plugin_identify = identify; }

int picture_identify(const char* file, const char* loaders, const char* adapters, PictureIdentity* out)
{
  *out = PictureIdentity{};
  if (g_plugin_identify && g_plugin_identify(file, loaders, adapters, out)) return 1;
  // Starts as "no key", so any other value after the load means that the reader found a
  // transparent pen. The null arguments ask for no image and no palette.
  int32_t pen = IMAGE_NO_KEY;
  ErrorCode code = image_load_file(file, loaders, adapters, nullptr, -1, IMAGE_TRANSPARENCY_NONE, nullptr, nullptr,
                                   &pen, &out->width, &out->height, &out->has_alpha, nullptr);
  // Running out of memory says nothing about the file, so it is kept apart from 0, the answer for
  // a file that is not a known picture.
  if (code == ERR_MEM) return -1;
  if (code) {
    *out = PictureIdentity{};
    return 0;
  }
  out->has_alpha = out->has_alpha ? 1 : 0;
  out->has_transparent_pen = pen != IMAGE_NO_KEY;
  return 1;
}

ErrorCode picture_open(const char* file, const PictureOpenRequest& request, PictureOpenResult* out)
{
  *out = PictureOpenResult{};
  int alpha_mode = request.alpha_mode;
  int transparency = request.transparency;
  ErrorCode code = ERR_NONE;
  // Once the hook takes the file its error is final; the built-in reader is not tried after it.
  if (g_plugin_open && g_plugin_open(file, request, out, &code)) {
    if (code) return fail(out, file, code);
    // Mode 1 makes alpha mandatory, so a loader that sets load_alpha without has_alpha ends in
    // ERR_NOALPHA.
    if (out->load_alpha) alpha_mode = 1;
  } else {
    PictureHandle* p = handle_new();
    if (!p) return ERR_MEM;
    // Stored before the load so that fail() can release the handle if the reader gives an error.
    out->picture = p;
    DecodedImage* image = nullptr;
    int32_t pen = -1;
    code = image_load_file(file, request.loaders, request.adapters, request.palette, request.reader_arg1,
                           transparency ? IMAGE_TRANSPARENCY_ALPHA : request.reader_arg2, &image, &out->palette,
                           &pen, &out->width, &out->height, &out->has_alpha, nullptr);
    if (code) return fail(out, file, code);
    p->image = image;
    // These pixels come from the image and ownspixels is not set, so picture_unref releases them
    // through image_free.
    p->pixels = image_pixels(image);
    p->width = out->width;
    p->height = out->height;
    out->modulo = out->width;
    if (pen == IMAGE_KEY_IN_ALPHA) {
      // The transparent pen became alpha: it is handed out as an alpha plane.
      pen = -1;
      out->has_alpha = 1;
      alpha_mode = 1;
      transparency = 0;
    }
    out->transparent = pen;
  }

  PictureHandle* p = out->picture;
  // Each axis is worked out alone, with no aspect ratio kept: width 0 and height -50 on a 400x300
  // picture give 400x150.
  const int width = out->sized ? out->width : wanted_size(request.width, out->width);
  const int height = out->sized ? out->height : wanted_size(request.height, out->height);
  if (width != out->width || height != out->height) {
    if (out->scalable) {
      code = picture_rerender_pixels(p, width, height);
    } else {
      if (!image_argb_fits(width, height)) return fail(out, file, ERR_BITMAP);
      code = picture_scale_converted(p, out->width, out->height, out->modulo, width, height, request.smooth);
    }
    if (code) return fail(out, file, code);
    // Only the result takes the new size; the handle keeps its loaded width and height. The
    // converted copy has no row padding, hence modulo equals width.
    out->width = width;
    out->height = height;
    out->modulo = width;
  }

  // Runs after scaling so that the plane matches the final pixels. Mode 2 accepts a picture
  // without alpha, mode 1 does not.
  if (alpha_mode) {
    if (out->has_alpha) {
      out->alpha = alpha_from_argb(picture_pixels(p), out->width, out->height, out->modulo);
      if (!out->alpha) return fail(out, file, ERR_MEM);
    } else if (alpha_mode != 2) {
      return fail(out, file, ERR_NOALPHA);
    }
  }
  // An alpha plane already meets the wish for transparency; only a picture with neither plane nor
  // pen fails.
  if (!out->alpha && transparency && out->transparent == -1) return fail(out, file, ERR_NOTRANSPARENCY);
  return ERR_NONE;
}

PictureHandle* picture_new_raw(int width, int height)
{
  PictureHandle* p = handle_new();
  if (!p) return nullptr;
  p->pixels = image_argb_alloc(width, height);
  if (!p->pixels) {
    mem_free(p);
    return nullptr;
  }
  p->ownspixels = 1;
  p->width = width;
  p->height = height;
  return p;
}

// Records no size. picture_rerender_pixels refuses a size below 1, so picture_set_size has to come
// before it.
PictureHandle* picture_new_from_callbacks(void* image, PicturePixelsFn pixels, PictureFreeFn free_image,
                                          PictureTransformFn transform, PictureRenderFn render, int foreign)
{
  PictureHandle* p = handle_new();
  if (!p) return nullptr;
  p->image = image;
  p->custom = 1;
  p->foreign = foreign;
  p->pixelscallback = pixels;
  p->freecallback = free_image;
  p->transformcallback = transform;
  p->rendercallback = render;
  return p;
}

void picture_ref(PictureHandle* picture)
{
  if (picture) picture->refcount++;
}

void picture_unref(PictureHandle* picture)
{
  if (!picture || --picture->refcount > 0) return;
  // Who frees the image depends on its origin: image_free for a built-in one, the free callback
  // for a plug-in or callback picture. With a render callback or the foreign mark the image is
  // left alone.
  if (!picture->custom && !picture->loader) {
    image_free(static_cast<DecodedImage*>(picture->image));
  } else if (!picture->rendercallback && !picture->foreign && picture->freecallback) {
    picture->freecallback(picture->image);
  }
  if (picture->ownspixels) mem_free(picture->pixels);
  mem_free(picture->converted);
  mem_free(picture);
}

uint32_t* picture_pixels(const PictureHandle* picture)
{
  if (!picture) return nullptr;
  return picture->converted ? picture->converted : picture->pixels;
}

void picture_get_size(const PictureHandle* picture, int* width, int* height)
{
  if (width) *width = picture ? picture->width : 0;
  if (height) *height = picture ? picture->height : 0;
}

// Changes the recorded size only, not the pixels; later re-rendering takes its scale factors from
// it.
void picture_set_size(PictureHandle* picture, int width, int height)
{
  if (!picture) return;
  picture->width = width;
  picture->height = height;
}

int picture_owns_pixels(const PictureHandle* picture) { return picture && picture->ownspixels; }

ErrorCode picture_render_transformed(PictureHandle* picture, const double matrix[4], double x, double y, int width,
                                     int height, BitmapHandle** out_bitmap, BitmapHandle** out_mask,
                                     BitmapHandle** out_alpha)
{
  // Stands before the first callback call, so no callback of a foreign picture is run here.
  if (!picture || picture->foreign) return ERR_TFIMAGE;
  if (picture->rendercallback)
    return picture->rendercallback(picture->image, matrix, x, y, width, height, out_bitmap, out_mask, out_alpha);
  if (!picture->custom || !picture->transformcallback || !picture->pixelscallback) return ERR_TFIMAGE;
  const double transform[6] = {matrix[0], matrix[1], matrix[2], matrix[3], x, y};
  // Has to precede the pixels callback, which returns what this call rendered.
  if (!picture->transformcallback(picture->image, transform, width, height)) return ERR_TFIMAGE;
  int w = 0, h = 0, modulo = 0, has_alpha = 0;
  const uint32_t* pixels = picture->pixelscallback(picture->image, &w, &h, &modulo, &has_alpha);
  // The size must match exactly, but rows may be padded: for 64x32 a modulo of 80 passes, while a
  // height of 33 is refused.
  if (!pixels || w != width || h != height || modulo < w) return ERR_TFIMAGE;
  BitmapHandle *bitmap = nullptr, *alpha = nullptr;
  ErrorCode code = bitmap_from_pixels(pixels, -1, w, h, modulo, 0, 1, nullptr, &bitmap, nullptr, nullptr);
  if (code) return code;
  // Made before any out-parameter is written, so a failure only has the bitmap to free.
  if (has_alpha && !(alpha = alpha_from_argb(pixels, w, h, modulo))) {
    bitmap_free(bitmap);
    return ERR_ALLOCALPHA;
  }
  *out_bitmap = bitmap;
  // Mask and alpha receivers are optional, the bitmap's is not. An alpha plane nobody receives is
  // freed.
  if (out_mask) *out_mask = nullptr;
  if (out_alpha)
    *out_alpha = alpha;
  else
    plane_free(alpha);
  return ERR_NONE;
}
