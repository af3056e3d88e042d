// What the channels need of the music code and of the video library, which
// are built beside them: each fills its table at its library open. An empty
// entry means the service is not there (nothing plays of that kind).
#pragma once

#include <cstdint>

#include "base/error_codes.h"
#include "pantomime/vm_api.h"

struct VmState;
struct AudioChannel;
struct WorkerThread;

struct MusicChannelSeams {
  // Stops the music playing on the channel (states 3, 4 and 6) as StopMusic
  // stops it. The channels call it only while no FillMusicBuffer handler runs.
  ErrorCode (*stop)(VmState* s, AudioChannel* channel);
  // 1 while the script's FillMusicBuffer handler runs: music is not stopped then.
  int (*inside_fill_callback)();
  // SetChannelVolume on a music channel: the record's volume and the channel's.
  ErrorCode (*set_volume)(VmState* s, AudioChannel* channel, int32_t volume);
  // The output's module rendering and the end of a music played out.
  void (*module_render)(void* module, int16_t* buffer, int frames);
  void (*mark_stopped)(AudioChannel* channel);
  // The adapter path: the pull of a module (3) or stream (4) channel, and
  // the release of a stream channel that ended a second ago.
  int32_t (*adapter_pull)(AudioChannel* channel, void* buffer, int32_t frames);
  void (*adapter_reap)(AudioChannel* channel);
};

struct VideoChannelSeams {
  // channel_stop on a video's channel: the video library stops the video.
  ErrorCode (*stop)(VmState* s, ObjectRef video);
  // SetChannelVolume on a video's channel.
  ErrorCode (*set_volume)(VmState* s, ObjectRef video, int32_t volume);
  // video_engine_read_audio: exactly bytes of 16-bit PCM into buffer; 0, or
  // -1 once the calling thread was asked to stop.
  int (*read_audio)(void* engine, void* buffer, int bytes, WorkerThread* thread);
};

MusicChannelSeams& music_channel_seams();
VideoChannelSeams& video_channel_seams();
