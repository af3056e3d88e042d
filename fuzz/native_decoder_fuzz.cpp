// Opens arbitrary bytes as a sound file through memory callbacks, decodes
// up to a second whole and streamed, seeks, and closes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz_memory_io.h"
#include "platform/native_sound.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  for (int streamed = 0; streamed < 2; streamed++) {
    fuzz::MemoryFile m{data, static_cast<int64_t>(size), 0};
    NativeSoundIo io = m.io();
    NativeSoundFormat f;
    NativeDecoder* d = nullptr;
    if (native_sound_open("fuzz", &io, streamed, &f, &d) != ERR_NONE) return 0;
    int64_t frames = f.frequency;
    if (!streamed && f.length < frames) frames = f.length;
    std::vector<uint8_t> out(static_cast<size_t>(frames) * static_cast<size_t>(f.bytes_per_frame));
    native_sound_read(d, out.data(), frames, nullptr);
    if (streamed) {
      native_sound_seek(d, f.length / 2);
      native_sound_read(d, out.data(), frames / 4, nullptr);
    }
    native_sound_close(d);
  }
  return 0;
}
