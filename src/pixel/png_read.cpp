// PNG reading through libpng with read callbacks over the file layer. The
// recovery point is set in a function that keeps its state in its caller's
// record and holds no object with a destructor, so that the jump out of
// libpng never skips one.
#include <csetjmp>
#include <cstring>

#include <png.h>

#include "core/files/file_handle.h"
#include "core/util/mem.h"
#include "pixel/png_codec.h"

namespace {

// A short read ends in png_error, which runs png_error_callback and so jumps to the recovery
// branch in decode.
void png_read_callback(png_structp png, png_bytep data, size_t count) {
  auto* file = static_cast<FileHandle*>(png_get_io_ptr(png));
  if (vfs_read(file, data, count) != count) png_error(png, "Read error!");
}

// libpng requires that its error handler does not return. The message is dropped; decode turns the
// jump into ERR_LOADPICTURE2.
[[noreturn]] void png_error_callback(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void png_warning_callback(png_structp, png_const_charp) {}

// What the recovery branch must free lives here, outside decode's frame: a local of decode changed
// after setjmp would have an indeterminate value after the jump.
struct PngReadState {
  png_structp png;
  png_infop info;
  png_infop end_info;
  uint32_t* pixels;
  png_bytep row;
  png_bytep image;
};

void release_buffers(PngReadState* st) {
  mem_free(st->pixels);
  mem_free(st->row);
  mem_free(st->image);
  st->pixels = nullptr;
  st->row = st->image = nullptr;
}

// Packs bytes in the order R, G, B and, for the four-byte type, A into 0xAARRGGBB words. RGB rows
// leave the top byte 0: the bytes 10 20 30 (hex) become 0x00102030.
void convert_row(const png_byte* s, uint32_t* out, size_t width, int colour_type) {
  if (colour_type == PNG_COLOR_TYPE_RGB) {
    for (size_t x = 0; x < width; ++x, s += 3) out[x] = (uint32_t(s[0]) << 16) | (uint32_t(s[1]) << 8) | s[2];
  } else {
    for (size_t x = 0; x < width; ++x, s += 4)
      out[x] = (uint32_t(s[3]) << 24) | (uint32_t(s[0]) << 16) | (uint32_t(s[1]) << 8) | s[2];
  }
}

ErrorCode decode(PngReadState* st, FileHandle* file, int measure_only, int* width_out, int* height_out,
                 uint32_t** pixels_out, int* alpha_out) {
  st->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, png_error_callback, png_warning_callback);
  if (!st->png) return ERR_MEM;
  st->info = png_create_info_struct(st->png);
  st->end_info = st->info ? png_create_info_struct(st->png) : nullptr;
  // end_info stays null when info could not be made, so one test covers both allocations.
  if (!st->end_info) {
    png_destroy_read_struct(&st->png, &st->info, &st->end_info);
    return ERR_MEM;
  }
  // A libpng error raised later resumes here with a non-zero value. The point is set before the
  // first read, where a damaged or short file would raise one.
  if (setjmp(png_jmpbuf(st->png))) {
    release_buffers(st);
    png_destroy_read_struct(&st->png, &st->info, &st->end_info);
    return ERR_LOADPICTURE2;
  }
  png_set_read_fn(st->png, file, png_read_callback);
  png_read_info(st->png, st->info);
  png_uint_32 width, height;
  int depth, colour_type, interlace;
  png_get_IHDR(st->png, st->info, &width, &height, &depth, &colour_type, &interlace, nullptr, nullptr);

  // These requests bring the colour types and depths down to 8-bit RGB or RGBA. A 4-bit grey
  // picture, for instance, is widened to 8 bits and its grey then repeated in three channels.
  if (colour_type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(st->png);
  if (colour_type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(st->png);
  if (png_get_valid(st->png, st->info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(st->png);
  if (depth == 16) png_set_strip_16(st->png);
  if (colour_type == PNG_COLOR_TYPE_GRAY || colour_type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(st->png);
  const int passes = png_set_interlace_handling(st->png);
  // Applies the requests to info, so the colour type and row size fetched next describe converted
  // rows. A palette picture with a tRNS chunk now counts as RGBA.
  png_read_update_info(st->png, st->info);
  colour_type = png_get_color_type(st->png, st->info);
  const size_t row_bytes = png_get_rowbytes(st->png, st->info);

  // Measuring stops before any pixel row is read and leaves pixels_out untouched.
  if (measure_only) {
    if (width_out) *width_out = static_cast<int>(width);
    if (height_out) *height_out = static_cast<int>(height);
    if (alpha_out) *alpha_out = colour_type == PNG_COLOR_TYPE_RGB_ALPHA;
    png_destroy_read_struct(&st->png, &st->info, &st->end_info);
    return 0;
  }
  if (colour_type != PNG_COLOR_TYPE_RGB && colour_type != PNG_COLOR_TYPE_RGB_ALPHA) {
    png_destroy_read_struct(&st->png, &st->info, &st->end_info);
    return ERR_LOADPICTURE2;
  }

  st->pixels = static_cast<uint32_t*>(mem_alloc(size_t(width) * height * 4, 0));
  st->row = static_cast<png_bytep>(mem_alloc(row_bytes, 0));
  // A pass of an interlaced picture delivers only some of its pixels, so rows can be converted
  // only after the last pass.
  if (passes > 1) st->image = static_cast<png_bytep>(mem_alloc(row_bytes * height, 0));
  if (!st->pixels || !st->row || (passes > 1 && !st->image)) {
    release_buffers(st);
    png_destroy_read_struct(&st->png, &st->info, &st->end_info);
    return ERR_MEM;
  }
  if (passes > 1) {
    // libpng combines the passes in the whole-image buffer.
    for (int pass = 0; pass < passes; ++pass)
      for (png_uint_32 y = 0; y < height; ++y) png_read_row(st->png, st->image + row_bytes * y, nullptr);
    for (png_uint_32 y = 0; y < height; ++y)
      convert_row(st->image + row_bytes * y, st->pixels + size_t(width) * y, width, colour_type);
  } else {
    for (png_uint_32 y = 0; y < height; ++y) {
      png_read_row(st->png, st->row, nullptr);
      convert_row(st->row, st->pixels + size_t(width) * y, width, colour_type);
    }
  }
  // Freed and nulled before png_read_end, which can still jump: the recovery branch then has only
  // the pixels left to free.
  mem_free(st->row);
  mem_free(st->image);
  st->row = st->image = nullptr;
  png_read_end(st->png, st->end_info);
  png_destroy_read_struct(&st->png, &st->info, &st->end_info);
  if (pixels_out) {
    *pixels_out = st->pixels;
  } else {
    mem_free(st->pixels);
  }
  // The block now belongs to the caller or is already freed, so the record must not keep it.
  st->pixels = nullptr;
  if (alpha_out) *alpha_out = colour_type == PNG_COLOR_TYPE_RGB_ALPHA;
  if (width_out) *width_out = static_cast<int>(width);
  if (height_out) *height_out = static_cast<int>(height);
  return 0;
}

}  // namespace

void image_read_png(FileHandle* file, int measure_only, int* width_out, int* height_out,
                    uint32_t** pixels_out, int* alpha_out, ErrorCode* result_out) {
  PngReadState st;
  // Without the zeroes, a jump before the buffers are allocated would pass indeterminate pointers
  // to mem_free.
  std::memset(&st, 0, sizeof st);
  const ErrorCode rc = decode(&st, file, measure_only, width_out, height_out, pixels_out, alpha_out);
  if (result_out) *result_out = rc;
}
