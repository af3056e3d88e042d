/*
 * Mixes playing sound buffers into 16-bit stereo and counts the notifications that fall due on the
 * way. Playing a buffer enters it in its mixer's active list; mixer_mix walks that list block by
 * block, lets each voice add to a 32-bit sum, clips the result and drops voices that have stopped.
 * Duplicates share their samples but keep their own cursor, gains and stop position. The mixer's
 * lock guards the playing state and is released before the callback runs, so a callback can use
 * these functions. A mixer must outlive its buffers, because releasing one takes that lock.
 */
#include "platform/audio_mixer.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <new>

#include "platform/audio_levels.h"

namespace {

constexpr int kBlock = 1024;  // frames summed per pass over the voices
constexpr uint64_t kOne = uint64_t{1} << 32;

// PCM shared by a buffer and its duplicates.
struct Pcm {
  std::atomic<int> refs{1};
  uint32_t bytes = 0;
  uint8_t* data = nullptr;
  ~Pcm() { delete[] data; }
};

// Holds the target by value, so the callback loop never has to touch the buffer, which may be gone
// once the lock is released.
struct Pending {
  SoftBuffer* buffer;
  int target;
  uint32_t count;
};

}  // namespace

struct SoftBuffer {
  Mixer* mixer;
  Pcm* pcm;
  int bits, channels, bytes_per_frame;
  uint32_t frames;
  uint32_t own_rate, frequency;
  uint64_t step;    // source frames per output frame, 32.32
  uint64_t cursor;  // 32.32 frames, below frames << 32 while playing
  int32_t volume_db = 0, pan_db = 0;
  int32_t gain_left = 65536, gain_right = 65536;
  bool playing = false, looping = false, started = false;
  int target = -1;
  bool each_pass = false, on_end = false;
  uint32_t stop_pass = 0, stop_frame = 0;
  uint32_t pass = 1;    // from 1 since the last play
  // Unlike pass, play does not reset this, so an armed notification keeps its meaning across a
  // stop and a new play.
  uint64_t cycle = 0;   // wraps since creation
  bool notify_armed = false;
  uint64_t notify_cycle = 0;
  uint32_t notify_frame = 0;
  uint32_t due = 0;         // notifications of the running mix
  int pending_slot = -1;    // its entry in the mixer's pending list
};

struct Mixer {
  std::mutex lock;
  int rate;
  MixerNotify notify = nullptr;
  void* notify_user = nullptr;
  int count = 0;
  SoftBuffer* active[MIXER_MAX_VOICES];
  int pending_count = 0;
  Pending pending[MIXER_MAX_VOICES];
  // Left and right interleaved. Gains do not exceed 65536, so a voice adds at most 32768 in size
  // to an entry.
  int32_t sum[2 * kBlock];
};

