// Image file dispatch: measuring, recognising and decoding picture files
// through the built-in readers, with the native loader as the fallback.
#include "pixel/formats/image_load.h"

#include "core/error/error.h"
#include "core/files/file_handle.h"
#include "core/files/loader_list.h"
#include "base/mem.h"
#include "pixel/formats/bmp_read.h"
#include "pixel/formats/gif_read.h"
#include "pixel/formats/ilbm_codec.h"
#include "pixel/formats/image_memory.h"
#include "pixel/formats/jpeg_codec.h"
#include "pixel/formats/png_codec.h"

namespace {

// The flags every picture reader opens its file with.
constexpr uint32_t kReadFlags = VFS_READ | VFS_ADAPTERS | VFS_EMULATE_SEEK;

// Collects what a reader delivers. It has no destructor: image_load_file must free pixels and
// palette itself or pass them on.
struct Decoded {
  uint32_t* pixels = nullptr;
  int width = 0, height = 0, alpha = 0;
  int32_t transparent = IMAGE_NO_KEY;
  uint32_t* palette = nullptr;
};

// Runs the reader of kind on the open file. The GIF reader takes the file
// over and closes it (*file becomes NULL).
ErrorCode run_reader(uint32_t kind, FileHandle** file, bool measure, const uint32_t* palette, int32_t pen,
                     int mode, bool want_palette, Decoded* d) {
  // A null pixel pointer goes with measuring, so the readers have nowhere to deliver pixels.
  uint32_t** pixels = measure ? nullptr : &d->pixels;
  switch (kind) {
    case IMAGE_KIND_ILBM:
      return image_read_ilbm(*file, measure, palette, pen, mode == IMAGE_TRANSPARENCY_KEY,
                             mode == IMAGE_TRANSPARENCY_ALPHA, &d->transparent, &d->width, &d->height, pixels,
                             want_palette ? &d->palette : nullptr);
    case IMAGE_KIND_JPEG:
      return image_read_jpeg(*file, 0, measure, &d->width, &d->height, pixels);
    case IMAGE_KIND_PNG: {
      // Preset to a failure; the result that counts comes back through this variable, not through
      // the call's return value.
      ErrorCode rc = ERR_LOADPICTURE2;
      image_read_png(*file, measure, &d->width, &d->height, pixels, &d->alpha, &rc);
      return rc;
    }
    case IMAGE_KIND_BMP:
      return image_read_bmp(*file, measure, &d->width, &d->height, pixels);
    case IMAGE_KIND_GIF: {
      FileHandle* f = *file;
      *file = nullptr;
      if (measure) return gif_measure(f, &d->width, &d->height) ? 0 : ERR_LOADPICTURE2;
      // Only frame 0 is decoded, whatever the number of frames in the file.
      GifReader* r = gif_reader_open(f, &d->width, &d->height, nullptr, 0, 1, mode == IMAGE_TRANSPARENCY_ALPHA);
      if (!r) return ERR_LOADPICTURE2;
      int transparency = 0;
      // The frame block outlives the reader closed on the next line; it belongs to d from here and
      // is freed with mem_free.
      d->pixels = gif_reader_frame(r, 0, &transparency);
      gif_reader_close(r);
      if (!d->pixels) return ERR_LOADPICTURE2;
      if (transparency) d->transparent = IMAGE_KEY_IN_ALPHA;
      return 0;
    }
    default:
      return ERR_LOADPICTURE2;
  }
}

// Common exit for failures: closes the file if there still is one and frees the record. Decoded
// buffers are not its business, so they must be freed before. Only the two codes that report a
// file name set the error argument.
ErrorCode fail(FileHandle* file, DecodedImage* image, const char* name, ErrorCode code) {
  if (file) vfs_close(file);
  mem_free(image);
  if (code == ERR_READFILE || code == ERR_LOADPICTURE2) set_error_arg_string(name);
  return code;
}

}  // namespace

