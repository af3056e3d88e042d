// MUSIC objects: opening, the play states, starting and stopping, freeing,
// the questions the attributes ask, and the seams the channels call.
#include "media/sound/music_record.h"

#include <algorithm>
#include <cstring>

#include "base/error_text.h"
#include "base/mem.h"
#include "base/text_util.h"
#include "core/events/event_dispatcher.h"
#include "core/events/event_hooks.h"
#include "core/events/event_library.h"
#include "core/events/timed_callbacks.h"
#include "core/error/error.h"
#include "core/files/file_handle.h"
#include "core/objects/object_data.h"
#include "media/sound/audio_channels.h"
#include "media/sound/channel_seams.h"
#include "media/sound/custom_stream.h"
#include "media/sound/module_player.h"
#include "media/sound/music_channels.h"
#include "media/sound/sound_kinds.h"
#include "media/sound/sound_stream.h"

namespace {

// Head of the list of open musics, linked through each record's header. The two pointers below
// point into this list without owning anything, so freeing a record has to clear whichever of them
// names it.
ObjectHeader* g_musics = nullptr;
MusicRecord* g_current = nullptr;
MusicRecord* g_paused = nullptr;

// Acquiring and releasing the ticker must both pass this same user number.
constexpr int kTickerSoundUser = 0;

// The cast holds because header is the first member of MusicRecord, so both share one address.
MusicRecord* first_music() { return reinterpret_cast<MusicRecord*>(g_musics); }
MusicRecord* next_music(MusicRecord* m) { return reinterpret_cast<MusicRecord*>(m->header.next); }

// Leaving out one record lets callers ask while that record's own state is still changing:
// music_start asks before it sets MUSIC_PLAYING, music_stop after it has cleared it.
bool other_custom_playing(const MusicRecord* except)
{
  for (MusicRecord* m = first_music(); m; m = next_music(m))
    if (m != except && m->custom && m->state == MUSIC_PLAYING) return true;
  return false;
}

// The ticker keeps the event checks running while a custom music plays.
void release_ticker(VmState* s, const MusicRecord* m)
{
  // Custom musics share one hold on the ticker, and only the last one playing gives it up. s is
  // null when the end of playback is reported, as that seam gets only a channel; the main VM then
  // stands in.
  if (m->custom && !other_custom_playing(m)) ticker_release(s ? s : event_main_vm(), kTickerSoundUser);
}

// The module file: at most what a module can use, from the stream's file.
ErrorCode read_module(SoundStream* stream, const char* file, MusicSource* out)
{
  const int64_t size = vfs_size(stream->file);
  // A negative size means the length is unknown, so the buffer takes the full limit and got tells
  // how much really arrived.
  const size_t cap = size >= 0 ? std::min<size_t>(static_cast<size_t>(size), MODULE_MAX_FILE_BYTES)
                               : MODULE_MAX_FILE_BYTES;
  auto* data = static_cast<uint8_t*>(mem_alloc(std::max<size_t>(cap, 1), 0));
  if (!data) return ERR_MEM;
  const size_t got = read_at_most(stream->file, 0, data, cap);
  // With a null state this call only measures: it returns the bytes the player state needs, or 0
  // when the data cannot be used. The second call below builds the state in a block of that size.
  const size_t need = module_init(nullptr, data, got, MUSIC_MODULE_RATE);
  if (!need) {
    mem_free(data);
    set_error_arg_string(file);
    return ERR_OPENSOUND2;
  }
  auto* state = static_cast<ModuleState*>(mem_alloc(need, 1));
  if (!state) {
    mem_free(data);
    return ERR_MEM;
  }
  module_init(state, data, got, MUSIC_MODULE_RATE);
  out->kind = MUSIC_MODULE;
  // The state works over data, so both blocks pass to the source together and must live equally
  // long.
  out->module = state;
  out->module_data = data;
  out->module_bytes = got;
  out->seekable = 0;
  out->subsongs = 1;
  return ERR_NONE;
}

char* copy_text(const char* text)
{
  const size_t n = std::strlen(text);
  auto* p = static_cast<char*>(mem_alloc(n + 1, 0));
  if (p) std::memcpy(p, text, n + 1);
  return p;
}

// ---- Seams ----------------------------------------------------------------------------------

MusicRecord* channel_music(AudioChannel* c)
{
  ChannelRecord* r = channel_record(c);
  return r ? static_cast<MusicRecord*>(r->music) : nullptr;
}

ErrorCode seam_stop(VmState* s, AudioChannel* c)
{
  // A channel without a music counts as success. Otherwise the stop goes through music_stop, so it
  // is refused inside a fill handler like any other.
  MusicRecord* m = channel_music(c);
  return m ? music_stop(s, m, 0) : ERR_NONE;
}

ErrorCode seam_set_volume(VmState*, AudioChannel* c, int32_t volume)
{
  MusicRecord* m = channel_music(c);
  if (!m) return ERR_NONE;
  // Kept in the record as well as sent to the channel, because music_start passes the stored
  // volume on the next start.
  m->volume = volume;
  channel_set_music_volume(m->stream, m->module, volume, c->index);
  return ERR_NONE;
}

void seam_render(void* module, int16_t* buffer, int frames)
{
  module_render(static_cast<ModuleState*>(module), buffer, frames);
}

void seam_mark_stopped(AudioChannel* c)
{
  if (MusicRecord* m = channel_music(c)) music_mark_stopped(m);
}

// The dispatcher's question at each event check: the first playing custom
// music that has less than a second queued. One whose end is queued wants
// nothing more.
int find_needing_data(ObjectRef* music, int* samples, int* count)
{
  for (MusicRecord* m = first_music(); m; m = next_music(m)) {
    // The custom test must come first: a module has no stream to look into on the next line.
    if (!m->custom || m->state != MUSIC_PLAYING) continue;
    CustomStream* c = m->stream->custom;
    int ended = 0;
    const int64_t queued = custom_stream_queued(c, &ended);
    // frequency samples are one second. At 44100 Hz with 30000 queued, the request is for 14100;
    // with 44100 or more queued, the music is passed over.
    if (ended || queued >= c->frequency) continue;
    *music = m->header.ref;
    *samples = static_cast<int>(c->frequency - queued);
    *count = c->supplied;
    return 1;
  }
  return 0;
}

}  // namespace

