// Sample channels and the notifications of every channel.
#include <cmath>

#include "platform/audio_levels.h"
#include "platform/audio_mixer.h"
#include "platform/audio_notes.h"
#include "platform/audio_output.h"
#include "platform/inbox.h"
#include "platform/thread.h"
#include "platform/worker.h"

namespace {

// Carries the mixer's notifications to the channels and plays samples through duplicates of their
// buffers. The audio thread adds each count to the channel's notes word and posts its index to the
// inbox; the main loop then drains the word and runs channel_notify once per note under the table
// lock. A sample channel is prepared, then started. Its last note only marks it finished, and
// channels_reap_finished releases the buffer later.
AudioHooks g_hooks{};
std::atomic<ChannelTable*> g_table{nullptr};

bool wished(int32_t kind) { return g_hooks.event_wished && g_hooks.event_wished(kind); }

void post(AudioChannel* c, int32_t kind, int64_t a, int64_t b, int64_t c_value, int wake)
{
  if (g_hooks.post_event) g_hooks.post_event(c, kind, a, b, c_value, wake);
}

}  // namespace

void audio_set_hooks(const AudioHooks* hooks) { g_hooks = hooks ? *hooks : AudioHooks{}; }
const AudioHooks& audio_hooks() { return g_hooks; }
// A null table is accepted: TableLock then locks nothing and both notification functions return
// early.
void audio_set_channel_table(ChannelTable* table)
{
  g_table.store(table);
  if (table) inbox_reserve_channels(table->count);
}
ChannelTable* audio_channel_table() { return g_table.load(); }

// ---- Notes ------------------------------------------------------------------------

TableLock::TableLock()
{
  // The pointer is kept so that the destructor releases the lock taken here, even if the table is
  // replaced meanwhile.
  ChannelTable* t = g_table.load();
  lock_ = t ? t->lock : nullptr;
  if (lock_) obtain_lock(lock_);
}
TableLock::~TableLock()
{
  if (lock_) release_lock(lock_);
}

int channel_note_target(AudioChannel* c)
{
  // Serial 3 on channel 5 gives target 0x30005. The 15-bit serial keeps the target non-negative,
  // apart from the -1 that means no target; the index must fit in 16 bits.
  c->serial = (c->serial + 1) & kNoteSerialMask;
  // Serial in the high half, pending count in the low: one store changes the owner and clears the
  // count.
  c->notes.store(uint64_t{c->serial} << 32);
  return static_cast<int>(c->serial << 16 | static_cast<uint32_t>(c->index));
}

void channel_drop_notes(AudioChannel* c) { channel_note_target(c); }

void audio_mixer_notify(void*, int target, uint32_t count)
{
  ChannelTable* t = g_table.load();
  int index = target & 0xFFFF;
  uint32_t serial = static_cast<uint32_t>(target) >> 16;
  if (!t || index >= t->count) return;
  AudioChannel& c = t->channels[index];
  uint64_t word = c.notes.load();
  // Takes no table lock. A failed exchange reloads word, so the serial is checked again before the
  // count is added.
  do {
    if ((word >> 32) != serial) return;  // the buffer is gone: a late note
  } while (!c.notes.compare_exchange_weak(word, word + count));
  inbox_channel_post(index);
}

void channel_event_signalled(int index, uint32_t)
{
  TableLock hold;
  ChannelTable* t = g_table.load();
  if (!t || index < 0 || index >= t->count) return;
  AudioChannel* c = &t->channels[index];
  uint64_t word = c->notes.load();
  // Clears the count and keeps the serial; word still holds the old value, whose low half is the
  // number of notes to deliver. A second post for the same notes finds zero.
  while (!c->notes.compare_exchange_weak(word, word & ~uint64_t{0xFFFFFFFF})) {
  }
  for (uint32_t n = static_cast<uint32_t>(word); n; n--) channel_notify(c);
}

void channel_notify(AudioChannel* c)
{
  // Taken again while channel_event_signalled holds it, so the lock has to be recursive.
  TableLock hold;
  switch (c->state.load()) {
    case CHANNEL_SAMPLE_PLAYING:
      // With loop_count 3 and current_pass starting at 1, two notes advance the pass to 3 and the
      // third finishes the channel.
      if (c->current_pass == c->loop_count) {
        if (wished(SOUND_EVENT_SAMPLE_END)) post(c, SOUND_EVENT_SAMPLE_END, c->pass_ms, c->current_pass, c->last_pass_ms, 1);
        wake_after_audio_change();
        soft_buffer_stop(c->buffer);
        // Written before the release store, because the reap reads it after seeing
        // CHANNEL_FINISHED.
        c->previous_state = CHANNEL_SAMPLE_PLAYING;
        c->state.store(CHANNEL_FINISHED, std::memory_order_release);
      } else {
        // The mixer stops a shortened last pass by itself, at its frame.
        c->current_pass++;
        if (wished(SOUND_EVENT_SAMPLE_LOOP)) post(c, SOUND_EVENT_SAMPLE_LOOP, c->pass_ms, c->current_pass, c->last_pass_ms, 1);
      }
      break;
    case CHANNEL_STREAM:
      if (wished(SOUND_EVENT_MUSIC_END)) post(c, SOUND_EVENT_MUSIC_END, 0, 1, 0, 1);
      // Ends the loop of streaming_thread, which marks the channel finished itself.
      c->stream_end.store(1);
      break;
    default:
      break;
  }
}

