// Opens arbitrary bytes as a memory file through the sound stream loaders,
// then reads in varied sizes and seeks. The first byte picks the loaders
// (the inbuilt readers alone, or the native decoder after them) and the
// music flag; the following ones the read sizes and seek targets.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/files/virtual_file.h"
#include "media/sound/sound_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size < 4) return 0;
  const uint8_t options = data[0];
  const uint8_t sizes[3] = {data[1], data[2], data[3]};
  MemoryFileSpec spec{};
  if (!vfs_memory_file_spec(&spec, data + 4, size - 4)) return 0;
  SoundStream* s = nullptr;
  const char* loaders = options & 1 ? "inbuilt|native" : "inbuilt";
  if (sound_stream_open(spec.name, loaders, nullptr, 0, (options >> 1) & 1, &s, nullptr) == ERR_NONE) {
    std::vector<uint8_t> buffer;
    int64_t budget = 1 << 18;  // frames read in all: a huge announced length only costs time
    for (int round = 0; round < 12 && budget > 0; round++) {
      const int64_t n = 1 + sizes[round % 3] * (round + 1);
      buffer.assign(static_cast<size_t>(n) * static_cast<size_t>(s->audio.bytes_per_frame > 0 ? s->audio.bytes_per_frame : 1), 0);
      int end = 0;
      budget -= sound_stream_read(s, buffer.data(), n, &end) + 1;
      if (round % 4 == 3) sound_stream_seek(s, s->audio.length * sizes[round % 3] / 200);
      if (round == 6) stream_seek_ms(s, sizes[0] * 7);
    }
    sound_stream_close(s);
  }
  vfs_memory_file_spec_release(&spec);
  return 0;
}