namespace {

// With volume -600 and pan 1000 the left side gets the gain of -1600 and the right that of -600.
void update_gains(SoftBuffer* b)
{
  // A positive pan attenuates the left side, a negative one the right.
  b->gain_left = db_to_gain(b->volume_db - std::max(b->pan_db, 0));
  b->gain_right = db_to_gain(b->volume_db + std::min(b->pan_db, 0));
}

// 44100 Hz in a 48000 Hz mixer steps 0.91875 source frames per output frame. mix_voice divides by
// the step, so it must not be 0.
void update_step(SoftBuffer* b) { b->step = (uint64_t{b->frequency} << 32) / static_cast<uint64_t>(b->mixer->rate); }

template <int Bits>
inline int32_t sample_at(const uint8_t* data, size_t index)
{
  if constexpr (Bits == 16) {
    int16_t s;
    std::memcpy(&s, data + 2 * index, 2);
    return s;
  } else {
    // 8-bit samples are unsigned around 128; this widens them to the 16-bit range, 0 to -32768 and
    // 255 to 32512.
    return (static_cast<int32_t>(data[index]) - 128) * 256;
  }
}

// Mixes n output frames; the caller guarantees that the cursor stays inside
// the buffer for all of them.
template <int Bits, int Channels, bool Unity>
void mix_run(SoftBuffer* b, int32_t* sum, int n)
{
  const uint8_t* data = b->pcm->data;
  const int32_t gl = b->gain_left, gr = b->gain_right;
  if constexpr (Unity) {
    size_t i = static_cast<size_t>(b->cursor >> 32) * Channels;
    for (int o = 0; o < n; o++, i += Channels) {
      int32_t l = sample_at<Bits>(data, i);
      int32_t r = Channels == 2 ? sample_at<Bits>(data, i + 1) : l;
      sum[2 * o] += (l * gl) >> 16;
      sum[2 * o + 1] += (r * gr) >> 16;
    }
    b->cursor += static_cast<uint64_t>(n) << 32;
  } else {
    const uint64_t step = b->step;
    const uint32_t frames = b->frames;
    uint64_t cursor = b->cursor;
    for (int o = 0; o < n; o++, cursor += step) {
      uint32_t at = static_cast<uint32_t>(cursor >> 32);
      // The last frame blends into the first when looping, so the wave runs on across the seam;
      // otherwise it blends with itself.
      uint32_t next = at + 1 < frames ? at + 1 : (b->looping ? 0 : at);
      // Only 15 bits of the fraction are used: the largest sample difference, 65535, times 32767
      // still fits in 32 bits.
      int32_t frac = static_cast<int32_t>((cursor >> 17) & 0x7FFF);
      for (int c = 0; c < 2; c++) {
        int ch = Channels == 2 ? c : 0;
        int32_t s0 = sample_at<Bits>(data, size_t{at} * Channels + ch);
        int32_t s1 = sample_at<Bits>(data, size_t{next} * Channels + ch);
        int32_t s = s0 + (((s1 - s0) * frac) >> 15);
        sum[2 * o + c] += (s * (c ? gr : gl)) >> 16;
      }
    }
    b->cursor = cursor;
  }
}

using RunFn = void (*)(SoftBuffer*, int32_t*, int);

RunFn pick_run(const SoftBuffer* b)
{
  // The copying variant ignores the fraction of the cursor, so a step of one is not enough: an
  // earlier frequency may have left the cursor between two frames.
  bool unity = b->step == kOne && (b->cursor & 0xFFFFFFFFu) == 0;
  static constexpr RunFn table[2][2][2] = {
      {{mix_run<8, 1, false>, mix_run<8, 1, true>}, {mix_run<8, 2, false>, mix_run<8, 2, true>}},
      {{mix_run<16, 1, false>, mix_run<16, 1, true>}, {mix_run<16, 2, false>, mix_run<16, 2, true>}},
  };
  return table[b->bits == 16][b->channels == 2][unity];
}

void stop_voice(SoftBuffer* b) { b->playing = false; }

// Handles what happens at the cursor: a notification position, the stop
// position, the end of the buffer. False once the buffer has stopped.
bool at_cursor(SoftBuffer* b)
{
  const uint64_t end = uint64_t{b->frames} << 32;
  // Repeats after each wrap, because the new pass may begin on a notification or stop position,
  // and a large step can cross a very short buffer more than once.
  for (;;) {
    if (b->notify_armed && (b->cycle > b->notify_cycle ||
                            (b->cycle == b->notify_cycle && b->cursor >= uint64_t{b->notify_frame} << 32))) {
      b->notify_armed = false;
      b->due++;
    }
    // Tested before the end of the buffer, so a stop at the last pass's end counts one
    // notification and does not wrap. A pass already beyond stop_pass stops at once.
    if (b->stop_pass && b->pass >= b->stop_pass &&
        (b->pass > b->stop_pass || b->cursor >= uint64_t{b->stop_frame} << 32)) {
      b->due++;
      // The cursor rests on the stop frame, where a later play goes on, or returns to the start if
      // that frame is the end.
      b->cursor = b->stop_frame >= b->frames ? 0 : uint64_t{b->stop_frame} << 32;
      b->stop_pass = 0;
      stop_voice(b);
      return false;
    }
    if (b->cursor < end) return true;
    if (!b->looping) {
      if (b->on_end || b->each_pass) b->due++;
      b->cursor = 0;
      stop_voice(b);
      return false;
    }
    if (b->each_pass) b->due++;
    // Keeps the overshoot so that loops do not drift: in a buffer of 100 frames, 100.5 goes on at
    // 0.5.
    b->cursor -= end;
    b->pass++;
    b->cycle++;
  }
}

// Splits the output into runs that end at the next stop, notification or buffer end, so mix_run
// can work without checking for them.
void mix_voice(SoftBuffer* b, int32_t* sum, int n)
{
  int o = 0;
  while (o < n && at_cursor(b)) {
    uint64_t limit = uint64_t{b->frames} << 32;
    if (b->stop_pass == b->pass) limit = std::min(limit, uint64_t{b->stop_frame} << 32);
    if (b->notify_armed && b->notify_cycle == b->cycle) limit = std::min(limit, uint64_t{b->notify_frame} << 32);
    // Rounded up, so the run reaches or passes the limit: 10 frames away at a step of 3 takes 4
    // output frames, read at 0, 3, 6 and 9. at_cursor has just returned true, so the limit lies
    // ahead and the run is at least one frame.
    uint64_t need = (limit - b->cursor + b->step - 1) / b->step;
    int run = static_cast<int>(std::min<uint64_t>(need, static_cast<uint64_t>(n - o)));
    pick_run(b)(b, sum + 2 * o, run);
    b->started = true;
    o += run;
  }
  // Handles an event reached by the last frame now, so a finished voice is reported and dropped in
  // this block.
  if (b->playing) at_cursor(b);
}

void remove_active(Mixer* m, SoftBuffer* b)
{
  for (int i = 0; i < m->count; i++)
    if (m->active[i] == b) {
      m->active[i] = m->active[--m->count];
      return;
    }
}

// A buffer keeps one pending entry for the whole mixer_mix call, so its target gets one callback
// with the total. The lock keeps new voices out meanwhile, so the entries cannot outnumber the
// voices.
void note_due(Mixer* m, SoftBuffer* b)
{
  if (!b->due) return;
  if (b->target >= 0) {
    if (b->pending_slot < 0) {
      b->pending_slot = m->pending_count++;
      m->pending[b->pending_slot] = {b, b->target, 0};
    }
    m->pending[b->pending_slot].count += b->due;
  }
  b->due = 0;
}

}  // namespace

