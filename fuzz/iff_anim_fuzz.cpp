// The IFF ANIM reader on arbitrary bytes as a memory file: every frame in
// order, then backwards (each a replay from frame 1), then past the end,
// with the delays. The first byte picks load transparency (bit 0) and line
// doubling (bit 1); the file follows it. Seeds: make_iff_anim.py --seeds.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/mem.h"
#include "core/files/file_handle.h"
#include "core/files/virtual_file.h"
#include "media/anim/anim_reader.h"
#include "media/anim/iff_anim_reader.h"

namespace {

// Frames of more than a million pixels, or runs of thousands of frames, only
// cost time.
constexpr int64_t kMaxPixels = 1 << 20;
constexpr int kMaxFrames = 64;

void touch(IffAnimReader* r, int index, int64_t pixels)
{
  int transparency = 0;
  uint32_t* p = iff_anim_load_frame(r, index, &transparency);
  volatile uint32_t sum = 0;
  for (int64_t i = 0; p && i < pixels; i += 61) sum = sum + p[i];
  if (p) sum = sum + p[pixels - 1];
  mem_free(p);
  (void)iff_anim_frame_delay(r, index);
}

// Every BMHD the bytes hold describes a frame of at most kMaxPixels: a
// header may claim 32767 x 32767, whose buffers the reader would allocate.
bool small_frames(const uint8_t* data, size_t size)
{
  for (size_t at = 0; at + 12 <= size; at++)
    if (std::memcmp(data + at, "BMHD", 4) == 0 &&
        int64_t(data[at + 8] << 8 | data[at + 9]) * (data[at + 10] << 8 | data[at + 11]) > kMaxPixels)
      return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size < 1 || !small_frames(data, size)) return 0;
  const uint8_t options = data[0];
  MemoryFileSpec spec{};
  if (!vfs_memory_file_spec(&spec, data + 1, size - 1)) return 0;
  FileHandle* file = vfs_open(spec.name, VFS_READ, nullptr);
  int width = 0, height = 0, frames = 0;
  IffAnimReader* r = file ? iff_anim_open(file, options & 2 ? DEINTERLACE_DOUBLE : DEINTERLACE_DEFAULT, options & 1,
                                          &width, &height, &frames)
                          : nullptr;
  if (r) {
    const int64_t pixels = int64_t{width} * height;
    const int count = frames < kMaxFrames ? frames : kMaxFrames;
    for (int n = 0; n < count; n++) touch(r, n, pixels);
    for (int n = count - 1; n >= 0; n--) touch(r, n, pixels);
    touch(r, frames, pixels);
    touch(r, -1, pixels);
    iff_anim_free(r);
  }
  vfs_memory_file_spec_release(&spec);
  return 0;
}
