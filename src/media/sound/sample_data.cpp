/*
 * Holds whole sounds in memory and keeps the list of SAMPLE objects that own them. A SampleData is
 * made from a stream, a caller's buffer or another sample. Each of these paths ends in
 * build_buffer, which hands plain PCM to the platform mixer unless an audio adapter is installed.
 * A SampleRecord wraps one SampleData with its script settings and is linked into the g_samples
 * list shared by the lookup, add and free functions. Ownership moves strictly forward: a Buffer
 * guards raw bytes until a SampleData takes them, and the record then owns that SampleData until
 * sample_free.
 */
#include "media/sound/sample_data.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "base/mem.h"
#include "core/objects/object_data.h"
#include "media/sound/audio_adapter.h"
#include "media/sound/sample_channels.h"
#include "media/sound/sound_stream.h"
#include "platform/audio_mixer.h"
#include "platform/audio_output.h"

namespace {

// Head of the list of records, linked through their headers. The casts from ObjectHeader back to
// SampleRecord work only while header is the record's first member.
ObjectHeader* g_samples = nullptr;

struct MemFree {
  void operator()(void* p) const { mem_free(p); }
};
using Buffer = std::unique_ptr<uint8_t, MemFree>;

// Asks for at least one byte, so an empty sample still gets a real pointer and null can be read as
// out of memory.
uint8_t* allocate(int64_t bytes) { return static_cast<uint8_t*>(mem_alloc(static_cast<size_t>(std::max<int64_t>(bytes, 1)), 0)); }

// The platform buffer of the sample's PCM.
ErrorCode build_buffer(SampleData* d, int32_t frequency, SoftBuffer** out)
{
  *out = nullptr;
  // Success with a null buffer is the normal result under an adapter, so code that releases
  // d->buffer has to test it first.
  if (audio_adapter_installed()) return ERR_NONE;
  const int64_t bytes = int64_t{d->frames} * d->bytes_per_frame;
  uint8_t* converted = nullptr;
  const uint8_t* pcm = sample_plain_pcm(d, &converted);
  // Keeps a converted copy alive until create_sound_buffer has returned. For data that are already
  // plain, converted is null and pcm points into the sample itself.
  Buffer copy(converted);
  if (!pcm) return ERR_MEM;
  // The buffer's own rate is only its default: every play sets the pitch.
  const int rate = std::clamp<int32_t>(frequency, SOFT_MIN_FREQUENCY, SOFT_MAX_FREQUENCY);
  return create_sound_buffer(pcm, d->bits, d->channels, static_cast<uint32_t>(bytes), rate, out);
}

SampleData* new_sample() { return static_cast<SampleData*>(mem_alloc(sizeof(SampleData), 1)); }

// Derives every layout field from the format, e.g. SAMPLEFMT_STEREO16 gives 16 bits, 2 channels, 4
// bytes per frame and the signed flag. The bits test relies on the 16-bit formats coming last in
// the enum. The big-endian flag is never set, so 16-bit data described this way must be
// little-endian.
void set_format(SampleData* d, SampleFormat format)
{
  d->format = format;
  d->bits = format >= SAMPLEFMT_MONO16 ? 16 : 8;
  d->channels = format == SAMPLEFMT_STEREO8U || format == SAMPLEFMT_STEREO8S || format == SAMPLEFMT_STEREO16 ? 2 : 1;
  d->bytes_per_frame = sample_format_bytes_per_frame(format);
  d->flags = format == SAMPLEFMT_MONO8U || format == SAMPLEFMT_STEREO8U ? 0 : STREAMFLAG_SIGNED;
}

struct StreamCloser {
  void operator()(SoundStream* s) const { sound_stream_close(s); }
};

}  // namespace

