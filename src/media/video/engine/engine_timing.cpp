/*
 * Plain arithmetic on the arguments, with no locks and no clock reads. What lasts from one call to
 * the next lives in the caller's DelayState and skip counter, so one of either must not be used by
 * two threads at once.
 */
#include "media/video/engine/engine_timing.h"

#include <algorithm>
#include <cmath>

double picture_delay(DelayState* s, double picture_time, bool with_sound, double video_clock, double audio_clock)
{
  double delay = picture_time - s->last_picture_time;
  if (delay <= 0 || delay >= 10) delay = s->last_delay;
  else s->last_delay = delay;
  s->last_picture_time = picture_time;
  if (with_sound) {
    const double diff = video_clock - audio_clock;
    // A gap of 10 s or more leaves the delay uncorrected.
    if (std::fabs(diff) < 10) {
      const double threshold = std::max(delay, 0.01);
      // With a delay of 0.04, a picture 0.05 s behind the sound gets 0 and one 0.05 s ahead gets
      // 0.08. last_delay was stored earlier, so the correction does not carry over.
      if (diff <= -threshold) delay = 0;
      else if (diff >= threshold) delay *= 2;
    }
  }
  return delay;
}

double sound_clock(double audio_time, int32_t fill, int32_t read, int32_t rate, int32_t channels,
                   uint64_t handed_frames, uint64_t played_frames)
{
  if (rate < 1 || channels < 1) return audio_time;
  const double unread = double(std::max(fill - read, 0)) / (double(rate) * channels * 2);
  // The comparison keeps the unsigned subtraction from wrapping when the played count is the
  // larger.
  const double unplayed = handed_frames > played_frames ? double(handed_frames - played_frames) / rate : 0.0;
  return audio_time - unread - unplayed;
}

bool skip_picture(double ratio, double* counter)
{
  *counter += 1;
  // Ratio 2.5 from counter 0: 1 and 2 drop, 3 is kept and leaves 0.5, 1.5 drops, 2.5 is kept and
  // leaves 0, so two of five are shown.
  if (ratio > *counter) return true;
  *counter -= std::max(ratio, 1.0);
  return false;
}

uint32_t seek_target(int32_t ms, bool by_bytes, bool after_end, int64_t file_size, int32_t duration_ms,
                     int32_t byte_position, double clock_seconds, int32_t byte_rate)
{
  if (!by_bytes) return static_cast<uint32_t>(std::max(ms, 0));
  double base_byte, base_ms;
  if (after_end && file_size >= 0) {
    base_byte = double(file_size);
    base_ms = duration_ms;
  } else {
    // -1 (nothing shown yet) taken as unsigned, as decoders expect.
    base_byte = double(static_cast<uint32_t>(byte_position));
    base_ms = std::trunc(clock_seconds * 1000.0);
  }
  const double target = base_byte + (ms - base_ms) / 1000.0 * byte_rate;
  // Written as a negation so that NaN also gives 0 instead of reaching the cast.
  if (!(target > 0)) return 0;
  return target >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(target);
}