// ---- Opening ------------------------------------------------------------------------------

ErrorCode music_stream_open(const char* file, const char* loaders, const char* adapter, int32_t subsong,
                            MusicSource* out)
{
  *out = MusicSource{};
  SoundStream* stream = nullptr;
  if (ErrorCode code = sound_stream_open(file, loaders, adapter, subsong, 1, &stream, &out->loader)) return code;
  // For a module the stream serves only to reach the file. read_module copies the bytes, so the
  // stream is closed whether that worked or not, and out->stream stays null.
  if (stream->kind == STREAM_PROTRACKER) {
    ErrorCode code = read_module(stream, file, out);
    sound_stream_close(stream);
    return code;
  }
  out->kind = MUSIC_STREAM;
  out->stream = stream;
  out->seekable = static_cast<int32_t>(stream->seekable);
  out->subsongs = static_cast<int32_t>(stream->subsong_count);
  return ERR_NONE;
}

// Serves both kinds, since the source starts out cleared and only the pointers of its own kind are
// filled. The final reset leaves no pointer to a freed block.
void music_source_free(MusicSource* s)
{
  sound_stream_close(s->stream);
  mem_free(s->module);
  mem_free(s->module_data);
  *s = MusicSource{};
}

MusicRecord* music_record_add(ObjectRef ref, bool automatic, const char* file, MusicSource* source,
                              const char* adapter)
{
  auto* m = static_cast<MusicRecord*>(mem_alloc(sizeof(MusicRecord), 1));
  char* name = file ? copy_text(file) : nullptr;
  // A null file is no failure, but a name that could not be copied is. Either way the source is
  // freed here, so the caller must not free it again.
  if (!m || (file && !name)) {
    mem_free(m);
    mem_free(name);
    music_source_free(source);
    return nullptr;
  }
  m->header.type = OBJ_MUSIC;
  // An automatic handle has id 0 and the record's own address as its pointer.
  m->header.ref = automatic ? ObjectRef{0, m} : ref;
  m->file = name;
  // From here the record owns the stream or module. The source keeps its old pointers, so it must
  // not be passed to music_source_free after a successful return.
  m->stream = source->stream;
  m->module = source->module;
  m->module_data = source->module_data;
  m->module_bytes = source->module_bytes;
  m->kind = source->kind;
  m->volume = 64;
  m->passes = 1;
  m->seekable = source->seekable;
  m->subsongs = source->subsongs;
  m->subsong = 1;
  m->loader = source->loader;
  text_copy_bounded(m->adapter, sizeof m->adapter, adapter ? adapter : "");
  object_list_append(&g_musics, &m->header);
  return m;
}