ErrorCode sample_data_from_stream(const char* file, const char* loaders, const char* adapter, SampleData** out,
                                  const void** loader)
{
  *out = nullptr;
  SoundStream* opened = nullptr;
  if (ErrorCode code = sound_stream_open(file, loaders, adapter, 0, 0, &opened, loader)) return code;
  std::unique_ptr<SoundStream, StreamCloser> stream(opened);
  const AudioStream& a = stream->audio;
  if (stream->length_bytes == 0 || a.bytes_per_frame == 0 || a.bits == 0) return ERR_STREAMASSAMPLE;
  if (stream->format == SAMPLEFMT_NONE) return ERR_8OR16BITONLY;
  const int64_t bytes = a.length * a.bytes_per_frame;
  if (a.length <= 0 || bytes > kSampleMaxBytes) return ERR_MEM;
  SampleData* d = new_sample();
  Buffer data(allocate(bytes));
  // Either allocation may have failed. The Buffer frees its bytes by itself, but d is a raw
  // pointer and has to be freed by hand.
  if (!d || !data) {
    mem_free(d);
    return ERR_MEM;
  }
  // One read: a native decoder that decodes whole starts over at every read.
  const int64_t got = sound_stream_read(stream.get(), data.get(), a.length, nullptr);
  // A short read is no error: the tail becomes silence. With 1000 frames of 4 bytes and 900 read,
  // the 400 bytes from offset 3600 are filled.
  if (got < a.length)
    std::memset(data.get() + got * a.bytes_per_frame, sample_format_silence(stream->format),
                static_cast<size_t>((a.length - got) * a.bytes_per_frame));
  // From here d owns the bytes, so the failure path below needs only sample_data_free.
  d->data = data.release();
  d->bits = a.bits;
  d->bytes_per_frame = a.bytes_per_frame;
  d->channels = a.channels;
  d->flags = stream->flags;
  d->frames = static_cast<int32_t>(a.length);
  d->format = stream->format;
  d->frequency = a.frequency;
  if (ErrorCode code = build_buffer(d, d->frequency, &d->buffer)) {
    sample_data_free(d);
    return code;
  }
  *out = d;
  return ERR_NONE;
}

ErrorCode sample_data_from_memory(uint8_t* buffer, int32_t frames, int32_t frequency, SampleFormat format,
                                  SampleData** out)
{
  *out = nullptr;
  // Ownership is taken before anything can fail, which is why the caller must not free buffer
  // after an error.
  Buffer data(buffer);
  SampleData* d = new_sample();
  if (!d) return ERR_MEM;
  // 8-bit data are kept unsigned.
  if (format == SAMPLEFMT_MONO8S || format == SAMPLEFMT_STEREO8S) {
    const int64_t bytes = int64_t{frames} * sample_format_bytes_per_frame(format);
    // Flipping the top bit maps signed to unsigned: -128 becomes 0, 0 becomes 128 and 127 becomes
    // 255. The format must change along with it, or set_format would mark the data signed and
    // sample_plain_pcm would flip them again.
    for (int64_t i = 0; i < bytes; i++) data.get()[i] ^= 0x80;
    format = format == SAMPLEFMT_MONO8S ? SAMPLEFMT_MONO8U : SAMPLEFMT_STEREO8U;
  }
  set_format(d, format);
  d->data = data.release();
  d->frames = frames;
  d->frequency = frequency;
  if (ErrorCode code = build_buffer(d, frequency, &d->buffer)) {
    sample_data_free(d);
    return code;
  }
  *out = d;
  return ERR_NONE;
}

ErrorCode sample_data_copy(const SampleData* source, int32_t frequency, SampleData** out)
{
  *out = nullptr;
  const int64_t bytes = int64_t{source->frames} * source->bytes_per_frame;
  SampleData* d = new_sample();
  Buffer data(allocate(bytes));
  if (!d || !data) {
    mem_free(d);
    return ERR_MEM;
  }
  *d = *source;
  // The struct copy also brought over the source's pointers. Both must be replaced before
  // sample_data_free can run on d, or it would release what the source still owns. The frequency
  // argument goes only to the platform buffer; d->frequency stays the source's.
  d->buffer = nullptr;
  std::memcpy(data.get(), source->data, static_cast<size_t>(bytes));
  d->data = data.release();
  if (ErrorCode code = build_buffer(d, frequency, &d->buffer)) {
    sample_data_free(d);
    return code;
  }
  *out = d;
  return ERR_NONE;
}

