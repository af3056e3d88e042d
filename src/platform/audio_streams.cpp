// Streamed channels: music streams and tracker modules play from a looping
// buffer of two halves that a streaming thread refills.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/audio_levels.h"
#include "platform/audio_mixer.h"
#include "platform/audio_notes.h"
#include "platform/audio_output.h"
#include "platform/thread.h"
#include "platform/timer.h"
#include "platform/worker.h"

namespace {

// Keeps a looping two-half buffer filled from a music stream or a tracker module. The start
// functions fill the first half and start streaming_thread, which plays the buffer and refills
// whichever half the cursor has left. When a stream's last data is written, its end is scheduled
// in the mixer; the note sets stream_end, and the thread then saves the resume position and marks
// the channel finished. channels_reap_finished collects the thread, releases the buffer and frees
// the channel.
constexpr int kPollMs = 10;
constexpr int kModuleRate = 48000;
// At 4 bytes a frame a half is 2400 frames, so the 10 ms poll looks about five times per half.
constexpr uint32_t kModuleBufferBytes = 19200;  // two halves of 50 ms

// 8-bit PCM is unsigned, with its midpoint at 128.
void silence(uint8_t* p, size_t bytes, int bits) { std::memset(p, bits == 8 ? 128 : 0, bytes); }

uint32_t half_frames(const AudioChannel* c) { return c->buffer_bytes / 2 / static_cast<uint32_t>(c->bytes_per_frame); }

// Frames of the stream played since this channel began, the end clamped.
int64_t frames_played(AudioChannel* c)
{
  uint32_t frame;
  uint64_t cycles;
  // Read in one call, since a wrap between two reads would shift the result by a whole buffer.
  // With 88200 frames, 2 cycles and frame 1000, 177400 frames have played.
  soft_buffer_cursor(c->buffer, &frame, &cycles);
  int64_t played = static_cast<int64_t>(cycles) * soft_buffer_frames(c->buffer) + frame;
  int64_t end = c->end_position.load();
  // The buffer goes on looping over silence after the end, so the count is held there; -1 means no
  // end is known yet.
  return end >= 0 ? std::min(played, end) : played;
}

// The stream's frames for one half: the data, the loops back to the start
// of earlier passes, silence after the end of the last.
void fill_stream(AudioChannel* c, uint8_t* out, uint32_t frames, bool second_half, uint64_t cycle)
{
  const AudioHooks& h = audio_hooks();
  const int bpf = c->bytes_per_frame;
  uint32_t done = 0;
  // Set by a rewind and cleared by data: two ends with nothing read between them finish the
  // stream.
  bool rewound = false;
  while (done < frames) {
    int end = 0;
    int64_t asked = frames - done;
    int64_t n = h.stream_read ? h.stream_read(c->stream, out + size_t{done} * bpf, asked, &end) : 0;
    n = std::clamp<int64_t>(n, 0, asked);
    done += static_cast<uint32_t>(n);
    if (n > 0) rewound = false;
    // A short read counts as the end of the pass even without the end flag. If 1000 frames are
    // wanted and the pass gives 600, the stream rewinds and the next read asks for 400.
    if (!end && n == asked) continue;
    // A rewind that gives nothing ends it too: an empty stream never loops.
    bool last = c->loop_count > 0 && c->current_pass >= c->loop_count;
    if (!last && !rewound) {
      c->current_pass++;
      if (h.stream_seek) h.stream_seek(c->stream, 0);
      rewound = true;
      continue;
    }
    // The end: the mixer notifies when the cursor gets there.
    c->end_reached = 1;
    // With halves of 44100 frames, an end 600 frames into the second half is frame 44700; in cycle
    // 3 its end_position is 3 x 88200 + 44700 = 309300. An end that exactly fills the second half
    // gives the buffer's length, which soft_buffer_notify_at accepts.
    c->end_frame = done + (second_half ? half_frames(c) : 0);
    c->end_position.store(static_cast<int64_t>(cycle) * soft_buffer_frames(c->buffer) + c->end_frame);
    soft_buffer_notify_at(c->buffer, static_cast<uint32_t>(c->end_frame));
    // Tells the reap to mark the music stopped and rewind the stream.
    c->end_scheduled = 1;
    break;
  }
  silence(out + size_t{done} * bpf, size_t{frames - done} * bpf, c->bits);
}

void stream_buffer_fill_half(AudioChannel* c, bool first_half, std::vector<uint8_t>& scratch)
{
  uint32_t half = c->buffer_bytes / 2;
  uint32_t frames = half_frames(c);
  scratch.resize(half);
  // The cycle in which this half plays: a first half filled while the
  // cursor is in the second belongs to the next one.
  uint32_t frame;
  uint64_t cycle;
  soft_buffer_cursor(c->buffer, &frame, &cycle);
  bool initial = c->first_fill == 1;
  // The initial fill happens before play and belongs to cycle 0; counting it as the next cycle
  // would put a short stream's end one buffer too late.
  if (first_half && !initial) cycle++;
  if (c->state.load() == CHANNEL_MODULE) {
    const AudioHooks& h = audio_hooks();
    if (h.module_render) h.module_render(c->module, reinterpret_cast<int16_t*>(scratch.data()), static_cast<int>(frames));
    else silence(scratch.data(), half, 16);
  } else if (c->end_reached) {
    // Overwrites old data, which would otherwise be heard again before the thread leaves its loop.
    silence(scratch.data(), half, c->bits);
  } else {
    fill_stream(c, scratch.data(), frames, !first_half, cycle);
  }
  soft_buffer_write(c->buffer, first_half ? 0 : half, scratch.data(), frames * static_cast<uint32_t>(c->bytes_per_frame));
  // Cleared by the first fill of the second half, so later fills of the first half count as the
  // next cycle.
  if (!first_half && c->first_fill == 1) c->first_fill = 0;
}

ErrorCode stream_buffer_create(AudioChannel* c)
{
  c->buffer = soft_buffer_create(sound_device_mixer(), c->bits, c->channels, c->rate, c->buffer_bytes);
  if (!c->buffer) return ERR_LOADSOUND;
  // The size may have been rounded down to whole frames; the halves are computed from the real
  // one.
  c->buffer_bytes = soft_buffer_bytes(c->buffer);
  // Passes give no notes here, only the scheduled end does. The target is set before the first
  // fill, which may already schedule that end.
  soft_buffer_set_notify(c->buffer, channel_note_target(c), 0, 0);
  std::vector<uint8_t> scratch;
  stream_buffer_fill_half(c, true, scratch);
  c->first_half_next = 0;
  return ERR_NONE;
}

void streaming_thread(WorkerThread* w)
{
  auto* c = static_cast<AudioChannel*>(w->data);
  thread_set_time_critical();
  if (!worker_thread_make_stop_event(w)) {
    c->thread_start_result = ERR_CREATEEVENT;
    worker_thread_exit(w, 1);
    return;
  }
  soft_buffer_set_volume(c->buffer, volume_to_db(c->volume));
  soft_buffer_set_position(c->buffer, 0);
  // On failure the channel's state and buffer stay as they are; the start function cleans them up.
  if (soft_buffer_play(c->buffer, 1) != 0) {
    c->thread_start_result = ERR_DSOUNDPLAY;
    worker_thread_exit(w, 1);
    return;
  }
  c->thread_start_result = ERR_NONE;
  worker_thread_signal_ready(w);
  std::vector<uint8_t> scratch;
  const uint32_t half = half_frames(c);
  while (!worker_thread_should_stop(w) && !c->stream_end.load()) {
    // The flag names the half due next, so each half is filled once per visit of the cursor. The
    // first round finds the cursor in the first half and fills the second at once.
    bool in_first = soft_buffer_position(c->buffer) < half;
    if (in_first && !c->first_half_next) {
      stream_buffer_fill_half(c, false, scratch);
      c->first_half_next = 1;
    } else if (!in_first && c->first_half_next) {
      stream_buffer_fill_half(c, true, scratch);
      c->first_half_next = 0;
    }
    sleep_ms(kPollMs);
  }
  if (c->state.load() == CHANNEL_STREAM && c->stream) {
    // Taken while the buffer still exists. With a length of 100000, position 250000 resumes at
    // 50000; stream_channel_stop uses it only for a pause.
    int64_t position = c->start_position + frames_played(c);
    c->stream->resume_position = c->stream->length > 0 ? position % c->stream->length : 0;
    c->stream->position = 0;
  }
  soft_buffer_stop(c->buffer);
  c->previous_state = c->state.load();
  c->state.store(CHANNEL_FINISHED, std::memory_order_release);
  worker_thread_exit(w, 0);
}

// Starts the thread over a channel whose buffer is ready.
ErrorCode start_thread(AudioChannel* c)
{
  // Stands if the thread function never runs; otherwise that function overwrites it.
  c->thread_start_result = ERR_THREAD;
  c->thread = worker_thread_start("pm-stream", streaming_thread, c);
  return c->thread ? ERR_NONE : static_cast<ErrorCode>(c->thread_start_result);
}

void reset_stream_fields(AudioChannel* c)
{
  // Must be reset before stream_buffer_create, whose first fill reads these fields.
  c->first_fill = 1;
  c->end_reached = c->end_scheduled = 0;
  c->end_frame = 0;
  c->end_position.store(-1);
  c->stream_end.store(0);
}

}  // namespace

