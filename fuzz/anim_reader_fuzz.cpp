// Opens arbitrary bytes as a memory file through the anim reader front end
// (every kind its probe dispatches), then asks for frames 0, the last, 1,
// one past the end and -1 with their delays, and whether the bytes are an
// anim. The first byte picks load transparency, load alpha, the deinterlace
// mode and the loaders; the file follows it.
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "core/files/virtual_file.h"
#include "media/anim/anim_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size < 1) return 0;
  // GIF screens of more than a million pixels only cost time.
  if (size >= 11 && int64_t(data[7] | data[8] << 8) * (data[9] | data[10] << 8) > (1 << 20)) return 0;
  const uint8_t options = data[0];
  MemoryFileSpec spec{};
  if (!vfs_memory_file_spec(&spec, data + 1, size - 1)) return 0;
  const char* loaders = options & 8 ? "inbuilt|native" : "inbuilt";
  AnimReader* r = nullptr;
  AnimReaderInfo info{};
  if (anim_reader_open(spec.name, loaders, nullptr, (options >> 2) & 1, options & 1, &r, &info) == ERR_NONE) {
    const size_t words = static_cast<size_t>(info.width) * static_cast<size_t>(info.height);
    for (int index : {0, info.frame_count - 1, 1, info.frame_count, -1}) {
      int transparency = 0;
      uint32_t* pixels = anim_reader_load_frame(r, index, (options >> 1) & 1, &transparency);
      // Every pixel of a frame is there to be read.
      volatile uint32_t sum = 0;
      for (size_t i = 0; pixels && i < words; i += 97) sum = sum + pixels[i];
      if (pixels) sum = sum + pixels[words - 1];
      anim_reader_free_frame(r, pixels);
      (void)anim_reader_frame_delay(r, index);
    }
    anim_reader_close(r);
  }
  (void)anim_reader_is_anim(spec.name, loaders, nullptr);
  vfs_memory_file_spec_release(&spec);
  return 0;
}
