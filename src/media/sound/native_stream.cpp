// Kind 4: the platform's native decoder, reading the file through the file
// layer's handle, so linked files and file adapters need no copy on disk.
#include "core/files/file_native_io.h"
#include "media/sound/sound_kinds.h"
#include "media/sound/sound_stream.h"
#include "platform/native_sound.h"

ErrorCode native_stream_open(SoundStream* s, const char* file)
{
  const NativeSoundIo io = vfs_native_io(s->file);
  NativeSoundFormat f{};
  NativeDecoder* decoder = nullptr;
  if (ErrorCode code = native_sound_open(file, &io, s->for_music ? 1 : 0, &f, &decoder)) return code;
  s->audio.native = decoder;
  s->audio.bits = f.bits;
  s->audio.bytes_per_frame = f.bytes_per_frame;
  s->audio.channels = f.channels;
  s->audio.frequency = f.frequency;
  s->audio.length = f.length;
  s->length_bytes = f.total_bytes;
  s->bit_rate = f.bit_rate;
  s->seekable = f.seekable ? 1 : 0;
  s->flags = f.bits == 16 ? STREAMFLAG_SIGNED : 0;  // 8-bit data come unsigned
  return ERR_NONE;
}

int64_t native_stream_read(SoundStream* s, void* buffer, int64_t n, int* end)
{
  return native_sound_read(s->audio.native, buffer, n, end);
}

void native_stream_seek(SoundStream* s, int64_t frame)
{
  native_sound_seek(s->audio.native, frame);
  s->audio.position = frame;
}

void native_stream_close(SoundStream* s)
{
  native_sound_close(s->audio.native);
  s->audio.native = nullptr;
}
