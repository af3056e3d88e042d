/*
 * Prepares, starts, changes and stops samples on the shared channel table, under ChannelTableLock.
 * channel_play_sample fills a channel and leaves it prepared, and channel_start_prepared later
 * starts such channels in one sweep; channel_release_prepared undoes a call that failed in
 * between. With an audio adapter installed the channel is marked playing at once, and changes and
 * stops go to the adapter instead of the output. Lookups match a channel by its state and by the
 * SampleData pointer in its owner record.
 */
#include "media/sound/sample_channels.h"

#include <algorithm>

#include "media/sound/audio_adapter.h"
#include "media/sound/audio_channels.h"
#include "media/sound/sample_data.h"
#include "platform/audio_output.h"
#include "platform/clock.h"

namespace {

bool plays(const AudioChannel* c, const SampleData* sample)
{
  // The state is tested before owner is read as a ChannelRecord, because a channel in another
  // state need not hold a sample. One load serves both comparisons, so they see the same value.
  const int32_t state = c->state.load();
  return (state == CHANNEL_SAMPLE_PREPARED || state == CHANNEL_SAMPLE_PLAYING) &&
         static_cast<const ChannelRecord*>(c->owner)->sample == sample;
}

// The given channel when it holds the sample, else the first that plays it.
AudioChannel* find_channel(const SampleData* sample, int32_t index)
{
  if (index != -1) {
    AudioChannel* c = channel_at(index);
    return c && plays(c, sample) ? c : nullptr;
  }
  for (int32_t i = 0; i < audio_channel_count(); i++) {
    AudioChannel* c = channel_at(i);
    if (c && plays(c, sample)) return c;
  }
  return nullptr;
}

// Hands the channel back to the adapter or the output, then clears its entry; both callers hold
// the ChannelTableLock.
void release(AudioChannel* c)
{
  if (audio_adapter_installed()) adapter_channel_release(c);
  else sample_channel_free(c);
  channel_clear(c);
}

}  // namespace

SamplePasses sample_passes(int64_t frames, int32_t frequency, int32_t time_ms, int32_t times)
{
  SamplePasses p{};
  p.times = times;
  p.pass_ms = static_cast<int32_t>(std::min<int64_t>(frames_to_ms(frames, frequency), INT32_MAX));
  p.last_pass_ms = p.pass_ms;
  p.last_pass_frames = frames;
  if (time_ms == -1) return p;
  // A pass that rounds to 0 ms would divide by zero below, so it plays once, whole.
  if (p.pass_ms <= 0) {
    p.times = 1;
    return p;
  }
  const int64_t t = time_ms, pass = p.pass_ms;
  // 64 bits, since t + pass - 1 can exceed 32. With 1000 ms passes at 44100 Hz, a time of 2500
  // gives times = 3499 / 1000 = 3, last_pass_ms = 500 and last_pass_frames = 22050.
  p.times = static_cast<int32_t>((t + pass - 1) / pass);
  p.last_pass_ms = static_cast<int32_t>(t - (p.times - 1) * pass);
  // A time that is an exact multiple, such as 2000 on 1000 ms, keeps the exact frame count instead
  // of one rounded through milliseconds.
  if (p.last_pass_ms < p.pass_ms) p.last_pass_frames = ms_to_frames(p.last_pass_ms, frequency);
  return p;
}

ErrorCode channel_play_sample(VmState* s, SampleData* sample, ObjectRef object, uint32_t bytes, int32_t frequency,
                              int32_t volume, int32_t panning, int32_t time_ms, int32_t times, int32_t channel)
{
  int32_t index = channel;
  AudioChannel* c = nullptr;
  if (ErrorCode code = channel_alloc(s, CHANNEL_SAMPLE_PREPARED, object, &index, &c)) return code;
  ChannelTableLock hold;
  channel_record(c)->sample = sample;
  const SamplePasses p = sample_passes(sample->frames, frequency, time_ms, times);
  c->loop_count = p.times;
  c->current_pass = 1;
  c->pass_ms = p.pass_ms;
  c->last_pass_ms = p.last_pass_ms;
  c->last_pass_frames = p.last_pass_frames;
  c->first_fill = 1;
  c->volume = volume;
  ErrorCode code;
  if (audio_adapter_installed()) {
    // The adapter plays whole passes, from now on.
    c->last_pass_ms = c->pass_ms;
    c->last_pass_frames = sample->frames;
    c->state.store(CHANNEL_SAMPLE_PLAYING);
    code = adapter_channel_alloc(c, sample->format, frequency, volume);
  } else {
    code = sample_channel_prepare(sample->buffer, c, bytes, frequency, volume, panning);
  }
  if (code) channel_clear(c);
  return code;
}

