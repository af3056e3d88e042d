// Musics on the channels: starting and stopping a stream or a module, its
// volume and its position, on the platform's output or an audio adapter.
#include "media/sound/music_channels.h"

#include "media/sound/audio_adapter.h"
#include "media/sound/audio_channels.h"
#include "media/sound/custom_stream.h"
#include "media/sound/module_player.h"
#include "media/sound/music_record.h"
#include "media/sound/sample_format.h"
#include "media/sound/sound_stream.h"
#include "platform/audio_output.h"

namespace {

// The channel of the stream in state 4 or 8 (a finished one not reaped yet).
AudioChannel* stream_channel(const SoundStream* stream, bool finished_too)
{
  // Callers hold the channel table lock, so a match stays valid while they use it. The comparison
  // is with the address of the audio part inside the stream, which is what the channel stores.
  for (int32_t i = 0; i < audio_channel_count(); i++) {
    AudioChannel* c = channel_at(i);
    if (!c || c->stream != &stream->audio) continue;
    const int32_t state = c->state.load(std::memory_order_acquire);
    if (state == CHANNEL_STREAM || (finished_too && state == CHANNEL_FINISHED)) return c;
  }
  return nullptr;
}

ErrorCode start_module(AudioChannel* c, MusicRecord* music, int32_t volume)
{
  // The module pointer is set before the state, because the adapter's pull checks the state first
  // and then reads the pointer.
  c->module = music->module;
  c->state.store(CHANNEL_MODULE);
  if (audio_adapter_installed()) return adapter_channel_alloc(c, SAMPLEFMT_STEREO16, MUSIC_MODULE_RATE, volume);
  return module_channel_start(c);
}

}  // namespace

ErrorCode music_channel_start(VmState* s, MusicRecord* music, ObjectRef object, int32_t times, int32_t passes,
                              int32_t volume, int32_t channel)
{
  CustomStream* custom = music->kind == MUSIC_STREAM ? music->stream->custom : nullptr;
  // The handler is asked for two seconds of frames, 88200 at 44100 Hz, before a channel is
  // reserved, so an error from the script leaves no channel to free.
  if (custom && custom->refill) {
    custom_stream_drop(custom);
    custom->refill = 0;
    if (ErrorCode code = custom_stream_ask(s, object, 2 * custom->frequency, 0)) return code;
  }
  // An adapter channel may still be playing out this stream's last second; it has to let go before
  // the stream gets a second channel.
  if (music->kind == MUSIC_STREAM) stream_channel_release_ended(music->stream);
  int32_t index = channel;
  AudioChannel* c = nullptr;
  if (ErrorCode code = channel_alloc(s, CHANNEL_MUSIC_RESERVED, object, &index, &c)) return code;
  {
    ChannelTableLock hold;
    // The start functions below read these fields, the adapter's even while it fills the first
    // half, so they must be set by then.
    channel_record(c)->music = music;
    c->loop_count = times;
    c->current_pass = passes;
    c->volume = volume;
  }
  ErrorCode code;
  if (music->kind == MUSIC_MODULE) code = start_module(c, music, volume);
  else if (audio_adapter_installed()) code = adapter_stream_start(c, music->stream);
  else code = stream_channel_start(&music->stream->audio, c);
  // One clean-up for the three ways of starting. adapter_stream_start has already freed its feed
  // when it fails, but leaves the channel to this code.
  if (code) {
    ChannelTableLock hold;
    if (audio_adapter_installed()) adapter_channel_release(c);
    channel_clear(c);
  }
  return code;
}

void stream_channel_stop(SoundStream* stream, int keep, int32_t* passes, int64_t* position)
{
  ChannelTableLock hold;
  // When no channel is found, or the channel has already finished on the platform's output, passes
  // and position are not written, so callers must give them values beforehand.
  AudioChannel* c = stream_channel(stream, true);
  if (!c) {
    // A paused or sought stream that is stopped starts from its beginning.
    if (!keep) sound_stream_seek(stream, 0);
    return;
  }
  if (audio_adapter_installed()) {
    adapter_stream_stop(c, stream, keep, passes, position);
  } else if (c->state.load(std::memory_order_acquire) == CHANNEL_FINISHED) {
    // It played to its end: the reaper marks it stopped and rewinds it.
    channel_reap_finished();
  } else {
    stream_channel_stop(&stream->audio, c, keep, passes, position);
    // Only this path clears the channel here; adapter_stream_stop does so itself.
    channel_clear(c);
  }
}

AudioChannel* module_channel(const ModuleState* module)
{
  // module_channel_stop and channel_set_music_volume call this with the lock already held, so the
  // lock must let its own thread take it again.
  ChannelTableLock hold;
  for (int32_t i = 0; i < audio_channel_count(); i++) {
    AudioChannel* c = channel_at(i);
    if (c && c->module == module && c->state.load() == CHANNEL_MODULE) return c;
  }
  return nullptr;
}

void module_channel_stop(ModuleState* module, int keep)
{
  {
    ChannelTableLock hold;
    if (AudioChannel* c = module_channel(module)) {
      if (audio_adapter_installed()) adapter_channel_release(c);
      else module_channel_stop(c);
      channel_clear(c);
    }
  }
  // Rebuilds the state in its own block, so it must come after the channel is released: rendering
  // uses the same block.
  if (!keep) module_init(module, module->file, module->file_length, MUSIC_MODULE_RATE);
}

void channel_set_music_volume(const SoundStream* stream, const ModuleState* module, int32_t volume, int32_t channel)
{
  ChannelTableLock hold;
  AudioChannel* c = nullptr;
  // A channel given by number wins over the module, and the module over the stream. A finished
  // channel is not looked for.
  if (channel >= 0) c = channel_at(channel);
  else if (module) c = module_channel(module);
  else if (stream) c = stream_channel(stream, false);
  if (!c) return;
  c->volume = volume;
  if (audio_adapter_installed()) adapter_channel_set(c, volume, -1, -1);
  else stream_channel_set_volume(c, volume);
}

void music_channels_refresh()
{
  if (!audio_is_open()) return;
  ChannelTableLock hold;
  const bool adapter = audio_adapter_installed();
  for (int32_t i = 0; i < audio_channel_count(); i++) {
    AudioChannel* c = channel_at(i);
    ChannelRecord* r = channel_record(c);
    if (c->state.load(std::memory_order_acquire) != CHANNEL_STREAM || !r->music) continue;
    auto* music = static_cast<MusicRecord*>(r->music);
    if (adapter) {
      // Its server reads no more: the stream may be rewound under it.
      if (r->ended.load(std::memory_order_acquire) && music->state == MUSIC_PLAYING) {
        music_mark_stopped(music);
        sound_stream_seek(music->stream, 0);
      }
    } else if (c->stream_end.load()) {
      // Its end has played: the thread is stopping; collect it now, which
      // marks the music stopped and rewinds it.
      stream_channel_stop(c->stream, c, 0, nullptr, nullptr);
      channel_clear(c);
    }
  }
  if (!adapter) channel_reap_finished();
}

void stream_channel_release_ended(SoundStream* stream)
{
  if (!audio_adapter_installed()) return;
  ChannelTableLock hold;
  AudioChannel* c = stream_channel(stream, false);
  // Position and clock survive the release, so a seek made after the end still decides where the
  // next play begins.
  if (c && channel_record(c)->ended.load(std::memory_order_acquire)) adapter_stream_release(c, stream);
}

int64_t music_stream_position_ms(SoundStream* stream)
{
  if (audio_adapter_installed()) return adapter_stream_position_ms(stream);
  return stream_channel_position(&stream->audio);
}
