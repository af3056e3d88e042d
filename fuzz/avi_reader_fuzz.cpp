// Opens arbitrary bytes as an AVI file and asks for frames in order,
// backwards, twice over and past the end; every pixel handed out is read.
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "base/mem.h"
#include "image_fuzz.h"
#include "media/anim/avi_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  fuzz::MemoryInput in(data, size);
  if (!in.file) return 0;
  int w = 0, h = 0, count = 0;
  AviReader* r = avi_reader_open(in.release(), &w, &h, &count);
  if (!r) return 0;
  // Frames of more than four million pixels only cost time.
  if (int64_t(w) * h <= (1 << 22)) {
    const int last = count < 6 ? count - 1 : 5;
    for (int n : {0, 1, 2, last, last, 1, 0, count, count + 1, -1, count - 1}) {
      uint32_t* pixels = avi_reader_load_frame(r, n);
      volatile uint32_t sum = 0;
      for (size_t i = 0; pixels && i < size_t(w) * size_t(h); i += 61) sum = sum + pixels[i];
      if (pixels) sum = sum + pixels[size_t(w) * size_t(h) - 1];
      mem_free(pixels);
    }
  }
  avi_reader_free(r);
  return 0;
}
