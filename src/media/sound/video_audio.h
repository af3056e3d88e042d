// A video's sound on an audio channel: the video engine reserves a channel
// (state 7) when a video with sound starts, and its audio server thread feeds
// it. On the platform path the platform's video sound output plays it; on an
// adapter path the channel (state 5) pulls the fed blocks, silence when none
// is ready. The engine's PCM comes through VideoChannelSeams::read_audio.
#pragma once

#include <cstdint>

#include "base/error_codes.h"
#include "pantomime/vm_api.h"

struct VmState;
struct WorkerThread;
struct VideoAudioFeed;

// What the engine hands over of a video with sound.
struct VideoAudioRequest {
  void* engine;        // handed back to read_audio
  ObjectRef video;
  int32_t channel;     // 0-based, -1 for the first free one; the channel taken comes back
  int32_t channels;    // 1 or 2, 16-bit PCM
  int32_t frequency;
  int32_t volume;      // 0..64
  int32_t block_frames;  // the adapter's audiovalue1, else 2048
};

// channel_alloc with state 7 (ERR_NOCHANNEL, ERR_CHANNELRANGE); the channel
// remembers the engine and the volume.
ErrorCode video_audio_reserve(VmState* s, VideoAudioRequest* request);
// On the server thread: a feed of up to two blocks, NULL when out of memory
// (or, on the platform path, when the output cannot be made).
VideoAudioFeed* video_audio_feed_create(const VideoAudioRequest* request, WorkerThread* server);
// One step of the server: 0 to go on, an ErrorCode, -1 once the thread was
// asked to stop.
int video_audio_feed_step(WorkerThread* server, VideoAudioFeed* feed);
// The sound stops (the video ended or stops); the feed stays.
void video_audio_stop(VideoAudioFeed* feed);
// Stops when not stopped yet, frees the channel (state 0) and the feed.
void video_audio_feed_free(VideoAudioFeed* feed);
// The volume of the engine's channel, or of channel (0-based; -1 for the
// engine's own).
void video_audio_set_volume(void* engine, int32_t volume, int32_t channel);
// Any thread: sample frames the output has played of what the feed handed
// it (the engine's clock subtracts what is still held unplayed).
uint64_t video_audio_frames_played(VideoAudioFeed* feed);
// The adapter's pull of a state-5 channel: the queued bytes, zeros for the rest.
int32_t video_audio_pull(VideoAudioFeed* feed, void* buffer, int32_t frames);
