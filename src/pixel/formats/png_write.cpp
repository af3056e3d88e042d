// PNG writing through libpng with write callbacks over the file layer. A
// failed write (a short write included) removes the partial file. As in the
// reader, the recovery point's function keeps its state in its caller's
// record and holds no object with a destructor.
#include <csetjmp>
#include <cstring>

#include <png.h>

#include "core/error/error.h"
#include "core/files/file_handle.h"
#include "base/mem.h"
#include "pixel/formats/png_codec.h"
#include "platform/fs.h"

namespace {

struct PngWriteState {
  png_structp png;
  png_infop info;
  FileHandle* file;
  png_bytep row;
  int out_of_memory;  // an allocation failed: the error is ERR_MEM
};

void png_write_callback(png_structp png, png_bytep data, size_t count) {
  auto* st = static_cast<PngWriteState*>(png_get_io_ptr(png));
  if (vfs_write(st->file, data, count) != count) png_error(png, "Write error!");
}

void png_flush_callback(png_structp png) {
  auto* st = static_cast<PngWriteState*>(png_get_io_ptr(png));
  vfs_flush(st->file);
}

[[noreturn]] void png_error_callback(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void png_warning_callback(png_structp, png_const_charp) {}

png_voidp png_alloc_callback(png_structp png, png_alloc_size_t size) {
  void* block = mem_alloc(size, 0);
  if (!block) static_cast<PngWriteState*>(png_get_mem_ptr(png))->out_of_memory = 1;
  return block;
}
void png_free_callback(png_structp, png_voidp block) { mem_free(block); }

// Closes and deletes what was written. A file an adapter opened is only closed.
void discard_file(PngWriteState* st, const char* name) {
  if (!st->file) return;
  const bool plain = st->file->adapter == nullptr;
  vfs_close(st->file);
  st->file = nullptr;
  if (plain) remove_regular_file(name);
}

ErrorCode fail_write(PngWriteState* st, const char* name, ErrorCode code) {
  discard_file(st, name);
  mem_free(st->row);
  st->row = nullptr;
  png_destroy_write_struct(&st->png, &st->info);
  if (code == ERR_WRITEFILE) set_error_arg_string(name);
  return code;
}

ErrorCode encode(PngWriteState* st, const PngEncodeJob* job) {
  const int colour_type = job->alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
  st->png = png_create_write_struct_2(PNG_LIBPNG_VER_STRING, nullptr, png_error_callback, png_warning_callback,
                                      st, png_alloc_callback, png_free_callback);
  if (!st->png) return ERR_MEM;
  png_set_user_limits(st->png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);  // the format's sizes, not libpng's million
  st->info = png_create_info_struct(st->png);
  if (!st->info) {
    png_destroy_write_struct(&st->png, &st->info);
    return ERR_MEM;
  }
  if (setjmp(png_jmpbuf(st->png)))
    return fail_write(st, job->name, st->out_of_memory ? ERR_MEM : ERR_WRITEFILE);
  st->file = vfs_open(job->name, VFS_WRITE | VFS_ADAPTERS, nullptr);
  if (!st->file) return fail_write(st, job->name, ERR_WRITEFILE);
  png_set_write_fn(st->png, st, png_write_callback, png_flush_callback);
  png_set_IHDR(st->png, st->info, static_cast<png_uint_32>(job->width), static_cast<png_uint_32>(job->height), 8,
               colour_type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(st->png, st->info);

  const size_t width = static_cast<size_t>(job->width);
  st->row = static_cast<png_bytep>(mem_alloc(width * 4, 0));
  if (!st->row) return fail_write(st, job->name, ERR_MEM);
  const auto* source = reinterpret_cast<const uint8_t*>(job->pixels);
  for (int32_t y = 0; y < job->height; ++y) {
    const auto* words = reinterpret_cast<const uint32_t*>(source + static_cast<ptrdiff_t>(y) * job->bytes_per_row);
    png_bytep d = st->row;
    for (size_t x = 0; x < width; ++x) {
      const uint32_t w = words[x];
      *d++ = static_cast<png_byte>(w >> 16);
      *d++ = static_cast<png_byte>(w >> 8);
      *d++ = static_cast<png_byte>(w);
      if (job->alpha) *d++ = static_cast<png_byte>(w >> 24);
    }
    png_write_row(st->png, st->row);
  }
  png_write_end(st->png, st->info);
  png_destroy_write_struct(&st->png, &st->info);
  mem_free(st->row);
  st->row = nullptr;
  FileHandle* file = st->file;
  st->file = nullptr;
  const bool plain = file->adapter == nullptr;
  // Data still buffered is written by the close: a failure there is a write error.
  if (!vfs_close(file)) {
    if (plain) remove_regular_file(job->name);
    set_error_arg_string(job->name);
    return ERR_WRITEFILE;
  }
  return 0;
}

}  // namespace

void image_write_png(PngEncodeJob* job) {
  PngWriteState st;
  std::memset(&st, 0, sizeof st);
  job->error = 0;
  job->error = encode(&st, job);
}

ErrorCode image_save_png(const char* file, const uint32_t* pixels, int width, int height, int with_alpha) {
  PngEncodeJob job{file, pixels, width * 4, width, height, with_alpha, 0};
  image_write_png(&job);
  if (job.error) set_error_arg_string(file);
  return job.error;
}
