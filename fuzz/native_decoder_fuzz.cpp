// Opens arbitrary bytes as a sound file through memory callbacks, decodes
// up to a second whole and streamed, seeks, and closes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/native_sound.h"

namespace {
struct Memory {
  const uint8_t* data;
  int64_t size, position;
};
int read(void* user, uint8_t* buffer, int n)
{
  auto* m = static_cast<Memory*>(user);
  int64_t left = m->size - m->position;
  if (left <= 0) return 0;
  if (n > left) n = static_cast<int>(left);
  std::memcpy(buffer, m->data + m->position, static_cast<size_t>(n));
  m->position += n;
  return n;
}
int64_t seek(void* user, int64_t offset, int whence)
{
  auto* m = static_cast<Memory*>(user);
  int64_t base = whence == 0 ? 0 : whence == 1 ? m->position : m->size;
  if (base + offset < 0) return -1;
  return m->position = base + offset;
}
int64_t size_of(void* user) { return static_cast<Memory*>(user)->size; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  for (int streamed = 0; streamed < 2; streamed++) {
    Memory m{data, static_cast<int64_t>(size), 0};
    NativeSoundIo io{&m, read, seek, size_of};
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
