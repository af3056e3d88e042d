// Measures arbitrary bytes through the image loader: the size probe of every
// format, and the readers' measure modes where the probe gives up.
#include <cstddef>
#include <cstdint>

#include "core/files/virtual_file.h"
#include "pixel/formats/image_load.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemoryFileSpec spec;
  if (!vfs_memory_file_spec(&spec, data, size)) return 0;
  int w, h, alpha, native;
  int32_t transparent;
  image_load_file(spec.name, "inbuilt", nullptr, nullptr, -1, 0, nullptr, nullptr, &transparent, &w, &h, &alpha,
                  &native);
  vfs_memory_file_spec_release(&spec);
  return 0;
}