ErrorCode stream_channel_start(AudioStream* s, AudioChannel* c)
{
  // The device opens on the main thread, which takes the table lock for
  // notifications: open it before holding that lock.
  ErrorCode e = sound_device_open() == ERR_NONE ? ERR_NONE : ERR_LOADSOUND;
  if (e != ERR_NONE) return e;
  {
    TableLock hold;
    // Set before the first fill, which chooses between module and stream by the state.
    c->state.store(CHANNEL_STREAM);
    c->stream = s;
    c->rate = s->frequency;
    c->bytes_per_frame = s->bytes_per_frame;
    c->channels = s->channels;
    c->bits = s->bits;
    // Two seconds, one per half: 44100 Hz at 4 bytes a frame gives 352800 bytes.
    c->buffer_bytes = static_cast<uint32_t>(s->frequency) * static_cast<uint32_t>(s->bytes_per_frame) * 2;
    c->start_position = c->highest_position = s->position;
    reset_stream_fields(c);
    const AudioHooks& h = audio_hooks();
    if (s->native && h.ring_start) e = h.ring_start(s);
    if (e == ERR_NONE) e = stream_buffer_create(c);
    if (e == ERR_NONE) e = start_thread(c);
    if (e != ERR_NONE) {
      soft_buffer_release(c->buffer);
      c->buffer = nullptr;
      if (s->native && h.ring_stop) h.ring_stop(s);
      channel_drop_notes(c);
      c->state.store(CHANNEL_FREE);
      return e;
    }
  }
  wake_after_audio_change();
  return ERR_NONE;
}

