/*
 * Turns a bitmap or an ARGB array into a picture file. bitmap_save_image reads the pixels into a
 * block it owns and hands them to image_save_argb, which sends a format outside the built-in range
 * to the installed hook and a built-in one through save_beside to write_format, where the writer
 * is chosen. The hook is a single pointer shared by all saves, so it must be installed before a
 * saver can be reached.
 */
#include "pixel/formats/image_save.h"


#include "core/args/command_args.h"
#include "core/error/error.h"
#include "core/files/file_handle.h"
#include "core/files/linked_names.h"
#include "core/files/save_beside.h"
#include "base/mem.h"
#include "core/vm/vm.h"
#include "pixel/bitmap/bitmap_argb_masked.h"
#include "pixel/bitmap/bitmap_geometry.h"
#include "pixel/bitmap/bitmap_handle.h"
#include "pixel/formats/bmp_write.h"
#include "pixel/formats/ilbm_codec.h"
#include "pixel/formats/image_quantize_save.h"
#include "pixel/formats/jpeg_codec.h"
#include "pixel/formats/png_codec.h"

namespace {

ImageSaverHook g_saver = nullptr;

// Compresses the whole picture in memory before opening the file, so an encoding error leaves
// nothing written under name.
ErrorCode write_jpeg(const char* name, const uint32_t* pixels, int width, int height, int quality)
{
  JpegEncodeJob job{};
  job.pixels = pixels;
  job.bytes_per_row = width * 4;
  job.width = width;
  job.height = height;
  job.quality = quality;
  image_encode_jpeg(&job);
  // The encoder leaves result null on an error, so nothing needs freeing here.
  if (job.error) return static_cast<ErrorCode>(job.error);
  ErrorCode code = ERR_NONE;
  FileHandle* file = vfs_open(name, VFS_WRITE | VFS_ADAPTERS, nullptr);
  if (!file) {
    set_error_arg_string(name);
    code = ERR_WRITEFILE;
  } else {
    if (vfs_write(file, job.buffer, job.size) != job.size) code = ERR_WRITE;
    // The file is closed after a short write too; a close failure counts only when no earlier
    // error is held.
    if (!vfs_close(file) && !code) code = ERR_CLOSEFILE;
  }
  // job.buffer is the same block as the result's buffer, so this must follow the write.
  image_encoded_free(job.result);
  return code;
}

ErrorCode write_format(int format, const uint32_t* pixels, int width, int height, const char* name,
                       int32_t transparent, int alpha, const ImageSaveOptions& o)
{
  switch (format) {
    case IMGFMT_BMP: return image_write_bmp(name, pixels, width, height);
    case IMGFMT_PNG: return image_save_png(name, pixels, width, height, alpha);
    case IMGFMT_JPEG: return write_jpeg(name, pixels, width, height, o.quality);
    case IMGFMT_GIF: return image_save_gif(name, pixels, width, height, transparent, o.colours, o.dither);
    case IMGFMT_ILBM: return image_write_ilbm(name, pixels, width, height);
    default: return ERR_UNKNOWNIMGOUT;
  }
}


}  // namespace

void image_set_saver_hook(ImageSaverHook hook) { g_saver = hook; }

ErrorCode image_save_argb(int format, const uint32_t* pixels, int width, int height, const char* file,
                          int32_t transparent, int alpha, const ImageSaveOptions& options)
{
  ImageSaveOptions o = options;
  // The clamp works on the local copy and applies to the hook's formats too: 0 becomes 1, 250
  // becomes 100.
  o.quality = o.quality < 1 ? 1 : o.quality > 100 ? 100 : o.quality;
  if (format < IMGFMT_BMP || format > IMGFMT_ILBM) {
    ErrorCode code = ERR_UNKNOWNIMGOUT;
    // The hook's code is used only when it returns nonzero; otherwise the format counts as
    // unknown.
    if (g_saver && g_saver(format, pixels, width, height, file, transparent, alpha, o, &code)) return code;
    return ERR_UNKNOWNIMGOUT;
  }
  if (format == IMGFMT_GIF && (o.colours < 1 || o.colours > 256)) return ERR_WRONGUSAGE;
  // The writer must use the name passed to the lambda, not file, which still holds the old
  // picture.
  return save_beside(file, [&](const char* name) {
    return write_format(format, pixels, width, height, name, transparent, alpha, o);
  });
}

ErrorCode bitmap_save_image(int format, const BitmapHandle* bitmap, int width, int height, const char* file,
                            const BitmapHandle* mask, int32_t colour_key, const BitmapHandle* alpha,
                            const ImageSaveOptions& options, int video)
{
  uint32_t* pixels = nullptr;
  int has_alpha = alpha != nullptr;
  if (video) {
    ErrorCode code = video_bitmap_read_argb(bitmap, 0, 0, width, height, &has_alpha, &pixels);
    if (code) return code;
  } else {
    pixels = bitmap_read_argb_masked(bitmap, 0, 0, width, height, mask, alpha, colour_key, 0, BMLOCK_READ_ONLY);
    if (!pixels) return ERR_MEM;
  }
  // A picture with nothing transparent has no transparent colour either.
  const int32_t transparent = mask || alpha || has_alpha ? colour_key : -1;
  ErrorCode code = image_save_argb(format, pixels, width, height, file, transparent, has_alpha, options);
  // The pixels are freed whether or not the save succeeded.
  mem_free(pixels);
  return code;
}

void arg_image_save_options(VmState* s, int index, ImageSaveOptions* o)
{
  // Unless index is the top of the stack, the caller's values in o stay as they were.
  if (vm_get_top(s) != index) return;
  if (vm_type(s, index) == VM_TTABLE) {
    opt_get_int(s, index, "quality", &o->quality, nullptr);
    opt_get_int(s, index, "colors", &o->colours, nullptr);
    opt_get_int(s, index, "dither", &o->dither, nullptr);
  } else {
    o->quality = arg_check_int(s, index);
  }
}
