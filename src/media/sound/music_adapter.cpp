// Musics on an audio adapter. A stream plays from two halves of one second
// each: the pull copies out of the current half and, when it moves on, wakes
// the channel's "Audio adapter server" thread to read the next second into
// the half it left. A module is rendered straight into the pull's buffer.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "media/sound/audio_adapter.h"
#include "media/sound/audio_channels.h"
#include "media/sound/module_player.h"
#include "media/sound/music_channels.h"
#include "media/sound/music_record.h"
#include "media/sound/sample_format.h"
#include "media/sound/sound_stream.h"
#include "platform/clock.h"
#include "platform/thread.h"
#include "platform/worker.h"

// Feeds a music stream to an adapter from two sides that share one AdapterStreamFeed: the
// adapter's pull and the server thread. adapter_stream_start fills half 0 itself, publishes the
// feed in the channel's record and wakes the server for half 1. From then on each side flips its
// own half index, and they meet only in the wake event and in end_marked. adapter_stream_stop goes
// the other way, releasing the channel before it frees the feed that the pull reads. The play
// position is taken from elapsed time plus the stream's play clock, not from the frames read,
// which run ahead.
struct AdapterStreamFeed {
  SoundStream* stream = nullptr;
  AudioChannel* channel = nullptr;
  std::vector<uint8_t> halves;  // two halves of frequency frames
  int32_t frequency = 0, bytes_per_frame = 0;
  std::mutex lock;              // the server's wake-up is set under it
  PlatformEvent* wake = nullptr;
  WorkerThread* server = nullptr;
  // The server's side.
  int32_t fill_half = 1;
  std::atomic<int32_t> end_marked{0};  // final_valid is written before it
  // Frames of the last half that count. It is at least 1, even when the last read gave nothing.
  int32_t final_valid = 0;
  // The pull's side.
  int32_t current_half = 0, frames_left = 0, last_half = 0;
};

