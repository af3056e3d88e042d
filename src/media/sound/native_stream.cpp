// Kind 4: the platform's native decoder, reading the file through the file
// layer's handle, so linked files and file adapters need no copy on disk.
#include "core/files/file_handle.h"
#include "media/sound/sound_kinds.h"
#include "media/sound/sound_stream.h"
#include "platform/native_sound.h"

namespace {

int io_read(void* user, uint8_t* buffer, int size)
{
  return size > 0 ? static_cast<int>(vfs_read(static_cast<FileHandle*>(user), buffer, static_cast<size_t>(size))) : 0;
}

// vfs_seek answers the position before the seek: the new one is asked after.
int64_t io_seek(void* user, int64_t offset, int whence)
{
  auto* f = static_cast<FileHandle*>(user);
  static const int kMode[] = {VFS_SEEK_BEGINNING, VFS_SEEK_CURRENT, VFS_SEEK_END};
  if (whence < 0 || whence > 2 || vfs_seek(f, offset, kMode[whence]) < 0) return -1;
  return vfs_seek(f, 0, VFS_SEEK_CURRENT);
}

int64_t io_size(void* user) { return vfs_size(static_cast<FileHandle*>(user)); }

}  // namespace

ErrorCode native_stream_open(SoundStream* s, const char* file)
{
  const NativeSoundIo io{s->file, io_read, io_seek, io_size};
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