Mixer* mixer_create(int rate)
{
  if (rate < static_cast<int>(SOFT_MIN_FREQUENCY)) return nullptr;
  Mixer* m = new (std::nothrow) Mixer;
  if (m) m->rate = rate;
  return m;
}

void mixer_destroy(Mixer* mixer) { delete mixer; }
int mixer_rate(const Mixer* mixer) { return mixer->rate; }

void mixer_set_notify(Mixer* mixer, MixerNotify notify, void* user)
{
  std::lock_guard<std::mutex> hold(mixer->lock);
  mixer->notify = notify;
  mixer->notify_user = user;
}

int mixer_voices(Mixer* mixer)
{
  std::lock_guard<std::mutex> hold(mixer->lock);
  return mixer->count;
}

void mixer_mix(Mixer* m, int16_t* out, int frames)
{
  MixerNotify notify;
  void* user;
  {
    std::lock_guard<std::mutex> hold(m->lock);
    m->pending_count = 0;
    for (int done = 0; done < frames;) {
      int n = std::min(kBlock, frames - done);
      std::fill(m->sum, m->sum + 2 * n, 0);
      for (int i = 0; i < m->count;) {
        SoftBuffer* b = m->active[i];
        mix_voice(b, m->sum, n);
        note_due(m, b);
        if (b->playing) {
          i++;
        } else {
          // The last voice fills the gap and i stays, so that voice is still mixed in this block.
          m->active[i] = m->active[--m->count];
        }
      }
      int16_t* o = out + 2 * done;
      // Clipped only after all voices are summed, so opposite peaks can cancel first.
      for (int k = 0; k < 2 * n; k++) o[k] = static_cast<int16_t>(std::clamp(m->sum[k], -32768, 32767));
      done += n;
    }
    // Must happen under the lock: afterwards another thread may release these buffers.
    for (int i = 0; i < m->pending_count; i++) m->pending[i].buffer->pending_slot = -1;
    notify = m->notify;
    user = m->notify_user;
  }
  // Only this thread touches the pending list, so it is read unlocked.
  if (notify)
    for (int i = 0; i < m->pending_count; i++) notify(user, m->pending[i].target, m->pending[i].count);
}

