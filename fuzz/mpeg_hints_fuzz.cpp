// Feeds arbitrary bytes as a file's start to the MPEG length hints.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/mpeg_hints.h"

namespace {
struct Bytes {
  const uint8_t* data;
  size_t size;
};
// Copies what is left of the input from offset, at most size bytes, and returns the count: 6 bytes
// asked at offset 8 of a 10-byte input give 2, an offset outside it 0.
int read_at(void* user, int64_t offset, uint8_t* buffer, int size)
{
  auto* b = static_cast<Bytes*>(user);
  if (offset < 0 || static_cast<size_t>(offset) >= b->size) return 0;
  size_t n = b->size - static_cast<size_t>(offset);
  if (n > static_cast<size_t>(size)) n = static_cast<size_t>(size);
  std::memcpy(buffer, b->data + offset, n);
  return static_cast<int>(n);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  Bytes b{data, size};
  MpegHints h;
  mpeg_length_hints(read_at, &b, static_cast<int64_t>(size), &h);
  mpeg_length_hints(read_at, &b, -1, &h);
  // This call gets a bare pointer without a size, so inputs under 4 bytes skip it.
  if (size >= 4) (void)mpeg_frame_info(data);
  return 0;
}
