// The sample commands of the "sound" library.
#include "media/sound/sample_commands.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "base/error_text.h"
#include "base/mem.h"
#include "base/text_encoding.h"
#include "core/args/command_args.h"
#include "core/error/error.h"
#include "core/events/event_dispatcher.h"
#include "core/objects/object_data.h"
#include "core/vm/vm.h"
#include "media/sound/audio_channels.h"
#include "media/sound/channel_seams.h"
#include "media/sound/sample_channels.h"
#include "media/sound/sample_data.h"
#include "media/sound/sample_mix.h"
#include "media/sound/sample_save.h"
#include "media/sound/sound_args.h"
#include "media/sound/sound_stream.h"
#include "platform/timer.h"
#include "stdlib/dos/dos_files.h"
#include "stdlib/memblock/memblock.h"

namespace {

// Set when sound_device_ready fails to open the device, or through sound_set_nosound. While it is
// set, loading, creating, mixing, playing and freeing return no results and no error once their
// arguments pass the checks, so a script goes on without sound.
int g_nosound = 0;
constexpr int kMaxPlayPairs = 4;
// Lowest pitch for a sample, below which the commands return ERR_LOWFREQ; the pitch option of a
// single mix source only has to be 1 or more.
constexpr int kMinPitch = 256;

// Buffers here come from mem_alloc, so unique_ptr has to give them back with mem_free, also on the
// early returns.
struct MemFree {
  void operator()(void* p) const { mem_free(p); }
};
using Buffer = std::unique_ptr<uint8_t, MemFree>;

// A numbered id's old sample goes before the new one is made.
void free_numbered(VmState* s, bool automatic, ObjectRef ref)
{
  SampleRecord* old = nullptr;
  if (!automatic && sample_find(ref, &old) == ERR_NONE) sample_free(s, old);
}

ErrorCode sample_arg(VmState* s, int index, SampleRecord** out)
{
  ObjectRef ref;
  arg_check_object_ref(&ref, s, index);
  return sample_find(ref, out);
}

// The sample of argument 1 for the commands that do nothing before the
// device is open: NULL with *code 0 then, or with the lookup's error.
SampleRecord* open_sample_arg(VmState* s, ErrorCode* code)
{
  // Callers test for null and return *code, so a closed device ends the command with 0 results and
  // a bad id with its error.
  SampleRecord* r = nullptr;
  *code = audio_is_open() ? sample_arg(s, 1, &r) : ERR_NONE;
  return r;
}

// Makes the record of new data; the command's results.
int add_sample(VmState* s, bool automatic, ObjectRef ref, SampleData* data, int32_t pitch, const void* loader)
{
  SampleRecord* r = sample_record_add(ref, automatic, data, pitch, data->format, loader);
  if (!r) return ERR_MEM;
  return push_new_id(s, automatic, r);
}

// ---- CreateSample's sources -------------------------------------------------------------

// Frame values of the table from index 0, left before right; values are
// checked against the format's range, non-numbers count as 0.
ErrorCode pcm_from_table(VmState* s, int bits, int channels, int64_t* frames, Buffer* out)
{
  int64_t values = *frames * channels;
  // Without a length the table is counted up to its first nil: 8 values in stereo make 4 frames, 7
  // are refused because the last frame would be incomplete. With a length, missing entries read as
  // 0.
  if (!*frames) {
    for (values = 0;; values++) {
      vm_raw_get_index(s, 2, static_cast<int>(values));
      const bool end = vm_type(s, -1) == VM_TNIL;
      vm_set_top(s, -2);
      if (end) break;
    }
    if (!values || values % channels) return ERR_WRONGUSAGE;
    *frames = values / channels;
  }
  const int64_t bytes = values * (bits / 8);
  // The caller could check the size only for a given length; a counted table is first measured
  // here.
  if (bytes > kSampleMaxBytes) return ERR_MEM;
  out->reset(static_cast<uint8_t*>(mem_alloc(static_cast<size_t>(bytes), 0)));
  if (!*out) return ERR_MEM;
  const double limit = bits == 8 ? 128 : 32768;
  for (int64_t i = 0; i < values; i++) {
    vm_raw_get_index(s, 2, static_cast<int>(i));
    const double v = vm_type(s, -1) == VM_TNUMBER ? vm_to_number(s, -1) : 0;
    vm_set_top(s, -2);
    // Written as a negated range test so that NaN fails too. For 8 bits, -128 to 127 pass, and
    // 127.5 is refused although truncation would make it fit.
    if (!(v >= -limit && v <= limit - 1)) return ERR_SMPRANGE;
    if (bits == 8) out->get()[i] = static_cast<uint8_t>(static_cast<int8_t>(v));
    else reinterpret_cast<int16_t*>(out->get())[i] = static_cast<int16_t>(v);
  }
  return ERR_NONE;
}

ErrorCode pcm_from_file(VmState* s, int64_t bytes, Buffer* out)
{
  ObjectRef ref;
  int present = 0;
  opt_get_object_ref(s, 2, "id", &ref, &present);
  if (!present) return ERR_WRONGUSAGE;
  DosFile* f = nullptr;
  if (ErrorCode code = dos_file_find(ref, &f)) return code;
  if (f->access == DOS_ACCESS_WRITE) return ERR_WRITEONLY;
  out->reset(static_cast<uint8_t*>(mem_alloc(static_cast<size_t>(bytes), 0)));
  if (!*out) return ERR_MEM;
  return dos_read(f->file, out->get(), static_cast<size_t>(bytes)) == static_cast<size_t>(bytes) ? ERR_NONE
                                                                                                   : ERR_READ;
}

ErrorCode pcm_from_memory(VmState* s, int64_t bytes, Buffer* out)
{
  ObjectRef ref;
  int present = 0;
  opt_get_object_ref(s, 2, "id", &ref, &present);
  if (!present) return ERR_WRONGUSAGE;
  double offset = 0;
  opt_get_double(s, 2, "offset", &offset, nullptr);
  if (offset < 0) return ERR_WRONGUSAGE;
  MemoryBlock* b = nullptr;
  if (ErrorCode code = memblock_find(ref, &b)) return code;
  // A block over a bare pointer knows no size: its range is trusted.
  const int64_t size = memblock_size(b), at = static_cast<int64_t>(offset);
  // Compares with size - at, once at is known to fit: with size 1000 and offset 900, 200 bytes
  // exceed the 100 left and give ERR_MEMRANGE.
  if (size != 0 && (at > size || bytes > size - at)) return ERR_MEMRANGE;
  out->reset(static_cast<uint8_t*>(mem_alloc(static_cast<size_t>(bytes), 0)));
  if (!*out) return ERR_MEM;
  std::memcpy(out->get(), memblock_data(b) + at, static_cast<size_t>(bytes));
  return ERR_NONE;
}

void swap_bytes(uint8_t* p, int64_t bytes)
{
  for (int64_t i = 0; i + 1 < bytes; i += 2) std::swap(p[i], p[i + 1]);
}

// ---- PlaySample's options ------------------------------------------------------------------

struct PlayRequest {
  int32_t times = 1;
  int32_t time_ms = -1;
  // -1 marks an option as not given; play_pairs then fills pitch, volume and panning from the
  // sample's record, while channel -1 asks for any free channel.
  int32_t volume = -1, panning = -1, pitch = -1;
  int32_t channel = -1;  // 0-based
};

// Accepts a plain repeat count or a table. An absent argument keeps times at 1, an explicit nil
// gives 0, and in a table "times" wins over "time", which is then not read.
ErrorCode read_play_options(VmState* s, int index, PlayRequest* p)
{
  if (arg_is_absent(s, index)) return ERR_NONE;
  if (vm_type(s, index) != VM_TTABLE) {
    p->times = vm_type(s, index) == VM_TNIL ? 0 : arg_check_int(s, index);
    return ERR_NONE;
  }
  int times = 0, time = 0, v = 0;
  double pan = 0;
  if (opt_get_int(s, index, "times", &times, nullptr)) {
    p->times = times;
  } else if (opt_get_int(s, index, "time", &time, nullptr)) {
    if (time <= 0) return ERR_WRONGUSAGE;
    p->time_ms = time;
  }
  if (opt_get_int(s, index, "volume", &v, nullptr)) p->volume = std::clamp(v, 0, 64);
  if (opt_get_double(s, index, "panning", &pan, nullptr)) p->panning = panning_of(pan);
  if (opt_get_int(s, index, "pitch", &v, nullptr)) p->pitch = v;
  // Scripts count channels from 1, so 3 becomes index 2; 0 is treated like an omitted option.
  if (opt_get_int(s, index, "channel", &v, nullptr) && v != 0) p->channel = v - 1;
  return ERR_NONE;
}

// Prepares each pair first and starts them together at the end, so on the platform's output the
// samples of one call begin in step. A failure returns with earlier channels still prepared, which
// cmd_play_sample cleans up.
ErrorCode play_pairs(VmState* s)
{
  const int top = vm_get_top(s);
  // The last pair may lack its options: 1 argument makes 1 pair, 3 make 2, and 9 make 5, one too
  // many.
  const int pairs = (top + 1) / 2;
  if (pairs > kMaxPlayPairs) return ERR_WRONGUSAGE;
  for (int i = 0; i < pairs; i++) {
    PlayRequest p;
    if (ErrorCode code = read_play_options(s, 2 * i + 2, &p)) return code;
    SampleRecord* r = nullptr;
    if (ErrorCode code = sample_arg(s, 2 * i + 1, &r)) return code;
    if (p.pitch == -1) p.pitch = r->pitch;
    if (p.volume == -1) p.volume = r->volume;
    if (p.panning == -1) p.panning = r->panning;
    if (p.pitch < kMinPitch) return ERR_LOWFREQ;
    if (ErrorCode code = channel_play_sample(s, r->data, r->header.ref, static_cast<uint32_t>(r->length), p.pitch,
                                             p.volume, p.panning, p.time_ms, p.times, p.channel))
      return code;
  }
  return channel_start_prepared();
}

// ---- MixSample's sources ----------------------------------------------------------------------

ErrorCode read_mix_source(VmState* s, int index, MixSource* m)
{
  SampleRecord* r = nullptr;
  if (ErrorCode code = sample_arg(s, index, &r)) return code;
  arg_check_table(s, index + 1);
  *m = MixSource{r->data, static_cast<double>(r->pitch), 0, 0, -1, 1, 1.0};
  double v = 0;
  if (opt_get_double(s, index + 1, "pitch", &v, nullptr)) {
    if (v < 1) return ERR_WRONGUSAGE;
    m->pitch = v;
  }
  if (opt_get_double(s, index + 1, "offset", &v, nullptr)) {
    if (v < 0) return ERR_SMPRANGE;
    m->offset = static_cast<int64_t>(v);
  }
  if (opt_get_double(s, index + 1, "threshold", &v, nullptr)) m->threshold = static_cast<uint32_t>(v);
  if (opt_get_double(s, index + 1, "length", &v, nullptr)) m->length = std::max<int64_t>(static_cast<int64_t>(v), 0);
  int loop = 1;
  if (opt_get_int(s, index + 1, "loop", &loop, nullptr)) m->loop = loop;
  if (opt_get_double(s, index + 1, "scale", &v, nullptr)) m->scale = v;
  return ERR_NONE;
}

}  // namespace