// ---- Buffers --------------------------------------------------------------------

SoftBuffer* soft_buffer_create(Mixer* mixer, int bits, int channels, int rate, uint32_t bytes)
{
  if (!mixer) return nullptr;
  if ((bits != 8 && bits != 16) || (channels != 1 && channels != 2)) return nullptr;
  if (rate < static_cast<int>(SOFT_MIN_FREQUENCY) || rate > static_cast<int>(SOFT_MAX_FREQUENCY)) return nullptr;
  int bpf = bits / 8 * channels;
  // An incomplete last frame is cut off: 1001 bytes of 16-bit stereo give 250 frames and 1000
  // bytes.
  uint32_t frames = bytes / static_cast<uint32_t>(bpf);
  if (frames == 0) return nullptr;
  Pcm* pcm = new (std::nothrow) Pcm;
  if (!pcm) return nullptr;
  pcm->bytes = frames * static_cast<uint32_t>(bpf);
  pcm->data = new (std::nothrow) uint8_t[pcm->bytes];
  SoftBuffer* b = pcm->data ? new (std::nothrow) SoftBuffer : nullptr;
  if (!b) {
    delete pcm;
    return nullptr;
  }
  std::memset(pcm->data, bits == 8 ? 128 : 0, pcm->bytes);
  b->mixer = mixer;
  b->pcm = pcm;
  b->bits = bits;
  b->channels = channels;
  b->bytes_per_frame = bpf;
  b->frames = frames;
  b->own_rate = b->frequency = static_cast<uint32_t>(rate);
  b->cursor = 0;
  update_step(b);
  return b;
}

// Shares the samples, so a write through either buffer is heard in both. Volume, pan, notification
// and stop settings are not copied but start at their defaults, and the cursor starts at 0.
SoftBuffer* soft_buffer_duplicate(SoftBuffer* original)
{
  SoftBuffer* b = new (std::nothrow) SoftBuffer;
  if (!b) return nullptr;
  std::lock_guard<std::mutex> hold(original->mixer->lock);
  b->mixer = original->mixer;
  b->pcm = original->pcm;
  b->pcm->refs.fetch_add(1);
  b->bits = original->bits;
  b->channels = original->channels;
  b->bytes_per_frame = original->bytes_per_frame;
  b->frames = original->frames;
  b->own_rate = original->own_rate;
  b->frequency = original->frequency;
  b->step = original->step;
  b->cursor = 0;
  return b;
}

void soft_buffer_release(SoftBuffer* b)
{
  if (!b) return;
  {
    std::lock_guard<std::mutex> hold(b->mixer->lock);
    // The list holds plain pointers, so the buffer must leave it before it is deleted.
    if (b->playing) remove_active(b->mixer, b);
    b->playing = false;
  }
  if (b->pcm->refs.fetch_sub(1) == 1) delete b->pcm;
  delete b;
}

uint32_t soft_buffer_bytes(const SoftBuffer* b) { return b->pcm->bytes; }
int soft_buffer_bytes_per_frame(const SoftBuffer* b) { return b->bytes_per_frame; }

// The offset is in bytes, and data beyond the end is dropped, not wrapped; filling a ring across
// its end takes two calls.
void soft_buffer_write(SoftBuffer* b, uint32_t offset, const void* data, uint32_t bytes)
{
  std::lock_guard<std::mutex> hold(b->mixer->lock);
  if (offset >= b->pcm->bytes) return;
  std::memcpy(b->pcm->data + offset, data, std::min(bytes, b->pcm->bytes - offset));
}

// Starts from the current cursor, which stop leaves in place. On a buffer already playing only the
// looping flag changes. Returns -1 when all voices are taken.
int soft_buffer_play(SoftBuffer* b, int looping)
{
  std::lock_guard<std::mutex> hold(b->mixer->lock);
  Mixer* m = b->mixer;
  if (!b->playing) {
    if (m->count >= MIXER_MAX_VOICES) return -1;
    m->active[m->count++] = b;
    b->playing = true;
    b->pass = 1;
    b->started = false;
  }
  b->looping = looping != 0;
  return 0;
}

