// Opening a SoundStream through the loaders a LoaderList admits, and the
// reading, seeking and closing that every kind shares.
#include "media/sound/sound_stream.h"

#include <algorithm>
#include <cstring>

#include "base/error_text.h"
#include "base/mem.h"
#include "base/text_util.h"
#include "core/files/file_byte_source.h"
#include "core/files/file_handle.h"
#include "core/files/loader_list.h"
#include "media/sound/custom_stream.h"
#include "media/sound/sound_kinds.h"
#include "platform/native_sound.h"

namespace {

// 1080 + 4 = 1084 bytes: the probe reaches just to the end of the four-byte module tag, the
// farthest mark that is tested.
constexpr size_t kProbeBytes = 1084;
constexpr size_t kModuleTagOffset = 1080;

// Compares exactly four bytes and no terminator; offset + 4 must lie inside the probe.
bool magic_at(const uint8_t* probe, size_t offset, const char* magic)
{
  return std::memcmp(probe + offset, magic, 4) == 0;
}

// The kind the first bytes announce.
SoundStreamKind sniff_kind(const uint8_t* probe, size_t got)
{
  // The container name at 0 and the form type at 8 must both match; the four bytes between them
  // hold the chunk size and are not looked at.
  if (magic_at(probe, 0, "FORM") && magic_at(probe, 8, "8SVX")) return STREAM_IFF_8SVX;
  if (magic_at(probe, 0, "FORM") && magic_at(probe, 8, "16SV")) return STREAM_IFF_16SV;
  if (magic_at(probe, 0, "RIFF") && magic_at(probe, 8, "WAVE")) return STREAM_RIFF_WAVE;
  // The module tag lies at the very end of the probe, so it counts only when the whole probe was
  // read.
  if (got == kProbeBytes && magic_at(probe, kModuleTagOffset, "M.K.")) return STREAM_PROTRACKER;
  return STREAM_UNKNOWN;
}

// The inbuilt readers on the open file. A kind they do not take stays
// unknown, and the file stays open for the native decoder.
void open_inbuilt(SoundStream* s)
{
  // Zeroed, so that a file shorter than the probe is compared against zeros, which match none of
  // the marks.
  uint8_t probe[kProbeBytes] = {};
  const size_t got = read_at_most(s->file, 0, probe, sizeof probe);
  s->kind = sniff_kind(probe, got);
  // Stays true for kinds without a header reader: a module keeps its kind, and an unknown file
  // stays unknown. Only a refused IFF or WAVE header turns its kind back to unknown, which sends
  // the open on to the native decoder.
  bool ok = true;
  switch (s->kind) {
    case STREAM_IFF_8SVX:
    case STREAM_IFF_16SV: ok = iff_read_header(s); break;
    case STREAM_RIFF_WAVE: ok = wave_read_header(s); break;
    case STREAM_PROTRACKER: s->seekable = 0; break;  // the music code reads the module from the file
    default: break;
  }
  // The header readers fill the stream only when they succeed.
  if (!ok) s->kind = STREAM_UNKNOWN;
}

// Ends a failed open: closes the file if one was opened, frees the record and hands the code back.
// The caller must not touch s afterwards. The file name is attached only for the two codes whose
// message names a file.
ErrorCode fail(SoundStream* s, ErrorCode code, const char* file)
{
  if (code == ERR_READFILE || code == ERR_OPENSOUND2) set_error_arg_string(file);
  if (s->file) vfs_close(s->file);
  mem_free(s);
  return code;
}

bool inbuilt_kind(SoundStreamKind kind)
{
  return kind == STREAM_IFF_8SVX || kind == STREAM_IFF_16SV || kind == STREAM_RIFF_WAVE;
}

}  // namespace

// Only ever shortens the stream. With 1044 bytes in the file, data at 44 and 4 bytes per frame,
// 250 frames are held; an announced length of 300 becomes 250 and length_bytes 1000. The division
// drops a partial last frame, and data that would start past the end gives 0. The header reader
// must have set data_offset, bytes_per_frame and length before.
void cut_frames_to_file(SoundStream* s)
{
  const int64_t size = vfs_size(s->file);
  // A negative size means the file layer doesn't know it; the announced length then stands.
  if (size < 0) return;
  const int64_t held = size > s->data_offset ? (size - s->data_offset) / s->audio.bytes_per_frame : 0;
  if (s->audio.length <= held) return;
  s->audio.length = held;
  s->length_bytes = held * s->audio.bytes_per_frame;
}

ByteSource stream_file_source(FileHandle* file)
{
  ByteSource source = vfs_byte_source(file);
  // An unknown size becomes the largest possible one, so a bounds check against it passes and the
  // end shows only when a read delivers nothing.
  if (vfs_size(file) < 0) source.size = UINT64_MAX;
  return source;
}