void sound_set_nosound(int on) { g_nosound = on; }
int sound_nosound() { return g_nosound; }

// Opens the device on first use. A failed open sets g_nosound, so later calls return false at once
// instead of trying again.
bool sound_device_ready(VmState* s)
{
  if (g_nosound) return false;
  if (audio_is_open()) return true;
  if (audio_open(s) != ERR_NONE) {
    g_nosound = 1;
    return false;
  }
  return true;
}

int cmd_load_sample(VmState* s)
{
  arg_check_count(s, 2, 3, 0, 0);
  ObjectRef ref;
  const bool automatic = read_new_id(s, 1, &ref);
  SoundFileArgs a;
  read_sound_file_args(s, 2, 3, &a);
  if (!sound_device_ready(s)) return 0;
  // The old sample goes before the file is opened, so after a failed load a numbered id holds no
  // sample.
  free_numbered(s, automatic, ref);
  set_error_arg_string(a.file);
  console_status(message_text(MSG_LOADING_SAMPLE), a.file, 1);
  SampleData* data = nullptr;
  const void* loader = nullptr;
  if (ErrorCode code = sample_data_from_stream(a.file, a.loader, a.adapter, &data, &loader)) return code;
  const int results = add_sample(s, automatic, ref, data, data->frequency, loader);
  // Result counts lie below ERR_MEM, so the done message is printed only when the sample was
  // added.
  if (results < ERR_MEM) print_done();
  return results;
}