// Works on a copy of the struct and commits only after the new platform buffer exists, so a
// failure leaves d as it was and frees the new bytes. Bits, channels and flags are kept, so buffer
// must already have the sample's layout, signedness and byte order. A SampleRecord's own length
// and pitch are not updated here.
ErrorCode sample_data_replace(SampleData* d, uint8_t* buffer, int32_t frames, int32_t frequency)
{
  Buffer data(buffer);
  SampleData next = *d;
  next.data = data.get();
  next.frames = frames;
  next.frequency = frequency;
  SoftBuffer* rebuilt = nullptr;
  if (ErrorCode code = build_buffer(&next, frequency, &rebuilt)) return code == ERR_MEM ? code : ERR_LOADSOUND;
  if (d->buffer) release_sound_buffer(d->buffer);
  mem_free(d->data);
  next.data = data.release();
  next.buffer = rebuilt;
  *d = next;
  return ERR_NONE;
}

void sample_data_free(SampleData* d)
{
  if (!d) return;
  if (d->buffer) release_sound_buffer(d->buffer);
  mem_free(d->data);
  mem_free(d);
}

const uint8_t* sample_plain_pcm(const SampleData* d, uint8_t** copy)
{
  *copy = nullptr;
  const bool signed8 = d->bits == 8 && (d->flags & STREAMFLAG_SIGNED);
  const bool swapped = d->bits == 16 && (d->flags & STREAMFLAG_BIG_ENDIAN);
  if (!signed8 && !swapped) return d->data;
  const int64_t bytes = int64_t{d->frames} * d->bytes_per_frame;
  if (!(*copy = allocate(bytes))) return nullptr;
  // For 16-bit data i ^ 1 swaps the bytes of each pair: index 0 reads byte 1 and index 1 reads
  // byte 0.
  for (int64_t i = 0; i < bytes; i++) (*copy)[i] = signed8 ? uint8_t(d->data[i] ^ 0x80) : d->data[i ^ 1];
  return *copy;
}

// The index counts single channel values, not bytes or frames. 8-bit data are raised to the 16-bit
// scale, so an unsigned 200 gives (200 - 128) * 256 = 18432.
int32_t sample_value16(const SampleData* d, int64_t index)
{
  if (d->bits == 8) {
    const uint8_t v = d->data[index];
    return (d->flags & STREAMFLAG_SIGNED) ? int32_t{static_cast<int8_t>(v)} * 256 : (int32_t{v} - 128) * 256;
  }
  const uint8_t* p = d->data + index * 2;
  const uint16_t u = (d->flags & STREAMFLAG_BIG_ENDIAN) ? uint16_t(p[0] << 8 | p[1]) : uint16_t(p[1] << 8 | p[0]);
  return static_cast<int16_t>(u);
}

int32_t sample_value_signed(const SampleData* d, int64_t index)
{
  // The division is exact, since 8-bit values come back as multiples of 256: 18432 gives 72.
  return d->bits == 8 ? sample_value16(d, index) / 256 : sample_value16(d, index);
}

