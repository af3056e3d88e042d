// The native video driver's record, shared by its playing and its frame grab.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "platform/ffmpeg/ffmpeg_input.h"
#include "platform/ffmpeg/packet_queue.h"
#include "platform/ffmpeg/video_decode.h"
#include "platform/native_video.h"

struct VideoSoundOutput;
struct WorkerThread;
struct VideoGrab;

enum VideoRun : int { VIDEO_STOPPED = 0, VIDEO_PLAYING = 1, VIDEO_PAUSED = 2, VIDEO_ENDED = 3 };

struct NativeVideoGeometry {
  int32_t x, y, width, height;
  int smooth;
};

struct NativeVideo {
  std::string name;  // for messages
  NativeVideoSource source{};
  NativeVideoSink sink{};
  NativeVideoClock clock{};
  bool free_running = false;
  NativeVideoInfo info{};
  FfmpegInput input;
  AVFormatContext* format = nullptr;  // the input's
  int video_index = -1, audio_index = -1;
  int64_t origin_us = 0;    // the container's start: media time 0
  int64_t duration_us = 0;
  PictureDecoder pictures;  // the picture thread's while it runs, else the caller's
  SoundDecoder sound;       // the audio thread's
  bool sound_usable = false;

  // ---- The caller's thread only ----
  bool threads_up = false;
  bool fresh = true;            // nothing read since the open
  bool positioned = false;      // ahead holds the pictures from start_from_us
  int64_t start_from_us = 0;
  bool ended_at_end = false;    // ended and not sought since: a start plays from 0
  std::thread demuxer, picture_thread;
  WorkerThread* audio_thread = nullptr;
  // Pictures decoded by positioning, shown first: the picture thread's
  // while it runs.
  Picture ahead[2];
  int ahead_at = 2;

  // ---- Under lock; wake tells every change ----
  std::mutex lock;
  std::condition_variable wake;
  VideoRun run = VIDEO_STOPPED;
  bool stopping = false;        // the threads end
  bool demuxer_ended = false;
  PacketQueue video_queue, audio_queue;
  bool sound_fed = false;       // the audio thread takes the sound's packets
  bool sound_live = false;      // the clock is the sound's
  VideoSoundOutput* sound_out = nullptr;
  int volume = 64;
  int64_t sound_base_us = 0;        // media time of the sound's first frame
  int64_t sound_written_frames = 0;
  int64_t sound_end_frames = -1;    // where the sound's data ended, -1 before
  int64_t mono_base_us = 0, mono_anchor_us = 0;  // clock = base + (now - anchor)
  int64_t free_clock_us = 0;        // free running: the last picture's time
  int64_t frozen_us = 0;            // the position while not playing

  // ---- Under picture_lock: what is shown and where ----
  std::mutex picture_lock;
  NativeVideoGeometry geometry{};
  Picture kept;                 // the last picture out, at source size
  SwsContext* scaler = nullptr;

  VideoGrab* grab = nullptr;
};

void native_video_grab_free(NativeVideo* video);
