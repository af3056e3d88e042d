// Samples on audio channels: preparing and starting them together, their
// passes, stopping, attribute changes and positions, on the platform's output
// or on an audio adapter.
#pragma once

#include <cstdint>

#include "base/error_codes.h"
#include "pantomime/vm_api.h"

struct VmState;
struct SampleData;

// How a sample's passes play: a "time" of t ms on a pass of pass_ms ends on
// the pass that contains t (times = ceil(t / pass_ms)), the last one cut to
// t - (times - 1) x pass_ms. Without a time (-1) times stays and the last
// pass is whole. A pass of 0 ms plays a time once.
struct SamplePasses {
  int32_t times;
  int32_t pass_ms;
  int32_t last_pass_ms;
  int64_t last_pass_frames;  // ms x frequency / 1000, the whole pass when it is not cut
};
SamplePasses sample_passes(int64_t frames, int32_t frequency, int32_t time_ms, int32_t times);

// Prepares the sample on a channel (channel -1 for any free one): on the
// platform it waits in state 1 for channel_start_prepared, on an adapter it
// plays at once. On failure the channel is free again.
ErrorCode channel_play_sample(VmState* s, SampleData* sample, ObjectRef object, uint32_t bytes, int32_t frequency,
                              int32_t volume, int32_t panning, int32_t time_ms, int32_t times, int32_t channel);
// Starts every channel in state 1, then wakes the main loop.
ErrorCode channel_start_prepared();
// Frees every channel still in state 1 (a PlaySample that failed part way).
void channel_release_prepared();
// Stops the sample on channel, or on every channel that plays it (-1).
void channel_stop_sample(const SampleData* sample, int32_t channel);
// pitch, volume and panning -1 leave that value; channel -1 is the first
// channel that plays the sample.
void channel_set_sample_attrs(const SampleData* sample, int32_t pitch, int32_t volume, int32_t panning,
                              int32_t channel);
// 1 when a channel that has not finished plays the sample.
int channel_is_playing(const SampleData* sample);
// Milliseconds into the current pass and the passes completed of the first
// channel that plays the sample; -1 and -1 when none does.
void sample_channel_position(const SampleData* sample, int32_t* milliseconds, int32_t* passes);