void wake_after_audio_change() { wake_event_loop(); }

// ---- Sample buffers ---------------------------------------------------------------

ErrorCode create_sound_buffer(const void* data, int bits, int channels, uint32_t bytes, int rate, SoftBuffer** out)
{
  *out = nullptr;
  if (sound_device_open() != ERR_NONE) return ERR_LOADSOUND;
  SoftBuffer* b = soft_buffer_create(sound_device_mixer(), bits, channels, rate, bytes);
  if (!b) return ERR_LOADSOUND;
  soft_buffer_write(b, 0, data, bytes);
  *out = b;
  return ERR_NONE;
}

void release_sound_buffer(SoftBuffer* buffer) { soft_buffer_release(buffer); }

// ---- Sample channels --------------------------------------------------------------

ErrorCode sample_channel_prepare(SoftBuffer* sample, AudioChannel* c, uint32_t length, int rate, int volume, int pan)
{
  // The duplicate has its own cursor, frequency and gains, so channels can play one sample
  // independently.
  SoftBuffer* dup = sample ? soft_buffer_duplicate(sample) : nullptr;
  if (!dup) return ERR_LOADSOUND;
  c->rate = rate;
  c->buffer = dup;
  c->bytes_per_frame = soft_buffer_bytes_per_frame(dup);
  c->buffer_bytes = length;
  soft_buffer_set_frequency(dup, static_cast<uint32_t>(rate));
  soft_buffer_set_pan(dup, pan_to_db(pan));
  soft_buffer_set_volume(dup, volume_to_db(volume));
  // Played once it notifies when it stops; looping, at the end of every pass.
  bool once = c->loop_count == 1;
  soft_buffer_set_notify(dup, channel_note_target(c), !once, once);
  return ERR_NONE;
}

ErrorCode sample_channel_start(AudioChannel* c)
{
  SoftBuffer* b = c->buffer;
  uint32_t frames = soft_buffer_frames(b);
  // A negative last_pass_frames means a full pass. With 1000 frames, loop_count 3 and
  // last_pass_frames 400, the mixer stops in pass 3 at frame 400, after 2400 frames.
  bool shortened = c->last_pass_frames >= 0 && c->last_pass_frames < frames;
  soft_buffer_set_position(b, 0);
  if (c->loop_count > 0)
    soft_buffer_set_stop(b, static_cast<uint32_t>(c->loop_count),
                         shortened ? static_cast<uint32_t>(c->last_pass_frames) : frames);
  else
    soft_buffer_set_stop(b, 0, 0);
  if (soft_buffer_play(b, c->loop_count != 1) != 0) {
    soft_buffer_release(b);
    c->buffer = nullptr;
    channel_drop_notes(c);
    c->state.store(CHANNEL_FREE);
    return ERR_DSOUNDPLAY;
  }
  c->state.store(CHANNEL_SAMPLE_PLAYING);
  if (wished(SOUND_EVENT_SAMPLE_LOOP)) post(c, SOUND_EVENT_SAMPLE_LOOP, c->pass_ms, c->current_pass, c->last_pass_ms, 1);
  return ERR_NONE;
}

void sample_channel_free(AudioChannel* c)
{
  // Released before the serial changes, so notes the mixer had already sent are dropped too. The
  // state is left to the caller.
  soft_buffer_release(c->buffer);  // stops it first
  c->buffer = nullptr;
  channel_drop_notes(c);
}

void sample_channel_set_attributes(AudioChannel* c, int frequency, int volume, int pan)
{
  if (!c->buffer) return;
  if (frequency != -1) {
    // Other negative values become a frequency the buffer rejects, which leaves it unchanged.
    soft_buffer_set_frequency(c->buffer, frequency < 0 ? SOFT_MAX_FREQUENCY + 1 : static_cast<uint32_t>(frequency));
    return;
  }
  soft_buffer_set_volume(c->buffer, volume_to_db(volume));
  if (pan != -1) soft_buffer_set_pan(c->buffer, pan_to_db(pan));
}

void sample_channel_position(AudioChannel* c, int32_t* milliseconds, int32_t* passes)
{
  // The position is within the current pass: 22050 frames at rate 44100 give 500 ms.
  int64_t frames = c->buffer ? soft_buffer_position(c->buffer) : 0;
  c->play_position = frames;
  *milliseconds = c->rate > 0 ? static_cast<int32_t>(frames * 1000 / c->rate) : 0;
  *passes = c->current_pass - 1;
}
