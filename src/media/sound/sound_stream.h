// SoundStream: the one decoder handle through which every sound file reaches
// the sound code. Samples decode a whole stream, musics keep one open and let
// an audio channel pull frames from it, IsSample and IsMusic only look.
// A stream is opened through the loaders its LoaderList admits: sound
// plug-ins first, then the inbuilt readers (IFF 8SVX and 16SV, RIFF WAVE, the
// four-channel tracker module test), then the platform's native decoder. It
// delivers interleaved PCM frames in one SampleFormat and keeps its own
// position and play clock.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/error_codes.h"
#include "base/time_value.h"
#include "media/sound/sample_format.h"
#include "media/sound/sound_plugins.h"
#include "platform/audio_channel.h"

struct FileHandle;
struct NativeDecoder;
struct CustomStream;

enum SoundStreamKind : int32_t {
  STREAM_UNKNOWN = 0,
  STREAM_IFF_8SVX = 1,
  STREAM_IFF_16SV = 2,
  STREAM_RIFF_WAVE = 3,
  STREAM_NATIVE = 4,
  STREAM_PLUGIN = 5,
  STREAM_CUSTOM = 6,
  STREAM_PROTRACKER = 8,
};

// SoundStream flags.
constexpr uint32_t STREAMFLAG_BIG_ENDIAN = 1;  // 16-bit data arrive big-endian (only a plug-in sets it)
constexpr uint32_t STREAMFLAG_SIGNED = 2;      // samples are signed

// The loader of a stream the native decoder opened (loader_name gives
// "native" for it).
inline const void* const SOUND_LOADER_NATIVE = reinterpret_cast<const void*>(1);

struct SoundStream {
  // Format, length in frames, position and play position live in the record
  // the audio output reads (audio.owner points back here), so each has one
  // copy: bits, bytes_per_frame, channels, frequency, length, position,
  // resume_position (where the output stopped) and the native decoder.
  AudioStream audio;
  FileHandle* file;       // kinds 1, 2, 3, 8, and the file a native decoder reads
  void* plugin_handle;    // kind 5
  uint32_t flags;         // STREAMFLAG_*
  int32_t compression;    // the IFF header's compression byte
  int64_t length_bytes;
  int64_t data_offset;    // the file offset of the first PCM byte
  int32_t last_bytes, last_frames;  // delivered by the last read
  SoundStreamKind kind;
  SampleFormat format;
  int32_t bit_rate;       // kbit/s, from the native decoder's MPEG hints, else 0
  uint8_t* scratch;       // the IFF readers' stereo block
  size_t scratch_size;
  TimeValue play_clock;   // the stream time of the position at the last seek or stop
  TimeValue start_time;   // zero unless playing on an audio-adapter channel
  int32_t ms_before_start;
  uint32_t for_music;     // opened by the music commands: a native decoder streams
  uint32_t seekable;
  uint32_t subsong_count;
  CustomStream* custom;   // kind 6
  SoundPluginEntries plugin;  // kind 5: the plug-in and its entry points
};

// The record handed to a sound plug-in's OpenStream (zeroed first): 40 bytes.
struct PluginStreamInfo {
  int32_t frames;        // out
  int32_t channels;      // out
  int32_t bits;          // out
  int32_t frequency;     // out
  uint32_t flags;        // out: PLUGINSTREAM_*
  int32_t subsong;       // in: 0 for the first
  int32_t subsongs;      // in/out, preset to 1
  uint8_t zero[4];
  const char* adapter;   // in: the "adapter" option, "" for none
};
static_assert(sizeof(PluginStreamInfo) == 40 && offsetof(PluginStreamInfo, adapter) == 32 &&
                  offsetof(PluginStreamInfo, subsong) == 20 && offsetof(PluginStreamInfo, flags) == 16,
              "the plug-in interface fixes this layout");
constexpr uint32_t PLUGINSTREAM_BIG_ENDIAN = 1, PLUGINSTREAM_SIGNED = 2, PLUGINSTREAM_SEEKABLE = 4;

// Handed to StreamSamples.
struct StreamSamplesRequest {
  void* buffer;
  int32_t frames;    // wanted
  int32_t written;   // out
  int32_t end;       // out: non-zero when the stream ended
};

// Opens file. loaders is the LoaderList ("loader" option), adapter the file
// adapters' ("adapter" option); either may be NULL. *loader becomes the
// plug-in that opened it, SOUND_LOADER_NATIVE, or NULL for the inbuilt
// readers. ERR_READFILE and ERR_OPENSOUND2 with the file name, ERR_MEM, the
// native decoder's ERR_DIRECTSHOW; nothing is left after a failure.
ErrorCode sound_stream_open(const char* file, const char* loaders, const char* adapter, int32_t subsong,
                            int for_music, SoundStream** stream, const void** loader);
// Reads up to frames frames into buffer, in the stream's format; *end (may be
// NULL) is set when the stream ended before the request was met. A shortfall
// of the file inside the announced length is delivered as silence.
int64_t sound_stream_read(SoundStream* stream, void* buffer, int64_t frames, int* end);
// Moves to frame (kinds 1 to 3 only below the length; kind 5 only when
// seekable or to 0) and sets the play clock to its time.
void sound_stream_seek(SoundStream* stream, int64_t frame);
// Seeks to ms x frequency / 1000.
void stream_seek_ms(SoundStream* stream, int64_t ms);
// Releases what the kind holds and frees the record; NULL allowed.
void sound_stream_close(SoundStream* stream);
// "IFF 8SVX", "IFF 16SV", "RIFF WAVE", "DirectShow stream", the plug-in's
// name, "Custom stream", "Protracker"; "Unknown" for anything else.
const char* sound_stream_format_name(const SoundStream* stream);

// IsSample: the file opens as a stream (not for music) whose length in
// bytes, bytes per frame and bits are all non-zero.
int sound_file_is_sample(const char* file, const char* loaders, const char* adapter);
// IsMusic: 1 with the format name copied into name when the file opens as a
// music stream, else 0 with "Unknown".
int music_file_identify(const char* file, const char* loaders, const char* adapter, char* name, size_t size);

// The stream functions the audio output calls (AudioHooks): reading,
// seeking (the play time in milliseconds) and a native stream's decode ring.
int64_t sound_stream_hook_read(AudioStream* stream, void* buffer, int64_t frames, int* end);
int64_t sound_stream_hook_seek(AudioStream* stream, int64_t frame);
ErrorCode sound_stream_hook_ring_start(AudioStream* stream);
void sound_stream_hook_ring_stop(AudioStream* stream);
// Fills those four entries of hooks; the others are left as they are.
void sound_stream_fill_hooks(AudioHooks* hooks);