// ---- The list and the state -------------------------------------------------------------------

ObjectHeader** music_list() { return &g_musics; }

ErrorCode music_find(ObjectRef ref, MusicRecord** out)
{
  *out = reinterpret_cast<MusicRecord*>(object_list_find(g_musics, ref));
  return *out ? ERR_NONE : object_not_found(ref, ERR_FINDMUSIC);
}

MusicRecord* music_current() { return g_current; }
MusicRecord* music_paused() { return g_paused; }
int music_in_callback() { return fill_music_handler_running(); }

// ---- Playing ---------------------------------------------------------------------------------

ErrorCode music_start(VmState* s, MusicRecord* m)
{
  // The record counts channels from 1 and the channel code from 0: channel 3 goes out as 2, and 0,
  // for any channel, as -1. On an error the current and paused musics stay as they were.
  if (ErrorCode code = music_channel_start(s, m, m->header.ref, m->times, m->passes, m->volume, m->channel - 1))
    return code;
  g_current = m;
  g_paused = nullptr;
  // Only the first custom music to play takes the ticker, which matches the single release in
  // release_ticker.
  if (m->custom && !other_custom_playing(m)) {
    if (ErrorCode code = ticker_acquire(s, kTickerSoundUser)) {
      // Without event checks it would never get data: it does not play.
      stream_channel_stop(m->stream, 0, nullptr, nullptr);
      g_current = nullptr;
      return code;
    }
  }
  // Set last, so a start that failed never leaves the record marked as playing by this call.
  m->state = MUSIC_PLAYING;
  return ERR_NONE;
}

ErrorCode music_stop(VmState* s, MusicRecord* m, int keep)
{
  if (music_in_callback()) return ERR_NOCALLBACK;
  if (m->kind == MUSIC_STREAM) {
    // Starts from the stored count and is written back, so a pause keeps the pass it had reached.
    // A full stop resets it to 1 below.
    int32_t passes = m->passes;
    stream_channel_stop(m->stream, keep, &passes, nullptr);
    m->passes = passes;
    // Makes the next start ask the handler for fresh data; a pause leaves the mark alone.
    if (!keep && m->custom) m->stream->custom->refill = 1;
  } else {
    module_channel_stop(m->module, keep);
  }
  // Read before the state is overwritten. Pausing a playing custom music already releases the
  // ticker, so stopping it afterwards finds false here and does not release it twice.
  const bool was_playing = m->state == MUSIC_PLAYING;
  if (keep) {
    if (g_current == m) g_current = nullptr;
    g_paused = m;
    m->state = MUSIC_PAUSED;
  } else {
    m->passes = 1;
    m->channel = 0;
    if (g_current == m) g_current = nullptr;
    if (g_paused == m) g_paused = nullptr;
    m->state = MUSIC_STOPPED;
  }
  if (was_playing) release_ticker(s, m);
  return ERR_NONE;
}

// Unlike music_stop, this does not stop the channel or refuse inside a fill handler; it only
// brings the record into line with a playback that has ended.
void music_mark_stopped(MusicRecord* m)
{
  const bool was_playing = m->state == MUSIC_PLAYING;
  m->state = MUSIC_STOPPED;
  m->passes = 1;
  if (g_current == m) g_current = nullptr;
  if (m->custom) {
    m->stream->custom->refill = 1;
    if (was_playing) release_ticker(nullptr, m);
  }
}

