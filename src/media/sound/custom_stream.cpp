// The buffer queue of custom music streams and the call of the script's
// "FillMusicBuffer" handler.
#include "media/sound/custom_stream.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "base/mem.h"
#include "core/events/event_dispatcher.h"
#include "core/events/event_library.h"
#include "media/sound/sound_stream.h"

namespace {

// Frames of a custom stream's length: all ones, as it has none.
constexpr int64_t kUnknownLength = 0xFFFFFFFF;

void free_node(MusicBufferNode* n) { mem_free(n); }

// Needs c->lock held and a queue that isn't empty. One free releases the frames too, as they lie
// in the node's own block.
void unlink_head(CustomStream* c)
{
  MusicBufferNode* n = c->head;
  c->head = n->next;
  if (c->head) c->head->previous = nullptr;
  else c->tail = nullptr;
  free_node(n);
}

}  // namespace

ErrorCode custom_stream_create(int32_t pitch, SampleFormat format, SoundStream** out)
{
  *out = nullptr;
  auto* s = static_cast<SoundStream*>(mem_alloc(sizeof(SoundStream), 1));
  auto* c = new (std::nothrow) CustomStream();
  // Either allocation can fail alone, so whichever one succeeded is given back before the error.
  if (!s || !c) {
    mem_free(s);
    delete c;
    return ERR_MEM;
  }
  c->frequency = pitch;
  c->format = format;
  // Relies on the order of SampleFormat: the 16-bit formats come from SAMPLEFMT_MONO16 on. The
  // channel count then follows, as 4 bytes a frame at 16 bits give 4 / 2 = 2.
  c->bits = format >= SAMPLEFMT_MONO16 ? 16 : 8;
  c->bytes_per_frame = sample_format_bytes_per_frame(format);
  c->channels = c->bytes_per_frame / (c->bits / 8);
  s->audio.owner = s;
  s->audio.bits = c->bits;
  s->audio.bytes_per_frame = c->bytes_per_frame;
  s->audio.channels = c->channels;
  s->audio.frequency = pitch;
  s->audio.length = kUnknownLength;
  s->length_bytes = kUnknownLength;
  s->kind = STREAM_CUSTOM;
  s->format = format;
  s->flags = c->bits == 16 ? STREAMFLAG_SIGNED : 0;
  s->for_music = 1;
  s->seekable = 0;
  s->subsong_count = 1;
  s->custom = c;
  *out = s;
  return ERR_NONE;
}

void custom_stream_drop(CustomStream* c)
{
  std::lock_guard<std::mutex> hold(c->lock);
  while (c->head) unlink_head(c);
}

void custom_stream_free(CustomStream* c)
{
  if (!c) return;
  // The drop takes and releases the lock itself, so the mutex is free again when delete destroys
  // it. No reader may still use the stream here.
  custom_stream_drop(c);
  delete c;
}

int64_t custom_stream_read(CustomStream* c, void* buffer, int64_t frames, int* end)
{
  auto* out = static_cast<uint8_t*>(buffer);
  const int bpf = c->bytes_per_frame;
  int64_t done = 0;
  *end = 0;
  // One hold covers the whole request, so no append or drop can free the node that n points to.
  std::lock_guard<std::mutex> hold(c->lock);
  MusicBufferNode* n = c->head;
  while (done < frames) {
    while (n && n->done) n = n->next;
    if (!n) {
      // Nothing queued: silence, and the music goes on.
      std::memset(out + done * bpf, sample_format_silence(c->format), static_cast<size_t>((frames - done) * bpf));
      return frames;
    }
    // The end marker is never marked done, so later reads stop at it too. With 60 frames queued
    // before it, a request for 100 returns 60 and sets *end, and the next returns 0 and sets it
    // again.
    if (!n->data) {
      *end = 1;
      return done;
    }
    const int64_t take = std::min<int64_t>(frames - done, n->frames - n->consumed);
    std::memcpy(out + done * bpf, n->data + int64_t{n->consumed} * bpf, static_cast<size_t>(take * bpf));
    done += take;
    n->consumed += static_cast<int32_t>(take);
    // A node of 0 frames is done here after copying nothing, so the loop moves past it.
    if (n->consumed >= n->frames) n->done = 1;
  }
  return done;
}

int64_t custom_stream_queued(CustomStream* c, int* ended)
{
  std::lock_guard<std::mutex> hold(c->lock);
  int64_t queued = 0;
  *ended = 0;
  for (MusicBufferNode* n = c->head; n; n = n->next) {
    if (n->done) continue;
    // Frames behind the marker don't count, as a read never gets past it.
    if (!n->data) {
      *ended = 1;
      break;
    }
    queued += n->frames - n->consumed;
  }
  return queued;
}

ErrorCode custom_stream_append(CustomStream* c, const uint8_t* data, int32_t frames)
{
  const size_t bytes = data ? static_cast<size_t>(frames) * static_cast<size_t>(c->bytes_per_frame) : 0;
  auto* n = static_cast<MusicBufferNode*>(mem_alloc(sizeof(MusicBufferNode) + bytes, 1));
  if (!n) return ERR_MEM;
  // The block is filled before the lock is taken, so a reader waits only while the node is linked
  // in.
  if (data) {
    n->data = reinterpret_cast<uint8_t*>(n + 1);
    std::memcpy(n->data, data, bytes);
    n->bytes = static_cast<int32_t>(bytes);
    n->frames = frames;
  }
  std::lock_guard<std::mutex> hold(c->lock);
  while (c->head && c->head->done) unlink_head(c);
  n->previous = c->tail;
  if (c->tail) c->tail->next = n;
  else c->head = n;
  c->tail = n;
  c->supplied += data ? frames : 0;
  return ERR_NONE;
}

int custom_stream_handler_installed() { return handler_slot_set(event_global_slots()[GS_FILLMUSICBUFFER]); }

ErrorCode custom_stream_ask(VmState* s, ObjectRef music, int32_t frames, int32_t count)
{
  EventMessage m{};
  message_clear(&m);
  // An empty slot is reported as an error of its own, before any handler call.
  if (!message_from_slot(&m, event_global_slots()[GS_FILLMUSICBUFFER], "FillMusicBuffer", MSG_FILL_MUSIC))
    return ERR_NOFMBHANDLER;
  m.id_set = 1;
  m.id = music;
  m.samples = frames;
  m.count = count;
  return handler_call(s, &m, 1, 1);
}
