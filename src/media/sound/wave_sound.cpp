// The RIFF WAVE reader: the chunk walk to "data" through a PCM "fmt ", and
// frames read straight from the data.
#include <cstring>

#include "core/files/file_handle.h"
#include "media/sound/sound_kinds.h"
#include "media/sound/sound_stream.h"

namespace {

constexpr uint16_t kTagPcm = 1;
constexpr uint64_t kFirstChunk = 12;

bool id_is(const char id[4], const char* want) { return std::memcmp(id, want, 4) == 0; }

}  // namespace

bool wave_read_header(SoundStream* s)
{
  // With a known size a chunk that runs past the file ends the walk.
  ByteReader in(stream_file_source(s->file), kFirstChunk);
  uint32_t frequency = 0;
  int channels = 0, bits = 0;
  for (;;) {
    char id[4];
    in.read(id, 4);
    const uint32_t size = in.u32le();
    if (!in.ok()) return false;
    if (id_is(id, "data")) {
      if (frequency == 0) return false;  // no "fmt " before it
      s->data_offset = static_cast<int64_t>(in.pos());
      s->length_bytes = size;
      break;
    }
    if (id_is(id, "fmt ")) {
      if (size != 16 && size != 18 && size != 40) return false;
      ByteReader fmt = in.sub(size);
      const uint16_t tag = fmt.u16le();
      channels = fmt.u16le();
      frequency = fmt.u32le();
      fmt.skip(6);  // byte rate, block align
      bits = fmt.u16le();
      // More channels go to the native decoder, which mixes them down; read
      // here they would play interleaved in time.
      if (!fmt.ok() || tag != kTagPcm || (bits != 8 && bits != 16) || (channels != 1 && channels != 2) ||
          frequency == 0 || frequency > INT32_MAX)
        return false;
    }
    if (!in.skip(uint64_t{size} + (size & 1))) return false;
  }
  s->audio.bits = bits;
  s->audio.channels = channels;
  s->audio.bytes_per_frame = bits * channels / 8;
  s->audio.frequency = static_cast<int32_t>(frequency);
  s->audio.length = s->length_bytes / s->audio.bytes_per_frame;
  s->flags = bits == 16 ? STREAMFLAG_SIGNED : 0;  // 8-bit data stay unsigned
  s->seekable = vfs_is_noseek(s->file) ? 0 : 1;
  cut_frames_to_file(s);
  return true;
}

int64_t wave_read_frames(SoundStream* s, uint8_t* out, int64_t n)
{
  const int bpf = s->audio.bytes_per_frame;
  read_or_silence(s->file, s->data_offset + s->audio.position * bpf, out, static_cast<size_t>(n) * bpf,
                  s->audio.bits == 8 ? 128 : 0);
  return n;
}