size_t read_at_most(FileHandle* file, int64_t offset, uint8_t* buffer, size_t bytes)
{
  if (offset < 0) return 0;
  const ByteSource source = vfs_byte_source(file);
  size_t got = 0;
  // One read may deliver less than asked, so the loop goes on until the request is met or a read
  // gives 0, which is taken as the end of the file.
  while (got < bytes) {
    const size_t n = source.read_at(source.ctx, static_cast<uint64_t>(offset) + got, buffer + got, bytes - got);
    if (n == 0) break;
    got += n;
  }
  return got;
}

bool read_or_silence(FileHandle* file, int64_t offset, uint8_t* buffer, size_t bytes, uint8_t silence)
{
  const size_t got = read_at_most(file, offset, buffer, bytes);
  // The silence value comes from the caller because it depends on the format: unsigned 8-bit
  // samples rest at 128, signed ones at 0.
  if (got < bytes) std::memset(buffer + got, silence, bytes - got);
  return got == bytes;
}

ErrorCode sound_stream_open(const char* file, const char* loaders, const char* adapter, int32_t subsong,
                            int for_music, SoundStream** out, const void** loader)
{
  *out = nullptr;
  if (loader) *loader = nullptr;
  const void* opened_by = nullptr;
  // The code below tests file and kind before anything here has set them, so the record has to
  // start zeroed: no file and STREAM_UNKNOWN.
  auto* s = static_cast<SoundStream*>(mem_alloc(sizeof(SoundStream), 1));
  if (!s) return ERR_MEM;
  // The audio output only knows the AudioStream inside; the hooks at the end of this file find
  // their way back through owner.
  s->audio.owner = s;
  s->seekable = 1;
  s->subsong_count = 1;
  s->for_music = for_music ? 1 : 0;

  if (plugin_stream_open(s, file, loaders, adapter, subsong, &opened_by)) {
    s->kind = STREAM_PLUGIN;
  } else if (loaderlist_match(loaders, "inbuilt", 0)) {
    // A file that can't be opened fails right here, without a try of the native decoder.
    if (!(s->file = vfs_open(file, VFS_READ, adapter))) return fail(s, ERR_READFILE, file);
    open_inbuilt(s);
  }
  // Still unknown for either of two reasons: the list did not admit the inbuilt readers, or they
  // did not take the file.
  if (s->kind == STREAM_UNKNOWN) {
    if (!loaderlist_match(loaders, "native", 0)) return fail(s, ERR_OPENSOUND2, file);
    // The file is open already when the inbuilt readers looked at it, and is then used again; with
    // a list naming only "native" it is opened here.
    if (!s->file && !(s->file = vfs_open(file, VFS_READ, adapter))) return fail(s, ERR_READFILE, file);
    if (ErrorCode code = native_stream_open(s, file)) return fail(s, code, file);
    s->kind = STREAM_NATIVE;
    opened_by = SOUND_LOADER_NATIVE;
  }
  // Derived last, since bits, channels and the signed flag come from whichever loader took the
  // file.
  s->format = sample_format_of(s->audio.bits, s->audio.channels, (s->flags & STREAMFLAG_SIGNED) != 0);
  *out = s;
  if (loader) *loader = opened_by;
  return ERR_NONE;
}

int64_t sound_stream_read(SoundStream* s, void* buffer, int64_t frames, int* end)
{
  int ended = 0;
  int64_t got = 0;
  // A request for zero or fewer frames delivers nothing, doesn't report the end, and sets the
  // counts of the last read to 0.
  if (frames > 0) {
    if (inbuilt_kind(s->kind)) {
      // With a length of 1000 and the position at 900, a request for 256 is cut to 100 and ended
      // becomes 1. A request for exactly 100 is met in full and doesn't report the end; the next
      // one gives 0 frames and does.
      const int64_t left = std::max<int64_t>(s->audio.length - s->audio.position, 0);
      const int64_t n = std::min(frames, left);
      auto* out = static_cast<uint8_t*>(buffer);
      got = n > 0 ? (s->kind == STREAM_RIFF_WAVE ? wave_read_frames(s, out, n) : iff_read_frames(s, out, n)) : 0;
      ended = got < frames;
      s->audio.position += got;
    } else if (s->kind == STREAM_NATIVE) {
      got = native_stream_read(s, buffer, frames, &ended);
      s->audio.position += got;
    } else if (s->kind == STREAM_PLUGIN) {
      got = plugin_stream_read(s, buffer, frames, &ended);
    } else if (s->kind == STREAM_CUSTOM) {
      got = custom_stream_read(s->custom, buffer, frames, &ended);
      s->audio.position += got;
    } else {
      ended = 1;  // modules are rendered by the module player
    }
  }
  s->last_frames = static_cast<int32_t>(std::min<int64_t>(got, INT32_MAX));
  // Multiplied in 64 bits and then limited, so a very large read can't wrap the 32-bit fields.
  s->last_bytes = static_cast<int32_t>(std::min<int64_t>(got * s->audio.bytes_per_frame, INT32_MAX));
  if (end) *end = ended;
  return got;
}

