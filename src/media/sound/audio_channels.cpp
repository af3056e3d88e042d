// The channel table, its lock, allocation, stopping, reaping and the sound
// events.
#include "media/sound/audio_channels.h"

#include <memory>
#include <new>

#include "core/events/event_hooks.h"
#include "core/runtime/run_records.h"
#include "media/sound/audio_adapter.h"
#include "media/sound/channel_seams.h"
#include "media/sound/sample_channels.h"
#include "media/sound/sample_data.h"
#include "media/sound/sound_stream.h"
#include "platform/audio_output.h"
#include "platform/sound_events.h"
#include "platform/worker.h"

namespace {

constexpr int32_t kDefaultChannels = 8;

Lock* g_lock = nullptr;
// The two arrays run in parallel: record i belongs to channel i, and audio_open links them both
// ways. g_table is the view of the channels that the platform's output is given, so it must be
// emptied whenever the arrays are freed.
std::unique_ptr<AudioChannel[]> g_channels;
std::unique_ptr<ChannelRecord[]> g_records;
ChannelTable g_table{};
bool g_open = false;
int32_t g_count = kDefaultChannels;
// One bit per SoundWish. Atomic because sound_event_wished also runs on the thread that pulls the
// sound, while sound_set_wish may change the bits.
std::atomic<uint32_t> g_wishes{0};

// Filled from outside through the two accessors below. An entry may be null, so it is tested
// before each call.
MusicChannelSeams g_music{};
VideoChannelSeams g_video{};

bool holds_sample(int32_t state) { return state == CHANNEL_SAMPLE_PREPARED || state == CHANNEL_SAMPLE_PLAYING; }
bool holds_music(int32_t state)
{
  // A reserved channel counts as held: channel_query reports it as music and channel_stop passes
  // it to the music code, although nothing plays on it yet.
  return state == CHANNEL_MODULE || state == CHANNEL_STREAM || state == CHANNEL_MUSIC_RESERVED;
}
bool holds_video(int32_t state) { return state == CHANNEL_VIDEO_PLAYING || state == CHANNEL_VIDEO_RESERVED; }

// A sample channel whose object is gone is released all the same.
void release_orphan_sample(AudioChannel* c)
{
  if (audio_adapter_installed()) adapter_channel_release(c);
  else sample_channel_free(c);
  channel_clear(c);
}

// ---- The output's calls back into the library ----------------------------------------

int hook_adapter_installed() { return audio_adapter_installed(); }

void hook_post(AudioChannel* c, int32_t kind, int64_t pass_ms, int64_t count, int64_t last_ms, int wake)
{
  ChannelRecord* r = channel_record(c);
  if (!r) return;
  sound_event_post(kind, r->object, static_cast<int32_t>(pass_ms), static_cast<int32_t>(count),
                   static_cast<int32_t>(last_ms), wake);
}

void hook_module_render(void* module, int16_t* buffer, int frames)
{
  if (g_music.module_render) g_music.module_render(module, buffer, frames);
}

void hook_music_stopped(AudioChannel* c)
{
  if (g_music.mark_stopped) g_music.mark_stopped(c);
}

int hook_video_read(void* engine, void* buffer, int bytes, WorkerThread* server)
{
  // Without a reader the output gets -1, not a count of 0 bytes.
  return g_video.read_audio ? g_video.read_audio(engine, buffer, bytes, server) : -1;
}

}  // namespace

MusicChannelSeams& music_channel_seams() { return g_music; }
VideoChannelSeams& video_channel_seams() { return g_video; }

// ---- Opening and closing ---------------------------------------------------------------

ErrorCode sound_locks_create()
{
  if (!g_lock) g_lock = create_lock();
  return g_lock ? ERR_NONE : ERR_SEMAPHORE;
}

ErrorCode audio_open(VmState* s)
{
  if (g_open) return ERR_NONE;
  AudioAdapter* adapter = audio_adapter();
  int32_t count = g_count;
  if (adapter) {
    // The adapter's count wins over the run option. An option of 0 counts as not given and leaves
    // g_count, which starts at 8; a negative count is refused below.
    count = adapter->audiovalue2;
  } else if (RunOptions* o = get_clargs_record(s); o && o->channel_count) {
    count = o->channel_count;
  }
  if (count < 0) return ERR_OPENAUDIO;
  g_channels.reset(new (std::nothrow) AudioChannel[static_cast<size_t>(count)]());
  g_records.reset(new (std::nothrow) ChannelRecord[static_cast<size_t>(count)]());
  // A count of 0 is valid and gives an empty table, so a null array is a failure only when
  // channels were asked for.
  if ((count && !g_channels) || (count && !g_records)) {
    g_channels.reset();
    g_records.reset();
    return ERR_MEM;
  }
  for (int32_t i = 0; i < count; i++) {
    g_channels[i].index = i;
    g_channels[i].owner = &g_records[i];
    g_records[i].channel = &g_channels[i];
  }
  g_count = count;
  g_table = ChannelTable{g_channels.get(), count, g_lock};
  ErrorCode code = ERR_NONE;
  if (adapter) {
    // The table is complete before either back end opens, but g_open is still false, so channel_at
    // answers NULL until the opening has succeeded.
    adapter->audio = adapter->entries.open_audio ? adapter->entries.open_audio(nullptr, nullptr) : nullptr;
    if (!adapter->audio) code = ERR_OPENAUDIO;
  } else {
    // The output reserves its notification counts from the table.
    audio_set_channel_table(&g_table);
    code = sound_device_open();
  }
  if (code) {
    // The output must let go of the table before the arrays behind it are freed.
    audio_set_channel_table(nullptr);
    g_table = ChannelTable{};
    g_channels.reset();
    g_records.reset();
    return code;
  }
  g_open = true;
  return ERR_NONE;
}