ErrorCode channel_start_prepared()
{
  ErrorCode code = ERR_NONE;
  {
    ChannelTableLock hold;
    const bool adapter = audio_adapter_installed();
    // The first failure ends the sweep and leaves later channels prepared; cmd_play_sample then
    // releases them.
    for (int32_t i = 0; i < audio_channel_count() && !code; i++) {
      AudioChannel* c = channel_at(i);
      if (!c || c->state.load() != CHANNEL_SAMPLE_PREPARED) continue;
      if (adapter) {
        c->state.store(CHANNEL_SAMPLE_PLAYING);
      } else if ((code = sample_channel_start(c))) {
        channel_clear(c);  // the output released its buffer
      }
    }
  }
  wake_after_audio_change();
  return code;
}

void channel_release_prepared()
{
  ChannelTableLock hold;
  for (int32_t i = 0; i < audio_channel_count(); i++) {
    AudioChannel* c = channel_at(i);
    if (c && c->state.load() == CHANNEL_SAMPLE_PREPARED) release(c);
  }
}

void channel_stop_sample(const SampleData* sample, int32_t channel)
{
  ChannelTableLock hold;
  wake_after_audio_change();
  for (int32_t i = 0; i < audio_channel_count(); i++) {
    if (channel != -1 && i != channel) continue;
    AudioChannel* c = channel_at(i);
    if (c && plays(c, sample)) release(c);
  }
}

void channel_set_sample_attrs(const SampleData* sample, int32_t pitch, int32_t volume, int32_t panning,
                              int32_t channel)
{
  ChannelTableLock hold;
  AudioChannel* c = find_channel(sample, channel);
  if (!c) return;
  if (volume != -1) c->volume = volume;
  if (audio_adapter_installed()) {
    adapter_channel_set(c, volume, panning, pitch);
    return;
  }
  // The output sets a pitch alone, else the volume with the panning.
  if (pitch != -1) sample_channel_set_attributes(c, pitch, c->volume, -1);
  // c->volume already holds the new or the kept volume, so a change of panning alone does not send
  // -1 as the volume.
  if (volume != -1 || panning != -1) sample_channel_set_attributes(c, -1, c->volume, panning);
}

int channel_is_playing(const SampleData* sample)
{
  ChannelTableLock hold;
  return find_channel(sample, -1) ? 1 : 0;
}

void sample_channel_position(const SampleData* sample, int32_t* milliseconds, int32_t* passes)
{
  *milliseconds = *passes = -1;
  ChannelTableLock hold;
  AudioChannel* c = find_channel(sample, -1);
  if (!c) return;
  // The output answers for its own channels, through the overload that takes an AudioChannel, not
  // through this function again.
  if (!audio_adapter_installed()) {
    sample_channel_position(c, milliseconds, passes);
    return;
  }
  ChannelRecord* r = channel_record(c);
  *passes = r->pass.load() - 1;
  *milliseconds = 0;
  // start_time is read only after the flag is seen set; until then the position stays at 0 ms.
  if (r->started.load(std::memory_order_acquire)) {
    TimeValue now;
    current_time_sec_usec(&now);
    TimeValue start = r->start_time;
    timeval_sub(&now, &start);
    *milliseconds = static_cast<int32_t>(int64_t{now.seconds} * 1000 + now.microseconds / 1000);
  }
}
