// Decodes arbitrary bytes as an ILBM picture; the first byte picks the
// caller's palette, pen colour and transparency requests.
#include <cstddef>
#include <cstdint>

#include "base/mem.h"
#include "image_fuzz.h"
#include "pixel/formats/ilbm_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t options = data[0];
  fuzz::MemoryInput in(data + 1, size - 1);
  if (!in.file) return 0;
  static const uint32_t kPalette[] = {0x102030, 0x405060, 0xFFFFFFFF};
  uint32_t *px = nullptr, *pal = nullptr;
  int32_t transparent = 0;
  int w = 0, h = 0;
  // Pictures of more than a million pixels only cost time.
  if (image_read_ilbm(in.file, 1, nullptr, -1, 0, 0, nullptr, &w, &h, nullptr, nullptr) == 0 &&
      int64_t(w) * h > (1 << 20))
    return 0;
  vfs_seek(in.file, 0, VFS_SEEK_BEGINNING);
  image_read_ilbm(in.file, options & 1, (options & 2) ? kPalette : nullptr, (options & 4) ? 0x123456 : -1,
                  (options >> 3) & 1, (options >> 4) & 1, &transparent, &w, &h, &px, &pal);
  mem_free(px);
  mem_free(pal);
  return 0;
}
