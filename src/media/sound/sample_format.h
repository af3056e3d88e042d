// The PCM layouts of the sound code, the script's format constants, and the
// conversions between frames and milliseconds every sound module shares.
#pragma once

#include <cstdint>

// The layout of PCM frames everywhere in the sound code. Stereo frames hold
// the left sample first; 16-bit samples are little-endian.
enum SampleFormat : int32_t {
  SAMPLEFMT_NONE = -1,      // a bit depth other than 8 and 16
  SAMPLEFMT_MONO8U = 0,     // silence 128
  SAMPLEFMT_STEREO8U = 1,
  SAMPLEFMT_MONO8S = 2,     // silence 0
  SAMPLEFMT_STEREO8S = 3,
  SAMPLEFMT_MONO16 = 4,     // signed
  SAMPLEFMT_STEREO16 = 5,
};

// The script constants of the "sound" library for formats.
enum : int32_t { SOUND_MONO8 = 0, SOUND_MONO16 = 1, SOUND_STEREO8 = 2, SOUND_STEREO16 = 3 };

// 8 bits give 0, plus 2 when signed, plus 1 for stereo; 16 bits give 4, plus
// 1 for stereo; any other depth SAMPLEFMT_NONE.
SampleFormat sample_format_of(int32_t bits, int32_t channels, int is_signed);
// 1, 2 or 4; 0 for a value outside 0..5.
int32_t sample_format_bytes_per_frame(int32_t format);
// 128 for the unsigned 8-bit formats, else 0.
uint8_t sample_format_silence(int32_t format);
// The script constant a format reads as (MONO8 ... STEREO16), -1 for none.
int32_t sample_format_to_constant(int32_t format);
// The format a creating command makes of a script constant: data that a
// script supplies is signed. SAMPLEFMT_NONE for any other value.
SampleFormat sample_format_from_constant(int32_t constant);

// frames x 1000 / frequency, truncated, in 64 bits; 0 for a frequency of 0
// or below.
int64_t frames_to_ms(int64_t frames, int32_t frequency);
// ms x frequency / 1000, truncated, in 64 bits; 0 for a frequency of 0 or below.
int64_t ms_to_frames(int64_t ms, int32_t frequency);