ErrorCode sample_frames_convert(const SampleData* source, const FrameConvertOptions& o, void* dest, int32_t bits,
                                int dest_signed, int32_t channels, int64_t count)
{
  const int64_t end = o.end ? o.end : source->frames;
  // An empty source is refused too, because its end is 0 and start cannot be below it. This also
  // keeps range above 0 for the modulo below.
  if (o.offset < 0 || o.start < 0 || o.end < 0 || end > source->frames || o.start >= end) return ERR_SMPRANGE;
  const int64_t range = end - o.start;
  auto* out8 = static_cast<uint8_t*>(dest);
  auto* out16 = static_cast<int16_t*>(dest);
  const uint8_t silence8 = dest_signed ? 0 : 128;
  for (int64_t i = 0; i < count; i++) {
    int64_t frame = o.start + o.offset + i;
    if (frame >= end) {
      if (!o.loop) {
        // Without loop the frame number only grows, so the whole remainder can be silenced at
        // once.
        const int64_t rest = (count - i) * channels;
        if (bits == 16) std::fill(out16 + i * channels, out16 + i * channels + rest, int16_t{0});
        else std::fill(out8 + i * channels, out8 + i * channels + rest, silence8);
        break;
      }
      // Wraps within the range, not the whole source: with start 10, end 14 and offset 6 the first
      // frame read is 10 + 6 % 4 = 12.
      frame = o.start + (o.offset + i) % range;
    }
    for (int32_t ch = 0; ch < channels; ch++) {
      // Mono feeds both sides; a mono destination takes the left.
      const int32_t from = source->channels == 1 ? 0 : ch;
      const int32_t v = sample_value16(source, frame * source->channels + from);
      const int64_t at = i * channels + ch;
      if (bits == 16) out16[at] = static_cast<int16_t>(v);
      else out8[at] = static_cast<uint8_t>(dest_signed ? v / 256 : v / 256 + 128);
    }
  }
  return ERR_NONE;
}

// ---- SAMPLE objects -------------------------------------------------------------------

ObjectHeader** sample_list() { return &g_samples; }

ErrorCode sample_find(ObjectRef ref, SampleRecord** out)
{
  *out = reinterpret_cast<SampleRecord*>(object_list_find(g_samples, ref));
  return *out ? ERR_NONE : object_not_found(ref, ERR_FINDSAMPLE);
}

// Each output pointer may be null when the caller does not need that value.
int sample_query_by_id(ObjectRef ref, SampleFormat* format, SampleData** data, int32_t* length, int32_t* pitch)
{
  SampleRecord* r = nullptr;
  if (sample_find(ref, &r)) return 0;
  if (format) *format = r->format;
  if (data) *data = r->data;
  if (length) *length = r->length;
  if (pitch) *pitch = r->pitch;
  return 1;
}

int sample_is_playing(const SampleData* sample) { return channel_is_playing(sample); }

// Takes data over even when it fails, so the caller must not free it after a null result.
SampleRecord* sample_record_add(ObjectRef ref, bool automatic, SampleData* data, int32_t pitch, SampleFormat format,
                                const void* loader)
{
  auto* r = static_cast<SampleRecord*>(mem_alloc(sizeof(SampleRecord), 1));
  if (!r) {
    sample_data_free(data);
    return nullptr;
  }
  r->header.type = OBJ_SAMPLE;
  // An automatic handle is the record's own address with id 0, so it stays valid exactly as long
  // as the record.
  r->header.ref = automatic ? ObjectRef{0, r} : ref;
  r->data = data;
  r->volume = 64;
  r->pitch = pitch;
  r->format = format;
  r->length = data->frames * data->bytes_per_frame;
  r->panning = 128;
  r->loader = loader;
  object_list_append(&g_samples, &r->header);
  return r;
}

// The channels are stopped while r->data still exists, because they are found by that pointer;
// freeing the data first would leave them playing released memory.
void sample_free(VmState* s, SampleRecord* r)
{
  object_list_unlink(&g_samples, &r->header);
  channel_stop_sample(r->data, -1);
  sample_data_free(r->data);
  objdata_free_all(s, &r->header.data);
  mem_free(r);
}

void sample_free_all(VmState* s)
{
  while (g_samples) sample_free(s, reinterpret_cast<SampleRecord*>(g_samples));
}
