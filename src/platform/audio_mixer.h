// The software mixer under the sound output: buffers of PCM that play at
// their own frequency, volume and pan into one stream of 16-bit stereo at
// the device rate. Pure: the audio device only calls mixer_mix.
//
// A SoftBuffer holds a reference to PCM that its duplicates share, a
// 32.32 cursor in frames, a frequency, two gains, and the positions where it
// notifies its owner or stops by itself. Sums are 32-bit integers, the
// resampling is linear, the result saturates to 16 bits; at 0 dB and the
// device rate a buffer's samples come out unchanged.
//
// Locking: one mutex per mixer, the innermost lock of the sound output.
// mixer_mix holds it while it mixes, allocates nothing and takes no other
// lock; every buffer call takes it too, so a buffer that is stopped or
// released is never read again. Notifications are delivered after the
// mutex is released.
#pragma once

#include <cstdint>

struct Mixer;
struct SoftBuffer;

constexpr int MIXER_MAX_VOICES = 1024;  // buffers playing at once
constexpr uint32_t SOFT_MIN_FREQUENCY = 100;
constexpr uint32_t SOFT_MAX_FREQUENCY = 200000;

// Called by mixer_mix after it released its mutex: the buffer whose
// notify target is target came due count times in that call.
using MixerNotify = void (*)(void* user, int target, uint32_t count);

// NULL when out of memory.
Mixer* mixer_create(int rate);
// Every buffer must have been released.
void mixer_destroy(Mixer* mixer);
int mixer_rate(const Mixer* mixer);
void mixer_set_notify(Mixer* mixer, MixerNotify notify, void* user);
// Fills out with frames of interleaved 16-bit stereo. One thread at a time
// (the audio device's).
void mixer_mix(Mixer* mixer, int16_t* out, int frames);
// Number of buffers playing.
int mixer_voices(Mixer* mixer);

// ---- Buffers ------------------------------------------------------------------
// A stopped buffer of bytes (rounded down to whole frames) filled with
// silence. bits 8 (unsigned) or 16 (signed), channels 1 or 2, rate in
// SOFT_MIN_FREQUENCY..SOFT_MAX_FREQUENCY. NULL for another format, no
// frames, or no memory.
SoftBuffer* soft_buffer_create(Mixer* mixer, int bits, int channels, int rate, uint32_t bytes);
// A new stopped buffer over the same PCM, at position 0, with the
// original's frequency and full volume.
SoftBuffer* soft_buffer_duplicate(SoftBuffer* buffer);
// Stops the buffer and drops its reference to the PCM.
void soft_buffer_release(SoftBuffer* buffer);

uint32_t soft_buffer_bytes(const SoftBuffer* buffer);
int soft_buffer_bytes_per_frame(const SoftBuffer* buffer);
// Copies bytes into the PCM at offset, cut at its end.
void soft_buffer_write(SoftBuffer* buffer, uint32_t offset, const void* data, uint32_t bytes);

// Plays from the current position; looping wraps at the end, otherwise the
// buffer stops there. 0, or -1 when MIXER_MAX_VOICES already play.
int soft_buffer_play(SoftBuffer* buffer, int looping);
// Stops where it is. A stop asked for gives no notification.
void soft_buffer_stop(SoftBuffer* buffer);
int soft_buffer_playing(SoftBuffer* buffer);
// The play cursor in frames.
void soft_buffer_set_position(SoftBuffer* buffer, uint32_t frame);
uint32_t soft_buffer_position(SoftBuffer* buffer);
// The cursor and the number of wraps since the buffer was made, read
// together: the frames played are cycles x length + frame.
void soft_buffer_cursor(SoftBuffer* buffer, uint32_t* frame, uint64_t* cycles);
uint32_t soft_buffer_frames(const SoftBuffer* buffer);

// 0 on success; -1 (nothing changed) for a frequency outside
// SOFT_MIN_FREQUENCY..SOFT_MAX_FREQUENCY (0 is the buffer's own rate), a
// volume above 0 or below -10000, a pan beyond +/-10000 (hundredths of a dB).
int soft_buffer_set_frequency(SoftBuffer* buffer, uint32_t hz);
uint32_t soft_buffer_frequency(SoftBuffer* buffer);
int soft_buffer_set_volume(SoftBuffer* buffer, int32_t db);
int soft_buffer_set_pan(SoftBuffer* buffer, int32_t db);

// ---- Notifications ------------------------------------------------------------
// Where the buffer notifies target (an audio channel): with each_pass at the
// end of every pass (a looping buffer's wrap); with on_end when it stops at
// its end by itself. target -1: never.
void soft_buffer_set_notify(SoftBuffer* buffer, int target, int each_pass, int on_end);
// Stops the buffer by itself, with one notification, when pass (from 1,
// counted from the last play) reaches frame; frame = the buffer's length is
// the pass's end. pass 0 clears it.
void soft_buffer_set_stop(SoftBuffer* buffer, uint32_t pass, uint32_t frame);
// One notification when the cursor next reaches frame (0..length); a
// buffer that has not been mixed since its play reaches its own position
// at once.
void soft_buffer_notify_at(SoftBuffer* buffer, uint32_t frame);