void soft_buffer_stop(SoftBuffer* b)
{
  if (!b) return;
  std::lock_guard<std::mutex> hold(b->mixer->lock);
  if (b->playing) remove_active(b->mixer, b);
  b->playing = false;
}

int soft_buffer_playing(SoftBuffer* b)
{
  std::lock_guard<std::mutex> hold(b->mixer->lock);
  return b->playing;
}

void soft_buffer_set_position(SoftBuffer* b, uint32_t frame)
{
  std::lock_guard<std::mutex> hold(b->mixer->lock);
  // A buffer has at least one frame, so frames - 1 cannot wrap below 0.
  b->cursor = uint64_t{std::min(frame, b->frames - 1)} << 32;
}

uint32_t soft_buffer_position(SoftBuffer* b)
{
  std::lock_guard<std::mutex> hold(b->mixer->lock);
  return static_cast<uint32_t>(b->cursor >> 32);
}

void soft_buffer_cursor(SoftBuffer* b, uint32_t* frame, uint64_t* cycles)
{
  // Both values are read under one lock, so a wrap cannot fall between them.
  std::lock_guard<std::mutex> hold(b->mixer->lock);
  *frame = static_cast<uint32_t>(b->cursor >> 32);
  *cycles = b->cycle;
}

uint32_t soft_buffer_frames(const SoftBuffer* b) { return b->frames; }

int soft_buffer_set_frequency(SoftBuffer* b, uint32_t hz)
{
  if (hz == 0) hz = b->own_rate;
  if (hz < SOFT_MIN_FREQUENCY || hz > SOFT_MAX_FREQUENCY) return -1;
  std::lock_guard<std::mutex> hold(b->mixer->lock);
  b->frequency = hz;
  update_step(b);
  return 0;
}

uint32_t soft_buffer_frequency(SoftBuffer* b)
{
  std::lock_guard<std::mutex> hold(b->mixer->lock);
  return b->frequency;
}

int soft_buffer_set_volume(SoftBuffer* b, int32_t db)
{
  if (db > 0 || db < AUDIO_DB_SILENT) return -1;
  std::lock_guard<std::mutex> hold(b->mixer->lock);
  b->volume_db = db;
  update_gains(b);
  return 0;
}

int soft_buffer_set_pan(SoftBuffer* b, int32_t db)
{
  if (db < -10000 || db > 10000) return -1;
  std::lock_guard<std::mutex> hold(b->mixer->lock);
  b->pan_db = db;
  update_gains(b);
  return 0;
}

void soft_buffer_set_notify(SoftBuffer* b, int target, int each_pass, int on_end)
{
  std::lock_guard<std::mutex> hold(b->mixer->lock);
  b->target = target;
  b->each_pass = each_pass != 0;
  b->on_end = on_end != 0;
}

// Passes count from 1, and pass 0 clears the stop. The stop works once; reaching it sets stop_pass
// back to 0.
void soft_buffer_set_stop(SoftBuffer* b, uint32_t pass, uint32_t frame)
{
  std::lock_guard<std::mutex> hold(b->mixer->lock);
  b->stop_pass = pass;
  b->stop_frame = std::min(frame, b->frames);
}

// Arms a single notification, replacing one still waiting. With the cursor at 60, frame 80 is due
// in this cycle and frame 30 in the next. A frame equal to the cursor counts as ahead only while
// nothing has been mixed since play began.
void soft_buffer_notify_at(SoftBuffer* b, uint32_t frame)
{
  std::lock_guard<std::mutex> hold(b->mixer->lock);
  uint64_t at = uint64_t{std::min(frame, b->frames)} << 32;
  bool this_cycle = at > b->cursor || (!b->started && at == b->cursor);
  b->notify_armed = true;
  b->notify_frame = std::min(frame, b->frames);
  b->notify_cycle = b->cycle + (this_cycle ? 0 : 1);
}
