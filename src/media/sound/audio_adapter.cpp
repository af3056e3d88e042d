// The audio adapter: its installation, its channels and the pull callback
// through which it takes every frame it plays.
#include "media/sound/audio_adapter.h"

#include <algorithm>
#include <cstring>
#include <thread>

#include "core/applet/applet_reader.h"
#include "media/sound/audio_channels.h"
#include "media/sound/channel_seams.h"
#include "media/sound/sample_data.h"
#include "media/sound/video_audio.h"
#include "platform/clock.h"

namespace {

// Filled by set_audio_adapter. audio_open later stores the open_audio handle in its audio field,
// and the channel functions pass that handle back to the plug-in. An entry point may be null, so
// each is tested before it is called.
AudioAdapter g_adapter{};
bool g_installed = false;
bool g_window = false;

// The deadline for reaping: a channel whose last frame was copied at 10.2 s is kept until after
// 11.2 s, which leaves the adapter time to play what it has already pulled.
void now_plus_second(TimeValue* out)
{
  current_time_sec_usec(out);
  out->seconds += 1;
}

// A sample's frames of its current pass, pass after pass until times ends it.
int32_t pull_sample(AudioChannel* c, ChannelRecord* r, uint8_t* out, int32_t frames)
{
  const SampleData* sample = r->sample;
  // The first pull marks the start. start_time is written before the release store, so a reader
  // that sees started set also sees the time. Pass 1 is announced here, with an event time of 0.
  if (!r->started.load()) {
    current_time_sec_usec(&r->start_time);
    r->started.store(1, std::memory_order_release);
    sound_event_post(SOUND_EVENT_SAMPLE_LOOP, r->object, c->pass_ms, r->pass.load(), c->last_pass_ms, 1);
  }
  // The adapter may go on pulling after the end until the channel is reaped, and then gets 0
  // frames. An empty sample must stop here, because the loop below would count passes without
  // advancing done.
  if (r->ended.load() || !sample || sample->frames <= 0) return 0;
  const int bpf = sample->bytes_per_frame;
  int32_t done = 0;
  while (done < frames) {
    // One pull can span passes. With 1000 frames in the sample, frame_offset 900 and 256 frames
    // wanted, the first round copies 100, the next pass starts at 0 and the second round copies
    // 156.
    const int64_t n = std::min<int64_t>(sample->frames - r->frame_offset, frames - done);
    std::memcpy(out + int64_t{done} * bpf, sample->data + r->frame_offset * bpf, static_cast<size_t>(n * bpf));
    done += static_cast<int32_t>(n);
    r->frame_offset += n;
    if (r->frame_offset < sample->frames) continue;
    const int32_t pass = r->pass.load();
    // pass starts at 1, so a loop_count of 3 ends after the third pass. A loop_count of 0 is not
    // met, and the sample repeats until it is stopped.
    if (pass == c->loop_count) {
      sound_event_post(SOUND_EVENT_SAMPLE_END, r->object, c->pass_ms, pass, c->last_pass_ms, 1);
      // Written before ended is published, since adapter_reap_finished reads end_time once its
      // acquire load finds ended set.
      now_plus_second(&r->end_time);
      r->ended.store(1, std::memory_order_release);
      break;
    }
    r->frame_offset = 0;
    r->pass.store(pass + 1);
    sound_event_post(SOUND_EVENT_SAMPLE_LOOP, r->object, c->pass_ms, pass + 1, c->last_pass_ms, 1);
  }
  return done;
}

}  // namespace

ErrorCode set_audio_adapter(const AudioAdapterEntries* plugin, uint32_t flags, const AudioTag* tags)
{
  if (!require_version(6, 0)) return ERR_OLDAPPLET;
  if (!plugin || !(plugin->capabilities & PLUGINCAPS_AUDIOADAPTER)) return ERR_WRONGUSAGE;
  // The installed plug-in may change its block size even with the window closed; flags, channel
  // count and audio handle stay. From a different plug-in the same flag falls through to a full
  // installation.
  if ((flags & AUDIOADAPTER_ATTRIBUTES) && g_installed && g_adapter.entries.plugin == plugin->plugin) {
    for (const AudioTag* t = tags; t && t->tag; t++)
      if (t->tag == ADAPTERTAG_BLOCK_FRAMES) g_adapter.audiovalue1 = static_cast<int32_t>(t->value);
    return ERR_NONE;
  }
  if (!g_window || (g_installed && (g_adapter.flags & AUDIOADAPTER_EXCLUSIVE))) return ERR_SETADAPTER;
  // Replaces the former record whole before the tags are read, so a channel count of 0 found below
  // leaves no adapter rather than the previous one.
  g_adapter = AudioAdapter{*plugin, flags, kAdapterBlockFrames, audio_channel_count(), nullptr};
  for (const AudioTag* t = tags; t && t->tag; t++) {
    if (t->tag == ADAPTERTAG_BLOCK_FRAMES) g_adapter.audiovalue1 = static_cast<int32_t>(t->value);
    if (t->tag == ADAPTERTAG_CHANNELS) g_adapter.audiovalue2 = static_cast<int32_t>(t->value);
  }
  if (g_adapter.audiovalue2 == 0) {
    audio_adapter_forget();
    return ERR_SETADAPTER;
  }
  g_installed = true;
  return ERR_NONE;
}

