// The sound of a video: a looping buffer of two halves that the video's
// audio server thread refills, from the video engine's hook or from the
// reader the format names.
#include <mutex>
#include <new>
#include <vector>

#include "platform/audio_levels.h"
#include "platform/audio_mixer.h"
#include "platform/audio_output.h"
#include "platform/timer.h"
#include "platform/worker.h"

// Plays a video's sound from a looping buffer of two halves, driven by repeated video_sound_step
// calls on the server thread. The first step fills the first half and starts the buffer; later
// ones refill the half the cursor is not in. The mutex guards the started, stopped and paused
// flags, so that pausing, stopping and the first start agree on whether the buffer may play.
// Reading the PCM happens outside it.
struct VideoSoundOutput {
  SoftBuffer* buffer = nullptr;
  bool first_half_last = true;  // which half was filled last (server thread)
  uint32_t bytes = 0;
  VideoSoundFormat format{};
  WorkerThread* server = nullptr;
  std::vector<uint8_t> scratch;
  // Whether the buffer plays, against the callers on other threads.
  std::mutex lock;
  bool started = false;
  bool stopped = false;
  bool paused = false;
};

namespace {

// The caller holds out->lock. Play continues from the cursor, so this serves both the first start
// and a resume.
void play_if_due(VideoSoundOutput* out)
{
  if (out->started && !out->stopped && !out->paused) soft_buffer_play(out->buffer, 1);
}

}  // namespace

VideoSoundOutput* video_sound_create(const VideoSoundFormat* format, WorkerThread* server)
{
  if (!format || format->block_frames <= 0 || sound_device_open() != ERR_NONE) return nullptr;
  auto* out = new (std::nothrow) VideoSoundOutput;
  if (!out) return nullptr;
  out->format = *format;
  out->server = server;
  // Two bytes per sample: stereo blocks of 1024 frames make a buffer of 2 x 1024 x 4 = 8192 bytes.
  uint32_t bpf = 2u * static_cast<uint32_t>(format->channels);
  out->buffer = soft_buffer_create(sound_device_mixer(), 16, format->channels, format->rate,
                                   2u * static_cast<uint32_t>(format->block_frames) * bpf);
  if (!out->buffer) {
    delete out;
    return nullptr;
  }
  out->bytes = soft_buffer_bytes(out->buffer);
  return out;
}

int video_sound_fill_half(VideoSoundOutput* out, int first_half)
{
  uint32_t half = out->bytes / 2;
  uint32_t bpf = static_cast<uint32_t>(soft_buffer_bytes_per_frame(out->buffer));
  uint32_t bytes = half / bpf * bpf;
  // Zeroed first, so whatever the reader leaves unwritten plays as silence.
  out->scratch.assign(bytes, 0);
  VideoSoundRead read = out->format.read ? out->format.read : audio_hooks().video_read_audio;
  int r = read ? read(out->format.engine, out->scratch.data(), static_cast<int>(bytes), out->server) : 0;
  soft_buffer_write(out->buffer, first_half ? 0 : half, out->scratch.data(), bytes);
  return r;
}

int video_sound_step(WorkerThread* server, VideoSoundOutput* out)
{
  if (worker_thread_should_stop(server)) return -1;
  bool started, idle;
  {
    std::lock_guard<std::mutex> hold(out->lock);
    started = out->started;
    // A pause before the start does not idle: the first half is still filled, and play_if_due
    // holds it back until the resume.
    idle = out->stopped || (started && out->paused);
  }
  if (idle) {
    sleep_ms(1);
    return 0;
  }
  if (!started) {
    // Filled before the lock is taken, so a slow reader does not block pause, stop or volume
    // calls.
    int r = video_sound_fill_half(out, 1);
    std::lock_guard<std::mutex> hold(out->lock);
    soft_buffer_set_volume(out->buffer, volume_to_db(out->format.volume));
    soft_buffer_set_position(out->buffer, 0);
    out->started = true;
    out->first_half_last = true;
    play_if_due(out);
    return r < 0 ? r : 0;
  }
  uint32_t half_frames = soft_buffer_frames(out->buffer) / 2;
  bool in_first = soft_buffer_position(out->buffer) < half_frames;
  int r = 0;
  // With halves of 1024 frames, a cursor at 300 and the first half filled last, the second half is
  // refilled at byte 4096.
  if (in_first && out->first_half_last) {
    r = video_sound_fill_half(out, 0);
    out->first_half_last = false;
  } else if (!in_first && !out->first_half_last) {
    r = video_sound_fill_half(out, 1);
    out->first_half_last = true;
  }
  if (r < 0) return r;
  sleep_ms(1);
  return 0;
}

void video_sound_stop(VideoSoundOutput* out)
{
  std::lock_guard<std::mutex> hold(out->lock);
  soft_buffer_stop(out->buffer);
  // Nothing clears this flag, so a later unpause does not restart the buffer.
  out->stopped = true;
}

void video_sound_pause(VideoSoundOutput* out, int paused)
{
  std::lock_guard<std::mutex> hold(out->lock);
  out->paused = paused != 0;
  // The cursor stays in place, and the server's steps idle without refilling until the resume.
  if (out->paused) soft_buffer_stop(out->buffer);
  else play_if_due(out);
}

uint64_t video_sound_played(VideoSoundOutput* out)
{
  uint32_t frame = 0;
  uint64_t cycles = 0;
  soft_buffer_cursor(out->buffer, &frame, &cycles);
  // With 2048 frames, 3 cycles and frame 100, 6244 frames have played.
  return cycles * soft_buffer_frames(out->buffer) + frame;
}

void video_sound_set_volume(VideoSoundOutput* out, int volume)
{
  std::lock_guard<std::mutex> hold(out->lock);
  // Kept because the first step sets the volume from the format.
  out->format.volume = volume;
  soft_buffer_set_volume(out->buffer, volume_to_db(volume));
}

void video_sound_free(VideoSoundOutput* out)
{
  if (!out) return;
  // The server thread must be done with the output by now, since its lock and scratch memory go
  // with it.
  soft_buffer_release(out->buffer);  // stops it first
  delete out;
}
