// The VideoEngine: one per video the system's own engine plays. A decoder
// thread reads packets ahead into two queues; the video server decodes
// pictures into a queue of two slots and gives each its display time; the
// refresh thread shows each at its time through the display's frame queue;
// the audio server feeds the sound to an audio channel, and that sound is
// the clock the pictures follow. The script thread drives it through the
// driver switch (video_driver.h). Flags the threads share are atomics.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "media/sound/video_audio.h"
#include "media/video/engine/packet_queue.h"
#include "media/video/engine/video_decoder.h"
#include "pantomime/vm_api.h"
#include "pixel/geometry/scale_kernels.h"

struct VmState;
struct DisplayRecord;
struct SpriteListEntry;
struct VideoDriver;
struct VideoAudioFeed;
struct WorkerThread;
struct PlatformEvent;

enum : int32_t { ENGINE_AUDIO_BYTES = 262144 };

struct PictureSlot {
  uint32_t* pixels;       // (shown width + 64) x shown height
  int32_t stride;         // pixels per row of the contents
  double display_time;    // wall clock, seconds
  double picture_time;    // in the video, seconds
  int32_t byte_position;
};

// The engine's clock (seconds); tests install a fake one.
using EngineClock = double (*)();

struct VideoEngine {
  // ---- Decoder
  VideoDecoder decoder{};
  int32_t width = 0, height = 0, duration_ms = 0, sample_rate = 0, channels = 0;
  int32_t seek_by_bytes = 0, byte_rate = 0, argb_output = 0, seekable = 0;
  double frame_duration = 0;
  int64_t file_size = -1;
  int no_audio = 1;

  // ---- Geometry (script thread; x and y also read by the refresh thread under the draw lock)
  int32_t x = 0, y = 0, shown_width = 0, shown_height = 0;
  std::atomic<int> started{0};
  std::atomic<int> smooth{0};
  std::atomic<DisplayRecord*> display{nullptr};
  std::atomic<void*> layer{nullptr};
  std::atomic<SpriteListEntry*> sprite_entry{nullptr};
  VideoDriver* driver = nullptr;
  VmState* vm = nullptr;
  ObjectRef video{};

  // ---- Decoder output
  uint8_t* planes[3] = {};
  int32_t strides[3] = {};
  uint32_t* argb_buffer = nullptr;  // (width + 64) x height, ARGB decoders only
  uint32_t* decoded = nullptr;      // where the last ARGB picture is (source size, strides[0])

  // ---- Queues
  EnginePacketQueue audio_queue, video_queue;
  PictureSlot slots[2] = {};
  int slot_count = 0;  // buffers allocated
  int32_t queued = 0, read_index = 0, write_index = 0;  // under picture_lock
  Lock* picture_lock = nullptr;
  PlatformEvent* picture_event = nullptr;  // the video server's

  // ---- Clocks (seconds)
  double frame_timer = 0, last_picture_time = -10000, last_delay = 0;
  std::atomic<double> video_clock_decoder{0};  // the time of the next picture to come
  std::atomic<double> audio_time{0};
  std::atomic<double> frozen_clock{0}, clock_offset{0};
  std::atomic<int32_t> byte_position{-1};
  int32_t stopped_position = 0, start_position = -1;
  std::atomic<int32_t> end_position{0};
  EngineClock now = nullptr;

  // ---- Sound
  uint8_t* audio_buffer = nullptr;  // ENGINE_AUDIO_BYTES
  std::atomic<int32_t> audio_read{0}, audio_fill{0};
  EnginePacketNode* audio_node = nullptr;  // the current packet
  int32_t audio_consumed = 1;
  int32_t channel = -1, volume = 64, block_frames = 2048, bytes_per_frame = 2;
  VideoAudioRequest audio_request{};
  std::atomic<VideoAudioFeed*> feed{nullptr};
  std::atomic<uint64_t> audio_handed{0};  // bytes handed to the sound output
  int audio_stopped = 0;

  // ---- Threads and events
  WorkerThread* server = nullptr;
  WorkerThread* audio_server = nullptr;
  WorkerThread* decoder_thread = nullptr;
  WorkerThread* refresh = nullptr;
  PlatformEvent* refresh_wake = nullptr;
  PlatformEvent* refresh_ack = nullptr;
  std::atomic<int> refresh_waits{0};

  // ---- Locks
  std::mutex geometry_lock;
  std::mutex draw_lock;

  // ---- Control flags
  std::atomic<int> paused{0}, pause_requested{0};
  std::atomic<int> server_ack{0}, refresh_ack_flag{0}, decoder_ack{0};
  std::atomic<int> resume_pending{0};
  std::atomic<int> seek_request{0};
  std::atomic<uint32_t> seek_target{0};
  std::atomic<int> video_seek_state{0}, audio_seek_state{0};
  std::atomic<int> end_of_stream{0}, ended{0};
  int suspended = 0;  // under draw_lock
  int paused_seek = 0;
  int32_t paused_seek_position = 0;
  int rewind_before_start = 0;
  int grab_rewind = 1;
  int32_t grab_counter = 0;
  std::atomic<int> drawing{0};
  std::atomic<int> server_busy{0};  // the video server holds a packet it has not queued yet
  std::atomic<int> shown_slot{0};
  std::atomic<int64_t> pictures_shown{0};  // drawn by the refresh thread since the start

  // ---- Frame skipping (video server and refresh thread)
  std::atomic<double> skip_ratio{1.0};
  double skip_counter = 0;

  // ---- Snapshots and buffers
  uint32_t* pause_snapshot = nullptr;  // at least (width + 64) x height
  size_t pause_capacity = 0;           // pixels
  int32_t pause_width = 0, pause_height = 0, pause_stride = 0;  // width 0: none taken
  uint32_t* end_snapshot = nullptr;
  int32_t end_width = 0, end_height = 0, end_stride = 0;
  uint32_t* grab_buffer = nullptr;  // (width + 64) x height, zero-filled
  uint8_t* yuv_scratch = nullptr;   // width x height x 4
  ScaleTables tables{};
};

double engine_now(const VideoEngine* e);
// The clocks, in seconds.
double engine_video_clock(const VideoEngine* e);
double engine_audio_clock(const VideoEngine* e);
double engine_master_clock(const VideoEngine* e);