// Collects raw frames from a table, a file or a memory block into one buffer, then hands it to
// sample_data_from_memory. Checks that need no data come first, so a wrong format, pitch or given
// size leaves the old sample of the id in place, while an error from the source comes after it was
// freed.
int cmd_create_sample(VmState* s)
{
  arg_check_count(s, 3, 5, 0, 0);
  ObjectRef ref;
  const bool automatic = read_new_id(s, 1, &ref);
  arg_check_table(s, 2);
  const int pitch = arg_check_int(s, 3);
  const int constant = arg_opt_int(s, 4, 0);
  const double length = arg_opt_number(s, 5, 0);
  if (!sound_device_ready(s)) return 0;
  const SampleFormat format = sample_format_from_constant(constant);
  if (format == SAMPLEFMT_NONE || length < 0) return ERR_WRONGUSAGE;
  if (pitch < kMinPitch) return ERR_LOWFREQ;
  const int bpf = sample_format_bytes_per_frame(format);
  // Bits and channels are derived from the format: 4 bytes per frame at 16 bits make 4 / 2 = 2
  // channels. This relies on the 16-bit formats standing at or after SAMPLEFMT_MONO16 in the
  // enumeration.
  const int bits = format >= SAMPLEFMT_MONO16 ? 16 : 8;
  const int channels = bpf / (bits / 8);
  // Sizes are checked in 64 bits before anything is allocated or freed.
  if (length * bpf > static_cast<double>(kSampleMaxBytes)) return ERR_MEM;
  int64_t frames = static_cast<int64_t>(length);
  free_numbered(s, automatic, ref);
  char source[16] = "pcm";
  opt_get_string(s, 2, "source", source, sizeof source, nullptr);
  Buffer pcm;
  ErrorCode code;
  if (text_compare_nocase(source, "pcm") == 0) {
    code = pcm_from_table(s, bits, channels, &frames, &pcm);
  } else if (text_compare_nocase(source, "file") == 0 || text_compare_nocase(source, "memory") == 0) {
    // Only the table source can find its own length by counting; the other two need one.
    if (!frames) return ERR_WRONGUSAGE;
    code = source[0] == 'f' || source[0] == 'F' ? pcm_from_file(s, frames * bpf, &pcm)
                                                : pcm_from_memory(s, frames * bpf, &pcm);
    int swap = 0;
    opt_get_int(s, 2, "swap", &swap, nullptr);
    if (!code && swap && bits == 16) swap_bytes(pcm.get(), frames * bpf);
  } else {
    return ERR_WRONGUSAGE;
  }
  if (code) return code;
  SampleData* data = nullptr;
  if ((code = sample_data_from_memory(pcm.release(), static_cast<int32_t>(frames), pitch, format, &data))) return code;
  return add_sample(s, automatic, ref, data, pitch, nullptr);
}

