// PNG reading through libpng with read callbacks over the file layer. The
// recovery point is set in a function that keeps its state in its caller's
// record and holds no object with a destructor, so that the jump out of
// libpng never skips one.
#include <bit>
#include <csetjmp>
#include <cstring>

#include <png.h>

#include "core/files/file_handle.h"
#include "base/mem.h"
#include "pixel/formats/image_memory.h"
#include "pixel/formats/png_codec.h"

namespace {

void png_read_callback(png_structp png, png_bytep data, size_t count) {
  auto* file = static_cast<FileHandle*>(png_get_io_ptr(png));
  if (vfs_read(file, data, count) != count) png_error(png, "Read error!");
}

[[noreturn]] void png_error_callback(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void png_warning_callback(png_structp, png_const_charp) {}

struct PngReadState {
  png_structp png;
  png_infop info;
  png_infop end_info;
  uint32_t* pixels;
  png_bytep image;  // the row buffer, or the whole image of an interlaced picture
  png_bytepp rows;  // interlaced pictures: the row pointers into image
};

void release_buffers(PngReadState* st) {
  mem_free(st->pixels);
  mem_free(st->image);
  mem_free(st->rows);
  st->pixels = nullptr;
  st->image = nullptr;
  st->rows = nullptr;
}

// The four bytes at p as a number whose top byte is p[0].
inline uint32_t load_bytes_high_first(const png_byte* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap32(v);
  return v;
}

// R, G, B (and A) bytes to 0x00RRGGBB (0xAARRGGBB) words, one word load per
// pixel: an RGB row needs one byte to spare behind it.
void convert_row(const png_byte* s, uint32_t* out, size_t width, bool alpha) {
  if (alpha) {
    for (size_t x = 0; x < width; ++x) {
      const uint32_t v = load_bytes_high_first(s + 4 * x);
      out[x] = (v >> 8) | (v << 24);
    }
  } else {
    for (size_t x = 0; x < width; ++x) out[x] = load_bytes_high_first(s + 3 * x) >> 8;
  }
}

ErrorCode decode(PngReadState* st, FileHandle* file, int measure_only, int* width_out, int* height_out,
                 uint32_t** pixels_out, int* alpha_out) {
  st->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, png_error_callback, png_warning_callback);
  if (!st->png) return ERR_MEM;
  // The format allows 2^31 - 1 pixels a side, libpng's default only a
  // million: the picture ceiling, not the library, decides what loads.
  png_set_user_limits(st->png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
  st->info = png_create_info_struct(st->png);
  st->end_info = st->info ? png_create_info_struct(st->png) : nullptr;
  if (!st->end_info) {
    png_destroy_read_struct(&st->png, &st->info, &st->end_info);
    return ERR_MEM;
  }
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

  if (colour_type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(st->png);
  if (colour_type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(st->png);
  const bool trns = png_get_valid(st->png, st->info, PNG_INFO_tRNS) != 0;
  if (trns) png_set_tRNS_to_alpha(st->png);
  if (depth == 16) png_set_strip_16(st->png);
  if (colour_type == PNG_COLOR_TYPE_GRAY || colour_type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(st->png);
  // What the transformations above leave: RGB, or RGB with alpha.
  const bool alpha = (colour_type & PNG_COLOR_MASK_ALPHA) || trns;
  const int passes = png_set_interlace_handling(st->png);
  png_read_update_info(st->png, st->info);

  if (measure_only) {
    if (width_out) *width_out = static_cast<int>(width);
    if (height_out) *height_out = static_cast<int>(height);
    if (alpha_out) *alpha_out = alpha;
    png_destroy_read_struct(&st->png, &st->info, &st->end_info);
    return 0;
  }
  const size_t row_bytes = png_get_rowbytes(st->png, st->info);
  if (row_bytes != size_t(width) * (alpha ? 4 : 3) || png_get_bit_depth(st->png, st->info) != 8) {
    png_destroy_read_struct(&st->png, &st->info, &st->end_info);
    return ERR_LOADPICTURE2;
  }

  // Rows are read into a row buffer (interlaced pictures: an image buffer,
  // in which libpng combines the passes) with a byte to spare for the
  // converter's word loads.
  const size_t rows = passes > 1 ? height : 1;
  st->pixels = image_argb_alloc(width, height);
  st->image = static_cast<png_bytep>(mem_alloc(row_bytes * rows + 1, 0));
  if (passes > 1) st->rows = static_cast<png_bytepp>(mem_alloc(size_t(height) * sizeof(png_bytep), 0));
  if (!st->pixels || !st->image || (passes > 1 && !st->rows)) {
    release_buffers(st);
    png_destroy_read_struct(&st->png, &st->info, &st->end_info);
    return ERR_MEM;
  }
  if (passes > 1) {
    for (png_uint_32 y = 0; y < height; ++y) st->rows[y] = st->image + row_bytes * y;
    png_read_image(st->png, st->rows);
    for (png_uint_32 y = 0; y < height; ++y) convert_row(st->rows[y], st->pixels + size_t(width) * y, width, alpha);
  } else {
    for (png_uint_32 y = 0; y < height; ++y) {
      png_read_row(st->png, st->image, nullptr);
      convert_row(st->image, st->pixels + size_t(width) * y, width, alpha);
    }
  }
  mem_free(st->image);
  st->image = nullptr;
  mem_free(st->rows);
  st->rows = nullptr;
  png_read_end(st->png, st->end_info);
  png_destroy_read_struct(&st->png, &st->info, &st->end_info);
  if (pixels_out) {
    *pixels_out = st->pixels;
  } else {
    mem_free(st->pixels);
  }
  st->pixels = nullptr;
  if (alpha_out) *alpha_out = alpha;
  if (width_out) *width_out = static_cast<int>(width);
  if (height_out) *height_out = static_cast<int>(height);
  return 0;
}

}  // namespace

void image_read_png(FileHandle* file, int measure_only, int* width_out, int* height_out,
                    uint32_t** pixels_out, int* alpha_out, ErrorCode* result_out) {
  PngReadState st;
  std::memset(&st, 0, sizeof st);
  const ErrorCode rc = decode(&st, file, measure_only, width_out, height_out, pixels_out, alpha_out);
  if (result_out) *result_out = rc;
}