int audio_is_open() { return g_open ? 1 : 0; }
int32_t audio_channel_count() { return g_count; }

void audio_close()
{
  if (!g_open) return;
  if (AudioAdapter* a = audio_adapter()) {
    if (a->entries.close_audio && a->audio) a->entries.close_audio(a->audio);
    a->audio = nullptr;
  } else {
    sound_device_close();
  }
  // The arrays stay allocated until audio_free_queues. From here on channel_at answers NULL and
  // channel_reap_finished does nothing.
  g_open = false;
}

void audio_free_queues()
{
  SoundEvent e;
  while (sound_event_take(&e)) {
  }
  audio_set_channel_table(nullptr);
  g_table = ChannelTable{};
  g_channels.reset();
  g_records.reset();
  // The lock goes last. With g_lock null a ChannelTableLock does nothing, so no such scope may be
  // open across this call: its destructor would skip the release.
  if (g_lock) destroy_lock(g_lock);
  g_lock = nullptr;
  g_count = kDefaultChannels;
  g_wishes.store(0);
}

// ---- Lock ----------------------------------------------------------------------------------

ChannelTableLock::ChannelTableLock()
{
  if (g_lock) obtain_lock(g_lock);
}
ChannelTableLock::~ChannelTableLock()
{
  if (g_lock) release_lock(g_lock);
}

// ---- Channels --------------------------------------------------------------------------------

AudioChannel* channel_at(int32_t index)
{
  if (!g_open || index < 0 || index >= g_table.count) return nullptr;
  return &g_channels[index];
}

ChannelRecord* channel_record(AudioChannel* c) { return c ? static_cast<ChannelRecord*>(c->owner) : nullptr; }

void channel_clear(AudioChannel* c)
{
  // The serial of the output's notes survives, so that a note of the old
  // buffer can never match the next one.
  const int32_t index = c->index;
  void* owner = c->owner;
  const uint32_t serial = c->serial;
  const uint64_t notes = c->notes.load();
  // Destroying and rebuilding in place returns every field to zero, the atomic ones included,
  // which a plain struct assignment could not do. That makes the state CHANNEL_FREE, so whatever
  // the channel played must have been released before.
  c->~AudioChannel();
  new (c) AudioChannel();
  c->index = index;
  c->owner = owner;
  c->serial = serial;
  c->notes.store(notes);
  if (auto* r = static_cast<ChannelRecord*>(owner)) {
    r->~ChannelRecord();
    new (r) ChannelRecord();
    r->channel = c;
  }
}

ErrorCode channel_alloc(VmState* s, int32_t state, ObjectRef object, int32_t* index, AudioChannel** out)
{
  // Reaping first lets channels that have finished count as free in the search below.
  channel_reap_finished();
  ChannelTableLock hold;
  AudioChannel* c = nullptr;
  if (*index == -1) {
    for (int32_t i = 0; i < g_table.count && !c; i++)
      if (g_channels[i].state.load() == CHANNEL_FREE) c = &g_channels[i];
    if (!c) return ERR_NOCHANNEL;
  } else {
    c = channel_at(*index);
    if (!c) return ERR_CHANNELRANGE;
    if (c->state.load() != CHANNEL_FREE) {
      // Stopping can report success and still leave the channel busy, as it does for music inside
      // its fill callback. The state is therefore read again after the reaping, and *index and
      // *out are unchanged on an error.
      if (ErrorCode code = channel_stop(s, *index)) return code;
      channel_reap_finished();
      // A music that cannot be stopped now keeps its channel.
      if (c->state.load() != CHANNEL_FREE) return ERR_NOCALLBACK;
    }
  }
  // Clearing comes before the state and the object are set, as it would wipe both.
  channel_clear(c);
  c->state.store(state);
  channel_record(c)->object = object;
  *index = c->index;
  if (out) *out = c;
  return ERR_NONE;
}