// Renders the sources into one new sample. Arguments from 5 on come in pairs of sample and option
// table, so 8 arguments mean two sources, and an odd rest is refused.
int cmd_mix_sample(VmState* s)
{
  arg_check_count(s, 6, -1, 0, 0);
  ObjectRef ref;
  const bool automatic = read_new_id(s, 1, &ref);
  const double length = arg_check_number(s, 2);
  const int pitch = arg_check_int(s, 3);
  const SampleFormat format = sample_format_from_constant(arg_check_int(s, 4));
  const int top = vm_get_top(s);
  if ((top - 4) % 2 || format == SAMPLEFMT_NONE || !(length >= 1)) return ERR_WRONGUSAGE;
  if (pitch < kMinPitch) return ERR_LOWFREQ;
  // The cap keeps a huge length within int64_t for the cast and the product below; the size check
  // then refuses what exceeds kSampleMaxBytes.
  const int64_t frames = static_cast<int64_t>(std::min(length, 4294967296.0));
  const int64_t bytes = frames * sample_format_bytes_per_frame(format);
  if (bytes > kSampleMaxBytes) return ERR_MEM;
  if (!sound_device_ready(s)) return 0;
  // The old sample of the id goes first: a source of that id is not found.
  free_numbered(s, automatic, ref);
  std::vector<MixSource> sources;
  for (int i = 5; i < top; i += 2) {
    MixSource m;
    if (ErrorCode code = read_mix_source(s, i, &m)) return code;
    sources.push_back(m);
  }
  Buffer out(static_cast<uint8_t*>(mem_alloc(static_cast<size_t>(bytes), 0)));
  if (!out) return ERR_MEM;
  sample_mix(sources.data(), static_cast<int>(sources.size()), pitch, format, frames, out.get());
  SampleData* data = nullptr;
  if (ErrorCode code = sample_data_from_memory(out.release(), static_cast<int32_t>(frames), pitch, format, &data))
    return code;
  return add_sample(s, automatic, ref, data, pitch, nullptr);
}

