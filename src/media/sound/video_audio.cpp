/*
 * Carries a video's sound from its engine to an audio channel, either through the platform's own
 * video output or, when an audio adapter is installed, through a queue the adapter pulls from. A
 * channel is reserved first, then a feed is created on it, and a server thread steps the feed
 * until it is told to stop. On the adapter path each step reads PCM from the engine and appends it
 * to the queue, while the pull drains the front and counts the frames for the played position. The
 * queue is the state both sides share, and the feed's lock guards it; the channel table has a lock
 * of its own.
 */
#include "media/sound/video_audio.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "media/sound/audio_adapter.h"
#include "media/sound/audio_channels.h"
#include "media/sound/channel_seams.h"
#include "media/sound/sample_format.h"
#include "platform/audio_output.h"
#include "platform/timer.h"
#include "platform/worker.h"

// One feed serves one path for its whole life: with output set the platform does the work and the
// queue stays empty, without it the queue is used. The lock covers queue and queued only.
struct VideoAudioFeed {
  VideoAudioRequest request{};
  AudioChannel* channel = nullptr;
  WorkerThread* server = nullptr;
  VideoSoundOutput* output = nullptr;  // the platform path
  // The adapter path: up to two blocks queued for the pull.
  std::mutex lock;
  std::vector<uint8_t> queue;
  size_t queued = 0;
  // Belongs to the step alone, so the engine can fill it without the lock. It is as large as the
  // queue, so any free space fits.
  std::vector<uint8_t> scratch;
  int32_t bytes_per_frame = 0;
  bool started = false;
  bool stopped = false;
  std::atomic<uint64_t> pulled{0};  // frames the adapter has pulled of the queued blocks
};

namespace {

// Fills buffer with PCM from the engine; the callers take a negative result as failure. With no
// reader installed it gives silence and 0, and the feed runs on.
int read_engine(VideoAudioFeed* f, uint8_t* buffer, size_t bytes)
{
  const VideoChannelSeams& v = video_channel_seams();
  if (!v.read_audio) {
    std::memset(buffer, 0, bytes);
    return 0;
  }
  return v.read_audio(f->request.engine, buffer, static_cast<int>(bytes), f->server);
}

// The first step on an adapter: one block queued, then the channel.
int start_adapter_feed(VideoAudioFeed* f)
{
  // The queue holds two blocks, so half of it is one.
  const size_t block = f->queue.size() / 2;
  int r = read_engine(f, f->scratch.data(), block);
  if (r < 0) return r;
  {
    std::lock_guard<std::mutex> hold(f->lock);
    std::memcpy(f->queue.data(), f->scratch.data(), block);
    f->queued = block;
  }
  // The first block is queued before the adapter channel is allocated, so a pull that comes at
  // once already finds sound.
  AudioChannel* c = f->channel;
  c->state.store(CHANNEL_VIDEO_PLAYING);
  const int32_t format = f->request.channels == 1 ? SAMPLEFMT_MONO16 : SAMPLEFMT_STEREO16;
  if (ErrorCode code = adapter_channel_alloc(c, format, f->request.frequency, f->request.volume)) return code;
  f->started = true;
  return r;
}

}  // namespace

ErrorCode video_audio_reserve(VmState* s, VideoAudioRequest* request)
{
  // In and out: the wanted channel goes in, and the one really reserved is written back to the
  // request, where the feed's creation looks for it.
  int32_t index = request->channel;
  AudioChannel* c = nullptr;
  if (ErrorCode code = channel_alloc(s, CHANNEL_VIDEO_RESERVED, request->video, &index, &c)) return code;
  ChannelTableLock hold;
  channel_record(c)->video_engine = request->engine;
  c->volume = request->volume;
  request->channel = index;
  return ERR_NONE;
}

VideoAudioFeed* video_audio_feed_create(const VideoAudioRequest* request, WorkerThread* server)
{
  AudioChannel* c = channel_at(request->channel);
  // Refused before anything is allocated: an unknown channel, an empty block, or a channel count
  // other than mono and stereo.
  if (!c || request->block_frames <= 0 || (request->channels != 1 && request->channels != 2)) return nullptr;
  auto* f = new (std::nothrow) VideoAudioFeed;
  if (!f) return nullptr;
  f->request = *request;
  f->channel = c;
  f->server = server;
  f->bytes_per_frame = 2 * request->channels;
  if (audio_adapter_installed()) {
    // Samples are 16-bit, so 1024 stereo frames of 4 bytes make a block of 4096 bytes and a queue
    // of 8192.
    const size_t block = size_t(request->block_frames) * size_t(f->bytes_per_frame);
    f->queue.assign(2 * block, 0);
    f->scratch.assign(2 * block, 0);
  } else {
    const VideoSoundFormat format{request->engine, request->channels, request->frequency, request->block_frames,
                                  request->volume, nullptr};
    if (!(f->output = video_sound_create(&format, server))) {
      delete f;
      return nullptr;
    }
  }
  // The channel learns of the feed only when it is complete; every failure above leaves the record
  // untouched.
  ChannelTableLock hold;
  channel_record(c)->feed = f;
  return f;
}

