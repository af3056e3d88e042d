// Picture decoding benchmark (run by hand, never in CI): image_read_jpeg and
// image_read_png against a bare libjpeg and libpng decode of the same bytes
// to RGB(A) in memory, measured in the same run. Prints the median time of
// each and the ratio ours / bare (below 1.00 ours is faster).
//
//   build-bench/bench/pmimagebench [RUNS [CASE]]     CASE: jpeg, png or pnga (default all)
//
// Wall times are noisy on a shared machine; instruction counts are not:
//   valgrind --tool=callgrind --toggle-collect='*image_read_jpeg*' pmimagebench 1 jpeg
//   valgrind --tool=callgrind --toggle-collect='*bare_jpeg*' pmimagebench 1 jpeg
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <png.h>
#include <unistd.h>

#include "core/files/file_handle.h"
#include "core/files/virtual_file.h"
#include "base/mem.h"
#include "pixel/formats/jpeg_codec.h"
#include "pixel/formats/png_codec.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

// A photograph-like picture: smooth gradients with a little noise.
std::vector<uint32_t> test_picture(bool alpha) {
  std::vector<uint32_t> px(size_t(kWidth) * kHeight);
  uint32_t seed = 1;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      seed = seed * 1103515245u + 12345u;
      const uint32_t n = (seed >> 16) & 15;
      const uint32_t r = (x * 255 / kWidth + n) & 255, g = (y * 255 / kHeight + n) & 255, b = ((x + y) / 12 + n) & 255;
      const uint32_t a = alpha ? ((x / 7 + y / 5) & 255) : 0;
      px[size_t(y) * kWidth + x] = (a << 24) | (r << 16) | (g << 8) | b;
    }
  return px;
}

double median_ms(int runs, const std::function<void()>& body) {
  std::vector<double> t;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    body();
    t.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(t.begin(), t.end());
  return t[t.size() / 2];
}

// The output is allocated as the readers allocate theirs: uninitialised.
using Buffer = std::unique_ptr<uint8_t, decltype(&std::free)>;

[[gnu::noinline]] void bare_jpeg(const std::string& data, Buffer* rgb) {
  jpeg_decompress_struct c;
  jpeg_error_mgr e;
  c.err = jpeg_std_error(&e);
  jpeg_create_decompress(&c);
  jpeg_mem_src(&c, reinterpret_cast<const unsigned char*>(data.data()), data.size());
  jpeg_read_header(&c, TRUE);
  c.out_color_space = JCS_RGB;
  jpeg_start_decompress(&c);
  rgb->reset(static_cast<uint8_t*>(std::malloc(size_t(c.output_width) * c.output_height * 3)));
  while (c.output_scanline < c.output_height) {
    JSAMPROW row = rgb->get() + size_t(c.output_scanline) * c.output_width * 3;
    jpeg_read_scanlines(&c, &row, 1);
  }
  jpeg_finish_decompress(&c);
  jpeg_destroy_decompress(&c);
}

struct PngSource {
  const std::string* data;
  size_t pos;
};

[[gnu::noinline]] void bare_png(const std::string& data, Buffer* rgba) {
  png_structp p = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(p);
  PngSource src{&data, 0};
  png_set_read_fn(p, &src, [](png_structp png, png_bytep out, size_t n) {
    auto* s = static_cast<PngSource*>(png_get_io_ptr(png));
    std::memcpy(out, s->data->data() + s->pos, n);
    s->pos += n;
  });
  png_read_info(p, info);
  png_read_update_info(p, info);
  const size_t row = png_get_rowbytes(p, info);
  const png_uint_32 h = png_get_image_height(p, info);
  rgba->reset(static_cast<uint8_t*>(std::malloc(row * h)));
  for (png_uint_32 y = 0; y < h; ++y) png_read_row(p, rgba->get() + row * y, nullptr);
  png_read_end(p, nullptr);
  png_destroy_read_struct(&p, &info, nullptr);
}

std::string encode_jpeg(const std::vector<uint32_t>& px) {
  JpegEncodeJob job{px.data(), kWidth * 4, kWidth, kHeight, 90, 0, nullptr, nullptr, 0, 0};
  image_encode_jpeg(&job);
  std::string out(reinterpret_cast<char*>(job.buffer), job.size);
  image_encoded_free(job.result);
  return out;
}

std::string encode_png(const std::vector<uint32_t>& px, bool alpha) {
  char path[] = "/tmp/pmimagebenchXXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return {};
  image_save_png(path, px.data(), kWidth, kHeight, alpha);
  std::string out;
  if (FILE* f = std::fopen(path, "rb")) {
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    std::fclose(f);
  }
  std::remove(path);
  return out;
}

void report(const char* name, double ours, double bare) {
  std::printf("%-22s ours %8.2f ms   bare %8.2f ms   ratio %.3f\n", name, ours, bare, ours / bare);
}

void run_jpeg(int runs) {
  const std::string jpeg = encode_jpeg(test_picture(false));
  // Both sides decode into memory they allocate for the picture.
  const double jpeg_bare = median_ms(runs, [&] {
    Buffer rgb(nullptr, std::free);
    bare_jpeg(jpeg, &rgb);
  });
  // Ours reads through the file layer, as the image loader does.
  MemoryFileSpec spec;
  vfs_memory_file_spec(&spec, jpeg.data(), jpeg.size());
  const double jpeg_ours = median_ms(runs, [&] {
    FileHandle* f = vfs_open(spec.name, VFS_READ, nullptr);
    uint32_t* px = nullptr;
    image_read_jpeg(f, 0, 0, nullptr, nullptr, &px);
    mem_free(px);
    vfs_close(f);
  });
  vfs_memory_file_spec_release(&spec);
  report("jpeg (q90, 4:2:0)", jpeg_ours, jpeg_bare);
}

void run_png(int runs, bool alpha) {
  const std::string png = encode_png(test_picture(alpha), alpha);
  const double bare = median_ms(runs, [&] {
    Buffer rgba(nullptr, std::free);
    bare_png(png, &rgba);
  });
  MemoryFileSpec spec;
  vfs_memory_file_spec(&spec, png.data(), png.size());
  const double ours = median_ms(runs, [&] {
    FileHandle* f = vfs_open(spec.name, VFS_READ, nullptr);
    uint32_t* px = nullptr;
    ErrorCode rc;
    image_read_png(f, 0, nullptr, nullptr, &px, nullptr, &rc);
    mem_free(px);
    vfs_close(f);
  });
  vfs_memory_file_spec_release(&spec);
  report(alpha ? "png (RGBA 8)" : "png (RGB 8)", ours, bare);
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  const std::string only = argc > 2 ? argv[2] : "";
  std::printf("%dx%d, median of %d runs\n", kWidth, kHeight, runs);
  if (only.empty() || only == "jpeg") run_jpeg(runs);
  for (bool alpha : {false, true})
    if (only.empty() || only == (alpha ? "pnga" : "png")) run_png(runs, alpha);
  return 0;
}