int cmd_copy_sample(VmState* s)
{
  arg_check_count(s, 2, 2, 0, 0);
  SampleRecord* source = nullptr;
  if (ErrorCode code = sample_arg(s, 1, &source)) return code;
  ObjectRef ref;
  const bool automatic = read_new_id(s, 2, &ref);
  // Copying numbered sample 1 onto id 1 has to stop here, since free_numbered would otherwise free
  // the source before it is copied.
  if (!automatic && !source->header.ref.handle && source->header.ref.id == ref.id) return ERR_WRONGUSAGE;
  free_numbered(s, automatic, ref);
  SampleData* data = nullptr;
  if (ErrorCode code = sample_data_copy(source->data, source->pitch, &data)) return code;
  ObjectDataEntry* objdata = nullptr;
  // No record owns the copied sound data yet, so a failure has to free it by hand.
  if (ErrorCode code = objdata_copy(s, source->header.data, &objdata)) {
    sample_data_free(data);
    return code;
  }
  SampleRecord* r = sample_record_add(ref, automatic, data, source->pitch, source->format, source->loader);
  if (!r) {
    objdata_free_all(s, &objdata);
    return ERR_MEM;
  }
  // The record was added without these, so object data, volume, panning and length are carried
  // over now; pitch, format and loader went in above.
  r->header.data = objdata;
  r->volume = source->volume;
  r->panning = source->panning;
  r->length = source->length;
  return push_new_id(s, automatic, r);
}

// Builds a new buffer from the target's head, the converted source frames and the target's tail,
// then swaps it in. Inserting 200 frames at position 300 of 1000 gives 300 + 200 + 700 = 1200
// frames. The target keeps its own format and frequency.
int cmd_insert_sample(VmState* s)
{
  arg_check_count(s, 3, 5, 0, 0);
  ObjectRef source_ref, target_ref;
  arg_check_object_ref(&source_ref, s, 1);
  arg_check_object_ref(&target_ref, s, 2);
  const double position = arg_check_number(s, 3);
  const double length = arg_opt_number(s, 4, 0);
  FrameConvertOptions o;
  if (!arg_is_absent(s, 5)) {
    arg_check_table(s, 5);
    read_frame_options(s, 5, &o);
  }
  if (object_ref_equal(source_ref, target_ref)) return ERR_WRONGUSAGE;
  SampleRecord *source = nullptr, *target = nullptr;
  if (ErrorCode code = sample_find(source_ref, &source)) return code;
  if (ErrorCode code = sample_find(target_ref, &target)) return code;
  // A channel may still be reading the buffer that is replaced below, so a playing target is
  // refused.
  if (channel_is_playing(target->data)) return ERR_MODIFYPSMP;
  SampleData* t = target->data;
  // No length, or one beyond the source, takes the whole source. The position is clamped to the
  // target's ends, so one that is too large appends.
  const int64_t count = length <= 0 || length > source->data->frames ? source->data->frames : static_cast<int64_t>(length);
  const int64_t at = static_cast<int64_t>(std::clamp(position, 0.0, static_cast<double>(t->frames)));
  const int64_t bpf = t->bytes_per_frame;
  const int64_t bytes = (t->frames + count) * bpf;
  if (bytes > kSampleMaxBytes) return ERR_MEM;
  Buffer out(static_cast<uint8_t*>(mem_alloc(static_cast<size_t>(std::max<int64_t>(bytes, 1)), 0)));
  if (!out) return ERR_MEM;
  std::memcpy(out.get(), t->data, static_cast<size_t>(at * bpf));
  uint8_t* inserted = out.get() + at * bpf;
  if (ErrorCode code = sample_frames_convert(source->data, o, inserted, t->bits, (t->flags & STREAMFLAG_SIGNED) != 0,
                                             t->channels, count))
    return code;
  // The inserted part gets its bytes swapped so that it matches the big-endian head and tail
  // around it.
  if (t->bits == 16 && (t->flags & STREAMFLAG_BIG_ENDIAN)) swap_bytes(inserted, count * bpf);
  std::memcpy(inserted + count * bpf, t->data + at * bpf, static_cast<size_t>((t->frames - at) * bpf));
  if (ErrorCode code = sample_data_replace(t, out.release(), static_cast<int32_t>(t->frames + count), t->frequency))
    return code;
  // The record's length is in bytes and is what play_pairs passes to the channel, so it has to
  // follow the new size.
  target->length = static_cast<int32_t>(bytes);
  return 0;
}

