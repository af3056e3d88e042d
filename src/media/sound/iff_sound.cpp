// The IFF 8SVX and 16SV readers: the VHDR header, the chunk walk to BODY, and
// frames from a BODY whose stereo data lie as a left block, then a right one.
#include <cstring>
#include <utility>

#include "base/mem.h"
#include "core/files/file_handle.h"
#include "media/sound/sound_kinds.h"
#include "media/sound/sound_stream.h"

namespace {

constexpr uint32_t kVhdrSize = 20;
constexpr uint32_t kChannelMaskStereo = 6;
constexpr uint64_t kFirstChunk = 40;

bool id_is(const char id[4], const char* want) { return std::memcmp(id, want, 4) == 0; }

// The stereo block of one side, placed as that side of each frame.
void interleave(uint8_t* frames, const uint8_t* block, int64_t n, int bytes_per_sample, int side)
{
  const size_t frame = 2 * static_cast<size_t>(bytes_per_sample);
  uint8_t* out = frames + static_cast<size_t>(side) * bytes_per_sample;
  for (int64_t i = 0; i < n; i++, out += frame, block += bytes_per_sample) std::memcpy(out, block, bytes_per_sample);
}

bool grow_scratch(SoundStream* s, size_t bytes)
{
  if (s->scratch_size >= bytes) return true;
  auto* p = static_cast<uint8_t*>(mem_alloc(bytes, 0));
  if (!p) return false;
  mem_free(s->scratch);
  s->scratch = p;
  s->scratch_size = bytes;
  return true;
}

}  // namespace

bool iff_read_header(SoundStream* s)
{
  ByteReader in(stream_file_source(s->file), 16);
  if (in.u32() != kVhdrSize) return false;
  in.skip(12);  // one-shot and repeat lengths, samples per cycle
  const uint32_t frequency = in.u16();
  in.skip(1);   // octaves
  const uint8_t compression = in.u8();
  // A frequency of 0 would divide every seek and millisecond rule.
  if (!in.ok() || compression != 0 || frequency == 0) return false;
  in.seek(kFirstChunk);

  int channels = 1;
  for (;;) {
    char id[4];
    in.read(id, 4);
    const uint32_t size = in.u32();
    if (!in.ok()) return false;
    if (id_is(id, "BODY")) {
      s->data_offset = static_cast<int64_t>(in.pos());
      s->length_bytes = size;
      break;
    }
    if (id_is(id, "CHAN")) {
      ByteReader chan = in.sub(size);
      const uint32_t mask = chan.u32();
      if (!chan.ok()) return false;
      channels = mask == kChannelMaskStereo ? 2 : 1;
    }
    // Chunks are padded to an even size.
    if (!in.skip(uint64_t{size} + (size & 1))) return false;
  }

  const bool wide = s->kind == STREAM_IFF_16SV;
  s->audio.bits = wide ? 16 : 8;
  s->flags = wide ? STREAMFLAG_SIGNED : 0;
  s->audio.channels = channels;
  s->audio.bytes_per_frame = channels * (wide ? 2 : 1);
  s->audio.frequency = static_cast<int32_t>(frequency);
  s->audio.length = s->length_bytes / s->audio.bytes_per_frame;
  s->compression = compression;
  s->seekable = vfs_is_noseek(s->file) ? 0 : 1;
  // A stereo BODY's right block starts at the announced length: only mono
  // data can be cut to the file.
  if (channels == 1) cut_frames_to_file(s);
  return true;
}

int64_t iff_read_frames(SoundStream* s, uint8_t* out, int64_t n)
{
  const int bps = s->audio.bits / 8;
  const int64_t p = s->audio.position;
  const size_t bytes = static_cast<size_t>(n) * static_cast<size_t>(s->audio.bytes_per_frame);
  if (s->audio.channels == 1) {
    read_or_silence(s->file, s->data_offset + p * bps, out, bytes, 0);
  } else {
    const size_t block = static_cast<size_t>(n) * static_cast<size_t>(bps);
    if (!grow_scratch(s, block)) return 0;
    for (int side = 0; side < 2; side++) {
      const int64_t first = side * s->audio.length + p;
      read_or_silence(s->file, s->data_offset + first * bps, s->scratch, block, 0);
      interleave(out, s->scratch, n, bps, side);
    }
  }
  if (bps == 1) {
    for (size_t i = 0; i < bytes; i++) out[i] ^= 0x80;  // signed to unsigned
  } else {
    for (size_t i = 0; i + 1 < bytes; i += 2) std::swap(out[i], out[i + 1]);
  }
  return n;
}
