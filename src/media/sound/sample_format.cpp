/*
 * Maps between bit depth, channel count and signedness, the internal SampleFormat values and the
 * script's constants, and converts frames to milliseconds and back. The lookup tables are indexed
 * by the enum's numeric values, so reordering SampleFormat means changing them too.
 */
#include "media/sound/sample_format.h"

SampleFormat sample_format_of(int32_t bits, int32_t channels, int is_signed)
{
  const int stereo = channels == 2 ? 1 : 0;
  if (bits == 8) return static_cast<SampleFormat>((is_signed ? 2 : 0) + stereo);
  if (bits == 16) return static_cast<SampleFormat>(4 + stereo);
  return SAMPLEFMT_NONE;
}

int32_t sample_format_bytes_per_frame(int32_t format)
{
  static const int32_t kBytes[] = {1, 2, 1, 2, 2, 4};
  return format >= 0 && format <= 5 ? kBytes[format] : 0;
}

uint8_t sample_format_silence(int32_t format)
{
  return format == SAMPLEFMT_MONO8U || format == SAMPLEFMT_STEREO8U ? 128 : 0;
}

// Signedness is lost here, so the mapping does not round-trip: SAMPLEFMT_MONO8U reads as
// SOUND_MONO8, which sample_format_from_constant turns into SAMPLEFMT_MONO8S.
int32_t sample_format_to_constant(int32_t format)
{
  static const int32_t kConstant[] = {SOUND_MONO8, SOUND_STEREO8, SOUND_MONO8, SOUND_STEREO8, SOUND_MONO16, SOUND_STEREO16};
  return format >= 0 && format <= 5 ? kConstant[format] : -1;
}

SampleFormat sample_format_from_constant(int32_t constant)
{
  switch (constant) {
    case SOUND_MONO8: return SAMPLEFMT_MONO8S;
    case SOUND_MONO16: return SAMPLEFMT_MONO16;
    case SOUND_STEREO8: return SAMPLEFMT_STEREO8S;
    case SOUND_STEREO16: return SAMPLEFMT_STEREO16;
    default: return SAMPLEFMT_NONE;
  }
}

// The products are taken in 128 bits: a frame count near the 64-bit limit
// must not wrap.
int64_t frames_to_ms(int64_t frames, int32_t frequency)
{
  if (frequency <= 0) return 0;
  return static_cast<int64_t>(static_cast<__int128>(frames) * 1000 / frequency);
}

// Truncation makes the two conversions inexact inverses: 1 ms at 44100 Hz is 44 frames, and
// frames_to_ms turns 44 frames back into 0 ms.
int64_t ms_to_frames(int64_t ms, int32_t frequency)
{
  if (frequency <= 0) return 0;
  return static_cast<int64_t>(static_cast<__int128>(ms) * frequency / 1000);
}