namespace {

int64_t ms_of(const TimeValue& t) { return int64_t{t.seconds} * 1000 + t.microseconds / 1000; }

int64_t ms_since(const TimeValue& start)
{
  TimeValue now;
  current_time_sec_usec(&now);
  timeval_sub(&now, &start);
  return ms_of(now);
}

// A zero start_time means that no pull has happened since the last stop.
bool zero_time(const TimeValue& t) { return t.seconds == 0 && t.microseconds == 0; }

// Seeks without moving the stream's play clock.
void seek_keeping_clock(SoundStream* s, int64_t frame)
{
  // A looping stream is rewound while its last frames still wait in a half, and the position is
  // this clock plus the elapsed time. If the seek moved the clock, the reported position would
  // jump.
  const TimeValue clock = s->play_clock;
  sound_stream_seek(s, frame);
  s->play_clock = clock;
}

// Reads a second into half; a short read starts the next pass at frame 0,
// or marks the end when the channel's passes are done.
void fill_half(AdapterStreamFeed* f, int half)
{
  AudioChannel* c = f->channel;
  const int bpf = f->bytes_per_frame;
  uint8_t* out = f->halves.data() + size_t(half) * size_t(f->frequency) * bpf;
  int64_t done = 0;
  bool rewound = false;
  while (done < f->frequency) {
    int end = 0;
    const int64_t want = f->frequency - done;
    // A negative result counts as no frames, and one above want is cut so that done stays within
    // the half.
    const int64_t got = std::clamp<int64_t>(sound_stream_read(f->stream, out + done * bpf, want, &end), 0, want);
    done += got;
    // rewound stays set only while nothing has been read since the rewind, so a stream shorter
    // than a second can loop several times inside one half.
    if (got > 0) rewound = false;
    // With 44100 frames a half, a stream of 60000 fills half 0, then gives 15900. With a pass
    // left, the next 28200 come from its start; otherwise final_valid becomes 15900.
    if (!end && got == want) continue;
    // A rewind that gives nothing ends it too: an empty stream never loops.
    if ((c->loop_count > 0 && c->current_pass >= c->loop_count) || rewound) {
      std::memset(out + done * bpf, 0, size_t(f->frequency - done) * bpf);
      // The one frame that final_valid then claims must be silence in the stream's own format.
      if (done == 0) std::memset(out, sample_format_silence(f->stream->format), size_t(bpf));
      f->final_valid = static_cast<int32_t>(std::max<int64_t>(done, 1));
      f->end_marked.store(1, std::memory_order_release);
      return;
    }
    seek_keeping_clock(f->stream, 0);
    c->current_pass++;
    rewound = true;
  }
}

void server_body(WorkerThread* w)
{
  auto* f = static_cast<AdapterStreamFeed*>(w->data);
  thread_set_time_critical();
  worker_thread_make_stop_event(w);
  worker_thread_signal_ready(w);
  while (worker_thread_wait_event(f->wake, nullptr, w) == 0) {
    // After the end a wake changes nothing, so the half with the final frames is not overwritten.
    if (f->end_marked.load(std::memory_order_acquire)) continue;
    fill_half(f, f->fill_half);
    f->fill_half ^= 1;
  }
  worker_thread_exit(w, 0);
}

// Takes NULL and a partly built feed. The server goes first, because it waits on wake and writes
// into the halves.
void feed_free(AdapterStreamFeed* f)
{
  if (!f) return;
  if (f->server) worker_thread_stop(f->server);
  if (f->wake) close_event_handle(f->wake);
  delete f;
}

void wake_server(AdapterStreamFeed* f)
{
  std::lock_guard<std::mutex> hold(f->lock);
  set_event_handle(f->wake);
}

int32_t pull_stream(AudioChannel* c, ChannelRecord* r, uint8_t* out, int32_t frames)
{
  AdapterStreamFeed* f = r->stream_feed;
  if (!f) return 0;
  // The clock starts at the first pull, so the time spent on opening the channel is not counted as
  // played.
  if (!r->started.load()) {
    current_time_sec_usec(&f->stream->start_time);
    r->started.store(1, std::memory_order_release);
  }
  if (r->ended.load()) return 0;
  const int bpf = f->bytes_per_frame;
  int32_t done = 0;
  while (done < frames) {
    const int32_t half_length = f->last_half ? f->final_valid : f->frequency;
    const int32_t n = std::min(frames - done, f->frames_left);
    // half_length - frames_left is what was already copied from this half. At 44100 Hz in half 1
    // with 44000 frames left, the copy starts at frame 44100 + 100 = 44200.
    const size_t from = size_t(f->current_half) * size_t(f->frequency) + size_t(half_length - f->frames_left);
    std::memcpy(out + size_t(done) * bpf, f->halves.data() + from * bpf, size_t(n) * bpf);
    done += n;
    f->frames_left -= n;
    if (f->frames_left > 0) continue;
    if (f->last_half) {
      sound_event_post(SOUND_EVENT_MUSIC_END, r->object, 0, 0, 0, 1);
      // end_time lies one second ahead and is written before ended is stored with release, so a
      // thread that sees ended also sees the time.
      current_time_sec_usec(&r->end_time);
      r->end_time.seconds += 1;
      r->ended.store(1, std::memory_order_release);
      return done;
    }
    f->current_half ^= 1;
    // The half just entered is the one the server filled last, so a marked end means it is the
    // final one and no further wake is due.
    if (f->end_marked.load(std::memory_order_acquire)) {
      f->frames_left = f->final_valid;
      f->last_half = 1;
    } else {
      f->frames_left = f->frequency;
      wake_server(f);
    }
  }
  return done;
}

}  // namespace