ErrorCode channel_query(int32_t index, int32_t* kind, ObjectRef* object)
{
  ChannelTableLock hold;
  AudioChannel* c = channel_at(index);
  if (!c) return ERR_CHANNELRANGE;
  const int32_t state = c->state.load();
  *kind = holds_sample(state) ? CHANNEL_HOLDS_SAMPLE
          : holds_music(state) ? CHANNEL_HOLDS_MUSIC
          : holds_video(state) ? CHANNEL_HOLDS_VIDEO
                               : CHANNEL_HOLDS_NOTHING;
  *object = *kind == CHANNEL_HOLDS_NOTHING ? ObjectRef{0, nullptr} : channel_record(c)->object;
  return ERR_NONE;
}

ErrorCode channel_stop(VmState* s, int32_t index)
{
  // The lock is re-entrant, which this relies on: channel_alloc and channel_stop_all already hold
  // it when they call here.
  ChannelTableLock hold;
  AudioChannel* c = channel_at(index);
  if (!c) return ERR_CHANNELRANGE;
  ChannelRecord* r = channel_record(c);
  const int32_t state = c->state.load();
  if (holds_sample(state)) {
    SampleRecord* sample = nullptr;
    // The sample is looked up again by its object, since it may have been freed while the channel
    // still names it. In that case the channel is released directly, without the sample's data.
    if (sample_find(r->object, &sample) == ERR_NONE) channel_stop_sample(sample->data, index);
    else release_orphan_sample(c);
  } else if (holds_music(state)) {
    if (g_music.inside_fill_callback && g_music.inside_fill_callback()) return ERR_NONE;
    if (g_music.stop) return g_music.stop(s, c);
  } else if (holds_video(state)) {
    if (g_video.stop) return g_video.stop(s, r->object);
  }
  return ERR_NONE;
}

void channel_stop_all(VmState* s)
{
  {
    ChannelTableLock hold;
    // Results are ignored, so one channel that fails to stop does not keep the others playing.
    for (int32_t i = 0; i < g_table.count; i++) channel_stop(s, i);
  }
  channel_reap_finished();
}

void channel_reap_finished()
{
  if (!g_open) return;
  if (audio_adapter_installed()) {
    adapter_reap_finished();
    return;
  }
  channels_reap_finished();
  // The output frees its part; the library's part of a freed channel goes too.
  ChannelTableLock hold;
  for (int32_t i = 0; i < g_table.count; i++) {
    AudioChannel* c = &g_channels[i];
    // The output has set the state to free but the record still names what played. A channel whose
    // record is already empty is passed over, and a reserved one is not free and stays untouched.
    if (c->state.load() == CHANNEL_FREE && (g_records[i].sample || g_records[i].object.handle ||
                                            g_records[i].object.id || g_records[i].music))
      channel_clear(c);
  }
}

ErrorCode channel_reap_poll_step(VmState*)
{
  channel_reap_finished();
  return ERR_NONE;
}

// ---- Sound events ---------------------------------------------------------------------------

void sound_set_wish(SoundWish wish, int on)
{
  const uint32_t bit = 1u << wish;
  if (on) g_wishes.fetch_or(bit);
  else g_wishes.fetch_and(~bit);
}

int sound_event_wished(int32_t kind)
{
  int wish;
  switch (kind) {
    case SOUND_EVENT_SAMPLE_END: wish = WISH_SAMPLE_END; break;
    case SOUND_EVENT_SAMPLE_LOOP: wish = WISH_SAMPLE_LOOP; break;
    case SOUND_EVENT_MUSIC_END: wish = WISH_MUSIC_END; break;
    case SOUND_EVENT_VIDEO_END: wish = WISH_VIDEO_END; break;
    default: return 0;
  }
  // Music end is wish 2, so its bit has the value 4, and shifting right by 2 brings it down to 0
  // or 1. An unknown kind has returned 0 above.
  return (g_wishes.load() >> wish) & 1;
}

void sound_event_post(int32_t kind, ObjectRef object, int32_t pass_ms, int32_t count, int32_t last_pass_ms, int wake)
{
  if (!sound_event_wished(kind)) return;
  // For pass_ms 1500, count 3 and last_pass_ms 400, a pass event carries 3000, the start of the
  // third pass, and a sample end carries 3400. The product is formed in 64 bits so that long
  // samples with many passes do not overflow.
  int64_t time = int64_t{pass_ms} * (count - 1);
  if (kind == SOUND_EVENT_SAMPLE_END) time += last_pass_ms;
  SoundEvent e{};
  e.kind = kind;
  e.object_id = object.id;
  e.object_handle = object.handle;
  e.time = static_cast<double>(time);
  e.starts = count;
  sound_event_post(e, 0);
  // A display adapter has its own wake-up.
  if (wake) event_loop_wake();
}

void sound_audio_hooks_install()
{
  // Starts zeroed, so a hook not set here stays null. The music and video hooks look up their
  // seams at each call, so those may be filled in after this installation.
  AudioHooks h{};
  h.adapter_installed = hook_adapter_installed;
  h.event_wished = sound_event_wished;
  h.post_event = hook_post;
  sound_stream_fill_hooks(&h);
  h.module_render = hook_module_render;
  h.music_mark_stopped = hook_music_stopped;
  h.video_read_audio = hook_video_read;
  audio_set_hooks(&h);
}