ErrorCode module_channel_start(AudioChannel* c)
{
  // Without a stream, the reap and stream_channel_position skip their stream handling for this
  // channel.
  c->stream = nullptr;
  c->rate = kModuleRate;
  c->bits = 16;
  c->channels = 2;
  c->bytes_per_frame = 4;
  c->buffer_bytes = kModuleBufferBytes;
  reset_stream_fields(c);
  ErrorCode e = sound_device_open() == ERR_NONE ? stream_buffer_create(c) : ERR_LOADSOUND;
  if (e == ERR_NONE) e = start_thread(c);
  if (e != ERR_NONE) {
    soft_buffer_release(c->buffer);
    c->buffer = nullptr;
    channel_drop_notes(c);
    c->state.store(CHANNEL_FREE);
  }
  return e;
}

int64_t stream_channel_stop(AudioStream* s, AudioChannel* c, int pause, int32_t* pass, int64_t* position)
{
  if (pass) *pass = c->current_pass;
  if (c->thread) {
    // The thread writes resume_position on its way out, so it has to be stopped before that is
    // read below.
    worker_thread_stop(c->thread);
    c->thread = nullptr;
  }
  // Comes before the seeks below, because the reap may itself rewind a stream whose end was
  // scheduled.
  channels_reap_finished();
  const AudioHooks& h = audio_hooks();
  if (!pause) return h.stream_seek ? h.stream_seek(s, 0) : 0;
  s->position = s->resume_position;
  if (position) *position = s->resume_position;
  return h.stream_seek ? h.stream_seek(s, s->resume_position) : 0;
}

void module_channel_stop(AudioChannel* c)
{
  if (c->thread) {
    worker_thread_stop(c->thread);
    c->thread = nullptr;
  }
  channels_reap_finished();
}

void stream_channel_set_volume(AudioChannel* c, int volume)
{
  if (c->buffer) soft_buffer_set_volume(c->buffer, volume_to_db(volume));
}

int64_t stream_channel_position(AudioStream* s)
{
  TableLock hold;
  ChannelTable* t = audio_channel_table();
  for (int i = 0; t && i < t->count; i++) {
    AudioChannel* c = &t->channels[i];
    if (c->stream != s || !c->buffer || c->state.load() != CHANNEL_STREAM) continue;
    if (c->highest_position == -1) break;
    int64_t position = c->start_position + frames_played(c);
    // Within the first pass the reported position does not go back. Past the length each call
    // resets the maximum: with length 100000, position 100500 reports frame 500.
    if (position >= s->length) c->highest_position = 0;
    int64_t wrapped = s->length > 0 ? position % s->length : position;
    if (wrapped >= c->highest_position) c->highest_position = wrapped;
    return c->rate > 0 ? c->highest_position * 1000 / c->rate : 0;
  }
  return s->frequency > 0 ? s->position * 1000 / s->frequency : 0;
}

void channels_reap_finished()
{
  TableLock hold;
  ChannelTable* t = audio_channel_table();
  const AudioHooks& h = audio_hooks();
  for (int i = 0; t && i < t->count; i++) {
    AudioChannel* c = &t->channels[i];
    // Pairs with the release stores of CHANNEL_FINISHED, making previous_state and the stream's
    // resume position visible here.
    if (c->state.load(std::memory_order_acquire) != CHANNEL_FINISHED) continue;
    if (c->thread) {  // it ended by itself: collect it
      // The thread uses the buffer, so it is collected before the release below.
      worker_thread_stop(c->thread);
      c->thread = nullptr;
    }
    if (c->previous_state == CHANNEL_MODULE || c->previous_state == CHANNEL_STREAM) wake_after_audio_change();
    soft_buffer_release(c->buffer);
    c->buffer = nullptr;
    if (c->previous_state == CHANNEL_STREAM && c->stream) {
      if (c->stream->native && h.ring_stop) h.ring_stop(c->stream);
      if (c->end_scheduled) {
        if (h.music_mark_stopped) h.music_mark_stopped(c);
        if (h.stream_seek) h.stream_seek(c->stream, 0);
      }
    }
    // Done before the channel becomes free, so a late note cannot reach its next user.
    channel_drop_notes(c);
    c->state.store(CHANNEL_FREE);
  }
}
