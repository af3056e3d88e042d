// Decodes arbitrary bytes as a BMP picture.
#include <cstddef>
#include <cstdint>

#include "base/mem.h"
#include "image_fuzz.h"
#include "pixel/formats/bmp_read.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::MemoryInput in(data, size);
  if (!in.file) return 0;
  int w = 0, h = 0;
  // The height can be negative, so it is widened to 64 bits first, where even the lowest int
  // negates without overflow.
  if (image_read_bmp(in.file, 1, &w, &h, nullptr) || int64_t(w) * (h < 0 ? -int64_t(h) : h) > (1 << 20)) return 0;
  // The second read starts from the header again.
  vfs_seek(in.file, 0, VFS_SEEK_BEGINNING);
  uint32_t* px = nullptr;
  image_read_bmp(in.file, 0, &w, &h, &px);
  mem_free(px);
  return 0;
}