// Works in stages: a size probe when measuring, then type sniffing and the matching built-in
// reader, then the native loader if the list admits it. The file handle is shared by all stages
// and rewound between them, and it may turn null on the way.
ErrorCode image_load_file(const char* name, const char* loader_list, const char* open_context,
                          const uint32_t* palette, int32_t pen_colour, int transparency_mode,
                          DecodedImage** result, uint32_t** palette_out, int32_t* transparent_out,
                          int* width_out, int* height_out, int* alpha_out, int* native_out) {
  if (palette_out) *palette_out = nullptr;
  // Allocated cleared, so the native handle is null unless the native loader sets it.
  auto* image = static_cast<DecodedImage*>(mem_alloc(sizeof(DecodedImage), 1));
  if (!image) return ERR_MEM;
  const bool measure = result == nullptr;
  const bool inbuilt = loaderlist_match(loader_list, "inbuilt", 0);
  const bool native = loaderlist_match(loader_list, "native", 0);
  FileHandle* file = nullptr;

  if (measure && inbuilt) {
    file = vfs_open(name, kReadFlags, open_context);
    if (!file) return fail(nullptr, image, name, ERR_READFILE);
    ImageProbe probe{};
    // When the probe knows the file, measuring ends here without running a reader. Otherwise the
    // open file is kept for the sniffing below.
    if (image_probe_size(file, &probe)) {
      vfs_close(file);
      mem_free(image);
      if (width_out) *width_out = probe.width;
      if (height_out) *height_out = probe.height;
      if (alpha_out) *alpha_out = probe.alpha;
      if (transparent_out) *transparent_out = probe.transparent ? 1 : IMAGE_NO_KEY;
      return 0;
    }
  }

  uint32_t kind = IMAGE_KIND_UNKNOWN;
  if (inbuilt) {
    if (!file && !(file = vfs_open(name, kReadFlags, open_context))) return fail(nullptr, image, name, ERR_READFILE);
    kind = image_sniff_type(file);
    if (kind && native_out) *native_out = 0;
    // A declared size past the ceiling is refused before any reader allocates.
    ImageProbe probe{};
    // A 65535 x 65535 header is refused: at that width only 8192 rows fit. This ends the load with
    // ERR_BITMAP, without trying the native loader. If the probe itself fails, the reader still
    // gets its chance.
    if (kind && !measure && image_probe_size(file, &probe) && !image_argb_fits(probe.width, probe.height)) {
      vfs_close(file);
      mem_free(image);
      return ERR_BITMAP;
    }
    // Sniffing and probing moved the file, and the readers expect to start at its beginning.
    if (kind) vfs_seek(file, 0, VFS_SEEK_BEGINNING);
  }
  Decoded d;
  ErrorCode rc = kind ? run_reader(kind, &file, measure, palette, pen_colour, transparency_mode,
                                   palette_out != nullptr, &d)
                      : ERR_LOADPICTURE2;
  if (rc) {
    // Whatever the failed reader left behind is freed and reset, so that the native loader starts
    // from the defaults and nothing is freed twice.
    mem_free(d.pixels);
    mem_free(d.palette);
    d = Decoded{};
    // Whatever the reader's own code was, the load failed.
    if (!native) return fail(file, image, name, ERR_LOADPICTURE2);
    // The file is null here if the GIF reader took it over or the built-in readers were not
    // admitted; then it has to be opened again.
    if (file)
      vfs_seek(file, 0, VFS_SEEK_BEGINNING);
    else if (!(file = vfs_open(name, kReadFlags, open_context)))
      return fail(nullptr, image, name, ERR_READFILE);
    rc = image_native_load(file, name, open_context, measure, palette, pen_colour,
                           transparency_mode == IMAGE_TRANSPARENCY_KEY, &image->native,
                           palette_out ? &d.palette : nullptr, &d.transparent, &d.width, &d.height, &d.alpha);
    if (rc) return fail(file, image, name, rc);
    kind = IMAGE_KIND_NATIVE;
    if (native_out) *native_out = 1;
  }
  if (file) vfs_close(file);
  // The kind must be set before image_free can run, as it decides whether the pixels or the native
  // handle are freed.
  image->kind = kind;
  image->pixels = d.pixels;
  image->width = d.width;
  image->height = d.height;
  // A measuring call has nobody to take the record, so it is freed; the sizes below come from d
  // and stay valid.
  if (measure)
    image_free(image);
  else
    *result = image;
  if (width_out) *width_out = d.width;
  if (height_out) *height_out = d.height;
  if (alpha_out) *alpha_out = d.alpha;
  // The palette goes to the caller or is freed here; the record does not keep it.
  if (palette_out)
    *palette_out = d.palette;
  else
    mem_free(d.palette);
  if (transparent_out) *transparent_out = d.transparent;
  return 0;
}

// The pointer still belongs to the record and is gone after image_free.
uint32_t* image_pixels(const DecodedImage* image) {
  return image && image->kind != IMAGE_KIND_NATIVE ? image->pixels : nullptr;
}

void image_free(DecodedImage* image) {
  if (!image) return;
  if (image->kind == IMAGE_KIND_NATIVE)
    image_native_free(image->native);
  else
    mem_free(image->pixels);
  mem_free(image);
}

// With this port the fallback therefore ends in fail, which records the file name.
ErrorCode image_native_load(FileHandle*, const char*, const char*, int, const uint32_t*, int32_t, int, void**,
                            uint32_t**, int32_t*, int*, int*, int*) {
  return ERR_LOADPICTURE2;
}

void image_native_free(void*) {}