ErrorCode adapter_stream_start(AudioChannel* c, SoundStream* s)
{
  ChannelRecord* r = channel_record(c);
  const int64_t start = s->audio.position;
  s->ms_before_start = static_cast<int32_t>(frames_to_ms(start, s->audio.frequency));
  auto* f = new (std::nothrow) AdapterStreamFeed();
  if (!f) return ERR_MEM;
  f->stream = s;
  f->channel = c;
  // Both values are at least 1, so a half holds at least one frame and the pull's loop can
  // advance.
  f->frequency = std::max(s->audio.frequency, 1);
  f->bytes_per_frame = std::max(s->audio.bytes_per_frame, 1);
  try {
    // For 44100 Hz in 16-bit stereo this is 44100 x 2 x 4 = 352800 bytes.
    f->halves.assign(size_t(f->frequency) * 2 * size_t(f->bytes_per_frame), 0);
  } catch (const std::bad_alloc&) {
    delete f;
    return ERR_MEM;
  }
  c->stream = &s->audio;
  seek_keeping_clock(s, start);
  // Read on this thread before the server exists, so the first pull has data and nobody else uses
  // the stream yet.
  fill_half(f, 0);
  f->frames_left = f->end_marked.load() ? f->final_valid : f->frequency;
  f->last_half = f->end_marked.load();
  if (!(f->wake = create_auto_event())) {
    feed_free(f);
    return ERR_SEMAPHORE;
  }
  if (!(f->server = worker_thread_start("Audio adapter server", server_body, f))) {
    feed_free(f);
    return ERR_THREAD;
  }
  // The feed and the state are set before the adapter channel is allocated, so a pull that comes
  // at once finds both.
  r->stream_feed = f;
  c->state.store(CHANNEL_STREAM);
  if (ErrorCode code = adapter_channel_alloc(c, s->format, s->audio.frequency, c->volume)) {
    r->stream_feed = nullptr;
    feed_free(f);
    return code;
  }
  if (!f->last_half) wake_server(f);
  return ERR_NONE;
}

void adapter_stream_stop(AudioChannel* c, SoundStream* s, int keep, int32_t* passes, int64_t* position)
{
  ChannelRecord* r = channel_record(c);
  if (passes) *passes = c->current_pass;
  adapter_channel_release(c);
  sound_stream_hook_ring_stop(&s->audio);
  feed_free(r->stream_feed);
  r->stream_feed = nullptr;
  const bool started = r->started.load() && !zero_time(s->start_time);
  if (keep && started) {
    const int64_t since = ms_since(s->start_time);
    const int64_t duration = frames_to_ms(s->audio.length, s->audio.frequency);
    const int64_t played = s->ms_before_start + since;
    int64_t clock = since + ms_of(s->play_clock);
    // A stream of unknown length has no passes to count.
    if (duration > 0) {
      if (passes) *passes = static_cast<int32_t>(played / duration + 1);
      clock %= duration;
    }
    const int64_t frame = ms_to_frames(clock, s->audio.frequency);
    sound_stream_seek(s, frame);
    if (position) *position = frame;
  } else if (!keep) {
    sound_stream_seek(s, 0);
    if (position) *position = 0;
  }
  // From here the position is play_clock alone.
  s->start_time = TimeValue{0, 0};
  channel_clear(c);
}

int32_t adapter_music_pull(AudioChannel* c, void* buffer, int32_t frames)
{
  ChannelRecord* r = channel_record(c);
  if (c->state.load() == CHANNEL_MODULE) {
    if (!c->module) return 0;
    module_render(static_cast<ModuleState*>(c->module), static_cast<int16_t*>(buffer), frames);
    return frames;
  }
  return pull_stream(c, r, static_cast<uint8_t*>(buffer), frames);
}

void adapter_stream_release(AudioChannel* c, SoundStream* s)
{
  // The stop below rewinds to frame 0. Position and clock are put back, as the stream may have
  // been sought since its end.
  const int64_t at = s->audio.position;
  const TimeValue clock = s->play_clock;
  adapter_stream_stop(c, s, 0, nullptr, nullptr);
  sound_stream_seek(s, at);
  s->play_clock = clock;
}

void adapter_music_reap(AudioChannel* c)
{
  auto* music = static_cast<MusicRecord*>(channel_record(c)->music);
  SoundStream* s = music ? music->stream : nullptr;
  if (!s) {
    adapter_channel_release(c);
    return;
  }
  // As on the platform's output, a music played to its end reads stopped
  // and starts again from its beginning (unless that was already done).
  if (music->state == MUSIC_PLAYING) {
    adapter_stream_stop(c, s, 0, nullptr, nullptr);
    music_mark_stopped(music);
  } else {
    adapter_stream_release(c, s);
  }
}

// Wraps at the duration so that a looping stream reports its place in the pass; with no known
// duration the time simply runs on.
int64_t adapter_stream_position_ms(const SoundStream* s)
{
  const int64_t clock = ms_of(s->play_clock);
  if (zero_time(s->start_time)) return clock;
  const int64_t duration = frames_to_ms(s->audio.length, s->audio.frequency);
  const int64_t at = ms_since(s->start_time) + clock;
  return duration > 0 ? at % duration : at;
}