int video_audio_feed_step(WorkerThread* server, VideoAudioFeed* f)
{
  if (f->output) return video_sound_step(server, f->output);
  if (worker_thread_should_stop(server)) return -1;
  if (!f->started) return start_adapter_feed(f);
  int r = 0;
  if (!f->stopped) {
    size_t space;
    {
      std::lock_guard<std::mutex> hold(f->lock);
      // Only this thread adds to the queue. A pull during the engine's read can only make more
      // room, so the space measured here still fits later.
      space = f->queue.size() - f->queued;
    }
    space -= space % size_t(f->bytes_per_frame);
    if (space) {
      // The engine may block: it is read outside the lock the pull takes.
      r = read_engine(f, f->scratch.data(), space);
      if (r >= 0) {
        std::lock_guard<std::mutex> hold(f->lock);
        // Appended at the current value of queued, read again under the lock, because a pull may
        // have moved the rest to the front meanwhile.
        std::memcpy(f->queue.data() + f->queued, f->scratch.data(), space);
        f->queued += space;
      }
    }
    // Keeps the server from spinning while the queue is full.
    sleep_ms(1);
  }
  return worker_thread_should_stop(server) ? -1 : r;
}

void video_audio_stop(VideoAudioFeed* f)
{
  if (f->stopped) return;
  // Set first, so a second stop, such as the one in video_audio_feed_free, does nothing. An
  // adapter channel is released only if the first step got as far as allocating it.
  f->stopped = true;
  if (f->output) video_sound_stop(f->output);
  else if (f->started) adapter_channel_release(f->channel);
}

void video_audio_feed_free(VideoAudioFeed* f)
{
  if (!f) return;
  video_audio_stop(f);
  if (f->output) video_sound_free(f->output);
  {
    ChannelTableLock hold;
    // The channel is cleared only while it still points to this feed; otherwise it has passed to
    // another use and must be left alone.
    if (channel_record(f->channel)->feed == f) channel_clear(f->channel);
  }
  delete f;
}

void video_audio_set_volume(void* engine, int32_t volume, int32_t channel)
{
  ChannelTableLock hold;
  AudioChannel* c = nullptr;
  // A negative channel asks for a search: the first channel whose record holds this engine is
  // taken.
  if (channel >= 0) {
    c = channel_at(channel);
  } else {
    for (int32_t i = 0; i < audio_channel_count() && !c; i++)
      if (channel_record(channel_at(i))->video_engine == engine) c = channel_at(i);
  }
  ChannelRecord* r = channel_record(c);
  if (!r) return;
  c->volume = volume;
  if (audio_adapter_installed()) adapter_channel_set(c, volume, -1, -1);
  else if (r->feed && r->feed->output) video_sound_set_volume(r->feed->output, volume);
}

int32_t video_audio_pull(VideoAudioFeed* f, void* buffer, int32_t frames)
{
  const size_t wanted = size_t(frames) * size_t(f->bytes_per_frame);
  std::lock_guard<std::mutex> hold(f->lock);
  // With 1024 frames asked and 600 queued, 600 are copied, 424 are filled with silence and 1024
  // are returned, but pulled grows by 600 only. The played position thus doesn't run ahead of the
  // sound when the engine is late.
  const size_t n = std::min(wanted, f->queued);
  std::memcpy(buffer, f->queue.data(), n);
  std::memset(static_cast<uint8_t*>(buffer) + n, 0, wanted - n);
  // The rest moves to the front over its own bytes, hence memmove and not memcpy.
  std::memmove(f->queue.data(), f->queue.data() + n, f->queued - n);
  f->queued -= n;
  f->pulled.fetch_add(n / size_t(f->bytes_per_frame));
  return frames;
}

uint64_t video_audio_frames_played(VideoAudioFeed* f)
{
  return f->output ? video_sound_played(f->output) : f->pulled.load();
}
