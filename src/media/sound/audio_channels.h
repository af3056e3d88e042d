// The audio channels of the sound library: the channel table, its states and
// lock, allocation, stopping and reaping, and the sound events they post.
//
// The table is the platform's ChannelTable (platform/audio_channel.h): the
// sound output reads and writes the AudioChannel fields it knows, the
// library keeps its own fields of each channel in a ChannelRecord that the
// channel's owner points at. Two back ends play the channels: the platform's
// output, unless an audio-adapter plug-in installed itself
// (media/sound/audio_adapter.h); whatever plays is a sample, a music, a
// tracker module or the sound of a video.
//
// Script channel numbers are 1 to the count; every index here counts from 0.
// Locks: the channel-table lock (re-entrant) is taken before the platform's
// sound-event lock; the main loop takes it for the output's notifications.
#pragma once

#include <atomic>
#include <cstdint>

#include "base/error_codes.h"
#include "base/time_value.h"
#include "pantomime/vm_api.h"
#include "platform/audio_channel.h"

struct VmState;
struct SampleData;
struct VideoAudioFeed;
struct AdapterStreamFeed;

// Channel states beyond the ones the sound output knows.
enum : int32_t {
  CHANNEL_VIDEO_PLAYING = 5,     // the adapter pulls a video's sound
  CHANNEL_MUSIC_RESERVED = 6,    // a music is being started
  CHANNEL_VIDEO_RESERVED = 7,    // reserved for a video's sound
};

// What channel_query reports a channel holds.
enum : int32_t { CHANNEL_HOLDS_SAMPLE = 2, CHANNEL_HOLDS_NOTHING = 7, CHANNEL_HOLDS_MUSIC = 33, CHANNEL_HOLDS_VIDEO = 50 };

// The library's fields of one channel; AudioChannel::owner points here and
// channel points back. The output's fields (times in loop_count, the pass
// count in current_pass, pass_ms, last_pass_ms, volume, the first-pull flag
// in first_fill, stream and module) are not repeated.
struct ChannelRecord {
  AudioChannel* channel;
  ObjectRef object;          // the sample, music or video that plays here
  SampleData* sample;        // states 1 and 2
  void* music;               // the MusicRecord of states 3, 4 and 6
  // The adapter path.
  void* adapter_channel;     // AllocAudioChannel's handle
  int64_t frame_offset;      // the frame reached in the sample's current pass
  // The pull runs on the adapter's thread: what the script thread reads of
  // it is atomic (start_time is written before started is set).
  std::atomic<int32_t> pass;     // the pass count of a sample
  std::atomic<int32_t> started;  // the first pull came
  TimeValue start_time;
  std::atomic<int32_t> ended;  // the last frame was delivered
  TimeValue end_time;        // ended time plus one second: then it is reaped
  // A pull callback running for this channel: the host waits for 0 before
  // it clears the channel or frees what it plays.
  std::atomic<int32_t> in_callback;
  std::atomic<int32_t> released;  // FreeAudioChannel was called: pulls deliver nothing
  // Video sound.
  void* video_engine;
  VideoAudioFeed* feed;
  // A stream on the adapter path: its halves and server thread.
  AdapterStreamFeed* stream_feed;
};

// ---- Opening and closing ----------------------------------------------------------
// The locks, at library open; ERR_SEMAPHORE.
ErrorCode sound_locks_create();
// Opens the device once: the channel count (the adapter's, else NUMCHANNELS,
// else 8), the table, the adapter's OpenAudio or the platform's device.
// ERR_OPENAUDIO, ERR_MEM, the platform's errors. Later calls give 0.
ErrorCode audio_open(VmState* s);
int audio_is_open();
// The channel count of the open table, else the count audio_open would take.
int32_t audio_channel_count();
// CloseAudio or the platform's device close.
void audio_close();
// The very end: queued sound events, the locks and the table.
void audio_free_queues();

// ---- The channel-table lock ----------------------------------------------------------
// Held for a scope (nothing before sound_locks_create).
class ChannelTableLock {
 public:
  ChannelTableLock();
  ~ChannelTableLock();
  ChannelTableLock(const ChannelTableLock&) = delete;
  ChannelTableLock& operator=(const ChannelTableLock&) = delete;
};

// ---- Channels ---------------------------------------------------------------------------
// The channel at index, NULL outside the table or before audio_open.
AudioChannel* channel_at(int32_t index);
ChannelRecord* channel_record(AudioChannel* channel);
// Reaps first. *index -1 takes the lowest free channel (ERR_NOCHANNEL when
// none); a given index outside the table is ERR_CHANNELRANGE, a busy one is
// stopped first, and one whose music cannot be stopped now (inside a
// FillMusicBuffer handler) is ERR_NOCALLBACK, left as it is. The channel is
// cleared, gets state and object; *index becomes its index.
ErrorCode channel_alloc(VmState* s, int32_t state, ObjectRef object, int32_t* index, AudioChannel** out);
// Every field back to zero (state 0); the index and the owner stay.
void channel_clear(AudioChannel* channel);
// The object kind (CHANNEL_HOLDS_*) and object of channel index;
// ERR_CHANNELRANGE outside the table.
ErrorCode channel_query(int32_t index, int32_t* kind, ObjectRef* object);
// Stops whatever the channel plays. A sample or video that is gone only
// sets the error argument; the result is 0 unless a seam fails.
ErrorCode channel_stop(VmState* s, int32_t index);
// Shutdown: channel_stop on every channel, then reaping.
void channel_stop_all(VmState* s);
// Releases the channels whose playing is over; nothing before audio_open.
void channel_reap_finished();
// The reaper as a step of the per-line poll.
ErrorCode channel_reap_poll_step(VmState* s);

// ---- Sound events ----------------------------------------------------------------------------
// The runtime tags 12, 13, 18 and 23 set these.
enum SoundWish : int { WISH_SAMPLE_LOOP = 0, WISH_SAMPLE_END = 1, WISH_MUSIC_END = 2, WISH_VIDEO_END = 3 };
void sound_set_wish(SoundWish wish, int on);
// Whether an event of kind (5 sample end, 6 pass, 7 music end, 8 video end)
// is wished.
int sound_event_wished(int32_t kind);
// Posts an event into the platform's sound-event queue when it is wished:
// time = pass_ms x (count - 1), plus last_pass_ms for a sample end.
void sound_event_post(int32_t kind, ObjectRef object, int32_t pass_ms, int32_t count, int32_t last_pass_ms,
                      int wake);

// Installs the library's AudioHooks into the sound output (library open).
void sound_audio_hooks_install();
