// The audio channels as the sound output sees them. The channel table and
// its records belong to the sound library; this header holds the fields the
// output reads and writes, the stream fields it uses, and the calls it makes
// back into the library, which the library installs at start-up. Pointers to
// the library's own objects stay opaque here.
#pragma once

#include <atomic>
#include <cstdint>

#include "base/error_codes.h"

struct Lock;
struct NativeDecoder;
struct SoftBuffer;
struct WorkerThread;

enum : int32_t {
  CHANNEL_FREE = 0,
  CHANNEL_SAMPLE_PREPARED = 1,
  CHANNEL_SAMPLE_PLAYING = 2,
  CHANNEL_MODULE = 3,
  CHANNEL_STREAM = 4,
  CHANNEL_FINISHED = 8,
};

// Sound events the output and the native video player post.
enum : int32_t {
  SOUND_EVENT_SAMPLE_END = 5,
  SOUND_EVENT_SAMPLE_LOOP = 6,
  SOUND_EVENT_MUSIC_END = 7,
  SOUND_EVENT_VIDEO_END = 8,
};

// What the output uses of a played stream; the library's stream record
// keeps one and points back at itself through owner.
struct AudioStream {
  void* owner;
  int32_t bits, bytes_per_frame, channels, frequency;
  int64_t length;           // frames
  int64_t position;         // frames; 0 once a playing ends
  int64_t resume_position;  // where a paused stream goes on
  NativeDecoder* native;    // the native decoder of such a stream, else NULL (its ring goes through the hooks)
};

struct AudioChannel {
  std::atomic<int32_t> state;  // a streaming thread stores 8 with release order
  int32_t previous_state;      // the state it had when it became 8
  int32_t index;               // its place in the table
  void* owner;                 // the library's record (object, sample, music)
  SoftBuffer* sample;          // the played sample's own buffer
  AudioStream* stream;
  void* module;                // state for module_render
  int32_t loop_count;          // passes to play, 0 endless
  int32_t current_pass;        // from 1
  int64_t last_pass_frames;
  int32_t last_pass_ms, pass_ms;
  int32_t volume;              // 0..64
  int32_t first_fill, end_reached, end_scheduled;
  int64_t start_position;      // the stream position where playing began
  int64_t highest_position;    // the highest position reported
  std::atomic<int64_t> end_position;  // frames from the start position to the end of the data; -1 before
  int32_t rate, bytes_per_frame, channels, bits;
  int64_t play_position;
  int64_t end_frame;           // where the data ends inside the buffer
  uint32_t buffer_bytes;
  int32_t first_half_next;     // the half the streaming thread fills next
  int32_t thread_start_result;
  std::atomic<int32_t> stream_end;  // set when the end reached the script: the thread stops
  std::atomic<uint64_t> notes;      // the buffer's due notifications: serial << 32 | count
  uint32_t serial;                  // bumped at every new buffer, so late notifications are dropped
  WorkerThread* thread;        // the streaming thread
  SoftBuffer* buffer;          // the playing buffer: a sample's duplicate or a stream's ring of halves
};

struct ChannelTable {
  AudioChannel* channels;
  int32_t count;
  Lock* lock;  // re-entrant; taken before the sound-event lock
};

// The calls back into the sound library; any may be NULL (then nothing
// happens, or nothing is read).
struct AudioHooks {
  // An audio-adapter plug-in plays the channels: the output keeps out.
  int (*adapter_installed)();
  // Whether the script wants sound events of that kind.
  int (*event_wished)(int32_t kind);
  // Posts a SoundEvent for the channel's object (sound_event_post).
  void (*post_event)(AudioChannel* channel, int32_t kind, int64_t a, int64_t b, int64_t c, int wake);
  // Reads frames of the stream; *end set when the data ended.
  int64_t (*stream_read)(AudioStream* stream, void* buffer, int64_t frames, int* end);
  // Seeks the stream; its play time in milliseconds.
  int64_t (*stream_seek)(AudioStream* stream, int64_t frame);
  // The decode ring of a native stream (native_ring_start, native_ring_stop
  // on its decoder): started when a channel plays it, stopped when reaped.
  ErrorCode (*ring_start)(AudioStream* stream);
  void (*ring_stop)(AudioStream* stream);
  // Mixes frames of 16-bit stereo at 48000 Hz.
  void (*module_render)(void* module, int16_t* buffer, int frames);
  // The channel's music has played to its end.
  void (*music_mark_stopped)(AudioChannel* channel);
  // The video engine's sound: 0, or -1 when its decoder stopped.
  int (*video_read_audio)(void* engine, void* buffer, int bytes, WorkerThread* server);
};

void audio_set_hooks(const AudioHooks* hooks);
const AudioHooks& audio_hooks();
// The library's table (NULL before the library opens).
void audio_set_channel_table(ChannelTable* table);
ChannelTable* audio_channel_table();
