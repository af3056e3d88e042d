// MixSample's sums: sources read at their own pitch from an offset, begun at
// a threshold, summed in 24 bits and scaled down to the target's format.
#pragma once

#include <cstdint>

#include "media/sound/sample_format.h"

struct SampleData;

struct MixSource {
  const SampleData* sample;
  double pitch;        // Hz; the source advances pitch / target pitch frames per frame
  int64_t offset;      // the first source frame
  int64_t threshold;   // the output frame at which the source begins
  int64_t length;      // frames it contributes, -1 without limit
  int32_t loop;        // wraps at the source's end, else stops there
  double scale;        // a factor on its samples
};

// Writes frames of format (8-bit signed, 16-bit little-endian) into out.
void sample_mix(const MixSource* sources, int count, int32_t pitch, SampleFormat format, int64_t frames,
                uint8_t* out);
