// Decodes arbitrary bytes as a PNG picture.
#include <cstddef>
#include <cstdint>

#include "base/mem.h"
#include "image_fuzz.h"
#include "pixel/formats/png_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::MemoryInput in(data, size);
  if (!in.file) return 0;
  int w = 0, h = 0, alpha = 0;
  ErrorCode rc = 0;
  image_read_png(in.file, 1, &w, &h, nullptr, &alpha, &rc);
  // A 2048 x 1024 picture stops here, before any decoding; the 64-bit product cannot overflow as
  // int would.
  if (rc || int64_t(w) * h > (1 << 20)) return 0;
  // Measuring may have moved the file position, so decoding restarts from the first byte.
  vfs_seek(in.file, 0, VFS_SEEK_BEGINNING);
  uint32_t* px = nullptr;
  image_read_png(in.file, 0, &w, &h, &px, &alpha, &rc);
  mem_free(px);
  return 0;
}
