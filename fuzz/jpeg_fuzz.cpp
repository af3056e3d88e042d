// Decodes arbitrary bytes as a JPEG picture, from memory and from a file.
#include <cstddef>
#include <cstdint>

#include "base/mem.h"
#include "image_fuzz.h"
#include "pixel/formats/jpeg_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  uint32_t* px = nullptr;
  int w = 0, h = 0;
  // Pictures of more than a million pixels only cost time.
  if (image_read_jpeg(data, size, 1, &w, &h, nullptr) == 0 && int64_t(w) * h > (1 << 20)) return 0;
  image_read_jpeg(data, size, 0, &w, &h, &px);
  mem_free(px);
  px = nullptr;
  fuzz::MemoryInput in(data, size);
  if (in.file) image_read_jpeg(in.file, 0, 0, &w, &h, &px);
  mem_free(px);
  return 0;
}
