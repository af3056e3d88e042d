// Opens arbitrary bytes as a GIF and asks for its frames forwards, backwards
// and past the end; the first byte picks the canvas and transparency flags.
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "base/mem.h"
#include "image_fuzz.h"
#include "pixel/formats/gif_read.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 14) return 0;
  // Screens of more than a million pixels only cost time.
  if (int64_t(data[7] | data[8] << 8) * (data[9] | data[10] << 8) > (1 << 20)) return 0;
  fuzz::MemoryInput in(data + 1, size - 1);
  if (!in.file) return 0;
  int w = 0, h = 0, count = 0;
  GifReader* r = gif_reader_open(in.release(), &w, &h, &count, 0, data[0] & 1, (data[0] >> 1) & 1);
  if (!r) return 0;
  const int last = count < 8 ? count : 8;
  int transparency;
  for (int n : {0, last, 1, last - 1, 0, last + 1})
    mem_free(gif_reader_frame(r, n, &transparency));
  gif_reader_close(r);
  return 0;
}