int cmd_free_sample(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  if (g_nosound) return 0;
  SampleRecord* r = nullptr;
  if (ErrorCode code = sample_arg(s, 1, &r)) return code;
  sample_free(s, r);
  return 0;
}

int cmd_play_sample(VmState* s)
{
  arg_check_count(s, 1, -1, 0, 0);
  if (g_nosound || !audio_is_open()) return 0;
  ErrorCode code = play_pairs(s);
  // The pairs before a failing one must not start with a later PlaySample.
  if (code) channel_release_prepared();
  return code;
}

int cmd_stop_sample(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  ErrorCode code = ERR_NONE;
  SampleRecord* r = open_sample_arg(s, &code);
  if (!r) return code;
  channel_stop_sample(r->data, -1);
  return 0;
}

int cmd_set_volume(VmState* s)
{
  arg_check_count(s, 2, 2, 0, 0);
  ErrorCode code = ERR_NONE;
  SampleRecord* r = open_sample_arg(s, &code);
  if (!r) return code;
  r->volume = read_volume(s, 2);
  // The record keeps the volume for later plays; of the channels already playing, only the first
  // with this sample changes.
  channel_set_sample_attrs(r->data, -1, r->volume, -1, -1);
  return 0;
}

int cmd_set_pitch(VmState* s)
{
  arg_check_count(s, 2, 2, 0, 0);
  ErrorCode code = ERR_NONE;
  SampleRecord* r = open_sample_arg(s, &code);
  if (!r) return code;
  const int pitch = arg_check_int(s, 2);
  if (pitch < kMinPitch) return ERR_LOWFREQ;
  r->pitch = pitch;
  channel_set_sample_attrs(r->data, pitch, -1, -1, -1);
  return 0;
}

int cmd_set_panning(VmState* s)
{
  arg_check_count(s, 2, 2, 0, 0);
  ErrorCode code = ERR_NONE;
  SampleRecord* r = open_sample_arg(s, &code);
  if (!r) return code;
  r->panning = panning_of(arg_check_number(s, 2));
  channel_set_sample_attrs(r->data, -1, -1, r->panning, -1);
  return 0;
}

int cmd_wait_sample_end(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  ErrorCode code = ERR_NONE;
  SampleRecord* r = open_sample_arg(s, &code);
  if (!r) return code;
  // Events are polled on each round, so the wait can end early when poll_system_events asks for
  // it; the 10 ms sleep keeps the loop from spinning.
  while (channel_is_playing(r->data)) {
    ErrorCode stop = ERR_NONE;
    if (poll_system_events(s, 0, &stop)) return stop;
    sleep_ms(10);
  }
  return 0;
}

int cmd_is_sample_playing(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  bool playing = false;
  // With the device closed the answer is false and the id is not looked up, so an unknown sample
  // gives no error then.
  if (audio_is_open()) {
    SampleRecord* r = nullptr;
    if (ErrorCode code = sample_arg(s, 1, &r)) return code;
    playing = channel_is_playing(r->data);
  }
  vm_push_boolean(s, playing);
  return 1;
}

int cmd_is_sound(VmState* s)
{
  arg_check_count(s, 0, 0, 0, 0);
  // Opens the device if needed and leaves it open on success; a failure here does not set
  // g_nosound, unlike in sound_device_ready.
  vm_push_boolean(s, audio_is_open() || (!g_nosound && audio_open(s) == ERR_NONE));
  return 1;
}

