/*
 * Computes each output frame by visiting every source, picking the source frame that falls on that
 * moment and adding its value to a left and a right sum. The sums use a 24-bit scale whatever the
 * source's depth, are clamped once after the last source, and are then shifted down to the target
 * format.
 */
#include "media/sound/sample_mix.h"

#include <algorithm>
#include <cmath>

#include "media/sound/sample_data.h"

namespace {

constexpr int64_t kSumMax = 8388607, kSumMin = -8388608;
// A scaled sample is clamped here before it becomes an integer: far beyond
// the sums' bounds, and no count of sources can overflow the 64-bit sums.
constexpr double kScaledLimit = 9007199254740992.0;  // 2^53

// A source sample on the 24-bit scale of the sums.
int64_t wide_value(const SampleData* d, int64_t index, double scale)
{
  // Both depths reach the same scale: 8-bit -128 * 65536 is -8388608, exactly kSumMin, and 16-bit
  // 32767 * 256 is 8388352.
  int64_t v = d->bits == 8 ? int64_t{sample_value_signed(d, index)} * 65536 : int64_t{sample_value16(d, index)} * 256;
  if (scale != 1.0) v = static_cast<int64_t>(std::clamp(std::trunc(static_cast<double>(v) * scale), -kScaledLimit, kScaledLimit));
  return v;
}

}  // namespace

void sample_mix(const MixSource* sources, int count, int32_t pitch, SampleFormat format, int64_t frames, uint8_t* out)
{
  const bool stereo = format == SAMPLEFMT_STEREO8S || format == SAMPLEFMT_STEREO8U || format == SAMPLEFMT_STEREO16;
  const bool wide = format == SAMPLEFMT_MONO16 || format == SAMPLEFMT_STEREO16;
  for (int64_t j = 0; j < frames; j++) {
    int64_t left = 0, right = 0;
    for (int i = 0; i < count; i++) {
      const MixSource& m = sources[i];
      const SampleData* d = m.sample;
      // Skipping empty sources also keeps the modulo below from dividing by zero.
      if (d->frames <= 0 || j < m.threshold) continue;
      const int64_t k = j - m.threshold;
      if (m.length >= 0 && k >= m.length) continue;
      // The position is computed from k each time instead of accumulated, so rounding errors do
      // not build up. There is no interpolation: a 22050 Hz source in a 44100 Hz target steps by
      // 0.5, so each of its frames is used twice.
      int64_t at = static_cast<int64_t>(static_cast<double>(m.offset) + static_cast<double>(k) * (m.pitch / pitch));
      if (at >= d->frames) {
        if (!m.loop) continue;
        at %= d->frames;
      }
      if (d->channels == 1) {
        const int64_t v = wide_value(d, at, m.scale);
        left += v;
        right += v;
      } else {
        left += wide_value(d, at * 2, m.scale);
        right += wide_value(d, at * 2 + 1, m.scale);
      }
    }
    left = std::clamp(left, kSumMin, kSumMax);
    right = std::clamp(right, kSumMin, kSumMax);
    if (stereo && wide) {
      auto* p = reinterpret_cast<int16_t*>(out) + j * 2;
      p[0] = static_cast<int16_t>(left >> 8);
      p[1] = static_cast<int16_t>(right >> 8);
    } else if (stereo) {
      out[j * 2] = static_cast<uint8_t>(static_cast<int8_t>(left >> 16));
      out[j * 2 + 1] = static_cast<uint8_t>(static_cast<int8_t>(right >> 16));
    } else if (wide) {
      // One more bit of shift than in stereo averages the two sides: a mono value of 1000 adds
      // 256000 to each, and 512000 >> 9 is 1000 again.
      reinterpret_cast<int16_t*>(out)[j] = static_cast<int16_t>((left + right) >> 9);
    } else {
      out[j] = static_cast<uint8_t>(static_cast<int8_t>((left + right) >> 17));
    }
  }
}