void audio_adapter_allow_install(int on) { g_window = on != 0; }
AudioAdapter* audio_adapter() { return g_installed ? &g_adapter : nullptr; }
int audio_adapter_installed() { return g_installed ? 1 : 0; }

void audio_adapter_forget()
{
  g_adapter = AudioAdapter{};
  g_installed = false;
}

ErrorCode adapter_channel_alloc(AudioChannel* c, int32_t format, int32_t frequency, int32_t volume)
{
  ChannelRecord* r = channel_record(c);
  // Set before alloc_channel, because the adapter may pull from its own thread before that call
  // returns.
  r->released.store(0);
  r->ended.store(0);
  r->pass.store(1);
  void* handle = g_adapter.entries.alloc_channel
                     ? g_adapter.entries.alloc_channel(g_adapter.audio, format, frequency, volume, adapter_pull,
                                                      nullptr, c, nullptr)
                     : nullptr;
  if (!handle) {
    r->released.store(1);
    return ERR_ALLOCCHANNEL;
  }
  r->adapter_channel = handle;
  return ERR_NONE;
}

void adapter_channel_release(AudioChannel* c)
{
  ChannelRecord* r = channel_record(c);
  // Raised before free_channel, so that a pull beginning later delivers nothing. Once this
  // function returns, the caller may clear the record or free what the channel played.
  r->released.store(1);
  if (r->adapter_channel && g_adapter.entries.free_channel)
    g_adapter.entries.free_channel(g_adapter.audio, r->adapter_channel);
  r->adapter_channel = nullptr;
  // The adapter may still be inside a pull of this channel.
  while (r->in_callback.load()) std::this_thread::yield();
}

void adapter_channel_set(AudioChannel* c, int32_t volume, int32_t panning, int32_t pitch)
{
  ChannelRecord* r = channel_record(c);
  // Four zeroed items for at most three values: the item after the last one used keeps tag 0 and
  // so ends the list.
  AudioTag tags[4] = {};
  int n = 0;
  if (volume != -1) tags[n++] = AudioTag{AUDIOTAG_VOLUME, 0, volume};
  if (panning != -1) tags[n++] = AudioTag{AUDIOTAG_PANNING, 0, panning};
  if (pitch != -1) tags[n++] = AudioTag{AUDIOTAG_PITCH, 0, pitch};
  if (n && r->adapter_channel && g_adapter.entries.set_channel_attributes)
    g_adapter.entries.set_channel_attributes(g_adapter.audio, r->adapter_channel, tags);
}

int32_t adapter_pull(void*, void*, void* buffer, int32_t frames, void* user)
{
  auto* c = static_cast<AudioChannel*>(user);
  ChannelRecord* r = channel_record(c);
  if (!r || !buffer || frames <= 0) return 0;
  // Counted before the release flag is read: a release that set the flag
  // first sees this pull and waits for it.
  r->in_callback.fetch_add(1);
  int32_t got = 0;
  if (!r->released.load()) {
    switch (c->state.load()) {
      case CHANNEL_SAMPLE_PLAYING: got = pull_sample(c, r, static_cast<uint8_t*>(buffer), frames); break;
      case CHANNEL_MODULE:
      case CHANNEL_STREAM:
        if (music_channel_seams().adapter_pull) got = music_channel_seams().adapter_pull(c, buffer, frames);
        break;
      case CHANNEL_VIDEO_PLAYING: got = r->feed ? video_audio_pull(r->feed, buffer, frames) : 0; break;
      default: break;
    }
  }
  // Must stay the last use of the record: at 0 a waiting release returns and the channel may be
  // cleared.
  r->in_callback.fetch_sub(1);
  return got;
}

void adapter_reap_finished()
{
  ChannelTableLock hold;
  TimeValue now;
  current_time_sec_usec(&now);
  for (int32_t i = 0; i < audio_channel_count(); i++) {
    AudioChannel* c = channel_at(i);
    ChannelRecord* r = channel_record(c);
    if (!c || !r->ended.load(std::memory_order_acquire) || timeval_cmp(&r->end_time, &now) >= 0) continue;
    const int32_t state = c->state.load();
    if (state == CHANNEL_SAMPLE_PLAYING) {
      adapter_channel_release(c);
    } else if (state == CHANNEL_STREAM) {
      if (music_channel_seams().adapter_reap) music_channel_seams().adapter_reap(c);
      else adapter_channel_release(c);
    } else {
      continue;
    }
    channel_clear(c);
  }
}
