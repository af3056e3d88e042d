// Motion-JPEG AVI benchmark (run by hand, never in CI): 500 frames of
// 640 x 480 saved with the AVI writer and read back with the AVI reader,
// against a bare libjpeg encode and decode of the same frames in memory,
// run alternately in the same run (bench/pixel/bench_clock.h). Prints the
// median time of each and the ratio ours / bare (below 1.00 ours is faster).
//
//   build/bench/avi_bench [RUNS]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <unistd.h>

#include "base/mem.h"
#include "bench_clock.h"
#include "core/files/file_handle.h"
#include "media/anim/avi_reader.h"
#include "media/anim/avi_writer.h"
#include "pixel/bitmap/bitmap_access.h"
#include "pixel/bitmap/bitmap_handle.h"

namespace {

constexpr int kWidth = 640, kHeight = 480, kFrames = 500, kPictures = 10, kQuality = 90;

// Photograph-like pictures: gradients that move from one to the next, with a little noise.
std::vector<BitmapHandle*> test_pictures()
{
  std::vector<BitmapHandle*> out;
  uint32_t seed = 1;
  for (int k = 0; k < kPictures; k++) {
    BitmapHandle* b = bitmap_new(kWidth, kHeight, 0, nullptr);
    ScopedLock lock(b, 0);
    for (int y = 0; y < kHeight; y++) {
      uint32_t* row = lock.pixels<uint32_t>() + size_t(y) * size_t(lock->modulo);
      for (int x = 0; x < kWidth; x++) {
        seed = seed * 1103515245u + 12345u;
        const uint32_t n = (seed >> 16) & 15;
        const uint32_t r = (x * 255 / kWidth + 8 * k + n) & 255, g = (y * 255 / kHeight + n) & 255,
                       bl = ((x + y) / 9 + 16 * k + n) & 255;
        row[x] = 0xFF000000u | r << 16 | g << 8 | bl;
      }
    }
    out.push_back(b);
  }
  return out;
}

// libjpeg-turbo reading the pixel words itself, into its own memory buffer.
[[gnu::noinline]] std::string bare_encode(const BitmapHandle* b)
{
  jpeg_compress_struct c;
  jpeg_error_mgr e;
  c.err = jpeg_std_error(&e);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = kWidth;
  c.image_height = kHeight;
  c.input_components = 4;
  c.in_color_space = JCS_EXT_BGRX;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, kQuality, TRUE);
  jpeg_start_compress(&c, TRUE);
  ScopedLock lock(b, BMLOCK_READ_ONLY);
  while (c.next_scanline < c.image_height) {
    JSAMPROW row = lock.pixels<JSAMPLE>() + size_t(c.next_scanline) * size_t(lock->modulo) * 4;
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::string s(reinterpret_cast<char*>(out), size);
  std::free(out);
  return s;
}

// Into memory it allocates for the frame, as the reader hands out new pixels.
[[gnu::noinline]] void bare_decode(const std::string& data)
{
  jpeg_decompress_struct c;
  jpeg_error_mgr e;
  c.err = jpeg_std_error(&e);
  jpeg_create_decompress(&c);
  jpeg_mem_src(&c, reinterpret_cast<const unsigned char*>(data.data()), data.size());
  jpeg_read_header(&c, TRUE);
  c.out_color_space = JCS_EXT_BGRX;
  jpeg_start_decompress(&c);
  auto* words = static_cast<JSAMPLE*>(std::malloc(size_t(c.output_width) * c.output_height * 4));
  while (c.output_scanline < c.output_height) {
    JSAMPROW row = words + size_t(c.output_scanline) * c.output_width * 4;
    jpeg_read_scanlines(&c, &row, 1);
  }
  jpeg_finish_decompress(&c);
  jpeg_destroy_decompress(&c);
  std::free(words);
}

void report(const char* name, bench::Medians m)
{
  std::printf("%-30s ours %9.1f ms   bare %9.1f ms   ratio %.3f\n", name, m.ours, m.reference, m.ours / m.reference);
}

}  // namespace

int main(int argc, char** argv)
{
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  char path[] = "/tmp/avi_benchXXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return 1;
  close(fd);
  const std::vector<BitmapHandle*> pictures = test_pictures();
  std::vector<std::string> jpegs;
  for (int i = 0; i < kFrames; i++) jpegs.push_back(bare_encode(pictures[i % kPictures]));
  const bench::Medians save = bench::run_alternately(
      runs,
      [&] {
        AviWriter* w = nullptr;
        if (avi_create(path, 25, kWidth, kHeight, kQuality, 0, "bench.avi", &w)) std::exit(1);
        for (int i = 0; i < kFrames; i++) avi_write_frame(w, pictures[i % kPictures], kWidth, kHeight);
        if (avi_finish(w)) std::exit(1);
      },
      [&] {
        for (int i = 0; i < kFrames; i++) bare_encode(pictures[i % kPictures]);
      });
  const bench::Medians read = bench::run_alternately(
      runs,
      [&] {
        int w = 0, h = 0, frames = 0;
        AviReader* r = avi_reader_open(vfs_open(path, VFS_READ, nullptr), &w, &h, &frames);
        if (!r || frames != kFrames) std::exit(1);
        for (int i = 0; i < frames; i++) mem_free(avi_reader_load_frame(r, i));
        avi_reader_free(r);
      },
      [&] {
        for (const std::string& j : jpegs) bare_decode(j);
      });
  std::printf("%d frames of %dx%d, quality %d, median of %d runs\n", kFrames, kWidth, kHeight, kQuality, runs);
  report("saved (avi_write_frame)", save);
  report("read (avi_reader_load_frame)", read);
  for (BitmapHandle* b : pictures) bitmap_free(b);
  std::remove(path);
  return 0;
}
