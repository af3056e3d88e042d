// The arithmetic of the engine's pacing, apart from its threads: the delay
// each picture waits, the sound clock, frame skipping and seek targets.
#pragma once

#include <cstdint>

// The delay before a picture after the one before it. Differences of 0 or
// less, or of 10 s or more, keep the last delay; with sound a picture the
// clock has passed shows at once and one ahead of it waits twice as long.
struct DelayState {
  double last_picture_time = -10000;
  double last_delay = 0;
};
double picture_delay(DelayState* s, double picture_time, bool with_sound, double video_clock, double audio_clock);

// The time of the sample being heard: the time at the end of the decoded
// sound, less what is decoded but not handed over, less what the output
// holds unplayed of what it was handed.
double sound_clock(double audio_time, int32_t fill, int32_t read, int32_t rate, int32_t channels,
                   uint64_t handed_frames, uint64_t played_frames);

// One picture through the skipper: the counter grows by one, and the
// picture is dropped while the ratio is above it; a kept one takes the
// larger of the ratio and 1 off it.
bool skip_picture(double ratio, double* counter);

// SeekVideo's position for ms: the milliseconds, or when seeking by bytes a
// byte offset from a base (the file's size and duration after the end of a
// file of known size, else the shown byte position and the clock), clamped
// to 0..2^32 - 1.
uint32_t seek_target(int32_t ms, bool by_bytes, bool after_end, int64_t file_size, int32_t duration_ms,
                     int32_t byte_position, double clock_seconds, int32_t byte_rate);