int cmd_get_sample_data(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  SampleRecord* r = nullptr;
  if (ErrorCode code = sample_arg(s, 1, &r)) return code;
  const SampleData* d = r->data;
  vm_new_table(s);
  // Entries count from 0, one per channel and frame: 100 stereo frames fill 0 to 199, the same
  // range pcm_from_table reads.
  const int64_t values = int64_t{d->frames} * d->channels;
  for (int64_t i = 0; i < values; i++) {
    vm_push_number(s, sample_value_signed(d, i));
    vm_raw_set_index(s, -2, static_cast<int>(i));
  }
  vm_push_number(s, d->frames);
  return 2;
}

int cmd_save_sample(VmState* s)
{
  arg_check_count(s, 2, 3, 0, 0);
  SampleRecord* r = nullptr;
  if (ErrorCode code = sample_arg(s, 1, &r)) return code;
  std::string file = arg_check_string(s, 2, nullptr);
  return sample_save(r, file.c_str(), arg_opt_int(s, 3, SMPFMT_WAVE));
}

// Accepted without effect: it reads no arguments and returns no results.
int cmd_set_master_volume(VmState*) { return 0; }

// Returns false alone for an empty channel or a closed device, else true, the kind of content and
// its object, so a script gets 1 or 3 values.
int cmd_is_channel_playing(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  const int channel = arg_check_int(s, 1);
  if (!audio_is_open()) {
    vm_push_boolean(s, 0);
    return 1;
  }
  int32_t kind = 0;
  ObjectRef object{};
  if (ErrorCode code = channel_query(channel - 1, &kind, &object)) return code;
  vm_push_boolean(s, kind != CHANNEL_HOLDS_NOTHING);
  if (kind == CHANNEL_HOLDS_NOTHING) return 1;
  vm_push_number(s, kind);
  push_object_ref(s, object);
  return 3;
}

// Returns the 1-based number of the first empty channel, or 0 when none is free or the device is
// not available.
int cmd_have_free_channel(VmState* s)
{
  arg_check_count(s, 0, 0, 0, 0);
  int first = 0;
  if (sound_device_ready(s)) {
    // Finished channels are cleared first, so that the search below counts them as free.
    channel_reap_finished();
    for (int32_t i = 0; i < audio_channel_count() && !first; i++) {
      int32_t kind = 0;
      ObjectRef object{};
      if (channel_query(i, &kind, &object) == ERR_NONE && kind == CHANNEL_HOLDS_NOTHING) first = i + 1;
    }
  }
  vm_push_number(s, first);
  return 1;
}

int cmd_stop_channel(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  const int channel = arg_check_int(s, 1);
  if (!audio_is_open()) return 0;
  return channel_stop(s, channel - 1);
}

int cmd_get_channels(VmState* s)
{
  arg_check_count(s, 0, 0, 0, 0);
  vm_push_number(s, sound_device_ready(s) ? audio_channel_count() : 0);
  return 1;
}

// Finds out what the channel holds and sends the volume there: samples are handled here, music and
// video through the functions installed in their seams. An unset seam leaves the volume alone and
// is no error.
int cmd_set_channel_volume(VmState* s)
{
  arg_check_count(s, 2, 2, 0, 0);
  const int channel = arg_check_int(s, 1);
  const int volume = read_volume(s, 2);
  if (!audio_is_open()) return 0;
  // Held from the query to the change, so the channel cannot get other content in between.
  // channel_set_sample_attrs takes the same lock again, so the lock has to allow nesting.
  ChannelTableLock hold;
  int32_t kind = 0;
  ObjectRef object{};
  if (ErrorCode code = channel_query(channel - 1, &kind, &object)) return code;
  AudioChannel* c = channel_at(channel - 1);
  if (kind == CHANNEL_HOLDS_SAMPLE) {
    SampleRecord* r = nullptr;
    if (sample_find(object, &r) != ERR_NONE) return 0;  // only the error argument is set
    // The sample's record takes the volume as well, so later plays of it on other channels use it
    // too.
    r->volume = volume;
    channel_set_sample_attrs(r->data, -1, volume, -1, channel - 1);
  } else if (kind == CHANNEL_HOLDS_MUSIC) {
    if (music_channel_seams().set_volume) return music_channel_seams().set_volume(s, c, volume);
  } else if (kind == CHANNEL_HOLDS_VIDEO) {
    if (video_channel_seams().set_volume) return video_channel_seams().set_volume(s, object, volume);
  }
  return 0;
}