void sound_stream_seek(SoundStream* s, int64_t frame)
{
  if (inbuilt_kind(s->kind)) {
    // A target outside the stream leaves the position where it was. Custom streams and modules
    // have no branch here, so for them only the clock below changes.
    if (frame >= 0 && frame < s->audio.length) s->audio.position = frame;
  } else if (s->kind == STREAM_NATIVE) {
    native_stream_seek(s, frame);
  } else if (s->kind == STREAM_PLUGIN) {
    plugin_stream_seek(s, frame);
  }
  // The play clock moves to the asked time even where the position stayed.
  const int32_t rate = s->audio.frequency;
  // Negative frames count as 0 for the clock. Frame 66150 at 44100 Hz gives 1 second and a rest of
  // 22050 frames, which is 500000 microseconds. The 64-bit f keeps the product from overflowing,
  // and an unset rate gives time zero instead of a division by zero.
  const int64_t f = std::max<int64_t>(frame, 0);
  s->play_clock = rate > 0 ? TimeValue{static_cast<uint32_t>(f / rate),
                                       static_cast<uint32_t>(f % rate * 1000000 / rate)}
                           : TimeValue{0, 0};
  s->start_time = TimeValue{0, 0};
}

void stream_seek_ms(SoundStream* s, int64_t ms) { sound_stream_seek(s, ms_to_frames(ms, s->audio.frequency)); }

void sound_stream_close(SoundStream* s)
{
  if (!s) return;
  // The kind's own part goes first, because a native decoder reads from the file that is closed
  // after it.
  switch (s->kind) {
    case STREAM_NATIVE: native_stream_close(s); break;
    case STREAM_PLUGIN: plugin_stream_close(s); break;
    case STREAM_CUSTOM: custom_stream_free(s->custom); break;
    default: break;
  }
  if (s->file) vfs_close(s->file);
  mem_free(s->scratch);
  mem_free(s);
}

const char* sound_stream_format_name(const SoundStream* s)
{
  switch (s->kind) {
    case STREAM_IFF_8SVX: return "IFF 8SVX";
    case STREAM_IFF_16SV: return "IFF 16SV";
    case STREAM_RIFF_WAVE: return "RIFF WAVE";
    case STREAM_NATIVE: return "DirectShow stream";
    case STREAM_PLUGIN: return plugin_stream_format_name(s);
    case STREAM_CUSTOM: return "Custom stream";
    case STREAM_PROTRACKER: return "Protracker";
    default: return "Unknown";
  }
}

int sound_file_is_sample(const char* file, const char* loaders, const char* adapter)
{
  SoundStream* s = nullptr;
  if (sound_stream_open(file, loaders, adapter, 0, 0, &s, nullptr) != ERR_NONE) return 0;
  // A tracker module does open as a stream, but no reader gives it a length in bytes, so it is not
  // a sample.
  const int sample = s->length_bytes != 0 && s->audio.bytes_per_frame != 0 && s->audio.bits != 0;
  sound_stream_close(s);
  return sample;
}

int music_file_identify(const char* file, const char* loaders, const char* adapter, char* name, size_t size)
{
  SoundStream* s = nullptr;
  if (sound_stream_open(file, loaders, adapter, 0, 1, &s, nullptr) != ERR_NONE) {
    text_copy_bounded(name, size, "Unknown");
    return 0;
  }
  // Copied before the close, as a plug-in's name is asked of the open stream.
  text_copy_bounded(name, size, sound_stream_format_name(s));
  sound_stream_close(s);
  return 1;
}

int64_t sound_stream_hook_read(AudioStream* a, void* buffer, int64_t frames, int* end)
{
  return sound_stream_read(static_cast<SoundStream*>(a->owner), buffer, frames, end);
}

int64_t sound_stream_hook_seek(AudioStream* a, int64_t frame)
{
  auto* s = static_cast<SoundStream*>(a->owner);
  sound_stream_seek(s, frame);
  // Taken from the play clock, not the position, so the answer is the asked time even where the
  // seek left the position alone. 1 second and 500000 microseconds give 1500.
  return int64_t{s->play_clock.seconds} * 1000 + s->play_clock.microseconds / 1000;
}

ErrorCode sound_stream_hook_ring_start(AudioStream* a)
{
  // Only a native decoder has a ring; a stream without one counts as started.
  return a->native ? native_ring_start(a->native) : ERR_NONE;
}

void sound_stream_hook_ring_stop(AudioStream* a)
{
  if (a->native) native_ring_stop(a->native);
}

void sound_stream_fill_hooks(AudioHooks* hooks)
{
  hooks->stream_read = sound_stream_hook_read;
  hooks->stream_seek = sound_stream_hook_seek;
  hooks->ring_start = sound_stream_hook_ring_start;
  hooks->ring_stop = sound_stream_hook_ring_stop;
}