int32_t music_module_position(MusicRecord* m, int question, int32_t value)
{
  if (!m || m->kind != MUSIC_MODULE) return -1;
  // The jump can be set on a module that is not on a channel, while the row and song position need
  // one.
  if (question == 0) return module_position(m->module, 0, value);
  return module_channel(m->module) ? module_position(m->module, question, 0) : -1;
}

// ---- Freeing -----------------------------------------------------------------------------------

void music_free_record(VmState* s, MusicRecord* m, int object_data)
{
  object_list_unlink(&g_musics, &m->header);
  // A music that is not playing may still hold a channel that ended.
  if (m->kind == MUSIC_STREAM) stream_channel_stop(m->stream, 0, nullptr, nullptr);
  else module_channel_stop(m->module, 1);
  // The state is still the one from before the stop above, so a playing custom music gives up its
  // share of the ticker. The record is already unlinked, which does no harm as the search skips it
  // anyway.
  if (m->state == MUSIC_PLAYING) release_ticker(s, m);
  if (g_current == m) g_current = nullptr;
  if (g_paused == m) g_paused = nullptr;
  sound_stream_close(m->stream);
  mem_free(m->module);
  mem_free(m->module_data);
  if (object_data) objdata_free_all(s, &m->header.data);
  mem_free(m->file);
  mem_free(m);
}

ErrorCode music_free_by_id(VmState* s, ObjectRef ref)
{
  MusicRecord* m = nullptr;
  if (ErrorCode code = music_find(ref, &m)) return code;
  // Inside a fill handler only a playing music is refused; a stopped or paused one can still be
  // closed.
  if (music_in_callback() && m->state == MUSIC_PLAYING) return ERR_NOCALLBACK;
  music_free_record(s, m, 1);
  return ERR_NONE;
}

// Takes the head anew each time, since freeing unlinks it; the loop ends when the list is empty.
void music_free_all(VmState* s)
{
  while (g_musics) music_free_record(s, first_music(), 1);
}

// ---- Questions ---------------------------------------------------------------------------------

int64_t music_query(const MusicRecord* m, MusicQuestion question, const char** name)
{
  // Must come before the stream is touched, as a module has none. Duration, position and bit rate
  // give -1 here.
  if (m->kind == MUSIC_MODULE) {
    switch (question) {
      case MUSICQ_FORMAT_NAME: *name = "Protracker"; return 0;
      case MUSICQ_FORMAT: return SAMPLEFMT_STEREO16;
      case MUSICQ_FREQUENCY: return MUSIC_MODULE_RATE;
      default: return -1;
    }
  }
  SoundStream* st = m->stream;
  const int32_t rate = st->audio.frequency;
  switch (question) {
    case MUSICQ_DURATION: return frames_to_ms(st->audio.length, rate);
    case MUSICQ_POSITION: return music_stream_position_ms(st);
    case MUSICQ_FORMAT_NAME: *name = sound_stream_format_name(st); return 0;
    case MUSICQ_FORMAT: return st->format;
    case MUSICQ_FREQUENCY: return rate;
    case MUSICQ_BIT_RATE:
      if (st->bit_rate) return st->bit_rate;
      // Kept as the integer steps it always took: 44100 Hz stereo is 1376.
      return st->audio.length > 0 ? int64_t{st->audio.bytes_per_frame} * rate / 1024 * 8 : 0;
  }
  return -1;
}

// Hands the channels and the dispatcher pointers to functions private to this file, so they can
// stop, render and refill musics without knowing MusicRecord.
void music_install()
{
  MusicChannelSeams& seams = music_channel_seams();
  seams.stop = seam_stop;
  seams.inside_fill_callback = music_in_callback;
  seams.set_volume = seam_set_volume;
  seams.module_render = seam_render;
  seams.mark_stopped = seam_mark_stopped;
  seams.adapter_pull = adapter_music_pull;
  seams.adapter_reap = adapter_music_reap;
  event_hooks().music_find_needing_data = find_needing_data;
}
